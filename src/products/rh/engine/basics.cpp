// Blank-aware primitives, reporting status, completeness and coherence points.
#include <cmath>
#include <cstdlib>

#include "base/text_forms.hpp"
#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

std::optional<double> pct(double numerator, double denominator, double scale) {
    if (blank(numerator) || blank(denominator) || denominator == 0.0) return std::nullopt;
    return scale * numerator / denominator;
}

std::optional<double> pct(std::optional<double> numerator, std::optional<double> denominator, double scale) {
    return pct(numerator ? *numerator : BLANK, denominator ? *denominator : BLANK, scale);
}

long long to_int(double x) { return static_cast<long long>(std::nearbyint(x)); }

double round1(double x) {
    // format_fixed decides the tie on the exact binary value; x * 10 would
    // not (0.15 is held as 0.1499..., and 1.5 after the product).
    std::string text = base::format_fixed(x, 1);
    return std::strtod(text.c_str(), nullptr);
}

double exact_sum(std::span<const double> terms) {
    // Shewchuk's partials, finished with the half-way correction, so the
    // result is the exact sum rounded once.
    std::vector<double> partials;
    for (double x : terms) {
        std::size_t i = 0;
        for (double y : partials) {
            if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
            double hi = x + y;
            double lo = y - (hi - x);
            if (lo != 0.0) partials[i++] = lo;
            x = hi;
        }
        partials.resize(i);
        partials.push_back(x);
    }
    std::size_t k = partials.size();
    if (k == 0) return 0.0;
    double hi = partials[--k];
    double lo = 0.0;
    while (k > 0) {
        double x = hi;
        double y = partials[--k];
        hi = x + y;
        double yr = hi - x;
        lo = y - yr;
        if (lo != 0.0) break;
    }
    if (k > 0 && ((lo < 0.0 && partials[k - 1] < 0.0) || (lo > 0.0 && partials[k - 1] > 0.0))) {
        double y = lo * 2.0;
        double x = hi + y;
        double yr = x - hi;
        if (y == yr) hi = x;
    }
    return hi;
}

std::string_view reporting_status(const Values& values, const Rules& rules) {
    bool any = false;
    for (int p : rules.required_positions()) {
        double x = values.size() ? values.at(static_cast<std::size_t>(p)) : BLANK;
        if (blank(x)) continue;
        if (x != 0.0) return REPORTED;
        any = true;
    }
    return any ? ZERO_ONLY : NO_DATA;
}

namespace {
// The lines of the weekly notification form (MAPE). It is sent whatever the
// monthly report holds, so a figure there (a death notified) is no RH report
// of the facility: one that notified a death and sent no monthly value is
// without RH data, as one that sent nothing at all.
constexpr std::string_view WEEKLY_LINES[] = {"MAT_DEATHS_NOTIFIED", "PERINATAL_DEATHS_NOTIFIED",
                                             "MAPE_EARLY_NEONATAL_DEATHS", "MAPE_NEONATAL_DEATHS",
                                             "MAPE_LATE_NEONATAL_DEATHS"};
bool weekly_position(const Values& totals, std::size_t i) {
    if (!totals.layout()) return false;
    for (auto name : WEEKLY_LINES)
        if (totals.layout()->position(name) == static_cast<int>(i)) return true;
    return false;
}
}  // namespace

bool notified_weekly(const Values& totals) {
    for (auto name : WEEKLY_LINES) {
        const std::optional<double> x = totals.get(name);
        if (x && *x != 0.0) return true;
    }
    return false;
}

bool sent_nothing(const Values& totals, std::string_view status) {
    if (status != NO_DATA) return false;
    for (std::size_t i = 0; i < totals.size(); ++i) {
        double x = totals.at(i);
        if (!blank(x) && x != 0.0 && !weekly_position(totals, i)) return false;
    }
    return true;
}

Completeness completeness(const Values& values, const Rules& rules) {
    Completeness out;
    const auto& required = rules.required();
    if (required.empty()) return out;
    const auto& positions = rules.required_positions();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        double x = values.size() ? values.at(static_cast<std::size_t>(positions[i])) : BLANK;
        if (blank(x)) out.missing.push_back(required[i]);
    }
    double total = static_cast<double>(required.size());
    out.share = (total - static_cast<double>(out.missing.size())) * 100.0 / total;
    out.points = out.share * 20 / 100;
    return out;
}

double method_sum(const Values& values, const Rules& rules) {
    double sum = 0.0;
    for (int p : rules.method_positions()) {
        if (values.size()) sum += n(values.at(static_cast<std::size_t>(p)));
    }
    return sum;
}

std::pair<double, int> coherence_points_of(std::span<const Status> statuses) {
    int count = 0;
    for (Status s : statuses) count += is_assessable(s);
    if (count == 0) return {0.0, 0};
    double share = 80.0 / count;
    std::vector<double> terms;
    terms.reserve(static_cast<std::size_t>(count));
    for (Status s : statuses) {
        if (is_assessable(s)) terms.push_back(share * *weight(s));
    }
    return {exact_sum(terms), count};
}

}  // namespace corvane::products::rh::engine
