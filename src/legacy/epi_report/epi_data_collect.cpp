// The rows of the immunisation block that are not antigen doses: each goes
// to the store of the first classifier that reads its element.
#include <algorithm>
#include <stdexcept>

#include "legacy/epi_report/epi_config.hpp"
#include "legacy/epi_report/epi_data.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace detail {

// Remembers what the classifiers said of each distinct text. The model holds it through a shared
// pointer, so the answers last across all the rows filed into that model, and an element repeated
// over thousands of rows is classified once.
struct NonDoseClasses {
    enum class Kind { activity, defaulter, stock, cold_chain, aefi, other };
    struct Element {
        Kind kind = Kind::other;
        std::string key;  // the activity, defaulter, vaccine or cold-chain key
    };
    struct Category {
        std::string state;                     // an activity's or defaulter's, "total" for none
        std::optional<std::string> movement;   // a stock line's
        std::optional<std::string> severity;   // an adverse event's
    };

    // The first classifier that reads the element decides.
    const Element& element(std::string_view text) {
        auto found = elements.find(text);
        if (found != elements.end()) return found->second;
        Element e;
        std::optional<std::string> key;
        // The order of this chain is part of the rule: a text that two classifiers would accept
        // belongs to the earlier one. Each test also assigns `key`, so after a match it holds that
        // classifier's answer, and after five misses it is empty and the kind stays `other`.
        if ((key = epi_config::activity_for(text))) e.kind = Kind::activity;
        else if ((key = epi_config::defaulter_for(text))) e.kind = Kind::defaulter;
        else if ((key = epi_config::stock_for(text))) e.kind = Kind::stock;
        else if ((key = epi_config::cold_chain_for(text))) e.kind = Kind::cold_chain;
        else if ((key = epi_config::aefi_for(text))) e.kind = Kind::aefi;
        if (key) e.key = std::move(*key);
        return elements.emplace(std::string(text), std::move(e)).first->second;
    }
    // Reads the category in all three ways at once, because the cache is keyed by the category
    // text alone and the same text may come with elements of different kinds. The caller picks the
    // field that fits its element.
    const Category& category(std::string_view text) {
        auto found = categories.find(text);
        if (found != categories.end()) return found->second;
        Category c;
        std::optional<std::string> state = epi_config::activity_state(text);
        // No state and an empty state both become "total", so the activity and defaulter stores
        // never get an empty state key.
        c.state = state && !state->empty() ? std::move(*state) : std::string("total");
        c.movement = epi_config::stock_measure(text);
        // An empty movement is made the same as none, which lets the stock branch test just for
        // presence.
        if (c.movement && c.movement->empty()) c.movement.reset();
        c.severity = epi_config::aefi_severity(text);
        return categories.emplace(std::string(text), std::move(c)).first->second;
    }

    base::TextMap<Element> elements;
    base::TextMap<Category> categories;
};

}  // namespace detail

namespace {

// N is deduced from the argument, so the minimum and maximum lists may differ in length.
template <std::size_t N>
bool holds(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// Adding 3 and then 4 under one key leaves 7. The first value creates the key even when it is 0,
// so a key holding 0 means that a row was reported, while a missing key means that none was.
void _add(base::OrderedMap<double>& store, std::string_view key, double value) {
    if (double* held = store.find(key)) {
        *held += value;
        return;
    }
    store.set(std::string(key), value);
}

// Files one row whose element is no antigen dose. `model.cache` and `model.keys` must be set
// beforehand, and the row must lie in that same cache, since its names are numbers resolved there
// and its address may be kept.
void _collect_other(Model& model, const ingest::ValueRow& row, std::string_view element, std::string_view category) {
    using Kind = detail::NonDoseClasses::Kind;
    if (!model.cache) throw std::logic_error("an EPI model without its cache cannot file rows");
    // Made on the first row that needs it; a model built from dose rows alone has none.
    if (!model.non_dose_classes) model.non_dose_classes = std::make_shared<detail::NonDoseClasses>();
    const ingest::Cache& cache = *model.cache;
    // The cache holds every value as a number already (the import keeps no
    // row without one).
    const double value = row.value;
    const std::string_view district = cache.text(row.district);
    const std::string_view facility = model.keys.facility(cache, row);
    // This reference is still held when category() inserts below. That is sound because category()
    // changes the other map and leaves `elements` alone.
    const auto& e = model.non_dose_classes->element(element);

    switch (e.kind) {
        case Kind::activity: {
            const std::string& state = model.non_dose_classes->category(category).state;
            // A row without a district or facility skips that level but still counts for the
            // scope, so the districts' sums can be lower than the scope's figure.
            if (!district.empty()) _add(entry(entry(model.district_activities, district), e.key), state, value);
            if (!facility.empty()) _add(entry(entry(model.facility_activities, facility), e.key), state, value);
            _add(entry(model.activities, e.key), state, value);
            return;
        }
        // The store is flat: key and state are joined with an underscore, so a key "x" without a
        // state is summed under "x_total".
        case Kind::defaulter:
            // Defaulters exist for the scope only.
            _add(model.defaulters, e.key + "_" + model.non_dose_classes->category(category).state, value);
            return;
        case Kind::stock: {
            const std::optional<std::string>& movement = model.non_dose_classes->category(category).movement;
            if (!movement) return;  // a card line the report does not read
            const std::string_view month = cache.text(row.month);
            if (!district.empty()) _stock_add(entry(entry(model.district_stock, district), e.key), *movement, value, month);
            if (!facility.empty()) _stock_add(entry(entry(model.facility_stock, facility), e.key), *movement, value, month);
            _stock_add(entry(model.stocks, e.key), *movement, value, month);
            return;
        }
        case Kind::cold_chain: {
            // The scope's lowest and highest readings over every facility
            // and month; the other keys are counts.
            double* held = model.cold_chain.find(e.key);
            // The first reading is stored as it is, not compared with an assumed 0: readings 5 and
            // then 2 give a minimum of 2, where starting from 0 would give 0. For the maximum, -3
            // and then -1 give -1 for the same reason.
            if (holds(epi_config::MINIMUM_OF, e.key)) {
                if (held == nullptr) model.cold_chain.set(e.key, value);
                else *held = std::min(*held, value);
            } else if (holds(epi_config::MAXIMUM_OF, e.key)) {
                if (held == nullptr) model.cold_chain.set(e.key, value);
                else *held = std::max(*held, value);
            } else {
                _add(model.cold_chain, e.key, value);
            }
            return;
        }
        // A row whose category names no severity is dropped here; it does not go to `raw_values`
        // either.
        case Kind::aefi: {
            const std::optional<std::string>& severity = model.non_dose_classes->category(category).severity;
            if (severity) _add(entry(model.aefi, e.key), *severity, value);
            return;
        }
        case Kind::other:
            // Keeps the address, not a copy. The model's share in the cache keeps the row alive,
            // but changing the cache's `values` afterwards can leave the pointer dangling.
            model.raw_values.push_back(&row);
            return;
    }
}

}  // namespace corvane::legacy::epi_report::epi_data
