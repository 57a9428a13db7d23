// Performance measures: reading, targets and the assessment.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "core/quality/performance.hpp"
#include "core/quality/series_fixture.hpp"

namespace perf = corvane::core::quality::performance;
namespace checks = corvane::core::quality::checks;
using corvane::testing::totals;
using json = nlohmann::ordered_json;

// Three entries cover the defaults, the conversions and the loose inputs. The first and third
// share the id "m" and both stay in the result, so reading neither merges nor rejects repeated
// ids.
TEST(Measures, ReadsDefaultsAndConversions) {
    const auto ms = perf::measures(json::parse(R"([
      {"id": "m", "numerator": "a", "denominator": "b"},
      {"id": "n", "label_en": "Coverage", "numerator": "a", "denominator": "b", "scale": "1000",
       "direction": "lower_is_better", "targets": {"2030": "80", "2025": 75.5}, "target_source": "Plan, p. 4",
       "proxy_en": "A proxy.", "proxy_fr": "Un indicateur indirect."},
      {"id": "m", "numerator": "a", "denominator": "b", "targets": null, "direction": 1}
    ])"));
    ASSERT_EQ(ms.size(), 3u);
    EXPECT_EQ(ms[0].label_en, "m");
    // Labels fall back in a chain: the French label takes the English one, and the English one
    // takes the id. Entry 0 has neither, so both read "m"; entry 1 gives only label_en, so its
    // French label is "Coverage".
    EXPECT_EQ(ms[0].label_fr, "m");
    EXPECT_EQ(ms[0].scale, 100.0);
    EXPECT_TRUE(ms[0].higher_is_better);
    EXPECT_TRUE(ms[0].targets.empty());
    EXPECT_EQ(ms[0].target_source + ms[0].proxy_en + ms[0].proxy_fr, "");
    EXPECT_EQ(ms[1].label_fr, "Coverage");
    // The scale was written as the string "1000" and the 2030 target as "80"; numeric text is
    // converted, while text such as "x" is refused in the next test.
    EXPECT_EQ(ms[1].scale, 1000.0);
    EXPECT_FALSE(ms[1].higher_is_better);
    EXPECT_EQ(ms[1].targets.at("2030"), 80.0);
    // Targets keep the order of the JSON, so 2030 comes before 2025 here. Code that picks a target
    // by year can't rely on the list being sorted.
    EXPECT_EQ(ms[1].targets[0].first, "2030");
    EXPECT_EQ(ms[1].proxy("fr"), "Un indicateur indirect.");
    // The language code is matched exactly: "fr" gives the French text, while "FR" falls back to
    // English.
    EXPECT_EQ(ms[1].proxy("FR"), "A proxy.");
    EXPECT_EQ(ms[1].label("fr-BE"), "Coverage");
    // An absent direction means higher is better, as in entry 0. A direction that is present but
    // not recognised, here the number 1, reads as lower is better.
    EXPECT_FALSE(ms[2].higher_is_better);
    // An empty or false value of any of these JSON kinds counts as having no targets. A non-empty
    // value of the wrong kind, such as [1], is an error in the next test.
    for (const char* empty : {R"({})", R"([])", R"("")", R"(0)", R"(false)"}) {
        auto m = perf::measures(json::parse(std::string(R"([{"id": "e", "numerator": "a", "denominator": "b", "targets": )") + empty + "}]"));
        EXPECT_TRUE(m[0].targets.empty()) << empty;
    }
}

// Each entry breaks one rule, and the error message has to name the part at fault. Target years
// must be plain digits without padding: a trailing space, a leading zero or a plus sign is
// refused, so two spellings can't stand for the same year.
TEST(Measures, RefusesBadEntries) {
    struct Case {
        const char* entry;
        const char* part;
    } cases[] = {
        {R"({"numerator": "a", "denominator": "b"})", "'id'"},
        {R"({"id": "m", "denominator": "b"})", "'numerator'"},
        {R"({"id": "m", "numerator": "a"})", "'denominator'"},
        {R"({"id": "m", "numerator": "a", "denominator": "b", "scale": "x"})", "scale"},
        {R"({"id": "m", "numerator": "a", "denominator": "b", "targets": {"2025": "high"}})", "target"},
        {R"({"id": "m", "numerator": "a", "denominator": "b", "targets": [1]})", "targets"},
        {R"({"id": "m", "numerator": "a", "denominator": "b", "targets": {"2025 ": 1}})", "'2025 '"},
        {R"({"id": "m", "numerator": "a", "denominator": "b", "targets": {"02025": 1}})", "'02025'"},
        {R"({"id": "m", "numerator": "a", "denominator": "b", "targets": {"+2025": 1}})", "'+2025'"},
    };
    for (const auto& c : cases) {
        try {
            // The reader takes a list, so the single entry is wrapped in an array first.
            perf::measures(json::array({json::parse(c.entry)}));
            // Reached only when nothing was thrown. An exception of another type isn't caught
            // below and fails the test by itself.
            ADD_FAILURE() << c.entry;
        } catch (const corvane::base::ValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        }
    }
}

TEST(Measures, TargetOfTheYear) {
    perf::Measure m;
    // The years go in unsorted, and each target is its year divided by 100 (2025 gives 20.25), so
    // the value shows which entry was picked.
    for (const char* y : {"2020", "2018", "2030", "2025"}) m.targets.set(y, std::stod(y) / 100);
    struct Case {
        int year, chosen;
    } cases[] = {{2026, 2025}, {2025, 2025}, {2017, 2018}, {2031, 2030}, {2019, 2018}};
    // The rule is the latest target year not after the year asked for, or the earliest target when
    // all lie later. So 2026 takes 2025, 2019 takes 2018 although 2020 is nearer to the future,
    // and 2017, before them all, takes 2018.
    for (const auto& c : cases) {
        const auto t = perf::target_for(m, c.year);
        ASSERT_TRUE(t) << c.year;
        EXPECT_EQ(t->first, c.chosen) << c.year;
        EXPECT_EQ(t->second, c.chosen / 100.0) << c.year;
    }
    perf::Measure one;
    one.targets.set("2030", 90);
    // A lone future target also serves an earlier year, and its own year is returned with it so
    // that a caller can tell the two apart.
    EXPECT_EQ(perf::target_for(one, 2024), std::make_pair(2030, 90.0));
    EXPECT_FALSE(perf::target_for(perf::Measure{}, 2026));
}

// The ratio is numerator / denominator * scale, so 45 of 60 gives 75. A zero numerator is a real
// result of 0, whereas a zero denominator or an absent side gives no value.
TEST(Assess, RatioRule) {
    EXPECT_EQ(perf::ratio(45, 60, 100), 75.0);
    EXPECT_EQ(perf::ratio(0, 60, 100), 0.0);
    EXPECT_FALSE(perf::ratio(45, 0, 100));
    EXPECT_FALSE(perf::ratio(45, std::nullopt, 100));
    EXPECT_FALSE(perf::ratio(std::nullopt, 60, 100));
    perf::Row r{"F", "D", 1, 1, 62.5, 70.0};
    // The change is value minus previous, 62.5 - 70 = -7.5, in points of the scaled value and not
    // as a percentage of the previous one.
    EXPECT_EQ(r.change(), -7.5);
    r.previous.reset();
    EXPECT_FALSE(r.change());
}

namespace {

// The scale keeps its default, and the expected values below depend on it being 100. Passing no
// target leaves the list empty, which is how the ungraded case is built.
perf::Measure measure(std::optional<double> target, bool higher = true) {
    perf::Measure m;
    m.id = "cov";
    m.numerator = "num";
    m.denominator = "den";
    m.higher_is_better = higher;
    if (target) m.targets.set("2025", *target);
    return m;
}

// Names mix upper and lower case to exercise sorting. The empty district of NoDistrict is skipped
// by the fixture, so that facility ends up with no district at all.
const std::map<std::string, std::string> DISTRICT{{"bravo", "North"}, {"Alpha", "North"}, {"charlie", "North"},
                                                  {"Delta", "South"}, {"Echo", "south"}, {"Fox", "Bravo"},
                                                  {"NoDistrict", ""}};

// The keys "num" and "den" must match the numerator and denominator set in measure(), since assess
// looks the series up by them; "N" and "D" are just labels.
checks::SeriesMap map_of(const std::map<std::string, double>& num, const std::map<std::string, double>& den) {
    checks::SeriesMap m;
    m.set("num", totals("N", num, DISTRICT));
    m.set("den", totals("D", den, DISTRICT));
    return m;
}

}  // namespace

// A value equal to the target is met in both directions. With target 75, Alpha at 75 passes each
// time, while bravo at 80 and charlie at 70 swap grades when the direction flips.
TEST(Assess, GradesAtEqualityInBothDirections) {
    const auto series = map_of({{"Alpha", 75}, {"bravo", 80}, {"charlie", 70}}, {{"Alpha", 100}, {"bravo", 100}, {"charlie", 100}});
    for (bool higher : {true, false}) {
        auto r = perf::assess(measure(75, higher), series, {}, json::array(), checks::Review{}, 2026);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->target, std::make_pair(2025, 75.0));
        std::vector<std::string> got;
        for (const auto& row : r->facilities) got.push_back(row.unit + "=" + row.grade.value_or("-"));
        const std::vector<std::string> want = higher ? std::vector<std::string>{"Alpha=met", "bravo=met", "charlie=below"}
                                                     : std::vector<std::string>{"Alpha=met", "bravo=below", "charlie=met"};
        EXPECT_EQ(got, want);
        ASSERT_EQ(r->districts.size(), 1u);
        // The district value comes from summed counts: (75 + 80 + 70) / 300 * 100 = 75, again
        // exactly on target.
        EXPECT_EQ(r->districts[0].value, 75.0);
        EXPECT_EQ(r->districts[0].grade, "met");
        EXPECT_FALSE(r->districts[0].previous);
        // The district is graded "met" too, yet the count is 2: graded() returns facilities only.
        EXPECT_TRUE(r->graded("met").size() == 2);
    }
}

TEST(Assess, UnreliableFacilitiesLeaveTheirDistrict) {
    const auto series = map_of({{"Alpha", 90}, {"bravo", 99}, {"charlie", 95}, {"Delta", 50}, {"Fox", 1}},
                               {{"Alpha", 100}, {"bravo", 100}, {"charlie", 100}, {"Delta", 100}, {"Fox", 10}});
    checks::Review review;
    // A rule naming the pair the other way round flags bravo and charlie;
    // its district-level finding and another rule's facility finding do not.
    review.add({"ratio", "band", "bravo", "facility", "moderate", "", ""});
    review.add({"ratio", "band", "charlie", "facility", "moderate", "", ""});
    review.add({"ratio", "band", "Delta", "district", "moderate", "", ""});
    review.add({"ratio", "other", "Delta", "facility", "moderate", "", ""});
    // This rule covers the same pair through "against" but is of kind never_reported, and its
    // finding doesn't make Fox unreliable.
    review.add({"ratio", "half", "Fox", "facility", "moderate", "", ""});
    const json rules = json::parse(R"([
      {"id": "band", "kind": "ratio_band", "numerator": "den", "denominator": "num"},
      {"id": "other", "kind": "ratio_band", "numerator": "num", "denominator": "elsewhere"},
      {"id": "half", "kind": "never_reported", "numerator": "num", "against": "den"}
    ])");
    auto r = perf::assess(measure(80), series, {}, rules, review, 2025);
    ASSERT_TRUE(r);
    std::vector<std::string> got;
    for (const auto& row : r->facilities)
        got.push_back(row.unit + (row.unreliable ? "!" : "") + "=" + row.grade.value_or("-"));
    // bravo at 99 would meet the target of 80, but an unreliable facility gets no grade. Fox is 1
    // of 10, so 10, and falls below. Sorting ignores case: byte order would put Delta and Fox
    // before bravo.
    EXPECT_EQ(got, (std::vector<std::string>{"Alpha=met", "bravo!=-", "charlie!=-", "Delta=below", "Fox=below"}));
    EXPECT_EQ(r->unreliable().size(), 2u);
    ASSERT_EQ(r->districts.size(), 3u);
    EXPECT_EQ(r->districts[0].unit, "Bravo");
    EXPECT_EQ(r->districts[1].unit, "North");
    // North rests on Alpha alone, 90 of 100. With bravo and charlie it would be 284 of 300, about
    // 94.7.
    EXPECT_EQ(r->districts[1].value, 90.0);
    EXPECT_EQ(r->districts[1].excluded, 2);
    EXPECT_EQ(r->districts[2].unit, "South");
    // Every facility of a district unreliable: no district row.
    checks::Review all;
    for (const char* f : {"Alpha", "bravo", "charlie"}) all.add({"ratio", "band", f, "facility", "moderate", "", ""});
    auto r2 = perf::assess(measure(80), series, {}, rules, all, 2025);
    for (const auto& d : r2->districts) EXPECT_NE(d.unit, "North");
}

TEST(Assess, MissingSidesNoTargetAndComparison) {
    // bravo has a denominator but no numerator this period. It still gets a row, so one side is
    // enough, while charlie and Delta appear only in the comparison period and get none.
    const auto series = map_of({{"Alpha", 45}, {"NoDistrict", 3}}, {{"Alpha", 60}, {"bravo", 50}, {"NoDistrict", 4}});
    checks::SeriesMap previous;
    previous.set("num", totals("N", {{"Alpha", 30}, {"bravo", 20}, {"charlie", 9}, {"Delta", 1}}, DISTRICT));
    previous.set("den", totals("D", {{"Alpha", 60}, {"bravo", 20}, {"charlie", 0}}, DISTRICT));
    auto r = perf::assess(measure(std::nullopt), series, previous, json::array(), checks::Review{}, 2025);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->target);
    ASSERT_EQ(r->facilities.size(), 3u);
    EXPECT_EQ(r->facilities[0].unit, "Alpha");
    EXPECT_EQ(r->facilities[0].value, 75.0);
    EXPECT_EQ(r->facilities[0].previous, 50.0);
    EXPECT_EQ(r->facilities[0].change(), 25.0);
    EXPECT_EQ(r->facilities[1].unit, "bravo");
    EXPECT_FALSE(r->facilities[1].numerator);
    EXPECT_FALSE(r->facilities[1].value);
    // The two periods are worked out separately: bravo has no current value but keeps its earlier
    // 20 of 20, which is 100.
    EXPECT_EQ(r->facilities[1].previous, 100.0);
    EXPECT_FALSE(r->facilities[2].district);
    for (const auto& row : r->facilities) EXPECT_FALSE(row.grade);
    EXPECT_TRUE(r->graded("met").empty());
    EXPECT_TRUE(r->graded("below").empty());
    ASSERT_EQ(r->districts.size(), 1u);
    // North: this period Alpha only (bravo has no numerator); previous all
    // of North with a non-zero denominator: (30 + 20) / (60 + 20).
    EXPECT_EQ(r->districts[0].value, 75.0);
    // charlie's numerator of 9 is dropped along with its zero denominator; keeping it would give
    // 59 / 80, or 73.75. Averaging the facility rates of 50 and 100 would give 75, so 62.5 also
    // proves that counts are summed.
    EXPECT_EQ(r->districts[0].previous, 62.5);
    EXPECT_FALSE(r->districts[0].grade);
    // Only the numerator in the comparison: every previous absent.
    checks::SeriesMap half;
    half.set("num", previous.at("num"));
    auto r2 = perf::assess(measure(50), series, half, json::array(), checks::Review{}, 2025);
    EXPECT_FALSE(r2->facilities[0].previous);
    EXPECT_FALSE(r2->districts[0].previous);
    // A side without a series: nothing to assess.
    checks::SeriesMap lone;
    lone.set("num", series.at("num"));
    EXPECT_FALSE(perf::assess(measure(50), lone, {}, json::array(), checks::Review{}, 2025));
    // Present but empty series: a result without rows.
    auto r3 = perf::assess(measure(50), map_of({}, {}), {}, json::array(), checks::Review{}, 2025);
    ASSERT_TRUE(r3);
    EXPECT_TRUE(r3->facilities.empty() && r3->districts.empty());
}
