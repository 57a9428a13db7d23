// Class bands, the performance indicators, their bands and the score.
#include <algorithm>

#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

using variables::Setting;

namespace {
constexpr double OVER_100 = 100.000000001;
}

std::optional<std::string_view> band(std::optional<double> value, const Rules& rules, bool over_100_red) {
    if (blank(value)) return std::nullopt;
    double x = *value;
    if (over_100_red && x > OVER_100) return RED;
    if (x >= rules.number(Setting::BAND_GREEN_FROM)) return GREEN;
    if (x >= rules.number(Setting::BAND_RED_BELOW)) return YELLOW;
    return RED;
}

std::string_view dq_class(std::optional<double> score, const Rules& rules) {
    if (blank(score)) return GREY;
    if (*score < rules.number(Setting::CLASS_RED_BELOW)) return RED;
    if (*score < rules.number(Setting::CLASS_GREEN_FROM)) return YELLOW;
    return GREEN;
}

std::optional<std::string_view> cs_band(std::optional<double> value, bool surgery, const Rules& rules, bool aggregate) {
    if (blank(value)) return std::nullopt;
    if (*value >= rules.number(Setting::CS_RATE_HIGH)) return RED;
    if (*value >= rules.number(Setting::CS_RATE_LOW)) return GREEN;
    return (surgery || aggregate) ? YELLOW : GREEN;
}

std::optional<std::string_view> pct_flagged_band(std::optional<double> value, const Rules& rules) {
    if (blank(value)) return std::nullopt;
    if (*value < rules.number(Setting::REGION_PCT_GREEN_BELOW)) return GREEN;
    if (*value >= rules.number(Setting::REGION_PCT_RED_FROM)) return RED;
    return YELLOW;
}

namespace {
double larc_sum(const Values& v, const Rules& rules) {
    double sum = 0.0;
    for (int p : rules.larc_positions()) sum += n(v.at(static_cast<std::size_t>(p)));
    return sum;
}
}  // namespace

namespace {
// The ratios `performance` gives, each on its two lines (the delivery share
// divides facility deliveries by both kinds).
struct Ratio {
    std::string_view key;
    Var first, second;
};
constexpr Ratio RATIOS[] = {
    {"P1", Var::ANC4, Var::ANC1},
    {"P2", Var::LLIN_DISTRIBUTED, Var::ANC1},
    {"P3_IPT1", Var::IPT1, Var::ANC1},
    {"P3_IPT2", Var::IPT2, Var::ANC1},
    {"P3_IPT3", Var::IPT3, Var::ANC1},
    {"P3_IPT4", Var::IPT4_PLUS, Var::ANC1},
    {"P4", Var::AMTSL, Var::DELIVERIES_HF},
    {"P5", Var::DELIVERIES_HF, Var::DELIVERIES_COMMUNITY},
    {"P6", Var::CAESAREAN, Var::DELIVERIES_HF},
    {"P7", Var::OBST_COMPLICATIONS, Var::DELIVERIES_HF},
    {"P8", Var::EBF_COUNSEL_48H, Var::DELIVERIES_HF},
    {"P9", Var::PNC_6_10_DAYS, Var::DELIVERIES_HF},
    {"P10", Var::PNC_6_WEEKS, Var::DELIVERIES_HF},
    {"Pm48", Var::MOTHER_STAY_48H, Var::DELIVERIES_HF},
    {"Pn48", Var::PNC_NEWBORN_48H, Var::DELIVERIES_HF},
    {"Pn610", Var::PNC_NEWBORN_6_10, Var::DELIVERIES_HF},
    {"P11", Var::FP_NEW_ACCEPTORS, Var::FP_VISITS},
};

// One ratio on the values: the share of facility deliveries is over both
// kinds, and missing when either is blank.
std::optional<double> ratio_value(const Ratio& ratio, const Values& v) {
    const double first = v[ratio.first], second = v[ratio.second];
    if (ratio.key == "P5") return blank(first) || blank(second) ? std::nullopt : pct(first, first + second);
    return pct(first, second);
}
}  // namespace

Indicators performance(const Values& v, const Rules& rules) {
    const double methods = method_sum(v, rules);
    const double larc = rules.larc_positions().empty() ? BLANK : larc_sum(v, rules);
    Indicators out;
    for (const auto& ratio : RATIOS) out.set(std::string(ratio.key), ratio_value(ratio, v));
    out.set("P12", pct(larc, methods));
    return out;
}

namespace {

// One unit a pooled ratio reads (a month, a district): its name and values.
struct PoolUnit {
    const std::string* name;
    const Values* values;
};

// Each ratio over the units that report both of its lines, the rest on
// `totals` as `performance` gives them. A unit holding one side only is
// left out of the ratio and named, a 0 beside the blank as any figure: the
// reader is told of every unit the ratio does not take.
Pooled over_units(const std::vector<PoolUnit>& units, const Values& totals, const Rules& rules) {
    Pooled out{performance(totals, rules), {}, {}};
    for (const auto& ratio : RATIOS) {
        std::vector<const Values*> both;
        std::vector<std::string> one_side;
        bool partial = false;
        for (const PoolUnit& unit : units) {
            const double first = (*unit.values)[ratio.first], second = (*unit.values)[ratio.second];
            if (!blank(first) && !blank(second)) {
                both.push_back(unit.values);
            } else if (blank(first) != blank(second)) {
                partial = true;
                one_side.push_back(*unit.name);
            }
        }
        if (!partial) continue;
        out.performance.set(std::string(ratio.key), ratio_value(ratio, sum_months(both, rules.layout())));
        // With no unit reporting both lines the ratio is missing, and every
        // unit holding one side is still named: the reader is told of the
        // 0 or the count beside a blank that the dash stands for. There are
        // then no counts the ratio takes.
        out.left_out.set(std::string(ratio.key), std::move(one_side));
        if (!both.empty()) {
            RatioCounts taken{0.0, 0.0};
            for (const Values* v : both) {
                taken.first += (*v)[ratio.first];
                taken.second += (*v)[ratio.second];
            }
            out.counts.set(std::string(ratio.key), taken);
        }
    }
    return out;
}

}  // namespace

Pooled paired_performance(const MonthValues& months, const Values& totals, const Rules& rules) {
    std::vector<PoolUnit> units;
    for (const auto& [month, values] : months) units.push_back({&month, &values});
    return over_units(units, totals, rules);
}

std::optional<RatioCounts> ratio_counts(const UnitResult& unit, std::string_view key) {
    const std::string k(key);
    if (const auto* taken = unit.left_out_counts.find(k)) return RatioCounts{taken->first, taken->second};
    // Some month holds one side only and none both: the ratio takes nothing.
    if (unit.left_out.find(k) != nullptr) return std::nullopt;
    for (const auto& ratio : RATIOS) {
        if (ratio.key != key) continue;
        const double first = unit.totals[ratio.first], second = unit.totals[ratio.second];
        if (blank(first) || blank(second)) return std::nullopt;
        return RatioCounts{first, second};
    }
    return std::nullopt;
}

Pooled facility_months_performance(std::span<const UnitResult* const> units, const Values& totals,
                                   const Rules& rules) {
    Pooled out{performance(totals, rules), {}, {}};
    for (const auto& ratio : RATIOS) {
        const std::string key(ratio.key);
        std::vector<double> firsts, seconds;
        std::vector<std::string> leaving;
        for (const UnitResult* u : units) {
            if (const auto* months = u->left_out.find(key); months != nullptr && !months->empty())
                leaving.push_back(u->unit);
            if (const auto taken = ratio_counts(*u, ratio.key)) {
                firsts.push_back(taken->first);
                seconds.push_back(taken->second);
            }
        }
        if (!firsts.empty()) out.counts.set(key, {exact_sum(firsts), exact_sum(seconds)});
        // Where no facility leaves a month out, the ratio on the totals is
        // the same figure; it stands as the totals give it.
        if (leaving.empty()) continue;
        std::optional<double> value;
        if (!firsts.empty()) {
            const RatioCounts& c = *out.counts.find(key);
            value = ratio.key == "P5" ? pct(c.first, c.first + c.second) : pct(c.first, c.second);
        }
        out.performance.set(key, value);
        out.left_out.set(key, std::move(leaving));
    }
    return out;
}

base::OrderedMap<double> method_mix(const Values& v, const Rules& rules) {
    base::OrderedMap<double> out;
    double total = method_sum(v, rules);
    if (total == 0) return out;
    for (const auto& name : rules.methods()) out.set(name, 100.0 * n(v.get(name).value_or(BLANK)) / total);
    return out;
}

std::optional<double> larc_attainment(std::optional<double> value, const Rules& rules) {
    if (blank(value)) return std::nullopt;
    double target = rules.larc_target();
    return std::min(100.0 * *value / target, 100.0);
}

namespace {
std::optional<double> get(const Indicators& perf, std::string_view key) {
    const auto* v = perf.find(key);
    if (v == nullptr || blank(*v)) return std::nullopt;
    return *v;
}
}  // namespace

Bands performance_bands(const Indicators& perf, bool surgery, const Rules& rules, bool aggregate) {
    Bands out;
    out.set("P1", band(get(perf, "P1"), rules));
    out.set("P2", band(get(perf, "P2"), rules));
    out.set("P4", band(get(perf, "P4"), rules));
    out.set("P5", band(get(perf, "P5"), rules, false));
    out.set("P6", cs_band(get(perf, "P6"), surgery, rules, aggregate));
    out.set("P7", std::nullopt);
    out.set("P8", band(get(perf, "P8"), rules));
    out.set("P9", band(get(perf, "P9"), rules));
    out.set("P10", band(get(perf, "P10"), rules));
    out.set("P11", band(get(perf, "P11"), rules, false));
    out.set("P12", band(larc_attainment(get(perf, "P12"), rules), rules, false));
    return out;
}

std::optional<double> performance_score(const Indicators& perf, bool surgery, const Rules& rules,
                                        std::optional<double> mpdsr_component) {
    std::vector<double> parts;
    for (const char* key : {"P1", "P11"}) {
        if (auto v = get(perf, key)) parts.push_back(std::min(*v, 100.0));
    }
    if (auto v = get(perf, "P12")) parts.push_back(*larc_attainment(v, rules));
    for (const char* key : {"P2", "P4", "P8"}) {
        if (auto v = get(perf, key)) parts.push_back(*v > OVER_100 ? 0.0 : *v);
    }
    if (surgery) {
        if (auto v = get(perf, "P6")) parts.push_back(cs_band(v, true, rules, false) == GREEN ? 100.0 : 0.0);
    }
    if (!blank(mpdsr_component)) parts.push_back(std::min(*mpdsr_component, 100.0));
    if (parts.empty()) return std::nullopt;
    double sum = 0.0;
    for (double p : parts) sum += p;
    return round1(sum / static_cast<double>(parts.size()));
}

}  // namespace corvane::products::rh::engine
