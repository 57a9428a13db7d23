// The rows of the immunisation block that are not antigen doses: each goes
// to the store of the first classifier that reads its element.
#include <algorithm>
#include <stdexcept>

#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/epi_data.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

template <std::size_t N>
bool holds(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The state an activity or defaulter category names, "total" for none.
std::string state_or_total(std::string_view category) {
    std::optional<std::string> state = epi_config::activity_state(category);
    return state && !state->empty() ? std::move(*state) : std::string("total");
}

}  // namespace

void _add(base::OrderedMap<double>& store, std::string_view key, double value) {
    if (double* held = store.find(key)) {
        *held += value;
        return;
    }
    store.set(std::string(key), value);
}

void _collect_other(Model& model, const ingest::ValueRow& row, std::string_view element, std::string_view category) {
    if (!model.cache) throw std::logic_error("an EPI model without its cache cannot file rows");
    const ingest::Cache& cache = *model.cache;
    // The cache holds every value as a number already (the import keeps no
    // row without one).
    const double value = row.value;
    const std::string_view district = cache.text(row.district);
    const std::string_view facility = model.keys.facility(cache, row);

    if (std::optional<std::string> activity = epi_config::activity_for(element)) {
        const std::string state = state_or_total(category);
        if (!district.empty()) _add(entry(entry(model.district_activities, district), *activity), state, value);
        if (!facility.empty()) _add(entry(entry(model.facility_activities, facility), *activity), state, value);
        _add(entry(model.activities, *activity), state, value);
        return;
    }
    if (std::optional<std::string> defaulter = epi_config::defaulter_for(element)) {
        _add(model.defaulters, *defaulter + "_" + state_or_total(category), value);
        return;
    }
    if (std::optional<std::string> vaccine = epi_config::stock_for(element)) {
        const std::optional<std::string> movement = epi_config::stock_measure(category);
        if (!movement || movement->empty()) return;  // a card line the report does not read
        const std::string_view month = cache.text(row.month);
        if (!district.empty()) _stock_add(entry(entry(model.district_stock, district), *vaccine), *movement, value, month);
        if (!facility.empty()) _stock_add(entry(entry(model.facility_stock, facility), *vaccine), *movement, value, month);
        _stock_add(entry(model.stocks, *vaccine), *movement, value, month);
        return;
    }
    if (std::optional<std::string> key = epi_config::cold_chain_for(element)) {
        double* held = model.cold_chain.find(*key);
        if (holds(epi_config::MINIMUM_OF, *key)) {
            if (held == nullptr) model.cold_chain.set(*key, value);
            else *held = std::min(*held, value);
        } else if (holds(epi_config::MAXIMUM_OF, *key)) {
            if (held == nullptr) model.cold_chain.set(*key, value);
            else *held = std::max(*held, value);
        } else {
            _add(model.cold_chain, *key, value);
        }
        return;
    }
    if (std::optional<std::string> vaccine = epi_config::aefi_for(element)) {
        const std::optional<std::string> severity = epi_config::aefi_severity(category);
        if (!severity) return;
        _add(entry(model.aefi, *vaccine), *severity, value);
        return;
    }
    model.raw_values.push_back(&row);
}

}  // namespace corvane::legacy::epi_report::epi_data
