// The data-quality checks of one district's document: the rows of a
// three-column table (issue, where, value). No report places the table;
// its findings stand ready for one that does.
#include <cstdio>

#include "legacy/halvern/charts/chart_style.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// This cap holds for the suspect counts alone; the coverage, dropout and positivity findings below
// are not limited in number.
constexpr std::size_t ALERT_SUSPECTS = 15;
constexpr std::size_t ALERT_NAME_WIDTH = 40;
// Compared with a percentage, whereas ALERT_THIRD_OVER_FIRST is a plain ratio of doses.
constexpr double ALERT_COVERAGE_ABOVE = 120;
constexpr double ALERT_FIRST_DOSES_FLOOR = 10;
constexpr double ALERT_THIRD_OVER_FIRST = 1.2;
constexpr double ALERT_TESTS_FLOOR = 20;

// A percentage without decimals (an exact half to the even number), no
// grouping, directly followed by "%", the same in every language.
std::string alert_pct(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f%%", x);
    return buf;
}

std::string alert_facility(const std::string& name) { return charts::first_chars(name, ALERT_NAME_WIDTH); }

}  // namespace

// Findings come out grouped by check, in the order the checks run, with no sorting across them; a
// district that trips none gives an empty vector.
std::vector<QualityAlert> data_quality_alerts(const Json& doc, const Json& dpop, int months) {
    const Json& ind = indicators(doc);
    std::vector<QualityAlert> out;

    const Rows suspect = suspects(ind);
    for (std::size_t i = 0; i < suspect.size() && i < ALERT_SUSPECTS; ++i) {
        const Json& entry = *suspect[i];
        std::string where = labels::en(label(entry.at("element").get<std::string>()), ALERT_NAME_WIDTH) + " — ";
        // An entry without a facilities object still gets its row, with nothing after the dash.
        if (const auto facilities = entry.find("facilities"); facilities != entry.end() && facilities->is_object()) {
            std::size_t named = 0;
            for (const auto& [facility, unused] : facilities->items()) {
                // Two names at most, in the object's own order; further facilities are dropped
                // without a mark.
                if (named == 2) break;
                where += (named++ ? ", " : "") + facility;
            }
        }
        out.push_back({"Implausibly large count (date/number keyed in the value field)", where,
                       fmt(entry.at("total").get<double>())});
    }

    for (const Antigen& antigen : ANTIGENS) {
        const double target = period_target(dpop, antigen.band, months);
        // Without a target there is no coverage to judge, and the division below would be by zero.
        if (target == 0) continue;
        const base::Regex rx(antigen.pat, base::Regex::IGNORECASE);
        const double coverage = 100.0 * sum(facility_totals_rx(target_rows(ind, antigen.band), rx)) / target;
        // The exact figure is compared, not the printed one: 120.4 raises the alert yet reads
        // "120%", while exactly 120 raises none.
        if (coverage > ALERT_COVERAGE_ABOVE)
            out.push_back({"Antigen coverage over 120% (target under-estimated or over-reporting)",
                           std::string(antigen.name), alert_pct(coverage)});
    }

    const FacilityMap first = facility_totals_rx(ind, PENTA1_RX());
    const FacilityMap third = facility_totals_rx(ind, PENTA3_RX());
    for (const auto& [facility, doses] : first) {
        const double later = value_or_zero(third, facility);
        // The floor also keeps the divisor above zero. With 10 first and 13 third doses, 13
        // exceeds 12 and the row shows -30%; 11 third doses stay silent although the dropout is
        // already negative.
        if (doses >= ALERT_FIRST_DOSES_FLOOR && later > ALERT_THIRD_OVER_FIRST * doses)
            out.push_back({"Negative Penta1→Penta3 dropout (more 3rd than 1st doses)", alert_facility(facility),
                           alert_pct(100.0 * (doses - later) / doses)});
    }

    const FacilityMap done = totals_rx_all(ind, MAL_TDRDONE_RX());
    const FacilityMap positive = totals_rx_all(ind, MAL_TDRPOS_RX());
    for (const auto& [facility, tests] : done) {
        const double pos = value_or_zero(positive, facility);
        // Equal counts pass: 20 positives of 20 tests raise nothing, 21 give "105%". Below 20
        // tests a facility is not judged, so zero is never divided by.
        if (tests >= ALERT_TESTS_FLOOR && pos > tests)
            out.push_back({"Malaria positivity over 100% (positives exceed tests done)", alert_facility(facility),
                           alert_pct(100.0 * pos / tests)});
    }
    return out;
}

}  // namespace corvane::legacy::halvern::report
