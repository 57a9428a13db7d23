// Section 20 (health financing) on small entry lists: the body against
// golden Markdown in both languages (revenue from three facilities, the
// previous month's balance, loans, the State's subsidies and salaries, a
// deficit), then the no-revenue line, the 10^12 bound, loans only, one
// facility, the balance at 0 and below, the French line names, and the
// figures' pictures and numbering.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
namespace charts = corvane::legacy::halvern::charts;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

using Facilities = corvane::testing::maternal::Values;

// Exact match on a whole line, for notes that must stand alone as a line of the section.
// any_contains below is the looser check, used where a phrase must appear nowhere in the output.
bool has_line(const report::Lines& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}
// Substring search over the whole section, not only the paragraph in lines[0], so a negative check
// with it also covers the notes and the figure lines.
bool any_contains(const report::Lines& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The two prefixes are what separates revenue (8.4.1) from expenditure (8.4.2) in these tests. For
// example revenue(1, "Consultations") gives "RMA2026_8.4.1_1.Consultations". The number is part of
// the element name, so 1 and 9 with the same text are two different elements; the cases below
// expect them to be shown as one line.
std::string revenue(int n, const std::string& name) { return "RMA2026_8.4.1_" + std::to_string(n) + "." + name; }
std::string expense(int n, const std::string& name) { return "RMA2026_8.4.2_" + std::to_string(n) + "." + name; }

const std::string CONSULT = revenue(1, "Consultations");
const std::string PHARMACY = revenue(2, "Pharmacie");
// Filed under the 8.4.1 prefix like the earned lines, yet the expected totals never count it:
// money carried over from the month before is not earned in this period.
const std::string BALANCE = revenue(4, "Solde mois précédent");
const std::string SUBSIDY = revenue(5, "Subventions et subsides de l’état (BIP/BF/CSU)");
// Also under the revenue prefix but kept out of the total, the charts and the surplus or deficit.
// The paragraph states loans in a sentence of their own.
const std::string LOANS = revenue(6, "Emprunts");
const std::string STAFF = expense(1, "Salaires payé par la FOSA");
const std::string DRUGS = expense(2, "Médicament et réactifs de laboratoires");
const std::string RUNNING = expense(3, "Fonctionnement (Eau, électricité, Fournitures et petits matériels, …)");
// Counted in recorded expenditure, then taken off again before the balance is judged, since the
// State pays it outside the facilities' accounts. The apostrophe is the typographic one, as in the
// subsidies' name, and the French paragraph shows it unchanged.
const std::string STATE_PAY = expense(4, "Salaires payé par l’Etat");

// The quarter: three facilities earn, one borrows; operating costs exceed
// what they earn.
std::vector<Json> finance_quarter() {
    // Earned revenue is 240,000 + 450,000 + 50,000 = 740,000; the balance of 90,000 and the loan
    // of 30,000 stay out. Expenditure is 200,000 + 700,000 + 400,000 + 60,000 = 1,360,000, or
    // 960,000 without the State's salaries, which exceeds the revenue by 220,000. The golden files
    // and several tests below depend on these amounts, so a change here has to be carried into
    // them.
    return {
        row(CONSULT, {{ALPHA, 120000}, {BETA, 80000}, {GAMMA, 40000}}),
        row(BALANCE, {{ALPHA, 90000}}),
        row(PHARMACY, {{ALPHA, 300000}, {BETA, 150000}}),
        row(SUBSIDY, {{ALPHA, 50000}}),
        row(LOANS, {{BETA, 30000}}),
        row(STAFF, {{ALPHA, 200000}}),
        row(DRUGS, {{ALPHA, 500000}, {BETA, 200000}}),
        row(STATE_PAY, {{ALPHA, 400000}}),
        row(RUNNING, {{ALPHA, 40000}, {GAMMA, 20000}}),
    };
}

// Wraps finance_section so that a test gives only the entries and whichever optional input it is
// about. The Markdown comes back as the result of run, while the number of figures drawn is left
// in a member, to be read before the next run overwrites it.
class HalvernFinanceSection : public MaternalTree {
protected:
    // The defaults describe a plain quarter: no previous document, no missing months, no blank
    // cells, numbering from the start. The label "Q1 2026" is fixed in the body, so passing
    // another period changes the figures' period but not the wording of the text.
    report::Lines run(const std::vector<Json>& finance, const std::string& period = "2026Q1", int first = 0,
                      const report::PrevDoc& prev = std::nullopt, const report::MissingMonths& gaps = {},
                      const report::BlankCells& blank = {}) {
        report::Figures figs("District_Dunor", period);
        // The counter holds the number of the last figure already used, so first = 4 makes the
        // next figure number 5.
        figs.n = first;
        report::Lines lines = report::finance_section(finance, figs, "Q1 2026", prev, gaps, blank);
        // The difference, not the counter itself, so the count is that of this section alone even
        // when numbering continues from earlier ones.
        figures = figs.n - first;
        return lines;
    }
    // Keeps the lines that begin with the Markdown image opening, in their order. rfind with
    // position 0 can match only at the very start, so a sentence that merely mentions a figure is
    // not taken.
    static std::vector<std::string> figure_lines(const report::Lines& lines) {
        std::vector<std::string> out;
        for (const auto& line : lines)
            if (line.rfind("![Figure ", 0) == 0) out.push_back(line);
        return out;
    }
    int figures = 0;
};

}  // namespace

// Compares the complete body, which catches changes in spacing, order or wording that the targeted
// tests further down would miss. The three figures are revenue by source, expenditure by category
// and revenue by facility.
TEST_F(HalvernFinanceSection, QuarterGoldenInBothLanguages) {
    for (const std::string lang : {"en", "fr"}) {
        // run takes no language, so it has to be set before the call; the section's wording, line
        // names and number format follow it.
        i18n::set_lang(lang);
        const report::Lines lines = run(finance_quarter());
        expect_golden_lines(lines, lang == "fr" ? "finance_fr.md" : "finance.md");
        EXPECT_EQ(figures, 3) << lang;
    }
}

// What counts is earned revenue, not the presence of entries: a carried-over balance, expenditure,
// an entry at the bound or a line of another block each lead to the same single sentence as an
// empty list.
TEST_F(HalvernFinanceSection, NoRevenueLineGivesTheOneLineAndNoFigure) {
    struct Case {
        const char* what;
        std::vector<Json> finance;
        bool left_out = false;  // the entry the bound leaves out is named under the line
    };
    // In the fourth case the amount equals the bound exactly, which shows that the bound itself is
    // already excluded. The balance case uses the revenue prefix and must still not count as
    // revenue.
    const Case cases[] = {
        {"nothing", {}},
        {"expenditure only", {row(DRUGS, {{ALPHA, 5000}})}},
        {"the previous month's balance only", {row(BALANCE, {{ALPHA, 5000}})}},
        {"revenue at the bound only", {entry(CONSULT, "default", 1e12, {{ALPHA, 1e12}})}, true},
        {"another block of the form", {row("RMA2026_8.3_1.Autre ligne", {{ALPHA, 5}})}},
    };
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        for (const auto& c : cases) {
            const auto lines = run(c.finance);
            // One line normally; three when an entry was left out, namely the sentence, an empty
            // line and the note. It is an ASSERT because the checks below index into the list.
            ASSERT_EQ(lines.size(), c.left_out ? 3u : 1u) << c.what;
            EXPECT_EQ(lines[0], lang == "fr"
                                    ? "_Aucune donnée de recettes rapportée cette période ; à compléter manuellement._"
                                    : "_No revenue data reported this period; to be completed manually._")
                << c.what;
            if (c.left_out) {
                EXPECT_EQ(lines[1], "");
                // The note names the entry with its amount, so a reader can find it in the form
                // although no sum contains it. The underscores that make the note italic are
                // joined on outside nb, because the underscores inside its argument stand for the
                // spaces within numbers.
                EXPECT_EQ(lines[2],
                          lang == "fr" ? "_" + nb("Écartée de ces sommes comme erreur de saisie probable (une entrée de "
                                                  "1_000_000_000_000 FCFA ou plus) : Consultations "
                                                  "(1_000_000_000_000 FCFA)") + "._"
                                       : "_Left out of these sums as a probable keying error (an entry of "
                                         "1,000,000,000,000 FCFA or more): Consultations (1,000,000,000,000 FCFA)._");
            }
            EXPECT_EQ(figures, 0) << c.what;
        }
    }
    // Complements the count of 0 above: the counter alone would not show a picture that was
    // written to the folder without being numbered.
    EXPECT_TRUE(figure_pictures(figure_dir("2026Q1")).empty());
}

// Each case gives the exact first line, the number of figures and, where an entry was left out,
// the note. The wording is compared whole, so a change to one shared phrase of the paragraph
// touches many cases at once.
TEST_F(HalvernFinanceSection, ParagraphAtItsEdges) {
    struct Case {
        const char* what;
        std::vector<Json> finance;
        std::string paragraph;
        // Revenue by source needs one earned line, expenditure by category one expenditure line
        // that counts, and revenue by facility at least two earning facilities. One facility with
        // revenue and expenditure therefore gives 2, as do two facilities with revenue only.
        int figures;
        // Empty means that no note is expected, and the length check below then allows no extra
        // lines.
        std::string left_out = {};  // the note under the paragraph naming the entries the bound left out
    };
    // Percentages are rounded to whole numbers: 4,000 of 6,500 is 61.5, shown as 62%, and 500 of
    // 1,200 is 41.7, shown as 42%. The balance is revenue minus expenditure without State
    // salaries: 1,000 - 2,500 gives the deficit of 1,500, and 1,000 - 1,000 is worded as a surplus
    // of 0. In the case just under the bound the entry's own total of 999,999,999,999 is stated,
    // although its only facility value is 5.
    const Case cases[] = {
        {"one line of one facility: no second line, no facility figure",
         {row(CONSULT, {{ALPHA, 5000}})},
         "Facilities of the district generated total revenue of **5,000 FCFA** in Q1 2026, led by **Consultations** "
         "(5,000 FCFA, 100%).",
         1},
        // The sums that leave a revenue entry out are to validate.
        {"an entry at 10^12 is left out, facilities included; one just under counts",
         {entry(PHARMACY, "default", 1e12, {{BETA, 1e12}}), entry(CONSULT, "default", 999999999999, {{ALPHA, 5}})},
         "Facilities of the district generated total revenue of **999,999,999,999 FCFA** (figure to validate) in Q1 "
         "2026, led by **Consultations** (999,999,999,999 FCFA, 100% (figure to validate)).",
         1,
         "_Left out of these sums as a probable keying error (an entry of 1,000,000,000,000 FCFA or more): Pharmacy "
         "(1,000,000,000,000 FCFA)._"},
        {"two entries past the bound are both named",
         {entry(PHARMACY, "default", 3e13, {{BETA, 3e13}}), entry(DRUGS, "default", 2e12, {{BETA, 2e12}}),
          row(CONSULT, {{ALPHA, 5}})},
         "Facilities of the district generated total revenue of **5 FCFA** (figure to validate) in Q1 2026, led by "
         "**Consultations** (5 FCFA, 100% (figure to validate)).",
         1,
         "_Left out of these sums as probable keying errors (entries of 1,000,000,000,000 FCFA or more): Pharmacy "
         "(30,000,000,000,000 FCFA); Drugs & lab reagents (2,000,000,000,000 FCFA)._"},
        {"counts of a million and more are amounts like any other",
         {row(CONSULT, {{ALPHA, 3000000}}), row(PHARMACY, {{BETA, 1000000.5}})},
         "Facilities of the district generated total revenue of **4,000,000.5 FCFA** in Q1 2026, led by "
         "**Consultations** (3,000,000 FCFA, 75%), followed by Pharmacy (1,000,000.5).",
         2},
        {"loans above every other line are no revenue: the earned line leads, the loans named apart",
         {row(CONSULT, {{ALPHA, 1000}}), row(LOANS, {{ALPHA, 3000}})},
         "Facilities of the district generated total revenue of **1,000 FCFA** in Q1 2026, led by **Consultations** "
         "(1,000 FCFA, 100%). In addition, 3,000 FCFA was received as loans.",
         1},
        {"expenditure cancelling out: no expenditure sentence, its figure drawn",
         {row(CONSULT, {{ALPHA, 1000}}), row(DRUGS, {{ALPHA, 500}}), row(RUNNING, {{ALPHA, -500}})},
         "Facilities of the district generated total revenue of **1,000 FCFA** in Q1 2026, led by **Consultations** "
         "(1,000 FCFA, 100%).",
         2},
        {"no State salaries, a balance of exactly 0",
         {row(CONSULT, {{ALPHA, 1000}}), row(DRUGS, {{ALPHA, 1000}})},
         "Facilities of the district generated total revenue of **1,000 FCFA** in Q1 2026, led by **Consultations** "
         "(1,000 FCFA, 100%). Recorded expenditure totalled **1,000 FCFA**, dominated by Drugs & lab reagents "
         "(1,000 FCFA, 100%). Excluding State-paid salaries (0 FCFA, which do not transit facility accounts), "
         "operational expenditure is 1,000 FCFA, leaving **a surplus of 0 FCFA**.",
         2},
        {"a deficit of 1,500 and the State's salaries set aside",
         {row(CONSULT, {{ALPHA, 1000}}), row(DRUGS, {{ALPHA, 2500}}), row(STATE_PAY, {{ALPHA, 4000}})},
         "Facilities of the district generated total revenue of **1,000 FCFA** in Q1 2026, led by **Consultations** "
         "(1,000 FCFA, 100%). Recorded expenditure totalled **6,500 FCFA**, dominated by Salaries (State) "
         "(4,000 FCFA, 62%). Excluding State-paid salaries (4,000 FCFA, which do not transit facility accounts), "
         "operational expenditure is 2,500 FCFA, leaving **a deficit of 1,500 FCFA** — expenditure control and "
         "revenue recovery should be reviewed at the management committee.",
         2},
        {"equal expenditure: each line of the tie dominates",
         {row(CONSULT, {{ALPHA, 1000}}), row(RUNNING, {{ALPHA, 300}}), row(DRUGS, {{ALPHA, 300}})},
         "Facilities of the district generated total revenue of **1,000 FCFA** in Q1 2026, led by **Consultations** "
         "(1,000 FCFA, 100%). Recorded expenditure totalled **600 FCFA**, dominated by Running costs and Drugs & lab "
         "reagents (300 FCFA, 50% each). Excluding State-paid salaries (0 FCFA, which do not transit facility accounts), operational "
         "expenditure is 600 FCFA, leaving **a surplus of 400 FCFA**.",
         2},
        {"equal revenue: each line of the tie leads, and a tie after them is named whole",
         {row(CONSULT, {{ALPHA, 500}}), row(PHARMACY, {{ALPHA, 500}}), row(revenue(7, "Hospitalisation"), {{ALPHA, 100}}),
          row(revenue(8, "Laboratoire"), {{BETA, 100}})},
         "Facilities of the district generated total revenue of **1,200 FCFA** in Q1 2026, led by **Consultations** "
         "and **Pharmacy** (500 FCFA, 42% each), followed by Hospitalization and Laboratory (100).",
         2},
        {"two elements of one cleaned name and two categories are one line",
         {row(CONSULT, {{ALPHA, 400}}), row(revenue(9, "Consultations"), {{ALPHA, 100}}),
          row(CONSULT, {{ALPHA, 100}}, "Autre"), row(PHARMACY, {{ALPHA, 500}})},
         "Facilities of the district generated total revenue of **1,100 FCFA** in Q1 2026, led by **Consultations** "
         "(600 FCFA, 55%), followed by Pharmacy (500).",
         1},
        {"two facilities give the facility figure",
         {row(CONSULT, {{ALPHA, 400}, {BETA, 100}})},
         "Facilities of the district generated total revenue of **500 FCFA** in Q1 2026, led by **Consultations** "
         "(500 FCFA, 100%).",
         2},
    };
    for (const auto& c : cases) {
        const auto lines = run(c.finance);
        ASSERT_FALSE(lines.empty()) << c.what;
        // The paragraph is the first line in each case; notes and figures come after it.
        EXPECT_EQ(lines[0], c.paragraph) << c.what;
        EXPECT_EQ(figures, c.figures) << c.what;
        // The note takes two lines, the empty one that separates it from the paragraph and its own
        // text.
        const std::size_t note = c.left_out.empty() ? 0 : 2;
        // One line per figure follows the paragraph with nothing in between. With one figure and a
        // note the length is 1 + 1 + 2 = 4. A wrong length would also make the fixed indexes below
        // read the wrong line or run past the end.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(1 + c.figures) + note) << c.what;
        if (note != 0) {
            // The note stands directly under the paragraph, ahead of the figures, next to the sums
            // it qualifies.
            EXPECT_EQ(lines[1], "") << c.what;
            EXPECT_EQ(lines[2], c.left_out) << c.what;
        }
    }
}

// English output translates the line names, while French shows them as the form spells them. Loans
// and State salaries must still be recognised by their French names here, or the loan would lead
// the revenue and the salaries would enter the balance.
TEST_F(HalvernFinanceSection, FrenchShowsTheFormsLineNamesAndKnowsTheLoansAndStateSalaries) {
    i18n::set_lang("fr");
    // The loan is listed first and is three times the earned revenue, so neither position nor size
    // may make it the leading line. It does not soften the deficit either: 1,000 - 2,500 = -1,500,
    // with the 3,000 borrowed left aside.
    const auto lines = run({row(LOANS, {{ALPHA, 3000}}), row(CONSULT, {{ALPHA, 1000}}),
                            row(STATE_PAY, {{ALPHA, 4000}}), row(DRUGS, {{ALPHA, 2500}})});
    // The paragraph and two figures; with a single earning facility there is no chart by facility.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              nb("Les formations du district ont généré des recettes totales de **1_000 FCFA** en Q1 2026, en tête "
                 "**Consultations** (1_000 FCFA, 100_%). En outre, 3_000 FCFA ont été reçus sous forme d'emprunts. Les dépenses enregistrées ont totalisé **6_500 FCFA**, dominées par "
                 "Salaires payé par l’Etat (4_000 FCFA, 62_%). Hors salaires payés par l'État (4_000 FCFA, qui ne "
                 "transitent pas par les comptes des formations), les dépenses opérationnelles sont de 2_500 FCFA, "
                 "laissant **un déficit de 1_500 FCFA** — le contrôle des dépenses et le recouvrement des recettes "
                 "devraient être revus au comité de gestion."));
    // The path is compared literally, with the language suffix and the numbered folder included.
    // Later tests pass such lines through figures_as_any_build, which puts <n> in place of that
    // folder's number.
    EXPECT_EQ(lines[1], "![Figure 1: Recettes des formations par source, Q1 2026]"
                        "(figures/District_Dunor_2026Q1_fr/1/fig01.png)");
    EXPECT_EQ(lines[2], "![Figure 2: Dépenses des formations par catégorie, Q1 2026]"
                        "(figures/District_Dunor_2026Q1_fr/1/fig02.png)");
}

// The chart is cut to ten bars, but the total still covers all twelve lines: 100 + 200 + ... +
// 1,200 = 7,800. The text names only the leading line and the one after it.
TEST_F(HalvernFinanceSection, MoreThanTenLinesDrawTheTenLargestAndNameTwo) {
    std::vector<Json> finance;
    const char* names[] = {"Petite Chirurgie", "Chirurgie", "Morgue", "Pharmacie", "Consultations", "Laboratoire",
                           "Echographie", "Accouchement", "Hospitalisation", "Carnet de santé", "Certificat médical",
                           "Medecine du travail"};
    // Amounts rise with the position, so the last name earns most and the first two, at 100 and
    // 200, are the ones the chart drops. Input order is thus the reverse of the expected ranking,
    // which a section that forgot to sort would fail.
    for (int i = 0; i < 12; ++i) finance.push_back(row(revenue(i + 1, names[i]), {{ALPHA, 100.0 * (i + 1)}}));
    const auto lines = run(finance);
    ASSERT_EQ(lines.size(), 2u);
    // 1,200 of 7,800 is 15.4%, shown as 15%. The share is taken of all twelve lines, not of the
    // ten that are drawn.
    EXPECT_EQ(lines[0],
              "Facilities of the district generated total revenue of **7,800 FCFA** in Q1 2026, led by **Occupational "
              "medicine** (1,200 FCFA, 15%), followed by Medical certificate (1,100).");
    // The cut to ten shows in the picture's height, which depends on the number of bars.
    expect_figure_pictures(figure_lines(lines), {{"revenue by source", charts::top_causes_height(10)}}, "2026Q1");
}

TEST_F(HalvernFinanceSection, FiguresArePicturesOfTheirKindAndContinueTheNumbering) {
    const report::Lines lines = run(finance_quarter());
    // The bar counts follow from the quarter's entries: three earned lines, since balance and
    // loans are not drawn, four expenditure lines and three facilities. Loans drawn as a source
    // would make the first chart one bar taller.
    expect_figure_pictures(figure_lines(lines),
                           {{"revenue by source", charts::top_causes_height(3)},
                            {"expenditure by category", charts::top_causes_height(4)},
                            {"revenue by facility", charts::barh_facilities_height(3)}},
                           "2026Q1");
    // After four figures of earlier sections: 5 to 7.
    fs::remove_all(figure_dir("2026Q1"));
    // The same entries as above, so that only the starting number differs between the two runs.
    const report::Lines later = run(finance_quarter(), "2026Q1", 4);
    const auto figs = figure_lines(later);
    ASSERT_EQ(figs.size(), 3u);
    // Compared with the folder number masked, because this is not the first run of the test and
    // the number of the build is not what is checked here.
    EXPECT_EQ(figures_as_any_build(figs[0]),
              "![Figure 5: Facility revenue by source, Q1 2026](figures/District_Dunor_2026Q1/<n>/fig05.png)");
    EXPECT_EQ(figures_as_any_build(figs[1]),
              "![Figure 6: Facility expenditure by category, Q1 2026](figures/District_Dunor_2026Q1/<n>/fig06.png)");
    EXPECT_EQ(figures_as_any_build(figs[2]),
              "![Figure 7: Total revenue per health facility, Q1 2026](figures/District_Dunor_2026Q1/<n>/fig07.png)");
    // The folder was emptied before the second run, so exactly three pictures named from fig05 on
    // show that the file names follow the continued numbering and not a count of their own.
    const auto pictures = figure_pictures(figure_dir("2026Q1"));
    EXPECT_EQ(pictures.size(), 3u);
    EXPECT_TRUE(pictures.contains("fig05.png"));
    EXPECT_TRUE(pictures.contains("fig07.png"));
}

// The section accepts a previous document but must produce the same text and pictures with or
// without one.
TEST_F(HalvernFinanceSection, SameInputsSameMarkdownAndPicturesWhateverThePreviousDocument) {
    i18n::set_lang("fr");
    const report::Lines first = run(finance_quarter());
    // Taken before the second run, so that these are the pictures of the first one. The comparison
    // at the end covers file names and contents.
    const auto bytes = figure_pictures(figure_dir("2026Q1"));
    // The previous document holds the same entries as the current ones; if the section did compare
    // periods, a sentence about the change would make the Markdown differ.
    const report::Lines again = run(finance_quarter(), "2026Q1", 0, document("District Dunor", finance_quarter()));
    EXPECT_EQ(figures_as_any_build(first), figures_as_any_build(again));
    EXPECT_EQ(figure_pictures(figure_dir("2026Q1")), bytes);
}

TEST_F(HalvernFinanceSection, TheFacilityMonthsNotReceivedAreNamedAndMostlyMissingTotalsAreNotJudged) {
    // Three facilities send finance lines; Beta and Gamma sent none in two of
    // the quarter's months. Some months missing: the totals stand, the
    // months named beside them. Most missing: the totals are to validate and
    // the deficit draws no recommendation.
    report::MissingMonths some;
    // Three months and three facilities make nine facility-months. The first set lacks one of
    // them, the second six, and that is what separates totals that are still judged from totals
    // that are not.
    some.months = {"202601", "202602", "202603"};
    some.reporting = {GAMMA, ALPHA, BETA};  // in name order, as the reader keeps them
    some.lacking = {{GAMMA, {"202603"}}};
    report::MissingMonths most = some;
    // Written with Beta first and Alpha last, while the expected note runs CS Gamma, CSI Alpha,
    // CSI Beta: the text must follow the name order and not the order used here.
    most.lacking = {{BETA, {"202602", "202603"}}, {GAMMA, {"202601", "202602", "202603"}}, {ALPHA, {"202603"}}};
    const struct {
        std::string lang;
        const report::MissingMonths* gaps;
        std::string note;
        // True when the deficit still draws the recommendation to review spending. The same flag
        // decides the opposite check for "(figure to validate)", since a total is either judged or
        // marked.
        bool judged;
    } cases[] = {
        {"en", &some, " These totals count nothing for 1 facility-month not received: CS Gamma (Mar 2026).", true},
        {"en", &most,
         " These totals count nothing for 6 facility-months not received: CS Gamma (Jan 2026, Feb 2026, Mar 2026), "
         "CSI Alpha (Mar 2026), CSI Beta (Feb 2026, Mar 2026).",
         false},
        {"fr", &some, " Ces totaux ne comptent rien pour 1 mois de formation non reçu : CS Gamma (mars 2026).", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang + c.note);
        i18n::set_lang(c.lang);
        const report::Lines lines = run(finance_quarter(), "2026Q1", 0, std::nullopt, *c.gaps);
        ASSERT_FALSE(lines.empty());
        // The note closes the paragraph, so nothing may follow it, the recommendation included.
        EXPECT_TRUE(lines[0].ends_with(c.note)) << lines[0];
        const bool judged = lines[0].find(c.lang == "fr" ? "devraient être revus" : "should be reviewed") !=
                            std::string::npos;
        EXPECT_EQ(judged, c.judged) << lines[0];
        // Exactly one of the two may appear: advice on the deficit, or the mark that the figures
        // still need validating.
        EXPECT_EQ(lines[0].find("(figure to validate)") != std::string::npos, !c.judged) << lines[0];
    }
    i18n::set_lang("en");
    // No month missing: the paragraph as it was.
    const report::Lines whole = run(finance_quarter(), "2026Q1", 0, std::nullopt, report::MissingMonths{});
    EXPECT_EQ(whole[0].find("count nothing"), std::string::npos) << whole[0];
}

TEST_F(HalvernFinanceSection, ACellLeftBlankIsNamedBesideTheLeadingLineItCountsAndUnderTheParagraph) {
    // CSI Beta sent its February form with its pharmacy revenue cell blank
    // (50,000 the other months), CSI Alpha its March form with its
    // facility-paid salaries blank: the totals count both as nothing, as
    // they stand, and say so; the pharmacy leads, so its cell is named
    // beside it. CS Gamma recorded 0 consultation fees in January: a
    // figure, not a blank.
    for (int m = 0; m < 3; ++m) {
        // Gives 202601, 202602 and 202603, the months of 2026Q1 in which the blank cells are
        // looked up.
        const std::string code = "20260" + std::to_string(m + 1);
        // The monthly values are chosen to add up to the quarter list below. The cell to be
        // reported blank is left out of the month's entries, whereas Gamma's 0 in January is
        // written as a real value.
        Json doc = document("District Dunor",
                            {row(PHARMACY, m == 1 ? Facilities{{ALPHA, 100000}} : Facilities{{ALPHA, 100000}, {BETA, 50000}}),
                             row(CONSULT, {{ALPHA, 40000}, {GAMMA, m == 0 ? 0 : 10000}}),
                             row(STAFF, m == 2 ? Facilities{{BETA, 1000}} : Facilities{{ALPHA, 100000}, {BETA, 1000}}),
                             row(BALANCE, {{ALPHA, 5000}})},
                            code);
        // A blank cell is recorded apart from the values, with its facility, element and category.
        // That record is what distinguishes a cell left empty from a line the facility never had.
        if (m == 1) doc["values_blank"] = {{{"facility", BETA}, {"element", PHARMACY}, {"category", "default"}, {"value", ""}}};
        if (m == 2) doc["values_blank"] = {{{"facility", ALPHA}, {"element", STAFF}, {"category", "default"}, {"value", ""}}};
        put_doc(code, "District_Dunor", doc);
    }
    // The three months summed by hand: Beta's pharmacy is 50,000 twice, Gamma's consultations 0 +
    // 10,000 + 10,000. Earned revenue is 400,000 + 140,000 = 540,000, and the balance of 15,000 is
    // not part of it.
    const std::vector<Json> quarter = {row(PHARMACY, {{ALPHA, 300000}, {BETA, 100000}}),
                                       row(CONSULT, {{ALPHA, 120000}, {GAMMA, 20000}}),
                                       row(STAFF, {{ALPHA, 200000}, {BETA, 3000}}), row(BALANCE, {{ALPHA, 15000}})};
    // beside is the text expected inside the leading line's parentheses, which is why it ends in
    // two closing ones: the first closes the cell, the second the remark on the pharmacy. note is
    // the full line under the paragraph, listing every blank cell.
    const struct {
        std::string lang, beside, note;
    } cases[] = {
        {"en", "; cells left blank, counted as nothing: CSI Beta (Feb 2026: Pharmacy))",
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Mar 2026: Salaries (facility)), CSI Beta "
         "(Feb 2026: Pharmacy)._"},
        {"fr", " ; cellules laissées vides, comptées comme nulles : CSI Beta (février 2026 : Pharmacie))",
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (mars 2026 : Salaires payé "
         "par la FOSA), CSI Beta (février 2026 : Pharmacie)._"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Trend trend("District_Dunor", "2026Q1");
        // Reads the monthly documents through the trend, so they must have been put in place
        // before. It is called again for each language, after the language is set.
        const report::BlankCells blank = report::finance_cells_left_blank(trend);
        const report::Lines lines = run(quarter, "2026Q1", 0, std::nullopt, {}, blank);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.beside), std::string::npos) << lines[0];
        // The salaries' cell is not the leading line's.
        EXPECT_EQ(lines[0].find("CSI Alpha ("), std::string::npos) << lines[0];
        EXPECT_TRUE(has_line(lines, c.note)) << ::testing::PrintToString(lines);
        // Gamma's recorded 0 must not be reported as blank anywhere in the section. The opening
        // parenthesis is part of the search because a listed facility is always followed by its
        // months.
        EXPECT_FALSE(any_contains(lines, GAMMA + " (")) << ::testing::PrintToString(lines);
        // The totals stand as counted.
        EXPECT_NE(lines[0].find(c.lang == "fr" ? "recettes totales de **540" : "total revenue of **540,000 FCFA**"), std::string::npos) << lines[0];
    }
    i18n::set_lang("en");
    // A facility-month the totals name as a form without the finance lines
    // is named once, as such, not again for its cells.
    report::Trend trend("District_Dunor", "2026Q1");
    // Beta's February is here both a month without the finance lines and, in the documents, a
    // month with a blank pharmacy cell. without_line repeats an entry of lacking, to say that the
    // form came but lacked the lines.
    report::MissingMonths without;
    without.months = {"202601", "202602", "202603"};
    without.reporting = {ALPHA, BETA};
    without.lacking = {{BETA, {"202602"}}};
    without.without_line = {{BETA, {"202602"}}};
    // The blank cells are passed unfiltered, Beta's included, so it is the section that has to
    // drop those of a month already named as missing.
    const report::Lines once = run(quarter, "2026Q1", 0, std::nullopt, without, report::finance_cells_left_blank(trend));
    ASSERT_FALSE(once.empty());
    EXPECT_NE(once[0].find("forms without the line: CSI Beta (Feb 2026)"), std::string::npos) << once[0];
    EXPECT_EQ(once[0].find("cells left blank"), std::string::npos) << once[0];
    // Beta's cell is gone from the note but Alpha's stays, as Alpha's March is not among the
    // missing months. The whole line is matched, so a leftover mention of Beta would fail it.
    EXPECT_TRUE(has_line(once, "_Cells left blank in the forms, counted as nothing: CSI Alpha (Mar 2026: Salaries "
                               "(facility))._"))
        << ::testing::PrintToString(once);
    // No cell left blank: the paragraph as it was.
    const report::Lines whole = run(quarter);
    // Searches each line, so it rules out both the remark in the paragraph and the separate note.
    EXPECT_FALSE(any_contains(whole, "left blank")) << ::testing::PrintToString(whole);
}

TEST_F(HalvernFinanceSection, TheFacilityBarsAddUpToTheRevenueTheParagraphStatesWithoutTheLoans) {
    // CSI Beta earns 230,000 and borrows 30,000: its bar is the 230,000 it
    // earned, as the paragraph's total of 740,000 counts it, and the three
    // bars add up to that total.
    const report::Lines lines = run(finance_quarter());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("total revenue of **740,000 FCFA**"), std::string::npos) << lines[0];
    // Amounts worked out by hand from the quarter: Alpha 120,000 + 300,000 + 50,000, Beta 80,000 +
    // 150,000, Gamma 40,000. Together they are 740,000. Alpha's balance of 90,000 is left out just
    // like Beta's loan.
    corvane::base::OrderedMap<double> earned;
    earned.set(ALPHA, 470000);
    earned.set(BETA, 230000);
    earned.set(GAMMA, 40000);
    const fs::path expected = fs::path(::testing::TempDir()) / "finance_bars_expected.png";
    // Draws the expected chart with the same function the section's bars are compared against. The
    // test therefore checks which values and title reach the chart, not how the chart looks. The
    // file goes to the temporary folder, apart from the section's own pictures.
    ASSERT_TRUE(charts::barh_facilities(earned, "Revenue by facility (FCFA), Q1 2026", expected));
    // Opened in binary mode because the two pictures are compared byte for byte, and text mode may
    // alter line-end bytes on some platforms.
    std::ifstream in(expected, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto pictures = figure_pictures(figure_dir("2026Q1"));
    ASSERT_TRUE(pictures.contains("fig03.png"));
    // One differing amount, name or title changes the picture and fails here, though the message
    // will not say which.
    EXPECT_EQ(pictures.at("fig03.png"), bytes);
}

// Borrowed money is the largest amount in this quarter, so any place that still counts it shows up
// at once in the total, the leading line or the bars.
TEST_F(HalvernFinanceSection, TheRevenueBySourceBarsAreTheEarnedLinesTheParagraphStatesWithoutTheLoans) {
    // The facilities earn 450,000 on the pharmacy and 120,000 on
    // consultations and borrow 900,000: the paragraph's revenue of 570,000
    // is led by the pharmacy, the loans are stated apart, and the chart's
    // bars are the two earned lines, adding up to that revenue. With loans
    // alone nothing was earned: no revenue, no chart, the loans stated.
    const std::vector<Json> quarter = {row(LOANS, {{ALPHA, 900000}}), row(PHARMACY, {{ALPHA, 300000}, {BETA, 150000}}),
                                       row(CONSULT, {{ALPHA, 120000}})};
    struct Case {
        std::string lang;
        std::vector<Json> finance;
        std::string paragraph;
        // In the display language and from largest to smallest, as the chart gets them. An empty
        // list marks the cases with loans only, which take the other branch of the loop.
        charts::Items bars;  // none: no chart
        std::string title;
    };
    // 450,000 of 570,000 is 78.9%, shown as 79%. With the loans counted, the total would be
    // 1,470,000 and the loans would lead.
    const Case cases[] = {
        {"en", quarter,
         "Facilities of the district generated total revenue of **570,000 FCFA** in Q1 2026, led by **Pharmacy** "
         "(450,000 FCFA, 79%), followed by Consultations (120,000). In addition, 900,000 FCFA was received as loans.",
         {{"Pharmacy", 450000}, {"Consultations", 120000}}, "Revenue by source (FCFA), Q1 2026"},
        {"fr", quarter,
         nb("Les formations du district ont généré des recettes totales de **570_000 FCFA** en Q1 2026, en tête "
            "**Pharmacie** (450_000 FCFA, 79_%), suivi de Consultations (120_000). En outre, 900_000 FCFA ont été "
            "reçus sous forme d'emprunts."),
         {{"Pharmacie", 450000}, {"Consultations", 120000}}, "Recettes par source (FCFA), Q1 2026"},
        {"en", {row(LOANS, {{ALPHA, 5000}})}, "In addition, 5,000 FCFA was received as loans.", {}, ""},
        {"fr", {row(LOANS, {{ALPHA, 5000}})}, nb("En outre, 5_000 FCFA ont été reçus sous forme d'emprunts."), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + ": " + c.paragraph.substr(0, 30));
        i18n::set_lang(c.lang);
        // Clears the pictures of the previous case, so that the fig01.png read below comes from
        // this run and not from one in another language.
        fs::remove_all(figure_dir("2026Q1"));
        const report::Lines lines = run(c.finance);
        // With loans alone the no-revenue sentence comes first and the loan sentence third, after
        // an empty line: the money is reported without being presented as revenue.
        if (c.bars.empty()) {
            ASSERT_EQ(lines.size(), 3u) << text_of(lines);
            EXPECT_EQ(lines[0], c.lang == "en" ? "_No revenue data reported this period; to be completed manually._"
                                               : "_Aucune donnée de recettes rapportée cette période ; à compléter "
                                                 "manuellement._");
            EXPECT_EQ(lines[2], c.paragraph);
            EXPECT_EQ(figures, 0);
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.paragraph);
        const fs::path expected = fs::path(::testing::TempDir()) / "finance_sources_expected.png";
        // The title drawn inside the picture differs from the caption in the Markdown: it carries
        // the currency, as in "Revenue by source (FCFA), Q1 2026".
        ASSERT_TRUE(charts::top_causes(c.bars, c.title, expected));
        std::ifstream in(expected, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto pictures = figure_pictures(figure_dir("2026Q1"));
        ASSERT_TRUE(pictures.contains("fig01.png"));
        EXPECT_EQ(pictures.at("fig01.png"), bytes);
    }
    i18n::set_lang("en");
}

// The caption judges each bar by its own facility's months, not by the total: Gamma lacks two of
// three and is marked, while Alpha and Beta lack one each and are only explained.
TEST_F(HalvernFinanceSection, TheFacilityBarsCaptionNamesTheBarsMostlyMissingAndTheMonthsTheOthersLack) {
    // CS Gamma sent finance lines in January alone: its bar is a figure to
    // validate. CSI Beta's February form came without them and CSI Alpha
    // sent no form in March: their bars count those months as nothing.
    report::MissingMonths gaps;
    gaps.months = {"202601", "202602", "202603"};
    gaps.reporting = {GAMMA, ALPHA, BETA};
    report::MissingMonths some = gaps;
    // Both facilities lack a month, but only Beta's is also in without_line. That decides the
    // wording: Alpha's counts as a form not received, Beta's as a form without the line.
    some.lacking = {{ALPHA, {"202603"}}, {BETA, {"202602"}}};
    some.without_line = {{BETA, {"202602"}}};
    report::MissingMonths most = some;
    // Adds Gamma to the gaps above. Having most of its months missing, it is named under "figure
    // to validate" and not repeated in the list of months counted as nothing.
    most.lacking[GAMMA] = {"202602", "202603"};
    report::MissingMonths only_most = gaps;
    // Gamma alone, to show that the list of months disappears altogether when no other facility
    // lacks one.
    only_most.lacking = {{GAMMA, {"202602", "202603"}}};
    const std::string caption = "![Figure 3: Total revenue per health facility, Q1 2026";
    const struct {
        std::string lang;
        const report::MissingMonths* gaps;
        std::string added;
        // The facilities whose bars are drawn as figures to validate. It must agree with the names
        // in the caption, and both are checked for each case.
        std::vector<std::string> marked;
    } cases[] = {
        {"en", &gaps, "", {}},
        {"en", &some,
         " \u2014 months counted as nothing: no form received from CSI Alpha (Mar 2026); forms without the line from "
         "CSI Beta (Feb 2026)",
         {}},
        {"en", &most,
         " \u2014 figure to validate: CS Gamma; months counted as nothing: no form received from CSI Alpha (Mar 2026); "
         "forms without the line from CSI Beta (Feb 2026)",
         {GAMMA}},
        {"en", &only_most, " \u2014 figure to validate: CS Gamma", {GAMMA}},
        {"fr", &most,
         " \u2014 chiffre à valider : CS Gamma ; mois comptés comme nuls : aucun formulaire reçu de CSI Alpha (mars "
         "2026) ; formulaires sans la ligne de CSI Beta (février 2026)",
         {GAMMA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang + c.added);
        i18n::set_lang(c.lang);
        fs::remove_all(figure_dir("2026Q1"));
        const report::Lines lines = run(finance_quarter(), "2026Q1", 0, std::nullopt, *c.gaps);
        const std::vector<std::string> figs = figure_lines(lines);
        ASSERT_EQ(figs.size(), 3u);
        const std::string want =
            c.lang == "fr" ? "![Figure 3: Recettes totales par formation sanitaire, Q1 2026" : caption;
        // Cuts the caption at "](", which leaves out the closing bracket and the picture's path.
        // The comparison is exact up to there, so in the first case, with nothing missing, no
        // addition may appear.
        EXPECT_EQ(figs[2].substr(0, figs[2].find("](")), want + c.added);
        // The bars to validate are drawn apart, as the caption names them.
        corvane::base::OrderedMap<double> earned;
        // The amounts are the same for every case: missing months change the caption and the
        // marking, never the values of the bars.
        earned.set(ALPHA, 470000);
        earned.set(BETA, 230000);
        earned.set(GAMMA, 40000);
        const fs::path expected = fs::path(::testing::TempDir()) / "finance_bars_marked.png";
        // The marked names are the only input that varies between cases of one language, so an
        // unmarked or wrongly marked bar gives different bytes.
        ASSERT_TRUE(charts::barh_facilities(
            earned, c.lang == "fr" ? "Recettes par formation (FCFA), Q1 2026" : "Revenue by facility (FCFA), Q1 2026",
            expected, c.marked));
        std::ifstream in(expected, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(figure_pictures(figure_dir("2026Q1")).at("fig03.png"), bytes);
    }
    // The language outlasts the loop, whose last case is French, so it is put back to English.
    i18n::set_lang("en");
}
