// The generic section material: the facility table, the data-entry
// suspects and the analytic paragraph.
#include <gtest/gtest.h>

#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
namespace labels = corvane::legacy::halvern::labels;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

// The report language is process-wide state, so a case that switches to French would change the
// numbers expected by the cases after it. The base restores it in its destructor, which also runs
// when an assertion ends a case early.
class HalvernReportTable : public corvane::testing::EnglishAfterEach {};

// Drops the category of each key and keeps the order, because the order of the columns is what the
// cases compare.
std::vector<std::string> column_elements(const std::vector<report::Key>& cols) {
    std::vector<std::string> out;
    for (const auto& [element, category] : cols) out.push_back(element);
    return out;
}

}  // namespace

TEST_F(HalvernReportTable, FixtureTableEnglishAndFrench) {
    const Json doc = corvane::testing::read_fixture("section.json");
    const std::string h1 = labels::en("CPN Default", 38) + " [Default]";
    const std::string h2 = labels::en("Femmes enceintes vues", 38) + " [Femmes]";
    const std::string h3 = labels::en("Femmes vues en CPN", 38);
    const std::string header = "| HEALTH FACILITY | " + h1 + " | " + h2 + " | " + h3 + " |";

    const auto en = report::facility_table(doc["indicators"]);
    // The rows stand in byte order: O and Z come before the small a, and É comes last because its
    // UTF-8 form starts above the ASCII range. The total row closes the table whatever the names
    // are.
    EXPECT_EQ(en.lines, (std::vector<std::string>{
                            header,
                            "|---|---|---|---|",
                            // No value: a dash, never a 0.
                            "| Only In Suspect Column Health Cent | \u2014 | \u2014 | \u2014 |",
                            "| Zeta | \u2014 | 1 | 2 |",
                            "| alpha | 1,234.5 | \u2014 | 3 |",
                            "| \u00C9ta | \u2014 | 5.5 | \u2014 |",
                            "| **DISTRICT TOTAL** | **1,234.5** | **7** | **5** |",
                        }));
    // by_el has four keys although the table has three columns: the suspect count of 2000000 gets
    // no column, yet its sum can still be looked up. A key that was not met gives 0 and no error.
    EXPECT_EQ(en.by_el.size(), 4u);
    EXPECT_DOUBLE_EQ(en.by_el({"RMA2026_3.2 Nombre de CPN suspect", "default"}), 2000000);
    EXPECT_DOUBLE_EQ(en.by_el({"RMA2026_3.3 Femmes enceintes vues", "Femmes"}), 7);
    EXPECT_DOUBLE_EQ(en.by_el({"nothing", "default"}), 0);

    // The language changes the numbers alone: 1,234.5 becomes 1 234,5 with a no-break space, while
    // the header and the total's label stay in English.
    i18n::set_lang("fr");
    const auto fr = report::facility_table(doc["indicators"]);
    EXPECT_EQ(fr.lines[0], header);
    EXPECT_EQ(fr.lines[4], nb("| alpha | 1_234,5 | \u2014 | 3 |"));
    EXPECT_EQ(fr.lines[5], "| \u00C9ta | \u2014 | 5,5 | \u2014 |");
    EXPECT_EQ(fr.lines[6], nb("| **DISTRICT TOTAL** | **1_234,5** | **7** | **5** |"));
}

TEST_F(HalvernReportTable, ColumnChoice) {
    // Totals 5, 2000000 and 7: the columns 7 then 5.
    const Json a = Json::array({entry("A", "default", 5, {{"F", 5}}), entry("B", "default", 2000000, {{"G", 1}}),
                                entry("C", "default", 7)});
    const auto t = report::facility_table(a);
    EXPECT_EQ(column_elements(t.cols), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(t.lines.size(), 2u + 2u + 1u);  // F and G both get rows
    // G reported B and nothing else, and B has no column, so its row holds dashes. The facility
    // stays visible although its one figure was held back.
    EXPECT_EQ(t.lines[3], "| G | \u2014 | \u2014 |");
    // A recorded 0 is a 0.
    const Json z = Json::array({entry("A", "default", 5, {{"F", 5}, {"G", 0}})});
    EXPECT_EQ(report::facility_table(z).lines[3], "| G | 0 |");

    // All implausible: the largest, shown in full; exactly 1000000 is not plausible.
    const Json b = Json::array({entry("A", "default", 1000000), entry("B", "default", 3000000)});
    // With no plausible total to choose from, the table falls back to the implausible ones,
    // largest first, instead of having no column. The same 1000000 would be left out beside a
    // plausible total.
    const auto tb = report::facility_table(b);
    EXPECT_EQ(column_elements(tb.cols), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(tb.lines.back(), "| **DISTRICT TOTAL** | **3,000,000** | **1,000,000** |");

    // Ten plausible keys: the eight largest, ties in order of first meeting.
    Json ten = Json::array();
    // E0 to E4 share the total 3, and E5 to E9 have 5 to 9. Eight places take the five larger ones
    // and then the first three of the tie, so E3 and E4 drop out; the sort must therefore keep
    // equal totals in their order.
    for (int i = 0; i < 10; ++i) ten.push_back(entry("E" + std::to_string(i), "default", i < 5 ? 3 : i));
    EXPECT_EQ(column_elements(report::facility_table(ten).cols),
              (std::vector<std::string>{"E9", "E8", "E7", "E6", "E5", "E0", "E1", "E2"}));
    // The second argument lowers the number of columns from the eight used without it.
    EXPECT_EQ(report::facility_table(ten, 3).cols.size(), 3u);

    // Two entries of one key make one column.
    const Json twice = Json::array({entry("A", "x", 2, {{"F", 2}}), entry("A", "x", 3, {{"F", 1}, {"G", 2}})});
    // The values are added per facility and per key: F has 2 + 1 = 3, G is met in the second entry
    // alone and has 2, and the total is 2 + 3 = 5.
    const auto tt = report::facility_table(twice);
    EXPECT_EQ(tt.cols.size(), 1u);
    EXPECT_EQ(tt.lines[2], "| F | 3 |");
    EXPECT_EQ(tt.lines[3], "| G | 2 |");
    EXPECT_EQ(tt.lines[4], "| **DISTRICT TOTAL** | **5** |");

    // Nothing: three lines without a column cell.
    const auto empty = report::facility_table(Json::array());
    EXPECT_EQ(empty.lines, (std::vector<std::string>{"| HEALTH FACILITY |  |", "|---|", "| **DISTRICT TOTAL** |  |"}));
    EXPECT_TRUE(empty.cols.empty());
}

TEST_F(HalvernReportTable, OutsideNamesStayInTheirCell) {
    // A pipe in a name would open a new cell and a line break would end the Markdown row, shifting
    // the figures after it. The pipe becomes the look-alike U+2223 and the line break a space, in
    // facility names and in the category of the header alike.
    const Json a = Json::array({entry("A", "x|y", 2, {{"CSI A | B\nsite", 2}})});
    const auto t = report::facility_table(a);
    EXPECT_EQ(t.lines[2], "| CSI A \u2223 B site | 2 |");
    EXPECT_NE(t.lines[0].find("[x\u2223y]"), std::string::npos);
}

TEST_F(HalvernReportTable, Suspects) {
    // The list sets out the rule's edges. A total of 1000000 is suspect and 999999 is not. An
    // element that begins with RMA2026_8.4 is exempt even at 5000000, but not one that has this
    // code further on. Contact fields are exempt in either case of letters, with or without the
    // accents or the hyphen, but as whole words: Adresses and Emails are still suspects.
    const Json list = Json::array({
        entry("Count A", "default", 1000000),
        entry("Count B", "default", 999999),
        entry("RMA2026_8.4 Recettes", "default", 5000000),
        entry("X RMA2026_8.4 later", "default", 2000000),
        entry("T\u00E9l\u00E9phone du responsable", "default", 9000000),
        entry("TELEPHONE", "default", 9000000),
        entry("Nom du Responsable", "default", 9000000),
        entry("e-mail", "default", 9000000),
        entry("E mail", "default", 9000000),
        entry("Email", "default", 9000000),
        entry("Adresse", "default", 9000000),
        entry("Adresses", "default", 3000000),
        entry("Emails", "default", 1000000),
    });
    std::vector<std::string> got;
    for (const Json* e : report::suspects(list)) got.push_back((*e)["element"]);
    // Largest total first: 3000000, 2000000, then the two of 1000000 in the order of the list.
    EXPECT_EQ(got, (std::vector<std::string>{"Adresses", "X RMA2026_8.4 later", "Count A", "Emails"}));
    EXPECT_TRUE(report::suspects(Json::array()).empty());
}

TEST_F(HalvernReportTable, NarrativeThreeSentences) {
    const std::string lead = labels::en("Nombre de CPN", 80);
    // One key is split over two entries, the first with two facilities and a total of 0, the
    // second with Gamma and the total of 300. The paragraph must join them, or it would miss
    // either the facilities or the total.
    auto section = [](double hi2) {
        return Json::array({entry("RMA2026_3.1 Nombre de CPN", "default", 0, {{"Alpha", 4}, {"Beta", 9}}),
                            entry("RMA2026_3.1 Nombre de CPN", "default", 300, {{"Gamma", hi2}})});
    };
    const Json rows = section(9);
    const auto t = report::facility_table(rows);
    const Json prev = document("D", {entry("RMA2026_3.1 Nombre de CPN", "default", 150),
                                     entry("RMA2026_3.1 Nombre de CPN", "default", 50), entry("Other", "default", 1)});
    // Beta and Gamma both have 9, and 9 of 300 is 3%. The previous figure is 150 + 50 = 200, the
    // entry Other being of another key, and 300 against 200 is a rise of 50.0%.
    EXPECT_EQ(report::narrative(rows, t.by_el, t.cols, &prev, "January 2026"),
              "**" + lead + "** totalled **300** for the district in January 2026. The highest contributions came from "
                            "**Beta** and **Gamma** (9, 3% of the district total each), while the lowest was recorded "
                            "in Alpha (4). "
                            "Compared with the previous period (200), this represents an increase of **50.0%**.");

    struct Case {
        double total;
        const char* tail;
    };
    // The previous figure stays 200, so 150 is a fall of 50 in 200, or 25.0%. An unchanged figure
    // is worded as an increase of 0.0%, so there is no third wording to handle.
    const Case cases[] = {
        {150, "a decrease of **25.0%**."},
        {200, "an increase of **0.0%**."},
        {300, "an increase of **50.0%**."},
    };
    for (const Case& c : cases) {
        const Json r = Json::array({entry("RMA2026_3.1 Nombre de CPN", "default", c.total, {{"A", 5}, {"B", 5}, {"C", 5}})});
        const auto tc = report::facility_table(r);
        const std::string text = report::narrative(r, tc.by_el, tc.cols, &prev, "Q1 2026");
        SCOPED_TRACE(text);
        // Three facilities of one count: none is highest or lowest.
        EXPECT_NE(text.find(" **A**, **B** and **C** recorded the same figure (5). "), std::string::npos);
        EXPECT_EQ(text.find("came from"), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail);
    }
}

TEST_F(HalvernReportTable, NarrativeNamesEveryFacilityOfATie) {
    // A tie is an equality of the counts: each facility of it is named, at
    // the top and at the bottom, never the first met alone.
    struct Case {
        std::vector<std::pair<std::string, double>> facilities;
        const char* sentence;
    };
    // The entry's total is 20 in each case, so the shares are 9/20 = 45%, 16/20 = 80% and 10/20 =
    // 50%. In the last case the two lowest are not neighbours: B stands between A and C, so a
    // search that compares just adjacent facilities would miss the tie.
    const Case cases[] = {
        {{{"A", 9}, {"B", 9}, {"C", 2}},
         " The highest contributions came from **A** and **B** (9, 45% of the district total each), while the lowest "
         "was recorded in C (2)."},
        {{{"A", 16}, {"B", 2}, {"C", 2}},
         " The highest contribution came from **A** (16, 80% of the district total), while the lowest was recorded in "
         "B and C (2 each)."},
        {{{"A", 5}, {"B", 10}, {"C", 5}},
         " The highest contribution came from **B** (10, 50% of the district total), while the lowest was recorded in "
         "A and C (5 each)."},
    };
    for (const Case& c : cases) {
        const Json rows = Json::array({entry("RMA2026_3.1 Nombre de CPN", "default", 20, c.facilities)});
        const auto t = report::facility_table(rows);
        const std::string text = report::narrative(rows, t.by_el, t.cols, nullptr, "Q1 2026");
        EXPECT_NE(text.find(c.sentence), std::string::npos) << text;
    }
}

TEST_F(HalvernReportTable, NarrativeWithoutSecondOrThirdSentence) {
    const std::string lead = labels::en("Nombre de CPN", 80);
    // With one facility there is nothing to rank, so the second sentence names it and asks the
    // others to check their reports. Without a previous document the third sentence is left out.
    const Json one = Json::array({entry("RMA2026_3.1 Nombre de CPN", "default", 12, {{"Solo", 12}})});
    const auto t1 = report::facility_table(one);
    EXPECT_EQ(report::narrative(one, t1.by_el, t1.cols, nullptr, "2026"),
              "**" + lead + "** totalled **12** for the district in 2026. This was reported by Solo only \u2014 other "
                            "facilities should verify whether this activity is truly absent or simply unreported.");

    const Json none = Json::array({entry("RMA2026_3.1 Nombre de CPN", "default", 0)});
    const auto t0 = report::facility_table(none);
    // Both documents give a previous figure of 0 for this key: one records 0, the other has its 10
    // under another category. No percentage can be taken of 0, so the comparison is left out.
    const Json prev_zero = document("D", {entry("RMA2026_3.1 Nombre de CPN", "default", 0)});
    const Json prev_other = document("D", {entry("RMA2026_3.1 Nombre de CPN", "Femmes", 10)});
    const std::string first = "**" + lead + "** totalled **0** for the district in 2026.";
    EXPECT_EQ(report::narrative(none, t0.by_el, t0.cols, nullptr, "2026"), first);
    EXPECT_EQ(report::narrative(none, t0.by_el, t0.cols, &prev_zero, "2026"), first);
    EXPECT_EQ(report::narrative(none, t0.by_el, t0.cols, &prev_other, "2026"), first);
    // The paragraph speaks of a leading column, so without columns it is empty, even though the
    // rows hold an entry.
    EXPECT_EQ(report::narrative(none, t0.by_el, {}, &prev_other, "2026"), "");

    // A long uncurated name: 79 characters and an ellipsis.
    const std::string name(100, 'z');
    // The expected length is in bytes: two asterisks, 79 letters, three bytes for the ellipsis in
    // UTF-8 and two asterisks. The first letter is raised to a capital.
    const Json longer = Json::array({entry(name, "default", 1)});
    const auto tl = report::facility_table(longer);
    EXPECT_EQ(report::narrative(longer, tl.by_el, tl.cols, nullptr, "2026").substr(0, 2 + 79 + 3 + 2),
              "**Z" + std::string(78, 'z') + "\u2026**");
}

TEST_F(HalvernReportTable, NarrativeFrenchNumbers) {
    i18n::set_lang("fr");
    // The share is 12000 of 12345.5, about 97.2%, shown as 97. The previous 24691 is exactly twice
    // the total, which makes the fall 50.0%.
    const Json rows = Json::array({entry("RMA2026_3.1 Nombre de CPN", "default", 12345.5, {{"A", 12000}, {"B", 345.5}})});
    const auto t = report::facility_table(rows);
    const Json prev = document("D", {entry("RMA2026_3.1 Nombre de CPN", "default", 24691)});
    const std::string text = report::narrative(rows, t.by_el, t.cols, &prev, "janvier 2026");
    EXPECT_NE(text.find(nb("** totalled **12_345,5** for the district in janvier 2026.")), std::string::npos);
    EXPECT_NE(text.find(nb("(12_000, 97_% of the district total)")), std::string::npos);
    EXPECT_NE(text.find("recorded in B (345,5)."), std::string::npos);
    EXPECT_NE(text.find(nb("(24_691), this represents a decrease of **50.0%**.")), std::string::npos);
}
