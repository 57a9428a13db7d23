// Maternal and perinatal death counts, their notification and review rates,
// mortality rates of an aggregate and the silent register.
#include <algorithm>
#include <initializer_list>

#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

using variables::Setting;
using enum Var;

namespace {

// Blank when a required part is blank; else every part, a blank optional one
// read as 0 (only because a required part was reported).
double reported_sum(const Values& v, std::initializer_list<Var> required, std::initializer_list<Var> optional = {}) {
    double sum = 0.0;
    for (Var r : required) {
        // One blank required part blanks the whole sum, whatever the others hold: fresh 2,
        // macerated blank and early neonatal 1 give blank, not 3, so a partial count never passes
        // for a full one.
        if (blank(v[r])) return BLANK;
        sum += v[r];
    }
    for (Var o : optional) sum += n(v[o]);
    return sum;
}

// Community deaths only add to a reported facility line: 2 in the facility with a blank community
// line give 2, while a blank facility line with 3 community deaths gives blank.
double maternal_deaths(const Values& v) { return reported_sum(v, {MAT_DEATHS_HF}, {MAT_DEATHS_COMMUNITY}); }
double perinatal_deaths(const Values& v) {
    return reported_sum(v, {STILLBIRTH_FRESH, STILLBIRTH_MACERATED, NEONATAL_DEATHS_EARLY});
}

std::optional<double> opt(double x) { return blank(x) ? std::nullopt : std::optional<double>(x); }

// Three deaths notified against two counted would give 150; held to 100, such a rate cannot lift
// the component's average above full marks. A missing rate stays missing.
std::optional<double> capped(std::optional<double> x) {
    if (!x) return std::nullopt;
    return std::min(*x, 100.0);
}

}  // namespace

// The period totals feed only the two plain death counts; the rates and the component rest on the
// window, so both sides of each ratio cover the same months.
Mpdsr mpdsr_unit(const Values& totals, const Values& window, const Rules& rules) {
    const double maternal_window = maternal_deaths(window);
    const double perinatal_window = perinatal_deaths(window);
    auto response = [&](Var name, double denominator) -> std::optional<double> {
        if (!rules.is_mapped(name) || blank(window[name])) return std::nullopt;
        return capped(pct(window[name], denominator));
    };
    auto d7 = response(MAT_DEATHS_NOTIFIED, maternal_window);
    auto d8 = response(MAT_DEATHS_REVIEWED, maternal_window);
    auto d9 = response(PERINATAL_DEATHS_REVIEWED, perinatal_window);
    auto d9b = response(PERINATAL_DEATHS_NOTIFIED, perinatal_window);
    std::optional<double> component;
    // The component is the mean of whichever maternal rates exist: D7 at 100 and D8 at 50 give 75,
    // while a missing D8 leaves 100 instead of counting as 0. The perinatal rates take no part.
    // The test for at least one rate also keeps the division below from a zero count.
    if (!blank(maternal_window) && maternal_window != 0 && (d7 || d8)) {
        double sum = 0.0;
        int count = 0;
        for (const auto& r : {d7, d8}) {
            if (r) {
                sum += *r;
                ++count;
            }
        }
        component = sum / count;
    }
    Mpdsr out;
    out.set("maternal_deaths", opt(maternal_deaths(totals)));
    out.set("perinatal_deaths", opt(perinatal_deaths(totals)));
    out.set("maternal_deaths_window", opt(maternal_window));
    out.set("perinatal_deaths_window", opt(perinatal_window));
    out.set("D7", d7);
    out.set("D8", d8);
    out.set("D9", d9);
    out.set("D9b", d9b);
    out.set("component", component);
    return out;
}

std::optional<std::string_view> maternal_band(std::optional<double> value, const Rules& rules) {
    if (blank(value)) return std::nullopt;
    // The small tolerance keeps a rate that rounding in the division left a hair under the limit
    // from dropping out of green.
    if (*value >= rules.number(Setting::MATERNAL_GREEN) - 0.000000001) return GREEN;
    if (*value >= rules.number(Setting::MATERNAL_RED_BELOW)) return YELLOW;
    return RED;
}

std::optional<std::string_view> perinatal_band(std::optional<double> value, const Rules& rules) {
    if (blank(value)) return std::nullopt;
    double target = rules.number(Setting::PERINATAL_REVIEW_TARGET);
    if (*value >= target - 0.000000001) return GREEN;
    // Yellow begins at half the target: were the target 80, then 40 would be yellow and 39.9 red.
    if (*value >= target / 2) return YELLOW;
    return RED;
}

base::OrderedMap<Rate> mortality_rates(const Values& totals, const Rules& rules) {
    const double live = totals[LIVE_BIRTHS];
    const double fresh = totals[STILLBIRTH_FRESH];
    const double macerated = totals[STILLBIRTH_MACERATED];
    const double enn = totals[NEONATAL_DEATHS_EARLY];
    const double maternal = totals[MAT_DEATHS_HF];
    const double minimum = rules.number(Setting::MIN_DENOMINATOR);
    // Blank live births count as too few, so the rates that need size are withheld in that case
    // too.
    const bool small = blank(live) || live < minimum;
    const double stillbirths = blank(fresh) || blank(macerated) ? BLANK : fresh + macerated;
    const double births = blank(live) || blank(stillbirths) ? BLANK : live + stillbirths;
    const double perinatal = blank(stillbirths) || blank(enn) ? BLANK : stillbirths + enn;
    // A withheld rate still carries its numerator and denominator, with the last field true to
    // tell "too few births" from a ratio that could not be formed.
    auto rate = [&](double num, double den, double scale, bool needs_size = true) {
        if (needs_size && small) return Rate{opt(num), opt(den), std::nullopt, true};
        return Rate{opt(num), opt(den), pct(num, den, scale), false};
    };
    base::OrderedMap<Rate> out;
    out.set("D2", rate(maternal, live, 100000));
    out.set("D3", rate(stillbirths, births, 1000));
    // D4 is a share of stillbirths, not a rate over births, so the live birth minimum does not
    // apply to it.
    out.set("D4", rate(fresh, stillbirths, 100, false));
    out.set("D5", rate(enn, live, 1000));
    out.set("D6", rate(perinatal, births, 1000));
    return out;
}

bool silent_applies(double deliveries, const Rules& rules) {
    // The deaths to expect at the reference rate per 1000 deliveries; at a rate of 30, the test
    // starts to apply at 100 deliveries, which gives exactly 3.
    double expected = deliveries * rules.number(Setting::REFERENCE_PMR) / 1000;
    return expected >= 3;
}

std::pair<bool, double> silent(std::span<const Values> window_months, const Rules& rules) {
    double deliveries = 0.0, deaths = 0.0;
    for (const auto& m : window_months) {
        // Blanks read as 0 here, so a window whose death lines are blank counts as having no
        // deaths, just as one of reported zeros does. An empty window has no deliveries and is not
        // flagged.
        deliveries += n(m[DELIVERIES_HF]);
        deaths += n(m[STILLBIRTHS_ALL]) + n(m[NEONATAL_DEATHS_EARLY]);
    }
    bool flagged = deaths == 0 && silent_applies(deliveries, rules);
    return {flagged, deliveries};
}

}  // namespace corvane::products::rh::engine
