// The report toolkit's element matching: display names, a section's
// entries, the one best element of a quantity, per-facility totals and the
// morbidity causes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace report = corvane::legacy::halvern::report;
namespace i18n = corvane::legacy::halvern::i18n;
namespace labels = corvane::legacy::halvern::labels;
using corvane::base::Regex;
using corvane::testing::document;
using corvane::testing::entry;
using corvane::testing::Json;

namespace {

// DispByLanguage ends with French still set, so the tests here rely on the base class to bring
// English back before the next one.
class HalvernReportMatching : public corvane::testing::EnglishAfterEach {};

// Copied into a vector of pairs so that a comparison checks the order as well as the values. The
// order matters: the maps list their keys as first met, not sorted, as "Zed" before "Alpha" shows
// in FacilityMaps.
std::vector<std::pair<std::string, double>> items(const report::FacilityMap& map) {
    return {map.begin(), map.end()};
}
using Items = std::vector<std::pair<std::string, double>>;

}  // namespace

TEST_F(HalvernReportMatching, LabelRemovesTheNumberingPrefix) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The code has to open the text: with a space before it, " RMA2024_3.2 Nombre" is trimmed but
    // keeps its code. Case counts, so "rma2024" stays, and so does "RMA123" with its three digits,
    // while four and five digits are removed. "CSU" and "CSU_" stay whole rather than come back
    // empty. "PNLTX 1 z" loses its first four letters although no separator follows them.
    const Case cases[] = {
        {"RMA2024_3.2 Nombre de CPN1", "Nombre de CPN1"},
        {"VURU_1.2 Nombre de cas", "Nombre de cas"},
        {"Cnls 4.2. Tests VIH", "Tests VIH"},
        {"MAPE12_1_2.Cas", "Cas"},
        {"GAS_PEV_3 Doses", "Doses"},
        {"RMA2024_5.1_12.Cons_Paludisme", "Cons_Paludisme"},
        {"CAMP2026_1_4.Personnes couvertes", "Personnes couvertes"},
        {"rma2024_1.1 x", "rma2024_1.1 x"},
        {"RMA123_x", "RMA123_x"},
        {"Sans code", "Sans code"},
        {" RMA2024_3.2 Nombre", "RMA2024_3.2 Nombre"},
        {"CSU", "CSU"},
        {"CSU_", "CSU_"},
        {"PNLTX 1 z", "X 1 z"},
        {"RMA12345_3.2 Nombre", "Nombre"},
        {"  padded  ", "padded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(report::label(c.in), c.out);
    }
}

// No dataset code nor underscore of a DHIS2 key reaches a page.
TEST_F(HalvernReportMatching, NoRawKeyOnAPage) {
    // readable() goes further than label(): it also drops word prefixes such as "Cons_" and
    // "CAMP_MILDA_" and turns the other underscores into spaces. Where the prefix is all there is,
    // as in "DS_", the letters stay and only the underscore goes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DS_Cas_Accouchements", "Cas Accouchements"},
        {"DS_Cas_Syndrome_grippal", "Cas Syndrome grippal"},
        {"CAMP_MILDA_Menages_servis", "Menages servis"},
        {"H_26.D\u00E9c\u00E8s maternels", "D\u00E9c\u00E8s maternels"},
        {"Cons_Tuberculose [>=5ans]", "Tuberculose [>=5ans]"},
        {"MTN_FL_Population recens\u00E9e", "Population recens\u00E9e"},
        {"MTN_STH_Enfants_d\u00E9parasit\u00E9s", "Enfants d\u00E9parasit\u00E9s"},
        {"Sans code", "Sans code"},
        {"DS_", "DS"},
    };
    for (const auto& [key, shown] : cases) EXPECT_EQ(report::readable(key), shown) << key;
    i18n::set_lang("fr");
    EXPECT_EQ(report::disp("RMA2024_5.1_12.Cons_Paludisme"), "Paludisme");
    EXPECT_EQ(report::disp("DS_Cas_Syndrome_grippal"), "Cas Syndrome grippal");
    i18n::set_lang("en");
    EXPECT_EQ(report::disp("Population_0-11 mois"), "0-11 months");
    for (const char* key : {"DS_Cas_Syndrome_grippal", "CAMP_MILDA_Menages_servis", "Cons_Tuberculose [>=5ans]"})
        EXPECT_EQ(report::disp(key).find('_'), std::string::npos) << key;
}

TEST_F(HalvernReportMatching, DispByLanguage) {
    const std::string longname = "RMA2024_3.2 " + std::string(90, 'w');
    // The limit is 60 characters unless another is passed, and it applies to English names only:
    // in French the 90 letters come back whole, even with a limit of 10.
    EXPECT_LE(corvane::base::length_u32(report::disp(longname)), 60u);
    EXPECT_LE(corvane::base::length_u32(report::disp(longname, 20)), 20u);
    // In English, disp() removes the numbering code first and translates what is left, so the
    // label table is asked for "x" and not for the full key.
    EXPECT_EQ(report::disp("RMA2024_1.1 x"), labels::en("x"));
    i18n::set_lang("fr");
    EXPECT_EQ(report::disp(longname), std::string(90, 'w'));
    EXPECT_EQ(report::disp(longname, 10), std::string(90, 'w'));
}

TEST_F(HalvernReportMatching, AnEnglishNameCallsTheRapidTestAnRdt) {
    // A line's English name, as the notes name its cells, prints no French
    // abbreviation; the French name keeps the DHIS2 one.
    const std::pair<const char*, const char*> cases[] = {
        {"VURU_2026_4.17.Nombre total de TDR réalisés", "RDTs carried out"},
        {"VURU_2026_4.18.Nombre de TDR positifs", "Positive RDTs"},
    };
    for (const auto& [key, english] : cases) {
        i18n::set_lang("en");
        EXPECT_EQ(report::disp(key).find("TDR"), std::string::npos) << key << " -> " << report::disp(key);
        i18n::set_lang("fr");
        EXPECT_NE(report::disp(key).find("TDR"), std::string::npos) << key;
    }
    i18n::set_lang("en");
    // The loop only proves that the French abbreviation is gone; the exact names are checked here,
    // once English is set again.
    EXPECT_EQ(report::disp(cases[0].first), cases[0].second);
    EXPECT_EQ(report::disp(cases[1].first), cases[1].second);
}

TEST_F(HalvernReportMatching, SectionRows) {
    const Json doc = document("D", {entry("CPN1 a", "default", 0), entry("CPN1 b", "default", 0.0),
                                    entry("CPN1 c", "default", -2), entry("CPN1 d", "x", 4),
                                    entry("CPN1 d", "x", 4), entry("Autre", "default", 9)});
    const Json& list = doc["indicators"];
    // An entry counts as used by its address, not its content, which is how list[3] is skipped and
    // its equal list[4] kept. The pointers lead into doc, so doc has to outlive both the set and
    // the rows.
    report::UsedSet used{&list[3]};
    // The pattern ignores case, so "cpn1" finds the "CPN1" entries. Totals of 0 and 0.0 are
    // dropped, and "Autre" does not match, which leaves indices 2 and 4.
    const auto rows = report::section_rows(doc, Regex{"cpn1", Regex::IGNORECASE}, used);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], &list[2]);  // a negative total is kept
    EXPECT_EQ(rows[1], &list[4]);  // the twin of a used entry is not used
    // section_rows() reads the set without adding to it; marking the returned rows as used is left
    // to the caller.
    EXPECT_EQ(used.size(), 1u);
    EXPECT_THROW(report::section_rows(Json::object(), Regex{"x"}, used), corvane::base::ValueError);
}

TEST_F(HalvernReportMatching, BestElementVersusFacilityTotals) {
    // A sums 3 + 4 by totals; B's one row totals 6 but its facilities 12;
    // A's facilities sum to 10.
    const Json list = Json::array({
        entry("ANC A", "c1", 3, {{"F1", 5}}),
        entry("ANC B", "default", 6, {{"F1", 7}, {"F2", 5}}),
        entry("ANC A", "c2", 4, {{"F2", 5}}),
        entry("ANC C", "default", 100),  // lists no facility
    });
    const Regex rx{"ANC [AB]"};
    // The two functions choose by different sums. best_element takes the largest total, ANC A with
    // 7 against 6, while facility_totals_rx takes the largest sum over facilities, ANC B with 12
    // against 10, so they can name different elements for one pattern.
    EXPECT_EQ(report::best_element(list, rx), "ANC A");
    EXPECT_EQ(items(report::element_totals(list, rx)), (Items{{"ANC A", 7}, {"ANC B", 6}}));
    EXPECT_EQ(items(report::facility_totals_rx(list, rx)), (Items{{"F1", 7}, {"F2", 5}}));
    // ANC C wins on its total of 100, but it lists no facility and so cannot win in
    // facility_totals_rx, which still answers with ANC B for the same pattern.
    EXPECT_EQ(report::best_element(list, Regex{"ANC"}), "ANC C");
    EXPECT_EQ(items(report::facility_totals_rx(list, Regex{"ANC C"})), Items{});
    EXPECT_EQ(items(report::facility_totals_rx(list, Regex{"ANC"})), (Items{{"F1", 7}, {"F2", 5}}));

    struct Case {
        const char* what;
        Json list;
        std::optional<std::string> best;
    };
    // The first element met wins a tie, and a best total of zero or below still names an element:
    // -1 beats -3. Only a list without a match gives none.
    const Case cases[] = {
        {"equal sums: first met", Json::array({entry("E2", "d", 5), entry("E1", "d", 5)}), "E2"},
        {"all zero still an element", Json::array({entry("E1", "d", 0), entry("E2", "d", 0)}), "E1"},
        {"negative", Json::array({entry("E1", "d", -3), entry("E2", "d", -1)}), "E2"},
        {"no match", Json::array({entry("X", "d", 5)}), std::nullopt},
        {"empty", Json::array(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(report::best_element(c.list, Regex{"E"}), c.best);
    }
    // Equal facility sums: the element that entered first.
    const Json tie = Json::array({entry("E1", "d", 0), entry("E2", "d", 1, {{"G", 4}}), entry("E1", "d", 9, {{"H", 4}})});
    // E1 opens the list, but that entry has no facility. It gains its facility sum of 4 with the
    // third entry, after E2 has its own, so E2 is kept.
    EXPECT_EQ(items(report::facility_totals_rx(tie, Regex{"E"})), (Items{{"G", 4}}));
}

TEST_F(HalvernReportMatching, FacilityMaps) {
    const Json list = Json::array({
        entry("Vaccin BCG", "Fixe", 3, {{"Zed", 1}, {"Alpha", 2}}),
        entry("Vaccin VPO", "Fixe", 3, {{"Alpha", 3}, {"Nul", 0}}),
        entry("Vaccin VPO", "Mobile", 3, {{"Beta", 1}}),
        entry("Autre", "Fixe", 3, {{"Other", 9}}),
    });
    const Regex vaccin{"vaccin", Regex::IGNORECASE};
    // Unlike facility_totals_rx, this adds up every matching element: Alpha gets 2 from BCG and 3
    // from VPO. A facility with 0 stays in the map.
    EXPECT_EQ(items(report::totals_rx_all(list, vaccin)), (Items{{"Zed", 1}, {"Alpha", 5}, {"Nul", 0}, {"Beta", 1}}));
    // The category pattern drops the "Mobile" entry, and Beta with it.
    EXPECT_EQ(items(report::fac_by_cat(list, vaccin, Regex{"Fixe"})), (Items{{"Zed", 1}, {"Alpha", 5}, {"Nul", 0}}));
    EXPECT_EQ(items(report::fac_by_cat(list, Regex{"Autre"}, Regex{"Mobile"})), Items{});
    // Here the element and the category are exact texts, not patterns, so "fixe" in the next check
    // finds nothing.
    EXPECT_EQ(items(report::facility_totals(list, {"Vaccin VPO", "Fixe"})), (Items{{"Alpha", 3}, {"Nul", 0}}));
    EXPECT_EQ(items(report::facility_totals(list, {"Vaccin VPO", "fixe"})), Items{});
    EXPECT_EQ(report::value_or_zero(report::totals_rx_all(list, vaccin), "Nobody"), 0);
}

TEST_F(HalvernReportMatching, FacMax) {
    report::FacilityMap a{{"X", 5}, {"Neg", -2}};
    report::FacilityMap b{{"Y", 2}, {"X", 7}, {"NegB", -1}};
    // A facility missing from one map is read as 0 there, so Neg, -2 in one map only, gives 0 and
    // not -2. The order is that of the first map, followed by what only the second holds.
    EXPECT_EQ(items(report::fac_max(a, b)), (Items{{"X", 7}, {"Neg", 0}, {"Y", 2}, {"NegB", 0}}));
    EXPECT_TRUE(report::fac_max({}, {}).empty());
}

// Trailing asterisks leave the key after the curated tables were asked.
std::string unstarred(std::string text) {
    while (!text.empty() && text.back() == '*') text.pop_back();
    return text;
}

TEST_F(HalvernReportMatching, CausesByKind) {
    const Json list = Json::array({
        entry("RMA2026_5.1_1.Cons_Paludisme", "M", 10),
        entry("RMA2026_5.1_1.Cons_Paludisme", "F", 5),
        entry("RMA2026_5.1_2.Cons_Paludisme**", "default", 1),
        entry("RMA2026_5.1_3.Cons_ Diarrh\u00E9e* ", "default", 4),
        entry("RMA2026_5.1_4.cons_Toux", "default", 7),    // kind in other case
        entry("X RMA2026_5.1_5.Cons_Toux", "default", 7),  // something before the code
        entry("RMA2026_5.1_6.Cons_Fi\u00E8vre", "default", 0),
        entry("RMA2026_5.1_7.Cons_Fi\u00E8vre", "default", -1),
        entry("RMA2026_5.1_8.Hospi_Paludisme", "default", 3),
        entry("RMA2026_5.1_9.Cons_" + std::string(70, 'q'), "default", 2),
        entry("RMA2026_5.1_10.Cons_A*b*", "default", 1),
    });
    i18n::set_lang("fr");
    // Entries of one cause are added up once their trailing asterisks are gone: Paludisme is 10 +
    // 5 + 1. An asterisk inside the name stays, as in "A*b". Both Toux entries are left out, one
    // for the lower-case kind and one for the text before its code, and so are the totals of 0 and
    // -1.
    const auto fr = report::causes_en(list, "Cons");
    EXPECT_EQ(items(fr), (Items{{"Paludisme", 16}, {"Diarrh\u00E9e", 4}, {std::string(70, 'q'), 2}, {"A*b", 1}}));
    EXPECT_EQ(report::value_or_zero(fr, "Toux"), 0);
    i18n::set_lang("en");

    const auto en = report::causes_en(list, "Cons");
    Items expected;
    // Adds to a key already listed instead of repeating it. The starred and the plain name may
    // translate to one text or to two, and the expected list is right either way.
    const auto add = [&](const std::string& key, double v) {
        for (auto& [k, total] : expected)
            if (k == key) {
                total += v;
                return;
            }
        expected.emplace_back(key, v);
    };
    add("Malaria", 15);
    add(unstarred(labels::en("Paludisme**")), 1);
    add(unstarred(labels::en("Diarrh\u00E9e*")), 4);
    // The English name is cut to 60 characters, counting the ellipsis: Q, 58 more letters and the
    // mark. The French one above keeps its 70.
    add("Q" + std::string(58, 'q') + "\u2026", 2);
    add(unstarred(labels::en("A*b*")), 1);
    EXPECT_EQ(items(en), expected);
    EXPECT_EQ(items(report::causes_en(list, "Hospi")), (Items{{"Malaria", 3}}));
    EXPECT_TRUE(report::causes_en(list, "Deces").empty());
    EXPECT_EQ(report::value_or_zero(en, "Cough"), 0);
}

TEST_F(HalvernReportMatching, TheLineEveryPeriodComparedHolds) {
    // Two forms' lines of one quantity, "ANC RH" and "ANC MAL".
    const auto month = [](double rh, double mal) {
        // A negative argument leaves that line out of the month altogether, which is not the same
        // as a line holding 0.
        Json list = Json::array();
        if (rh >= 0) list.push_back(entry("ANC RH", "default", rh, {{"F1", rh}}));
        if (mal >= 0) list.push_back(entry("ANC MAL", "default", mal, {{"F1", mal}}));
        return list;
    };
    const Regex rx{"ANC"};
    struct Case {
        const char* what;
        Json now;
        std::vector<Json> others;
        std::optional<std::string> counted, line;
        bool others_hold, other_line;
    };
    // counted is the line this period would take alone, its largest; line is the one that all the
    // periods hold, or none. With 500 and 300 now and only ANC MAL in the other period, counted is
    // ANC RH, line is ANC MAL and other_line() is true. others_hold tells whether the others match
    // the pattern at all, so it stays true when the periods hold different lines, yet it is false
    // when this period has none.
    const Case cases[] = {
        {"both hold this period's line", month(500, 300), {month(400, 450)}, "ANC RH", "ANC RH", true, false},
        {"the other period lacks it: the line both hold", month(500, 300), {month(-1, 450)}, "ANC RH", "ANC MAL",
         true, true},
        {"one of two others lacks it", month(500, 300), {month(400, 450), month(-1, 200)}, "ANC RH", "ANC MAL",
         true, true},
        {"each holds only the other line", month(500, -1), {month(-1, 450)}, "ANC RH", std::nullopt, true, false},
        {"the other holds no line at all", month(500, 300), {Json::array()}, "ANC RH", std::nullopt, false, false},
        {"this period holds none", Json::array(), {month(400, 450)}, std::nullopt, std::nullopt, false, false},
        {"no other period", month(500, 300), {}, "ANC RH", "ANC RH", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<report::Entries> others(c.others.begin(), c.others.end());
        const report::SharedLine shared = report::shared_line(c.now, others, rx);
        EXPECT_EQ(shared.counted, c.counted);
        EXPECT_EQ(shared.line, c.line);
        EXPECT_EQ(shared.others_hold, c.others_hold);
        EXPECT_EQ(shared.other_line(), c.other_line);
    }

    // Counted as another period counts: the previous period's larger line
    // is not the one this period counts.
    const Json now = month(500, 300), before = month(400, 450);
    // Alone, the earlier period counts its own largest line, ANC MAL with 450. Set beside ANC RH
    // for this period, that would compare two different quantities.
    EXPECT_EQ(items(report::facility_totals_rx(before, rx)), (Items{{"F1", 450}}));
    {
        // While this object lives, facility_totals_rx follows the lines of the period given to it:
        // ANC RH is the larger there, so the earlier period answers 400 instead of 450.
        const report::LinesCountedAs same_lines(now);
        EXPECT_EQ(items(report::facility_totals_rx(before, rx)), (Items{{"F1", 400}}));
        // A line the other period does not hold: the one both hold.
        EXPECT_EQ(items(report::facility_totals_rx(month(-1, 450), rx)), (Items{{"F1", 450}}));
    }
    {
        // No line in common: no figure rather than the other line.
        const Json rh_only = month(500, -1);
        // The reference has a name and is declared before this object, so it is destroyed after
        // it.
        const report::LinesCountedAs same_lines(rh_only);
        EXPECT_EQ(items(report::facility_totals_rx(month(-1, 450), rx)), Items{});
        // A pattern the reference holds no line of is counted as before.
        EXPECT_EQ(items(report::facility_totals_rx(month(-1, 450), Regex{"MAL"})), (Items{{"F1", 450}}));
    }
    // The effect ends with the scope: the same call gives 450 again, as it did before the two
    // blocks.
    EXPECT_EQ(items(report::facility_totals_rx(before, rx)), (Items{{"F1", 450}}));
}
