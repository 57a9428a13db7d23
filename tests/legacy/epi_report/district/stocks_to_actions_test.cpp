// Sections 5 to 10 of the district EPI report on hand-made models: the cold
// chain, adverse events and stock cases, the blank grids of 6 and 7, the
// findings items rule by rule, and the conclusion, recommendations and
// action plan read off them. Golden Markdown per section in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace s3 = corvane::legacy::epi_report::epi_sections3;
namespace periods = corvane::legacy::epi_report::periods;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
namespace ctxns = corvane::legacy::epi_report::report_context;
using corvane::testing::epi::context_of;
using corvane::testing::epi::read_back;
using corvane::testing::epi::ReportLanguage;
using corvane::testing::epi::report::expect_golden;
using Texts = std::vector<std::string>;
using Items = std::vector<s3::FindingItem>;

namespace {

// Stands in the expected tables for a cell without a figure. read_back returns the cells as text,
// so an absent figure is told from a reported zero by comparing against this.
constexpr const char* EM = "\u2014";

// A model of hand-set figures for one scope and period.
struct Sections3Model {
    // Each setter writes straight into this model and returns the holder itself, so calls chain.
    // The setters fill separate parts that are not reconciled with each other: a test that needs
    // the scope's figure and the facilities' figures to agree has to set both.
    epi_data::Model model;
    explicit Sections3Model(const std::string& period = "2026Q1", const std::string& scope = "Dunor")
        : model(scope, period, periods::months_for(period)) {}

    // Sets the scope's figure alone, not which form it came from. Tests about the named source
    // also fill model.cold_chain_months by hand.
    Sections3Model& cold(const std::string& key, double value) {
        model.cold_chain.set(key, value);
        return *this;
    }
    Sections3Model& aefi(const std::string& vaccine, const std::string& severity, double cases) {
        // The vaccine's row is looked up or made, so a second call for the same vaccine adds a
        // severity beside the first. PCV13 with mild 1 and then severe 3 ends as one row holding
        // both.
        epi_data::entry(model.aefi, vaccine).set(severity, cases);
        return *this;
    }
    // A scope stock of these flows; the levels when given.
    Sections3Model& stock(const std::string& vaccine, std::vector<std::pair<std::string, double>> flows,
                          std::optional<double> opening = std::nullopt, std::optional<double> closing = std::nullopt) {
        // The bucket is built fresh and set whole, so one call has to carry all the flows of a
        // vaccine. The levels stay unset unless given, which keeps "no opening level" apart from
        // an opening level of 0.
        epi_data::StockBucket bucket;
        for (const auto& [name, value] : flows) bucket.flows.set(name, value);
        bucket.opening = opening;
        bucket.closing = closing;
        model.stocks.set(vaccine, bucket);
        return *this;
    }
    Sections3Model& facility_stockout(const std::string& facility, const std::string& vaccine, double days) {
        // Goes to facility_stock alone and leaves model.stocks as it was, so a facility can be
        // named for a stock-out while the scope has no stock-out days of its own.
        epi_data::StockBucket bucket;
        bucket.flows.set("stockout_days", days);
        epi_data::entry(model.facility_stock, facility).set(vaccine, bucket);
        return *this;
    }
    Sections3Model& total(const std::string& antigen, double doses) {
        // The scope's total is set by hand and not summed from the facilities. The consistency
        // tests rely on this: totals can agree at 100 each while one facility's own counts differ.
        model.indicators.set(antigen, doses);
        return *this;
    }
    // A facility's doses of one month: it reports in that month.
    Sections3Model& dose(const std::string& facility, const std::string& month, const std::string& antigen,
                         double value) {
        // The month's cell is replaced while the facility's total below is added to. Calling twice
        // for the same facility, month and antigen would therefore count both values in the total
        // but keep just the last in the month, so give each such cell once.
        epi_data::entry(epi_data::entry(model.facility_months, facility), month).set(antigen, value);
        epi_data::Doses& held = epi_data::entry(model.facilities, facility);
        // The earlier total is read while the argument is being computed, before set can change
        // the container, so the pointer is not used after the write. An antigen not yet held
        // starts from 0.
        const double* before = held.find(antigen);
        held.set(antigen, (before ? *before : 0.0) + value);
        // This is what makes the facility count as reporting in the month, which the completeness
        // rule reads. One dose of one antigen is enough.
        epi_data::entry(model.reporting_facilities, month).insert(model.intern(facility));
        // A facility falls to the model's own scope by default, but a district that a test has set
        // beforehand is kept.
        if (!model.facility_district.contains(facility)) model.facility_district.set(facility, model.scope);
        return *this;
    }
};

std::string joined(const Texts& lines) {
    // Each line ends in a newline, the last one included. A search for "\n" followed by a sentence
    // thus proves that the sentence opens a line, though it cannot match the very first line.
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The denominators of a scope, by field.
targets::Targets scope_targets(std::vector<std::pair<std::string, double>> values) {
    // Fills the scope's figures alone, with no figure per area. The values are for a year, and the
    // sections prorate them to the period: 4,000 surviving infants become 1,000 for a quarter.
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    t.year = "2026";
    for (const auto& [name, value] : values) t.scope.set(name, value);
    return t;
}

// The kind is fixed because the closing sections are tested on problem, action and responsible
// person. The braces fill FindingItem by position, so changing the order of its fields would put
// these strings in the wrong places without a compile error where the types agree.
s3::FindingItem item(std::string problem, std::string action, std::string who = "Data manager") {
    return {"completeness", std::move(problem), std::move(action), std::move(who)};
}

}  // namespace

// ---------------------------------------------------------------- section 5

namespace {

// The cases of section 5, each a model of the quarter.
std::vector<std::pair<std::string, Sections3Model>> stock_cases() {
    // The titles and their order go into the golden page, so inserting, renaming or moving a case
    // changes the expected text of both languages.
    std::vector<std::pair<std::string, Sections3Model>> cases;
    cases.emplace_back("nothing reported", Sections3Model());
    // The setters return an lvalue reference to the temporary, which would make emplace_back copy
    // the model. std::move lets the pair take it over instead, and this has to happen within the
    // same statement because the temporary ends with it.
    cases.emplace_back("temp_min 1.5 alone", std::move(Sections3Model().cold("temp_min", 1.5)));
    cases.emplace_back("readings of 2 and 8", std::move(Sections3Model().cold("temp_min", 2).cold("temp_max", 8)));
    cases.emplace_back("readings of 1.9 and 8", std::move(Sections3Model().cold("temp_min", 1.9).cold("temp_max", 8)));
    cases.emplace_back("readings of 2 and 8.1", std::move(Sections3Model().cold("temp_min", 2).cold("temp_max", 8.1)));
    // A reading no cold chain records reads "to validate" and is held
    // against no range; the limits themselves can be read.
    cases.emplace_back("readings of 0 and 137", std::move(Sections3Model().cold("temp_min", 0).cold("temp_max", 137)));
    cases.emplace_back("readings of 3 and 67", std::move(Sections3Model().cold("temp_min", 3).cold("temp_max", 67)));
    cases.emplace_back("readings of -95 and 7", std::move(Sections3Model().cold("temp_min", -95).cold("temp_max", 7)));
    // The two cases above each have one reading past a limit, 67 on the high side and -95 on the
    // low side. This pair sits on both limits, so it is read as given and can be held against the
    // 2 to 8 range.
    cases.emplace_back("readings of -90 and 60", std::move(Sections3Model().cold("temp_min", -90).cold("temp_max", 60)));
    cases.emplace_back("alarms without readings",
                       std::move(Sections3Model().cold("alarms_low", 3).cold("alarms_high", 1)));
    // The count of high alarms is left unset and not given as 0, so the case covers a table and
    // sentence where one of the two counts is unknown.
    cases.emplace_back("3 low alarms, high absent",
                       std::move(Sections3Model().cold("temp_min", 3).cold("temp_max", 7).cold("alarms_low", 3)));
    cases.emplace_back("one high alarm", std::move(Sections3Model().cold("temp_max", 7).cold("alarms_high", 1)));
    // This case and the two after it go round the part and its whole: more functional than
    // approved, exactly as many, and then a whole of 0, over which no share can be computed.
    cases.emplace_back("12 functional of 10",
                       std::move(Sections3Model().cold("cce_total", 10).cold("cce_functional", 12)));
    cases.emplace_back("10 functional of 10",
                       std::move(Sections3Model().cold("cce_total", 10).cold("cce_functional", 10)));
    cases.emplace_back("no approved unit", std::move(Sections3Model().cold("cce_total", 0).cold("cce_functional", 3)));
    cases.emplace_back("40 boxes used, 40 destroyed",
                       std::move(Sections3Model().cold("safety_boxes_used", 40).cold("safety_boxes_destroyed", 40)));
    cases.emplace_back("45 boxes used, 40 destroyed",
                       std::move(Sections3Model().cold("safety_boxes_used", 45).cold("safety_boxes_destroyed", 40)));
    // Penta is entered first and is still expected second in the table, so the order of rows
    // cannot come from the order of entry.
    cases.emplace_back("PCV 13 before Penta", std::move(Sections3Model()
                                                            .aefi("Penta", "mild", 2)
                                                            .aefi("PCV13", "mild", 1)
                                                            .aefi("PCV13", "severe", 3)));
    cases.emplace_back("severe under Penta, MR and Malaria", std::move(Sections3Model()
                                                                          .aefi("Penta", "severe", 4)
                                                                          .aefi("MR", "severe", 1)
                                                                          .aefi("Malaria", "mild", 5)
                                                                          .aefi("Malaria", "severe", 1)));
    cases.emplace_back("one severe event", std::move(Sections3Model().aefi("YF", "severe", 1).aefi("BCG", "mild", 1)));
    // Severe events are reported for BCG as 0 and not reported for VitaminA, so a written zero and
    // an absent figure meet in one table with no severe event to name.
    cases.emplace_back("severe all zero",
                       std::move(Sections3Model().aefi("BCG", "mild", 2).aefi("BCG", "severe", 0).aefi("VitaminA", "mild", 1)));
    cases.emplace_back("MenA only", std::move(Sections3Model()
                                                  .stock("MenA", {{"received", 10}, {"used", 8}})
                                                  .facility_stockout("CSI Alpha", "MenA", 4)));
    // The levels follow from the flows. Penta: 10 + 100 - 120 - 3 = -13, a closing level below
    // zero. BCG: 20 + 200 - 150 - 10 = 60, which balances. MR has a negative number of stock-out
    // days, and MenA is a vaccine without a row. The facilities' Penta days, 4 + 2, add up to the
    // scope's 6.
    cases.emplace_back("stock with every finding",
                       std::move(Sections3Model()
                                     .stock("Penta", {{"received", 100}, {"used", 120}, {"lost", 3}, {"stockout_days", 6}},
                                            10, -13)
                                     .stock("MenA", {{"received", 5}})
                                     .stock("BCG", {{"received", 200}, {"used", 150}, {"lost", 10}}, 20, 60)
                                     .stock("MR", {{"received", 50}, {"used", 50}, {"stockout_days", -2}})
                                     .facility_stockout("CSI Alpha", "Penta", 4)
                                     .facility_stockout("CSI Beta", "MenA", 2)
                                     .facility_stockout("CSI Beta", "Penta", 2)));
    return cases;
}

}  // namespace

TEST(EpiSections3Stocks, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        // Held by name so that it lasts to the end of the loop body. The language is also passed
        // to context_of, and the French checks in these tests give it in both places.
        ReportLanguage language(lang);
        corvane::testing::epi::sections2::GoldenCases page;
        for (const auto& [title, hand] : stock_cases()) page.add(title, s3::stocks(context_of(hand.model, nullptr, lang)));
        expect_golden(page.text, std::string("sections3_stocks_") + lang + ".md");
    }
}

TEST(EpiSections3Stocks, NoColdChainIsOneSentenceBetweenTheHeadings) {
    const Sections3Model hand;
    const Texts lines = s3::stocks(context_of(hand.model, nullptr));
    // Stops the test here when the section comes out short, because the checks below index fixed
    // lines and would otherwise read past the end.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "## 5. Cold chain, injection safety and adverse events");
    EXPECT_EQ(lines[2], "No cold-chain data was reported for this period.");
    EXPECT_EQ(lines[4], "### 5.1 Adverse events following immunisation");
    // The blank stock grid: seven rows of six dashes, then the re-fetch note.
    const auto rows = read_back(lines);
    // One header row and the seven antigen rows. The grid is shown because the model holds no
    // stock at all; a stock for a vaccine outside the list gives a bare header instead.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], (Texts{"BCG", EM, EM, EM, EM, EM, EM}));
    EXPECT_EQ(rows[7][0], "Rota 1");
    EXPECT_EQ(lines[lines.size() - 2], "**[For the EPI Unit: re-fetch the period so the stock section is included]**");
}

// The cold-chain table names the form its rows were read from: the EPI
// management form's equipment and alarms are not the monthly activity
// report's.
TEST(EpiSections3Stocks, TheColdChainSourceNamesTheFormRead) {
    Sections3Model hand;
    // These are the scope's figures, which the table shows. The calls to held below repeat the
    // same values per form, and that second record decides which form the source line names.
    hand.cold("cce_total", 48).cold("alarms_low", 21).cold("alarms_high", 39).cold("safety_boxes_used", 183);
    // Form 0 is the monthly activity report, 1 the management form.
    const auto held = [&](const std::string& key, int form, double value) {
        // The path is key, then reporting unit, then form, then month. The index picks the form,
        // so swapping 0 and 1 would attribute the figure to the other report.
        epi_data::entry(epi_data::entry(hand.model.cold_chain_months, key), std::string("Dunor"))[form].set("202603",
                                                                                                          value);
    };
    held("cce_total", 1, 48);
    held("alarms_low", 1, 21);
    held("alarms_high", 1, 39);
    held("safety_boxes_used", 0, 183);
    const std::string text = joined(s3::stocks(context_of(hand.model, nullptr)));
    EXPECT_NE(text.find("*Source: DHIS2 EPI management form (GAS-PEV), Quarter 1 2026 (approved equipment and "
                        "alarms); DHIS2 monthly activity report, Quarter 1 2026 (safety boxes); equipment: each unit's "
                        "count at its last report of the period*"),
              std::string::npos)
        << text;
    {
        // The braces end the French setting before the last check, which expects English text
        // again.
        const ReportLanguage fr("fr");
        const std::string french = joined(s3::stocks(context_of(hand.model, nullptr, "fr")));
        EXPECT_NE(french.find("*Source : formulaire de gestion PEV DHIS2 (GAS-PEV), Trimestre 1 2026 (\u00e9quipements "
                              "homologu\u00e9s et alarmes) ; rapport mensuel d'activit\u00e9s DHIS2, Trimestre 1 2026 "
                              "(bo\u00eetes de s\u00e9curit\u00e9) ; \u00e9quipements : effectif de chaque "
                              "unit\u00e9 \u00e0 son dernier rapport de la p\u00e9riode*"),
                  std::string::npos)
            << french;
    }
    // Read from the activity report alone: its source as before.
    Sections3Model report;
    // No figure per form is held for this model, so the source line names the monthly activity
    // report alone, without the bracketed list of what was read from it.
    report.cold("alarms_low", 3);
    const std::string plain = joined(s3::stocks(context_of(report.model, nullptr)));
    EXPECT_NE(plain.find("*Source: DHIS2 monthly activity report, Quarter 1 2026*"), std::string::npos) << plain;
}

// More units functional than approved is a part past its whole: each of
// the two cells carries the mark, not only the sentence under the table,
// and each count names the form it was read from (here the approved count
// from the monthly activity report, the functional one from the management
// form), in the table's source and in the sentence.
TEST(EpiSections3Stocks, APartPastItsWholeIsMarkedInItsCellsWithEachForm) {
    struct Case {
        double approved, functional;
        bool marked;
    };
    // The comparison is strict: 95 functional against 70 approved is marked, 95 against 126 is
    // not, and neither is 95 against 95, since all approved units may well be working.
    for (const Case c : {Case{70, 95, true}, Case{126, 95, false}, Case{95, 95, false}}) {
        Sections3Model hand;
        hand.cold("cce_total", c.approved).cold("cce_functional", c.functional);
        // Form 0 for the approved count and, just below, form 1 for the functional one. With both
        // counts from one form, the source line and the sentence would have no two forms to tell
        // apart.
        epi_data::entry(epi_data::entry(hand.model.cold_chain_months, std::string("cce_total")),
                        std::string("Dunor"))[0]
            .set("202603", c.approved);
        epi_data::entry(epi_data::entry(hand.model.cold_chain_months, std::string("cce_functional")),
                        std::string("Dunor"))[1]
            .set("202603", c.functional);
        const Texts lines = s3::stocks(context_of(hand.model, nullptr));
        const auto rows = read_back(lines);
        ASSERT_GE(rows.size(), 3u);
        const std::string approved = corvane::legacy::epi_report::formatting::num(c.approved);
        const std::string functional = corvane::legacy::epi_report::formatting::num(c.functional);
        // The marker goes before the figure and the words after it, inside the same cell. Both
        // cells carry the mark because the comparison shows that the two counts disagree, not
        // which of them is wrong.
        EXPECT_EQ(rows[1][1], c.marked ? "{{R}}" + approved + " (to validate)" : approved) << c.approved;
        EXPECT_EQ(rows[2][1], c.marked ? "{{R}}" + functional + " (to validate)" : functional) << c.approved;
        const std::string text = joined(lines);
        EXPECT_NE(text.find("*Source: DHIS2 EPI management form (GAS-PEV), Quarter 1 2026 (functional equipment); "
                            "DHIS2 monthly activity report, Quarter 1 2026 (approved equipment); equipment: each "
                            "unit's count at its last report of the period*"),
                  std::string::npos)
            << text;
        // The counts 95 and 70 are written out here, so the sentence fits the one marked case. A
        // further marked case with other counts would need this text built from its own figures.
        EXPECT_EQ(text.find("95 units were reported functional (EPI management form (GAS-PEV)) against 70 approved "
                            "(monthly activity report): more units were reported functional than approved") !=
                      std::string::npos,
                  c.marked)
            << text;
    }
    Sections3Model french;
    // No form is recorded here and the cells are still marked, so the mark rests on the two
    // counts, 77 against 53, and not on where they were read.
    french.cold("cce_total", 53).cold("cce_functional", 77);
    const ReportLanguage fr("fr");
    const auto rows = read_back(s3::stocks(context_of(french.model, nullptr, "fr")));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1][1], "{{R}}53 (\u00e0 valider)");
    EXPECT_EQ(rows[2][1], "{{R}}77 (\u00e0 valider)");
}

TEST(EpiSections3Stocks, OneLowReadingAlone) {
    const Sections3Model hand = std::move(Sections3Model().cold("temp_min", 1.5));
    const Texts lines = s3::stocks(context_of(hand.model, nullptr));
    const auto rows = read_back(lines);
    // Six measures, all dashes.
    ASSERT_GE(rows.size(), 7u);
    // A lone temperature is enough for the table to be drawn, yet none of its six measures is a
    // temperature: they all show the dash, and the reading appears in the sentence below.
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(rows[r][1], EM) << r;
    const std::string text = joined(lines);
    // The missing highest reading is written as a dash inside the sentence. The low reading of 1.5
    // is under 2 and is enough for the out-of-range sentence, while the alarm sentence is left out
    // because neither count was given.
    EXPECT_NE(text.find("Recorded temperatures ranged from 1.5 C to \u2014 C."), std::string::npos);
    EXPECT_EQ(text.find("Temperature alarms"), std::string::npos);
    EXPECT_NE(text.find("At least one reading fell outside"), std::string::npos);
}

TEST(EpiSections3Stocks, TheSafeRangeIncludesItsEnds) {
    const struct {
        double low, high;
        bool outside;
    } cases[] = {{2, 8, false}, {1.9, 8, true}, {2, 8.1, true}};
    // Each case moves at most one end past its limit by 0.1, so a check that compared with "or
    // equal", or looked at just one end, would fail here.
    for (const auto& c : cases) {
        const Sections3Model hand = std::move(Sections3Model().cold("temp_min", c.low).cold("temp_max", c.high));
        const std::string text = joined(s3::stocks(context_of(hand.model, nullptr)));
        EXPECT_EQ(text.find("At least one reading fell outside") != std::string::npos, c.outside) << c.low << " " << c.high;
    }
}

TEST(EpiSections3Stocks, AdverseEventsOrderTotalsAndMarks) {
    const Sections3Model hand =
        std::move(Sections3Model().aefi("Penta", "mild", 2).aefi("PCV13", "mild", 1).aefi("PCV13", "severe", 3));
    const Texts lines = s3::stocks(context_of(hand.model, nullptr));
    const auto rows = read_back(lines);  // the adverse events, then the blank stock grid
    // Four rows of adverse events (header, two vaccines, total) and eight of the blank stock grid
    // (header, seven antigens), read back as one list. The indexes below therefore start in the
    // first table.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[1], (Texts{"PCV 13", "1", "{{R}}3"}));
    // Penta had no severe figure at all, so its cell is a dash and not 0. The totals skip it: mild
    // 1 + 2 = 3, severe 3. The total's severe cell carries no mark, unlike the vaccine's own.
    EXPECT_EQ(rows[2], (Texts{"Penta", "2", EM}));
    EXPECT_EQ(rows[3], (Texts{"**Total**", "3", "3"}));
    EXPECT_NE(joined(lines).find("3 severe adverse events were reported, following PCV 13."), std::string::npos);
    // Named by key, whatever the rows' order.
    const Sections3Model three = std::move(
        Sections3Model().aefi("Penta", "severe", 4).aefi("MR", "severe", 1).aefi("Malaria", "severe", 1));
    // The order is that of the keys compared byte by byte: "MR" comes before "Malaria" because a
    // capital R sorts before a small a. Penta has the most severe events, 4, and still comes last.
    EXPECT_NE(joined(s3::stocks(context_of(three.model, nullptr))).find("following MR, Malaria, Penta."),
              std::string::npos);
}

TEST(EpiSections3Stocks, AVaccineOutsideTheListShowsAnEmptyTable) {
    const Sections3Model hand =
        std::move(Sections3Model().stock("MenA", {{"received", 10}}).facility_stockout("CSI Alpha", "MenA", 4));
    const Texts lines = s3::stocks(context_of(hand.model, nullptr));
    const auto rows = read_back(lines);
    // A stock was reported, so the blank grid is not drawn, but MenA is not among the antigens
    // with a row.
    ASSERT_EQ(rows.size(), 1u);  // the header row alone
    const std::string text = joined(lines);
    EXPECT_NE(text.find("the stock-out falls most heavily on CSI Alpha (4)"), std::string::npos);
    // The scope's MenA stock holds received doses and no stock-out days, so the sentence on
    // vaccines that ran out is absent. The sentence on CSI Alpha comes from the facility's own
    // record.
    EXPECT_EQ(text.find("ran out at some point"), std::string::npos);
    EXPECT_NE(text.find("*Source: DHIS2 monthly activity report, Quarter 1 2026*"), std::string::npos);
}

// The stock-out total counts every vaccine the stock section holds, as the
// facilities' figures below it (and the regional report's figure for the
// district) do: MenA, which has no row, is counted and named in both.
TEST(EpiSections3Stocks, TheStockOutTotalCountsTheVaccinesTheFacilitiesDo) {
    // The scope's days, 6 + 2 = 8, equal the facilities', 6 at CSI Alpha and 2 at CSI Beta. If
    // MenA were dropped from the first sentence it would say 6 while the second still added up to
    // 8.
    const Sections3Model hand = std::move(Sections3Model()
                                              .stock("Penta", {{"stockout_days", 6}})
                                              .stock("MenA", {{"stockout_days", 2}})
                                              .facility_stockout("CSI Alpha", "Penta", 6)
                                              .facility_stockout("CSI Beta", "MenA", 2));
    struct Case {
        const char* lang;
        std::string total;
        std::string units;
    };
    const std::vector<Case> cases{
        {"en",
         "2 vaccines ran out at some point, 8 facility-days of stock-out summed across 3 months and every facility (2 "
         "of them MenA, which no row above shows). The longest were Penta (6), MenA (2). ",
         "Summed across vaccines, MenA included, the stock-out falls most heavily on CSI Alpha (6), CSI Beta (2), in "
         "vaccine-days."},
        {"fr",
         "2 vaccins ont connu une rupture, soit 8 jours-formation de rupture sur 3 mois (dont 2 de MenA, qu'aucune "
         "ligne ci-dessus ne montre). Les plus longues : Penta (6), MenA (2). ",
         "Cumul\u00e9es sur les vaccins, MenA compris, les ruptures p\u00e8sent surtout sur CSI Alpha (6), CSI Beta (2), en "
         "jours-vaccin."},
    };
    for (const auto& c : cases) {
        ReportLanguage language(c.lang);
        const std::string text = joined(s3::stocks(context_of(hand.model, nullptr, c.lang)));
        // The leading newline requires the sentence to open its line, so nothing can be written
        // before the total. The expected text ends in a space because the line goes on after it.
        EXPECT_NE(text.find("\n" + c.total), std::string::npos) << c.lang << "\n" << text;
        EXPECT_NE(text.find("\n" + c.units), std::string::npos) << c.lang << "\n" << text;
    }
}

// The French adverse-event table names the malaria vaccine as the other
// French tables do; the English one keeps its label.
TEST(EpiSections3Stocks, TheMalariaVaccineRowIsNamedInTheReportLanguage) {
    // With 5 cases against 1 for BCG, the malaria row is the first under the header, which is
    // where the loop looks for its label.
    const Sections3Model hand = std::move(Sections3Model().aefi("Malaria", "mild", 5).aefi("BCG", "mild", 1));
    for (const auto& [lang, label] : {std::pair{"en", "Malaria"}, std::pair{"fr", "Vaccin antipaludique (VAP)"}}) {
        ReportLanguage language(lang);
        const auto rows = read_back(s3::stocks(context_of(hand.model, nullptr, lang)));
        ASSERT_GE(rows.size(), 2u) << lang;
        EXPECT_EQ(rows[1], (Texts{label, "5", EM})) << lang;
    }
}

// ---------------------------------------------------------------- sections 6 and 7

TEST(EpiSections3Grids, FourteenAndElevenLinesWithTheTwoYears) {
    // A month, a quarter, a half-year, a year and a range across the new year. All five end in
    // 2026, so the headings read 2025 and 2026 even for the range that starts in November 2025:
    // the years follow the end of the period.
    for (const char* period : {"202602", "2026Q1", "2026S1", "2026", "202511-202602"}) {
        const Sections3Model hand(period);
        const auto ctx = context_of(hand.model, nullptr);
        const Texts six = s3::surveillance(ctx);
        const Texts seven = s3::outbreak(ctx);
        ASSERT_EQ(six.size(), 14u) << period;
        ASSERT_EQ(seven.size(), 11u) << period;
        const auto rows = read_back(six);
        EXPECT_EQ(rows[0][1], "Cases 2025") << period;
        EXPECT_EQ(rows[0][2], "Cases 2026") << period;
        // Starts at 1 both ways to pass over the header row and the first column of names.
        // Whatever remains is left for the reader to fill in by hand, so each cell has to be a
        // dash.
        for (std::size_t r = 1; r < rows.size(); ++r)
            for (std::size_t c = 1; c < rows[r].size(); ++c) EXPECT_EQ(rows[r][c], EM);
        EXPECT_EQ(read_back(seven)[1], (Texts{EM, EM, EM, EM}));
    }
}

TEST(EpiSections3Grids, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        corvane::testing::epi::sections2::GoldenCases page;
        for (const char* period : {"2026Q1", "202511-202602"}) {
            const Sections3Model hand(period);
            const auto ctx = context_of(hand.model, nullptr, lang);
            page.add(period, s3::surveillance(ctx));
            page.add(period, s3::outbreak(ctx));
        }
        expect_golden(page.text, std::string("sections3_grids_") + lang + ".md");
    }
}

// ---------------------------------------------------------------- findings items

namespace {

// Each facility of the model reports in every month of the quarter (a
// HepB 0 dose, of no contact), so the reporting rule stays silent.
void every_month_reported(Sections3Model& hand) {
    // Call this after the last facility has been added, since one added later would miss months
    // and bring in a completeness item. The dose goes to facilities the model already names, so
    // the names looped over do not change on the way.
    for (const auto& name : hand.model.facility_names())
        for (const char* month : {"202601", "202602", "202603"}) hand.dose(name, month, "HepB0", 1);
}

// The quarter's Penta 1, Penta 3, MR 1 and BCG at these coverages of a
// target of 1,000 (prorated from 4,000 a year).
Sections3Model coverages(double penta1, double penta3, double mr1, double bcg) {
    Sections3Model hand;
    // With a target of 1,000, one percent is 10 doses: 90 gives 900 and 89.99 gives 899.9. Such
    // fractions of a dose are wanted here, to come close to a limit. Penta 1 and Penta 3 feed the
    // dropout rule too, so keep Penta 3 near or above Penta 1 when that rule should stay silent.
    hand.total("Penta1", penta1 * 10).total("Penta3", penta3 * 10).total("MR1", mr1 * 10).total("BCG", bcg * 10);
    return hand;
}
const targets::Targets& year_targets() {
    // Static, because collected takes its address as a default argument and the pointer has to
    // stay valid for the whole call.
    static const targets::Targets t = scope_targets({{"surviving_infants", 4000}, {"live_births", 4000}});
    return t;
}

Items collected(const epi_data::Model& model, const quality::Findings* found = nullptr,
                const targets::Targets* t = &year_targets(), const char* lang = "en") {
    // Without targets no coverage item can arise, and without the review's findings none of its
    // three lists can. The tests pass a null pointer to silence the rules they are not about. The
    // items are returned by value, so a test may pass the model of a temporary.
    auto ctx = context_of(model, t, lang);
    ctx.findings = found;
    return s3::collect_findings(ctx);
}

Texts kinds(const Items& items) {
    Texts out;
    for (const auto& i : items) out.push_back(i.kind);
    return out;
}

}  // namespace

TEST(EpiSections3Findings, CoverageLimitsAreStrict) {
    const struct {
        double coverage;
        const char* kind;
    } cases[] = {{110.0, nullptr}, {110.01, "coverage_high"}, {90.0, nullptr}, {89.99, "coverage_low"}};
    for (const auto& c : cases) {
        // The other three antigens stay at 100%, which silences both coverage rules and the
        // dropout, so any item must come from BCG. With no OPV 0 beside it, the birth contact has
        // nothing to compare.
        const Items items = collected(coverages(100, 100, 100, c.coverage).model);
        if (c.kind == nullptr) {
            EXPECT_TRUE(items.empty()) << c.coverage;
            continue;
        }
        ASSERT_EQ(items.size(), 1u) << c.coverage;
        EXPECT_EQ(items[0].kind, c.kind);
    }
    const Items high = collected(coverages(100, 100, 100, 110.01).model);
    // 110.01 is above the limit and prints as 110.0%, and 89.99 is below it and prints as 90.0%.
    // The limit is thus held against the unrounded figure; comparing the printed one would lose
    // both items.
    EXPECT_EQ(high[0].problem, "BCG coverage is 110.0%, above a credible range");
    EXPECT_EQ(high[0].who, "EPI Unit and data manager");
    const Items low = collected(coverages(100, 100, 100, 89.99).model);
    EXPECT_EQ(low[0].problem, "BCG coverage is 90.0%, below the 90% objective");
}

TEST(EpiSections3Findings, TheLowCoveragesShareOneCatchUpAction) {
    // Penta 3 is above Penta 1 here, so the dropout is negative and adds no item.
    const Items items = collected(coverages(85, 95, 80, 100).model);
    ASSERT_EQ(kinds(items), (Texts{"coverage_low", "coverage_low"}));
    EXPECT_EQ(items[0].problem, "Penta 1 coverage is 85.0%, below the 90% objective");
    EXPECT_EQ(items[1].problem, "MR 1 coverage is 80.0%, below the 90% objective");
    // The shared action lists the antigens in the order of their items and not by size: MR 1 is
    // the lower at 80% and comes second. The text has to be made once the last low coverage is
    // known, as the first item already names both.
    const std::string action =
        "Plan catch-up sessions in the lowest health areas and review the microplan for Penta 1, MR 1";
    EXPECT_EQ(items[0].action, action);
    EXPECT_EQ(items[1].action, action);
    EXPECT_EQ(items[0].who, "District EPI focal point");
    // French: the catch-up action, and the percent with its own space.
    ReportLanguage language("fr");
    const Items fr = collected(coverages(85, 95, 80, 100).model, nullptr, &year_targets(), "fr");
    EXPECT_EQ(fr[0].problem, "la couverture Penta 1 est de 85,0\u202f%, sous l'objectif de 90 %");
    EXPECT_EQ(fr[1].action, "Planifier des s\u00e9ances de rattrapage dans les aires les plus faibles et revoir le "
                            "microplan pour Penta 1, MR 1");
}

TEST(EpiSections3Findings, AnAntigenWithoutTargetIsNamedNowhere) {
    // BCG is measured against live births, which are 0 here. Its 500 doses give no coverage, so it
    // counts neither as low nor in the catch-up action, while the three antigens measured on
    // infants stay at 100%.
    const targets::Targets infants_only = scope_targets({{"surviving_infants", 4000}, {"live_births", 0}});
    const Items items = collected(coverages(100, 100, 100, 50).model, nullptr, &infants_only);
    EXPECT_TRUE(items.empty());
}

TEST(EpiSections3Findings, DropoutAboveItsLimit) {
    // Out of 1,000 Penta 1 doses, 930 Penta 3 is a dropout of exactly 7.0%, which is not above the
    // limit. 928 gives 7.2% and an item. 1,100 gives -10%, and a negative dropout is no finding.
    const struct {
        double penta3;
        bool item;
    } cases[] = {{930, false}, {928, true}, {1100, false}};
    for (const auto& c : cases) {
        Sections3Model hand;
        hand.total("Penta1", 1000).total("Penta3", c.penta3);
        const Items items = collected(hand.model, nullptr, nullptr);
        ASSERT_EQ(items.size(), c.item ? 1u : 0u) << c.penta3;
        if (c.item) {
            EXPECT_EQ(items[0].problem, "Penta 1 to Penta 3 dropout is 7.2%, above the 7% limit");
            EXPECT_EQ(items[0].who, "Health area heads");
        }
    }
}

TEST(EpiSections3Findings, CompletenessOfTheFacilityTable) {
    // Ten facilities; nine report in January, all ten in February, eight in March.
    Sections3Model hand;
    for (int f = 1; f <= 10; ++f) {
        // Adding 10 gives names of equal length, CSI F11 to CSI F20, so sorting them as text keeps
        // their numeric order.
        const std::string name = "CSI F" + std::to_string(f + 10);
        hand.dose(name, "202602", "BCG", 1);
        // January has 9 of 10 facilities, exactly 90%, and is not reported because the limit is
        // strict. March has 8 of 10, which is the 80% in the expected text. BCG alone gives no
        // second antigen to compare, so the consistency rule stays silent.
        if (f <= 9) hand.dose(name, "202601", "BCG", 1);
        if (f <= 8) hand.dose(name, "202603", "BCG", 1);
    }
    // A data-set month below 90 is not consulted while the facility table has months.
    epi_data::entry(hand.model.completeness, "dsOther").set("202601", 50.0);
    Items items = collected(hand.model, nullptr, nullptr);
    ASSERT_EQ(kinds(items), (Texts{"completeness"}));
    EXPECT_EQ(items[0].problem, "On the monthly facility table, reporting completeness was below 90% in March 2026 (80%)");
    EXPECT_EQ(items[0].action, "Obtain the outstanding monthly returns and record the reason each was late");
    ReportLanguage language("fr");
    items = collected(hand.model, nullptr, nullptr, "fr");
    EXPECT_EQ(items[0].problem,
              "dans le tableau mensuel des formations, la compl\u00e9tude est inf\u00e9rieure \u00e0 90 % en mars 2026 "
              "(80\u202f%)");
}

TEST(EpiSections3Findings, CompletenessOfTheDataSetsWithoutVaccinatingFacilities) {
    Sections3Model hand;
    auto& rma3 = epi_data::entry(hand.model.completeness, corvane::legacy::epi_report::epi_config::dataset_uid("rma_iii"));
    // Entered before January on purpose: the expected text lists the months in calendar order.
    // 85.25 is exact in binary and reads 85.2% because the tie rounds to the even digit.
    rma3.set("202602", 85.25);
    rma3.set("202601", 70.0);
    rma3.set("202603", 95.0);
    // A data set the configuration does not know is still reported, under its own identifier and
    // after the known ones. The rates of the set above are complete by now, so its reference is
    // not used again once this entry is added.
    epi_data::entry(hand.model.completeness, "aaUnknown01").set("202601", 10.0);
    auto& rma1 = epi_data::entry(hand.model.completeness, corvane::legacy::epi_report::epi_config::dataset_uid("rma_i"));
    // Below 90 as it stands, though it prints as 90.0%. As with the coverages, the unrounded rate
    // decides.
    rma1.set("202603", 89.96);
    const Items items = collected(hand.model, nullptr, nullptr);
    ASSERT_EQ(kinds(items), (Texts{"completeness"}));
    EXPECT_EQ(items[0].problem,
              "The reporting rate was below 90% for RMA I March 2026 (90.0%), RMA III January 2026 (70.0%), RMA III "
              "February 2026 (85.2%), aaUnknown01 January 2026 (10.0%)");
}

TEST(EpiSections3Findings, ConsistencyAtScopeFacilityOrBoth) {
    // Scope only: the district's 6-week totals, no facility rows.
    {
        Sections3Model hand;
        // OPV 1 is given as 0 and not left out. A zero takes part in the comparison, (1000 - 0) /
        // 1000 = 100%, whereas an antigen without a figure does not, as the tests that set Penta 1
        // without its companions show.
        hand.total("Penta1", 1000).total("PCV1", 1000).total("Rota1", 1000).total("OPV1", 0);
        const Items items = collected(hand.model, nullptr, nullptr);
        ASSERT_EQ(kinds(items), (Texts{"consistency"}));
        EXPECT_EQ(items[0].problem,
                  "across the district, antigens given at the 6-week contact differ by 100.0%. OPV 1 is the lower count");
        EXPECT_EQ(items[0].action,
                  "Open the tally and register for the 6-week contact. Where OPV 1 was given and not recorded, enter "
                  "those doses. Where OPV 1 was out of stock or not offered, record that and plan the missed doses");
    }
    // Facility only: the totals agree, one facility's do not.
    {
        Sections3Model hand;
        hand.total("Penta1", 100).total("PCV1", 100).total("Rota1", 100).total("OPV1", 100);
        // The gaps at the facilities are (50 - 40) / 50 = 20% for CSI b and CSI A, and (50 - 30) /
        // 50 = 40% for CSI c. CSI c is entered last and is still the one named.
        hand.dose("CSI b", "202601", "Penta1", 50).dose("CSI b", "202601", "Rota1", 40);
        hand.dose("CSI A", "202601", "Penta1", 50).dose("CSI A", "202601", "Rota1", 40);
        hand.dose("CSI c", "202601", "Penta1", 50).dose("CSI c", "202601", "Rota1", 30);
        // The doses above are all from January, so without this call the other two months would
        // add a completeness item to the list.
        every_month_reported(hand);
        const Items items = collected(hand.model, nullptr, nullptr);
        ASSERT_EQ(kinds(items), (Texts{"consistency"}));
        EXPECT_EQ(items[0].problem, "at the 6-week contact, the widest gap is CSI c (40%); Rota 1 is the lower count");
        EXPECT_EQ(items[0].action.substr(0, 48), "At CSI c, open the tally and register for the 6-");
        EXPECT_EQ(items[0].who, "Health area heads");
    }
    // Both: the facility clause keeps its capital; a tie goes to the
    // earlier facility in case-folded order.
    {
        Sections3Model hand;
        // The district's gap is (100 - 80) / 100 = 20%, the same as that of both facilities. CSI b
        // is entered before CSI A, so the tie is not settled by the order of entry.
        hand.total("BCG", 100).total("OPV0", 80);
        hand.dose("CSI b", "202601", "BCG", 50).dose("CSI b", "202601", "OPV0", 40);
        hand.dose("CSI A", "202601", "BCG", 50).dose("CSI A", "202601", "OPV0", 40);
        every_month_reported(hand);
        ReportLanguage language("fr");
        const Items items = collected(hand.model, nullptr, nullptr, "fr");
        ASSERT_EQ(kinds(items), (Texts{"consistency"}));
        EXPECT_EQ(items[0].problem,
                  "sur l'ensemble du district, les antig\u00e8nes administr\u00e9s au contact de la naissance "
                  "diff\u00e8rent de 20,0\u202f%. L'\u00e9cart le plus large est CSI A (20 %) ; OPV 0 est l'effectif le "
                  "plus bas");
        // Although the problem names the district as well, the action sends the reader to the one
        // facility with the widest gap, where the register can be opened.
        EXPECT_EQ(items[0].action,
                  "\u00c0 CSI A, ouvrir le pointage et le registre du contact de la naissance. L\u00e0 o\u00f9 OPV 0 a "
                  "\u00e9t\u00e9 administr\u00e9 sans \u00eatre enregistr\u00e9, saisir ces doses. L\u00e0 o\u00f9 OPV 0 "
                  "\u00e9tait en rupture ou n'a pas \u00e9t\u00e9 propos\u00e9, consigner le manque et planifier les "
                  "doses manquantes");
    }
}

TEST(EpiSections3Findings, AreasCountedAndTheWorstNamed) {
    const Sections3Model hand;
    // The review's findings are written by hand and the model stays empty, so the three items can
    // come from these lists alone.
    quality::Findings found;
    found.no_denominator = {"AS One"};
    // AS Top and AS Later share the highest value, 180, and the first of them in the list is
    // named. AS Low comes before both, so taking simply the first entry would fail.
    found.implausible = {{"AS Low", 160.0, 10}, {"AS Top", 180.0, 10}, {"AS Later", 180.0, 10}};
    found.missing_months = {"202602", "202603"};
    Items items = collected(hand.model, &found, nullptr);
    ASSERT_EQ(kinds(items), (Texts{"no_denominator", "implausible", "missing_months"}));
    EXPECT_EQ(items[0].problem, "1 health area reported doses with no target in the selected source");
    EXPECT_EQ(items[1].problem, "3 health areas show Penta 1 at or above 150%, highest AS Top at 180.0%");
    EXPECT_EQ(items[2].problem, "no data at all was returned for February 2026, March 2026");
    EXPECT_EQ(items[0].who, "Regional EPI Unit");
    found.no_denominator = {"AS One", "AS Two"};
    // Leaves AS Low alone, while the areas without a target go from one to two just above. Each of
    // the two sentences is thus seen in the singular in one language and in the plural in the
    // other.
    found.implausible.resize(1);
    ReportLanguage language("fr");
    items = collected(hand.model, &found, nullptr, "fr");
    EXPECT_EQ(items[0].problem, "2 aires de sant\u00e9 ont rapport\u00e9 des doses sans cible dans la source retenue");
    EXPECT_EQ(items[1].problem,
              "1 aire de sant\u00e9 pr\u00e9sente un Penta 1 \u00e0 150 % ou au-dessus, la plus \u00e9lev\u00e9e "
              "\u00e9tant AS Low \u00e0 160,0\u202f%");
}

namespace {

// Every rule at once: four coverages, the dropout, completeness, five
// contacts, and the three lists of the data-quality review.
Sections3Model every_kind() {
    Sections3Model hand;
    // Against year_targets, 1,000 for the quarter, these are 120%, 80%, 50% and 150%: two
    // coverages too high and two too low. The dropout is (1200 - 800) / 1200, about 33%.
    hand.total("Penta1", 1200).total("Penta3", 800).total("MR1", 500).total("BCG", 1500);
    // Each contact gets one clearly lower count: OPV 0 against BCG, OPV 1 against Penta 1, PCV 2
    // against Penta 2, PCV 3 against Penta 3, and YF against MR 1. That makes the five consistency
    // items.
    hand.total("OPV0", 100).total("PCV1", 1200).total("Rota1", 1200).total("OPV1", 600);
    hand.total("Penta2", 1000).total("PCV2", 500).total("PCV3", 400);
    hand.total("YF", 250);
    // Ten facilities at 150 doses make up the scope's 1,500 BCG. They report in February alone,
    // which brings in the completeness item for the other months.
    for (int f = 1; f <= 10; ++f) hand.dose("CSI F" + std::to_string(f + 10), "202602", "BCG", 150);
    return hand;
}

}  // namespace

TEST(EpiSections3Findings, EveryKindAtOnceAndNone) {
    quality::Findings found;
    found.no_denominator = {"AS One"};
    found.implausible = {{"AS Top", 180.0, 10}};
    found.missing_months = {"202601", "202603"};
    const Items items = collected(every_kind().model, &found);
    // The order is part of what is checked: the coverages by antigen and not by kind, then
    // dropout, completeness, the contacts, and last the review's lists. Recommendations and action
    // plan follow the order of the items.
    EXPECT_EQ(kinds(items), (Texts{"coverage_high", "coverage_low", "coverage_low", "coverage_high", "dropout",
                                   "completeness", "consistency", "consistency", "consistency", "consistency",
                                   "consistency", "no_denominator", "implausible", "missing_months"}));
    // The targets are given here but no dose is. A coverage without doses is absent and not 0%, so
    // it does not count as low.
    EXPECT_TRUE(collected(Sections3Model().model).empty());
}

// A counted dose cell below zero or of no number: no item is drawn from a
// figure built on it, the items that leave it out say so, and the last
// item names the cell; the conclusion's sentences read "To validate".
TEST(EpiSections3Findings, NothingIsDrawnFromADoseCellToValidate) {
    const std::string clause = " (Penta 1 reads \"To validate\" and is left out)";
    const struct {
        const char* antigen;
        double value;
        const char* text;
        Texts kinds;
        const char* named;
    } cases[] = {
        {"Penta1", -5000, "",
         {"coverage_low", "coverage_low", "coverage_high", "completeness", "consistency", "consistency", "consistency",
          "consistency", "consistency", "no_denominator", "implausible", "missing_months", "dose_to_validate"},
         "Penta 1 at CSI F11 in February 2026 (-5,000) is no count of doses"},
        // Without BCG the birth contact holds one count alone: no item.
        {"BCG", 0, "nan",
         {"coverage_high", "coverage_low", "coverage_low", "dropout", "completeness", "consistency", "consistency",
          "consistency", "consistency", "no_denominator", "implausible", "missing_months", "dose_to_validate"},
         "BCG at CSI F11 in February 2026 (sent as \"nan\") is no count of doses"},
    };
    for (const auto& c : cases) {
        Sections3Model hand = every_kind();
        // The total stays at its plain value, 1,200 for Penta 1: listing the cell is what marks
        // the figures built on it. When a text is given, as with "nan", the item quotes that text
        // and the number is not shown.
        hand.model.doses_below_zero.push_back({"CSI F11", c.antigen, "202602", c.value, c.text});
        // Puts the facility in an area that the review does not list below. The item on
        // implausible areas counts AS Low and still has to say that AS Top was left out.
        hand.model.facility_area.set("CSI F11", "AS Top");
        quality::Findings found;
        found.no_denominator = {"AS One"};
        found.implausible = {{"AS Low", 180.0, 10}};
        found.missing_months = {"202601", "202603"};
        const Items items = collected(hand.model, &found);
        // With Penta 1 marked, its coverage and the dropout go, while the 6-week contact still has
        // three other antigens to compare, so five consistency items remain. With BCG marked, its
        // coverage goes and so does the birth contact, which leaves four.
        EXPECT_EQ(kinds(items), c.kinds) << c.antigen;
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back().problem,
                  std::string(c.named) + ": the figures built on it read \"To validate\" and no finding is drawn from them");
        EXPECT_EQ(items.back().action,
                  "Have the unit correct the monthly report behind each figure reading \"To validate\", then read "
                  "those figures again");
        // Turns the model's key into the label used in the texts, for the two antigens of the
        // cases. Another antigen added above would need its own label here.
        const std::string label = c.antigen == std::string("BCG") ? "BCG" : "Penta 1";
        for (const auto& i : items) {
            EXPECT_EQ(i.problem.find(label + " coverage"), std::string::npos) << i.problem;
            if (i.kind == "coverage_low")
                EXPECT_NE(i.action.find("(" + label + " reads \"To validate\" and is left out)"), std::string::npos)
                    << i.action;
            if (i.kind == "implausible" && label == "Penta 1")
                EXPECT_NE(i.problem.find("(Penta 1 of AS Top reads \"To validate\" and is left out)"),
                          std::string::npos)
                    << i.problem;
        }
    }
    // The 6-week contact leaves Penta 1 out of its comparison, and says so
    // in what it observes and in the action.
    Sections3Model hand = every_kind();
    hand.model.doses_below_zero.push_back({"CSI F11", "Penta1", "202602", -5000, ""});
    const Items items = collected(hand.model);
    const auto six = std::find_if(items.begin(), items.end(), [](const s3::FindingItem& i) {
        return i.kind == "consistency" && i.problem.find("6-week") != std::string::npos;
    });
    // Checked before the iterator is used, since reading through the end iterator is undefined.
    ASSERT_NE(six, items.end());
    EXPECT_TRUE(six->problem.ends_with(clause)) << six->problem;
    EXPECT_TRUE(six->action.ends_with(clause)) << six->action;
}

TEST(EpiSections3Closing, AConclusionFigureOverADoseCellToValidateIsNotRead) {
    Sections3Model hand;
    // -3,900 is what the 1,100 Penta 3 doses of a sound quarter become with a cell of -5,000 in
    // the sum. The expected text shows neither the number nor a coverage drawn from it.
    hand.total("Penta1", 1234).total("Penta3", -3900).total("MR2", 300);
    hand.model.doses_below_zero.push_back({"CSI F11", "Penta3", "202602", -5000, ""});
    hand.model.doses_below_zero.push_back({"CSI F11", "MR2", "202602", 0, "nan"});
    // For the quarter these become 1,300 infants and 400 children. Live births are 0, so no
    // sentence on BCG is expected. The Penta 1 coverage is still worked out: 1,234 / 1,300 =
    // 94.9%.
    const targets::Targets t =
        scope_targets({{"surviving_infants", 5200}, {"children_12_23m", 1600}, {"live_births", 0}});
    const Texts lines = s3::conclusion(context_of(hand.model, &t), {});
    EXPECT_EQ(lines, (Texts{"## 8. Conclusion", "",
                            "In Quarter 1 2026, Dunor Health District recorded 1,234 Penta 1 doses and Penta 3 doses "
                            "reading \"To validate\" against a target of 1,300 surviving infants.",
                            "", "That is a Penta 1 coverage of 94.9% and a Penta 3 coverage reading \"To validate\", "
                                "against an objective of 90%.",
                            "", "MR 2 reads \"To validate\".", "",
                            "No indicator in this review fell outside its acceptable range.", ""}));
}

TEST(EpiSections3Findings, TheRegionKeepsTheDistrictWording) {
    Sections3Model hand("2026Q1", "REGION");
    hand.total("Penta1", 1000).total("PCV1", 1000).total("Rota1", 1000).total("OPV1", 0);
    const Items items = collected(hand.model, nullptr, nullptr);
    ASSERT_EQ(items.size(), 1u);
    // Searching backwards from position 0 can match at the very start alone, so this checks the
    // opening words without fixing the rest of the sentence.
    EXPECT_EQ(items[0].problem.rfind("across the district, ", 0), 0u);
}

// ---------------------------------------------------------------- sections 8 to 10

TEST(EpiSections3Closing, EmptyListLineCounts) {
    const Sections3Model hand;
    const auto ctx = context_of(hand.model, nullptr);
    EXPECT_EQ(s3::recommendations(ctx, {}).size(), 4u);
    const Texts plan = s3::action_plan(ctx, {});
    // An empty list still gives one row of dashes to fill in. Three items take the place of that
    // row, hence two lines more, 13, and the repeated action "Same" is not merged here.
    ASSERT_EQ(plan.size(), 11u);
    EXPECT_EQ(read_back(plan)[1], (Texts{EM, EM, EM, EM, EM, EM}));
    const Items three{item("a", "Same"), item("b", "Same", "Other"), item("c", "Later")};
    EXPECT_EQ(s3::action_plan(ctx, three).size(), 13u);
}

// A target population is a number of people: the conclusion writes it
// whole, as the tables do (9,471 live births a year, 2,367.75 a quarter,
// read 2,368).
TEST(EpiSections3Closing, ConclusionCohortsAreWholePeople) {
    Sections3Model hand;
    // 1,624 / 2,367.75 gives 68.6%. The rounding to 2,368 concerns the number as written.
    hand.total("BCG", 1624);
    const targets::Targets t = scope_targets({{"surviving_infants", 8840}, {"live_births", 9471}});
    const std::string text = joined(s3::conclusion(context_of(hand.model, &t), {}));
    EXPECT_NE(text.find("BCG is 68.6% (1,624 of 2,368 live births)"), std::string::npos) << text;
    const ReportLanguage fr("fr");
    const std::string french = joined(s3::conclusion(context_of(hand.model, &t, "fr"), {}));
    EXPECT_NE(french.find("BCG est \u00e0 68,6\u202f% (1\u202f624 sur 2\u202f368 naissances vivantes)"), std::string::npos)
        << french;
}

TEST(EpiSections3Closing, RepeatedActionsOnceInNineEveryRowInTen) {
    const Sections3Model hand;
    const auto ctx = context_of(hand.model, nullptr);
    // Five items with four different actions. Section 9 drops a repeat when the text is exactly
    // the same, so "later" and "Later " with its trailing space each keep a line.
    const Items items{item("first", "Same"), item("second", "Same", "Other"), item("third", "Later"),
                      item("fourth", "later"), item("fifth", "Later ")};
    const Texts nine = s3::recommendations(ctx, items);
    // The kept line names the person of the first item with that action, so "Other" does not
    // appear. The numbers run over the kept lines, without a gap where the repeat was dropped.
    EXPECT_EQ(nine, (Texts{"## 9. Recommendations", "", "1. Same \u2014 *Data manager*.", "2. Later \u2014 *Data manager*.",
                           "3. later \u2014 *Data manager*.", "4. Later  \u2014 *Data manager*.", ""}));
    const auto rows = read_back(s3::action_plan(ctx, items));
    ASSERT_EQ(rows.size(), 6u);
    // The problem is given in small letters and opens its cell with a capital. The second item
    // keeps its own row because its problem and its person differ, even though its action is the
    // same.
    EXPECT_EQ(rows[1], (Texts{"First", EM, "Same", "Data manager", EM, EM}));
    EXPECT_EQ(rows[2], (Texts{"Second", EM, "Same", "Other", EM, EM}));
}

TEST(EpiSections3Closing, ConclusionSentences) {
    Sections3Model hand;
    hand.total("Penta1", 1234).total("Penta3", 1100).total("MR2", 300);
    const targets::Targets t =
        scope_targets({{"surviving_infants", 5200}, {"children_12_23m", 1600}, {"live_births", 0}});
    // The item list is passed in empty, and the closing sentence is read from that list. This is
    // why it says that nothing fell outside its range although the Penta 3 coverage, 1,100 / 1,300
    // = 84.6%, is below the objective.
    const Texts lines = s3::conclusion(context_of(hand.model, &t), {});
    EXPECT_EQ(lines, (Texts{"## 8. Conclusion", "",
                            "In Quarter 1 2026, Dunor Health District recorded 1,234 Penta 1 doses and 1,100 Penta 3 "
                            "doses against a target of 1,300 surviving infants.",
                            "", "That is a Penta 1 coverage of 94.9% and a Penta 3 coverage of 84.6%, against an "
                                "objective of 90%.",
                            "", "MR 2 is 75.0% (300 of 400 children aged 12 to 23 months).", "",
                            "No indicator in this review fell outside its acceptable range.", ""}));
}

TEST(EpiSections3Closing, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        corvane::testing::epi::sections2::GoldenCases page;
        quality::Findings found;
        found.no_denominator = {"AS One"};
        found.implausible = {{"AS Top", 180.0, 10}};
        found.missing_months = {"202601", "202603"};
        Sections3Model full = every_kind();
        // The helper leaves the absent months unset, so they are written here to match the missing
        // months of the findings.
        full.model.months_absent = {"202601", "202603"};
        const targets::Targets t = scope_targets(
            {{"surviving_infants", 4000}, {"live_births", 4000}, {"children_12_23m", 1600}});
        auto ctx = context_of(full.model, &t, lang);
        // The context holds a pointer, so the findings have to outlive its use. They are declared
        // in the same loop body, before it.
        ctx.findings = &found;
        const Items items = s3::collect_findings(ctx);
        page.add("every kind", s3::conclusion(ctx, items));
        page.add("every kind", s3::recommendations(ctx, items));
        page.add("every kind", s3::action_plan(ctx, items));
        // The counterpart with no doses, no targets and no items, so that the golden page also
        // fixes what the three sections write when there is nothing to tell.
        Sections3Model bare;
        const auto empty_ctx = context_of(bare.model, nullptr, lang);
        page.add("nothing", s3::conclusion(empty_ctx, {}));
        page.add("nothing", s3::recommendations(empty_ctx, {}));
        page.add("nothing", s3::action_plan(empty_ctx, {}));
        expect_golden(page.text, std::string("sections3_closing_") + lang + ".md");
    }
}

// ---------------------------------------------------------------- the small deployment

namespace {

class EpiSections3Deployment : public corvane::testing::epi::report::EpiReportDeployment {};

}  // namespace

// Sections 5 to 10 of Dunor's quarter as the driver builds them: the model
// from the import, the microplan's denominators, the review's findings. The
// small exports carry no cold chain, adverse event or stock line.
TEST_F(EpiSections3Deployment, TheQuarterGolden) {
    // Runs before the import and before the targets are loaded, as both work on what the
    // deployment holds by then.
    usual_workbook();
    const auto cache = import_all();
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        // Built anew for each language, within its setting, from the one import above. The order
        // below matters too: the review needs the model and the targets, and the items need the
        // review's findings in the context.
        const epi_data::Model model = epi_data::build(cache, "Dunor", "2026Q1");
        const targets::Targets t = targets::load(targets::MICROPLAN, "Dunor", "2026");
        const quality::Findings found = quality::assess(model, t);
        auto ctx = context_of(model, &t, lang);
        ctx.findings = &found;
        Texts lines = s3::stocks(ctx);
        // Two loops because the signatures differ: sections 6 and 7 read the context alone, while
        // 8 to 10 also take the items. The list returned by the call lives as long as the inner
        // loop, so its lines can be moved out.
        for (auto* section : {&s3::surveillance, &s3::outbreak})
            for (auto& line : (*section)(ctx)) lines.push_back(std::move(line));
        const Items items = s3::collect_findings(ctx);
        for (auto* section : {&s3::conclusion, &s3::recommendations, &s3::action_plan})
            for (auto& line : (*section)(ctx, items)) lines.push_back(std::move(line));
        expect_golden(joined(lines), std::string("sections3_dunor_") + lang + ".md");
    }
}
