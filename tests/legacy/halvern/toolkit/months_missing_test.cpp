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

// The two lines the documents hold. PENTA3 is matched by the pattern "Penta ?3"; CONS is not, so a
// value under CONS shows that a facility's form came while leaving the line under test without a
// figure.
const std::string PENTA3 = "RMA2024_4.2_36.Nombre d'enfants vaccinés (Penta 3)";
const std::string CONS = "RMA2026_2.1_1.Nombre total de consultations";

// Gives the tests a tree of district documents to write into with put_doc. Inside a test this
// class's name hides report::MissingMonths, so the result type is always written with its
// namespace. The district written here, District_Dunor, has to be the one each Trend is built on,
// or the trend would not find the months.
class MissingMonths : public t::ReportTree {
protected:
    // One month's district document: each facility's Penta 3 doses, and a
    // consultation count for every facility named in `others`.
    void month(const std::string& code, const std::vector<std::pair<std::string, double>>& doses,
               const std::vector<std::pair<std::string, double>>& others = {}) const {
        // An empty list adds no entry at all, so month("202604", {{"Abusa", 11}}) writes a
        // document that holds the Penta 3 line alone. A facility left out of `doses` has no value
        // for the month, whereas {"Borlo", 0} writes a value of 0; the tests depend on that
        // difference.
        std::vector<Json> entries;
        if (!doses.empty()) entries.push_back(entry(PENTA3, "default", 0, doses));
        if (!others.empty()) entries.push_back(entry(CONS, "default", 0, others));
        // The month code goes both to the tree and into the document, so that the place of the
        // document and its own period agree.
        put_doc(code, "District_Dunor", t::document("District Dunor", entries, code));
    }
};

}  // namespace

TEST_F(MissingMonths, AMonthAReportingFacilitySentNothingOnTheLinesIsNamed) {
    // Abusa sends every month; Borlo sends January only, with consultations
    // in February; Kelba sends no dose all year (it does not vaccinate);
    // March has no document at all in the year of 202604.
    month("202601", {{"Abusa", 10}, {"Borlo", 5}});
    // Borlo's consultations do not stand in for its doses: 202602 is still expected among its
    // months lacking. Kelba appears in this month alone and never on the dose line, so it belongs
    // neither to `reporting` nor to `lacking`.
    month("202602", {{"Abusa", 12}}, {{"Borlo", 40}, {"Kelba", 20}});
    month("202603", {{"Abusa", 9}, {"Borlo", 0}});
    month("202604", {{"Abusa", 11}});
    // The space is optional and case is ignored, so "Penta 3", "Penta3" and "PENTA 3" all match.
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    struct Case {
        std::string period;
        std::vector<std::string> months;
        std::map<std::string, std::vector<std::string>> lacking;
        std::vector<std::string> reporting;
    };
    // `months` holds the months of the period that have a document. 2026Q2 gives 202604 alone,
    // since nothing is written for May or June, and those two months are held against nobody. For
    // 202601 Borlo's January dose both makes it a reporting facility and fills the only month, so
    // `lacking` is empty.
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
        // The period is fixed when the trend is built, so each case needs its own trend over the
        // same documents.
        report::Trend trend("District_Dunor", c.period);
        const report::MissingMonths gaps = report::missing_months(trend, penta3);
        EXPECT_EQ(gaps.months, c.months);
        // The maps are compared whole: a facility without a gap must have no key. Abusa with an
        // empty list of months would fail here.
        EXPECT_EQ(gaps.lacking, c.lacking);
        EXPECT_EQ(gaps.reporting, c.reporting);
    }
}

// Who reports depends on where the period ends, so the same documents give different gaps for
// different periods: a facility drops out once its last figure is older than the twelve months
// read.
TEST_F(MissingMonths, AFacilitySilentSinceTheTurnOfTheYearIsMissingFromJanuary) {
    // Morre sent its doses through 2025 up to December and nothing in 2026;
    // Ostra sent in February 2025 only, more than a year before the period
    // ends, and reports no more.
    month("202502", {{"Abusa", 8}, {"Morre IHC", 4}, {"Ostra", 2}});
    month("202506", {{"Abusa", 9}, {"Morre IHC", 5}});
    month("202512", {{"Abusa", 7}, {"Morre IHC", 6}});
    month("202601", {{"Abusa", 10}});
    month("202602", {{"Abusa", 12}});
    month("202603", {{"Abusa", 9}});
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    struct Case {
        std::string period;
        std::vector<std::string> months;
        std::map<std::string, std::vector<std::string>> lacking;
    };
    // The twelve months ending in March 2026 start at 202504, so Ostra's single figure of 202502
    // is outside them and Ostra is not expected in 2026Q1 or 202603. The twelve ending in January
    // 2026 start at 202502, so there Ostra still reports the line and lacks 202601. Morre's figure
    // of 202512 lies inside the window of all three cases.
    const std::vector<Case> cases = {
        {"2026Q1", {"202601", "202602", "202603"}, {{"Morre IHC", {"202601", "202602", "202603"}}}},
        {"202603", {"202603"}, {{"Morre IHC", {"202603"}}}},
        {"202601", {"202601"}, {{"Morre IHC", {"202601"}}, {"Ostra", {"202601"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        report::Trend trend("District_Dunor", c.period);
        const report::MissingMonths gaps = report::missing_months(trend, penta3);
        EXPECT_EQ(gaps.months, c.months);
        EXPECT_EQ(gaps.lacking, c.lacking);
        // The note names only the facilities it is handed. In the case of 202601 Ostra lacks the
        // month as well, but it is not in the list and so not in the text; Abusa is in the list
        // and has no gap, so it adds nothing.
        EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Abusa", "Morre IHC"}),
                  "; no form received from Morre IHC (" +
                      std::string(c.period == "2026Q1" ? "Jan 2026, Feb 2026, Mar 2026" :
                                  c.period == "202603" ? "Mar 2026" : "Jan 2026") + ")");
        // Morre lacks every month of each period, three of three or one of one.
        EXPECT_TRUE(report::mostly_missing(gaps, {"Morre IHC"}));
    }
    // A quarter is read with the months before it, twelve in all, ending with its own last month:
    // from 202504 to 202603. A full year is already twelve months, so 2025 starts at its own
    // January and nothing earlier is added.
    EXPECT_EQ(report::months_read("2026Q1").front(), "202504");
    EXPECT_EQ(report::months_read("2026Q1").back(), "202603");
    EXPECT_EQ(report::months_read("2025").front(), "202501");
    EXPECT_EQ(report::months_read("2025").size(), 12u);
}

TEST_F(MissingMonths, TheNoteAndAFigureMostlyMissing) {
    // Umivar sends October alone, Selonkon all three months. That gives one facility with two gaps
    // in three and one with none, the two sides that the notes and the threshold below are tried
    // on.
    month("202610", {{"Umivar IHC", 10}, {"Selonkon IHC", 5}});
    month("202611", {{"Selonkon IHC", 6}});
    month("202612", {{"Selonkon IHC", 7}});
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    report::Trend trend("District_Dunor", "2026Q4");
    const report::MissingMonths gaps = report::missing_months(trend, penta3);
    // Selonkon is asked for and has no gap, so the note leaves it out instead of printing it with
    // empty brackets.
    EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Umivar IHC", "Selonkon IHC"}),
              "; no form received from Umivar IHC (Nov 2026, Dec 2026)");
    // A single name given as a string takes the other form of the note, for a figure that already
    // belongs to one facility: the name is dropped and the months follow "for". The type of the
    // argument picks the form, which is why both types are written out in these calls.
    EXPECT_EQ(report::missing_note(gaps, std::string("Umivar IHC")), "; no form received for Nov 2026, Dec 2026");
    EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Selonkon IHC"}), "");
    // Two of Umivar's three months are missing: to validate; with Selonkon's
    // three, two of six are not most.
    EXPECT_TRUE(report::mostly_missing(gaps, {"Umivar IHC"}));
    EXPECT_FALSE(report::mostly_missing(gaps, {"Umivar IHC", "Selonkon IHC"}));
    // A facility that is in neither `reporting` nor `lacking` has no month expected of it, so the
    // answer is false and not an error.
    EXPECT_FALSE(report::mostly_missing(gaps, {"Ghost"}));
    // The language is set apart from the gaps, so the same result is worded anew without reading
    // the documents again. French elides before a vowel, "d'Umivar", writes the months in full and
    // puts a space before the semicolon.
    i18n::set_lang("fr");
    EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"Umivar IHC"}),
              " ; aucun formulaire reçu d'Umivar IHC (novembre 2026, décembre 2026)");
}

// A closure turns silent months into months closed, kept apart from those lacking. The first half
// checks the sorting within one period, the second what a comparison of two periods leaves out and
// how it words the reason.
TEST_F(MissingMonths, AFacilityClosedSendsNothingFromTheMonthItClosedAndNoTotalLacksIt) {
    // Nalba sent its doses up to November 2025 and closed in December, as
    // its district's profile says; Morre, open, fell silent in January.
    month("202510", {{"Abusa", 8}, {"CMA Nalba", 4}, {"Morre IHC", 3}});
    month("202511", {{"Abusa", 9}, {"CMA Nalba", 5}, {"Morre IHC", 3}});
    month("202512", {{"Abusa", 7}, {"Morre IHC", 2}});
    month("202601", {{"Abusa", 10}});
    month("202602", {{"Abusa", 12}});
    month("202603", {{"Abusa", 9}});
    Json profile = Json::object();
    // Three remarks, of which one yields a closure. "Closed since 2025-12" gives a month and
    // becomes 202512, the form the month codes take; an empty remark says nothing; "Closed since
    // last year" names no month, so Abusa counts as open, and it does go on sending.
    profile["facilities"] = {{"CMA Nalba", {{"remark", "Closed since 2025-12"}}},
                             {"Morre IHC", {{"remark", ""}}},
                             {"Abusa", {{"remark", "Closed since last year"}}}};
    const report::Closures closures = report::closures_of(profile);
    EXPECT_EQ(closures, (report::Closures{{"CMA Nalba", "202512"}}));
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    struct Case {
        std::string period;
        std::map<std::string, std::vector<std::string>> lacking, closed;
    };
    // The month of closure is itself a month closed: in 2025Q4 Nalba sent October and November,
    // and December goes under `closed`, not under `lacking`. In 202511 it was still open and sent
    // its dose, so both maps are empty.
    const std::vector<Case> cases = {
        {"2026Q1",
         {{"Morre IHC", {"202601", "202602", "202603"}}},
         {{"CMA Nalba", {"202601", "202602", "202603"}}}},
        // The quarter it closed in: its months open are counted.
        {"2025Q4", {}, {{"CMA Nalba", {"202512"}}}},
        {"202511", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        report::Trend trend("District_Dunor", c.period);
        // The closures have to be on the trend before missing_months runs, since they decide which
        // map a silent month goes to.
        trend.set_closures(closures);
        const report::MissingMonths gaps = report::missing_months(trend, penta3);
        EXPECT_EQ(gaps.lacking, c.lacking);
        EXPECT_EQ(gaps.closed, c.closed);
        // Months closed never reach the note, even when the closed facility is asked for by name.
        EXPECT_EQ(report::missing_note(gaps, std::vector<std::string>{"CMA Nalba"}), "");
        // Abusa sent every month of each period and Nalba's silent months are closed ones, so
        // nothing counts as missing between them.
        EXPECT_FALSE(report::mostly_missing(gaps, {"Abusa", "CMA Nalba"}));
    }
    // Without the profile's word the closed facility is missing.
    report::Trend unaware("District_Dunor", "2026Q1");
    // The documents are those of the first case and only set_closures is left out: Nalba's three
    // months move from `closed` to `lacking`, and the note names them.
    EXPECT_EQ(report::missing_note(report::missing_months(unaware, penta3), std::vector<std::string>{"CMA Nalba"}),
              "; no form received from CMA Nalba (Jan 2026, Feb 2026, Mar 2026)");
    // A change against the previous period counts the facilities open and
    // sending in every month of both. Nalba, open in October and November,
    // is left out with its closure, no month of it missing; the previous
    // period's months are read with the same closures. A year on, Nalba no
    // longer reports the line and is closed all the same.
    month("202610", {{"Abusa", 8}});
    month("202611", {{"Abusa", 9}});
    month("202612", {{"Abusa", 7}});
    struct Compared {
        std::string now, before, lang, left_out;
    };
    // In the case of 2026Q4 against 2025Q4, Morre's last dose, of 202512, is outside the twelve
    // months ending in December 2026, yet its October to December 2026 are listed. A facility that
    // reports the line in one of the two periods is held to the months of the other as well;
    // otherwise one that fell silent long ago would drop out of the comparison unnamed.
    const std::vector<Compared> compared_cases = {
        {"2026Q1", "2025Q4", "en", "CMA Nalba (closed since Dec 2025), Morre IHC (Jan 2026, Feb 2026, Mar 2026)"},
        {"2026Q1", "2025Q4", "fr",
         "CMA Nalba (fermée depuis décembre 2025), Morre IHC (janvier 2026, février 2026, mars 2026)"},
        {"2026Q4", "2025Q4", "en", "CMA Nalba (closed since Dec 2025), Morre IHC (Oct 2026, Nov 2026, Dec 2026)"},
        // Closed in every month of both: in neither total, not named.
        {"2026Q4", "2026Q1", "en",
         "Morre IHC (Jan 2026, Feb 2026, Mar 2026, Oct 2026, Nov 2026, Dec 2026)"},
    };
    for (const Compared& c : compared_cases) {
        SCOPED_TRACE(c.now + " " + c.before + " " + c.lang);
        i18n::set_lang(c.lang);
        report::Trend now("District_Dunor", c.now);
        now.set_closures(closures);
        report::Trend before = now.of_period(c.before);
        // The later period comes first in the call, but the months are told in calendar order: in
        // the last case Morre's run from January to March 2026, out of `before`, and then from
        // October to December, out of `now`.
        const report::LikeForLike compared =
            report::like_for_like(report::missing_months(now, penta3), report::missing_months(before, penta3));
        // Abusa alone sent all the months of both periods in every case, so it is the one facility
        // whose change can be read.
        EXPECT_EQ(compared.held_by_both, (std::vector<std::string>{"Abusa"}));
        EXPECT_EQ(report::left_out_text(compared), c.left_out);
    }
    // The language stays set after the calls, so it is put back to English for whatever runs next
    // in the same process.
    i18n::set_lang("en");
}

// A single period is read here as the comparison above reads two: the facilities with a gap are
// set aside, so that a movement from month to month is not just a change in who sent.
TEST_F(MissingMonths, AReadingAcrossThePeriodsMonthsHoldsOverTheFacilitiesThatSentEachOfThem) {
    month("202610", {{"Umivar IHC", 10}, {"Selonkon IHC", 5}, {"Ebtan IHC", 3}});
    month("202611", {{"Selonkon IHC", 6}, {"Ebtan IHC", 3}});
    month("202612", {{"Selonkon IHC", 7}});
    const Regex penta3("Penta ?3", Regex::IGNORECASE);
    report::Trend trend("District_Dunor", "2026Q4");
    // every_month answers with the type that like_for_like uses. With one period, `held_by_both`
    // means the facilities that sent each of its months, and `alike` is false as soon as one
    // facility has to be left out.
    const report::LikeForLike read = report::every_month(report::missing_months(trend, penta3));
    EXPECT_FALSE(read.alike);
    EXPECT_EQ(read.held_by_both, std::vector<std::string>{"Selonkon IHC"});
    // The facilities are named in order of name, not in the order the documents give them: Ebtan
    // comes before Umivar.
    EXPECT_EQ(report::left_out_text(read), "Ebtan IHC (Dec 2026), Umivar IHC (Nov 2026, Dec 2026)");
    // This form is a sentence of its own to stand under a table, between underscores, where
    // missing_note gives a clause to add to a line. Umivar lacks months too but is not in the list
    // handed over, so it is not named.
    EXPECT_EQ(report::missing_table_note(report::missing_months(trend, penta3), {"Ebtan IHC"}),
              "_Months missing from the counts of the table, counted as nothing: no form received from Ebtan IHC "
              "(Dec 2026)._");
    EXPECT_EQ(report::missing_table_note(report::missing_months(trend, penta3), {"Selonkon IHC"}), "");
    // Every month sent by every facility: read as it stands.
    report::Trend october("District_Dunor", "202610");
    EXPECT_TRUE(report::every_month(report::missing_months(october, penta3)).alike);
}

TEST_F(MissingMonths, ATableOfTotalsNamesEachTotalsMonthsAndTotalsOfOneGapTogether) {
    // Builds a result by hand, without documents, since the note reads only the gaps. Each
    // facility that lacks a month is also put in `reporting`, as only a reporting facility can
    // lack one. The names are copied before the map is moved; moved first, it would leave the loop
    // nothing sure to read.
    const auto gaps = [](std::map<std::string, std::vector<std::string>> lacking) {
        report::MissingMonths out;
        out.months = {"202610", "202611", "202612"};
        for (const auto& [facility, months] : lacking) out.reporting.push_back(facility);
        out.lacking = std::move(lacking);
        return out;
    };
    const report::MissingMonths umivar = gaps({{"Umivar IHC", {"202611", "202612"}}});
    const report::MissingMonths none = gaps({});
    struct Case {
        std::string lang;
        std::vector<std::pair<std::string, report::MissingMonths>> rows;
        std::string note;
    };
    // ANC1 and Penta 3 have equal gaps and share one clause, set where ANC1 stands, although BCG
    // lies between them. BCG has no gap and is dropped. The line break inside "CS Ebtan\nNord"
    // becomes a space, so that the note stays on one line. With no gap in any row, or no row at
    // all, the note is empty.
    const std::vector<Case> cases{
        {"en", {{"ANC1", umivar}, {"BCG", none}, {"Penta 3", umivar}, {"Deliveries", gaps({{"CS Ebtan\nNord", {"202610"}}})}},
         "_Months missing from the totals of the table, counted as nothing: ANC1, Penta 3: no form received from "
         "Umivar IHC (Nov 2026, Dec 2026); Deliveries: no form received from CS Ebtan Nord (Oct 2026)._"},
        {"fr", {{"CPN1", umivar}},
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN1 : aucun formulaire reçu d'Umivar IHC "
         "(novembre 2026, décembre 2026)._"},
        {"en", {{"ANC1", none}, {"BCG", none}}, ""},
        {"en", {}, ""},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        EXPECT_EQ(report::missing_totals_note(c.rows), c.note) << c.lang;
    }
    i18n::set_lang("en");
}

// Three facilities miss the same month for three different reasons. The test follows them from the
// document through the maps to each form of the note and to the counts.
TEST_F(MissingMonths, AMonthWhoseFormLeftTheLinesCellBlankIsNamedAsACellLeftBlank) {
    // Verda's April form came with its consultations and its Penta 3 cell
    // exported blank: a cell left blank, not a form without the line.
    // Umivar's April form came with its consultations and no Penta 3 row at
    // all; Selonkon sent nothing in April.
    month("202603", {{"Verda IHC", 10}, {"Umivar IHC", 8}, {"Selonkon IHC", 5}});
    // Written without month(), which has no way to add the cells left blank.
    Json april = t::document("District Dunor", {entry(CONS, "default", 0, {{"Verda IHC", 40}, {"Umivar IHC", 30}})},
                             "202604");
    // Two blank cells, of which one bears on the line. Verda's is its Penta 3 cell; Umivar's is a
    // cell of CONS, which the pattern does not match, so Umivar must stay among the forms without
    // the line.
    april["values_blank"] = {{{"facility", "Verda IHC"}, {"element", PENTA3}, {"category", "default"}, {"value", ""}},
                             {{"facility", "Umivar IHC"}, {"element", CONS}, {"category", "default"}, {"value", ""}}};
    put_doc("202604", "District_Dunor", april);
    report::Trend trend("District_Dunor", "202604");
    const report::MissingMonths gaps = report::missing_months(trend, Regex("Penta ?3", Regex::IGNORECASE));
    using Months = std::map<std::string, std::vector<std::string>>;
    // `lacking` holds all the months missing, whatever the reason; the two maps after it pick out
    // those whose form did come. Selonkon is in neither of them, which is what makes its month one
    // with no form received.
    EXPECT_EQ(gaps.lacking, (Months{{"Selonkon IHC", {"202604"}}, {"Umivar IHC", {"202604"}}, {"Verda IHC", {"202604"}}}));
    EXPECT_EQ(gaps.without_line, (Months{{"Umivar IHC", {"202604"}}}));
    EXPECT_EQ(gaps.left_blank, (Months{{"Verda IHC", {"202604"}}}));
    const std::vector<std::string> all = {"Selonkon IHC", "Umivar IHC", "Verda IHC"};
    // One expected text for each form of the note: `places` for a list of facilities, `place` for
    // one facility unnamed, `table` for a table of totals, `district` for a district's total.
    struct Case {
        std::string lang, places, place, table, district;
    };
    // The reasons come in a fixed order: no form, form without the line, cell left blank. The
    // district's text puts a number before the first two and none before the blank cells.
    const Case cases[] = {
        {"en",
         "; no form received from Selonkon IHC (Apr 2026); forms without the line from Umivar IHC (Apr 2026); cells "
         "left blank, counted as nothing: Verda IHC (Apr 2026)",
         "; cells left blank, counted as nothing, for Apr 2026",
         "_Months missing from the totals of the table, counted as nothing: Penta 3: no form received from Selonkon "
         "IHC (Apr 2026); forms without the line from Umivar IHC (Apr 2026); cells left blank, counted as nothing: "
         "Verda IHC (Apr 2026)._",
         "; 1 facility-month not received: Selonkon IHC (Apr 2026); 1 facility-month of forms without the line: "
         "Umivar IHC (Apr 2026); cells left blank, counted as nothing: Verda IHC (Apr 2026)"},
        {"fr",
         " ; aucun formulaire reçu de Selonkon IHC (avril 2026) ; formulaires sans la ligne d'Umivar IHC (avril 2026) ; "
         "cellules laissées vides, comptées comme nulles : Verda IHC (avril 2026)",
         " ; cellules laissées vides, comptées comme nulles, pour avril 2026",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : Penta 3 : aucun formulaire reçu de Selonkon IHC "
         "(avril 2026) ; formulaires sans la ligne d'Umivar IHC (avril 2026) ; cellules laissées vides, comptées comme "
         "nulles : Verda IHC (avril 2026)._",
         " ; 1 mois de formation non reçu : Selonkon IHC (avril 2026) ; 1 mois de formation dont le formulaire est venu "
         "sans la ligne : Umivar IHC (avril 2026) ; cellules laissées vides, comptées comme nulles : Verda IHC (avril "
         "2026)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        EXPECT_EQ(report::missing_note(gaps, all), c.places);
        EXPECT_EQ(report::missing_note(gaps, std::string("Verda IHC")), c.place);
        EXPECT_EQ(report::missing_totals_note({{"Penta 3", gaps}}), c.table);
        EXPECT_EQ(report::district_missing_note(gaps), c.district);
    }
    i18n::set_lang("en");
    // The month is missing from the total all the same.
    EXPECT_EQ(report::months_lacking(gaps), 3u);
    // The three counts share out the months lacking, each month in one of them: 1 + 1 + 1 makes
    // the 3 above.
    EXPECT_EQ(report::months_lacking_of(gaps).not_received, 1u);
    EXPECT_EQ(report::months_lacking_of(gaps).without_line, 1u);
    EXPECT_EQ(report::months_lacking_of(gaps).left_blank, 1u);
    // The period is one month long and Verda's cell for it is blank: one of one is missing. A form
    // that came does not spare the figure from validation when its cell holds nothing.
    EXPECT_TRUE(report::mostly_missing(gaps, {"Verda IHC"}));
    // A regional table counts them apart.
    EXPECT_EQ(report::region_missing_totals_note({{"Penta 3", {{"Dunor", {1, 1, 1}}}}}),
              "_Months missing from the totals of the table, counted as nothing: Penta 3: 1 facility-month not "
              "received: Dunor (1), 1 facility-month of forms without the line: Dunor (1), and 1 facility-month of "
              "cells left blank: Dunor (1)._");
}

TEST_F(MissingMonths, ATableOfRegionalTotalsNamesEachTotalsFacilityMonthsByDistrict) {
    using Districts = std::vector<std::pair<std::string, report::MonthsLacking>>;
    struct Case {
        std::string lang;
        std::vector<std::pair<std::string, Districts>> rows;
        std::string note;
    };
    // A single number stands for months not received: 3 and 2 make the 5 facility-months of the
    // first row. A district with 0 is left out of the list, as Dunor is for Deliveries, and a row
    // with nothing but zeros gives no clause. With {3, 1} and {0, 2} the sums go by reason: 3 + 0
    // not received, naming Ash Vale alone, and 1 + 2 without the line, naming both. One month
    // takes the singular, in French too: "reçu", then "reçus".
    const std::vector<Case> cases{
        {"en",
         {{"ANC1", {{"Ash Vale", 3}, {"Dunor", 2}}}, {"BCG", {}}, {"Penta 3", {{"Ash Vale", 3}, {"Dunor", 2}}},
          {"Deliveries", {{"Barrow\nFen", 1}, {"Dunor", 0}}}},
         "_Months missing from the totals of the table, counted as nothing: ANC1, Penta 3: 5 facility-months not "
         "received: Ash Vale (3), Dunor (2); Deliveries: 1 facility-month not received: Barrow Fen (1)._"},
        {"fr", {{"CPN1", {{"Dunor", 1}}}, {"BCG", {{"Dunor", 2}}}},
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN1 : 1 mois de formation non reçu : Dunor (1) ; "
         "BCG : 2 mois de formation non reçus : Dunor (2)._"},
        // The months whose forms came without the lines, counted apart.
        {"en", {{"ANC1", {{"Ash Vale", {3, 1}}, {"Dunor", {0, 2}}}}, {"BCG", {{"Dunor", {0, 1}}}}},
         "_Months missing from the totals of the table, counted as nothing: ANC1: 3 facility-months not received: Ash "
         "Vale (3), and 3 facility-months of forms without the line: Ash Vale (1), Dunor (2); BCG: 1 facility-month of "
         "forms without the line: Dunor (1)._"},
        {"fr", {{"CPN1", {{"Dunor", {1, 2}}}}},
         "_Mois manquants aux totaux du tableau, comptés comme nuls : CPN1 : 1 mois de formation non reçu : Dunor (1), et "
         "2 mois de formation dont le formulaire est venu sans la ligne : Dunor (2)._"},
        {"en", {{"ANC1", {{"Dunor", 0}}}, {"BCG", {}}}, ""},
        {"en", {}, ""},
    };
    for (const Case& c : cases) {
        i18n::set_lang(c.lang);
        EXPECT_EQ(report::region_missing_totals_note(c.rows), c.note) << c.lang;
    }
    i18n::set_lang("en");
}

TEST_F(MissingMonths, TheNoteOfTheFacilitiesARankingLeavesOutForMonthsMissingNamesEachWithItsMonths) {
    report::MissingMonths gaps;
    gaps.months = {"202610", "202611", "202612"};
    gaps.reporting = {"CS Ebtan", "Umivar IHC"};
    // Three of three months for one facility and two of three for the other: both lack most of the
    // period.
    gaps.lacking = {{"CS Ebtan", {"202610", "202611", "202612"}}, {"Umivar IHC", {"202611", "202612"}}};
    // The facilities keep the order they are handed in, Umivar first, although the map sorts CS
    // Ebtan before it. The subject is passed once for each language; the French one brings its own
    // "de", as the sentence only sets it after "aucun chiffre".
    EXPECT_EQ(report::not_ranked_months_note(gaps, {"Umivar IHC", "CS Ebtan"}, "ANC", "de CPN"),
              "_Figure to validate: facilities that sent no ANC figure for most of the period, not ranked: Umivar IHC "
              "(no form received for Nov 2026, Dec 2026), CS Ebtan (no form received for Oct 2026, Nov 2026, Dec 2026). Check the "
              "recording with the facilities before publication._");
    // The list decides, not the gaps: with no facility left out there is no note, even though
    // `gaps` has months lacking.
    EXPECT_EQ(report::not_ranked_months_note(gaps, {}, "ANC", "de CPN"), "");
    i18n::set_lang("fr");
    EXPECT_EQ(report::not_ranked_months_note(gaps, {"CS Ebtan"}, "ANC", "de CPN"),
              "_Chiffre à valider : formations qui n'ont envoyé aucun chiffre de CPN pour la plus grande partie de la "
              "période, non classées : CS Ebtan (aucun formulaire reçu pour octobre 2026, novembre 2026, décembre 2026). "
              "Vérifier l'enregistrement auprès des formations sanitaires avant publication._");
    i18n::set_lang("en");
}

// Works cell by cell where the tests above work by line: a facility can have a figure for a dose
// in one category and a blank in another, and then its month is not missing but its count is
// short.
TEST_F(MissingMonths, ADoseCellAFormLeftBlankIsAMonthThatDoseLacksAtThatFacility) {
    // Belule records Penta 1 in fixed strategy and in outreach; its
    // February form came with the outreach cell and Penta 3 but exported
    // the fixed cells blank. Keldan recorded 0 in its fixed cell: a figure.
    // Sonfa's fixed Penta 1 has no row in February (a zero DHIS2 did not
    // store), and its outreach cell, exported blank, is one it never
    // records. Morre sent no dose in February: a month missing, not a
    // blank cell.
    const std::string p1 = "RMA2025_7.1_6.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 1)";
    // The same dose under the next year's form: only the year in the prefix differs. Belule's
    // earlier cells under `p1` have to be known again under this name.
    const std::string p1_next = "RMA2026_7.1_6.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 1)";
    const std::string p3 = "RMA2025_7.1_8.Nombre d'enfants ayant re\u00E7u le vaccin (Penta 3)";
    const std::string fixed = "Strat\u00E9gie fixe, 0-11 mois", outreach = "Strat\u00E9gie avanc\u00E9e, 0-11 mois";
    const std::string older = "Strat\u00E9gie fixe, 12-23 mois";
    const auto blank = [](const std::string& facility, const std::string& element, const std::string& category) {
        return Json{{"facility", facility}, {"element", element}, {"category", category}, {"value", ""}};
    };
    // The key values_blank is written only when there are blank cells, so December and January
    // also try documents that do not have it.
    const auto put = [&](const std::string& code, const std::vector<Json>& entries, const std::vector<Json>& blanks) {
        Json doc = t::document("District Dunor", entries, code);
        if (!blanks.empty()) doc["values_blank"] = blanks;
        put_doc(code, "District_Dunor", doc);
    };
    // Last year's form in December: its cells are this year's too.
    put("202412",
        {entry(p1, fixed, 0, {{"Belule", 9}, {"Keldan", 4}, {"Sonfa", 3}, {"Morre", 2}}),
         entry(p1, outreach, 0, {{"Belule", 3}, {"Keldan", 2}, {"Morre", 1}}), entry(p1, older, 0, {{"Belule", 1}}),
         entry(p3, fixed, 0, {{"Belule", 8}, {"Sonfa", 3}})},
        {});
    put("202501",
        {entry(p1_next, fixed, 0, {{"Belule", 10}, {"Keldan", 5}, {"Sonfa", 3}, {"Morre", 2}}),
         entry(p1_next, outreach, 0, {{"Belule", 3}, {"Keldan", 2}, {"Morre", 1}}),
         entry(p3, fixed, 0, {{"Belule", 9}, {"Sonfa", 2}})},
        {});
    // Of the four blank cells two are kept, both Belule's. Its 12-23 months cell was recorded
    // once, in December under the older form's name, and that is enough for the blank to count.
    // Sonfa's outreach cell has no earlier figure, and Morre has no dose at all this month, so
    // theirs are passed over.
    put("202502",
        {entry(p1_next, fixed, 0, {{"Keldan", 0}}), entry(p1_next, outreach, 0, {{"Belule", 4}, {"Keldan", 2}}),
         entry(p3, fixed, 0, {{"Belule", 11}, {"Sonfa", 3}})},
        {blank("Belule", p1_next, fixed), blank("Belule", p1_next, older), blank("Sonfa", p1_next, outreach),
         blank("Morre", p1_next, fixed)});
    const Regex penta1("Penta ?1", Regex::IGNORECASE), penta3("Penta ?3", Regex::IGNORECASE);
    // Each line holds a pointer to its pattern, so penta1 and penta3 have to outlive `lines`; they
    // are named variables for that reason.
    const std::vector<report::DoseLine> lines = {{"Penta 1", &penta1}, {"Penta 3", &penta3}};
    report::Trend trend("District_Dunor", "202502");
    const report::BlankCells cells = report::cells_left_blank(trend, lines, {&penta1, &penta3});
    EXPECT_EQ(report::blank_facilities(cells), (std::vector<std::string>{"Belule"}));
    // Keldan is asked for first and has no blank cell, since its 0 is a figure, so the note starts
    // with Belule. The strategy and the months of age are put into English for the reader; the
    // French note keeps the category as the form words it.
    EXPECT_EQ(report::blank_note(cells, {"Keldan", "Belule"}),
              "; cells left blank, counted as nothing: Belule (Feb 2025: Penta 1 [fixed strategy, 0-11 months], "
              "Penta 1 [fixed strategy, 12-23 months])");
    // The infants' band alone reads the infants' cells.
    const report::BlankCells infants = report::cells_left_blank(trend, lines, {&penta1, &penta3}, "Population_0-11 mois");
    // With the infants' band given, the 12-23 months cell drops out and the 0-11 months one
    // remains, for the same month and facility.
    EXPECT_EQ(report::blank_table_note(infants, {"Belule"}),
              "_Cells left blank in the forms, counted as nothing: Belule (Feb 2025: Penta 1 [fixed strategy, 0-11 "
              "months])._");
    // of_doses narrows the cells to the doses named, by the labels given in `lines`. Belule's
    // Penta 3 cell was filled in February, with 11, so for that dose nothing is left blank.
    EXPECT_TRUE(infants.of_doses({"Penta 1"}).left("Belule"));
    EXPECT_FALSE(infants.of_doses({"Penta 3"}).left("Belule"));
    i18n::set_lang("fr");
    EXPECT_EQ(report::blank_note(infants, {"Belule"}),
              " ; cellules laiss\u00E9es vides, compt\u00E9es comme nulles : Belule (f\u00E9vrier 2025 : Penta 1 "
              "[Strat\u00E9gie fixe, 0-11 mois])");
    i18n::set_lang("en");
    // No cell exported blank: nothing blank, whatever the rows lack.
    report::Trend january("District_Dunor", "202501");
    // Belule's 12-23 months cell has a figure in December and no row in January. A row that is
    // absent is not a blank cell; only one exported blank is.
    EXPECT_TRUE(report::cells_left_blank(january, lines, {&penta1, &penta3}).of.empty());
}

TEST_F(MissingMonths, AMonthWhoseFormCameWithoutTheLineIsNamedApartFromAMonthNoFormCame) {
    // Umivar's November form came with its consultations but no dose, and
    // nothing came in December; Ebtan sent only its weekly malaria count in
    // November (no monthly form) and its consultations without doses in
    // December.
    month("202610", {{"Umivar IHC", 10}, {"Selonkon IHC", 5}, {"CMA Ebtan", 3}});
    // Written without month(), because a third line is needed. Ebtan's value is under a line of
    // another prefix, MAPE_, and does not show that its monthly form came, so its November counts
    // as not received.
    put_doc("202611", "District_Dunor",
            t::document("District Dunor",
                        {entry(PENTA3, "default", 0, {{"Selonkon IHC", 6}}), entry(CONS, "default", 0, {{"Umivar IHC", 40}}),
                         entry("MAPE_Cas de paludisme", "default", 0, {{"CMA Ebtan", 4}})},
                        "202611"));
    // Ebtan's consultations are on a line of the monthly form, so here the form came and only the
    // dose is absent: December goes to `without_line`.
    month("202612", {{"Selonkon IHC", 7}}, {{"CMA Ebtan", 20}});
    report::Trend trend("District_Dunor", "2026Q4");
    const report::MissingMonths gaps = report::missing_months(trend, Regex("Penta ?3", Regex::IGNORECASE));
    using Months = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(gaps.lacking, (Months{{"CMA Ebtan", {"202611", "202612"}}, {"Umivar IHC", {"202611", "202612"}}}));
    // The months not received are what is left of `lacking` once these are taken out: 202611 for
    // Ebtan and 202612 for Umivar.
    EXPECT_EQ(gaps.without_line, (Months{{"CMA Ebtan", {"202612"}}, {"Umivar IHC", {"202611"}}}));
    const std::vector<std::string> both = {"Umivar IHC", "CMA Ebtan"};
    struct Case {
        std::string lang, places, place, table, district;
    };
    // The note for a list keeps the caller's order, Umivar first; the table's and the district's
    // go by name, Ebtan first. A facility with both kinds of gap is named twice, each time with
    // the month of that kind.
    const Case cases[] = {
        {"en",
         "; no form received from Umivar IHC (Dec 2026), CMA Ebtan (Nov 2026); forms without the line from Umivar IHC "
         "(Nov 2026), CMA Ebtan (Dec 2026)",
         "; no form received for Dec 2026; forms without the line for Nov 2026",
         "_Months missing from the totals of the table, counted as nothing: Penta 3: no form received from CMA Ebtan "
         "(Nov 2026), Umivar IHC (Dec 2026); forms without the line from CMA Ebtan (Dec 2026), Umivar IHC (Nov "
         "2026)._",
         "; 2 facility-months not received: CMA Ebtan (Nov 2026), Umivar IHC (Dec 2026); 2 facility-months of forms "
         "without the line: CMA Ebtan (Dec 2026), Umivar IHC (Nov 2026)"},
        {"fr",
         " ; aucun formulaire reçu d'Umivar IHC (décembre 2026), CMA Ebtan (novembre 2026) ; formulaires sans la ligne "
         "d'Umivar IHC (novembre 2026), CMA Ebtan (décembre 2026)",
         " ; aucun formulaire reçu pour décembre 2026 ; formulaires sans la ligne pour novembre 2026",
         "_Mois manquants aux totaux du tableau, comptés comme nuls : Penta 3 : aucun formulaire reçu de CMA Ebtan "
         "(novembre 2026), Umivar IHC (décembre 2026) ; formulaires sans la ligne de CMA Ebtan (décembre 2026), Umivar "
         "IHC (novembre 2026)._",
         " ; 2 mois de formation non reçus : CMA Ebtan (novembre 2026), Umivar IHC (décembre 2026) ; 2 mois de "
         "formation dont le formulaire est venu sans la ligne : CMA Ebtan (décembre 2026), Umivar IHC (novembre 2026)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        i18n::set_lang(c.lang);
        EXPECT_EQ(report::missing_note(gaps, both), c.places);
        // The reasons set the order, not the calendar: December, with no form, is told before
        // November, whose form came without the line.
        EXPECT_EQ(report::missing_note(gaps, std::string("Umivar IHC")), c.place);
        EXPECT_EQ(report::missing_totals_note({{"Penta 3", gaps}}), c.table);
        EXPECT_EQ(report::district_missing_note(gaps), c.district);
    }
    i18n::set_lang("en");
    // What is missing stays what it was: two months of two facilities.
    EXPECT_EQ(report::months_lacking(gaps), 4u);
    EXPECT_EQ(report::months_lacking_of(gaps).not_received, 2u);
    EXPECT_EQ(report::months_lacking_of(gaps).without_line, 2u);
    // One month not received and one without the line make two of three: the reasons are added
    // together before the share is judged.
    EXPECT_TRUE(report::mostly_missing(gaps, {"Umivar IHC"}));
}
