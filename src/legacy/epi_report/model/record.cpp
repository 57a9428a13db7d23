// The EPI report model record and its value queries.
#include <algorithm>

#include "base/unicode.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

// None covers both a key the map lacks and a key without the antigen; a recorded zero comes back
// as 0, so callers can tell "no figure" from "none given".
std::optional<double> look_up(const base::OrderedMap<Doses>& map, std::string_view key, std::string_view antigen) {
    const Doses* doses = map.find(key);
    if (doses == nullptr) return std::nullopt;
    const double* value = doses->find(antigen);
    if (value == nullptr) return std::nullopt;
    return *value;
}

// The keys of a map in code-point order (UTF-8 bytes sort that way).
template <class V>
std::vector<std::string> sorted_keys(const base::OrderedMap<V>& map) {
    std::vector<std::string> names;
    names.reserve(map.size());
    for (const auto& [name, value] : map) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::optional<double> StockBucket::flow(std::string_view movement) const {
    const double* value = flows.find(movement);
    if (value == nullptr) return std::nullopt;
    return *value;
}

Model::Model(std::string scope_, std::string period_, std::vector<std::string> months_)
    : scope(std::move(scope_)), period(std::move(period_)), months(std::move(months_)) {}

// The view returned is of the text held through names_, not of the argument, so it must not
// outlive that store.
std::string_view Model::intern(std::string_view name) { return names_->text(names_->intern(name)); }

std::optional<double> Model::total(std::string_view antigen) const {
    const double* value = indicators.find(antigen);
    if (value == nullptr) return std::nullopt;
    return *value;
}

std::optional<double> Model::area(std::string_view area_name, std::string_view antigen) const {
    return look_up(health_areas, area_name, antigen);
}

std::optional<double> Model::facility(std::string_view name, std::string_view antigen) const {
    return look_up(facilities, name, antigen);
}

std::optional<double> Model::month(std::string_view month_, std::string_view antigen) const {
    return look_up(month_totals, month_, antigen);
}

std::vector<std::string> Model::area_names() const { return sorted_keys(health_areas); }

// Three sources in order: the model's keys, then the first facility of the area with a non-empty
// district, then the scope itself. An area found in neither of the first two thus takes the
// scope's name as its district.
std::string Model::area_district(std::string_view area_key) const {
    if (const auto own = keys.area_district(area_key)) return std::string(*own);
    // A record made by hand keeps no keys: its facilities say.
    for (const auto& [facility, area] : facility_area)
        if (area == area_key)
            if (const std::string* district = facility_district.find(facility); district && !district->empty())
                return *district;
    // A regional scope names no single district, so the answer there is empty and callers must
    // allow for it.
    return base::to_upper(scope) == "REGION" ? std::string() : scope;
}

std::vector<std::string> Model::facility_names() const { return sorted_keys(facilities); }

// The share of the first antigen's doses not matched by the last's: totals of 200 and 150 give 25.
// It goes below zero when the last exceeds the first (100 and 110 give -10), and is none for a
// zero start, which would divide by zero.
std::optional<double> Model::dropout(std::string_view first, std::string_view last) const {
    const auto start = total(first);
    const auto end = total(last);
    if (!start || !end || *start == 0) return std::nullopt;
    return (*start - *end) / *start * 100.0;
}

// Adds the doses counted and those left out for one unit: 40 and 5 give 45, and 5 left out alone
// still give 5. The flag picks both the pair of maps and how the name is matched: exactly for a
// facility, by folded case for a district.
std::optional<double> doses_given(const Model& model, std::string_view unit, std::string_view antigen, bool district) {
    const auto held = [&](const base::OrderedMap<Doses>& map) -> std::optional<double> {
        if (!district) return look_up(map, unit, antigen);
        const std::string wanted = base::casefold(unit);
        for (const auto& [name, doses] : map)
            if (base::casefold(name) == wanted) {
                // The first district whose name folds alike decides, even if it lacks the antigen;
                // later spellings are not tried or summed.
                const double* value = doses.find(antigen);
                return value ? std::optional<double>(*value) : std::nullopt;
            }
        return std::nullopt;
    };
    const std::optional<double> counted = held(district ? model.districts : model.facilities);
    const std::optional<double> left_out = held(district ? model.district_doses_left_out : model.facility_doses_left_out);
    if (!counted && !left_out) return std::nullopt;
    return counted.value_or(0.0) + left_out.value_or(0.0);
}

// A target of 500 with 460 first doses leaves 40; 520 doses give none, while an exact match gives
// 0.
std::optional<double> zero_dose(const Model& model, std::optional<double> target) {
    const auto given = model.total("Penta1");
    if (!target || !given) return std::nullopt;
    const double remainder = *target - *given;
    // More doses than the target allows is a denominator problem, not a
    // count of children.
    if (remainder < 0) return std::nullopt;
    return remainder;
}

// Totals of 300 and 280 give 20. Where third doses exceed first ones this is none, though dropout
// gives a negative figure for the same totals.
std::optional<double> under_vaccinated(const Model& model) {
    const auto first = model.total("Penta1");
    const auto third = model.total("Penta3");
    if (!first || !third) return std::nullopt;
    const double remainder = *first - *third;
    if (remainder < 0) return std::nullopt;
    return remainder;
}

}  // namespace corvane::legacy::epi_report::epi_data
