// Section 4.1.4 and its same-contact charts on models written by hand: the
// contacts flagged on the scope totals, the charts by facility with their
// chart-data files and widest-facility notes, and the rows handed to the
// same-contact finding. Golden Markdown in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace s2 = corvane::legacy::epi_report::epi_sections2;
namespace findings = corvane::legacy::epi_report::findings;
namespace fs = std::filesystem;
using namespace corvane::testing::epi;
using namespace corvane::testing::epi::sections2;

namespace {

// Every contact charted: birth flagged (1,200 against 1,000), 6 weeks at
// exactly 10.0 on the totals and at every facility, 10 weeks with a zero
// total (flagged at 100%) and a facility at 10.4, 14 weeks all zero (the
// scope label alone), 9 months with one antigen given.
HandModel contacts_model() {
    // The facility counts add up to the totals where both are given, as 700 + 500 = 1,200 for BCG,
    // so a count changed in one place needs its partner changed too. Four tests share this model,
    // and a change also reaches their golden files.
    HandModel m;
    m.total("BCG", 1200).total("OPV0", 1000);
    m.facility("CSI Alpha", "BCG", 700).facility("CSI Alpha", "OPV0", 600);
    m.facility("CSI beta", "BCG", 500).facility("CSI beta", "OPV0", 400, "AS Beta");
    // Both counts are zero, so this facility has no place among the categories of the birth chart,
    // where CSI Alpha and CSI beta stand alone.
    m.facility("CSI Zero", "BCG", 0, "AS Gamma").facility("CSI Zero", "OPV0", 0, "AS Gamma");
    // The spread is the highest count less the lowest, over the highest: (100 - 90) / 100 = 10.0%.
    // A contact is flagged beyond the limit, not at it, so these totals must stay unflagged; OPV 1
    // and Rota 1 lie between the two and change nothing.
    m.total("Penta1", 100).total("PCV1", 90).total("OPV1", 100).total("Rota1", 95);
    // 6 of 60 here and 4 of 40 at CSI beta are both exactly 10%, which keeps the 6-week chart
    // without a note.
    m.facility("CSI Alpha", "Penta1", 60).facility("CSI Alpha", "PCV1", 54);
    m.facility("CSI beta", "Penta1", 40, "AS Beta").facility("CSI beta", "PCV1", 36, "AS Beta");
    // A zero total counts as a recorded value on the scope's level: (500 - 0) / 500 = 100%,
    // although PCV 2 at 480 is only 4% below Penta 2.
    m.total("Penta2", 500).total("PCV2", 480).total("Rota2", 0);
    // 26 of 250 is 10.4%, just beyond the limit. The zero for Rota 2 is left out at facility
    // level; if it counted, the spread would be 100% and Rota 2 the lower antigen.
    m.facility("CSI Alpha", "Penta2", 250).facility("CSI Alpha", "PCV2", 224).facility("CSI Alpha", "Rota2", 0);
    // Here PCV 2 is the higher count, 6 of 256 or about 2.3%, so CSI beta stays within the limit
    // while the two facilities still sum to 500 and 480.
    m.facility("CSI beta", "Penta2", 250, "AS Beta").facility("CSI beta", "PCV2", 256, "AS Beta");
    // With a highest count of zero there is no share to work out, so the contact is not flagged,
    // yet it still gets its chart.
    m.total("Penta3", 0).total("PCV3", 0);
    m.facility("CSI Alpha", "Penta3", 0);
    // A single antigen has nothing to be compared with: the 9-month contact is charted but yields
    // neither a sentence nor a note.
    m.total("MR1", 80);
    m.facility("CSI Alpha", "MR1", 50).facility("CSI beta", "MR1", 30, "AS Beta");
    return m;
}

// Builds the name for a test's figure folder from the running test and the language, so that tests
// and languages do not write over each other. GoogleTest has no current test outside a running
// one, so call this only from a test body. The suite's name is not part of the stem: two tests of
// the same name in different suites would share it.
std::string test_stem(const std::string& lang) {
    return std::string("sections2_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + lang;
}

// Keeps the Markdown image lines, in their order, and drops titles, notes and source lines.
Lines figure_lines(const Lines& lines) {
    Lines out;
    for (const auto& line : lines)
        if (line.starts_with("![")) out.push_back(line);
    return out;
}

}  // namespace

TEST(EpiConsistencySection, FlaggedContactsSentencesAndOneRequest) {
    const HandModel m = contacts_model();
    const auto ctx = hand_context(m.model, nullptr, "en");
    const Lines lines = s2::consistency(ctx);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "### 4.1.4 Consistency of antigens given at the same contact");
    EXPECT_EQ(lines[1], "");
    const Lines tail(lines.end() - 6, lines.end());
    // Birth gives 200 / 1,200 = 16.7%. The sentence names the highest and the lowest antigen, so
    // PCV 2 is not mentioned at 10 weeks. The 6-week contact at exactly 10.0% and the all-zero
    // 14-week one would show up here if they were flagged, and the request closes the list once,
    // not once per contact.
    EXPECT_EQ(tail,
              (Lines{"At the birth contact the spread is 16.7%: BCG recorded 1,200 and OPV 0 recorded 1,000.", "",
                     "At the 10-week contact the spread is 100.0%: Penta 2 recorded 500 and Rota 2 recorded 0.", "",
                     "**[For the EPI Unit: establish for each contact above whether the vaccine was out of "
                     "stock, not offered, or given without being recorded]**",
                     ""}));
    // No figure writer: no chart lines at all.
    EXPECT_TRUE(figure_lines(lines).empty());
}

TEST(EpiConsistencySection, AllClearAtExactlyTheLimitAndForZeroTotals) {
    // Three ways to have nothing to flag: 10 / 100, exactly the limit; two zero totals, which give
    // no ratio; and a model with no counts. The braced list holds the models for the whole loop.
    for (const auto& m : {HandModel().total("Penta1", 100).total("PCV1", 90),
                          HandModel().total("BCG", 0).total("OPV0", 0), HandModel()}) {
        const Lines lines = s2::consistency(hand_context(m.model, nullptr, "en"));
        ASSERT_GE(lines.size(), 2u);
        // The sentence is the last but one line because a blank line closes the section.
        EXPECT_EQ(lines[lines.size() - 2], "In the totals of Dunor Health District, no contact shows a spread beyond 10%.");
        EXPECT_EQ(lines.back(), "");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("**["); }),
                  0);
    }
    ReportLanguage fr("fr");
    // The section is rendered within the same expression, while the temporary model still exists.
    const Lines lines = s2::consistency(hand_context(HandModel().model, nullptr, "fr"));
    EXPECT_EQ(lines[lines.size() - 2], "Dans les totaux du district de sant\u00e9 de Dunor, aucun contact ne "
                                       "pr\u00e9sente un \u00e9cart sup\u00e9rieur \u00e0 10 %.");
}

// Units that differ beyond the limit while the scope's totals do not: the
// second sentence says it is of the totals and that the units' spreads are
// their own, so the two do not read as a contradiction.
TEST(EpiConsistencySection, TheTotalsSentenceSaysItIsOfTheTotalsBesideTheUnits) {
    HandModel m;
    // Each unit is 20 apart on a highest count of 50, a spread of 40%, but in opposite directions:
    // Penta 1 is higher in Alpha and PCV 1 in Beta. The totals are 80 and 80, a spread of 0%.
    m.facility("Alpha", "Penta1", 50).facility("Alpha", "PCV1", 30);
    m.facility("Beta", "Penta1", 30).facility("Beta", "PCV1", 50);
    m.total("Penta1", 80).total("PCV1", 80);
    const Lines lines = s2::consistency(hand_context(m.model, nullptr, "en"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "In the totals of Dunor Health District, no contact shows a spread beyond 10%; the spreads "
                        "above are those of single units, which the totals add together."),
              lines.end());
    // Only the start of the sentence is matched, enough to show that the units are counted
    // although no chart is drawn.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.starts_with("2 units differ by more than 10%"); }),
              lines.end());
}

// Rota 3, given at the 14-week visit but not compared with that contact's
// antigens, is named as left out, with the widest spread it would make.
TEST(EpiConsistencySection, Rota3IsNamedAsLeftOutOfTheFourteenWeekContact) {
    HandModel m;
    // Penta 3 and PCV 3 differ by 2%; with Rota 3 the spread becomes (100 - 40) / 100 = 60%.
    // Beta's would be 10 / 80 = 12.5%, so Alpha is the one named.
    m.facility("Alpha", "Penta3", 100).facility("Alpha", "PCV3", 98).facility("Alpha", "Rota3", 40);
    m.facility("Beta", "Penta3", 80).facility("Beta", "PCV3", 80).facility("Beta", "Rota3", 70);
    m.total("Penta3", 180).total("PCV3", 178).total("Rota3", 110);
    const Lines lines = s2::consistency(hand_context(m.model, nullptr, "en"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Rota 3, also given at the 14-week visit, is not compared with the antigens of that contact; "
                      "compared with them, the widest spread is Alpha's, 60.0% (Rota 3 the lower count)."),
              lines.end());
    // Without any Rota 3, nothing is said of it.
    HandModel none;
    none.facility("Alpha", "Penta3", 100).facility("Alpha", "PCV3", 98).total("Penta3", 100).total("PCV3", 98);
    const Lines quiet = s2::consistency(hand_context(none.model, nullptr, "en"));
    EXPECT_EQ(std::find_if(quiet.begin(), quiet.end(), [](const std::string& l) { return l.starts_with("Rota 3"); }),
              quiet.end());
}

TEST(EpiConsistencySection, EqualHighestNamesTheEarlierAntigen) {
    HandModel m;
    // PCV 1 and OPV 1 tie at 120 and PCV 1 is named. The lowest is Penta 1, giving 30 / 120 =
    // 25.0%; Rota 1 at 100 is neither end and is not mentioned.
    m.total("Penta1", 90).total("PCV1", 120).total("OPV1", 120).total("Rota1", 100);
    const Lines lines = s2::consistency(hand_context(m.model, nullptr, "en"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "At the 6-week contact the spread is 25.0%: PCV 1 recorded 120 and Penta 1 recorded 90."),
              lines.end());
}

TEST(EpiConsistencySection, FacilityRowsLeaveZerosOutAndFollowCaseFoldedNames) {
    HandModel m;
    // Without the zero the spread is (50 - 40) / 50 = 20% with OPV 1 the lower; with it, it would
    // be 100% and PCV 1. The facility is entered before Alpha to show that the rows follow the
    // names, not the order of entry.
    m.facility("beta", "Penta1", 50).facility("beta", "PCV1", 0).facility("beta", "OPV1", 40);
    // Equal counts still make a row, with a spread of 0.0 and Penta 1 named as the lower of the
    // tied pair.
    m.facility("Alpha", "Penta1", 30).facility("Alpha", "PCV1", 30);
    m.facility("Lone", "MR1", 12);  // a single count: no row
    const Lines lines = s2::consistency(hand_context(m.model, nullptr, "en"));
    // The expected lines come from the finding itself, so this test pins the rows handed over and
    // their order, not the finding's wording.
    const Lines expected = findings::same_contact(
        {{"Alpha", 0.0, "Penta 1", "6-week"}, {"beta", 20.0, "OPV 1", "6-week"}}, s2::CONSISTENCY_LIMIT);
    // Searching for an empty sequence succeeds at once, so without this check the next expectation
    // could pass without comparing anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
    // Without facilities the finding is handed no row.
    const Lines none = s2::consistency(hand_context(HandModel().model, nullptr, "en"));
    const Lines empty = findings::same_contact({}, s2::CONSISTENCY_LIMIT);
    EXPECT_NE(std::search(none.begin(), none.end(), empty.begin(), empty.end()), none.end());
}

TEST(EpiContactFigures, FiveChartsTheirSidecarsAndNotes) {
    const HandModel m = contacts_model();
    figures::Figures figs("Dunor", "2026Q1", test_stem("en"));
    const auto ctx = hand_context(m.model, nullptr, "en", &figs);
    const Lines lines = s2::_contact_figures(ctx);
    // A hard stop, since the files of all five charts are read below.
    ASSERT_EQ(figs.count(), 5);
    // The folder is replaced by a fixed mark so that the expected lines do not depend on where the
    // figures are written.
    const Lines pictures = figure_lines(without_folder(lines, figs));
    EXPECT_EQ(pictures, (Lines{"![Vaccines given together at the birth contact](<figures>/fig01.png)",
                               "![Vaccines given together at the 6-week contact](<figures>/fig02.png)",
                               "![Vaccines given together at the 10-week contact](<figures>/fig03.png)",
                               "![Vaccines given together at the 14-week contact](<figures>/fig04.png)",
                               "![Vaccines given together at the 9-month contact](<figures>/fig05.png)"}));
    // Each chart's numbers beside it, as the chart writer writes them.
    const std::string period = ctx.period_label();
    // The fixed "fig0" prefix holds for single-digit figure numbers, enough for the five charts
    // here.
    const auto sidecar = [&](int n) {
        return corvane::base::read_file(figs.folder() / ("fig0" + std::to_string(n) + ".json"));
    };
    EXPECT_EQ(sidecar(1),
              figures::chart_data({"CSI Alpha", "CSI beta"}, {{"BCG", {700, 500}}, {"OPV 0", {600, 400}}},
                                  "Vaccines given together at the birth contact \u2014 " + period, "Doses"));
    // CSI Alpha's one count at this contact is zero, which leaves no facility to show, so the
    // chart falls back to the district and its two zero totals.
    EXPECT_EQ(sidecar(4),
              figures::chart_data({"Dunor Health District"}, {{"Penta 3", {0}}, {"PCV 3", {0}}},
                                  "Vaccines given together at the 14-week contact \u2014 " + period, "Doses"));
    EXPECT_EQ(sidecar(5),
              figures::chart_data({"CSI Alpha", "CSI beta"}, {{"MR 1", {50, 30}}},
                                  "Vaccines given together at the 9-month contact \u2014 " + period, "Doses"));
    // The sidecars byte for byte.
    std::string all;
    // Joined in figure order, this also covers the 6-week and 10-week files, which are not
    // compared one by one above.
    for (int n = 1; n <= 5; ++n) all += sidecar(n) + "\n";
    report::expect_golden(all, "sections2_contact_sidecars_en.json");

    // The birth chart names CSI beta (20%, wider than CSI Alpha's 14.3),
    // the 10-week one CSI Alpha at 10.4 (printed 10); the 6-week gaps are
    // exactly 10.0 and name nobody.
    Lines notes;
    for (const auto& line : lines)
        if (line.find(" differs by ") != std::string::npos) notes.push_back(line);
    // The limit is applied before rounding: 26 / 250 = 10.4% earns a note though it prints as 10%.
    // At birth CSI beta's spread is 100 / 500 = 20%.
    EXPECT_EQ(notes, (Lines{"CSI beta differs by 20% between antigens given at this visit. OPV 0 is the lower count. "
                            "Either a vaccine was not given, or it was given and not recorded.",
                            "CSI Alpha differs by 10% between antigens given at this visit. PCV 2 is the lower count. "
                            "Either a vaccine was not given, or it was given and not recorded."}));
    // A source line after every chart.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("*Source"); }),
              5);
}

TEST(EpiContactFigures, FrenchTitlesAndLabelsAndNothingWithoutTotals) {
    ReportLanguage fr("fr");
    const HandModel m = contacts_model();
    figures::Figures figs("Dunor", "2026Q1", test_stem("fr"));
    const auto ctx = hand_context(m.model, nullptr, "fr", &figs);
    const Lines pictures = figure_lines(without_folder(s2::_contact_figures(ctx), figs));
    // Stops the test before the second picture is read by index.
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures[1], "![Vaccins administr\u00e9s ensemble au contact de 6 semaines](<figures>/fig02.png)");
    // Only the title changes with the language; the facility names, the antigen label and the axis
    // label "Doses" are the same as in English.
    EXPECT_EQ(corvane::base::read_file(figs.folder() / "fig05.json"),
              figures::chart_data({"CSI Alpha", "CSI beta"}, {{"MR 1", {50, 30}}},
                                  "Vaccins administr\u00e9s ensemble au contact de 9 mois \u2014 " + ctx.period_label(),
                                  "Doses"));
    // A model without any total draws nothing and says nothing.
    const HandModel bare;
    figures::Figures none("Dunor", "2026Q1", test_stem("none"));
    EXPECT_TRUE(s2::_contact_figures(hand_context(bare.model, nullptr, "fr", &none)).empty());
    // A count of zero shows that no figure number was used up, not merely that no line was
    // returned.
    EXPECT_EQ(none.count(), 0);
}

TEST(EpiConsistencySection, GoldenInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        // Made anew in each round, so the language covers all three cases of that round.
        ReportLanguage language(lang);
        GoldenCases cases;
        const HandModel m = contacts_model();
        // The language is part of the stem, which gives each round its own figure folder.
        figures::Figures figs("Dunor", "2026Q1", test_stem(lang));
        cases.add("every contact, two flagged",
                  without_folder(s2::consistency(hand_context(m.model, nullptr, lang, &figs)), figs));
        // 10 / 100 is exactly the limit, so the golden text holds the all-clear sentence. Like the
        // next case it has no figure writer and therefore no chart lines.
        cases.add("100 against 90",
                  s2::consistency(hand_context(HandModel().total("BCG", 100).total("OPV0", 90).model, nullptr, lang)));
        cases.add("nothing reported", s2::consistency(hand_context(HandModel().model, nullptr, lang)));
        // The cases are gathered into one text and compared with one golden file per language.
        report::expect_golden(cases.text, std::string("sections2_consistency_") + lang + ".md");
    }
}
