// HalvernRhSections 5, 6, 6b and 13 at their edges: the no-data rules, thresholds at
// their bounds, the method mix, and the declaration rates per facility.
#include <gtest/gtest.h>

#include <algorithm>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "plot/png.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

// Any language other than "fr" falls back to the English text, so a mistyped code would compare
// against English instead of failing by itself.
std::string T_(const std::string& en, const std::string& fr, const std::string& lang) {
    return lang == "fr" ? fr : en;
}

// Each helper wraps the rows in a district document, runs one section on it with fresh counters,
// and returns the section's lines. The "P" passed last is the period's name and turns up in
// expected sentences such as "in P". The language is no argument of any helper: the sections take
// it from the last i18n::set_lang call, so a test sets it before calling.
class HalvernRhSections : public MaternalTree {
protected:
    // No trend is passed here, so this helper suits cases held in a single document. A test about
    // months missing from a quarter calls the section itself and hands it a trend.
    report::Lines mother(const std::vector<Json>& rows) {
        report::Figures f("District_Dunor", "202601");
        auto lines = report::postnatal_mother_section(document("District Dunor", rows), f, "P");
        // The count is read after the section has run, because the section raises it as it draws
        // charts.
        figures = f.n;
        return lines;
    }
    report::Lines newborn(const std::vector<Json>& rows) {
        report::Figures f("District_Dunor", "202601");
        auto lines = report::postnatal_newborn_section(document("District Dunor", rows), f, "P");
        figures = f.n;
        return lines;
    }
    // By default no population is known, which leaves out the share of women of reproductive age.
    // The months scale a yearly population to the period, so the default of 12 takes a band whole
    // and 6 takes half of it.
    report::Lines family(const std::vector<Json>& rows, const Json& dpop = Json::object(), int months = 12) {
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        auto lines = report::family_planning_section(document("District Dunor", rows), dpop, months, f, trend, "P");
        figures = f.n;
        return lines;
    }
    report::Lines civil(const std::vector<Json>& rows) {
        report::Figures f("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        auto lines = report::civil_status_section(document("District Dunor", rows), f, trend, "P");
        figures = f.n;
        return lines;
    }
    // Charts drawn by the latest helper call alone: each call overwrites it, so a check on it must
    // come before the next call. Tests that call a section directly do not touch it.
    int figures = 0;
};

// A whole of 100 at one facility makes a part's count read directly as its percentage: 79.6 women
// are 79.6%, which puts a case exactly where a threshold needs it.
const Json DELIV_100 = row(DELIV, {{ALPHA, 100}});
const Json LIVEB_100 = row(LIVEB, {{ALPHA, 100}});

}  // namespace

// ---- section 5

TEST_F(HalvernRhSections, MotherNoDataLine) {
    // Rows and whether the export holds no row of the section's lines,
    // which the line then says are missing.
    const std::vector<std::pair<std::vector<Json>, bool>> cases = {
        {{}, true},
        {{DELIV_100}, true},  // deliveries are the share's whole, no post-natal line
        {{DELIV_100, row(EBF_C, {{ALPHA, 90}}), row(EBF_I, {{ALPHA, 80}})}, false},  // breastfeeding alone
        {{row(DELIV, {{ALPHA, 0}}), row(PNC, {{ALPHA, 50}})}, false},                // no deliveries
    };
    // The language is set in the outer loop, before the section runs, since the section words its
    // lines as it builds them. The expected text below is picked by the same variable.
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // The flag tells apart two kinds of silence. With no row of the section's own lines, the
        // sentence adds that they are missing. With rows present but no share to compute, such as
        // 50 consultations over 0 deliveries, it ends at the period.
        for (const auto& [rows, no_row] : cases) {
            const auto lines = mother(rows);
            // Stops the test before lines[0] is read, and shows that a section without data is
            // this one sentence, with no figure or note after it.
            ASSERT_EQ(lines.size(), 1u);
            const std::string en = no_row ? ": the export holds no row of its lines, which are missing, not zero._"
                                          : "._";
            const std::string fr = no_row ? " : l'export ne porte aucune ligne de ses données, qui manquent (elles "
                                            "ne sont pas nulles)._"
                                          : "._";
            EXPECT_EQ(lines[0], lang == "en" ? "_No post-natal care data reported in DHIS2 for this period" + en
                                             : "_Aucune donnée de soins postnatals rapportée dans DHIS2 pour cette "
                                               "période" +
                                                   fr);
            EXPECT_EQ(figures, 0);
        }
    }
}

// Thresholds are applied to the exact share, not to the printed one. A 48-hour stay of 79.6%
// prints as 80% and still gets the remark on early discharges, while 80 exactly does not. The
// consultation share behaves alike: 79.9 prints 80% behind an "Only", 80 prints 80% without it.
TEST_F(HalvernRhSections, MotherSentencesAtTheirBounds) {
    struct Case {
        std::vector<Json> rows;
        std::string paragraph;
        std::string note = "";  // under the figure, for a share above 100 %
        std::string marked = "";  // what the caption names to validate
        std::string past = "";    // the note naming the facilities past the deliveries
    };
    // Expected after the other sentences when neither the vitamin A nor the iron/folic acid line
    // is reported. One of the two is enough to drop it, as the last three cases show.
    const std::string none =
        " Post-partum Vitamin A and iron/folic-acid supplementation are not reported in the routine export for this "
        "period — supplementation practice should be verified with the maternities and recorded in the RMA.";
    // Stay, consultation and sixth-week shares are written without decimals, the two supplements
    // with one (55.0%, 45.0%). The case of 130 over 100 is marked in four places: in the sentence,
    // in the caption, in a note giving the share, and in a second note giving the facility's own
    // counts, 130 of 100.
    const Case cases[] = {
        {{row(STAY48, {{ALPHA, 79.6}})},
         "**80%** of women who delivered in facility stayed at least 48 hours under observation before discharge, as "
         "recommended — early discharges before 48 hours should be reviewed." +
             none},
        {{row(STAY48, {{ALPHA, 80}})},
         "**80%** of women who delivered in facility stayed at least 48 hours under observation before discharge, as "
         "recommended." +
             none},
        // More women than deliveries: the share is a figure to validate.
        {{row(STAY48, {{ALPHA, 130}})},
         "**130%** (figure to validate) of women who delivered in facility stayed at least 48 hours under "
         "observation before discharge, as recommended." +
             none,
         "_Figure to validate: shares above 100% of the facility deliveries: 48h stay after delivery (130%). Check "
         "the recording with the facilities before publication._",
         " \u2014 figure to validate: 48h stay after delivery",
         "_Figure to validate: more women who stayed 48 hours after delivery than deliveries conducted at CSI Alpha "
         "(130 of 100), which the figures count. Check the recording with the facilities before publication._"},
        {{row(PNC, {{ALPHA, 80}})},
         "**80%** of women who delivered in facility received a post-natal consultation (day 6–10)." + none},
        {{row(PNC, {{ALPHA, 79.9}})},
         "Only **80%** of women who delivered in facility received a post-natal consultation (day 6–10) — follow-up "
         "of mothers after discharge must improve." +
             none},
        {{row(VITA, {{ALPHA, 55}})}, "**55.0%** of post-natal mothers received Vitamin A as recommended"},
        {{row(IRON, {{ALPHA, 45}})}, "and **45.0%** received iron/folic acid."},
        {{row(W6, {{ALPHA, 30}}), row(IRON, {{ALPHA, 45}})},
         "**30%** returned for the sixth-week post-natal consultation. and **45.0%** received iron/folic acid."},
    };
    for (const Case& c : cases) {
        // Deliveries go in with every case because they are the whole of every share here. Without
        // them the section would give its no-data line instead of a paragraph.
        std::vector<Json> rows = {DELIV_100};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        const auto lines = mother(rows);
        // A paragraph and a figure make 2 lines, and each note adds itself and one line before it.
        // The case of 130 therefore has 2 + 2 + 2 = 6 lines, with the share's note at index 3 and
        // the facility's at index 5. A note that a case does not expect fails here, since the
        // checks below skip empty expectations.
        ASSERT_EQ(lines.size(), (c.note.empty() ? 2u : 4u) + (c.past.empty() ? 0u : 2u));
        EXPECT_EQ(lines[0], c.paragraph);
        // The figure's path holds a number that depends on how often the chart was drawn, and this
        // loop draws it once per case. figures_as_any_build writes that number as <n>, so one
        // expected path fits every pass.
        EXPECT_EQ(figures_as_any_build(lines[1]),
                  "![Figure 1: Performance of district post-natal care of the mother (% of facility deliveries)" +
                      c.marked + "](figures/District_Dunor_202601/<n>/fig01.png)");
        if (!c.note.empty()) EXPECT_EQ(lines[3], c.note);
        if (!c.past.empty()) EXPECT_EQ(lines[5], c.past);
        EXPECT_EQ(figures, 1);
    }
    i18n::set_lang("fr");
    // Both supplements' decimals and the French number format are checked: a decimal comma, and a
    // non-breaking space before the percent sign, which nb puts in place of each underscore. Text
    // that needs its underscores, such as a note in italics or a figure's path, must stay outside
    // nb.
    EXPECT_EQ(mother({DELIV_100, row(STAY48, {{ALPHA, 85}}), row(VITA, {{ALPHA, 1}})})[0],
              nb("**85_%** des femmes ayant accouché en formation sont restées au moins 48 heures en observation avant "
                 "la sortie, comme recommandé. **1,0_%** des mères en post-partum ont reçu la Vitamine A comme "
                 "recommandé"));
}

// ---- section 6

TEST_F(HalvernRhSections, NewbornNoDataLine) {
    // Rows and whether the export holds no row of the section's lines.
    const std::vector<std::pair<std::vector<Json>, bool>> cases = {
        {{}, true},
        {{DELIV_100}, true},
        {{LIVEB_100, row(KMC, {{ALPHA, 3}}), row(LBW, {{ALPHA, 5}})}, false},  // kangaroo care alone
        {{row(NB48, {{ALPHA, 50}})}, false},                                   // no live births
    };
    // Kangaroo care, 3 of 5 low-birth-weight newborns, is a share that could be computed, yet it
    // does not open the section by itself. Fifty newborns seen without any live births have no
    // whole. Both cases hold rows of the section, so the sentence does not call them missing.
    for (const auto& [rows, no_row] : cases) {
        const auto lines = newborn(rows);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("_No newborn post-natal care data reported in DHIS2 for this period") +
                                (no_row ? ": the export holds no row of its lines, which are missing, not zero._"
                                        : "._"));
        // A no-data section must not leave a chart behind or use up a figure number.
        EXPECT_EQ(figures, 0);
    }
}

TEST_F(HalvernRhSections, MothersSharesCountingAFacilityPastItsDeliveriesAreToValidateAndNamed) {
    // Beta gave more of each than it delivered (12 of 10): the district's
    // share, within 100 %, counts it, so it is marked and Beta named.
    struct Case {
        // The marked sentence is looked for in the paragraph, and the part naming the facility in
        // the notes. Each case swaps one line of the mother's care, so that its own wording is
        // exercised.
        std::string line, sentence, named;
    };
    const Case cases[] = {
        {EBF_I, "**72%** (figure to validate) of mothers initiated breastfeeding",
         "more mothers who initiated breastfeeding than deliveries conducted at CSI Beta (12 of 10)"},
        {VITA, "**72.0%** (figure to validate) of post-natal mothers received Vitamin A",
         "more mothers given vitamin A post partum than deliveries conducted at CSI Beta (12 of 10)"},
        {IRON, "and **72.0%** (figure to validate) received iron/folic acid.",
         "more mothers given iron/folic acid post partum than deliveries conducted at CSI Beta (12 of 10)"},
    };
    for (const Case& c : cases) {
        // The district's share is (60 + 12) / (90 + 10) = 72%, which looks ordinary, so the mark
        // can come from Beta's own 12 of 10 and from nothing else. The 50 consultations are there
        // because breastfeeding alone would give the no-data line.
        const auto lines =
            mother({row(DELIV, {{ALPHA, 90}, {BETA, 10}}), row(PNC, {{ALPHA, 50}}), row(c.line, {{ALPHA, 60}, {BETA, 12}})});
        // A search, not an equality, because the paragraph also carries the sentence on the
        // consultations.
        EXPECT_NE(lines[0].find(c.sentence), std::string::npos) << lines[0];
        // The prefix keeps the match to a note: the paragraph and the caption may speak of a
        // figure to validate too, but do not start this way. The note's place among the lines is
        // left open.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with("_Figure to validate: ") && l.find(c.named) != std::string::npos;
        })) << c.named;
    }
}

TEST_F(HalvernRhSections, AMothersShareOverDeliveriesWhoseFormHeldNoPartLineIsToValidateAndNamed) {
    // Q1 2026: CSI Alpha and CSI Beta deliver 30 and 10 a month and record
    // the mothers who initiated breastfeeding every month. In February
    // Beta's form holds its deliveries but, as the case has it, no line of
    // the mothers (the share counts its 10 deliveries over no part: to
    // validate, the month named), the line with its cell left blank (named
    // by the blank-cells note, not again), or no form came (no delivery of
    // that month is counted either).
    enum class Feb { without_line, left_blank, no_form };
    // The two sentences are fragments sought in the paragraph. The flag says whether the note on
    // months without the line must appear.
    struct Case {
        const char* what;
        Feb feb;
        std::string sentence_en, sentence_fr;
        bool named;
    };
    // The parts are the same in all three cases, 72 + 16 = 88 mothers; what changes is the whole.
    // With Beta's February deliveries counted it is 90 + 30 = 120, so 88 / 120 gives 73%. With no
    // February form it is 90 + 20 = 110, and 88 / 110 gives 80%. The first two cases thus share a
    // percentage and differ in the mark and the note.
    const Case cases[] = {
        {"the form without the line", Feb::without_line,
         "**73%** (figure to validate) of mothers initiated breastfeeding",
         "**73\u00a0%** (chiffre à valider) des mères ont initié l'allaitement", true},
        {"the cell left blank", Feb::left_blank, "**73%** of mothers initiated breastfeeding",
         "**73\u00a0%** des mères ont initié l'allaitement", false},
        {"no form", Feb::no_form, "**80%** of mothers initiated breastfeeding",
         "**80\u00a0%** des mères ont initié l'allaitement", false},
    };
    // The note names the share's line, the facility and the month. Beta's February form does hold
    // its consultations, so the consultation share must not be listed here beside breastfeeding.
    const std::string named_en =
        "_Figure to validate: deliveries counted in the shares above from months whose form held no figure of the "
        "share's line, which the share counts as none: breastfeeding initiated: CSI Beta (Feb 2026). Check the "
        "recording with the facilities before publication._";
    const std::string named_fr =
        "_Chiffre à valider : accouchements comptés dans les parts ci-dessus de mois dont le formulaire ne portait "
        "aucun chiffre de la ligne de la part, que la part compte pour aucun : allaitement initié : CSI Beta (février "
        "2026). Vérifier l'enregistrement auprès des formations sanitaires avant publication._";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three monthly documents are the record of which form held what; the quarter's
        // document below has only sums and cannot show a gap. Each case writes all three months
        // again under the same names, so nothing of the case before is left over.
        for (const std::string month : {"202601", "202602", "202603"}) {
            const bool feb = month == "202602";
            Values deliv{{ALPHA, 30}}, init{{ALPHA, 24}}, pnc{{ALPHA, 20}};
            // No form means that none of Beta's values exist for February, the deliveries
            // included. In the other two cases its deliveries and consultations are there and the
            // breastfeeding value alone is left out.
            if (!(feb && c.feb == Feb::no_form)) {
                deliv.push_back({BETA, 10});
                pnc.push_back({BETA, 5});
                if (!feb) init.push_back({BETA, 8});
            }
            Json doc = document("District Dunor", {row(DELIV, deliv), row(PNC, pnc), row(EBF_I, init)}, month);
            // This entry is the one difference between a line left blank and a line that is
            // absent. In both cases the rows hold no value for Beta; a blank cell is recorded
            // apart, with an empty value.
            if (feb && c.feb == Feb::left_blank)
                doc["values_blank"] = {{{"facility", BETA}, {"element", EBF_I}, {"category", "default"}, {"value", ""}}};
            put_doc(month, "District_Dunor", doc);
        }
        // These totals must agree with the months written above: Alpha's 3 x 30 deliveries, 3 x 20
        // consultations and 3 x 24 mothers, and Beta's 16 mothers from two months of 8. Beta's
        // deliveries and consultations lose one month, 10 and 5, when no February form came. A
        // change to a monthly value has to be carried over here.
        const Json quarter = document("District Dunor",
                                      {row(DELIV, {{ALPHA, 90}, {BETA, c.feb == Feb::no_form ? 20.0 : 30.0}}),
                                       row(PNC, {{ALPHA, 60}, {BETA, c.feb == Feb::no_form ? 10.0 : 15.0}}),
                                       row(EBF_I, {{ALPHA, 72}, {BETA, 16}})},
                                      "2026Q1");
        for (const std::string lang : {"en", "fr"}) {
            SCOPED_TRACE(lang);
            i18n::set_lang(lang);
            report::Figures f("District_Dunor", "2026Q1");
            report::Trend trend("District_Dunor", "2026Q1");
            // The section is called directly because the fixture's helper is tied to one month and
            // passes no trend, while this case needs the quarter and its months.
            const auto lines = report::postnatal_mother_section(quarter, f, "P", &trend);
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines[0].find(lang == "en" ? c.sentence_en : c.sentence_fr), std::string::npos) << lines[0];
            // The whole line is compared and counted, so the note must appear exactly once when it
            // is due and not at all otherwise. A note given twice would fail as well.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), lang == "en" ? named_en : named_fr), c.named ? 1 : 0)
                << ::testing::PrintToString(lines);
        }
    }
    // The language set in the loop would otherwise outlast the test's last pass, which is French.
    i18n::set_lang("en");
}

// The coverage within 48 hours is held to a target of 80% on its exact value: 79.96 prints as
// 80.0% and is still called less than the target, while 80 is not.
TEST_F(HalvernRhSections, NewbornSharesAtTheirBounds) {
    // The expected chart count is part of each case, because whether a chart is drawn depends on
    // which shares the rows allow.
    struct Case {
        std::vector<Json> rows;
        std::string paragraph;
        int figures;
        std::string note = "";  // for a share above 100 %
        std::string past = "";  // naming a facility past its live births
    };
    const std::string first = "For P, the district has a newborn post-natal care coverage (first 48h) of ";
    // Shares in the note carry a decimal even where the sentence has none: kangaroo care is 120%
    // in the paragraph and 120.0% here.
    const auto note = [](const std::string& shares) {
        return "_Figure to validate: shares above 100% of the facility live births: " + shares +
               ". Check the recording with the facilities before publication._";
    };
    // Coverage within 48 hours alone draws no chart; a follow-up or kangaroo care share beside it
    // does. Kangaroo care is counted over low-birth-weight newborns, not live births: 5 of 10 is
    // 50%, 12 of 10 is 120% and to validate. In the last case 12 newborns had that care but no
    // low-birth-weight count exists, so there is no whole, no sentence and no chart.
    const Case cases[] = {
        {{row(NB48, {{ALPHA, 79.96}})}, first + "**80.0%**, less than the target.", 0},
        {{row(NB48, {{ALPHA, 80}})}, first + "**80.0%**.", 0},
        {{row(NB610, {{ALPHA, 30}})},
         first + "**0.0%**, less than the target. Follow-up between day 6 and 10 reached **30.0%**.",
         1},
        {{row(NB48, {{ALPHA, 90}}), row(LBW, {{ALPHA, 10}})},
         first + "**90.0%**. Only **0%** of low-birth-weight newborns benefited from Kangaroo Mother Care — "
                 "highlighting the need to promote this life-saving practice.",
         1},
        {{row(NB48, {{ALPHA, 90}}), row(KMC, {{ALPHA, 5}}), row(LBW, {{ALPHA, 10}})},
         first + "**90.0%**. **50%** of low-birth-weight newborns benefited from Kangaroo Mother Care.",
         1},
        {{row(NB48, {{ALPHA, 90}}), row(KMC, {{ALPHA, 12}}), row(LBW, {{ALPHA, 10}})},
         first + "**90.0%**. **120%** (figure to validate) of low-birth-weight newborns benefited from Kangaroo Mother "
                 "Care.",
         1,
         note("Kangaroo care (LBW) (120.0%)")},
        // More newborns seen than born: the share stands as computed, marked,
        // with the note; one just above 100 keeps a decimal more than would
        // write it 100.
        {{row(NB48, {{ALPHA, 107.5}}), row(NB610, {{ALPHA, 100.01}})},
         first + "**107.5%** (figure to validate). Follow-up between day 6 and 10 reached **100.01%** (figure to "
                 "validate).",
         1,
         note("PNC within 48h (107.5%), PNC day 6-10 (100.01%)"),
         "_Figure to validate: more newborns given post-natal care within 48 hours than live births recorded at CSI "
         "Alpha (107.5 of 100), which the figures count; more newborns followed between day 6 and 10 than live "
         "births recorded at CSI Alpha (100.0 of 100), which the figures count. Check the recording with the "
         "facilities before publication._"},
        {{row(NB48, {{ALPHA, 90}}), row(KMC, {{ALPHA, 12}})}, first + "**90.0%**.", 0},
    };
    for (const Case& c : cases) {
        // Live births are the whole of the two post-natal shares and go in with every case.
        // Kangaroo care does not use them.
        std::vector<Json> rows = {LIVEB_100};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        const auto lines = newborn(rows);
        // One line for the paragraph, one more if a chart is due, and two for each note, itself
        // and the line before it. The case of 107.5 comes to 2 + 2 + 2 = 6 lines.
        ASSERT_EQ(lines.size(), (c.figures ? 2u : 1u) + (c.note.empty() ? 0u : 2u) + (c.past.empty() ? 0u : 2u))
            << c.paragraph;
        EXPECT_EQ(lines[0], c.paragraph);
        // The note on shares comes before the one naming facilities. It is the last line when it
        // stands alone and the third from the end when the other follows with its separating line.
        if (!c.note.empty()) EXPECT_EQ(lines[lines.size() - (c.past.empty() ? 1 : 3)], c.note);
        if (!c.past.empty()) EXPECT_EQ(lines.back(), c.past);
        EXPECT_EQ(figures, c.figures);
    }
    // Several charts were drawn in the loop, each call with its own counter, so each is fig01. A
    // second file would mean that numbering ran on from one call to the next, or that the section
    // drew two charts.
    EXPECT_FALSE(fs::exists(figure_dir("202601") / "fig02.png"));
}

// ---- section 6b

TEST_F(HalvernRhSections, FamilyPlanningNoDataLine) {
    // Counselling and post-partum adopters alone; a method with no positive
    // total is no method.
    const auto lines = family({row(FP_COUNSEL, {{ALPHA, 40}}), row(FP_PP, {{ALPHA, 5}}),
                               row(method("DIU"), {{ALPHA, 0}}), row(method("Implants I"), {{ALPHA, -2}})});
    ASSERT_EQ(lines.size(), 1u);
    // Rows do exist here, yet none is a visit, a new acceptor or a method with a positive total,
    // so the section has nothing to open with. The negative total of -2 is treated like the 0.
    EXPECT_EQ(lines[0], "_No family planning data reported in DHIS2 for this period._");
    EXPECT_EQ(figures, 0);
}

TEST_F(HalvernRhSections, FamilyPlanningOpeningParagraph) {
    // The band is a yearly population. The section scales it by the months passed along with it,
    // here 6 of 12.
    const Json fap = bands({{FAP, 12000}});
    // Six months of 12,000 women: 6,000; 300 acceptors are 5.0%.
    auto lines = family({row(FP_VISITS, {{ALPHA, 500}}), row(FP_NEW, {{ALPHA, 300}})}, fap, 6);
    ASSERT_EQ(lines.size(), 1u);
    // The share at 5.0% is still followed by the remark on uptake. Clients counselled have no row,
    // so they are named as unreported and not written as 0.
    EXPECT_EQ(lines[0],
              "The district recorded **500** family-planning visits and **300** new acceptors in P. No facility "
              "reported a figure of clients counselled for P. New acceptors represent **5.0%** of the estimated women of reproductive age — modern "
              "contraceptive uptake remains an area to expand.");
    EXPECT_EQ(figures, 0);
    // No band: no acceptor sentence; post-partum adopters straight after.
    lines = family({row(FP_NEW, {{ALPHA, 300}}), row(FP_PP, {{ALPHA, 7}})});
    // With no population passed, the share has no whole and its sentence is dropped altogether.
    // Visits and counselling are both missing, and one sentence names the two.
    EXPECT_EQ(lines[0],
              "The district recorded **300** new acceptors in P. No facility reported a figure of family-planning "
              "visits or clients counselled for P. 7 women adopted a method in the immediate post-partum period.");
    // No acceptors with a known population: no acceptor sentence either.
    lines = family({row(FP_VISITS, {{ALPHA, 500}})}, fap, 6);
    // Checking the end of the paragraph shows that no share follows: without a row of acceptors
    // there is nothing to set over the 6,000 women, and no 0.0% may be written for it.
    EXPECT_TRUE(lines[0].ends_with("No facility reported a figure of new acceptors or clients counselled for P."))
        << lines[0];
}

TEST_F(HalvernRhSections, FamilyPlanningLineNoFacilityReportsIsMissingNotZero) {
    // A line that no facility of the district holds is said to be missing,
    // never written as a figure; one that a facility recorded as 0 is 0.
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string en, fr;
    };
    // The sentence takes two shapes. When all three counts are there, the visits come first and
    // the others follow after ", with". When one is missing, those left are joined by "and" and a
    // second sentence names the missing one. A recorded 0 counts as there, so the second case uses
    // the full shape with two zeros in it.
    const std::vector<Case> cases = {
        {"no visit line", {row(FP_NEW, {{ALPHA, 2662}}), row(FP_COUNSEL, {{ALPHA, 40}})},
         "The district recorded **2,662** new acceptors and 40 clients counselled in P. No facility reported a "
         "figure of family-planning visits for P.",
         nb("Le district a enregistré **2_662** nouvelles acceptatrices et 40 clientes conseillées en P. Aucune "
            "formation n'a rapporté de chiffre de visites de planification familiale pour P.")},
        {"visits recorded as 0", {row(FP_VISITS, {{ALPHA, 0}}), row(FP_NEW, {{ALPHA, 12}}), row(FP_COUNSEL, {{ALPHA, 0}})},
         "The district recorded **0** family-planning visits in P, with **12** new acceptors and 0 clients counselled.",
         "Le district a enregistré **0** visites de planification familiale en P, avec **12** nouvelles acceptatrices "
         "et 0 clientes conseillées."},
        {"no acceptor line", {row(FP_VISITS, {{ALPHA, 75}}), row(FP_COUNSEL, {{ALPHA, 9}})},
         "The district recorded **75** family-planning visits and 9 clients counselled in P. No facility reported a "
         "figure of new acceptors for P.",
         "Le district a enregistré **75** visites de planification familiale et 9 clientes conseillées en P. Aucune "
         "formation n'a rapporté de chiffre de nouvelles acceptatrices pour P."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            const auto lines = family(c.rows);
            ASSERT_FALSE(lines.empty());
            // The language is a C string here, so it is made a std::string before comparing.
            // Comparing it with the literal directly would compare addresses, not letters.
            EXPECT_EQ(lines[0], std::string(lang) == "fr" ? c.fr : c.en);
        }
        i18n::set_lang("en");
    }
}

TEST_F(HalvernRhSections, FamilyPlanningNamesTheFacilityMonthsItsCountsLackBesideTheJudgedShare) {
    // CSI Beta sent its February form without the acceptors' line and no
    // form in March; CS Gamma's March form left the acceptors' cell blank.
    // The quarter's share counts those months as nothing: it names them,
    // and the visits the month Beta sent nothing.
    const auto blank_new = [](const std::string& facility) {
        // One blank cell in the form a document keeps it: facility, line, category and an empty
        // value. It says that the form came and held the line, but that nothing was written in it.
        return Json::array({{{"facility", facility}, {"element", FP_NEW}, {"category", "default"}, {"value", ""}}});
    };
    // January is complete for all three facilities. It sets what is expected of the later months,
    // so that a facility absent from one of them shows up as a gap.
    put_doc("202601", "District_Dunor",
            document("District Dunor",
                     {row(FP_VISITS, {{ALPHA, 100}, {BETA, 40}, {GAMMA, 30}}),
                      row(FP_NEW, {{ALPHA, 20}, {BETA, 5}, {GAMMA, 4}})},
                     "202601"));
    // Beta's visits are present and its acceptors are not, which makes this a form without the
    // line and not a form that never came.
    put_doc("202602", "District_Dunor",
            document("District Dunor",
                     {row(FP_VISITS, {{ALPHA, 100}, {BETA, 40}, {GAMMA, 30}}), row(FP_NEW, {{ALPHA, 20}, {GAMMA, 4}})},
                     "202602"));
    // Beta has no value at all this month, so its form counts as not received. Gamma's visits
    // prove that its form came, and the blank cell added below explains its missing acceptors.
    Json march = document("District Dunor", {row(FP_VISITS, {{ALPHA, 100}, {GAMMA, 30}}), row(FP_NEW, {{ALPHA, 20}})},
                          "202603");
    march["values_blank"] = blank_new(GAMMA);
    put_doc("202603", "District_Dunor", march);
    // The sums of the months above: visits 3 x 100, 2 x 40 and 3 x 30, acceptors 3 x 20, 5 and 2 x
    // 4. They must be kept in step with the monthly documents.
    const Json quarter = document("District Dunor", {row(FP_VISITS, {{ALPHA, 300}, {BETA, 80}, {GAMMA, 90}}),
                                                     row(FP_NEW, {{ALPHA, 60}, {BETA, 5}, {GAMMA, 8}})});
    // Three months of 40,000 women are 10,000, and 60 + 5 + 8 = 73 acceptors give 0.73%, printed
    // as 0.7%.
    const Json fap = bands({{FAP, 40000}});
    struct Case {
        std::string lang, share, note;
    };
    // The acceptors' gaps stand in brackets beside their share, in the order no form, form without
    // the line, blank cell. The visits have no share to stand beside, so their one gap goes to a
    // note, which does not repeat those of the acceptors. Three of nine facility-months of
    // acceptors are missing, fewer than half, so the share is still followed by the remark on
    // uptake.
    const Case cases[] = {
        {"en",
         "New acceptors represent **0.7%** (no form received from CSI Beta (Mar 2026); forms without the line from CSI "
         "Beta (Feb 2026); cells left blank, counted as nothing: CS Gamma (Mar 2026: new "
         "acceptors)) of the estimated women of reproductive age — modern contraceptive uptake remains an area to "
         "expand.",
         "_Months missing from the counts above, counted as nothing: family-planning visits: no form received from CSI "
         "Beta (Mar 2026)._"},
        {"fr",
         nb("Les nouvelles acceptatrices représentent **0,7_%** (aucun formulaire reçu de CSI Beta (mars 2026) ; "
            "formulaires sans la ligne de CSI Beta (février 2026) ; cellules laissées vides, "
            "comptées comme nulles : CS Gamma (mars 2026 : nouvelles acceptatrices)) des femmes en âge de procréer "
            "estimées — l'adoption de la contraception moderne reste à développer."),
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : visites de planification familiale : aucun "
         "formulaire reçu de CSI Beta (mars 2026)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        // Called directly, since the months lie in the quarter and the fixture's helper builds its
        // trend for January alone. The 3 is the number of months the population is scaled to.
        const auto lines = report::family_planning_section(quarter, fap, 3, f, trend, "P");
        const std::string text = ::testing::PrintToString(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.share), std::string::npos) << text;
        // The note has to be a line of its own, word for word, whereas the share above is sought
        // inside the paragraph.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.note), lines.end()) << text;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernRhSections, FamilyPlanningJudgesNoShareMostOfWhoseFacilityMonthsAreMissing) {
    // CSI Alpha, the one facility recording acceptors, sent their line in
    // January alone (its February and March forms hold visits only): the
    // share is to validate and no judgement follows it.
    for (const char* month : {"202601", "202602", "202603"}) {
        // The visits row in every month shows that Alpha's forms did come. Without it, February
        // and March would count as forms not received, and the bracket would read differently.
        std::vector<Json> rows{row(FP_VISITS, {{ALPHA, 100}})};
        if (std::string(month) == "202601") rows.push_back(row(FP_NEW, {{ALPHA, 20}}));
        put_doc(month, "District_Dunor", document("District Dunor", rows, month));
    }
    const Json quarter = document("District Dunor", {row(FP_VISITS, {{ALPHA, 300}}), row(FP_NEW, {{ALPHA, 20}})});
    // 40,000 women over three months are 10,000, so 20 acceptors are 0.2%. Two of the three
    // facility-months are missing, which is most of them, and that turns the judged share of the
    // test before into one that is only to validate.
    const Json fap = bands({{FAP, 40000}});
    struct Case {
        std::string lang, share, note, judgement;
    };
    // The sentence ends right after "reproductive age", where a judged share goes on with the
    // remark on uptake. The last field holds a piece of that remark, which must not be found.
    const Case cases[] = {
        {"en",
         "New acceptors represent **0.2%** (figure to validate) (forms without the line from CSI Alpha (Feb 2026, Mar "
         "2026)) of the estimated women of reproductive age.",
         "_Figure to validate: counts most of whose facility-months were not received, from which nothing is judged: "
         "new acceptors. Check the recording with the facilities before publication._",
         "remains an area to expand"},
        {"fr",
         nb("Les nouvelles acceptatrices représentent **0,2_%** (chiffre à valider) (formulaires sans la ligne de CSI "
            "Alpha (février 2026, mars 2026)) des femmes en âge de procréer estimées."),
         "_Chiffre à valider : effectifs dont la plupart des mois de formation n'ont pas été reçus, dont rien n'est "
         "jugé : nouvelles acceptatrices. Vérifier l'enregistrement auprès des formations sanitaires avant "
         "publication._",
         "reste à développer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures f("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::family_planning_section(quarter, fap, 3, f, trend, "P");
        const std::string text = ::testing::PrintToString(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(c.share), std::string::npos) << text;
        // The whole output is searched, not just the paragraph, so the remark cannot have moved to
        // a line of its own.
        EXPECT_EQ(text.find(c.judgement), std::string::npos) << text;
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.note), lines.end()) << text;
        // The acceptors' count is marked where the district's counts are given.
        EXPECT_NE(lines[0].find(T_("**20** (figure to validate)", "**20** (chiffre à valider)", c.lang)),
                  std::string::npos)
            << text;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernRhSections, MethodMix) {
    // Two wordings of one method add up: one bar, no sentence.
    auto lines = family({row(method("DIU (Cuivre)"), {{ALPHA, 40}}), row(method("DIU"), {{BETA, 10}})});
    // The opening paragraph and the figure. A sentence on the leading method needs a second method
    // to follow it, and the two wordings make one.
    ASSERT_EQ(lines.size(), 2u);
    // The build number is written out here because this is the first chart the test draws.
    EXPECT_EQ(lines[1], "![Figure 1: Family planning method mix, P](figures/District_Dunor_202601/1/fig01.png)");
    EXPECT_EQ(figures, 1);

    // Ten methods: the shares are of all ten; equal totals keep their order.
    std::vector<Json> rows;
    const char* names[] = {"Méthode A", "DIU", "Implants I", "M4", "M5", "M6", "M7", "M8", "M9", "M10"};
    // The totals add up to 100, so each one is also its method's percentage. The two methods at 30
    // test the order of a tie: the one whose row comes first leads.
    const double totals[] = {30, 30, 20, 5, 5, 4, 3, 1, 1, 1};
    for (int i = 0; i < 10; ++i) rows.push_back(row(method(names[i]), {{ALPHA, totals[i]}}));
    lines = family(rows);
    ASSERT_EQ(lines.size(), 3u);
    // Both leaders print 30%, so the order of their names is what shows that the tie kept the
    // rows' order. DIU becomes IUD in English and stays DIU in French below; a name without a
    // translation is written as it came.
    EXPECT_EQ(lines[1],
              "The contraceptive method mix is led by **Méthode A** (30% of methods provided), followed by IUD (30%).");
    i18n::set_lang("fr");
    lines = family(rows);
    EXPECT_EQ(lines[1], nb("L'éventail des méthodes contraceptives est dominé par **Méthode A** (30_% des méthodes "
                           "fournies), suivi de DIU (30_%)."));
    // French charts go to a directory of their own with its own numbering: the number is 1 again
    // although English charts were drawn before it.
    EXPECT_EQ(lines[2],
              "![Figure 1: Éventail des méthodes de planification familiale, P]"
              "(figures/District_Dunor_202601_fr/1/fig01.png)");
}

// ---- section 13

TEST_F(HalvernRhSections, CivilStatusNoDataLine) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // Live births are the whole of the rate and not a registration figure, so 100 of them do
        // not open the section, and neither does a declaration total of 0.
        const auto lines = civil({LIVEB_100, row(CIV, {{ALPHA, 0}})});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], lang == "en" ? "_No civil status registration data reported in DHIS2 for this period._"
                                         : "_Aucune donnée d'enregistrement à l'état civil rapportée dans DHIS2 pour "
                                           "cette période._");
        EXPECT_EQ(figures, 0);
    }
}

TEST_F(HalvernRhSections, CivilStatusRateAndReminder) {
    // Expected after a rate judged low, and not after one that reaches 80% or that cannot be
    // computed.
    const std::string reminder =
        " Every maternity should hand the birth declaration to the family before discharge — registration is a right "
        "of the child and conditions access to school and services.";
    struct Case {
        std::vector<Json> rows;
        std::string paragraph;
    };
    // The bound of 80% applies to the exact rate. 800 of 1,000 is 80.0% and passes; 7,996 of
    // 10,000 is 79.96%, which also prints as 80.0% but is judged low, with "Only" and the
    // reminder. Death declarations are enough to open the section without a single birth
    // declaration.
    const Case cases[] = {
        {{row(LIVEB, {{ALPHA, 1000}}), row(CIV, {{ALPHA, 800}})},
         "**80.0%** of the 1,000 facility live births were declared to the civil status registry (800 declarations) "
         "and **0** death declarations were transmitted."},
        {{row(LIVEB, {{ALPHA, 10000}}), row(CIV, {{ALPHA, 7996}})},
         "Only **80.0%** of the 10,000 facility live births were declared to the civil status registry (7,996 "
         "declarations) and **0** death declarations were transmitted." +
             reminder},
        {{LIVEB_100, row(CIVD, {{ALPHA, 3}})},
         "Only **0.0%** of the 100 facility live births were declared to the civil status registry (0 declarations) "
         "and **3** death declarations were transmitted." +
             reminder},
        // Declarations without facility live births: no rate to judge.
        {{row(CIV, {{ALPHA, 40}}), row(CIVD, {{ALPHA, 2}})},
         "**n/a** of the 0 facility live births were declared to the civil status registry (40 declarations) and "
         "**2** death declarations were transmitted."},
    };
    for (const Case& c : cases) {
        const auto lines = civil(c.rows);
        // One facility at most has a rate in these cases, so nothing is ranked, and neither the
        // weakest-facility sentence nor a chart follows the paragraph.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.paragraph);
        EXPECT_EQ(figures, 0);
    }
    i18n::set_lang("fr");
    // With no live births the French text writes n/d for the rate, and the counts stay as plain
    // zeros.
    EXPECT_EQ(civil({row(CIV, {{ALPHA, 40}})})[0],
              "**n/d** des 0 naissances vivantes en formation ont été déclarées à l'état civil (40 déclarations) et "
              "**0** déclarations de décès ont été transmises.");
}

TEST_F(HalvernRhSections, CivilStatusWeakestFacility) {
    // Delta has four births (not ranked), Gamma five and a recorded 0
    // declarations (0.0%), Beta declared 16 for 10 (160.0%, a figure to
    // validate, which its note names). Beta stands above the weakest and is
    // still named as not ranked: the sentence and the chart's caption give
    // one list.
    auto lines = civil({row(LIVEB, {{ALPHA, 20}, {BETA, 10}, {GAMMA, 5}, {DELTA, 4}}),
                        row(CIV, {{ALPHA, 15}, {BETA, 16}, {GAMMA, 0}, {"CS Epsilon", 9}})});
    // The rate, the weakest facility, the figure, an empty line and the note on Beta. Five births
    // are enough to be ranked and four are not. CS Epsilon declares 9 births but has no live
    // births on record, so it has no rate to take part with.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "The weakest registration practice is at **CS Gamma** (0.0% of its live births declared). "
                        "Not ranked, as a figure to validate: CSI Beta.");
    // The closing bracket in the searched text proves that Beta ends the caption's list, so no
    // facility is named after it.
    EXPECT_NE(lines[2].find("figure to validate: CSI Beta]"), std::string::npos) << lines[2];
    EXPECT_EQ(figures, 1);
    // A tie at the lowest: every facility of it, in the live-birth map's order.
    lines = civil({row(LIVEB, {{BETA, 10}, {ALPHA, 20}}), row(CIV, {{ALPHA, 16}, {BETA, 8}})});
    // 16 of 20 and 8 of 10 are both 80.0%. Beta is named first because the live-birth row lists it
    // first, although the declarations row starts with Alpha. With two names the wording turns to
    // "their live births".
    EXPECT_EQ(lines[1], "The weakest registration practice is at **CSI Beta** and **CSI Alpha** (80.0% of their live "
                        "births declared).");
    // Every rate a figure to validate: none is ranked, the chart still drawn.
    lines = civil({row(LIVEB, {{BETA, 10}, {ALPHA, 10}}), row(CIV, {{ALPHA, 16}, {BETA, 16}})});
    // Both facilities are at 160.0%, and the chart comes straight after the rate because the
    // weakest-facility sentence is left out.
    EXPECT_TRUE(lines[1].starts_with("![Figure 1: ")) << lines[1];
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("The weakest")) << line;
    // One ranked facility: no sentence, no chart.
    lines = civil({row(LIVEB, {{ALPHA, 10}, {BETA, 4}}), row(CIV, {{ALPHA, 5}})});
    // Beta's four births keep it out of the ranking, which leaves Alpha alone. A ranking of one
    // says nothing, so both the sentence and the chart are dropped.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(figures, 0);
    // A name cannot end its line.
    lines = civil({row(LIVEB, {{"CSI\r\nNord", 10}, {ALPHA, 10}}), row(CIV, {{ALPHA, 5}, {"CSI\r\nNord", 0}})});
    // The carriage return and line feed in the name come out as one space. Left in, they would
    // split the sentence over several lines of the report.
    EXPECT_EQ(lines[1], "The weakest registration practice is at **CSI Nord** (0.0% of its live births declared).");
}

TEST_F(HalvernRhSections, CivilStatusFacilityWithoutAValueIsNotRanked) {
    // Gamma recorded births and sent no declaration figure: its rate is
    // unknown, so Alpha (75.0%) is the weakest, not Gamma at 0.0%.
    auto lines = civil({row(LIVEB, {{ALPHA, 20}, {BETA, 10}, {GAMMA, 5}}), row(CIV, {{ALPHA, 15}, {BETA, 16}})});
    ASSERT_EQ(lines.size(), 5u);  // and the note naming Beta, 16 for 10
    // Beta's 160.0% keeps it from being ranked, so of the facilities with a usable rate Alpha is
    // the only one left, and it is named.
    EXPECT_EQ(lines[1], "The weakest registration practice is at **CSI Alpha** (75.0% of its live births declared). "
                        "Not ranked, as a figure to validate: CSI Beta.");
    // Only one facility with a figure: nothing is ranked.
    lines = civil({row(LIVEB, {{ALPHA, 20}, {GAMMA, 5}}), row(CIV, {{ALPHA, 15}})});
    // Gamma has births but no declaration figure, so it does not count towards the two facilities
    // a ranking needs.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(figures, 0);
}

// More declarations than live births at a facility cannot be: the facility
// is a figure to validate wherever it stands (its bar, apart in hue and
// labelled with its own share, the caption, the weakest-facility sentence),
// and the district's rate that counts it says so and names it.
TEST_F(HalvernRhSections, DeclarationsOverLiveBirthsAnotherPairDoubtsAreToValidateWithNoReading) {
    // CSI Alpha records 13 newborns given post-natal care within 48 hours
    // over 10 live births: those live births are no whole for its 2
    // declarations either. The district's share is to validate with no
    // "Only" or reminder, Alpha is not ranked weakest (Beta is, at 40%),
    // and the note names it; in section 4 the share is marked, no
    // judgement drawn. Within its births, Alpha is ranked and judged.
    const std::vector<Json> doubted = {row(LIVEB, {{ALPHA, 10}, {BETA, 20}}), row(CIV, {{ALPHA, 2}, {BETA, 8}}),
                                       row(NB48, {{ALPHA, 13}, {BETA, 15}}), row(DELIV, {{ALPHA, 10}, {BETA, 20}})};
    // The district's rate is 10 of 30, or 33.3%, low enough to be judged if it were not in doubt.
    // Alpha's own 2 of 10 is no excess, so the doubt can come only from its 13 newborns over 10
    // births.
    const std::string text = text_of(civil(doubted));
    // The share's sentence ends its line: no reading follows it.
    EXPECT_NE(text.find("death declarations were transmitted." + std::string(corvane::base::TEXT_LINE_END)), std::string::npos)
        << text;
    // The mark stands at the rate and at the 30 live births, but not at the 10 declarations: the
    // whole is in doubt here, not the part. Alpha's 20.0% would be the lowest rate, yet Beta at 8
    // of 20 is named as the weakest.
    for (const char* held :
         {"**33.3%** (figure to validate) of the 30 (figure to validate) facility live births were declared to the "
          "civil status registry (10 declarations) and **0** death declarations were transmitted.",
          "The weakest registration practice is at **CSI Beta** (40.0% of its live births declared). Not ranked, as a "
          "figure to validate: CSI Alpha.",
          "_Figure to validate: more newborns given post-natal care within 48 hours than live births recorded at CSI "
          "Alpha (13 of 10), which the figures count."})
        EXPECT_NE(text.find(held), std::string::npos) << held << "\n" << text;
    EXPECT_EQ(text.find("Only "), std::string::npos) << text;
    EXPECT_EQ(text.find("Every maternity should"), std::string::npos) << text;
    report::Figures f("District_Dunor", "202601");
    report::Trend trend("District_Dunor", "202601");
    // The same rows go through section 4, which needs the deliveries they include. Both sections
    // must treat one rate alike, or the report would doubt in one place what it judges in another.
    const std::string deliveries = text_of(report::deliveries_section(document("District Dunor", doubted),
                                                                      Json::object(), 1, f, trend, std::nullopt, "P",
                                                                      "DUNOR"));
    // Section 4 writes the share without decimals, 33% against 33.3% above. The full stop after
    // "registry" is part of the search, so a remark joined to the sentence would fail it.
    EXPECT_NE(deliveries.find("**33%** (figure to validate) of live births were declared to the civil status "
                              "registry."),
              std::string::npos)
        << deliveries;
    // Within its births: ranked, judged.
    const std::vector<Json> sound = {row(LIVEB, {{ALPHA, 10}, {BETA, 20}}), row(CIV, {{ALPHA, 2}, {BETA, 8}}),
                                     row(NB48, {{ALPHA, 9}, {BETA, 15}})};
    const std::string bare = text_of(civil(sound));
    EXPECT_NE(bare.find("Only **33.3%** of the 30"), std::string::npos) << bare;
    EXPECT_NE(bare.find("The weakest registration practice is at **CSI Alpha** (20.0%"), std::string::npos) << bare;
}

TEST_F(HalvernRhSections, CivilStatusDeclarationsAboveLiveBirthsAreFiguresToValidate) {
    // One bar as the chart's own data records it. The value is the exact share and the label is
    // the text drawn on the bar, in the report's language.
    struct Bar {
        std::string name;
        double value;
        std::string label, colour, series;
    };
    // The lines are the section's whole output in order, the empty line before a note included,
    // and the bars are listed from the lowest share to the highest.
    struct Case {
        std::string what, lang;
        std::vector<Json> rows;
        std::vector<std::string> lines;
        std::vector<Bar> bars;
    };
    const std::string check = ". Check the recording with the facilities before publication._";
    const std::string reminder =
        " Every maternity should hand the birth declaration to the family before discharge — registration is a right "
        "of the child and conditions access to school and services.";
    // Green is an ordinary bar and amber one to validate. Ordinary bars have an empty series name,
    // and the amber ones carry the mark's wording.
    const std::string green = "#008300", amber = "#eda100";
    // In the first case 339 declarations over 481 births give 70.5%, below 80%, but Alpha's 189 of
    // 81 puts the rate in doubt, so no "Only" or reminder appears. Gamma's 4 over a recorded 0
    // does the same, though it is too small for a bar or the caption. Delta sent no live births,
    // so its 4 are counted in the 18 without being compared with anything. Ten of ten is equal,
    // not above, and raises no mark.
    const Case cases[] = {
        {"189 declarations for 81 live births, the district at 70.5%",
         "en",
         {row(LIVEB, {{ALPHA, 81}, {BETA, 400}}), row(CIV, {{ALPHA, 189}, {BETA, 150}})},
         {"**70.5%** (figure to validate) of the 481 (figure to validate) facility live births were declared to the "
          "civil status registry (339 (figure to validate) declarations) and **0** death declarations were "
          "transmitted.",
          "The weakest registration practice is at **CSI Beta** (37.5% of its live births declared). Not ranked, as a "
          "figure to validate: CSI Alpha.",
          "![Figure 1: Percentage of births declared to the civil status registry per facility, P — figure to "
          "validate: CSI Alpha](figures/District_Dunor_202601/<n>/fig01.png)",
          "",
          "_Figure to validate: more birth declarations transmitted than live births recorded at CSI Alpha (189 of "
          "81), which the figures count" + check},
         {{BETA, 37.5, "37.5", green, ""}, {ALPHA, 100.0 * 189 / 81, "233.3", amber, "figure to validate"}}},
        {"the same in French",
         "fr",
         {row(LIVEB, {{ALPHA, 81}, {BETA, 400}}), row(CIV, {{ALPHA, 189}, {BETA, 150}})},
         {"**" + nb("70,5_%") +
              "** (chiffre à valider) des 481 (chiffre à valider) naissances vivantes en formation ont été "
              "déclarées à l'état civil (339 (chiffre à valider) déclarations) et **0** déclarations de décès ont "
              "été transmises.",
          "La plus faible pratique d'enregistrement est à **CSI Beta** (" + nb("37,5_%") +
              " de ses naissances vivantes déclarées). Hors classement, chiffre à valider : CSI Alpha.",
          "![Figure 1: Pourcentage de naissances déclarées à l'état civil par formation, P — chiffre à valider : CSI "
          "Alpha](figures/District_Dunor_202601_fr/<n>/fig01.png)",
          "",
          "_Chiffre à valider : plus de déclarations de naissance transmises que de naissances vivantes enregistrées à "
          "CSI Alpha (189 sur 81), que les chiffres comptent. Vérifier l'enregistrement auprès des "
          "formations sanitaires avant publication._"},
         {{BETA, 37.5, "37,5", green, ""}, {ALPHA, 100.0 * 189 / 81, "233,3", amber, "chiffre à valider"}}},
        {"every ranked facility above its births: none is ranked",
         "en",
         {row(LIVEB, {{ALPHA, 10}, {BETA, 20}}), row(CIV, {{ALPHA, 12}, {BETA, 30}})},
         {"**140.0%** (figure to validate) of the 30 (figure to validate) facility live births were declared to the "
          "civil status registry (42 (figure to validate) declarations) and **0** death declarations were "
          "transmitted.",
          "![Figure 1: Percentage of births declared to the civil status registry per facility, P — figure to "
          "validate: CSI Alpha, CSI Beta](figures/District_Dunor_202601/<n>/fig01.png)",
          "",
          "_Figure to validate: more birth declarations transmitted than live births recorded at CSI Alpha (12 of "
          "10), CSI Beta (30 of 20), which the figures count" + check},
         {{ALPHA, 120, "120", amber, "figure to validate"}, {BETA, 150, "150", amber, "figure to validate"}}},
        {"declarations where 0 live births were recorded, at a facility too small to rank",
         "en",
         {row(LIVEB, {{ALPHA, 10}, {BETA, 10}, {GAMMA, 0}}), row(CIV, {{ALPHA, 8}, {BETA, 6}, {GAMMA, 4}})},
         {"**90.0%** (figure to validate) of the 20 (figure to validate) facility live births were declared to the "
          "civil status registry (18 (figure to validate) declarations) and **0** death declarations were "
          "transmitted.",
          "The weakest registration practice is at **CSI Beta** (60.0% of its live births declared).",
          "![Figure 1: Percentage of births declared to the civil status registry per facility, "
          "P](figures/District_Dunor_202601/<n>/fig01.png)",
          "",
          "_Figure to validate: more birth declarations transmitted than live births recorded at CS Gamma (4 of 0), "
          "which the figures count" + check},
         {{BETA, 60, "60", green, ""}, {ALPHA, 80, "80", green, ""}}},
        {"declarations at a facility that sent no live-birth figure: no whole, nothing to validate",
         "en",
         {row(LIVEB, {{ALPHA, 10}, {BETA, 10}}), row(CIV, {{ALPHA, 8}, {BETA, 6}, {DELTA, 4}})},
         {"**90.0%** of the 20 facility live births were declared to the civil status registry (18 declarations) and "
          "**0** death declarations were transmitted.",
          "The weakest registration practice is at **CSI Beta** (60.0% of its live births declared).",
          "![Figure 1: Percentage of births declared to the civil status registry per facility, "
          "P](figures/District_Dunor_202601/<n>/fig01.png)"},
         {{BETA, 60, "60", green, ""}, {ALPHA, 80, "80", green, ""}}},
        {"a low rate of no facility above its births: judged, and the reminder said",
         "en",
         {row(LIVEB, {{ALPHA, 10}, {BETA, 10}}), row(CIV, {{ALPHA, 7}, {BETA, 5}})},
         {"Only **60.0%** of the 20 facility live births were declared to the civil status registry (12 declarations) "
          "and **0** death declarations were transmitted." +
              reminder,
          "The weakest registration practice is at **CSI Beta** (50.0% of its live births declared).",
          "![Figure 1: Percentage of births declared to the civil status registry per facility, "
          "P](figures/District_Dunor_202601/<n>/fig01.png)"},
         {{BETA, 50, "50", green, ""}, {ALPHA, 70, "70", green, ""}}},
        {"as many declarations as live births: a good figure",
         "en",
         {row(LIVEB, {{ALPHA, 10}, {BETA, 10}}), row(CIV, {{ALPHA, 10}, {BETA, 9}})},
         {"**95.0%** of the 20 facility live births were declared to the civil status registry (19 declarations) and "
          "**0** death declarations were transmitted.",
          "The weakest registration practice is at **CSI Beta** (90.0% of its live births declared).",
          "![Figure 1: Percentage of births declared to the civil status registry per facility, "
          "P](figures/District_Dunor_202601/<n>/fig01.png)"},
         {{BETA, 90, "90", green, ""}, {ALPHA, 100, "100", green, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i18n::set_lang(c.lang);
        // The full list is compared, so an extra remark, a missing empty line or a changed order
        // fails, not just a changed wording.
        EXPECT_EQ(figures_as_any_build(civil(c.rows)), c.lines);
        // The chart as its picture records it: each facility's own share,
        // labelled with it.
        const fs::path png = figure_dir("202601") / "fig01.png";
        // Stops the case here if no chart was drawn, as reading the file would make no sense then.
        ASSERT_TRUE(fs::exists(png));
        // The picture carries its data as a text entry, which lets the test check bars without
        // looking at pixels.
        const auto texts = corvane::plot::png_texts(corvane::base::read_file(png));
        ASSERT_TRUE(texts.contains("chart-data"));
        const Json data = Json::parse(texts.at("chart-data"));
        // The sizes must agree before the loop runs, since it reads the chart's values at the
        // positions of the expected bars.
        ASSERT_EQ(data.at("values").size(), c.bars.size());
        for (std::size_t i = 0; i < c.bars.size(); ++i) {
            const Json& v = data.at("values").at(i);
            EXPECT_EQ(v.at("name"), c.bars[i].name);
            // A tolerance is used because a share such as 100 x 189 / 81 has no exact binary
            // value. It is still tight enough to tell the full 233.33... from the 233.3 on the
            // label.
            EXPECT_NEAR(v.at("value").get<double>(), c.bars[i].value, 1e-9);
            EXPECT_EQ(v.at("label"), c.bars[i].label);
            EXPECT_EQ(v.at("colour"), c.bars[i].colour);
            EXPECT_EQ(v.at("series"), c.bars[i].series);
        }
        // The next case draws to the same file name. With the old picture left in place, a case
        // that drew no chart could pass the check that it exists and be compared with stale bars.
        fs::remove(png);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernRhSections, ConsultationsOfAFacilityWhoseDeliveriesAreBlankAreNoShareOfTheOthers) {
    // The hospital sent its consultations but left its deliveries blank: its
    // 19 consultations (day 6–10) and 14 of the sixth week would be counted
    // over the other facilities' deliveries. Both shares are to validate,
    // not judged, and the note names the hospital without a whole of 0.
    const std::string hospital = "Dunor District Hospital";
    // The hospital is absent from the deliveries row, so Alpha's 60 are the whole: (31 + 19) / 60
    // gives 83% and (25 + 14) / 60 gives 65%. The first would pass the 80% bound, and only because
    // 19 women are counted over another facility's deliveries.
    const report::Lines blank =
        mother({row(DELIV, {{ALPHA, 60}}), row(PNC, {{ALPHA, 31}, {hospital, 19}}), row(W6, {{ALPHA, 25}, {hospital, 14}})});
    ASSERT_FALSE(blank.empty());
    EXPECT_EQ(blank[0],
              "**83%** (figure to validate) of women who delivered in facility received a post-natal consultation "
              "(day 6–10). **65%** (figure to validate) returned for the sixth-week post-natal consultation. "
              "Post-partum Vitamin A and iron/folic-acid supplementation are not reported in the routine export for "
              "this period — supplementation practice should be verified with the maternities and recorded in the "
              "RMA.");
    // The wording "of no figure sent" keeps a missing whole apart from a recorded 0, which would
    // read "19 of 0". Both shares are named in one note.
    EXPECT_EQ(blank.back(),
              "_Figure to validate: more women given a post-natal consultation (day 6–10) than deliveries conducted "
              "at Dunor District Hospital (19 of no figure sent), which the figures count; more women seen at the "
              "sixth-week post-natal consultation than deliveries conducted at Dunor District Hospital (14 of no "
              "figure sent), which the figures count. Check the recording with the facilities before publication._");
    // With the hospital's deliveries sent: judged, nothing to validate.
    const report::Lines sent = mother({row(DELIV, {{ALPHA, 60}, {hospital, 20}}), row(PNC, {{ALPHA, 31}, {hospital, 19}}),
                                       row(W6, {{ALPHA, 25}, {hospital, 14}})});
    // 50 of 80 is 62.5%, printed as 62%. Once the whole is complete the share falls from 83% to
    // below the bound, so the judgement that was held back is now given.
    EXPECT_TRUE(sent[0].starts_with("Only **62%** of women who delivered in facility received a post-natal "
                                    "consultation (day 6–10) — follow-up of mothers after discharge must improve."))
        << sent[0];
    // The phrase is sought without its opening words so that it catches a mark in the sentence, in
    // the caption and in a note alike.
    for (const std::string& line : sent) EXPECT_EQ(line.find("to validate"), std::string::npos) << line;
}

TEST_F(HalvernRhSections, AWholeBelowZeroIsNamedAsAWholeToValidate) {
    // Beta's deliveries cell holds -5000: its 22 consultations are past a
    // whole to validate, named as such, not as a plain 0 or -5,000.
    const report::Lines lines =
        mother({row(DELIV, {{ALPHA, 60}, {BETA, -5000}}), row(PNC, {{ALPHA, 30}, {BETA, 22}})});
    // The negative number is shown as recorded and called a figure to validate itself. The reader
    // can then see that the deliveries cell is in question and not just the 22 consultations set
    // against it.
    EXPECT_NE(lines.back().find("CSI Beta (22 of -5,000, a figure to validate)"), std::string::npos) << lines.back();
    // The doubt has to reach the paragraph as well, because the share printed there counts Beta.
    EXPECT_NE(lines[0].find("(figure to validate)"), std::string::npos) << lines[0];
}
