// The outlier test and the rule kinds over small hand-built series.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "core/quality/checks.hpp"
#include "core/quality/series_fixture.hpp"

namespace checks = corvane::core::quality::checks;
using checks::Review;
using corvane::testing::Grid;
using corvane::testing::make_series;
using corvane::testing::monthly;
using corvane::testing::totals;
using json = nlohmann::ordered_json;

namespace {

// The narrow no-break space that French text uses between groups of three digits and before the
// percent sign. As a named constant it stays visible in the expected strings.
const std::string NN = "\u202F";

checks::FacilityMonths history_of(const std::map<std::string, std::map<std::string, double>>& grid) {
    // The map hands over facilities in name order. Tests that need another order build their
    // containers by hand, as in_order does.
    checks::FacilityMonths out;
    for (const auto& [f, months] : grid) {
        checks::MonthValues m;
        for (const auto& [k, v] : months) m.set(k, v);
        out.set(f, m);
    }
    return out;
}

const std::vector<std::string> Q1{"202601", "202602", "202603"};

}  // namespace

// ---- Review ---------------------------------------------------------------

TEST(Review, GroupsSeveritiesAndLanguages) {
    Review r;
    // any() looks at findings only. A skipped check is recorded elsewhere and does not turn it
    // true.
    EXPECT_FALSE(r.any());
    EXPECT_TRUE(r.by_unit().empty());
    r.skip("outlier", "en", "fr");
    EXPECT_FALSE(r.any());
    auto add = [&](const std::string& unit, const std::string& severity) {
        // Each text carries its language letter and the unit, so the checks on describe below can
        // tell which of the two was picked.
        r.add({"ratio", "c", unit, "facility", severity, "E " + unit, "F " + unit});
    };
    for (auto [u, s] : std::vector<std::pair<const char*, const char*>>{
             {"A", "extreme"}, {"A", "moderate"}, {"A", "extreme"}, {"B", "moderate"}, {"B", "moderate"},
             {"C", "extreme"}, {"C", "moderate"}, {"C", "moderate"}})
        add(u, s);
    EXPECT_TRUE(r.any());
    std::vector<std::string> order;
    for (const auto& [unit, group] : r.by_unit()) order.push_back(unit + std::to_string(group.size()));
    // A holds two extreme findings, C one and B none, and the groups come in that order. B was
    // added before C, so order of arrival does not decide.
    EXPECT_EQ(order, (std::vector<std::string>{"A3", "C3", "B2"}));
    EXPECT_TRUE(r.of_severity({}).empty());
    EXPECT_EQ(r.of_severity({"extreme"}).size(), 3u);
    const auto both = r.of_severity({"extreme", "moderate"});
    ASSERT_EQ(both.size(), 8u);
    EXPECT_EQ(both[3]->unit, "B");
    // of_severity returns pointers to the findings inside the review, in the order they were
    // added, and not copies. They hold only while those findings stay in place.
    EXPECT_EQ(both[3], &r.findings[3]);
    const auto& f = r.findings[0];
    // French is chosen by a small "fr" at the start of the code. Anything else, the empty code and
    // "FR" included, gives English.
    for (auto [lang, want] : std::vector<std::pair<const char*, const char*>>{
             {"fr", "F A"}, {"fr-CA", "F A"}, {"en", "E A"}, {"", "E A"}, {"FR", "E A"}})
        EXPECT_EQ(f.describe(lang), want) << lang;
    EXPECT_EQ(f.describe(), "E A");
    checks::Finding g{"ratio", "c", "X", "facility", "moderate", "", ""};
    checks::Finding h = g;
    // The copy was taken before this write, so it must not see the new key: a finding owns its
    // values.
    g.values["k"] = 1;
    EXPECT_TRUE(h.values.empty());
}

TEST(Review, OneGroupPerUnitTextWhateverTheLevel) {
    Review r;
    for (const char* level : {"facility", "area", "district"}) r.add({"ratio", "c", "Abwa", level, "moderate", "", ""});
    ASSERT_EQ(r.by_unit().size(), 1u);
    // The unit text alone is the key, so a facility, an area and a district of the same name share
    // one group.
    EXPECT_EQ(r.by_unit()[0].second.size(), 3u);
}

// ---- Outlier test -----------------------------------------------------------

TEST(Outliers, ScoresAtTheThresholdsAndHistoryLength) {
    const auto base = monthly({10, 20, 10, 20, 10, 20});  // mean 15, deviation 5
    // The score is the distance from the mean in deviations, and both limits belong to the higher
    // class: 25 scores (25 - 15) / 5 = 2.0 and is moderate, 30 scores 3.0 and is extreme, 24
    // scores 1.8 and passes. The sign does not matter, so 5 and 0 are flagged just like 25 and 30.
    struct Case {
        double value;
        const char* severity;  // "" none
    } cases[] = {{25, "moderate"}, {30, "extreme"}, {0, "extreme"}, {24, ""}, {15, ""}, {5, "moderate"}};
    for (const auto& c : cases) {
        Review r;
        auto s = make_series("Deliveries", {{"F", {{"202601", c.value}}}});
        checks::outliers(s, {"202601"}, history_of({{"F", base}}), r);
        if (*c.severity == 0) {
            EXPECT_TRUE(r.findings.empty()) << c.value;
        } else {
            ASSERT_EQ(r.findings.size(), 1u) << c.value;
            EXPECT_EQ(r.findings[0].severity, c.severity) << c.value;
            EXPECT_EQ(r.findings[0].check, "outlier");
        }
        // A tested value that raises nothing is still assessed, so no note is written.
        EXPECT_TRUE(r.not_assessed.empty());
    }
    // Five baseline values: not tested, and the only facility -> not assessed.
    Review r;
    auto s = make_series("Deliveries", {{"F", {{"202601", 500}}}});
    // 500 lies far from these values, so the lack of a finding comes from the length of the
    // baseline, which needs six months.
    checks::outliers(s, {"202601"}, history_of({{"F", monthly({10, 20, 10, 20, 10})}}), r);
    EXPECT_TRUE(r.findings.empty());
    ASSERT_EQ(r.not_assessed.size(), 1u);
    EXPECT_EQ(r.not_assessed[0],
              (checks::NotAssessed{"outlier",
                                   "Deliveries: no facility has 6 baseline months in the store, so no value could be "
                                   "tested against its own history.",
                                   "Deliveries : aucune formation ne dispose de 6 mois de référence, aucun test n'a pu "
                                   "être effectué."}));
}

TEST(Outliers, PeriodMonthsLeaveTheBaselineAndAbsentIsNeverZero) {
    // Seven history values, two of them in the period: five remain.
    auto hist = monthly({10, 20, 10, 20, 10});
    // Writing by key adds two months to the five, which would be enough for a test if they were
    // counted.
    hist["202601"] = 1000;
    hist["202602"] = 1000;
    Review r;
    auto s = make_series("X", {{"F", {{"202601", 900}}}});
    // The whole quarter is passed although the facility reported January alone: the months left
    // out follow the period argument and not what was reported.
    checks::outliers(s, Q1, history_of({{"F", hist}}), r);
    EXPECT_TRUE(r.findings.empty());
    EXPECT_EQ(r.not_assessed.size(), 1u);

    // A reported zero is tested, an unreported month is not; a short
    // facility beside a tested one writes nothing.
    Review r2;
    // A's zero scores 3.0 below and is flagged, its 15 equals the mean, and its missing February
    // gives nothing. B has two baseline months, Z has none, and Ghost appears only in the
    // baseline. Because A could be tested, no note is written for the others.
    auto s2 = make_series("X", {{"A", {{"202601", 0}, {"202603", 15}}}, {"B", {{"202601", 999}}}, {"Z", {{"202601", 3}}}});
    checks::outliers(s2, Q1,
                     history_of({{"A", monthly({10, 20, 10, 20, 10, 20})}, {"B", monthly({1, 2})},
                                 {"Ghost", monthly({1, 1, 1, 1, 1, 1})}}),
                     r2);
    ASSERT_EQ(r2.findings.size(), 1u);
    EXPECT_EQ(*r2.findings[0].period, "202601");
    EXPECT_EQ(r2.findings[0].unit, "A");
    EXPECT_TRUE(r2.not_assessed.empty());
}

TEST(Outliers, FlatBaselineExactInequality) {
    const auto flat = monthly({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    Review r;
    // A flat baseline has a deviation of zero, so no score can be formed. Any difference at all is
    // flagged instead, even the ninth decimal in February, while January's equal value passes.
    auto s = make_series("Fridges", {{"F", {{"202601", 2}, {"202602", 2.000000001}, {"202603", 1}}}});
    checks::outliers(s, Q1, history_of({{"F", flat}}), r);
    ASSERT_EQ(r.findings.size(), 2u);
    const auto& f = r.findings[0];
    EXPECT_EQ(f.check, "outlier_flat_baseline");
    EXPECT_EQ(f.severity, "moderate");
    EXPECT_EQ(*f.period, "202602");
    // The values hold neither a deviation nor a score, since neither means anything for a flat
    // baseline.
    EXPECT_EQ(f.values.dump(), R"({"value":2.000000001,"mean":2.0,"baseline_months":12})");
    EXPECT_EQ(r.findings[1].what_en, "Fridges: 1 in a facility that reported 2 in every one of the 12 preceding months.");
    EXPECT_EQ(r.findings[1].what_fr, "Fridges : 1 dans une formation ayant déclaré 2 chacun des 12 mois précédents.");
    // Equal ratios that are not exact binary fractions still give a flat
    // baseline.
    Review r2;
    auto s2 = make_series("R", {{"F", {{"202601", 0.1}}}});
    // Adding 0.1 repeatedly may round, so a mean taken from the sum need not equal 0.1 to the last
    // bit. Neither the baseline nor the value may count as different because of that.
    checks::outliers(s2, {"202601"}, history_of({{"F", monthly({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1})}}), r2);
    EXPECT_TRUE(r2.findings.empty());
}

TEST(Outliers, TextsValuesAndOrder) {
    // Baseline 100 x6 and 260 x6: mean 180, deviation 80.
    auto hist = monthly({100, 100, 100, 100, 100, 100, 260, 260, 260, 260, 260, 260});
    Review r;
    // Bravo's months are written out of order and b comes first, so the order checked below has to
    // come from the test itself or its containers, not from this text.
    auto s = make_series("Deliveries", {{"b", {{"202601", 1412}}}, {"Bravo", {{"202602", 20}, {"202601", 412}}}}, {},
                         "Accouchements");
    checks::outliers(s, {"202601", "202602"}, history_of({{"b", hist}, {"Bravo", hist}}), r);
    ASSERT_EQ(r.findings.size(), 3u);
    // Names are compared by their bytes, so a capital B comes before a small b. Within one
    // facility the months follow the period.
    EXPECT_EQ(r.findings[0].unit, "Bravo");
    EXPECT_EQ(*r.findings[0].period, "202601");
    EXPECT_EQ(*r.findings[1].period, "202602");
    EXPECT_EQ(r.findings[2].unit, "b");
    const auto& f = r.findings[0];
    // (412 - 180) / 80 = 2.9, just under the limit of 3 for extreme. The 20 of February gives
    // -2.0, written as 2.0 below, and the 1412 of facility b gives 15.4.
    EXPECT_EQ(f.severity, "moderate");
    EXPECT_EQ(f.what_en, "Deliveries: 412, 2.9 standard deviations above this facility's own mean of 180 over 12 months.");
    EXPECT_EQ(f.what_fr, "Accouchements : 412, soit 2,9 écarts-types au-dessus de sa propre moyenne de 180 sur 12 mois.");
    EXPECT_EQ(f.values.dump(), R"({"value":412.0,"mean":180.0,"sd":80.0,"score":2.9,"baseline_months":12})");
    EXPECT_EQ(r.findings[1].what_en,
              "Deliveries: 20, 2.0 standard deviations below this facility's own mean of 180 over 12 months.");
    EXPECT_EQ(r.findings[2].what_fr, "Accouchements : 1" + NN + "412, soit 15,4 écarts-types au-dessus de sa propre "
                                     "moyenne de 180 sur 12 mois.");
    // The same 1412 that French groups with a narrow space has a comma in English.
    EXPECT_EQ(r.findings[2].what_en.substr(0, 19), "Deliveries: 1,412, ");
    // Labels given override the series' own.
    Review r2;
    checks::outliers(s, {"202601"}, history_of({{"Bravo", hist}}), r2, "Given", "Donné");
    EXPECT_EQ(r2.findings[0].what_en.substr(0, 7), "Given: ");
    // Nine bytes, not eight: the accented letter takes two in UTF-8, and substr counts bytes.
    EXPECT_EQ(r2.findings[0].what_fr.substr(0, 9), "Donné : ");
}

// Facilities in the order given (make_series puts them in name order).
checks::Series in_order(const std::string& label,
                        const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>& rows) {
    // Fills the series directly, so the facilities keep the order of the rows.
    corvane::core::indicators::registry::Indicator ind;
    ind.key = ind.label_en = ind.label_fr = label;
    checks::Series s(ind);
    for (const auto& [facility, months] : rows) {
        checks::MonthValues m;
        // The facility total is the sum of its months, so the yearly view and the monthly view of
        // the hand-built series agree.
        double sum = 0.0;
        for (const auto& [month, v] : months) {
            m.set(month, v);
            sum += v;
        }
        s.facility_months.set(facility, m);
        s.by_facility.set(facility, sum);
    }
    return s;
}

checks::MonthValues months_from(const std::map<std::string, double>& values) {
    checks::MonthValues out;
    for (const auto& [k, v] : values) out.set(k, v);
    return out;
}

// Turns a review into text so that two of them can be compared in full, order included. A finding
// without a period shows a dash. For checks that were not run, only the English reason is written.
std::string dump(const Review& r) {
    std::string out;
    for (const auto& f : r.findings)
        out += f.check + '|' + f.unit + '|' + f.severity + '|' + f.period.value_or("-") + '|' + f.values.dump() + '|' +
               f.what_en + '|' + f.what_fr + '\n';
    for (const auto& n : r.not_assessed) out += "skip|" + n.check + '|' + n.reason_en + '\n';
    return out;
}

TEST(Outliers, FacilitiesInAnyOrderAreWrittenInNameOrder) {
    // The series and its baseline list the facilities in different orders,
    // one facility has no baseline and one baseline no facility; names share
    // their first eight bytes, are shorter than eight bytes or not ASCII.
    const auto base = months_from(monthly({10, 20, 10, 20, 10, 20}));  // mean 15, deviation 5
    // The expected order follows the bytes. "Health" comes first as the shorter prefix, and
    // "Health centre 10" precedes "Health centre 2" because 1 sorts before 2. Capitals come before
    // small letters, and the accented name comes last since its first byte lies above ASCII. Its
    // literal is split because the c of "cole" would otherwise be read as a hexadecimal digit.
    const std::vector<std::string> names{"Zed", "Health centre 2", "Health centre 10", "\xC3\x89" "cole", "b", "Health"};
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> rows;
    // 40 scores 5.0 against the shared baseline, so each facility that has one produces exactly
    // one finding, and the list of units shows the order.
    for (const auto& n : names) rows.push_back({n, {{"202601", 40}}});
    rows.push_back({"No baseline", {{"202601", 40}}});
    const auto s = in_order("X", rows);
    checks::FacilityMonths history;
    history.set("Ghost", base);
    // The baseline runs in the opposite order to the series, with Ghost in front, so walking both
    // lists side by side would not match them up.
    for (auto it = names.rbegin(); it != names.rend(); ++it) history.set(*it, base);
    Review r;
    checks::outliers(s, {"202601"}, history, r);
    std::vector<std::string> units;
    for (const auto& f : r.findings) units.push_back(f.unit);
    EXPECT_EQ(units, (std::vector<std::string>{"Health", "Health centre 10", "Health centre 2", "Zed", "b",
                                               "\xC3\x89" "cole"}));
    // The same when the baseline comes in the series' order, or in
    // neither's, with a facility missing between.
    for (const std::vector<std::size_t>& order : {std::vector<std::size_t>{0, 1, 2, 3, 4, 5},
                                                   std::vector<std::size_t>{2, 0, 5, 3, 1, 4}}) {
        // The indexes point into names, so the first order follows the series and the second
        // follows neither list.
        checks::FacilityMonths h;
        for (std::size_t i : order) h.set(names[i], base);
        Review again;
        checks::outliers(s, {"202601"}, h, again);
        EXPECT_EQ(dump(again), dump(r));
    }
}

TEST(Outliers, FiguresWrittenFromTheirDigits) {
    // Baseline mean 15, deviation 5; and mean 1.5 (written 2, a tie to even).
    const auto base = monthly({10, 20, 10, 20, 10, 20});
    const auto half = monthly({1, 2, 1, 2, 1, 2});
    // Counts and means are written as whole numbers with ties going to the even one: 26.5 becomes
    // 26, 27.5 becomes 28 and a mean of 1.5 becomes 2. The scores keep one decimal, for example
    // (1234567 - 15) / 5 = 246910.4. French groups the digits of the score as well, English groups
    // only the value. A negative zero keeps its sign in the text but scores like zero.
    struct Case {
        double value;
        std::map<std::string, double> history;
        const char* en;  // value, score, mean as written
        const char* fr;
    } cases[] = {
        {-3, base, "X: -3, 3.6 standard deviations below this facility's own mean of 15",
         "X : -3, soit 3,6 écarts-types en dessous de sa propre moyenne de 15"},
        {-0.0, base, "X: -0, 3.0 standard deviations below this facility's own mean of 15",
         "X : -0, soit 3,0 écarts-types en dessous de sa propre moyenne de 15"},
        {0, base, "X: 0, 3.0 standard deviations below", "X : 0, soit 3,0 écarts-types en dessous"},
        {1234567, base, "X: 1,234,567, 246910.4 standard deviations above",
         "X : 1\u202F234\u202F567, soit 246\u202F910,4 écarts-types au-dessus"},
        {26.5, base, "X: 26, 2.3 standard deviations above", "X : 26, soit 2,3 écarts-types au-dessus"},
        {27.5, base, "X: 28, 2.5 standard deviations above", "X : 28, soit 2,5 écarts-types au-dessus"},
        {3, half, "X: 3, 3.0 standard deviations above this facility's own mean of 2 over 6 months.",
         "X : 3, soit 3,0 écarts-types au-dessus de sa propre moyenne de 2 sur 6 mois."},
        {-4e15, base, "X: -4,000,000,000,000,000, 800000000000003.0 standard deviations below",
         "X : -4\u202F000\u202F000\u202F000\u202F000\u202F000, soit 800\u202F000\u202F000\u202F000\u202F003,0 écarts-types en dessous"},
        {1e17, base, "X: 100,000,000,000,000,000, ", "X : 100\u202F000\u202F000\u202F000\u202F000\u202F000, soit "},
    };
    for (const auto& c : cases) {
        Review r;
        checks::outliers(make_series("X", {{"F", {{"202601", c.value}}}}), {"202601"}, history_of({{"F", c.history}}), r);
        ASSERT_EQ(r.findings.size(), 1u) << c.value;
        // Only the start of the sentence is compared, up to the length of the expected text, so a
        // case may stop before figures it does not want to fix.
        EXPECT_EQ(r.findings[0].what_en.substr(0, std::string(c.en).size()), c.en) << r.findings[0].what_en;
        EXPECT_EQ(r.findings[0].what_fr.substr(0, std::string(c.fr).size()), c.fr) << r.findings[0].what_fr;
    }
}

TEST(Outliers, EveryIndicatorAtOnceWritesWhatOneCallEachWrites) {
    // A series without a baseline series, one whose facility has too short
    // a baseline (not assessed), a flat baseline, baselines holding period
    // months (202602 in G's, 202512 in Year's); periods of consecutive
    // months, across a year end, out of order, and with a text that is no
    // month.
    const auto base = monthly({10, 20, 10, 20, 10, 20});  // mean 15, deviation 5
    // Seven ordinary months plus an extreme one in February 2026. With the first quarter as the
    // period the 5000 must be dropped, or G's 90 would no longer stand out.
    auto with_period = monthly({10, 20, 10, 20, 10, 20, 10});
    with_period["202602"] = 5000;
    // December 2025 belongs to the baseline for a first-quarter period, but to the period itself
    // for 202512 and 202601. The same value of 100 is then judged against two different baselines.
    auto year_end = base;
    year_end["202512"] = 100;
    checks::SeriesMap series, history;
    // F's 40 scores 5.0 and its -1 scores -3.2, both extreme, while 15 equals the mean. G's 16 is
    // ordinary and its 90 is extreme.
    series.set("a", make_series("A", {{"F", {{"202601", 40}, {"202602", 15}, {"202603", -1}}},
                                      {"G", {{"202601", 16}, {"202603", 90}}}}));
    history.set("a", make_series("A", {{"F", base}, {"G", with_period}}));
    // Has no baseline series under its key. It is passed over without a finding and without a
    // note.
    series.set("none", make_series("None", {{"F", {{"202601", 999}}}}));
    series.set("short", make_series("Short", {{"F", {{"202601", 999}}}}));
    history.set("short", make_series("Short", {{"F", monthly({1, 2, 3})}}));
    series.set("flat", make_series("Flat", {{"F", {{"202601", 7}, {"202602", 6}, {"202603", 8}}}}));
    history.set("flat", make_series("Flat", {{"F", monthly({6, 6, 6, 6, 6, 6, 6})}}));
    series.set("year", make_series("Year", {{"F", {{"202601", 100}}}}));
    history.set("year", make_series("Year", {{"F", year_end}}));
    // The reverse case: a baseline whose key has no series, which must change nothing.
    history.set("unused", make_series("Unused", {{"F", base}}));
    // Year shows the effect of the baseline. With December in it the mean is about 27.1 and the
    // deviation about 30.1, so 100 scores 2.4 and is moderate. With December in the period the
    // mean is 15 and the score is 17, which is extreme. Months are tested in the order of the
    // period given, so the third case puts March before January. The text "2026-01" matches no
    // month, so January goes untested there.
    struct Case {
        std::vector<std::string> period;
        std::vector<std::string> seen;  // check, indicator, facility, month, severity
    } cases[] = {
        {Q1,
         {"outlier A F 202601 extreme", "outlier A F 202603 extreme", "outlier A G 202603 extreme",
          "outlier_flat_baseline Flat F 202601 moderate", "outlier_flat_baseline Flat F 202603 moderate",
          "outlier Year F 202601 moderate"}},
        {{"202512", "202601"},
         {"outlier A F 202601 extreme", "outlier_flat_baseline Flat F 202601 moderate", "outlier Year F 202601 extreme"}},
        {{"202603", "202601"},
         {"outlier A F 202603 extreme", "outlier A F 202601 extreme", "outlier_flat_baseline Flat F 202603 moderate",
          "outlier_flat_baseline Flat F 202601 moderate", "outlier Year F 202601 moderate"}},
        {{"2026-01", "202602", "202603"},
         {"outlier A F 202603 extreme", "outlier A G 202603 extreme", "outlier_flat_baseline Flat F 202603 moderate"}},
    };
    for (const auto& c : cases) {
        // The reference result: one call for each indicator that has a baseline, all writing into
        // the same review in the order of the series map.
        Review each;
        for (const auto& [key, s] : series)
            if (const auto* h = history.find(key)) checks::outliers(s, c.period, h->facility_months, each);
        Review all;
        checks::outliers(series, c.period, history, all);
        // The combined call must match the separate ones in texts, values and order. The list
        // below then pins the outcome itself, since two equal results could both be wrong.
        EXPECT_EQ(dump(all), dump(each)) << c.period[0];
        std::vector<std::string> seen;
        for (const auto& f : all.findings)
            seen.push_back(f.check + " " + f.what_en.substr(0, f.what_en.find(':')) + " " + f.unit + " " + *f.period +
                           " " + f.severity);
        EXPECT_EQ(seen, c.seen) << c.period[0];
        // Short is the only note: its three baseline months are too few. The indicator with no
        // baseline series leaves none.
        ASSERT_EQ(all.not_assessed.size(), 1u);
        EXPECT_EQ(all.not_assessed[0].reason_en.substr(0, 7), "Short: ");
    }
}

TEST(Outliers, ValuesRoundTiesToEven) {
    // Baseline 0 x3 and 1 x3: mean 0.5, deviation 0.5; value 1.625 gives a
    // score of 2.25 (a tie at two decimals kept as 2.25) and mean 0.5 shown
    // to one decimal.
    Review r;
    // (1.625 - 0.5) / 0.5 = 2.25, and each of these numbers is exact in binary, so the ties below
    // are true ties and not the result of rounding.
    auto s = make_series("X", {{"F", {{"202601", 1.625}}}});
    checks::outliers(s, {"202601"}, history_of({{"F", monthly({0, 0, 0, 1, 1, 1})}}), r);
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].values.dump(), R"({"value":1.625,"mean":0.5,"sd":0.5,"score":2.25,"baseline_months":6})");
    // 2.25 written with one decimal is a tie: to even, 2.2.
    EXPECT_NE(r.findings[0].what_en.find(", 2.2 standard deviations above"), std::string::npos) << r.findings[0].what_en;
    EXPECT_NE(r.findings[0].what_fr.find(", soit 2,2 écarts-types"), std::string::npos);
}

// ---- Own-baseline rule -------------------------------------------------------

namespace {

json rule(std::initializer_list<std::pair<const char*, json>> keys) {
    // Starts from an object, so a rule without keys is {} and not null.
    json r = json::object();
    for (const auto& [k, v] : keys) r[k] = v;
    return r;
}

// One case for the own-baseline rule: the totals of the period and the monthly history of both
// sides. The rule takes the histories by pointer, so the Pair must stay alive during the call.
struct Pair {
    corvane::core::indicators::compute::Series top, bottom, top_hist, bottom_hist;
};

// One facility F with monthly baseline ratios (numerators over 100) and a
// period of `value` against `base`.
Pair ratio_history(const std::vector<double>& ratios, double value, double base) {
    std::vector<double> tops, bottoms;
    for (double x : ratios) {
        // Rounding removes the small error that a product such as 0.84 * 100 may carry. With each
        // denominator at 100, the monthly ratio is again the number given.
        tops.push_back(std::round(x * 100));
        bottoms.push_back(100);
    }
    return {totals("T", {{"F", value}}), totals("B", {{"F", base}}), make_series("T", {{"F", monthly(tops)}}),
            make_series("B", {{"F", monthly(bottoms)}})};
}

}  // namespace

TEST(OwnBaseline, ScoresFlatToleranceAndFloor) {
    const json r = rule({{"id", "p3p1"}, {"label_en", "Penta 3 to 1"}, {"label_fr", "Penta 3 sur 1"}});
    // Ratios of 1 and 3 have a mean of 2 and a deviation of 1, so 4 scores 2.0 and 5 scores 3.0,
    // with the same inclusive limits as the outlier test. A flat baseline has no score and is
    // given a tolerance of a tenth of the usual ratio: around 0.5, both 0.54 and 0.45 pass and
    // 0.56 is flagged. A tenth of zero would be zero, so a small fixed floor takes over there: 1 /
    // 2e10 passes and 2 / 1e10 does not.
    struct Case {
        std::vector<double> ratios;
        double value, base;
        const char* severity;
    } cases[] = {
        {{1, 3, 1, 3, 1, 3}, 4, 1, "moderate"},      // score 2.0
        {{1, 3, 1, 3, 1, 3}, 5, 1, "extreme"},       // 3.0
        {{1, 3, 1, 3, 1, 3}, 3.9, 1, ""},            // 1.9
        {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 54, 100, ""},
        {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 45, 100, ""},  // exactly a tenth below
        {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 56, 100, "moderate"},
        {{0, 0, 0, 0, 0, 0}, 1, 2e10, ""},            // within the floor
        {{0, 0, 0, 0, 0, 0}, 2, 1e10, "moderate"},    // above it
        {{0, 0, 0, 0, 0, 0}, 0, 100, ""},
    };
    for (const auto& c : cases) {
        auto p = ratio_history(c.ratios, c.value, c.base);
        Review rv;
        checks::own_baseline(r, p.top, p.bottom, &p.top_hist, &p.bottom_hist, rv);
        EXPECT_TRUE(rv.not_assessed.empty());
        if (*c.severity == 0) {
            EXPECT_TRUE(rv.findings.empty()) << c.value << "/" << c.base;
        } else {
            ASSERT_EQ(rv.findings.size(), 1u) << c.value << "/" << c.base;
            EXPECT_EQ(rv.findings[0].severity, c.severity);
            // A score is present only when the baseline varies, and in these cases the first two
            // ratios differ exactly when it does.
            EXPECT_EQ(rv.findings[0].values.contains("score"), c.ratios[0] != c.ratios[1]);
        }
    }
}

TEST(OwnBaseline, TextsAndValues) {
    // There is no French label, so the French sentence falls back on the id, "dl".
    const json r = rule({{"id", "dl"}, {"label_en", "Deliveries to first visits"}});
    // Baseline 0.6 x6 and 0.84 x5: usual 0.709..., deviation about 0.119.
    auto p = ratio_history({0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.84, 0.84, 0.84, 0.84, 0.84}, 35, 100);
    Review rv;
    checks::own_baseline(r, p.top, p.bottom, &p.top_hist, &p.bottom_hist, rv);
    ASSERT_EQ(rv.findings.size(), 1u);
    const auto& f = rv.findings[0];
    EXPECT_EQ(f.what_en,
              "Deliveries to first visits: 0.35 (35 against 100), below this facility's usual 0.71 over 11 months, "
              "3.0 standard deviations away.");
    EXPECT_EQ(f.what_fr, "dl : 0,35 (35 contre 100), en dessous de sa valeur habituelle de 0,71 sur 11 mois, soit 3,0 "
                         "écarts-types.");
    // The distance is 0.35 - 0.709 = -0.359, which over 0.1195 gives 3.0. The direction is left to
    // the text and the score is kept without a sign. The usual ratio and the deviation are stored
    // to three decimals but the text shows two.
    EXPECT_EQ(f.values.dump(),
              R"({"ratio":0.35,"numerator":35.0,"denominator":100.0,"usual":0.709,"sd":0.12,"baseline_months":11,"score":3.0})");
    // The ratio is formed over the whole period, so there is no single month to name.
    EXPECT_FALSE(f.period);
    // Flat: the text ends after the months.
    auto flat = ratio_history({0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1234, 1000);
    Review rv2;
    checks::own_baseline(r, flat.top, flat.bottom, &flat.top_hist, &flat.bottom_hist, rv2);
    ASSERT_EQ(rv2.findings.size(), 1u);
    EXPECT_EQ(rv2.findings[0].what_en,
              "Deliveries to first visits: 1.23 (1,234 against 1,000), above this facility's usual 0.50 over 6 months.");
    EXPECT_EQ(rv2.findings[0].what_fr,
              "dl : 1,23 (1" + NN + "234 contre 1" + NN + "000), au-dessus de sa valeur habituelle de 0,50 sur 6 mois.");
}

TEST(OwnBaseline, SkippedMonthsShortFacilitiesAndNoBaseline) {
    const json r = rule({{"id", "x"}});
    // F: six months but one with a zero denominator and one with no
    // numerator -> 5 usable: short. G: six usable incl. a zero numerator.
    Grid tops{{"F", monthly({1, 1, 1, 1, 1})}, {"G", monthly({0, 1, 1, 1, 1, 1})}, {"H", monthly({1, 1, 1, 1, 1, 1})}};
    tops["F"]["202506"] = 1;
    Grid bottoms{{"F", monthly({1, 1, 1, 1, 0, 1})}, {"G", monthly({1, 1, 1, 1, 1, 1})}, {"H", monthly({1, 1, 1, 1, 1, 1})}};
    const auto th = make_series("T", tops), bh = make_series("B", bottoms);
    {
        Review rv;
        // F is the one facility counted as short. H has six good baseline months, but its
        // denominator in the period is zero, so it has no ratio to judge and is passed over
        // without being counted.
        checks::own_baseline(r, totals("T", {{"F", 1}, {"G", 5}, {"H", 1}}), totals("B", {{"F", 1}, {"G", 6}, {"H", 0}}),
                             &th, &bh, rv);
        // G's month with a zero numerator counts as reported; without it the usual ratio would be
        // 1 instead of 5/6.
        EXPECT_TRUE(rv.findings.empty());  // G: 5/6 against usual 5/6
        ASSERT_EQ(rv.not_assessed.size(), 1u);
        EXPECT_EQ(rv.not_assessed[0].reason_en,
                  "x: 1 facilities have fewer than 6 baseline months with both sides reported and were not assessed.");
    }
    {
        Review rv;
        // F alone, and still short: when no facility can be assessed, a different sentence
        // replaces the count.
        checks::own_baseline(r, totals("T", {{"F", 1}}), totals("B", {{"F", 1}}), &th, &bh, rv);
        ASSERT_EQ(rv.not_assessed.size(), 1u);
        EXPECT_EQ(rv.not_assessed[0].reason_fr,
                  "x : aucune formation ne dispose de 6 mois de référence avec les deux termes rapportés.");
    }
    {
        Review rv;
        // A missing history on either side ends the rule with a third sentence, before any
        // facility is looked at.
        checks::own_baseline(r, totals("T", {{"F", 1}}), totals("B", {{"F", 1}}), nullptr, &bh, rv);
        EXPECT_EQ(rv.not_assessed, (std::vector<checks::NotAssessed>{
                                       {"x", "x: no baseline months in the store.", "x : aucun mois de référence disponible."}}));
    }
}

// ---- Never reported ----------------------------------------------------------

TEST(NeverReported, SilenceZeroActivityAndScope) {
    const json r = rule({{"id", "aefi"}, {"label_en", "Serious AEFI"}, {"label_fr", "MAPI graves"}});
    // Three kinds of silence and near-silence: no facility reported at all, a reported zero, and a
    // total barely above zero.
    auto none = make_series("S", {});
    auto zero = totals("S", {{"A", 0}});
    auto some = totals("S", {{"A", 0.001}});
    auto activity = totals("P", {{"A", 12000}, {"B", 345}});
    {
        Review rv;
        checks::never_reported(r, none, activity, rv, "Dunor");
        ASSERT_EQ(rv.findings.size(), 1u);
        const auto& f = rv.findings[0];
        EXPECT_EQ(f.unit, "Dunor");
        EXPECT_EQ(f.unit_level, "scope");
        // 12000 and 345 are added: the rule compares the totals of the whole scope and writes one
        // finding for it, not one for each facility.
        EXPECT_EQ(f.what_en, "Serious AEFI: never recorded, against 12,345 recorded in the activity it is measured against.");
        EXPECT_EQ(f.what_fr, "MAPI graves : jamais enregistré, contre 12" + NN + "345 enregistrés pour l'activité de référence.");
        // Recorded is null here because nothing was reported. In the next case a reported zero
        // gives 0.0 and another wording, so the two stay apart.
        EXPECT_EQ(f.values.dump(), R"({"recorded":null,"activity":12345.0})");
        EXPECT_FALSE(f.period);
    }
    {
        Review rv;
        checks::never_reported(r, zero, activity, rv);
        ASSERT_EQ(rv.findings.size(), 1u);
        // The unit defaults to the word "scope" when the caller gives no name.
        EXPECT_EQ(rv.findings[0].unit, "scope");
        EXPECT_NE(rv.findings[0].what_en.find("recorded as zero throughout"), std::string::npos);
        EXPECT_NE(rv.findings[0].what_fr.find("enregistré à zéro sur toute la période"), std::string::npos);
        EXPECT_EQ(rv.findings[0].values["recorded"], 0.0);
    }
    {
        Review rv;
        checks::never_reported(r, some, activity, rv);
        // Any total above zero ends the matter, however small it is next to the activity.
        EXPECT_TRUE(rv.findings.empty());
        EXPECT_TRUE(rv.not_assessed.empty());
    }
    // Without activity to compare with, silence says nothing. An activity total of zero is treated
    // like one that was not reported.
    for (const auto* act : {&none, &zero}) {
        Review rv;
        checks::never_reported(r, none, *act, rv);
        EXPECT_TRUE(rv.findings.empty());
        ASSERT_EQ(rv.not_assessed.size(), 1u);
        EXPECT_EQ(rv.not_assessed[0].reason_en, "Serious AEFI: the activity it is measured against was not reported.");
    }
}

// ---- Stuck at a limit --------------------------------------------------------

TEST(StuckAtLimit, RunsAcrossGapsBreaksAndOpenRun) {
    const json r = rule({{"id", "held"}, {"label_en", "Sessions held to planned"}});
    struct Case {
        const char* name;
        std::vector<double> top, bottom;  // from 202509, NaN: absent
        int months;                       // 0: no finding
        const char* from;
        const char* to;
    };
    // Marks a month that one side did not report; the loop below leaves such a month out of the
    // maps.
    const double N = std::nan("");
    // Six reported months in a row at exactly 0% or 100% are needed, and the run must still be
    // open at the last counted month. In "gaps do not break", months with a side missing or a zero
    // denominator are stepped over, so 202509, 202511, 202512, 202603, 202604 and 202605 count as
    // six. Any other ratio, above 100% included, ends the run, which is why the twelve months
    // followed by 50% give nothing. A month at the other limit starts a new run of one.
    const Case cases[] = {
        {"six at 100%", {4, 4, 4, 4, 4, 4, 4}, {1, 4, 4, 4, 4, 4, 4}, 6, "202510", "202603"},
        {"five", {4, 4, 4, 4, 4, 4, 4}, {1, 1, 4, 4, 4, 4, 4}, 0, "", ""},
        {"gaps do not break", {4, N, 4, 4, 0, 4, 4, 4, 4}, {4, 4, 4, 4, 0, N, 4, 4, 4}, 6, "202509", "202605"},
        {"other limit starts anew", {4, 4, 4, 4, 4, 4, 0}, {4, 4, 4, 4, 4, 4, 4}, 0, "", ""},
        {"six at 0%", {2, 0, 0, 0, 0, 0, 0}, {2, 3, 3, 3, 3, 3, 3}, 6, "202510", "202603"},
        {"above 100% breaks", {4, 4, 4, 5, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4}, 0, "", ""},
        {"twelve then 50%", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 0, "", ""},
    };
    for (const auto& c : cases) {
        std::map<std::string, double> tops, bottoms;
        int m = 202509;
        for (std::size_t i = 0; i < std::max(c.top.size(), c.bottom.size()); ++i) {
            const std::string k = std::to_string(m);
            if (i < c.top.size() && !std::isnan(c.top[i])) tops[k] = c.top[i];
            if (i < c.bottom.size() && !std::isnan(c.bottom[i])) bottoms[k] = c.bottom[i];
            // Steps the number to the next month: 202512 becomes (2025 + 1) * 100 + 1 = 202601.
            m = m % 100 == 12 ? (m / 100 + 1) * 100 + 1 : m + 1;
        }
        // Split at the period: 202601 onwards is the period.
        Grid pt, pb, ht, hb;
        // Six-digit month codes sort as text in date order. F is added to a grid only when it has
        // a month there, so a side without months stays empty.
        for (auto& [k, v] : tops) (k >= "202601" ? pt : ht)["F"][k] = v;
        for (auto& [k, v] : bottoms) (k >= "202601" ? pb : hb)["F"][k] = v;
        const auto top = make_series("T", pt), bottom = make_series("B", pb);
        const auto top_h = make_series("T", ht), bottom_h = make_series("B", hb);
        std::vector<std::string> months;
        // The period's months are those with a denominator. In the gaps case 202602 has none and
        // is left out of the list.
        for (const auto& [k, v] : pb["F"]) months.push_back(k);
        Review rv;
        checks::stuck_at_limit(r, top, bottom, &top_h, &bottom_h, months, rv);
        EXPECT_TRUE(rv.not_assessed.empty()) << c.name;
        if (c.months == 0) {
            EXPECT_TRUE(rv.findings.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(rv.findings.size(), 1u) << c.name;
        const auto& f = rv.findings[0];
        EXPECT_EQ(f.values["months"], c.months) << c.name;
        EXPECT_EQ(f.values["from"], c.from) << c.name;
        EXPECT_EQ(f.values["to"], c.to) << c.name;
        // The finding carries the last month of the run as its period, while the whole span stays
        // in the values.
        EXPECT_EQ(*f.period, c.to) << c.name;
    }
}

TEST(StuckAtLimit, TextsAndWhoIsAssessed) {
    const json r = rule({{"id", "held"}, {"label_en", "Sessions held to planned"}, {"label_fr", "Séances réalisées"}});
    // Three months, October to December 2025, used for both sides so that each ratio is 100%. Only
    // together with the three months of the period do they reach the six that are needed.
    const auto hist = make_series("T", {{"F", monthly({4, 4, 4}, 202510)}});
    const auto top = make_series("T", {{"F", monthly({4, 4, 4}, 202601)}, {"OnlyTop", monthly({1}, 202601)}});
    const auto bottom = make_series("B", {{"F", monthly({4, 4, 4}, 202601)}});
    Review rv;
    checks::stuck_at_limit(r, top, bottom, &hist, &hist, Q1, rv);
    // OnlyTop has a numerator and no denominator. It gives no finding, and no note either, since F
    // could be assessed.
    ASSERT_EQ(rv.findings.size(), 1u);
    EXPECT_EQ(rv.findings[0].what_en,
              "Sessions held to planned: exactly 100% in each of 6 reported months in a row, October 2025 to March 2026.");
    EXPECT_EQ(rv.findings[0].what_fr, "Séances réalisées : exactement 100" + NN +
                                          "% chacun des 6 mois rapportés consécutifs, de octobre 2025 à mars 2026.");
    EXPECT_EQ(rv.findings[0].values.dump(), R"({"limit":1.0,"months":6,"from":"202510","to":"202603"})");
    // Period months all passed over: last counted month in the baseline, no
    // finding, still assessed. Only in the numerator: not assessed.
    const auto top2 = make_series("T", {{"F", monthly({4}, 202601)}});
    const auto bottom2 = make_series("B", {{"F", monthly({0}, 202601)}});
    Review rv2;
    checks::stuck_at_limit(r, top2, bottom2, &hist, &hist, {"202601"}, rv2);
    EXPECT_TRUE(rv2.findings.empty());
    EXPECT_TRUE(rv2.not_assessed.empty());
    Review rv3;
    // No unit has a denominator and there is no history, so nothing can be assessed and the note
    // is written. Null histories are accepted.
    checks::stuck_at_limit(r, top2, make_series("B", {}), nullptr, nullptr, {}, rv3);
    EXPECT_EQ(rv3.not_assessed,
              (std::vector<checks::NotAssessed>{{"held", "Sessions held to planned: not reported in the period.",
                                                 "Séances réalisées : non rapporté sur la période."}}));
}

// ---- Sum reconciliation ------------------------------------------------------

TEST(SumReconciles, ToleranceAndThreeTimesIt) {
    const json r = rule({{"id", "sum"}, {"label_en", "Doses received"}, {"label_fr", "Doses reçues"}});
    // The gap is the difference between the parts and the recorded total, divided by the recorded
    // total. By default a gap of 0.1 passes: 11 against 10. Up to three times the tolerance is
    // moderate, as for 13 against 10, and beyond that extreme, as for 14. With a tolerance of
    // zero, three times it is also zero, so any gap is extreme. An empty list of parts adds up to
    // 0, a gap of 1.
    struct Case {
        double recorded;
        std::vector<double> parts;
        const char* severity;
        double tolerance;  // < 0: the default
    } cases[] = {
        {10, {5, 6}, "", -1},               // gap exactly 0.1
        {10, {6, 7}, "moderate", -1},       // 0.3: not above three times
        {10, {7, 7}, "extreme", -1},        // 0.4
        {200, {150, 80}, "moderate", -1},   // 0.15
        {10, {5, 5.5}, "extreme", 0},       // any gap with tolerance 0
        {10, {5, 5}, "", 0},
        {10, {}, "extreme", -1},            // no parts: gap 1
    };
    for (const auto& c : cases) {
        json rr = r;
        // A negative number in the table leaves the key out of the rule, so that the default
        // applies.
        if (c.tolerance >= 0) rr["tolerance"] = c.tolerance;
        std::vector<corvane::core::indicators::compute::Series> parts;
        for (double p : c.parts) parts.push_back(totals("P", {{"F", p}}));
        std::vector<const corvane::core::indicators::compute::Series*> ptrs;
        // The addresses are taken only once the vector is complete, because growing it may move
        // the series and leave earlier pointers dangling.
        for (const auto& p : parts) ptrs.push_back(&p);
        Review rv;
        checks::sum_reconciles(rr, ptrs, totals("T", {{"F", c.recorded}}), rv);
        EXPECT_TRUE(rv.not_assessed.empty());
        if (*c.severity == 0) {
            EXPECT_TRUE(rv.findings.empty()) << c.recorded;
        } else {
            ASSERT_EQ(rv.findings.size(), 1u) << c.recorded;
            EXPECT_EQ(rv.findings[0].severity, c.severity) << c.recorded;
        }
    }
    Review rv;
    const auto a = totals("A", {{"F", 150}}), b = totals("B", {{"F", 80}});
    checks::sum_reconciles(r, {&a, &b}, totals("T", {{"F", 200}}), rv);
    // 150 + 80 = 230 against 200 is a gap of 0.15, shown as a percentage in the text but kept as a
    // fraction in the values.
    EXPECT_EQ(rv.findings[0].what_en, "Doses received: the parts total 230 against a recorded 200, a difference of 15%.");
    EXPECT_EQ(rv.findings[0].what_fr,
              "Doses reçues : la somme des composantes est 230 contre 200 enregistrés, un écart de 15" + NN + "%.");
    EXPECT_EQ(rv.findings[0].values.dump(), R"({"parts_total":230.0,"recorded":200.0,"gap":0.15})");
    EXPECT_EQ(rv.findings[0].unit_level, "facility");
    // A gap of 12.5.
    Review big;
    const auto p = totals("P", {{"F", 1350}});
    checks::sum_reconciles(r, {&p}, totals("T", {{"F", 100}}), big);
    // (1350 - 100) / 100 = 12.5, or 1250%. English writes the percentage without a separator,
    // French groups it.
    EXPECT_NE(big.findings[0].what_en.find("a difference of 1250%."), std::string::npos);
    EXPECT_NE(big.findings[0].what_fr.find("un écart de 1" + NN + "250" + NN + "%."), std::string::npos);
}

TEST(SumReconciles, UnitsPassedOverAndLevels) {
    const json r = rule({{"id", "sum"}});
    // Each series also carries the district of its facilities, which lets the second run below add
    // them up by district.
    const auto part1 = totals("A", {{"F", 1}, {"G", 1}, {"H", 5}}, {{"F", "D1"}, {"G", "D1"}, {"H", "D2"}});
    const auto part2 = totals("B", {{"F", 1}, {"H", 5}}, {{"F", "D1"}, {"H", "D2"}});
    const auto total = totals("T", {{"F", 0}, {"G", 9}, {"H", 20}, {"Only", 3}}, {{"F", "D1"}, {"G", "D1"}, {"H", "D2"}});
    Review rv;
    checks::sum_reconciles(r, {&part1, &part2}, total, rv);
    ASSERT_EQ(rv.findings.size(), 1u);  // F total 0, G and Only lack a part
    // H has 5 + 5 = 10 against 20, a gap of 0.5.
    EXPECT_EQ(rv.findings[0].unit, "H");
    Review districts;
    checks::sum_reconciles(r, {&part1, &part2}, total, districts, "district");
    // In district D1 the parts add up to 2 + 1 = 3 against 9, so it is flagged although neither of
    // its facilities could be judged alone: summing hides that G lacks a part and that F recorded
    // zero.
    ASSERT_EQ(districts.findings.size(), 2u);
    EXPECT_EQ(districts.findings[0].unit, "D1");
    EXPECT_EQ(districts.findings[0].unit_level, "district");
    Review none;
    // G is missing from the only part and F recorded zero, so no unit can be compared and the rule
    // leaves a note instead.
    checks::sum_reconciles(r, {&part2}, totals("T", {{"G", 4}, {"F", 0}}), none);
    EXPECT_EQ(none.not_assessed, (std::vector<checks::NotAssessed>{
                                     {"sum", "sum: not every component was reported, so the reconciliation could not be run.",
                                      "sum : composantes incomplètes, rapprochement non effectué."}}));
}

// ---- Ceiling and bands -------------------------------------------------------

TEST(CeilingAndBands, NoGreaterThan) {
    const json r = rule({{"id", "v"}, {"label_en", "Visits"}});
    Review rv;
    // Only units present on both sides are compared. A zero denominator is allowed here because
    // nothing is divided, so A's 5 against 0 is an excess of 5. Equal counts, as in B, pass.
    checks::no_greater_than(r, totals("T", {{"C", 1234}, {"A", 5}, {"B", 3}, {"Top only", 9}}),
                            totals("B", {{"C", 1200}, {"A", 0}, {"B", 3}, {"Bottom only", 1}}), rv);
    ASSERT_EQ(rv.findings.size(), 2u);
    EXPECT_EQ(rv.findings[0].unit, "A");
    EXPECT_EQ(rv.findings[0].values.dump(), R"({"numerator":5.0,"denominator":0.0,"excess":5.0})");
    const auto& c = rv.findings[1];
    // An excess is extreme whatever its size: 34 on 1,200 is enough.
    EXPECT_EQ(c.severity, "extreme");
    EXPECT_EQ(c.what_en, "Visits: 1,234 against 1,200, an excess of 34.");
    EXPECT_EQ(c.what_fr, "v : 1" + NN + "234 contre 1" + NN + "200, soit un excédent de 34.");
    Review none;
    // The two sides share no unit, so there is nothing to compare.
    checks::no_greater_than(r, totals("T", {{"A", 1}}), totals("B", {{"Z", 1}}), none);
    EXPECT_EQ(none.not_assessed[0].reason_en, "Visits: neither side of this check was reported, so it could not be run.");
    EXPECT_EQ(none.not_assessed[0].reason_fr, "v : aucun des deux termes n'a été rapporté, contrôle non effectué.");
}

TEST(CeilingAndBands, BandEdgesAndDefaults) {
    const json banded = rule({{"id", "b"}, {"low", 0.5}, {"high", 1.5}});
    // Both edges belong to the band. Outside it a ratio is moderate up to twice the upper edge
    // (3.0) and down to half the lower one (0.25), and extreme beyond either.
    struct Case {
        double ratio;
        const char* severity;
    } cases[] = {{0.5, ""}, {1.5, ""}, {3.0, "moderate"}, {3.01, "extreme"}, {0.25, "moderate"}, {0.2499, "extreme"}, {1, ""}};
    for (const char* kind : {"ratio_band", "share_band"}) {
        for (const auto& c : cases) {
            Review rv;
            // Both band kinds are reached through the table that maps a kind's name to its
            // function, and must behave alike. at() throws when a name is missing from it.
            checks::RUNNERS.at(kind)(banded, totals("T", {{"F", c.ratio * 10000}}), totals("B", {{"F", 10000}}), rv,
                                     "facility");
            if (*c.severity == 0) {
                EXPECT_TRUE(rv.findings.empty()) << kind << " " << c.ratio;
            } else {
                ASSERT_EQ(rv.findings.size(), 1u) << kind << " " << c.ratio;
                EXPECT_EQ(rv.findings[0].severity, c.severity) << kind << " " << c.ratio;
            }
        }
    }
    // Neither edge is given, so the defaults shown in the values apply, 0 and 99. 150 stays below
    // twice 99 and is moderate, while 250 is above 198 and extreme. C has a zero denominator and
    // is passed over, and D's ratio of 0 sits on the lower edge and passes.
    const json plain = rule({{"id", "d"}, {"label_en", "Dropout"}, {"label_fr", "Abandon"}});
    Review rv;
    checks::ratio_band(plain, totals("T", {{"A", 150}, {"B", 250}, {"C", 5}, {"D", 0}}),
                       totals("B", {{"A", 1}, {"B", 1}, {"C", 0}, {"D", 7}}), rv);
    ASSERT_EQ(rv.findings.size(), 2u);
    EXPECT_EQ(rv.findings[0].severity, "moderate");
    EXPECT_EQ(rv.findings[1].severity, "extreme");
    EXPECT_EQ(rv.findings[0].what_en, "Dropout: 150.00 (150 against 1), outside the expected 0.00 to 99.00.");
    EXPECT_EQ(rv.findings[0].what_fr, "Abandon : 150,00 (150 contre 1), hors de la plage attendue 0,00 à 99,00.");
    EXPECT_EQ(rv.findings[0].values.dump(), R"({"numerator":150.0,"denominator":1.0,"ratio":150.0,"low":0.0,"high":99.0})");
    // Low above zero: a zero top is extreme; low above high flags all.
    Review zero;
    checks::ratio_band(rule({{"id", "z"}, {"low", 0.1}}), totals("T", {{"A", 0}}), totals("B", {{"A", 5}}), zero);
    // 0 lies below half of the lower edge, 0.05, hence extreme.
    EXPECT_EQ(zero.findings.at(0).severity, "extreme");
    Review upside;
    checks::share_band(rule({{"id", "u"}, {"low", 2}, {"high", 1}}), totals("T", {{"A", 1.5}}), totals("B", {{"A", 1}}), upside);
    // 1.5 is below the low of 2 and above the high of 1 at once, yet is reported once.
    EXPECT_EQ(upside.findings.size(), 1u);
    Review none;
    checks::share_band(plain, totals("T", {{"A", 5}}), totals("B", {{"A", 0}}), none);
    // A unit with a zero denominator has no share, so with no other unit the rule counts as not
    // reported.
    EXPECT_EQ(none.not_assessed,
              (std::vector<checks::NotAssessed>{{"d", "Dropout: not reported by any unit.", "Abandon : non rapporté."}}));
}

// ---- Rule runner ------------------------------------------------------------

namespace {

// F has 5 against 2 and G has 1 against 2, so a no_greater_than rule over these two series gives
// exactly one finding. That makes it easy to count which rules ran.
checks::SeriesMap series_map() {
    checks::SeriesMap m;
    m.set("top", totals("T", {{"F", 5}, {"G", 1}}));
    m.set("bottom", totals("B", {{"F", 2}, {"G", 2}}));
    return m;
}

}  // namespace

TEST(RunRules, UnrunnableEntriesAreRecorded) {
    // Each entry but "fits" is stopped for a reason of its own, and none of them stops the entries
    // after it. "longer" has both an unknown kind and too many months: its note speaks of the
    // months, so the length is looked at before the kind.
    const json rules = json::parse(R"([
      {"id": "typo", "kind": "ratio_bnad", "numerator": "top", "denominator": "bottom"},
      {"id": "nokind", "numerator": "top"},
      {"kind": "mystery"},
      {"id": "quoted", "kind": "it's"},
      {"id": "number", "kind": 7},
      {"id": "gone", "kind": "ratio_band", "numerator": "nope", "denominator": "bottom", "label_en": "Gone"},
      {"id": "long", "kind": "no_greater_than", "numerator": "top", "denominator": "bottom", "min_months": 3},
      {"id": "longer", "kind": "mystery", "min_months": 4},
      {"id": "fits", "kind": "no_greater_than", "numerator": "top", "denominator": "bottom", "min_months": 2},
      {"id": "sum", "kind": "sum_reconciles", "parts": ["top", "absent"], "total": "bottom"}
    ])");
    Review rv;
    // The last argument is the length of the period in months. With 2, the entry asking for 2
    // months runs and those asking for 3 or 4 do not.
    checks::run_rules(rules, series_map(), rv, "facility", "", nullptr, 2);
    std::vector<std::string> got;
    for (const auto& n : rv.not_assessed) got.push_back(n.check + "|" + n.reason_en + "|" + n.reason_fr);
    // A missing kind is written None, a number stands without quotes, and text holding an
    // apostrophe moves into double quotes. An entry without an id is listed under "?". "Gone" has
    // no French label, so its French note starts with the id.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "typo|Unknown rule kind 'ratio_bnad'; the rule was not run.|Type de règle inconnu 'ratio_bnad' ; règle non exécutée.",
                       "nokind|Unknown rule kind None; the rule was not run.|Type de règle inconnu None ; règle non exécutée.",
                       "?|Unknown rule kind 'mystery'; the rule was not run.|Type de règle inconnu 'mystery' ; règle non exécutée.",
                       "quoted|Unknown rule kind \"it's\"; the rule was not run.|Type de règle inconnu \"it's\" ; règle non exécutée.",
                       "number|Unknown rule kind 7; the rule was not run.|Type de règle inconnu 7 ; règle non exécutée.",
                       "gone|Gone: an indicator it names is not defined for this programme.|gone : un indicateur nommé n'est pas défini.",
                       "long|long: compares counts from different months of the same women or cases, so it needs a period of at least 3 months.|"
                       "long : compare des effectifs de mois différents pour les mêmes femmes ou cas ; une période d'au moins 3 mois est nécessaire.",
                       "longer|longer: compares counts from different months of the same women or cases, so it needs a period of at least 4 months.|"
                       "longer : compare des effectifs de mois différents pour les mêmes femmes ou cas ; une période d'au moins 4 mois est nécessaire.",
                       "sum|sum: an indicator it names is not defined for this programme.|sum : un indicateur nommé n'est pas défini.",
                   }));
    ASSERT_EQ(rv.findings.size(), 1u);  // "fits": F 5 > 2
    EXPECT_EQ(rv.findings[0].check, "fits");
    // Without a period length every entry runs.
    Review all;
    checks::run_rules(json::parse(R"([{"id": "long", "kind": "no_greater_than", "numerator": "top", "denominator": "bottom", "min_months": 3}])"),
                      series_map(), all);
    EXPECT_EQ(all.findings.size(), 1u);
}

TEST(RunRules, MissingIdAndWrongTypesEndTheRun) {
    const auto s = series_map();
    // Unlike the entries of the test above, these raise an error. Among them an unknown kind
    // without an id appears again: there it was noted under "?", but here its 9 months exceed the
    // period of 1, and that note needs the id.
    struct Case {
        const char* second;
        const char* message_part;
    } cases[] = {
        {R"({"kind": "ratio_band", "numerator": "top", "denominator": "bottom"})", "'id'"},
        {R"({"kind": "mystery", "min_months": 9})", "'id'"},
        {R"({"id": "lo", "kind": "ratio_band", "numerator": "top", "denominator": "bottom", "low": "x"})", "'low'"},
        {R"({"id": "mm", "kind": "ratio_band", "numerator": "top", "denominator": "bottom", "min_months": "3"})", "'min_months'"},
        {R"({"id": "nn", "kind": "no_greater_than", "numerator": 4, "denominator": "bottom"})", "'numerator'"},
    };
    for (const auto& c : cases) {
        // The faulty rule stands between two good ones. The first shows that findings made before
        // the error are kept, the third that nothing runs after it.
        const json rules = json::array({json::parse(R"({"id": "first", "kind": "no_greater_than", "numerator": "top", "denominator": "bottom"})"),
                                        json::parse(c.second),
                                        json::parse(R"({"id": "never", "kind": "no_greater_than", "numerator": "top", "denominator": "bottom"})")});
        // Declared outside the try block, so that what the run wrote before the error can still be
        // examined.
        Review rv;
        try {
            checks::run_rules(rules, s, rv, "facility", "", nullptr, 1);
            // Reached only when no error was raised; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no error for " << c.second;
        } catch (const corvane::base::ValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
            // A rule without an id cannot be named in its message, and reading a missing key from
            // this constant object is not allowed. The other messages must name the rule at fault.
            if (std::string(c.message_part) != "'id'") {
                EXPECT_NE(std::string(e.what()).find(rules[1]["id"].get<std::string>()), std::string::npos) << e.what();
            }
        }
        ASSERT_EQ(rv.findings.size(), 1u) << c.second;
        EXPECT_EQ(rv.findings[0].check, "first");
    }
}

TEST(RunRules, DispatchesEveryKindWithItsSeries) {
    // G is planned in March but not held, so the rules that need both sides have only F to work
    // with.
    checks::SeriesMap s;
    s.set("held", make_series("H", {{"F", monthly({4, 4, 4}, 202601)}}));
    s.set("planned", make_series("P", {{"F", monthly({4, 4, 4}, 202601)}, {"G", monthly({2}, 202603)}}));
    s.set("event", make_series("E", {}));
    // Three months of history. With the three of the period that makes six for the stuck rule, but
    // the own-baseline rule counts history alone and stays short.
    checks::SeriesMap h;
    h.set("held", make_series("H", {{"F", monthly({4, 4, 4}, 202510)}}));
    h.set("planned", make_series("P", {{"F", monthly({4, 4, 4}, 202510)}}));
    // "never" takes its activity from "against"; its "denominator" names a series that does not
    // exist, and that must not stop the rule. "sum" lists no parts at all, so its parts total 0
    // against the 12 held, which is a finding.
    const json rules = json::parse(R"([
      {"id": "stuck", "kind": "stuck_at_limit", "numerator": "held", "denominator": "planned"},
      {"id": "own", "kind": "own_baseline", "numerator": "held", "denominator": "planned"},
      {"id": "never", "kind": "never_reported", "numerator": "event", "against": "planned", "denominator": "nothing"},
      {"id": "sum", "kind": "sum_reconciles", "total": "held"}
    ])");
    Review rv;
    checks::run_rules(rules, s, rv, "facility", "Dunor", &h, 3);
    std::vector<std::string> checks_seen;
    for (const auto& f : rv.findings) checks_seen.push_back(f.check + ":" + f.unit);
    // Findings follow the order of the rules. The never rule speaks for the whole scope, so its
    // unit is the scope name passed in and not a facility.
    EXPECT_EQ(checks_seen, (std::vector<std::string>{"stuck:F", "never:Dunor", "sum:F"}));
    ASSERT_EQ(rv.not_assessed.size(), 1u);  // own: no facility with 6 months
    EXPECT_EQ(rv.not_assessed[0].check, "own");
    // Without history both still reach their runners.
    Review nohist;
    // No history is given. The stuck rule then sees only three months, too few for a finding but
    // enough to count as assessed, so the single note comes from the own-baseline rule.
    checks::run_rules(json::array({rules[0], rules[1]}), s, nohist);
    ASSERT_EQ(nohist.not_assessed.size(), 1u);
    EXPECT_EQ(nohist.not_assessed[0].reason_en, "own: no baseline months in the store.");
    EXPECT_TRUE(nohist.findings.empty());
    Review empty;
    // An empty list of rules leaves the review untouched.
    checks::run_rules(json::array(), s, empty);
    EXPECT_TRUE(empty.findings.empty() && empty.not_assessed.empty());
}
