// The review's helpers and document sections over small fixtures, in
// English and French.
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/i18n.hpp"
#include "core/quality/series_fixture.hpp"
#include "products/dqr/document.hpp"
#include "products/dqr/feedback.hpp"
#include "products/dqr/review.hpp"
#include "support/support.hpp"

namespace dqr = corvane::products::dqr;
namespace checks = corvane::core::quality::checks;
namespace perf = corvane::core::quality::performance;
namespace i18n = corvane::core::i18n;
using corvane::testing::make_series;
using corvane::testing::totals;
using dqr::Lines;

namespace {

// French groups thousands with a narrow no-break space, negative figures carry a true minus sign,
// and the long dash stands for a value that is missing. The expected texts build on these three
// names, so that look-alike characters stay apart in the source.
const std::string NN = "\u202F";
const std::string MINUS = "\u2212";
const std::string DASH = "\u2014";

// Holds the report language for a scope. set_lang changes state that outlives the call, so the
// destructor puts it back; it goes to English, not to the language before, and two of these in one
// scope therefore leave English behind.
struct Lang {
    explicit Lang(const char* lang) { i18n::set_lang(lang); }
    ~Lang() { i18n::set_lang("en"); }
};

// Builds a finding whose text is predictable from its unit and check: unit b with check z reads EN
// b z or FR b z. The period stays unset, which is why the month cell of such a finding is empty in
// the tables below.
checks::Finding finding(const std::string& unit, const std::string& check, const std::string& severity,
                        const std::string& level = "facility") {
    return {"ratio", check, unit, level, severity, "EN " + unit + " " + check, "FR " + unit + " " + check};
}

// Ends each line with a newline, so an empty entry in the list shows up as a blank line and a
// whole section can be compared as one text.
std::string joined(const Lines& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST(DqrHelpers, FiguresChangesBaselineAndCuts) {
    {
        Lang en("en");
        EXPECT_EQ(dqr::fmt_value(std::nullopt), DASH);
        EXPECT_EQ(dqr::fmt_value(0), "0");
        EXPECT_EQ(dqr::fmt_value(58181), "58,181");
        EXPECT_EQ(dqr::fmt_value(35.34, 1), "35.3");
        // 35.25 is exact in binary and so a real tie; it goes to the even digit, 35.2, not up to
        // 35.3.
        EXPECT_EQ(dqr::fmt_value(35.25, 1), "35.2");
        EXPECT_EQ(dqr::signed_value(2.46), "+2.5");
        EXPECT_EQ(dqr::signed_value(-1234.56), MINUS + "1,234.6");
        EXPECT_EQ(dqr::signed_value(0), "0.0");
        // The sign comes from the value before rounding: -0.04 shows as zero with a minus, while
        // an exact 0 has no sign.
        EXPECT_EQ(dqr::signed_value(-0.04), MINUS + "0.0");
        EXPECT_EQ(dqr::signed_value(std::nullopt), DASH);
    }
    {
        Lang fr("fr");
        EXPECT_EQ(dqr::fmt_value(58181), "58" + NN + "181");
        EXPECT_EQ(dqr::signed_value(2.46), "+2,5");
        EXPECT_EQ(dqr::signed_value(-1234.56), MINUS + "1" + NN + "234,6");
    }
    using V = std::vector<std::string>;
    // The baseline ends with the month before the period and may cross the year: the three months
    // before March 2026 start in December 2025.
    EXPECT_EQ(dqr::baseline_months("202603", 3), (V{"202512", "202601", "202602"}));
    // Without a count the baseline is twelve months. Quarters, years and ranges count from their
    // first month, so 2026 has the same baseline as 202601, and 202603-202605 the same as 202603.
    EXPECT_EQ(dqr::baseline_months("202601").front(), "202501");
    EXPECT_EQ(dqr::baseline_months("2026Q1").back(), "202512");
    EXPECT_EQ(dqr::baseline_months("2026"), dqr::baseline_months("202601"));
    EXPECT_EQ(dqr::baseline_months("202603-202605"), dqr::baseline_months("202603"));
    EXPECT_EQ(dqr::baseline_months("202603-202605").front(), "202503");
    EXPECT_TRUE(dqr::baseline_months("202603", 0).empty());
    // Cuts count code points.
    const std::string e61 = std::string(59, 'e') + "éé";
    // 61 code points are over the limit of 60, so 57 are kept and the three dots bring it back to
    // 60. The next text has 60 code points but 62 bytes, and a cut that counted bytes would
    // shorten it.
    EXPECT_EQ(dqr::cut(e61, 60, 57, "..."), std::string(57, 'e') + "...");
    EXPECT_EQ(dqr::cut(std::string(58, 'e') + "éé", 60, 57, "..."), std::string(58, 'e') + "éé");
}

TEST(DqrHelpers, GapsFoldCaseAndNameAsExpected) {
    const auto all = corvane::core::dhis2::reference::district_names();
    dqr::Coverage coverage;
    coverage["202601"] = all;
    coverage["202602"] = {all[0], all[1], all[2]};
    const auto g = dqr::gaps("region", {"202601", "202602"}, coverage);
    // A month gets an entry only when a district is missing, so January, with the full list, has
    // none.
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g.at("202602"), std::vector<std::string>(all.begin() + 3, all.end()));
    dqr::Coverage caps{{"202601", {"DUNOR"}}};
    EXPECT_TRUE(dqr::gaps("Dunor", {"202601"}, caps).empty());
    // February has no entry in the coverage at all, which counts as not covered. The name comes
    // back as the caller typed it, not in the capitals of the store.
    EXPECT_EQ(dqr::gaps("dunor", {"202601", "202602"}, caps).at("202602"), std::vector<std::string>{"dunor"});
}

TEST(DqrSections, ScopeSection) {
    Lang en("en");
    // A review of one district has no such section; the table is for the region, where districts
    // can be missing from a sum.
    EXPECT_TRUE(dqr::section_scope("Dunor", {"202601"}, {}, "en").empty());
    const auto all = corvane::core::dhis2::reference::district_names();
    dqr::Coverage coverage;
    coverage["202601"] = all;
    std::vector<std::string> feb(all.begin() + 2, all.end());
    feb[0] = corvane::base::to_upper(feb[0]);  // the store spells one in capitals
    coverage["202602"] = feb;
    const Lines got = dqr::section_scope("Region", {"202601", "202602"}, coverage, "en");
    const std::string missing = all[0] + ", " + all[1] + ", " + all[2];
    EXPECT_EQ(joined(got), "## 1. What this review covers\n\n| Month | Districts reporting | Not represented |\n|---|---:|---|\n"
                           "| January 2026 | " + std::to_string(all.size()) + " |  |\n"
                           "| February 2026 | " + std::to_string(all.size() - 2) + " | " + missing + " |\n\n"
                           "A regional figure for a month that not every district reported is the sum of those that did. "
                           "The districts named above are absent from every total in this review for that month.\n\n");
    Lang fr("fr");
    const Lines fr_lines = dqr::section_scope("REGION", {"202602"}, coverage, "fr");
    EXPECT_EQ(fr_lines[0], "## 1. Périmètre de la revue");
    EXPECT_TRUE(fr_lines[4].starts_with("| février 2026 | "));
}

TEST(DqrSections, CompletenessSection) {
    dqr::SeriesMap s;
    auto anc4 = totals("ANC 4", {{"A", 1200}, {"B", 58181}});
    // 61 letters are one too many for the element column and are cut to 57 and three dots; the 60
    // of ANC 1 stay whole.
    anc4.element_name = std::string(61, 'x');
    // ANC 1 was reported as 0 by one facility and keeps a row with figures; Births was reported by
    // none and gets dashes and the note under the table.
    auto anc1 = totals("ANC 1", {{"A", 0}});
    anc1.element_name = std::string(60, 'y');
    auto b = make_series("Births", {});
    s.set("b", b);
    s.set("anc1", anc1);
    // The rows do not follow the order of insertion: the key ANC4 comes before anc1 and b, as
    // capitals sort before small letters byte by byte.
    s.set("ANC4", anc4);
    corvane::core::indicators::registry::Programme prog;
    {
        Lang en("en");
        const Lines got = dqr::section_completeness(prog, s, {}, "en");
        EXPECT_EQ(joined(got),
                  "## 2. Indicator completeness\n\nA facility that submitted its monthly report and left this block empty "
                  "is complete on the form and missing on the indicator. The two are counted separately because they "
                  "are corrected differently.\n\n| Indicator | Facilities reporting | Total | Element read |\n"
                  "|---|---:|---:|---|\n"
                  "| ANC 4 | 2 | 59,381 | " + std::string(57, 'x') + "... |\n"
                  "| ANC 1 | 1 | 0 | " + std::string(60, 'y') + " |\n"
                  "| Births | " + DASH + " | " + DASH + " | " + DASH + " |\n\n"
                  "**Not reported at all in this period: Births.** An indicator no facility reported is not an indicator "
                  "whose value is zero.\n\n");
    }
    Lang fr("fr");
    const Lines got = dqr::section_completeness(prog, s, {}, "fr");
    EXPECT_EQ(got[4], "| Indicateur | Formations rapportant | Total | Élément lu |");
    EXPECT_EQ(got[6], "| ANC 4 | 2 | 59" + NN + "381 | " + std::string(57, 'x') + "... |");
    EXPECT_EQ(got.back(), "");
    EXPECT_TRUE(got[got.size() - 2].starts_with("**Non rapportés sur la période : Births.**"));
}

TEST(DqrSections, FindingsAndByUnit) {
    Lang en("en");
    checks::Review none;
    // A skipped check is no finding: what is left is the heading, a blank line, the sentence with
    // the counts and a blank line, with no table.
    none.skip("x", "r", "r");
    EXPECT_EQ(dqr::section_findings(none, "en").size(), 4u);
    EXPECT_TRUE(dqr::section_by_unit(none, "en").empty());
    checks::Review r;
    r.add(finding("b", "z", "moderate"));
    r.add(finding("B", "y", "moderate"));
    r.add(finding("b", "a", "moderate"));
    r.add(finding("B", "y", "moderate"));
    // The language comes in by two ways here: the headings follow the Lang in force, English, and
    // the argument picks the text of each finding, hence FR under an English table head. Rows sort
    // by unit and then check, with B before b, and the two equal findings both stay. With nothing
    // extreme the part keeps its number 3.2.
    const Lines got = dqr::section_findings(r, "fr");
    EXPECT_EQ(joined(got),
              "## 3. Findings\n\n0 findings need a correction and 4 need a look. Each states what was observed. None "
              "states a cause: the explanation belongs to the unit that keeps the register.\n\n### 3.2 Requiring review\n\n"
              "| Unit | Month | Check | Observation |\n|---|---|---|---|\n| B |  | y | FR B y |\n| B |  | y | FR B y |\n"
              "| b |  | a | FR b a |\n| b |  | z | FR b z |\n\n");
    // Outside names cannot split a row.
    checks::Review bars;
    bars.add(finding("CSI A | B", "c", "extreme"));
    // A bar in a name would end the table cell, so the similar sign U+2223 takes its place, in the
    // unit and in the finding's text.
    EXPECT_EQ(dqr::section_findings(bars, "en")[8], "| CSI A \u2223 B |  | c | EN CSI A \u2223 B c |");
    // 41 units: 40 rows and the note.
    checks::Review many;
    // Starting at 100 keeps the names equally long, so that sorting them as text is also sorting
    // them by number.
    for (int i = 0; i < 41; ++i) many.add(finding("U" + std::to_string(100 + i), "c", "extreme"));
    many.add(finding("U140", "a", "moderate"));
    many.add(finding("U140", "a", "moderate"));
    const Lines by = dqr::section_by_unit(many, "en");
    ASSERT_EQ(by.size(), 4u + 40 + 3);
    // The unit with most findings comes first: U140 has 1 + 2 = 3. A check that occurs twice is
    // named once.
    EXPECT_EQ(by[4], "| U140 | 3 | a, c |");
    EXPECT_EQ(by[by.size() - 2], "*1 further units are not shown.*");
    checks::Review forty;
    for (int i = 0; i < 40; ++i) forty.add(finding("U" + std::to_string(100 + i), "c", "extreme"));
    // Exactly forty units fill the table without a note, leaving just the closing blank line.
    EXPECT_EQ(dqr::section_by_unit(forty, "en").size(), 4u + 40 + 1);
}

// One facility's outliers of one indicator read alike but for their month:
// each row names it, in the report language, and a rule's finding carries
// the rule's label where the definition gives one.
TEST(DqrSections, FindingRowsNameTheirMonthAndTheCheckLabel) {
    corvane::core::indicators::registry::Programme prog;
    // The first rule has a label in both languages; the second has none and is shown by its id.
    prog.rules = nlohmann::ordered_json::parse(
        R"([{"id": "ratio_rule", "label_en": "Penta 3 against Penta 1", "label_fr": "Penta 3 par rapport au Penta 1"},
            {"id": "bare"}])");
    checks::Review r;
    for (const char* month : {"202601", "202603"}) {
        checks::Finding f = finding("CSI Abel", "outlier", "extreme");
        f.period = month;
        r.add(f);
    }
    r.add(finding("CSI Abel", "ratio_rule", "extreme"));
    r.add(finding("CSI Abel", "bare", "extreme"));
    r.add(finding("CSI Bela", "ratio_rule", "moderate"));
    r.skip("ratio_rule", "Ratio: not run.", "Ratio : non effectué.");
    {
        Lang fr("fr");
        const auto labels = dqr::check_labels(prog, "fr");
        // Rows sort by the check's id and then the month, not by the label shown: bare, outlier,
        // ratio_rule, although Penta 3 would come first in byte order. The four extreme findings
        // go to 3.1 and the moderate one to 3.2.
        EXPECT_EQ(joined(dqr::section_findings(r, "fr", labels)),
                  "## 3. Constats\n\n4 constats appellent une correction et 1 un examen. Chacun décrit ce qui a été "
                  "observé. Aucun n'énonce de cause : l'explication appartient au service qui tient le registre.\n\n"
                  "### 3.1 Nécessitant une correction\n\n| Unité | Mois | Contrôle | Constat |\n|---|---|---|---|\n"
                  "| CSI Abel |  | bare | FR CSI Abel bare |\n"
                  "| CSI Abel | janvier 2026 | outlier | FR CSI Abel outlier |\n"
                  "| CSI Abel | mars 2026 | outlier | FR CSI Abel outlier |\n"
                  "| CSI Abel |  | Penta 3 par rapport au Penta 1 | FR CSI Abel ratio_rule |\n\n"
                  "### 3.2 Nécessitant un examen\n\n| Unité | Mois | Contrôle | Constat |\n|---|---|---|---|\n"
                  "| CSI Bela |  | Penta 3 par rapport au Penta 1 | FR CSI Bela ratio_rule |\n\n");
        // Here the checks are ordered by the label shown, so Penta with its capital comes before
        // bare and outlier, unlike in the findings table. The count is 4 for three checks, since
        // the outlier occurs in two months.
        EXPECT_EQ(dqr::section_by_unit(r, "fr", labels)[4], "| CSI Abel | 4 | Penta 3 par rapport au Penta 1, bare, outlier |");
        EXPECT_NE(joined(dqr::section_not_assessed(r, {}, "fr", labels)).find("| Penta 3 par rapport au Penta 1 | Ratio : non effectué. |"),
                  std::string::npos);
        EXPECT_EQ(dqr::level_text("facility"), "formation");
        EXPECT_EQ(dqr::level_text("scope"), "périmètre");
        EXPECT_EQ(dqr::severity_text("extreme"), "extrême");
        EXPECT_EQ(dqr::severity_text("moderate"), "modérée");
    }
    Lang en("en");
    EXPECT_EQ(dqr::shown_check(dqr::check_labels(prog, "en"), "ratio_rule"), "Penta 3 against Penta 1");
    // A check without a label, here one that is no rule of the programme, falls back to its id.
    EXPECT_EQ(dqr::shown_check(dqr::check_labels(prog, "en"), "outlier"), "outlier");
    EXPECT_EQ(dqr::level_text("area"), "area");
    EXPECT_EQ(dqr::severity_text("extreme"), "extreme");
    // The feedback sheet lists them with their month too.
    dqr::SeriesMap s;
    s.set("k", totals("Ind", {{"CSI Abel", 1}}));
    const std::vector<perf::Result> results;
    const dqr::Run run{prog, "Dunor", "2026Q1", "en", s, r, results};
    const std::string page = joined(dqr::sheet("CSI Abel", "Dunor", std::nullopt, run));
    // A finding with a period starts with its month; one without, such as bare, starts with its
    // text.
    EXPECT_NE(page.find("- January 2026: EN CSI Abel outlier\n- March 2026: EN CSI Abel outlier\n"), std::string::npos)
        << page;
    EXPECT_NE(page.find("- EN CSI Abel bare\n"), std::string::npos);
}

TEST(DqrSections, NotAssessedAndElements) {
    checks::Review r;
    r.skip("own", "Own: short.", "Own : court.");
    r.skip("own", "Own: short.", "Own : court.");
    {
        Lang fr("fr");
        // Five baseline months are one short of the six that outlier detection needs, so the note
        // is printed above the table. With six it is gone, and with none it still appears, with a
        // count of 0.
        const Lines five = dqr::section_not_assessed(r, {"1", "2", "3", "4", "5"}, "fr");
        EXPECT_NE(joined(five).find("**La détection des valeurs aberrantes a porté sur 5 mois de référence.** En deçà de "
                                    "6, aucune distribution n'est testable.\n\n| Contrôle | Motif de non-exécution |\n"
                                    "|---|---|\n| own | Own : court. |\n| own | Own : court. |\n\n"),
                  std::string::npos);
    }
    Lang en("en");
    EXPECT_EQ(joined(dqr::section_not_assessed(checks::Review{}, {"1", "2", "3", "4", "5", "6"}, "en")).find("Outlier"),
              std::string::npos);
    EXPECT_NE(joined(dqr::section_not_assessed(checks::Review{}, {}, "en"))
                  .find("**Outlier detection ran on 0 baseline months.** Below 6 there"),
              std::string::npos);

    dqr::SeriesMap s;
    auto a = totals("Alarms", {{"F", 1}});
    // The element read is found among the candidates by this id, which supplies its total, 8999,
    // and keeps it out of the list of others. Of the five that remain three are named, cut to 45
    // letters, and +2 stands for the rest.
    a.element_id = "E1";
    // The name is cut to 60 letters with no dots, so the bar at its end does not reach the table.
    a.element_name = std::string(70, 'n') + " | x";
    for (int i = 0; i < 6; ++i)
        a.candidates.push_back({"E" + std::to_string(i), std::string(50, 'a' + i), 9000 - i, 1.0});
    // With one candidate there was nothing to choose between, so this series gets no row, and
    // alone it yields no section.
    auto lone = totals("Lone", {{"F", 1}});
    lone.candidates.push_back({"E9", "nine", 1, 1});
    auto lost = totals("Lost", {{"F", 1}});
    // This id matches no candidate: the element and its total show dashes and both candidates are
    // listed.
    lost.element_id = "nowhere";
    lost.candidates = {{"X1", "one", 3, 1}, {"X2", "two | 2", 2, 1}};
    s.set("alarms", a);
    s.set("Lost", lost);
    s.set("lone", lone);
    const Lines got = dqr::section_elements(s, "en");
    ASSERT_EQ(got.size(), 6u + 2 + 1);
    EXPECT_EQ(got[6], "| Lost | " + DASH + " | " + DASH + " | one (3); two \u2223 2 (2) |");
    EXPECT_EQ(got[7], "| Alarms | " + std::string(60, 'n') + " | 8999 | " + std::string(45, 'a') + " (9000); " +
                          std::string(45, 'c') + " (8998); " + std::string(45, 'd') + " (8997); +2 |");
    dqr::SeriesMap single;
    single.set("lone", lone);
    EXPECT_TRUE(dqr::section_elements(single, "en").empty());
}

namespace {

// Builds a result for one measure. The listed facilities are all graded below, whatever their
// value and the target: the section reads the grade and does not work it out, and the tests rely
// on that.
perf::Result result_of(const std::string& id, std::optional<std::pair<int, double>> target, bool higher,
                       const std::vector<std::pair<std::string, double>>& below, const std::vector<perf::Row>& districts) {
    perf::Result r;
    r.measure.id = id;
    r.measure.label_en = id + " en";
    r.measure.label_fr = id + " fr";
    r.measure.higher_is_better = higher;
    r.measure.target_source = "Plan, p. 4";
    r.target = target;
    for (const auto& [name, v] : below) {
        perf::Row row{name, "D", 1, 1, v, std::nullopt};
        row.grade = "below";
        r.facilities.push_back(row);
    }
    r.districts = districts;
    return r;
}

}  // namespace

TEST(DqrSections, PerformanceSection) {
    Lang en("en");
    EXPECT_TRUE(dqr::section_performance({}, true, "Dunor", "en").empty());
    // The previous value, 1238.55, is held in binary a little below that, so it shows as 1,238.5,
    // and the change of just under 4.05 shows as 4.0 with a minus.
    perf::Row north{"North", "North", 1, 1, 1234.5, 1238.55, "met"};
    north.excluded = 3;
    std::vector<std::pair<std::string, double>> many;
    // 26 facilities are one more than the table lists, and their values go 50, 49, 48 in turn, so
    // that the order by value can be seen.
    for (int i = 0; i < 26; ++i) many.push_back({"F" + std::to_string(100 + i), 50.0 - i % 3});
    std::vector<perf::Result> results{
        result_of("a", std::make_pair(2025, 80.0), true, {{"A", 40}, {"B", 55.5}, {"C", 40}, {"Zeta", 1}, {"alpha", 1}}, {north}),
        result_of("b", std::nullopt, true, {}, {}),
        result_of("c", std::make_pair(2030, 10.0), false, many, {}),
        result_of("d", std::make_pair(2030, 10.0), false, {{"alpha", 2}, {"Zeta", 2}, {"B", 3}}, {})};
    const Lines got = dqr::section_performance(results, false, "Dunor", "en");
    const std::string text = joined(got);
    EXPECT_NE(text.find("The store holds none of the same months a year earlier, so no change is shown.\n\n### 7.1 a en\n\n"
                        "Target: 80.0 (2025). Source: Plan, p. 4\n\n*Table: a en, by district*\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("| North | 1,234.5 | 1,238.5 | " + MINUS + "4.0 | met | 3 |\n\nFacilities: 0 at or above target, 5 "
                        "below, 0 not graded because a data quality check failed.\n\n"),
              std::string::npos);
    // Worst first, stable: A 40, C 40, B 55.5 after the two at 1.
    EXPECT_NE(text.find("| Zeta | D | 1.0 | " + DASH + " |\n| alpha | D | 1.0 | " + DASH + " |\n| A | D | 40.0 | " + DASH +
                        " |\n| C | D | 40.0 | " + DASH + " |\n| B | D | 55.5 | " + DASH + " |\n"),
              std::string::npos);
    EXPECT_NE(text.find("### 7.2 b en\n\nNo national target is sourced for this measure; values are shown without a "
                        "grade.\n\n*Table: b en, by district*\n"),
              std::string::npos);
    // No district rows came with this measure, so the reviewed district itself stands in the table
    // with dashes throughout.
    EXPECT_NE(text.find("| Dunor | " + DASH + " | " + DASH + " | " + DASH + " | " + DASH + " | " + DASH + " |"),
              std::string::npos);
    EXPECT_NE(text.find("1 more facilities above target are not listed here."), std::string::npos);  // lower is better
    // A, C and the F facilities miss one measure and stay out. B, Zeta and alpha miss both a and
    // d, and are listed in byte order, capitals first.
    EXPECT_NE(text.find("### Facilities missing the target on more than one measure\n\n| Facility | Measures whose target is missed |\n"
                        "|---|---|\n| B | a en; d en |\n| Zeta | a en; d en |\n| alpha | a en; d en |\n"),
              std::string::npos)
        << text;
    // Lower is better: highest first.
    const auto c_at = text.find("### 7.3 c en");
    EXPECT_NE(text.find("| F100 | D | 50.0 |", c_at), std::string::npos);
    EXPECT_LT(text.find("| F100 | D | 50.0 |", c_at), text.find("| F101 | D | 49.0 |", c_at));
    // A regional review lists every district.
    Lang fr("fr");
    // The result carries a district row for North alone, yet a regional table has a row for each
    // district of the reference list, filled with dashes where nothing came.
    const Lines region = dqr::section_performance({results[0]}, true, "REGION", "fr");
    const auto districts = corvane::core::dhis2::reference::district_names();
    std::size_t rows = 0;
    // A district without figures has several dashes side by side. Asking for two in a row leaves
    // out the facility rows, such as the one for Zeta, that end in a single dash.
    for (const auto& l : region)
        if (l.starts_with("| ") && l.ends_with(" | " + DASH + " |") && l.find(DASH + " | " + DASH) != std::string::npos)
            ++rows;
    EXPECT_EQ(rows, districts.size());
    EXPECT_NE(joined(region).find("Cible : 80,0 (2025). Source : Plan, p. 4"), std::string::npos);
    EXPECT_NE(joined(region).find("*Table: a fr, par district*"), std::string::npos);
}

// A lower-is-better measure that misses its target lies above it: every
// word of the section, the feedback sheet and the workbook follows the
// measure's direction, in both languages. Near meets the target of 90, Far
// and the district South miss it.
TEST(DqrSections, WordsFollowTheMeasuresDirection) {
    struct Case {
        const char* lang;
        bool higher;
        double near, far;
        std::vector<std::string> present, absent;
        std::string met_verdict, short_verdict, met_word, short_word;
    };
    const std::string D = " | " + DASH;
    // Near is 95 or 85 and Far 80 or 95, so with a target of 90 each lies on the side its grade
    // says for the direction. The districts keep 95 and 80 in all four cases, since their wording
    // depends on the grade alone.
    const Case cases[] = {
        {"en", true, 95, 80,
         {"Facilities: 1 at or above target, 1 below, 0 not graded", "*Table: m en, facilities below target*",
          "| North | 95.0" + D + D + " | met" + D + " |", "| South | 80.0" + D + D + " | below" + D + " |",
          "| Far | D | 80.0" + D + " |"},
         {"facilities above target", "at or below"},
         "{{G}} at or above target", "{{R}} below target", "met", "below"},
        {"en", false, 85, 95,
         {"Facilities: 1 at or below target, 1 above, 0 not graded", "*Table: m en, facilities above target*",
          "| North | 95.0" + D + D + " | met" + D + " |", "| South | 80.0" + D + D + " | above" + D + " |",
          "| Far | D | 95.0" + D + " |"},
         {"facilities below target", "at or above", "| below |"},
         "{{G}} at or below target", "{{R}} above target", "met", "above"},
        {"fr", true, 95, 80,
         {"Formations : 1 à la cible ou au-dessus, 1 en dessous, 0 non appréciées",
          "*Table: m fr, formations en dessous de la cible*", "| South | 80,0" + D + D + " | en dessous" + D + " |"},
         {"au-dessus de la cible", "ou en dessous"},
         "{{G}} à la cible ou au-dessus", "{{R}} en dessous de la cible", "atteinte", "en dessous"},
        {"fr", false, 85, 95,
         {"Formations : 1 à la cible ou en dessous, 1 au-dessus, 0 non appréciées",
          "*Table: m fr, formations au-dessus de la cible*", "| South | 80,0" + D + D + " | au-dessus" + D + " |"},
         {"en dessous de la cible", "ou au-dessus", "| en dessous |"},
         "{{G}} à la cible ou en dessous", "{{R}} au-dessus de la cible", "atteinte", "au-dessus"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.lang) + (c.higher ? ", higher is better" : ", lower is better");
        Lang lang(c.lang);
        perf::Result r;
        r.measure.id = "m";
        r.measure.label_en = "m en";
        r.measure.label_fr = "m fr";
        r.measure.higher_is_better = c.higher;
        r.target = std::make_pair(2025, 90.0);
        // The grade below means missed, whatever the direction; when lower is better the same
        // grade must be shown as above.
        r.facilities = {perf::Row{"Far", "D", 1, 1, c.far, std::nullopt, "below"},
                        perf::Row{"Near", "D", 1, 1, c.near, std::nullopt, "met"}};
        r.districts = {perf::Row{"North", "North", 1, 1, 95.0, std::nullopt, "met"},
                       perf::Row{"South", "South", 1, 1, 80.0, std::nullopt, "below"}};
        const std::string text = joined(dqr::section_performance({r}, true, "Dunor", c.lang));
        for (const auto& want : c.present) EXPECT_NE(text.find(want), std::string::npos) << what << ": " << want << "\n" << text;
        for (const auto& never : c.absent) EXPECT_EQ(text.find(never), std::string::npos) << what << ": " << never << "\n" << text;
        EXPECT_EQ(dqr::target_verdict(r.measure, "met"), c.met_verdict) << what;
        EXPECT_EQ(dqr::target_verdict(r.measure, "below"), c.short_verdict) << what;
        EXPECT_EQ(dqr::grade_word(r.measure, std::string("met")), c.met_word) << what;
        EXPECT_EQ(dqr::grade_word(r.measure, std::string("below")), c.short_word) << what;
        EXPECT_EQ(dqr::grade_word(r.measure, std::nullopt), DASH) << what;
        // The facility's sheet says the same of its figure.
        corvane::core::indicators::registry::Programme prog;
        const checks::Review review;
        const dqr::SeriesMap series;
        const std::vector<perf::Result> results{r};
        const dqr::Run run{prog, "Dunor", "2026Q1", c.lang, series, review, results};
        const std::string target = std::string(c.lang) == "fr" ? "90,0" : "90.0";
        for (const auto& [unit, verdict] : {std::pair{"Far", c.short_verdict}, std::pair{"Near", c.met_verdict}}) {
            const std::string page = joined(dqr::sheet(unit, "D", std::nullopt, run));
            EXPECT_NE(page.find(" | " + target + " | " + verdict + " |"), std::string::npos) << what << "\n" << page;
        }
    }
}

TEST(DqrDocument, OpeningLinesAndBanner) {
    corvane::core::indicators::registry::Programme prog;
    prog.label_en = "Immunisation";
    prog.label_fr = "Vaccination";
    // The document prints the day it was made, so the test sets a fixed one. It is cleared
    // straight after the call, before later tests ask for a date.
    dqr::set_today([] { return std::string("2026-04-02"); });
    Lang fr("fr");
    // January was reported; February and March come in as the missing months and are named in the
    // banner.
    const Lines got = dqr::document(prog, "Dunor", "2026Q1", "fr", {}, checks::Review{}, {"202601"},
                                    {"202602", "202603"}, {}, {});
    dqr::set_today({});
    // The first nine lines run from the title to the first section's heading. That is number 2: a
    // district has no section 1, and the others keep their numbers.
    EXPECT_EQ(joined(Lines(got.begin(), got.begin() + 9)),
              "# Revue de la Qualité des Données: Vaccination\n\n## District de Santé de Dunor \u2014 Trimestre 1 2026\n\n"
              "*Généré le 2026-04-02. Cadre : Revue de la Qualité des Données de l'OMS.*\n\n"
              "**Aucune donnée n'est disponible pour février 2026, mars 2026.** Tous les totaux ci-dessous sont la "
              "somme des mois rapportés ; toute valeur comparée à une attente sur période complète est sous-estimée "
              "d'autant.\n\n## 2. Complétude des indicateurs\n");
    Lang en("en");
    const Lines region = dqr::document(prog, "region", "202601", "en", {}, checks::Review{}, {"202601"}, {}, {}, {});
    EXPECT_EQ(region[2], "## Lowmarch Region \u2014 January 2026");
    // Nothing is missing here, so there is no banner, and section 1 follows at index 6, where the
    // banner stood before.
    EXPECT_EQ(region[6], "## 1. What this review covers");
}

TEST(DqrFeedback, OnePageCapsAndResponseLines) {
    Lang en("en");
    dqr::SeriesMap s;
    // Alpha reports Ind 13 alone. Of the thirteen others the sheet names twelve, Ind 0 to Ind 11,
    // and counts one more. Silent, which nobody reported, is not held against Alpha.
    for (int i = 0; i < 14; ++i)
        s.set("k" + std::to_string(i), totals("Ind " + std::to_string(i), {{i == 13 ? "Alpha" : "Other", 1}}));
    s.set("silent", make_series("Silent", {}));
    checks::Review r;
    // Added from m9 down to m0, so the order on the sheet has to come from sorting. The extreme z
    // goes first, m0 to m8 fill the rest of the ten places, and m9 is the one more.
    for (int i = 0; i < 10; ++i) r.add(finding("Alpha", "m" + std::to_string(9 - i), "moderate"));
    r.add(finding("Alpha", "z", "extreme"));
    perf::Result res;
    res.measure.label_en = "Coverage";
    res.target = std::make_pair(2026, 90.0);
    perf::Row row{"Alpha", "D", 1, 1, 1234.56, std::nullopt, "below"};
    res.facilities.push_back(row);
    perf::Result unreliable;
    unreliable.measure.label_en = "Completion";
    // This row is marked unreliable and has no value or grade; the sheet gives the failed data
    // check as the reason instead of a verdict.
    perf::Row u{"Alpha", "D", std::nullopt, 1, std::nullopt, std::nullopt};
    u.unreliable = true;
    unreliable.facilities.push_back(u);
    const std::vector<perf::Result> results{res, unreliable};
    corvane::core::indicators::registry::Programme prog;
    const dqr::Run run{prog, "Dunor", "2026Q1", "en", s, r, results};
    const Lines got = dqr::sheet("Alpha", "Dunor", std::nullopt, run);
    std::string missing;
    for (int i = 0; i < 12; ++i) missing += (i ? ", Ind " : "Ind ") + std::to_string(i);
    EXPECT_EQ(joined(got),
              "## Alpha\n\nDunor Health District, health area " + DASH + ". Period: Quarter 1 2026.\n\n**Performance**\n\n"
              "| Measure | This period | National target | Against target |\n|---|---:|---:|---|\n"
              "| Coverage | 1,234.6 | 90.0 | {{R}} below target |\n"
              "| Completion | " + DASH + " | " + DASH + " | not graded: a data check failed |\n\n"
              "**Findings to look at**\n\n- EN Alpha z\n- EN Alpha m0\n- EN Alpha m1\n- EN Alpha m2\n- EN Alpha m3\n"
              "- EN Alpha m4\n- EN Alpha m5\n- EN Alpha m6\n- EN Alpha m7\n- EN Alpha m8\n"
              "- and 1 more, listed in the district's facility tables.\n\n"
              "**Not reported this period** (reported by other facilities): " + missing + ", and 1 more.\n\n"
              "**Response from the facility head**\n\n[To be completed by the facility]\n\n" +
              std::string(62, '_') + "\n\n" + std::string(62, '_') + "\n\n" + std::string(62, '_') + "\n\n"
              "Name: ____________________   Signature: ____________   Date: __________\n\n");
    Lang fr("fr");
    // Without results the performance part is left out, so the findings heading moves up to index
    // 4, and an empty review says that there are none.
    const dqr::Run run_fr{prog, "Dunor", "2026Q1", "fr", s, checks::Review{}, {}};
    const Lines page = dqr::sheet("Alpha", "Dunor", std::string("Nord | Est"), run_fr);
    EXPECT_EQ(page[2], "District de santé de Dunor, aire de santé Nord | Est. Période : Trimestre 1 2026.");
    EXPECT_EQ(page[4], "**Constats à examiner**");
    EXPECT_EQ(page[6], "Aucun pour cette période.");
    // The blank, both kinds of slash and the colon become underscores, so the name stays a single
    // part of a file name; dots are kept.
    EXPECT_EQ(dqr::district_file_part("Upper Wendle/..\\x:y"), "Upper_Wendle_.._x_y");
}

TEST(DqrDocument, AFrenchReviewElidesDeBeforeAVowel) {
    corvane::core::indicators::registry::Programme prog;
    prog.label_fr = "Vaccination";
    struct Case {
        const char* district;
        const char* heading;
        const char* sheet;
    };
    // The vowel may have an accent: É takes two bytes in UTF-8, so looking for a plain letter in
    // the first byte would miss it. Hollin keeps de, as its H is not treated as a vowel.
    const std::vector<Case> cases{
        {"Elmsworth", "## District de Santé d'Elmsworth \u2014 Trimestre 1 2026",
         "District de santé d'Elmsworth, aire de santé Nord. Période : Trimestre 1 2026."},
        {"\u00c9tang", "## District de Santé d'\u00c9tang \u2014 Trimestre 1 2026",
         "District de santé d'\u00c9tang, aire de santé Nord. Période : Trimestre 1 2026."},
        {"Hollin", "## District de Santé de Hollin \u2014 Trimestre 1 2026",
         "District de santé de Hollin, aire de santé Nord. Période : Trimestre 1 2026."},
    };
    Lang fr("fr");
    for (const Case& c : cases) {
        const Lines got = dqr::document(prog, c.district, "2026Q1", "fr", {}, checks::Review{}, {"202601", "202602", "202603"},
                                        {}, {}, {});
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(got[2], c.heading);
        const dqr::Run run{prog, c.district, "2026Q1", "fr", {}, checks::Review{}, {}};
        EXPECT_EQ(dqr::sheet("Alpha", c.district, std::string("Nord"), run)[2], c.sheet);
    }
}

TEST(DqrFeedback, DistrictsFoldingAlikeShareOneFile) {
    Lang en("en");
    dqr::SeriesMap s;
    s.set("k", totals("Ind", {{"Bravo", 1}, {"alpha", 2}, {"Charlie", 3}, {"Echo", 4}},
                      {{"Bravo", "north"}, {"alpha", "North"}, {"Charlie", "Ash Vale/Two"}, {"Echo", ""}}));
    corvane::core::indicators::registry::Programme prog;
    prog.label_en = "Immunisation";
    const checks::Review review;
    const std::vector<perf::Result> results;
    corvane::testing::TempDir dir("dqr-feedback");
    const dqr::Run run{prog, "REGION", "2026Q1", "en", s, review, results};
    const auto written = dqr::write_feedback(dir.path(), "DQR_x", run);
    // The spellings north and North share a file, and Echo, without a district, gets none, so two
    // files come out, with Ash Vale before North.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].filename(), "DQR_x_feedback_Ash_Vale_Two.docx");
    EXPECT_EQ(written[1].filename(), "DQR_x_feedback_North.docx");
    const std::string md = corvane::base::read_file(dir.path() / "DQR_x_feedback_North.md");
    // Facilities sort without regard to case: byte order would put Bravo before alpha.
    EXPECT_TRUE(md.starts_with("# Facility feedback: Immunisation\n\n## alpha\n")) << md;
    // A page break goes between the two facilities, so that each starts a sheet of its own.
    EXPECT_NE(md.find("[[BREAK]]\n\n## Bravo\n"), std::string::npos);
    // A district scope keeps its own district, whatever the capitals typed.
    const dqr::Run one{prog, "NORTH", "2026Q1", "en", s, review, results};
    EXPECT_EQ(dqr::write_feedback(dir.path(), "DQR_y", one).size(), 1u);
    const dqr::Run none{prog, "South", "2026Q1", "en", s, review, results};
    EXPECT_TRUE(dqr::write_feedback(dir.path(), "DQR_z", none).empty());
}
