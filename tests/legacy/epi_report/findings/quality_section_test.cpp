// Section 11 "Data quality": golden Markdown of its cases in both languages,
// its numbering and the driver's two headings after it, two builds on two
// threads each numbering on its own, and "Where the problems fall".
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "legacy/epi_report/district/unit_support.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace findings = corvane::legacy::epi_report::findings;
namespace quality = corvane::legacy::epi_report::quality;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::testing::epi::ReportLanguage;
using Lines = std::vector<std::string>;

namespace {

const char* const RANKING_EN = "Data quality ranking by health facility";
const char* const RANKING_FR = "Classement de la qualit\u00e9 des donn\u00e9es par formation sanitaire";
const char* const PROBLEMS_EN = "Data quality problems by facility and month";
const char* const PROBLEMS_FR = "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par formation et par mois";

// What the report driver writes of section 11 for one report: the section,
// then its two headings.
struct Written {
    Lines section;
    std::string ranking;
    std::string problems;
};
Written write(const quality::Findings& found) {
    const epi_data::Model model("Dunor", "2026Q1", {"202601", "202602", "202603"});
    const targets::Targets t;
    quality::Numbering numbering;
    Written out;
    out.section = quality::section(model, t, found, numbering);
    out.ranking = quality::next_heading(RANKING_EN, RANKING_FR, numbering);
    out.problems = quality::next_heading(PROBLEMS_EN, PROBLEMS_FR, numbering);
    return out;
}

std::string text_of(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

struct Case {
    const char* name;
    quality::Findings found;
    const char* ranking;  // the number of the driver's first heading
};

std::vector<Case> cases() {
    return {
        {"nothing found", {}, "11.1"},
        // In list order, not the calendar's.
        {"months only", {.missing_months = {"202605", "202603"}}, "11.1"},
        {"unmatched tree only", {.unmatched_tree = {"Lac", "Pont-Neuf"}}, "11.2"},
        // Equal coverage keeps the list's order; -20 before -3; Alpha in
        // both tables is one unit with two faults; 152.5 is 152, 153.5 154.
        {"every class",
         {.no_denominator = {"Nord | Est", "Zeta"},
          .no_data = {"Dunor Nord"},
          .implausible = {{"Alpha", 160.0, 10.0}, {"Beta", 152.5, 19.75}, {"Gamma", 160.0, 12.04}, {"Kappa", 153.5, 8.0}},
          .missing_months = {"202603"},
          .negative_dropout = {{"Alpha", -3.0}, {"Lac", -20.0}, {"Maro", -0.4}},
          .unmatched_workbook = {"Dunor Nord", "Ouest"},
          .unmatched_tree = {"Lac"}},
         "11.7"},
        {"no data first", {.no_data = {"Lac"}}, "11.3"},
        // Five units with one fault each: the four counted first are named.
        {"five one-fault units",
         {.no_denominator = {"Alpha", "Beta"}, .no_data = {"Gamma"}, .implausible = {{"Delta", 155.0, 20.0}},
          .negative_dropout = {{"Epsilon", -10.0}}},
         "11.6"},
        {"one unit", {.negative_dropout = {{"Lac", -25.0}}}, "11.3"},
        // Half-way figures go to the even neighbour; -0.4 is 0.
        {"rounded figures", {.implausible = {{"Beta", 152.5, 19.75}, {"Kappa", 153.5, 8.0}},
          .negative_dropout = {{"Maro", -0.4}}}, "11.4"},
    };
}

}  // namespace

TEST(EpiQualitySection, GoldenMarkdownInBothLanguages) {
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        std::string text;
        for (const auto& c : cases()) {
            const Written w = write(c.found);
            text += "<!-- " + std::string(c.name) + " -->\n" + text_of(w.section) + w.ranking + "\n" + w.problems + "\n\n";
        }
        corvane::testing::epi::report::expect_golden(text, std::string("quality_section_") + lang + ".md");
    }
}

TEST(EpiQualitySection, NumberingAndTheDriversHeadings) {
    ReportLanguage language("en");
    for (const auto& c : cases()) {
        const Written w = write(c.found);
        EXPECT_EQ(w.ranking, "### 11." + std::string(c.ranking).substr(3) + " " + RANKING_EN) << c.name;
        const int first = std::stoi(std::string(c.ranking).substr(3));
        EXPECT_EQ(w.problems, "### 11." + std::to_string(first + 1) + " " + PROBLEMS_EN) << c.name;
        // The subsections written are numbered from 1 with no gap.
        int expected = 1;
        for (const auto& line : w.section)
            if (line.starts_with("### 11.")) {
                EXPECT_TRUE(line.starts_with("### 11." + std::to_string(expected) + " ")) << c.name << ": " << line;
                ++expected;
            }
        EXPECT_EQ(expected, first) << c.name;
    }
    // Nothing found: four lines.
    const Written nothing = write({});
    EXPECT_EQ(nothing.section.size(), 4u);
    EXPECT_EQ(nothing.section[0], "## 11. Data quality");
    EXPECT_EQ(nothing.section[1], "");
    EXPECT_EQ(nothing.section[3], "");

    // A numbering left by one report is reset by the next report's section.
    quality::Numbering numbering;
    const epi_data::Model model("Dunor", "2026Q1", {"202601", "202602", "202603"});
    const targets::Targets t;
    EXPECT_EQ(quality::next_heading("A", "A", numbering), "### 11.1 A");
    quality::section(model, t, cases()[3].found, numbering);
    EXPECT_EQ(numbering.next, 7);
    quality::section(model, t, {}, numbering);
    EXPECT_EQ(quality::next_heading("B", "B", numbering), "### 11.1 B");
    EXPECT_EQ(quality::next_heading("C", "C", numbering), "### 11.2 C");
}

TEST(EpiQualitySection, TwoBuildsOnTwoThreadsNumberApart) {
    // The two builds take turns: A's section, B's section, then their
    // headings alternately; each keeps its own numbering throughout.
    ReportLanguage language("en");
    std::mutex guard;
    std::condition_variable turned;
    int turn = 0;
    const auto at_turn = [&](int mine, const auto& step) {
        std::unique_lock lock(guard);
        turned.wait(lock, [&] { return turn == mine; });
        step();
        ++turn;
        turned.notify_all();
    };
    const auto build = [&](const quality::Findings& found, int first_turn, std::vector<std::string>& headings) {
        const epi_data::Model model("Dunor", "2026Q1", {"202601", "202602", "202603"});
        const targets::Targets t;
        quality::Numbering numbering;
        at_turn(first_turn, [&] { quality::section(model, t, found, numbering); });
        at_turn(first_turn + 2, [&] { headings.push_back(quality::next_heading(RANKING_EN, RANKING_FR, numbering)); });
        at_turn(first_turn + 4, [&] { headings.push_back(quality::next_heading(PROBLEMS_EN, PROBLEMS_FR, numbering)); });
    };
    const quality::Findings every = cases()[3].found;
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::thread first([&] { build(every, 0, a); });
    std::thread second([&] { build(quality::Findings{}, 1, b); });
    first.join();
    second.join();
    EXPECT_EQ(a, (std::vector<std::string>{"### 11.7 " + std::string(RANKING_EN), "### 11.8 " + std::string(PROBLEMS_EN)}));
    EXPECT_EQ(b, (std::vector<std::string>{"### 11.1 " + std::string(RANKING_EN), "### 11.2 " + std::string(PROBLEMS_EN)}));
}

TEST(EpiQualityByUnit, Cases) {
    using Rows = std::vector<findings::ProblemRow>;
    struct Case {
        const char* what;
        Rows rows;
        const char* lang;
        Lines expected;
    };
    const std::vector<Case> cases{
        {"no unit named", {{"", "no denominator"}, {"", ""}}, "en", {}},
        {"no rows", {}, "en", {}},
        {"one unit, singular",
         {{"CSI Lac", "blank"}},
         "en",
         {"1 health facility carries at least one data-quality fault this period. The most affected is CSI Lac (blank).",
          ""}},
        {"an empty fault text counts its unit",
         {{"CSI Lac", ""}, {"CSI Sud", "blank"}},
         "en",
         {"2 health facilities carry at least one data-quality fault this period. The most affected are CSI Lac (); "
          "CSI Sud (blank).",
          ""}},
        {"repeated units, sorted; the most affected by count",
         {{"Zeta", "a"}, {"Beta", "b"}, {"Alpha", "c"}, {"Beta", "d"}, {"Zeta", "e"}, {"Gamma", "f"}, {"Delta", "g"}},
         "en",
         {"5 health facilities carry at least one data-quality fault this period. The most affected are Zeta (a, e); "
          "Beta (b, d); Alpha (c); Gamma (f).",
          "",
          "2 of them carry more than one: Beta; Zeta. A unit appearing under several headings is usually one register "
          "filled wrongly rather than several separate problems, and is worth a visit before the next review.",
          ""}},
        {"French",
         {{"CSI Lac", "vide"}, {"CSI Lac", "abandon -3 %"}},
         "fr",
         {"1 formation pr\u00e9sente au moins un probl\u00e8me de qualit\u00e9 des donn\u00e9es sur la p\u00e9riode. La plus touch\u00e9e : "
          "CSI Lac (vide, abandon -3 %).",
          "",
          "1 d'entre elles en pr\u00e9sente plusieurs : CSI Lac. Une unit\u00e9 figurant sous plusieurs rubriques traduit "
          "souvent un seul registre mal rempli plut\u00f4t que plusieurs probl\u00e8mes distincts.",
          ""}},
        {"a name holding a line break stays on its line",
         {{"CSI\nLac", "blank"}},
         "en",
         {"1 health facility carries at least one data-quality fault this period. The most affected is CSI Lac (blank).",
          ""}},
    };
    for (const auto& c : cases) {
        ReportLanguage language(c.lang);
        EXPECT_EQ(findings::quality_by_unit(c.rows), c.expected) << c.what;
    }
    ReportLanguage language("en");
    EXPECT_EQ(findings::quality_by_unit({{"Alpha", "x"}}, {"health area", "health areas"}, {"aire de sant\u00e9", "aires de sant\u00e9"})[0].substr(0, 14),
              "1 health area ");
}

// An area whose Penta 1 or Penta 3 sums a dose cell below zero or of no
// number stands in neither table: each says so, and so does the count of
// where the problems fall.
TEST(EpiQualitySection, AnAreaOverADoseCellToValidateIsNamedUnderEachTableAndInTheCount) {
    ReportLanguage language("en");
    const struct {
        const char* antigen;
        std::size_t notes;  // under the 150% table and the dropout table
    } cases[] = {{"Penta1", 2}, {"Penta3", 1}};
    for (const auto& c : cases) {
        epi_data::Model model("Dunor", "2026Q1", {"202601", "202602", "202603"});
        model.facility_area.set("CSI A", "Lac");
        model.doses_below_zero.push_back({"CSI A", c.antigen, "202601", -5000, ""});
        const targets::Targets t;
        quality::Numbering numbering;
        const Lines lines = quality::section(
            model, t, {.implausible = {{"Alpha", 160.0, 10.0}}, .negative_dropout = {{"Maro", -3.0}}}, numbering);
        const std::string note = "To validate: Lac is not listed, its counts summing a dose cell below zero or of no "
                                 "number.";
        EXPECT_EQ(static_cast<std::size_t>(std::count(lines.begin(), lines.end(), note)), c.notes) << c.antigen;
        const auto counted = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("2 health areas carry at least one");
        });
        ASSERT_NE(counted, lines.end()) << c.antigen;
        EXPECT_TRUE(counted->ends_with(" The Penta 1 or Penta 3 of Lac reads \"To validate\" and is set against no "
                                       "limit here."))
            << *counted;
    }
}

// An area's figure in a fault table counts a month a facility did not send
// as no children: the table's note and "Where the problems fall" name the
// facility-months beside it; an area that lacks none is named bare.
TEST(EpiQualitySection, TheMonthsAnAreaLacksStandBesideItsFaults) {
    corvane::testing::epi::sections2::HandModel m;
    // Alpha IHC (AS Alpha) sent January only; Beta IHC (AS Beta) every month.
    m.sent("Alpha IHC", "AS Alpha", {"202601"}).sent("Beta IHC", "AS Beta", {"202601", "202602", "202603"});
    const quality::Findings found{.implausible = {{"AS Alpha", 160.0, 10.0}},
                                  .negative_dropout = {{"AS Alpha", -9.0}, {"AS Beta", -4.0}}};
    const targets::Targets t;
    for (const char* lang : {"en", "fr"}) {
        ReportLanguage language(lang);
        const bool en = std::string(lang) == "en";
        quality::Numbering numbering;
        const Lines lines = quality::section(m.model, t, found, numbering);
        const std::string months = en ? "Alpha IHC sent no report in February and March"
                                      : "Alpha IHC n'a envoy\u00e9 aucun rapport en f\u00e9vrier et mars";
        // Under both tables of the area's figures.
        const auto notes = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("AS Alpha (" + months + ")") != std::string::npos;
        });
        EXPECT_EQ(notes, 2) << lang;
        // The area's faults, the months once beside them; AS Beta bare.
        const auto where = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(en ? "The most affected are " : "Les plus touch\u00e9es : ") != std::string::npos;
        });
        ASSERT_NE(where, lines.end()) << lang;
        EXPECT_NE(where->find(en ? "AS Alpha (coverage 160%; " + months + ", dropout -9%)"
                                 : "AS Alpha (couverture 160 % ; " + months + ", abandon -9 %)"),
                  std::string::npos)
            << *where;
        EXPECT_NE(where->find(en ? "AS Beta (dropout -4%)" : "AS Beta (abandon -4 %)"), std::string::npos) << *where;
    }
}
