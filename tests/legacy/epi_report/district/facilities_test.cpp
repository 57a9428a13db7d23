// Section 4.1.9 with its antigen matrix and variable completeness on models
// written by hand: the ranking, the cap of sixty rows, the dropout cells
// against the finding's limits, the facilities without Penta 1, the region
// form and the recorded marks. Golden Markdown in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace findings = corvane::legacy::epi_report::findings;
namespace dq = corvane::legacy::epi_report::dq_ranking;
namespace formatting = corvane::legacy::epi_report::formatting;
namespace vocabulary = corvane::legacy::epi_report::epi_vocabulary;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::sections2;

namespace {

// A std::string copy, so that the dash can stand beside literals in the expected rows and be
// compared with a cell read back from the Markdown.
const std::string DASH_TEXT(formatting::DASH);

// Numbers are padded to two digits so that name order is number order: "CSI 09" sorts before "CSI
// 10", which it would not as "CSI 9". This holds up to 99.
std::string name_of(int n) { return "CSI " + std::string(n < 10 ? "0" : "") + std::to_string(n); }

// Every facility of the model sent every month: no figure lacks a month.
HandModel& every_month_sent(HandModel& m) {
    // Reads the facilities already in the model, so it has to run after the last facility is
    // added: one added later would lack every month and bring the missing-month wording into the
    // section.
    for (const auto& month : m.model.months)
        for (const auto& [name, doses] : m.model.facilities)
            epi_data::entry(m.model.reporting_facilities, month).insert(m.model.intern(name));
    // The same object as was passed in. The builders below return a HandModel by value, so their
    // return statement copies it before their local m is gone.
    return m;
}

// `count` facilities with Penta 1 falling from 200 (so the ranking is the
// name order) and every antigen recorded, then `blank` without Penta 1.
HandModel many(int count, int blank = 0) {
    HandModel m;
    // Each antigen of a facility gets the same figure, 200 - n: CSI 01 has 199 and CSI 61 has 139.
    // Penta 1 therefore falls as the number rises, and Penta 3 equals Penta 1, so each dropout
    // rate is 0.
    for (int n = 1; n <= count; ++n)
        for (const auto code : vocabulary::DOSE_ORDER) m.facility(name_of(n), std::string(code), 200 - n);
    // A single BCG figure puts the facility in the model while leaving Penta 1 unrecorded. The CSS
    // prefix keeps these names apart from the CSI ones.
    for (int n = 1; n <= blank; ++n) m.facility("CSS " + std::string(n < 10 ? "0" : "") + std::to_string(n), "BCG", 5);
    return every_month_sent(m);
}

// The dropout cases, one facility each.
HandModel dropout_model() {
    // The number in a name is the facility's Penta 1 to Penta 3 dropout in percent: (200 - 190) /
    // 200 is 5.0. The names without a number have no rate.
    HandModel m;
    m.facility("F 5.0", "Penta1", 200).facility("F 5.0", "Penta3", 190);
    m.facility("F 6.0", "Penta1", 200).facility("F 6.0", "Penta3", 188);
    m.facility("F 8.0", "Penta1", 200).facility("F 8.0", "Penta3", 184);
    // Ten more Penta 3 than Penta 1 doses: (200 - 210) / 200 gives -5.0, the case that asks for
    // validation instead of a plain rate.
    m.facility("F -5.0", "Penta1", 200).facility("F -5.0", "Penta3", 210);
    // Seven of 100 lost puts the rate exactly on the 7% limit. BCG is added for the second rate,
    // which needs MR 1 as well.
    m.facility("F 7.0", "Penta1", 100).facility("F 7.0", "Penta3", 93).facility("F 7.0", "BCG", 100);
    // (100 - 85) / 100 is a BCG to MR 1 dropout of 15%, above its limit of 10 while the Penta rate
    // of the same facility stays within 7. The finding thus has to judge the two rates apart.
    m.facility("F 7.0", "MR1", 85);
    // Penta 3 is not recorded here, whereas the next facility records it as 0. The first has no
    // rate, the second loses all 50 and has 100%.
    m.facility("F none", "Penta1", 50);
    m.facility("F 100.0", "Penta1", 50).facility("F 100.0", "Penta3", 0);
    // A Penta 1 of 0 leaves nothing to divide by, so there is no rate even though Penta 3 holds 3
    // doses.
    m.facility("F zero", "Penta1", 0).facility("F zero", "Penta3", 3);
    return every_month_sent(m);
}

}  // namespace

// A facility's rate over a period it did not send in full names the months
// it lacks beside it: they count as no doses in the rate.
TEST(EpiByFacilitySection, AFacilitysRateNamesTheMonthsItDidNotSend) {
    HandModel m;
    // Both facilities have the same doses and the same rate, (200 - 150) / 200 = 25.0%, so the
    // months sent are all that can tell their wording apart.
    m.facility("F gap", "Penta1", 200).facility("F gap", "Penta3", 150);
    m.facility("F full", "Penta1", 200).facility("F full", "Penta3", 150);
    for (const auto& month : m.model.months)
        epi_data::entry(m.model.reporting_facilities, month).insert(m.model.intern("F full"));
    // January only, so February and March are the months the sentence has to name.
    epi_data::entry(m.model.reporting_facilities, "202601").insert(m.model.intern("F gap"));
    const Lines lines = s2::by_facility(hand_context(m.model, nullptr, "en"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "The figures of 1 facility lack a month it did not send, counted in them as no doses: F gap "
                        "sent no report in February and March."),
              lines.end());
    // Looked up by its opening words, because the rest of the line lists the facilities and is
    // checked on its own below.
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.starts_with("2 dropout rates are above"); });
    // Stops the test here when the line is absent, since the next check dereferences the iterator.
    ASSERT_NE(found, lines.end());
    // The remark on missing months stands inside the brackets of F gap alone. F full comes first
    // although it was added second: at equal figures the name decides.
    EXPECT_NE(found->find("F full (SDOR 25.0% against a 7% limit); F gap (SDOR 25.0% against a 7% limit; F gap sent "
                          "no report in February and March)"),
              std::string::npos)
        << *found;
}

namespace {

// Returns the first row whose first cell is the name. A facility has a row in each of the
// section's tables, so over the whole section the match is in the ranking table. The pointer goes
// into `rows` and is good only while that vector lives unchanged.
const std::vector<std::string>* row_of(const std::vector<std::vector<std::string>>& rows, const std::string& name) {
    for (const auto& row : rows)
        if (!row.empty() && row.front() == name) return &row;
    return nullptr;
}

}  // namespace

TEST(EpiByFacilitySection, NoFacilityIsFourLines) {
    // The temporary model lasts until the end of the full expression, so the context can refer to
    // it while the section is built. Comparing the whole output also shows that no table or page
    // marker is written for an empty model.
    EXPECT_EQ(s2::by_facility(hand_context(HandModel().model, nullptr, "en")),
              (Lines{"### 4.1.9 Performance by health facility", "",
                     "No facility-level data was returned for this period.", ""}));
}

TEST(EpiByFacilitySection, RankedByPenta1WithTiesInNameOrder) {
    HandModel m;
    // A and B tie at 40 and are added in reverse. D recorded a Penta 1 of 0 and C recorded none:
    // the two rank level, so C comes before D by name.
    m.facility("B", "Penta1", 40).facility("A", "Penta1", 40).facility("D", "Penta1", 0).facility("C", "BCG", 3);
    const auto rows = read_back(s2::by_facility(hand_context(m.model, nullptr, "en")));
    // A header and four facilities make five rows; the rows after them belong to the later tables.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], (Lines{"Health facility", "Health area", "Penta 1", "Penta 3", "Dropout", "MR 1"}));
    Lines order;
    for (std::size_t r = 1; r <= 4; ++r) order.push_back(rows[r][0]);
    EXPECT_EQ(order, (Lines{"A", "B", "C", "D"}));
    // Figures that were not recorded show as dashes and not as 0, even though C is ranked as if
    // its Penta 1 were 0.
    EXPECT_EQ(rows[3], (Lines{"C", "AS Alpha", DASH_TEXT, DASH_TEXT, DASH_TEXT, DASH_TEXT}));
}

TEST(EpiByFacilitySection, DropoutCellsAgainstTheFindingsLimits) {
    const HandModel m = dropout_model();
    const Lines lines = s2::by_facility(hand_context(m.model, nullptr, "en"));
    const auto rows = read_back(lines);
    // Cell 4 is the Dropout column of the ranking table, where row_of finds its first match. The
    // name must be in that table, since the pointer is dereferenced as it comes.
    const auto cell = [&](const std::string& name) { return (*row_of(rows, name))[4]; };
    EXPECT_EQ(cell("F 5.0"), "{{G}}5.0%");
    // Green up to the 7% limit the finding holds the rate against, red above.
    EXPECT_EQ(cell("F 6.0"), "{{G}}6.0%");
    EXPECT_EQ(cell("F 8.0"), "{{R}}8.0%");
    EXPECT_EQ(cell("F -5.0"), "{{R}}To validate");  // more Penta 3 than Penta 1
    EXPECT_EQ(cell("F 7.0"), "{{G}}7.0%");  // at its limit
    // No Penta 3 was recorded, so there is no rate to colour.
    EXPECT_EQ(cell("F none"), DASH_TEXT);
    // A recorded Penta 3 of 0 is a figure, unlike a missing one: (50 - 0) / 50 is 100%.
    EXPECT_EQ(cell("F 100.0"), "{{R}}100.0%");
    EXPECT_EQ(cell("F zero"), DASH_TEXT);
    // The finding reads every rate against its own limit: SDOR 7, GDOR 10.
    const Lines expected = findings::dropout({{"F -5.0", "SDOR", -5.0},
                                              {"F 100.0", "SDOR", 100.0},
                                              {"F 5.0", "SDOR", 5.0},
                                              {"F 6.0", "SDOR", 6.0},
                                              {"F 7.0", "SDOR", 7.0},
                                              {"F 7.0", "GDOR", 15.0},
                                              {"F 8.0", "SDOR", 8.0}},
                                             {{"SDOR", 7.0}, {"GDOR", 10.0}, {"MRDR", 7.0}});
    // std::search wants the finding's lines as one unbroken run in the same order, so a line lost
    // or moved within the finding fails here.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
    // F zero recorded Penta 1 0: named with the request.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 facility recorded no Penta 1 in this period: F zero."),
              lines.end());
    ReportLanguage fr("fr");
    const Lines french = s2::by_facility(hand_context(m.model, nullptr, "fr"));
    EXPECT_NE(std::find(french.begin(), french.end(),
                        "1 formation sanitaire n'a enregistr\u00e9 aucun Penta 1 sur la p\u00e9riode : F zero."),
              french.end());
}

TEST(EpiByFacilitySection, SixtyOneFacilitiesSixtyRowsFindingsOverAll) {
    const HandModel m = many(61);
    const Lines lines = s2::by_facility(hand_context(m.model, nullptr, "en"));
    // Three tables of sixty rows (each with its header), each followed by
    // its truncation line.
    const auto rows = read_back(lines);
    // Each table reads back as one header and sixty facilities, 61 rows.
    EXPECT_EQ(rows.size(), 3u * 61u);
    const Lines cut = formatting::truncation_note(60, 61);
    // Guards the front() call on the next line, which is undefined on an empty vector.
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), cut.front()), 3);
    // CSI 61 has the lowest Penta 1, 139, so it is the one the cap drops, and it has to be absent
    // from all three tables.
    EXPECT_EQ(row_of(rows, name_of(61)), nullptr);
    // The blank-variable finding counts all 61.
    std::vector<findings::BlankRow> blanks;
    // Marks all twenty antigens of 61 facilities as filled, 1220 rows, including CSI 61, which no
    // table shows. The finding must therefore be worked out before the cap and not from the
    // visible rows.
    for (int n = 1; n <= 61; ++n)
        for (const auto code : vocabulary::DOSE_ORDER) blanks.push_back({name_of(n), vocabulary::label_of(code), true});
    const Lines all_filled = findings::blank_variables(blanks);
    EXPECT_NE(std::search(lines.begin(), lines.end(), all_filled.begin(), all_filled.end()), lines.end());
    // Exactly sixty: no truncation line.
    const Lines sixty = s2::by_facility(hand_context(many(60).model, nullptr, "en"));
    // Looks for the line that a cut one row too early would give, 59 of 60. The loop below then
    // rejects the words "not shown" in whatever numbers they come.
    EXPECT_EQ(std::count(sixty.begin(), sixty.end(), formatting::truncation_note(59, 60).front()), 0);
    for (const auto& line : sixty) EXPECT_FALSE(line.find("not shown") != std::string::npos) << line;
}

TEST(EpiByFacilitySection, TwentyThreeWithoutPenta1TwentyNamed) {
    const HandModel m = many(2, 23);
    const Lines lines = s2::by_facility(hand_context(m.model, nullptr, "en"));
    // The sentence opens with the full count, 23, although it names twenty.
    const auto sentence = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.starts_with("23 facilities recorded"); });
    ASSERT_NE(sentence, lines.end());
    EXPECT_NE(sentence->find(": CSS 01, CSS 02"), std::string::npos);
    // The full stop is part of the search: the list has to end at the twentieth name, with nothing
    // after it.
    EXPECT_NE(sentence->find("CSS 20."), std::string::npos);
    EXPECT_EQ(sentence->find("CSS 21"), std::string::npos);
    // The request stands two lines below the sentence, with one line between them.
    EXPECT_EQ(*(sentence + 2),
              "**[For the EPI Unit: confirm whether these facilities were closed, had no vaccine, or "
              "did not report]**");
}

TEST(EpiByFacilitySection, TheRegionFormNamesTheDistrict) {
    HandModel m("2026Q1", "REGION");
    m.facility("CSI Alpha", "Penta1", 4);
    // Only CSI Alpha is given a district. CSI Lost stays without one, which has to give a dash in
    // that column and not an empty cell.
    m.model.facility_district.set("CSI Alpha", "Dunor");
    m.facility("CSI Lost", "Penta1", 2);
    auto ctx = hand_context(m.model, nullptr, "en");
    // The context's scope makes the second column the district instead of the health area.
    ctx.scope = "region";
    const auto rows = read_back(s2::by_facility(ctx));
    EXPECT_EQ(rows[0][1], "District");
    EXPECT_EQ(rows[1], (Lines{"CSI Alpha", "Dunor", "4", DASH_TEXT, DASH_TEXT, DASH_TEXT}));
    EXPECT_EQ(rows[2][1], DASH_TEXT);
}

TEST(EpiFacilityMatrix, RecordedZerosDashesAndCounts) {
    HandModel m;
    // A recorded 0 and a figure never recorded must stay distinct: this facility has the first for
    // BCG and the second for the other antigens.
    m.facility("CSI Zero", "BCG", 0);
    for (const auto code : vocabulary::DOSE_ORDER) m.facility("CSI Full", std::string(code), 3);
    m.empty_facility("CSI Empty");
    const auto ctx = hand_context(m.model, nullptr, "en");
    const Lines names{"CSI Empty", "CSI Full", "CSI Zero"};
    const Lines matrix = s2::_facility_antigen_matrix(ctx, names, names);
    EXPECT_EQ(matrix.front(), "[[PAGE:LANDSCAPE]]");
    const auto doses = read_back(matrix);
    // The facility's name and twenty antigens.
    EXPECT_EQ(doses[0].size(), 21u);
    // Row 0 is the header, so row 3 is CSI Zero, the last of the three names.
    EXPECT_EQ(doses[3][1], "0");
    EXPECT_EQ(doses[3][2], DASH_TEXT);
    const Lines completeness = s2::_variable_completeness(ctx, names, names);
    const auto marks = read_back(completeness);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].back(), "Recorded");
    EXPECT_EQ(marks[1].back(), "0/20");
    EXPECT_EQ(marks[2].back(), "20/20");
    EXPECT_EQ(marks[3][1], "Y");
    EXPECT_EQ(marks[3][2], DASH_TEXT);
    // The recorded 0 counts as recorded: one variable of twenty, not none.
    EXPECT_EQ(marks[3].back(), "1/20");
    // The portrait marker comes before what reads the table.
    const auto portrait = std::find(completeness.begin(), completeness.end(), "[[PAGE:PORTRAIT]]");
    ASSERT_NE(portrait, completeness.end());
    // The request is the last line but one of the section.
    EXPECT_EQ(completeness[completeness.size() - 2],
              "**[For the EPI Unit: confirm with each facility whether an empty variable is a missing entry or a "
              "vaccine it does not give]**");
}

TEST(EpiByFacilitySection, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        GoldenCases cases;
        cases.add("no facility", s2::by_facility(hand_context(HandModel().model, nullptr, lang)));
        cases.add("dropout cells", s2::by_facility(hand_context(dropout_model().model, nullptr, lang)));
        cases.add("61 facilities", s2::by_facility(hand_context(many(61).model, nullptr, lang)));
        cases.add("23 without Penta 1", s2::by_facility(hand_context(many(2, 23).model, nullptr, lang)));
        HandModel region("2026Q1", "REGION");
        // A region facility with a recorded BCG of 0 and no Penta 3, so that the golden text has a
        // zero and dashes in one row.
        region.facility("CSI Alpha", "Penta1", 4).facility("CSI Alpha", "BCG", 0);
        region.model.facility_district.set("CSI Alpha", "Dunor");
        // CSI Alpha sent January only: its row names the months it lacks.
        epi_data::entry(region.model.reporting_facilities, "202601").insert(region.model.intern("CSI Alpha"));
        cases.add("the region form", s2::by_facility(hand_context(region.model, nullptr, lang)));
        // The cases are gathered into one text and compared once per language, so each language
        // has a single golden file.
        report::expect_golden(cases.text, std::string("sections2_by_facility_") + lang + ".md");
    }
}

// A facility that reported every month and recorded every antigen over the
// quarter, but left Penta 3 and Rota 2 blank in February: the variable
// table reads it as filled, so the finding cannot say every month; it
// counts the month the problem list names.
TEST(EpiByFacilitySection, AColumnFilledOverTheQuarterButBlankInAMonthIsNoAllClear) {
    HandModel m;
    const std::vector<std::string> months{"202601", "202602", "202603"};
    for (const auto code : vocabulary::DOSE_ORDER) {
        // The figure for the whole quarter is set apart from the monthly ones. It is 30 even for
        // Penta 3 and Rota 2, whose months add up to 20, so the quarter alone does not show the
        // blank February.
        m.facility("CSI Galda", std::string(code), 30);
        for (const auto& month : months)
            if (month != "202602" || (code != "Penta3" && code != "Rota2"))
                m.facility_month("CSI Galda", month, std::string(code), 10);
        m.facility("CSI Hollin", std::string(code), 30);
        for (const auto& month : months) m.facility_month("CSI Hollin", month, std::string(code), 10);
    }
    // Both facilities report in all three months: the finding counts a blank only in a month the
    // facility reported, and an unreported February would be a different matter.
    for (const auto& month : months)
        for (const char* name : {"CSI Galda", "CSI Hollin"})
            corvane::legacy::epi_report::epi_data::entry(m.model.reporting_facilities, month)
                .insert(m.model.intern(name));

    // The problem list names the month.
    const auto problems = dq::monthly_problems(m.model, "CSI Galda", {});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].month, "202602");
    // Two antigens blank in the same month make one problem, with both labels in its text.
    EXPECT_EQ(problems[0].figures, "Penta 3, Rota 2");
    EXPECT_TRUE(dq::monthly_problems(m.model, "CSI Hollin", {}).empty());

    const Lines lines = s2::by_facility(hand_context(m.model, nullptr, "en"));
    for (const auto& line : lines) EXPECT_EQ(line.find("Every unit filled every vaccine variable"), std::string::npos) << line;
    // One facility and one month are counted although two antigens are blank. The line goes on
    // after these words, hence the comparison by its start.
    const std::string said = "Every facility recorded every vaccine variable in at least one month of the period, "
                             "but not in every month it reported: 1 facility left one blank in 1 month it reported.";
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(said); }),
              lines.end());

    // Without the blank February the all-clear stands.
    HandModel whole;
    // The same building steps with CSI Hollin alone, so the difference in wording comes from the
    // blank month.
    for (const auto code : vocabulary::DOSE_ORDER) {
        whole.facility("CSI Hollin", std::string(code), 30);
        for (const auto& month : months) whole.facility_month("CSI Hollin", month, std::string(code), 10);
    }
    for (const auto& month : months)
        corvane::legacy::epi_report::epi_data::entry(whole.model.reporting_facilities, month)
            .insert(whole.model.intern("CSI Hollin"));
    const Lines clear = s2::by_facility(hand_context(whole.model, nullptr, "en"));
    EXPECT_NE(std::find(clear.begin(), clear.end(), "Every unit filled every vaccine variable in every month it reported."),
              clear.end());
}
