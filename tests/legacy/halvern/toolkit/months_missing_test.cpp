// The months a facility's figure lacks: the facilities that report a line
// in the year up to the period's end, the months of the period whose
// document holds none of their values on it, and the note a ranking adds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace t = corvane::testing;
namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
using corvane::base::Regex;
using t::entry;
using t::Json;

namespace {

const std::string PENTA3 = "RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)";
const std::string CONS = "RMA2026_2.1_1.Nombre total de consultations";

class MissingMonths : public t::ReportTree {
protected:
    // One month's district document: each facility's Penta 3 doses, and a
    // consultation count for every facility named in `others`.
    void month(const std::string& code, const std::vector<std::pair<std::string, double>>& doses,
               const std::vector<std::pair<std::string, double>>& others = {}) const {
        std::vector<Json> entries;
        if (!doses.empty()) entries.push_back(entry(PENTA3, "default", 0, doses));
        if (!others.empty()) entries.push_back(entry(CONS, "default", 0, others));
        put_doc(code, "District_Dunor", t::document("District Dunor", entries, code));
    }
};

}  // namespace

TEST_F(MissingMonths, AMonthAReportingFacilitySentNothingOnTheLinesIsNamed) {
    // Abusa sends every month; Borlo sends January only, with consultations
    // in February; Kelba sends no dose all year (it does not vaccinate);
    // March has no document at all in the year of 202604.
    month("202601", {{"Abusa", 10}, {"Borlo", 5}});
    month("202602", {{"Abusa", 12}}, {{"Borlo", 40}, {"Kelba", 20}});
    month("202603", {{"Abusa", 9}, {"Borlo", 0}});
    month("202604", {{"Abusa", 11}});
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    struct Case {
        std::string period;
        std::vector<std::string> months;
        std::map<std::string, std::vector<std::string>> lacking;
        std::vector<std::string> reporting;
    };
    const std::vector<Case> cases = {
        // A recorded 0 is a figure sent.
        {"2026Q1", {"202601", "202602", "202603"}, {{"Borlo", {"202602"}}}, {"Abusa", "Borlo"}},
        // A month's period reads the months before it to know who reports.
        {"202604", {"202604"}, {{"Borlo", {"202604"}}}, {"Abusa", "Borlo"}},
        {"202601", {"202601"}, {}, {"Abusa", "Borlo"}},
        {"2026Q2", {"202604"}, {{"Borlo", {"202604"}}}, {"Abusa", "Borlo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        report::Trend trend("District_Dunor", c.period);
        const report::MissingMonths gaps = report::missing_months(trend, penta3);
        EXPECT_EQ(gaps.months, c.months);
        EXPECT_EQ(gaps.lacking, c.lacking);
        EXPECT_EQ(gaps.reporting, c.reporting);
    }
}

TEST_F(MissingMonths, TheNoteAndAFigureMostlyMissing) {
    month("202610", {{"Umivar IHC", 10}, {"Selonkon IHC", 5}});
    month("202611", {{"Selonkon IHC", 6}});
    month("202612", {{"Selonkon IHC", 7}});
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    report::Trend trend("District_Dunor", "2026Q4");
    const report::MissingMonths gaps = report::missing_months(trend, penta3);
    EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Umivar IHC", "Selonkon IHC"}),
              "; no figure received from Umivar IHC (Nov 2026, Dec 2026)");
    EXPECT_EQ(report::missing_note(gaps, std::string("Umivar IHC")), "; no figure for Nov 2026, Dec 2026");
    EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Selonkon IHC"}), "");
    // Two of Umivar's three months are missing: to validate; with Selonkon's
    // three, two of six are not most.
    EXPECT_TRUE(report::mostly_missing(gaps, {"Umivar IHC"}));
    EXPECT_FALSE(report::mostly_missing(gaps, {"Umivar IHC", "Selonkon IHC"}));
    EXPECT_FALSE(report::mostly_missing(gaps, {"Ghost"}));
    i18n::set_lang("fr");
    EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Umivar IHC"}),
              " ; aucun chiffre reçu d'Umivar IHC (novembre 2026, décembre 2026)");
}

TEST_F(MissingMonths, AReadingAcrossThePeriodsMonthsHoldsOverTheFacilitiesThatSentEachOfThem) {
    month("202610", {{"Umivar IHC", 10}, {"Selonkon IHC", 5}, {"Ebtan IHC", 3}});
    month("202611", {{"Selonkon IHC", 6}, {"Ebtan IHC", 3}});
    month("202612", {{"Selonkon IHC", 7}});
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    report::Trend trend("District_Dunor", "2026Q4");
    const report::LikeForLike read = report::every_month(report::missing_months(trend, penta3));
    EXPECT_FALSE(read.alike);
    EXPECT_EQ(read.held_by_both, std::vector<std::string>{"Selonkon IHC"});
    EXPECT_EQ(report::left_out_text(read), "Ebtan IHC (Dec 2026), Umivar IHC (Nov 2026, Dec 2026)");
    EXPECT_EQ(report::missing_table_note(report::missing_months(trend, penta3), {"Ebtan IHC"}),
              "_Months missing from the counts of the table, counted as nothing: no figure received from Ebtan IHC "
              "(Dec 2026)._");
    EXPECT_EQ(report::missing_table_note(report::missing_months(trend, penta3), {"Selonkon IHC"}), "");
    // Every month sent by every facility: read as it stands.
    report::Trend october("District_Dunor", "202610");
    EXPECT_TRUE(report::every_month(report::missing_months(october, penta3)).alike);
}
