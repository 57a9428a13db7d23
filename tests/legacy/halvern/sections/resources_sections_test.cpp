// Sections 17 (universal health coverage), 18 (essential drugs) and 19
// (blood safety) on small documents: each body against golden Markdown in
// both languages, then their sentences and grades at their bounds, the
// drugs' figure and its picture.
#include <gtest/gtest.h>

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

// Spelt with the typographic apostrophe and an accented state, unlike the variant declared in the
// subsidy test, so the section has to recognise the line under both spellings.
const std::string SUBSIDY = "RMA2026_8.4.1_5.Subventions et subsides de l\u2019état (BIP/BF/CSU)";
const std::string AMOX = "RMA2026_7.5_1.Amoxicilline 250 mg comprimé";
const std::string OXY = "RMA2026_7.5_2.Ocytocine 10 UI injectable";
const std::string ORS = "RMA2026_7.5_3.Sels de réhydratation orale";
const std::string INSULIN = "RMA2026_7.5_4.Insuline rapide";               // no tracer medicine
const std::string AMOX_OTHER = "RMA2026_7.4_1.Amoxicilline 250 mg comprimé";  // another block
// These two are categories, not elements: a drug's usable stock and its stock-out days are two
// entries with one element name, told apart by the category alone.
const std::string STOCK = "Stock disponible utilisable";
const std::string RUPTURE = "Nombre de jours de rupture";
// The blood elements are written without accents. That matters in the French notes on blank cells,
// which print the element's own name as it stands here, while the rest of the French text has its
// accents.
const std::string COLLECTED = "RMA2026_6.1_1.Nombre de poches de sang prelevees";
const std::string TRANSFUSED = "RMA2026_6.1_2.Nombre de poches de sang transfusees";
const std::string TESTED = "RMA2026_6.1_3.Nombre de poches de sang testees selon les normes";
const std::string DONORS = "RMA2026_6.1_4.Nombre de donneurs de sang testes au VIH";
const std::string DONORS_POS = "RMA2026_6.1_5.Nombre de donneurs de sang testes positifs au VIH";

// One entry of a drug in a category: facility values, total their sum.
Json drug(const std::string& element, const std::string& category, const Values& values) {
    return row(element, values, category);
}

// Stock lines of one drug at n facilities (Alpha, Beta, ...), then its
// stock-out days spread as given.
std::vector<Json> stocked(const std::string& element, std::size_t n, const Values& rupture) {
    // The facilities are taken in this fixed order, so n counts from Alpha on and must not exceed
    // the five names; a larger one would read past the array.
    const std::string names[] = {ALPHA, BETA, GAMMA, DELTA, "CSI Epsilon"};
    Values stock;
    // Each facility gets a stock of 10, not 0, because a line with a zero total adds no reporting
    // facility. The amount itself enters no figure of the table.
    for (std::size_t i = 0; i < n; ++i) stock.emplace_back(names[i], 10);
    // The stock-out days may name fewer facilities than have stock, or none. A facility with stock
    // and no such entry still counts, with 0 days, which is how a drug without any stock-out is
    // built below.
    return {drug(element, STOCK, stock), drug(element, RUPTURE, rupture)};
}

// Flattens the parts in the order given. The order is kept on purpose of the document: drugs of
// equal availability are listed as they come in it.
std::vector<Json> join(std::initializer_list<std::vector<Json>> parts) {
    std::vector<Json> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Wraps the three sections so that a test gives rows and gets lines. uhc and blood check on each
// call that their section left the figure counter at 0; drugs, which does draw one, hands the
// counter on to the test instead.
class HalvernResourceSections : public MaternalTree {
protected:
    // Uses the section without its optional arguments on missing months and blank cells, so the
    // sentence has no clause about either. The test that needs them calls the section itself.
    report::Lines uhc(const std::vector<Json>& rows) {
        report::Figures figs("District_Dunor", "2026Q1");
        auto lines = report::uhc_section(document("District Dunor", rows), figs, "Q1 2026");
        EXPECT_EQ(figs.n, 0);
        return lines;
    }
    // The label Q1 2026 is passed whatever the period is, which is why runs over the single month
    // 202601 still expect sentences that speak of the quarter. The number of months is an argument
    // of its own and is what multiplies the facilities into facility-months.
    report::Lines drugs(const std::vector<Json>& rows, int months = 1, const std::string& period = "202601") {
        report::Figures figs("District_Dunor", period);
        report::Trend trend("District_Dunor", period);
        auto lines = report::drugs_section(document("District Dunor", rows), Json::object(), months, figs, trend,
                                           std::nullopt, "Q1 2026", "DUNOR");
        // The counter is local to this call and would be lost with it; the copy lets a test check
        // whether the section drew its figure.
        figures = figs.n;
        return lines;
    }
    // No trend is passed here, so these runs print no gaps beside the shares and no notes on
    // months or blank cells; the tests of those call the section with one.
    report::Lines blood(const std::vector<Json>& rows) {
        report::Figures figs("District_Dunor", "2026Q1");
        auto lines = report::blood_section(document("District Dunor", rows), figs, "Q1 2026");
        EXPECT_EQ(figs.n, 0);
        return lines;
    }
    // Over three months amoxicillin has 36 days for 12 facility-months, or 90%, the salts 12 days
    // for 6, or 93.3%, and oxytocin 100%. Insulin and the amoxicillin of another block carry 90
    // days each as decoys: at 75% they would show in the table and pull the mean down if they were
    // let in.
    std::vector<Json> drug_quarter() const {
        return join({
            stocked(AMOX, 4, {{ALPHA, 30}, {BETA, 6}, {GAMMA, 0}}),
            stocked(OXY, 3, {{ALPHA, 0}}),
            stocked(ORS, 2, {{BETA, 12}}),
            stocked(INSULIN, 4, {{ALPHA, 90}}),
            stocked(AMOX_OTHER, 4, {{ALPHA, 90}}),
        });
    }
    // The sums are 1,200 units collected, 1,100 transfused and 1,150 tested: 95.8% tested, printed
    // as 96%, and a transfusion ratio of 91.7%. Twelve positives among 900 donors are 1.3%.
    std::vector<Json> blood_rows() const {
        return {row(COLLECTED, {{ALPHA, 700}, {BETA, 500}}), row(TRANSFUSED, {{ALPHA, 600}, {BETA, 500}}),
                row(TESTED, {{ALPHA, 700}, {BETA, 450}}), row(DONORS, {{ALPHA, 900}}),
                row(DONORS_POS, {{ALPHA, 12}})};
    }
    // Number of figures after the latest call of drugs: 1 when a table was written, 0 when there
    // was no data.
    int figures = 0;
};

}  // namespace

// ---- universal health coverage

TEST_F(HalvernResourceSections, UhcGoldenInBothLanguages) {
    // Gamma's zero adds nothing to the 1,250,000 received; it is there as a facility that reported
    // the line without receiving money.
    const std::vector<Json> rows{row(SUBSIDY, {{ALPHA, 1000000}, {BETA, 250000}, {GAMMA, 0}})};
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        expect_golden_lines(uhc(rows), lang == "fr" ? "uhc_fr.md" : "uhc.md");
    }
}

// The sentence is written for a sum other than zero and left out for a sum of zero, however that
// comes about. The closing note on enrolment is there in every case, which is why the number of
// lines is 1 or 2.
TEST_F(HalvernResourceSections, UhcSubsidySentence) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string sentence;  // empty: the note alone
    };
    // Differs from the constant above in the apostrophe and in the unaccented capital of the
    // state, so a match on the exact string would miss it.
    const std::string plain = "RMA2026_8.4.1_5.Subventions et subsides de l'Etat (BIP/BF/CSU)";
    // In the second case 100 and 50 stand under different categories and different spellings and
    // must still add up to 150. A sum of -300 is written with its warning, while 100 and -100
    // cancel out and leave the note alone, just like a document without the line.
    const Case cases[] = {
        {"three facilities", {row(SUBSIDY, {{ALPHA, 1000000}, {BETA, 250000}, {GAMMA, 0}})},
         "State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **1,250,000 FCFA** received by "
         "facilities of the district in Q1 2026."},
        {"two categories add up, a plain apostrophe matches too",
         {row(SUBSIDY, {{ALPHA, 100}}, "Fonctionnement"), row(plain, {{ALPHA, 50}}, "Investissement")},
         "State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **150 FCFA** received by "
         "facilities of the district in Q1 2026."},
        {"a fractional sum has one decimal", {row(SUBSIDY, {{ALPHA, 1250000.5}})},
         "State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **1,250,000.5 FCFA** received by "
         "facilities of the district in Q1 2026."},
        {"a negative sum is written, a figure to validate", {row(SUBSIDY, {{ALPHA, -300}})},
         "State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **-300 FCFA** (figure to "
         "validate) received by facilities of the district in Q1 2026."},
        {"a zero sum: the note alone", {row(SUBSIDY, {{ALPHA, 100}, {BETA, -100}})}, ""},
        {"no subsidy line: the note alone", {row(ANC1, {{ALPHA, 5}})}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = uhc(c.rows);
        // Stops the case on a wrong count before the lines are read, since lines[0] is the
        // sentence in one kind of case and the note in the other.
        ASSERT_EQ(lines.size(), c.sentence.empty() ? 1u : 2u);
        if (!c.sentence.empty()) EXPECT_EQ(lines[0], c.sentence);
        // Taken from the back because the note follows the sentence when there is one.
        EXPECT_EQ(lines.back().rfind("[UHC phase-1 enrolment counts", 0), 0u);
    }
}

TEST_F(HalvernResourceSections, TheSubsidiesNameWhatTheyCountAsNothingAsTheFinanceSectionDoes) {
    // Over Q1 2026 CSI Alpha, CSI Beta and CS Gamma send their finance
    // lines. CSI Beta's February subsidies cell is exported blank, CS Gamma's
    // February consultations cell too, and CS Gamma sent no form in March:
    // the subsidies' sum counts Beta's February and Gamma's March as
    // nothing. Section 17 names Beta's cell beside the amount (not Gamma's,
    // of another line) and the month not received after it, as section 20
    // names them. (It named none.)
    const std::string consult = "RMA2026_8.4.1_1.Consultations";
    // Writes the monthly documents. The subsidies come to 3,000 for Alpha, 1,000 for Beta, whose
    // February is blank, and 400 for Gamma, which sent January and February: 4,400 in all, the sum
    // the quarterly document below holds.
    for (const char* month : {"202601", "202602", "202603"}) {
        const std::string m = month;
        Values subsidy{{ALPHA, 1000}}, consultations{{ALPHA, 50}, {BETA, 40}};
        if (m != "202602") subsidy.emplace_back(BETA, 500);
        // January is the complete month: Gamma sends both of its lines here, its subsidy alone in
        // February, and nothing in March. Having sent some months is what makes its March one that
        // was expected.
        if (m == "202601") {
            subsidy.emplace_back(GAMMA, 200);
            consultations.emplace_back(GAMMA, 30);
        }
        if (m == "202602") subsidy.emplace_back(GAMMA, 200);
        Json doc = document("District Dunor", {row(SUBSIDY, subsidy), row(consult, consultations)}, month);
        // A blank cell is recorded apart from the values, with an empty string as its value. Two
        // are put in the same month: Beta's is of the subsidy line and must be named, Gamma's is
        // of the consultations and must not appear beside an amount that doesn't count it.
        if (m == "202602")
            doc["values_blank"] = {{{"facility", BETA}, {"element", SUBSIDY}, {"category", "default"}, {"value", ""}},
                                   {{"facility", GAMMA}, {"element", consult}, {"category", "default"}, {"value", ""}}};
        put_doc(month, "District_Dunor", doc);
    }
    const Json quarter = document("District Dunor", {row(SUBSIDY, {{ALPHA, 3000}, {BETA, 1000}, {GAMMA, 400}})}, "2026Q1");
    struct Case {
        std::string lang, sentence;
    };
    const Case cases[] = {
        {"en",
         "State subsidies including UHC phase-1 payments (BIP/BF/CSU) amounted to **4,400 FCFA** (cells left blank, "
         "counted as nothing: CSI Beta (Feb 2026: State subsidies (BIP/BF/UHC))) received by facilities of the "
         "district in Q1 2026. This amount counts nothing for 1 facility-month not received: CS Gamma (Mar 2026)."},
        {"fr",
         nb("Les subventions de l'État, y compris les paiements de la phase 1 de la CSU (BIP/BF/CSU), se sont élevées à "
            "**4_400 FCFA** (cellules laissées vides, comptées comme nulles : CSI Beta (février 2026 : Subventions et "
            "subsides de l’état (BIP/BF/CSU))) reçus par les formations du district en Q1 2026. Ce montant ne compte "
            "rien pour 1 mois de formation non reçu : CS Gamma (mars 2026).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        // The section gets the gaps ready made from the two finance functions and the trend. The
        // months not received become a second sentence after the amount, the blank cells a clause
        // beside it.
        const report::Lines lines = report::uhc_section(quarter, figs, "Q1 2026", report::finance_months_missing(trend),
                                                        report::finance_cells_left_blank(trend));
        // Both gaps go into the first line; neither adds a line of its own, so there are still
        // just the sentence and the note.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], c.sentence);
    }
    i18n::set_lang("en");
}

// ---- essential drugs

TEST_F(HalvernResourceSections, DrugsGoldenInBothLanguages) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // The period and the number of months go together here: 2026Q1 with 3. With 1 the same
        // days would be spread over a third of the facility-months.
        const auto lines = drugs(drug_quarter(), 3, "2026Q1");
        expect_golden_lines(lines, lang == "fr" ? "drugs_fr.md" : "drugs.md");
        // The three drugs share a single figure, not one each.
        EXPECT_EQ(figures, 1);
    }
}

TEST_F(HalvernResourceSections, FrenchCountsOfOneInTheSingular) {
    i18n::set_lang("fr");
    // One tracer medicine of two with a stockout; one donation positive.
    auto lines = drugs(join({stocked(AMOX, 2, {{ALPHA, 3}}), stocked(OXY, 2, {{ALPHA, 0}})}));
    // The second drug has an entry of 0 days, which is no stock-out, so the count is one and the
    // French verb has to be in the singular.
    EXPECT_EQ(holding(lines, "; **1** a connu au moins une rupture."), 1u) << text_of(lines);
    lines = blood({row(COLLECTED, {{ALPHA, 10}}), row(TESTED, {{ALPHA, 10}}), row(DONORS, {{ALPHA, 8}}),
                   row(DONORS_POS, {{ALPHA, 1}})});
    // One positive donation takes the singular noun and verb. The next call changes that count
    // alone, from 1 to 2, so the plural there can come from nothing else.
    EXPECT_EQ(holding(lines, "**1** don s'est révélé positif ("), 1u) << text_of(lines);
    lines = blood({row(COLLECTED, {{ALPHA, 10}}), row(TESTED, {{ALPHA, 10}}), row(DONORS, {{ALPHA, 8}}),
                   row(DONORS_POS, {{ALPHA, 2}})});
    EXPECT_EQ(holding(lines, "**2** dons se sont révélés positifs ("), 1u) << text_of(lines);
}

// Checks the path from stock-out days to the graded cell: days divided by facility-months, then
// the share of a 30-day month left over. The column of days shows the first step, the last column
// the second.
TEST_F(HalvernResourceSections, DrugAvailabilityAtItsBounds) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        int months;
        std::string row;  // the drug's table row
    };
    // Traced: 12 days over 5 is 2.4, and 2.4 of 30 leaves 92%. Over a quarter 36 days are shared
    // by 4 times 3 facility-months, 3.0 each, so 90%, still yellow. 1.5 days leave exactly 95%,
    // which is green already. 200 days over 5 are 40 in a month of 30 and would give a negative
    // share, held at 0%. The negative entry counts as 0 days and loses its colour, as nothing is
    // judged from it.
    const Case cases[] = {
        {"12 days at 2 of 5 facilities in a month", stocked(AMOX, 5, {{ALPHA, 8}, {BETA, 4}, {GAMMA, 0}}), 1,
         "| Amoxicilline 250 mg comprimé | 2/5 | 5/5 | 2.4 | {{Y}}92% |"},
        {"36 days at 4 facilities over a quarter", stocked(AMOX, 4, {{ALPHA, 36}}), 3,
         "| Amoxicilline 250 mg comprimé | 1/4 | 12/12 | 3.0 | {{Y}}90% |"},
        {"1.5 days at one facility: 95", stocked(AMOX, 1, {{ALPHA, 1.5}}), 1,
         "| Amoxicilline 250 mg comprimé | 1/1 | 1/1 | 1.5 | {{G}}95% |"},
        {"200 days over 5 facilities floor at 0", stocked(AMOX, 5, {{ALPHA, 200}}), 1,
         "| Amoxicilline 250 mg comprimé | 1/5 | 5/5 | 40.0 | {{R}}0% |"},
        {"a negative stock-out entry adds nothing, its availability to validate", stocked(AMOX, 2, {{ALPHA, -30}}), 1,
         "| Amoxicilline 250 mg comprimé | 0/2 (figure to validate) | 2/2 (figure to validate) | 0.0 (figure to "
         "validate) | 100% (figure to validate) |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = drugs(c.rows, c.months);
        // With a single drug its row is the last line. The size is checked first so that a run
        // that returned only the no-data line fails on its length.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines.back(), c.row);
    }
}

TEST_F(HalvernResourceSections, DrugSummaryWordingAtTheTarget) {
    // Two drugs at 100 and 90: a mean of exactly 95 meets the target, and
    // the one at 90 is the least available.
    auto lines = drugs(join({stocked(AMOX, 1, {}), stocked(OXY, 1, {{ALPHA, 3}})}));
    // The days are 0 and 3 for one facility-month each. 100% and 90% make exactly 95%, and the
    // target counts as met at that value.
    EXPECT_EQ(lines[0], "The district tracked **2** national tracer medicines in Q1 2026; **1** experienced at least "
                        "one stockout. Mean tracer-drug availability was **95%**, meeting the 95% availability "
                        "target.");
    EXPECT_EQ(lines[1], "The least available product was **Ocytocine 10 UI injectable** (90% availability, out of "
                        "stock in 1 of 1 reporting facilities).");
    // The lowest drug at exactly 95: no least-available sentence.
    lines = drugs(stocked(AMOX, 1, {{ALPHA, 1.5}}));
    // When the lowest drug reaches 95% the sentence on the least available product is dropped, and
    // the figure moves up to the second line.
    EXPECT_EQ(lines[1].rfind("![Figure 1: ", 0), 0u);
    // 94.6 prints as 95% with the below-target wording.
    lines = drugs(stocked(AMOX, 5, {{ALPHA, 8.1}}));
    // 8.1 days over 5 facilities are 1.62 each, an availability of 94.6%. The wording follows the
    // exact value and the figure the rounded one, so the text reads 95% and below the target at
    // once.
    EXPECT_EQ(lines[0], "The district tracked **1** national tracer medicines in Q1 2026; **1** experienced at least "
                        "one stockout. Mean tracer-drug availability was **95%** — below the 95% target, so "
                        "supply-chain follow-up is needed.");
}

TEST_F(HalvernResourceSections, DrugTiesAndReportingFacilities) {
    // Equal availabilities: the first in the document is named and listed first.
    auto lines = drugs(join({stocked(OXY, 1, {}), stocked(ORS, 1, {{ALPHA, 6}}), stocked(AMOX, 1, {{ALPHA, 6}})}));
    // The two drugs at 80% come as salts, then amoxicillin, in the document. The salts being named
    // shows that the tie isn't broken by the alphabet.
    EXPECT_NE(lines[1].find("**Sels de réhydratation orale**"), std::string::npos);
    // Counted from the end: the two drugs at 80% stand above the last row although oxytocin, at
    // 100%, comes first in the document. The table goes from the least available drug upwards.
    EXPECT_EQ(lines[lines.size() - 3], "| Sels de réhydratation orale | 1/1 | 1/1 | 6.0 | {{R}}80% |");
    EXPECT_EQ(lines[lines.size() - 2], "| Amoxicilline 250 mg comprimé | 1/1 | 1/1 | 6.0 | {{R}}80% |");
    // A zero-total line adds no reporting facility; a drug with none is left out.
    lines = drugs({drug(AMOX, STOCK, {{ALPHA, 0}, {BETA, 0}}), drug(AMOX, RUPTURE, {{ALPHA, 0}}),
                   drug(OXY, STOCK, {{ALPHA, 5}, {BETA, 0}}), drug(OXY, RUPTURE, {{BETA, 3}, {ALPHA, -3}})});
    // Amoxicillin has only zeros, in its stock and in its days, so no facility reports it and it
    // is left out of the count as well as of the table.
    EXPECT_EQ(lines[0].rfind("The district tracked **1** national", 0), 0u);
    // Beta stocked out although the line's total is 0: counted, with no
    // day; Alpha's days below zero leave every figure of the row to
    // validate: its stocked-out count, its days and its availability.
    EXPECT_EQ(lines.back(), "| Ocytocine 10 UI injectable | 1/2 (figure to validate) | 2/2 (figure to validate) | 0.0 (figure to "
                            "validate) | "
                            "100% (figure to validate) |");
    // The dropped drug must not turn up in any line, neither as a row nor in the sentence on the
    // least available one.
    EXPECT_EQ(holding(lines, "Amoxicilline"), 0u);
}

TEST_F(HalvernResourceSections, AvailabilityIsCountedOverTheFacilityMonthsThatSentTheirStockOutDays) {
    // Four facilities keep amoxicillin. CS Gamma's February and March forms
    // came without the drug's line (another line sent), CMA Delta sent no
    // form those months: 8 of the 10 facility-months received hold the
    // line. CSI Alpha's 15 days over those 8 are 1.9 a facility-month
    // (93.75 %), not 15 over 12 (95.8 %, "meeting the target"). Oral
    // rehydration salts' two facilities sent the drug's line in January
    // alone: most of its months are missing, so it is to validate, and so
    // is the mean counting it.
    const Values all{{ALPHA, 10}, {BETA, 10}, {GAMMA, 10}, {DELTA, 10}};
    // Builds the months behind the 8 of 10. Amoxicillin is held by four facilities in January and
    // by Alpha and Beta after that: 4, 2 and 2. Insulin is the other line that shows whose form
    // came at all, so Gamma's later forms are received and Delta's are not, which makes 4, 3 and
    // 3.
    for (const char* month : {"202601", "202602", "202603"}) {
        const bool january = std::string(month) == "202601";
        std::vector<Json> rows{drug(AMOX, STOCK, january ? all : Values{{ALPHA, 10}, {BETA, 10}}),
                               drug(AMOX, RUPTURE,
                                    january ? Values{{ALPHA, 5}, {BETA, 0}, {GAMMA, 0}, {DELTA, 0}}
                                            : Values{{ALPHA, 5}, {BETA, 0}}),
                               drug(INSULIN, STOCK, january ? all : Values{{ALPHA, 10}, {BETA, 10}, {GAMMA, 10}})};
        put_doc(month, "District_Dunor", document("District Dunor", rows, month));
    }
    // The quarterly document has all four facilities and no trace of the gaps: 15 days over a full
    // 12 facility-months would be 1.25 each. The lower availability expected can only come from
    // the monthly documents.
    const std::vector<Json> quarter =
        join({stocked(AMOX, 4, {{ALPHA, 15}, {BETA, 0}, {GAMMA, 0}, {DELTA, 0}})});
    // Fragments to look for in the joined text, one per place where the reduced denominator must
    // show: the mean, the least available product, the table row and the note under it.
    struct Case {
        std::string lang, mean, least, cell, note;
    };
    const Case cases[] = {
        {"en",
         "Mean tracer-drug availability was **94%** (over the facility-months whose forms held the stock line: 8 of 10 "
         "received) — below the 95% target, so supply-chain follow-up is needed.",
         "(94% availability, out of stock in 1 of 4 reporting facilities; over the facility-months whose forms held "
         "the stock line: 8 of 10 received).",
         "| 1/4 | 8/10 | 1.9 | {{Y}}94% |",
         "left out of the table's figures: Amoxicilline 250 mg comprimé: no form received from CMA Delta (Feb 2026, Mar "
         "2026); forms without the line from CS Gamma (Feb 2026, Mar 2026)._"},
        {"fr",
         nb("La disponibilité moyenne des médicaments traceurs était de **94_%** (sur les mois de formation dont le "
            "formulaire portait la ligne de stock : 8 sur 10 reçus) — en deçà de la cible de 95"),
         nb("(94_% de disponibilité, en rupture dans 1 des 4 formations rapportantes ; sur les mois de formation dont "
            "le formulaire portait la ligne de stock : 8 sur 10 reçus)."),
         nb("| 1/4 | 8/10 | 1,9 | {{Y}}94_% |"),
         "écartés des chiffres du tableau : Amoxicilline 250 mg comprimé : aucun formulaire reçu de CMA Delta (février "
         "2026, mars 2026) ; formulaires sans la ligne de CS Gamma (février 2026, mars 2026)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = drugs(quarter, 3, "2026Q1");
        // Joined into one string because the fragments stand in different lines and their
        // positions aren't the point here.
        const std::string text = text_of(lines);
        EXPECT_NE(text.find(c.mean), std::string::npos) << text;
        EXPECT_NE(text.find(c.least), std::string::npos) << text;
        EXPECT_NE(text.find(c.cell), std::string::npos) << text;
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
    }
    i18n::set_lang("en");

    // Oral rehydration salts sent in January alone; the forms of February
    // and March came with another line.
    for (const char* month : {"202601", "202602", "202603"}) {
        // Replaces the documents of the same three months. Insulin is in all of them for both
        // facilities, so all 6 facility-months are received, and the salts' line is in 2 of them.
        const bool january = std::string(month) == "202601";
        std::vector<Json> rows{drug(INSULIN, STOCK, {{ALPHA, 10}, {BETA, 10}})};
        if (january) rows.push_back(drug(ORS, STOCK, {{ALPHA, 10}, {BETA, 10}}));
        if (january) rows.push_back(drug(ORS, RUPTURE, {{ALPHA, 0}, {BETA, 0}}));
        put_doc(month, "District_Dunor", document("District Dunor", rows, month));
    }
    // Two of six is less than half. The availability of 100% is still computed and printed, but
    // marked to validate, and the mean takes over the mark because this is the one drug it counts.
    const auto lines = drugs(stocked(ORS, 2, {{ALPHA, 0}, {BETA, 0}}), 3, "2026Q1");
    const std::string text = text_of(lines);
    EXPECT_NE(text.find("Mean tracer-drug availability was **100% (figure to validate)** (over the facility-months "
                        "whose forms held the stock line: 2 of 6 received)."),
              std::string::npos)
        << text;
    // A figure to validate must not be praised: the clause on meeting the target would normally
    // follow a mean of 100%.
    EXPECT_EQ(text.find("meeting the 95% availability target"), std::string::npos) << text;
    // Its stock-outs are counted from its cells, which hold what they can.
    EXPECT_NE(text.find("**0** experienced at least one stockout."), std::string::npos) << text;
    // The marks differ by column. The stock-out count and the facility-months stand without one,
    // the days and the availability carry it, and the colour is missing from the last cell.
    EXPECT_NE(text.find("| 0/2 | 2/6 | 0.0 (figure to validate) | 100% (figure to validate) |"),
              std::string::npos)
        << text;
}

TEST_F(HalvernResourceSections, AFormHoldingADrugsLineCountsItsMonthAndAStockOutCellLeftBlankIsACellLeftBlank) {
    // Four facilities keep amoxicillin over Q1 2026. No stock-out day is
    // stored as no cell: CSI Beta's forms hold the drug's stock, never its
    // stock-out days, and are months fully stocked. CS Gamma's February
    // form holds the drug's stock with its stock-out cell exported blank: a
    // cell left blank, not a form without the line. CMA Delta sent no form
    // in March, which no denominator counts: of the 11 facility-months
    // received, 10 are counted (CSI Alpha's 18 days: 1.8 a facility-month,
    // 94 %). (Counted as the stock-out entries alone, CSI Beta reported
    // nothing, CS Gamma's February was a form without the line, and the
    // column read 7/9.)
    for (const char* month : {"202601", "202602", "202603"}) {
        // Stock and stock-out days are filled separately, as their difference is the subject. Beta
        // is in the stock of each month and in no list of days; Gamma's February is missing from
        // the days only; Delta is missing from both in March.
        const std::string m = month;
        Values stock{{ALPHA, 10}, {BETA, 10}, {GAMMA, 10}}, days{{ALPHA, 6}};
        // No value of Delta is left in March under either category, so for that month there is no
        // form, as against a form with a gap.
        if (m != "202603") {
            stock.emplace_back(DELTA, 10);
            days.emplace_back(DELTA, 0);
        }
        if (m != "202602") days.emplace_back(GAMMA, 0);
        Json doc = document("District Dunor", {drug(AMOX, STOCK, stock), drug(AMOX, RUPTURE, days)}, month);
        // This entry is all that sets Gamma's February apart from Beta's months. Both have stock
        // and no stock-out value; with the blank cell listed the month leaves the denominator,
        // without it the month counts as fully stocked.
        if (m == "202602")
            doc["values_blank"] = {{{"facility", GAMMA}, {"element", AMOX}, {"category", RUPTURE}, {"value", ""}}};
        put_doc(month, "District_Dunor", doc);
    }
    // The quarter's stock adds up the months, 10 per form, so Delta has 20. Beta again has no
    // entry among the days and must still be one of the four reporting facilities.
    const std::vector<Json> quarter = {drug(AMOX, STOCK, {{ALPHA, 30}, {BETA, 30}, {GAMMA, 30}, {DELTA, 20}}),
                                       drug(AMOX, RUPTURE, {{ALPHA, 18}, {GAMMA, 0}, {DELTA, 0}})};
    struct Case {
        std::string lang, cell, note;
    };
    const Case cases[] = {
        {"en", "| Amoxicilline 250 mg comprimé | 1/4 | 10/11 | 1.8 | {{Y}}94% |",
         "left out of the table's figures: Amoxicilline 250 mg comprimé: no form received from CMA Delta (Mar 2026); "
         "cells left blank, counted as nothing: CS Gamma (Feb 2026)._"},
        {"fr", nb("| Amoxicilline 250 mg comprimé | 1/4 | 10/11 | 1,8 | {{Y}}94_% |"),
         "écartés des chiffres du tableau : Amoxicilline 250 mg comprimé : aucun formulaire reçu de CMA Delta (mars "
         "2026) ; cellules laissées vides, comptées comme nulles : CS Gamma (février 2026)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const std::string text = text_of(drugs(quarter, 3, "2026Q1"));
        EXPECT_NE(text.find(c.cell), std::string::npos) << text;
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
        // The wrong wording is excluded explicitly, since finding the right note would not rule
        // out that the same month is also listed as a form without the line.
        EXPECT_EQ(text.find(c.lang == "en" ? "forms without the line" : "formulaires sans la ligne"), std::string::npos)
            << text;
    }
    i18n::set_lang("en");
}

// Three ways for a drug not to count come together: insulin is no tracer medicine, the second
// amoxicillin belongs to another block, and the amoxicillin of the right block has a stock of 0
// and so no reporting facility. The section then consists of one sentence in place of summary,
// figure and table.
TEST_F(HalvernResourceSections, NoTracerDrugNoFigure) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const auto lines = drugs(join({stocked(INSULIN, 2, {{ALPHA, 3}}), stocked(AMOX_OTHER, 2, {}),
                                       std::vector<Json>{drug(AMOX, STOCK, {{ALPHA, 0}})}}));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], lang == "en" ? "_No essential tracer-drug stock data reported in DHIS2 for this period._"
                                         : "_Aucune donnée de stock de médicaments traceurs essentiels rapportée dans "
                                           "DHIS2 pour cette période._");
        // Neither the counter may move nor, as checked after the loop, a picture be left behind: a
        // number used up here would leave a gap in the numbering of the sections that follow.
        EXPECT_EQ(figures, 0);
    }
    EXPECT_TRUE(figure_pictures(figure_dir("202601")).empty());
}

// Drug names come from the data and are placed inside Markdown. A vertical bar would open another
// table cell, a line break would end the row, and an asterisk would interfere with the bold type
// around the name in the sentence.
TEST_F(HalvernResourceSections, DrugNamesAreMadeSafe) {
    const std::string odd = "RMA2026_7.5_9.Paracetamol | 500\nmg*";
    const auto lines = drugs(stocked(odd, 1, {{ALPHA, 6}}));
    // The second line is the sentence on the least available product, present because 6 days leave
    // 80%. A line break in the name would split it when the report is written.
    EXPECT_EQ(lines[1].find('\n'), std::string::npos);
    // The bar becomes the similar character U+2223, the line break a space, and the asterisk
    // disappears. The row still has its five cells.
    EXPECT_EQ(lines.back(), "| Paracetamol \u2223 500 mg | 1/1 | 1/1 | 6.0 | {{R}}80% |");
}

TEST_F(HalvernResourceSections, DrugFigureIsAPictureOfItsKind) {
    const auto lines = drugs(drug_quarter(), 3, "2026Q1");
    std::vector<std::string> figure_lines;
    // Picks out the figure lines by their Markdown opening, so the check of the pictures doesn't
    // depend on where in the section the figure stands.
    for (const std::string& line : lines)
        if (line.rfind("![Figure ", 0) == 0) figure_lines.push_back(line);
    // The expected height is that of a bar chart with three bars, one for each tracer drug; the
    // two decoys of drug_quarter would make it five.
    expect_figure_pictures(figure_lines, {{"availability", charts::barh_facilities_height(3)}}, "2026Q1");
    // The pictures are kept from before the second run, which draws for the same period. The two
    // checks that follow then compare both the lines and the pictures of the two runs, so that
    // drawing twice gives the same result.
    const auto bytes = figure_pictures(figure_dir("2026Q1"));
    EXPECT_EQ(figures_as_any_build(drugs(drug_quarter(), 3, "2026Q1")), figures_as_any_build(lines));
    EXPECT_EQ(figure_pictures(figure_dir("2026Q1")), bytes);
}

// One counter is passed from section to section in the order of the report. Starting from 4, the
// drugs' figure must be number 5 and the sections before and after it must leave the counter
// alone.
TEST_F(HalvernResourceSections, DrugFigureNumbersContinue) {
    report::Figures figs("District_Dunor", "2026Q1");
    figs.n = 4;
    report::Trend trend("District_Dunor", "2026Q1");
    const auto before = report::uhc_section(document("District Dunor", {}), figs, "Q1 2026");
    const auto lines = report::drugs_section(document("District Dunor", drug_quarter()), Json::object(), 3, figs,
                                             trend, std::nullopt, "Q1 2026", "DUNOR");
    report::blood_section(document("District Dunor", blood_rows()), figs, "Q1 2026");
    EXPECT_EQ(figs.n, 5);
    // The number appears twice, in the caption as 5 and in the file name as 05, and both come from
    // the counter and not from the section.
    EXPECT_EQ(holding(lines, "![Figure 5: Availability of essential tracer medicines, Q1 2026]"
                             "(figures/District_Dunor_2026Q1/1/fig05.png)"),
              1u);
}

// ---- blood safety

TEST_F(HalvernResourceSections, BloodGoldenInBothLanguages) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        expect_golden_lines(blood(blood_rows()), lang == "fr" ? "blood_fr.md" : "blood.md");
    }
}

// Two grades are checked in one table: the share of units tested and the transfusion ratio. They
// are independent, so each case moves both.
TEST_F(HalvernResourceSections, BloodGradesAndAssessmentsAtTheirBounds) {
    // clause is the end of the opening sentence, where the wording depends on the share tested;
    // the other two are complete table rows.
    struct Case {
        const char* what;
        double collected, transfused, tested;
        std::string clause, tn_row, ratio_row;
    };
    // Only a share of exactly 100% is compliant. 99.6% prints as 100% but is yellow and called a
    // gap, 89.7% prints as 90% and is red, so the exact value grades. 110% is yellow with a call
    // to verify the recording. The ratio changes its assessment just above 80%: 800 of 1,000 asks
    // for a review of discards, 801 doesn't, and 1,100 still reads as high use.
    const Case cases[] = {
        {"exactly 100", 1000, 800, 1000, "national norms.", "| Units tested per norms | {{G}}100% | Compliant |",
         "| Transfusion/collection ratio | 80.0% | Review discard causes |"},
        {"99.6", 1000, 801, 996, "no unit may be transfused untested.",
         "| Units tested per norms | {{Y}}100% | Gap in transfusion safety |",
         "| Transfusion/collection ratio | 80.1% | High use of collected units |"},
        {"89.7", 1000, 1100, 897, "no unit may be transfused untested.",
         "| Units tested per norms | {{R}}90% | Gap in transfusion safety |",
         "| Transfusion/collection ratio | 110.0% | High use of collected units |"},
        {"above 100", 1000, 500, 1100, "a recording gap to correct.",
         "| Units tested per norms | {{Y}}110% | Above 100% — verify recording |",
         "| Transfusion/collection ratio | 50.0% | Review discard causes |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = blood({row(COLLECTED, {{ALPHA, c.collected}}), row(TRANSFUSED, {{ALPHA, c.transfused}}),
                                  row(TESTED, {{ALPHA, c.tested}})});
        ASSERT_EQ(lines.size(), 6u);
        // Compares only the tail of the sentence. If the sentence were shorter than the clause,
        // the unsigned subtraction would wrap round and substr would throw.
        EXPECT_EQ(lines[0].substr(lines[0].size() - c.clause.size()), c.clause);
        EXPECT_EQ(lines[4], c.tn_row);
        EXPECT_EQ(lines[5], c.ratio_row);
    }
}

TEST_F(HalvernResourceSections, BloodDonorSentence) {
    // No donor tested: no sentence, even with positives.
    auto lines = blood({row(COLLECTED, {{ALPHA, 10}}), row(TESTED, {{ALPHA, 10}}), row(DONORS_POS, {{ALPHA, 2}})});
    // Equality with the whole sentence is what shows that no donor clause was added. Without a
    // donor count the two positives would have nothing to be divided by. Transfused units that
    // were not reported are written as 0.
    EXPECT_EQ(lines[0], "**10** blood units were collected in Q1 2026 and **0** transfused. **100%** of collected "
                        "units were tested according to national norms.");
    // Donors tested, no positive: 0 in bold and 0.0%.
    lines = blood({row(COLLECTED, {{ALPHA, 10}}), row(TESTED, {{ALPHA, 10}}), row(DONORS, {{ALPHA, 8}})});
    // The denominator is known here and the positives are not reported, so they are written as 0
    // with a share of 0.0%.
    EXPECT_NE(lines[0].find(" Of 8 donors tested for HIV, **0** donations were found HIV-positive (0.0%) — "),
              std::string::npos);
}

TEST_F(HalvernResourceSections, BloodWithoutCollectionIsTheNoDataLine) {
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // The units collected decide alone: the second set of rows has transfusions and donors,
        // but with 0 collected neither the share tested nor the ratio can be formed. An absent
        // line and a recorded 0 lead to the same sentence.
        for (const auto& rows : {std::vector<Json>{}, std::vector<Json>{row(COLLECTED, {{ALPHA, 0}}),
                                                                         row(TRANSFUSED, {{ALPHA, 5}}),
                                                                         row(DONORS, {{ALPHA, 5}})}}) {
            const auto lines = blood(rows);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], lang == "en" ? "_No blood safety data reported in DHIS2 for this period._"
                                             : "_Aucune donnée de sécurité transfusionnelle rapportée dans DHIS2 pour "
                                               "cette période._");
        }
    }
}

TEST_F(HalvernResourceSections, BloodFrenchNumbers) {
    i18n::set_lang("fr");
    const auto lines = blood(blood_rows());
    // 1,150 of 1,200 units are 95.8%, written without a decimal as 96 in the sentence. The prefix
    // stops there because the rest of the text is covered by the golden files.
    EXPECT_EQ(lines[0].rfind(nb("**1_200** poches de sang ont été prélevées en Q1 2026 et **1_100** transfusées. "
                                "**96_%**"),
                             0),
              0u);
    // The ratio keeps one decimal, 1,100 of 1,200 being 91.7, and takes the French decimal comma.
    EXPECT_EQ(lines[5], nb("| Ratio transfusion/prélèvement | 91,7_% | Bonne utilisation des poches prélevées |"));
}

TEST_F(HalvernResourceSections, StockOutDaysInTheElementsNameUnderTheDefaultCategory) {
    // The monthly report's own stock-out lines carry the default category
    // and say "rupture" in the element's name; the row is the drug's.
    const std::string amox_days = "RMA2026_7.5_2.Amoxicilline_Nombre de jours de rupture";
    // The amoxicillin line shares the number 7.5_2 with the oxytocin element above, so the two
    // drugs can be told apart by their names only. It is given without any stock entry: the three
    // facilities that report the drug are known from its stock-out line alone, Beta's 0 included.
    const auto lines = drugs(join({stocked(OXY, 2, {}),
                                   {drug(amox_days, "default", {{ALPHA, 30}, {BETA, 0}, {GAMMA, 25}})}}));
    // Two medicines are expected, which shows that the stock-out line was taken as a drug and that
    // oxytocin, without any stock-out day, is counted next to it.
    EXPECT_EQ(lines[0].rfind("The district tracked **2** national tracer medicines in Q1 2026; **1** experienced at "
                             "least one stockout.",
                             0),
              0u)
        << lines[0];
    // 55 days over 3 facilities in one month.
    EXPECT_EQ(holding(lines, "| Amoxicillin | 2/3 | 3/3 | 18.3 | {{R}}39% |"), 1u);
    // The part of the element's name that says what is counted must be cut off before the drug's
    // name is printed anywhere.
    EXPECT_EQ(holding(lines, "Nombre de jours"), 0u);
}

TEST_F(HalvernResourceSections, TheActAndOrsZincStockOutLinesAreTracerMedicines) {
    // The monthly report names these drugs by short forms the underscore
    // ends: each is a tracer medicine of its own, in both languages.
    const std::vector<Json> rows{
        drug("RMA2026_7.5_1.ACT_Nombre de jours de rupture", "default", {{ALPHA, 12}, {BETA, 3}, {GAMMA, 0}}),
        drug("RMA2026_7.5_3.SRO-Zinc_Nombre de jours de rupture", "default", {{ALPHA, 6}, {BETA, 0}}),
        drug("RMA2026_7.5_4.TDR_Nombre de jours de rupture", "default", {{ALPHA, 9}}),  // a test, no medicine
    };
    // lead is the start of the opening sentence, act and ors are whole table rows.
    struct Case {
        std::string lang, lead, act, ors;
    };
    // 15 days over 3 facilities are 5.0 each, or 83.3%; 6 days over 2 are 3.0, or 90%. The row's
    // name is translated for the salts, ORS in English and SRO in French, while ACT is the same in
    // both.
    const Case cases[] = {
        {"en", "The district tracked **2** national tracer medicines in Q1 2026; **2** experienced at least one "
               "stockout.",
         "| ACT | 2/3 | 3/3 | 5.0 | {{R}}83% |", "| ORS-Zinc | 1/2 | 2/2 | 3.0 | {{Y}}90% |"},
        {"fr", "Le district a suivi **2** médicaments traceurs nationaux en Q1 2026 ; **2** ont connu au moins une "
               "rupture.",
         nb("| ACT | 2/3 | 3/3 | 5,0 | {{R}}83_% |"), nb("| SRO-Zinc | 1/2 | 2/2 | 3,0 | {{Y}}90_% |")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const auto lines = drugs(rows);
        EXPECT_EQ(lines[0].rfind(c.lead, 0), 0u) << lines[0];
        EXPECT_EQ(holding(lines, c.act), 1u) << text_of(lines);
        EXPECT_EQ(holding(lines, c.ors), 1u) << text_of(lines);
        // The rapid test has 9 days of stock-out and would stand in the table as the worst item
        // but for being no medicine; the count of two in the opening sentence excludes it too.
        EXPECT_EQ(holding(lines, "| TDR |"), 0u);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernResourceSections, TheBloodCellsLeftBlankAreNamedUnderTheSectionWhereTheirCountIsPrinted) {
    // CSI Beta left its transfused units blank in February, CSI Alpha its
    // donors tested for HIV in March and its ANC1, a line the section does
    // not print. The note under the section names the cells of the counts
    // it prints: the donors' only where their sentence gives a figure (the
    // quarter's forms hold donors tested), never the ANC1 cell.
    const auto blank = [](const std::string& facility, const std::string& element) {
        // One entry as the export lists a blank cell: facility, element, category and an empty
        // value. It must name the same element and category as the missing value, or the two can't
        // be matched.
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    const auto months = [&](bool donors) {
        // A document from before the quarter in which Alpha has a donor figure. It is written in
        // both variants, so Alpha is a facility that records the donors' line even where the
        // quarter has none.
        put_doc("202512", "District_Dunor",
                document("District Dunor", {row(COLLECTED, {{ALPHA, 10}}), row(DONORS, {{ALPHA, 8}})}, "202512"));
        for (const std::string m : {"202601", "202602", "202603"}) {
            // February and March each have one kind of gap, so the note has to sort them by
            // facility and month: Beta's transfused units in the first, Alpha's donors in the
            // second.
            const bool feb = m == "202602", mar = m == "202603";
            Json doc = document("District Dunor",
                                {row(COLLECTED, {{ALPHA, 10}, {BETA, 6}}),
                                 row(TRANSFUSED, feb ? Values{{ALPHA, 8}} : Values{{ALPHA, 8}, {BETA, 5}}),
                                 row(TESTED, {{ALPHA, 10}, {BETA, 6}}),
                                 row(DONORS, donors && !mar ? Values{{ALPHA, 8}} : Values{}),
                                 row(ANC1, mar ? Values{} : Values{{ALPHA, 20}})},
                                m);
            // Beta's value is also absent from the transfused units of that month above; a cell is
            // either listed here or has a value, not both.
            if (feb) doc["values_blank"] = {blank(BETA, TRANSFUSED)};
            // Two blank cells of the same form. The donors' one is to be named when the donor
            // sentence is printed; the ANC1 one belongs to another section and is expected in none
            // of the notes.
            if (mar) doc["values_blank"] = {blank(ALPHA, DONORS), blank(ALPHA, ANC1)};
            put_doc(m, "District_Dunor", doc);
        }
        // The quarterly sums follow from the months: Beta's transfused units are 10, from January
        // and March, and the 16 donors are those of January and February.
        std::vector<Json> quarter = {row(COLLECTED, {{ALPHA, 30}, {BETA, 18}}),
                                     row(TRANSFUSED, {{ALPHA, 24}, {BETA, 10}}), row(TESTED, {{ALPHA, 30}, {BETA, 18}}),
                                     row(ANC1, {{ALPHA, 40}})};
        // Without this row the quarter has no donors, so the section prints no donor sentence and
        // has no figure for which the blank cell would matter.
        if (donors) quarter.push_back(row(DONORS, {{ALPHA, 16}}));
        return document("District Dunor", quarter);
    };
    struct Case {
        std::string lang;
        bool donors;
        std::string note;
    };
    const Case cases[] = {
        {"en", true,
         "_Cells left blank in the forms, counted as nothing: CSI Alpha (Mar 2026: Blood donors tested for HIV), CSI "
         "Beta (Feb 2026: Blood units transfused)._"},
        {"fr", true,
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Alpha (mars 2026 : Nombre de "
         "donneurs de sang testes au VIH), CSI Beta (février 2026 : Nombre de poches de sang transfusees)._"},
        {"en", false,
         "_Cells left blank in the forms, counted as nothing: CSI Beta (Feb 2026: Blood units transfused)._"},
        {"fr", false,
         "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (février 2026 : Nombre de "
         "poches de sang transfusees)._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.donors ? ", donors printed" : ", no donor figure"));
        // Writes the months and returns the quarter in one call, so it has to come before the
        // trend that reads those months is made.
        const Json doc = months(c.donors);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::Lines lines = report::blood_section(doc, figs, "Q1 2026", &trend);
        // The first 20 bytes are enough to recognise the kind of note and are the same for both
        // contents. Finding them once rules out a second note of the kind; the next line then
        // checks the full text and that it closes the section.
        EXPECT_EQ(holding(lines, c.note.substr(0, 20)), 1u) << text_of(lines);
        EXPECT_EQ(lines.back(), c.note) << text_of(lines);
        const std::string donors = c.lang == "en" ? "donors tested for HIV" : "donneurs testés au VIH";
        // Ties the note to its reason: the donor clause must be in the sentence exactly in the
        // cases whose note names the donors' cell.
        EXPECT_EQ(lines[0].find(donors) != std::string::npos, c.donors) << lines[0];
    }
    i18n::set_lang("en");
}

TEST_F(HalvernResourceSections, TheBloodCountsNameTheMonthsTheyLackAndMostOfThemMissingIsToValidate) {
    // CSI Alpha (the hospital) and CSI Beta collect, test and transfuse
    // blood; CS Gamma sends its monthly report without any blood line, so it
    // is no facility of the blood counts. With Alpha's March form not
    // received the counts lack one facility-month of six: named under the
    // section, and beside the share judged from them. With the blood lines sent in
    // January only (Alpha's later forms without them, Beta's not received)
    // most facility-months are missing: each count is to validate, and no
    // reading is drawn from it.
    const auto months = [&](bool mostly) {
        // Writes the months in one of two patterns. Without mostly, the blood lines are complete
        // but for Alpha in March, five of six facility-months. With it they exist in January only,
        // two of six.
        for (const std::string m : {"202601", "202602", "202603"}) {
            const bool jan = m == "202601", mar = m == "202603";
            // Gamma reports in each month through ANC1 alone. It must not be added to the
            // facilities of the blood counts, or the denominator would be nine facility-months.
            std::vector<Json> rows{row(ANC1, {{GAMMA, 12}})};
            if (jan || !mostly) {
                // False for March in the first pattern only. Alpha then has no value of any kind
                // in that document, which is what makes its form one not received.
                const bool alpha = !mar || mostly;
                rows.push_back(row(COLLECTED, alpha ? Values{{ALPHA, 10}, {BETA, 6}} : Values{{BETA, 6}}));
                rows.push_back(row(TRANSFUSED, alpha ? Values{{ALPHA, 8}, {BETA, 4}} : Values{{BETA, 4}}));
                rows.push_back(row(TESTED, alpha ? Values{{ALPHA, 10}, {BETA, 6}} : Values{{BETA, 6}}));
            }
            // Gives Alpha a form in February and March that has ANC1 and no blood line. Beta gets
            // nothing in those months, so the same pattern shows both wordings: forms without the
            // line for Alpha, forms not received for Beta.
            if (mostly && !jan) rows.push_back(row(ANC1, {{ALPHA, 20}, {GAMMA, 12}}));
            put_doc(m, "District_Dunor", document("District Dunor", rows, m));
        }
        // The quarterly sums match the months written: 16 collected and 12 transfused from January
        // alone, otherwise 38 and 28 with Alpha's March missing.
        if (mostly)
            return document("District Dunor", {row(COLLECTED, {{ALPHA, 10}, {BETA, 6}}),
                                               row(TRANSFUSED, {{ALPHA, 8}, {BETA, 4}}),
                                               row(TESTED, {{ALPHA, 10}, {BETA, 6}})});
        return document("District Dunor", {row(COLLECTED, {{ALPHA, 20}, {BETA, 18}}),
                                           row(TRANSFUSED, {{ALPHA, 16}, {BETA, 12}}),
                                           row(TESTED, {{ALPHA, 20}, {BETA, 18}})});
    };
    // sentence and tested_row show the gaps beside the figure, notes the lines under the section:
    // one when a month is missing, two when most are.
    struct Case {
        std::string lang;
        bool mostly;
        std::string sentence, tested_row;
        std::vector<std::string> notes;
    };
    // Both patterns give a share of 100%, and the difference is in how it is treated. With one
    // month missing it stays green and compliant, with its gaps named inside the cell. With four
    // of six missing the colour and the assessment go, the three counts are marked one by one, and
    // a second note says that nothing is judged from them. Counts that lack the same months are
    // listed together in one note.
    const Case cases[] = {
        {"en", false,
         "**38** blood units were collected in Q1 2026 and **28** transfused. **100%** (units tested according to "
         "national norms: no form received from CSI Alpha (Mar 2026); blood units collected: no form received from "
         "CSI Alpha (Mar 2026)) of collected units were tested according to national norms.",
         "| Units tested per norms | {{G}}100% (units tested according to national norms: no form received from CSI "
         "Alpha (Mar 2026); blood units collected: no form received from CSI Alpha (Mar 2026)) | Compliant |",
         {"_Months missing from the counts above, counted as nothing: blood units collected, blood units transfused, "
          "units tested according to national norms: no form received from CSI Alpha (Mar 2026)._"}},
        {"fr", false,
         nb("**38** poches de sang ont été prélevées en Q1 2026 et **28** transfusées. **100_%** (poches testées selon "
            "les normes : aucun formulaire reçu de CSI Alpha (mars 2026) ; poches de sang prélevées : aucun formulaire "
            "reçu de CSI Alpha (mars 2026)) des poches prélevées ont été testées selon les normes nationales."),
         nb("| Poches testées selon les normes | {{G}}100_% (poches testées selon les normes : aucun formulaire reçu "
            "de CSI Alpha (mars 2026) ; poches de sang prélevées : aucun formulaire reçu de CSI Alpha (mars 2026)) | "
            "Conforme |"),
         {"_Mois manquants aux effectifs ci-dessus, comptés comme nuls : poches de sang prélevées, poches de sang "
          "transfusées, poches testées selon les normes : aucun formulaire reçu de CSI Alpha (mars 2026)._"}},
        {"en", true,
         "**16** (figure to validate) blood units were collected in Q1 2026 and **12** (figure to validate) "
         "transfused. **100% (figure to validate)** of collected units were tested according to national norms.",
         "| Units tested per norms | 100% (figure to validate) | Figure to validate |",
         {"_Months missing from the counts above, counted as nothing: blood units collected, blood units transfused, "
          "units tested according to national norms: no form received from CSI Beta (Feb 2026, Mar 2026); forms "
          "without the line from CSI Alpha (Feb 2026, Mar 2026)._",
          "_Figure to validate: counts most of whose facility-months were not received, from which nothing is "
          "judged: blood units collected, blood units transfused, units tested according to national norms. Check "
          "the recording with the facilities before publication._"}},
        {"fr", true,
         nb("**16** (chiffre à valider) poches de sang ont été prélevées en Q1 2026 et **12** (chiffre à valider) "
            "transfusées. **100_% (chiffre à valider)** des poches prélevées ont été testées selon les normes "
            "nationales."),
         nb("| Poches testées selon les normes | 100_% (chiffre à valider) | Chiffre à valider |"),
         {"_Mois manquants aux effectifs ci-dessus, comptés comme nuls : poches de sang prélevées, poches de sang "
          "transfusées, poches testées selon les normes : aucun formulaire reçu de CSI Beta (février 2026, mars "
          "2026) ; formulaires sans la ligne de CSI Alpha (février 2026, mars 2026)._",
          "_Chiffre à valider : effectifs dont la plupart des mois de formation n'ont pas été reçus, dont rien "
          "n'est jugé : poches de sang prélevées, poches de sang transfusées, poches testées selon les normes. "
          "Vérifier l'enregistrement auprès des formations sanitaires avant publication._"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.mostly ? ", mostly missing" : ", one month missing"));
        const Json doc = months(c.mostly);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::Lines lines = report::blood_section(doc, figs, "Q1 2026", &trend);
        ASSERT_FALSE(lines.empty());
        // The whole first line is compared, so it also shows that no advice follows the share in
        // either pattern.
        EXPECT_EQ(lines[0], c.sentence);
        EXPECT_EQ(holding(lines, c.tested_row), 1u) << text_of(lines);
        for (const std::string& note : c.notes) EXPECT_EQ(holding(lines, note), 1u) << note << "\n" << text_of(lines);
        // The opening of the note on missing months in each language. It must occur once: the
        // three counts share one note instead of having one each.
        const std::string head = c.lang == "en" ? "_Months missing" : "_Mois manquants";
        EXPECT_EQ(holding(lines, head), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernResourceSections, TheJudgedBloodSharesNameTheMonthsTheirCountsLackBesideThem) {
    // CSI Alpha's March form was not received; CSI Beta's February form came
    // with its units collected and transfused but without the units tested,
    // and its January form left its transfused units blank. The share tested
    // to the norms (32 of 38, below the requirement) names the months its
    // two counts lack beside it, in the sentence and in its cell; the
    // transfusion ratio (26 of 38) names those of its own two counts, the
    // blank cell with them. The notes under the section stay.
    const auto blank = [](const std::string& facility, const std::string& element) {
        return Json{{"facility", facility}, {"element", element}, {"category", "default"}, {"value", ""}};
    };
    // Each month has a gap of its own kind: in January Beta's transfused units are blank, in
    // February its tested units are absent without a blank cell, in March Alpha has no value at
    // all. They add up to 38 collected, 26 transfused and 32 tested.
    for (const std::string m : {"202601", "202602", "202603"}) {
        const bool jan = m == "202601", feb = m == "202602", mar = m == "202603";
        Json doc = document("District Dunor",
                            {row(COLLECTED, mar ? Values{{BETA, 6}} : Values{{ALPHA, 10}, {BETA, 6}}),
                             row(TRANSFUSED, mar   ? Values{{BETA, 4}}
                                             : jan ? Values{{ALPHA, 8}}
                                                   : Values{{ALPHA, 8}, {BETA, 6}}),
                             row(TESTED, mar   ? Values{{BETA, 6}}
                                         : feb ? Values{{ALPHA, 10}}
                                               : Values{{ALPHA, 10}, {BETA, 6}})},
                            m);
        // This makes January's gap a blank cell. Beta's February gap in the tested units has no
        // such entry and is therefore worded as a form without the line.
        if (jan) doc["values_blank"] = {blank(BETA, TRANSFUSED)};
        put_doc(m, "District_Dunor", doc);
    }
    // The totals of the three months: 20 and 18 collected, 16 and 10 transfused, 20 and 12 tested.
    // 32 of 38 is 84.2%, graded red; 26 of 38 is 68.4%, on the side that asks for a review of
    // discards.
    const Json quarter = document("District Dunor", {row(COLLECTED, {{ALPHA, 20}, {BETA, 18}}),
                                                     row(TRANSFUSED, {{ALPHA, 16}, {BETA, 10}}),
                                                     row(TESTED, {{ALPHA, 20}, {BETA, 12}})});
    struct Case {
        std::string lang, share, tested_row, ratio_row, note;
    };
    // Each share names the gaps of its own counts, numerator first. The units collected are in
    // both, so Alpha's March is repeated in each; the blank cell stands only with the ratio, and
    // the form without tested units only with the share tested.
    const Case cases[] = {
        {"en",
         "**84%** (units tested according to national norms: no form received from CSI Alpha (Mar 2026); forms "
         "without the line from CSI Beta (Feb 2026); blood units collected: no form received from CSI Alpha (Mar "
         "2026)) of collected units were tested according to national norms — below the 100% requirement",
         "| Units tested per norms | {{R}}84% (units tested according to national norms: no form received from CSI "
         "Alpha (Mar 2026); forms without the line from CSI Beta (Feb 2026); blood units collected: no form received "
         "from CSI Alpha (Mar 2026)) | Gap in transfusion safety |",
         "| Transfusion/collection ratio | 68.4% (blood units transfused: no form received from CSI Alpha (Mar 2026); "
         "cells left blank, counted as nothing: CSI Beta (Jan 2026: Blood units transfused); blood units collected: "
         "no form received from CSI Alpha (Mar 2026)) | Review discard causes |",
         "_Months missing from the counts above, counted as nothing: "},
        {"fr",
         nb("**84_%** (poches testées selon les normes : aucun formulaire reçu de CSI Alpha (mars 2026) ; formulaires "
            "sans la ligne de CSI Beta (février 2026) ; poches de sang prélevées : aucun formulaire reçu de CSI Alpha "
            "(mars 2026)) des poches prélevées ont été testées selon les normes nationales — en deçà de l'exigence "
            "de 100"),
         nb("| Poches testées selon les normes | {{R}}84_% (poches testées selon les normes : aucun formulaire reçu "
            "de CSI Alpha (mars 2026) ; formulaires sans la ligne de CSI Beta (février 2026) ; poches de sang "
            "prélevées : aucun formulaire reçu de CSI Alpha (mars 2026)) | Faille de sécurité transfusionnelle |"),
         nb("| Ratio transfusion/prélèvement | 68,4_% (poches de sang transfusées : aucun formulaire reçu de CSI "
            "Alpha (mars 2026) ; cellules laissées vides, comptées comme nulles : CSI Beta (janvier 2026 : Nombre de "
            "poches de sang transfusees) ; poches de sang prélevées : aucun formulaire reçu de CSI Alpha (mars "
            "2026)) | Analyser les causes de rejet |"),
         "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::Lines lines = report::blood_section(quarter, figs, "Q1 2026", &trend);
        ASSERT_FALSE(lines.empty());
        // Looked for inside the sentence, since the counts come before it and advice after it. The
        // share is still judged here, against the 100% requirement, because only a few months are
        // missing.
        EXPECT_NE(lines[0].find(c.share), std::string::npos) << lines[0];
        EXPECT_EQ(holding(lines, c.tested_row), 1u) << text_of(lines);
        EXPECT_EQ(holding(lines, c.ratio_row), 1u) << text_of(lines);
        EXPECT_EQ(holding(lines, c.note), 1u) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernResourceSections, ThePositivityOverDonorsOfAFormWithoutThePositiveLineIsToValidateAndNamed) {
    // CSI Alpha's forms hold its donors tested for HIV every month, and its
    // positive donations in January and March; its February form holds the
    // donors and no positive line, which the positivity counts as none: the
    // share is to validate, with no advice drawn from it, and the month is
    // named under the section. Sent every month, it reads as before.
    const auto months = [&](bool february_positive) {
        // Alpha is the only facility and sends the donors in every month, 8 each time. Only the
        // line of positive donations changes, and only in February.
        for (const std::string m : {"202601", "202602", "202603"}) {
            // An empty set of values in February stands for a form without any figure on that
            // line, and no blank cell is listed for it.
            const bool pos = m != "202602" || february_positive;
            put_doc(m, "District_Dunor",
                    document("District Dunor",
                             {row(COLLECTED, {{ALPHA, 10}}), row(TESTED, {{ALPHA, 10}}), row(DONORS, {{ALPHA, 8}}),
                              row(DONORS_POS, pos ? Values{{ALPHA, 1}} : Values{})},
                             m));
        }
        // 2 of 24 is 8.3% and 3 of 24 is 12.5%. In the first case the 8 donors of February are in
        // the denominator while their positives are unknown, so the true share could be higher
        // than the one printed.
        return document("District Dunor", {row(COLLECTED, {{ALPHA, 30}}), row(TESTED, {{ALPHA, 30}}),
                                           row(DONORS, {{ALPHA, 24}}), row(DONORS_POS, {{ALPHA, february_positive ? 3 : 2}})});
    };
    struct Case {
        std::string lang;
        bool february_positive;
        std::string sentence, note;
    };
    // The four cases are two patterns in two languages. An empty note means that no such note may
    // be there at all, not that its text is left unchecked.
    const Case cases[] = {
        {"en", false, "Of 24 donors tested for HIV, **2** donations were found HIV-positive (8.3% (figure to validate)).",
         "_Figure to validate: donors tested for HIV counted in the shares above from months whose form held no figure "
         "of the share's line, which the share counts as none: HIV-positive donations: CSI Alpha (Feb 2026). Check the "
         "recording with the facilities before publication._"},
        {"fr", false,
         nb("Sur 24 donneurs testés au VIH, **2** dons se sont révélés positifs (8,3_% (chiffre à valider))."),
         "_Chiffre à valider : donneurs testés au VIH comptés dans les parts ci-dessus de mois dont le formulaire "
         "ne portait aucun chiffre de la ligne de la part, que la part compte pour aucun : dons positifs au VIH : "
         "CSI Alpha (février 2026). Vérifier l'enregistrement auprès des formations sanitaires avant publication._"},
        {"en", true,
         "Of 24 donors tested for HIV, **3** donations were found HIV-positive (12.5%) — positive units must be traced "
         "and discarded, and donors linked to care.",
         ""},
        {"fr", true,
         nb("Sur 24 donneurs testés au VIH, **3** dons se sont révélés positifs (12,5_%) — les poches positives "
            "doivent être tracées et éliminées, et les donneurs orientés vers les soins."),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + (c.february_positive ? ", every month" : ", February without the line"));
        const Json doc = months(c.february_positive);
        i18n::set_lang(c.lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const report::Lines lines = report::blood_section(doc, figs, "Q1 2026", &trend);
        // The leading space requires the donor sentence to start as a sentence of its own after
        // the text on the units.
        EXPECT_NE(lines[0].find(" " + c.sentence), std::string::npos) << lines[0];
        // Nothing may follow the expected text. That is how the missing advice is checked for the
        // share to validate: its sentence ends right after the mark, while the other one ends with
        // the advice.
        EXPECT_TRUE(lines[0].ends_with(c.sentence)) << lines[0];
        const std::string head = c.lang == "en" ? "_Figure to validate: donors" : "_Chiffre à valider";
        // Counts the notes of this kind, none or one, so the complete pattern fails if a note
        // appears without cause.
        EXPECT_EQ(holding(lines, head), c.note.empty() ? 0u : 1u) << text_of(lines);
        if (!c.note.empty()) EXPECT_EQ(lines.back(), c.note) << text_of(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernResourceSections, AFacilityWhoseEveryStockOutCellIsLeftBlankIsNoReportingFacility) {
    // CSI Alpha and CSI Beta were out of amoxicillin 6 and 3 days; CS
    // Gamma's form holds its stock with the stock-out cell left blank. Over
    // one month Gamma has no figure: 2 of the 2 facilities whose days are
    // counted were out of stock (not 2 of 3), the mean over those 2, and its
    // form is one received, its cell named as left blank (not a facility
    // that does not report the drug). Over a quarter whose other months it
    // recorded 0 days, it stays a facility reporting the drug, out of stock
    // in none of them.
    const auto month_doc = [](const std::string& month, bool gamma_blank) {
        // Gamma has stock in either variant. With gamma_blank it has no value among the days,
        // otherwise a recorded 0, and this difference decides if its month is counted.
        Values days{{ALPHA, 6}, {BETA, 3}};
        if (!gamma_blank) days.emplace_back(GAMMA, 0);
        Json doc = document("District Dunor",
                            {drug(AMOX, STOCK, {{ALPHA, 10}, {BETA, 10}, {GAMMA, 10}}), drug(AMOX, RUPTURE, days)},
                            month);
        // The blank cell is listed so that the missing value isn't read as a month without
        // stock-out, which is what stock without any stock-out entry would mean.
        if (gamma_blank)
            doc["values_blank"] = {{{"facility", GAMMA}, {"element", AMOX}, {"category", RUPTURE}, {"value", ""}}};
        return doc;
    };
    struct Case {
        std::string lang, period;
        int months;
        std::string least, cell;
    };
    // For January alone, 9 days over the 2 counted forms are 4.5 each, or 85%; over 3 they would
    // be 3.0 and 90%. Over the quarter 27 days are shared by 8 of 9 facility-months, 3.4 each and
    // 88.75%, printed as 89% and still red. Gamma's zeros of February and March bring it back
    // among the reporting facilities.
    const Case cases[] = {
        {"en", "202601", 1,
         "(85% availability, out of stock in 2 of 2 reporting facilities; over the facility-months whose forms held "
         "the stock line: 2 of 3 received).",
         "| Amoxicilline 250 mg comprimé | 2/2 | 2/3 | 4.5 | {{R}}85% |"},
        {"fr", "202601", 1,
         nb("(85_% de disponibilité, en rupture dans 2 des 2 formations rapportantes ; sur les mois de formation dont "
            "le formulaire portait la ligne de stock : 2 sur 3 reçus)."),
         nb("| Amoxicilline 250 mg comprimé | 2/2 | 2/3 | 4,5 | {{R}}85_% |")},
        {"en", "2026Q1", 3,
         "(89% availability, out of stock in 2 of 3 reporting facilities; over the facility-months whose forms held "
         "the stock line: 8 of 9 received).",
         "| Amoxicilline 250 mg comprimé | 2/3 | 8/9 | 3.4 | {{R}}89% |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + c.period);
        i18n::set_lang(c.lang);
        // All three months are written for every case, also for the one-month ones, with the blank
        // cell in January only. A run over January must then not take in Gamma's later zeros.
        for (const char* month : {"202601", "202602", "202603"})
            put_doc(month, "District_Dunor", month_doc(month, std::string(month) == "202601"));
        const std::vector<Json> period =
            c.months == 1 ? std::vector<Json>{drug(AMOX, STOCK, {{ALPHA, 10}, {BETA, 10}, {GAMMA, 10}}),
                                              drug(AMOX, RUPTURE, {{ALPHA, 6}, {BETA, 3}})}
                          : std::vector<Json>{drug(AMOX, STOCK, {{ALPHA, 30}, {BETA, 30}, {GAMMA, 30}}),
                                              drug(AMOX, RUPTURE, {{ALPHA, 18}, {BETA, 9}, {GAMMA, 0}})};
        // The months and the period are passed as a pair from the case, the document built above
        // holding the sums of just that span.
        const std::string text = text_of(drugs(period, c.months, c.period));
        EXPECT_NE(text.find(c.least), std::string::npos) << text;
        EXPECT_NE(text.find(c.cell), std::string::npos) << text;
        // The blank cell is named as such under the table.
        EXPECT_NE(text.find(c.lang == "en" ? "cells left blank, counted as nothing: CS Gamma (Jan 2026)"
                                           : "cellules laissées vides, comptées comme nulles : CS Gamma (janvier 2026)"),
                  std::string::npos)
            << text;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernResourceSections, AFacilityThatRecordsNoLineOfADrugIsNamedWithTheRuleThatLeavesItOut) {
    // Over Q1 2026 the three facilities send amoxicillin every month. Oral
    // rehydration salts are held by CSI Alpha and CSI Beta, Beta's March form
    // without them; CS Gamma sends its forms but no line of them in the
    // twelve months up to March 2026. Its three months are in none of the
    // salts' denominators, and the note says by what rule; the figures
    // counted over the received say whose.
    for (const char* month : {"202601", "202602", "202603"}) {
        // Beta's March form has amoxicillin and lacks the salts. So the salts' denominator has a
        // gap of the ordinary kind next to Gamma, which is left out by rule.
        const bool march = std::string(month) == "202603";
        std::vector<Json> rows{drug(AMOX, STOCK, {{ALPHA, 10}, {BETA, 10}, {GAMMA, 10}}),
                               drug(ORS, STOCK, march ? Values{{ALPHA, 10}} : Values{{ALPHA, 10}, {BETA, 10}}),
                               drug(ORS, RUPTURE, {{ALPHA, 10}})};
        put_doc(month, "District_Dunor", document("District Dunor", rows, month));
    }
    // Amoxicillin has no stock-out entry at all and therefore 100%; the salts have 30 days, all
    // Alpha's. The least available product is thus the drug whose denominator is in question.
    const std::vector<Json> quarter = {drug(AMOX, STOCK, {{ALPHA, 30}, {BETA, 30}, {GAMMA, 30}}),
                                       drug(ORS, STOCK, {{ALPHA, 30}, {BETA, 20}}), drug(ORS, RUPTURE, {{ALPHA, 30}})};
    struct Case {
        std::string lang, mean, least, cell, note;
    };
    // The salts are held in 5 forms, two in January, two in February and one in March, of the 6
    // that Alpha and Beta sent: 30 days over 5 are 6.0 each, or 80%. With Gamma's three forms it
    // would read 5 of 9. Amoxicillin adds 9 of 9, so the mean stands on 14 of 15.
    const Case cases[] = {
        {"en",
         "(over the facility-months whose forms held the stock line: 14 of 15 received from the facilities recording "
         "each line)",
         "(80% availability, out of stock in 1 of 2 reporting facilities; over the facility-months whose forms held "
         "the stock line: 5 of 6 received from the facilities recording the line).",
         "| 1/2 | 5/6 | 6.0 | {{R}}80% |",
         "_Left out of a drug's facility-months as facilities that do not report it (no form of theirs held its line "
         "in the twelve months up to Mar 2026): Sels de réhydratation orale: CS Gamma._"},
        {"fr",
         nb("(sur les mois de formation dont le formulaire portait la ligne de stock : 14 sur 15 reçus des formations "
            "qui portent chaque ligne)"),
         nb("(80_% de disponibilité, en rupture dans 1 des 2 formations rapportantes ; sur les mois de formation dont "
            "le formulaire portait la ligne de stock : 5 sur 6 reçus des formations qui portent la ligne)."),
         nb("| 1/2 | 5/6 | 6,0 | {{R}}80_% |"),
         "_Écartées des mois de formation d'un médicament comme formations qui ne le rapportent pas (aucun de leurs "
         "formulaires des douze mois jusqu'à mars 2026 n'en portait la ligne) : Sels de réhydratation orale : CS "
         "Gamma._"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        const std::string text = text_of(drugs(quarter, 3, "2026Q1"));
        EXPECT_NE(text.find(c.mean), std::string::npos) << text;
        EXPECT_NE(text.find(c.least), std::string::npos) << text;
        EXPECT_NE(text.find(c.cell), std::string::npos) << text;
        // The note gives the rule, no line in the twelve months up to the end of the period, and
        // names the drug and the facility, so a reader can tell why Gamma's forms are in one
        // drug's count and not in the other's.
        EXPECT_NE(text.find(c.note), std::string::npos) << text;
    }
    i18n::set_lang("en");
}
