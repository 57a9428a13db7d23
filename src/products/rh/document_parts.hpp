#pragma once
// Small helpers the review document's section files share (not part of the
// document's interface).
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "products/rh/document.hpp"

namespace corvane::products::rh::document::parts {

inline bool blank(std::optional<double> v) { return !v || std::isnan(*v); }

// A month or day number in two digits.
inline std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A figure of an engine map (indicators, MPDSR), none when absent.
inline std::optional<double> get(const base::OrderedMap<std::optional<double>>& map, std::string_view key) {
    const auto* v = map.find(key);
    return v == nullptr ? std::nullopt : *v;
}

// A total, none when blank.
inline std::optional<double> total(const Values& totals, Var v) {
    double x = totals[v];
    return std::isnan(x) ? std::nullopt : std::optional<double>(x);
}

inline std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// What each ratio of the engine divides, as the notes on the units and
// months a ratio leaves out name it.
struct RatioName {
    std::string_view key, en, fr;
};
inline constexpr RatioName RATIO_NAMES[] = {
    {"P1", "ANC4 / ANC1", "CPN4 / CPN1"},
    {"P2", "LLIN / ANC1", "MILDA / CPN1"},
    {"P3_IPT1", "IPTp1 / ANC1", "TPIg1 / CPN1"},
    {"P3_IPT2", "IPTp2 / ANC1", "TPIg2 / CPN1"},
    {"P3_IPT3", "IPTp3 / ANC1", "TPIg3 / CPN1"},
    {"P3_IPT4", "IPTp4+ / ANC1", "TPIg4+ / CPN1"},
    {"P4", "AMTSL / deliveries", "GATPA / accouchements"},
    {"P5", "deliveries in a facility", "accouchements en FOSA"},
    {"P6", "caesarean rate", "taux de césarienne"},
    {"P7", "obstetric complications / deliveries", "complications obstétricales / accouchements"},
    {"P8", "EBF counselling within 48 hours", "counseling AME dans les 48 h"},
    {"P9", "mothers' postnatal care at 6\u201310 days", "CPoN de la mère à 6\u201310 jours"},
    {"P10", "mothers' postnatal care at 6 weeks", "CPoN de la mère à 6 semaines"},
    {"Pm48", "mothers kept 48 hours", "mères gardées 48 h"},
    {"Pn48", "newborn postnatal care within 48 hours", "CPoN du nouveau-né dans les 48 h"},
    {"Pn610", "newborn postnatal care at 6\u201310 days", "CPoN du nouveau-né à 6\u201310 jours"},
    {"P11", "FP conversion (new acceptors / visits)", "conversion PF (nouvelles acceptrices / visites)"},
};

// The monthly reports summed over the facilities with a reporting record.
struct ReportTotals {
    bool any = false;
    long long expected = 0, received = 0, on_time = 0;
};
inline ReportTotals report_totals(const Results& r) {
    ReportTotals t;
    for (const auto& entry : r.reporting) {
        if (!entry.second) continue;
        t.any = true;
        t.expected += entry.second->expected;
        t.received += entry.second->received;
        t.on_time += entry.second->on_time;
    }
    return t;
}

// Scored facilities by class.
struct ClassCounts {
    int red = 0, yellow = 0, green = 0, hard = 0;  // hard: any facility with an impossible value
};
inline ClassCounts class_counts(const std::vector<engine::UnitResult>& units) {
    ClassCounts c;
    for (const auto& u : units) {
        c.hard += !u.hard_flags().empty();
        if (!u.scored()) continue;
        c.red += u.dq_class == engine::RED;
        c.yellow += u.dq_class == engine::YELLOW;
        c.green += u.dq_class == engine::GREEN;
    }
    return c;
}

}  // namespace corvane::products::rh::document::parts
