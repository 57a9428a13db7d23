// The rows of the immunisation block that are not antigen doses: each goes
// to the store of the first classifier that reads its element.
#include <algorithm>
#include <stdexcept>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/model/collect.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace detail {

const NonDoseClasses::Element& NonDoseClasses::element(std::string_view text) {
    auto found = elements.find(text);
    if (found != elements.end()) return found->second;
    Element e;
    std::optional<std::string> key;
    if ((key = epi_config::activity_for(text))) e.kind = Kind::activity;
    else if ((key = epi_config::defaulter_for(text))) e.kind = Kind::defaulter;
    else if ((key = epi_config::stock_for(text))) e.kind = Kind::stock;
    else if ((key = epi_config::cold_chain_for(text))) e.kind = Kind::cold_chain;
    else if ((key = epi_config::aefi_for(text))) e.kind = Kind::aefi;
    if (key) e.key = std::move(*key);
    e.management_form = text.starts_with("PEV_GAS_DS");
    return elements.emplace(std::string(text), std::move(e)).first->second;
}

const NonDoseClasses::Category& NonDoseClasses::category(std::string_view text) {
    auto found = categories.find(text);
    if (found != categories.end()) return found->second;
    Category c;
    std::optional<std::string> state = epi_config::activity_state(text);
    c.state = state && !state->empty() ? std::move(*state) : std::string("total");
    c.movement = epi_config::stock_measure(text);
    if (c.movement && c.movement->empty()) c.movement.reset();
    c.severity = epi_config::aefi_severity(text);
    return categories.emplace(std::string(text), std::move(c)).first->second;
}

}  // namespace detail

namespace {

template <std::size_t N>
bool holds(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

void _add(base::OrderedMap<double>& store, std::string_view key, double value) {
    if (double* held = store.find(key)) {
        *held += value;
        return;
    }
    store.set(std::string(key), value);
}

ingest::ModelClasses& classes_of(ingest::Cache& cache) {
    if (!cache.classes) cache.classes = std::make_shared<ingest::ModelClasses>();
    return *cache.classes;
}

OtherRows::OtherRows(Model& model, ingest::ModelClasses* shared)
    : model_(model),
      cache_(model.cache ? *model.cache : throw std::logic_error("an EPI model without its cache cannot file rows")),
      shared_(shared) {}

detail::NonDoseClasses& OtherRows::classes() {
    if (!model_.non_dose_classes)
        model_.non_dose_classes = shared_ ? shared_->non_dose : std::make_shared<detail::NonDoseClasses>();
    return *model_.non_dose_classes;
}

std::pair<const OtherRows::Element*, const OtherRows::Category*> OtherRows::classes_of_row(const ingest::ValueRow& row) {
    detail::NonDoseClasses& c = classes();
    auto& by_names = shared_ ? shared_->by_names : own_by_names_;
    const ingest::Name element = cache_.element(row);
    const std::uint64_t names = (static_cast<std::uint64_t>(element) << 32) | row.category;
    auto found = by_names.find(names);
    if (found == by_names.end())
        found = by_names.emplace(names, std::pair{&c.element(cache_.text(element)), &c.category(cache_.text(row.category))})
                    .first;
    return found->second;
}

bool OtherRows::moves_stock(const ingest::ValueRow& row) {
    const auto [element, category] = classes_of_row(row);
    // A month's need is a figure of the plan, not of the card.
    return element->kind == detail::NonDoseClasses::Kind::stock && category->movement &&
           !detail::is_level(*category->movement) && *category->movement != "ordered";
}

void OtherRows::collect(const ingest::ValueRow& row) {
    const auto [element, category] = classes_of_row(row);
    file(row, *element, *category);
}

void OtherRows::collect(const ingest::ValueRow& row, std::string_view element, std::string_view category) {
    detail::NonDoseClasses& c = classes();
    file(row, c.element(element), c.category(category));
}

void OtherRows::meet(const ingest::ValueRow& row, const Element& element) {
    const ingest::RowUnit& unit = cache_.unit_of(row);
    if (met_ && unit.facility == facility_ && unit.orgunit_id == orgunit_ && unit.district == district_ &&
        &element == element_)
        return;
    met_ = true;
    facility_ = unit.facility;
    orgunit_ = unit.orgunit_id;
    district_ = unit.district;
    element_ = &element;
    district_text_ = cache_.text(unit.district);
    facility_key_ = model_.keys.facility(cache_, row);
    buckets_.fill(nullptr);
    states_.fill(nullptr);
    month_levels_.fill(nullptr);
    reported_levels_.fill(nullptr);
}

void OtherRows::file(const ingest::ValueRow& row, const Element& e, const Category& category) {
    using Kind = detail::NonDoseClasses::Kind;
    // The cache holds every value as a number already (the import keeps no
    // row without one).
    const double value = row.value;
    // The entries of the district, the facility and the scope, in that
    // order; none for a row without district or facility.
    const auto levels = [&](auto& held, auto& district_map, auto& facility_map, auto& scope_map) {
        if (held[2] == nullptr) {
            if (!district_text_.empty()) held[0] = &entry(entry(district_map, district_text_), e.key);
            if (!facility_key_.empty()) held[1] = &entry(entry(facility_map, facility_key_), e.key);
            held[2] = &entry(scope_map, e.key);
        }
        return held;
    };

    switch (e.kind) {
        case Kind::activity: {
            meet(row, e);
            for (States* states : levels(states_, model_.district_activities, model_.facility_activities, model_.activities))
                if (states) _add(*states, category.state, value);
            return;
        }
        case Kind::defaulter:
            meet(row, e);
            _add(model_.defaulters, e.key + "_" + category.state, value);
            if (!district_text_.empty())
                _add(entry(model_.district_defaulters, district_text_), e.key + "_" + category.state, value);
            return;
        case Kind::stock: {
            const std::optional<std::string>& movement = category.movement;
            if (!movement) return;  // a card line the report does not read
            meet(row, e);
            // A card of a facility that sent no report in the period holds a
            // balance from before it, not the period's.
            if (silent_ && !facility_key_.empty() && silent_(facility_key_)) {
                if (!model_.stock_left_out.find(facility_key_))
                    model_.stock_left_out.set(std::string(facility_key_), std::string(district_text_));
                return;
            }
            const auto& buckets = levels(buckets_, model_.district_stock, model_.facility_stock, model_.stocks);
            if (!detail::is_level(*movement)) {
                for (StockBucket* bucket : buckets)
                    if (bucket) _add(bucket->flows, *movement, value);
                return;
            }
            // The run's rows are of one month, mostly: its slots are found once.
            if (month_levels_[2] == nullptr || cache_.month(row) != levels_month_) {
                levels_month_ = cache_.month(row);
                const std::string_view month = cache_.text(levels_month_);
                for (std::size_t i = 0; i < buckets.size(); ++i)
                    month_levels_[i] = buckets[i] ? &detail::month_levels(*buckets[i], month) : nullptr;
                // A month the facility sent no report in: its card carries
                // another month's balance, kept out of the reported levels.
                const bool carried = carried_ && !facility_key_.empty() && carried_(facility_key_, month);
                for (std::size_t level : {std::size_t{0}, std::size_t{2}}) {
                    // The bucket's reported map is made even when this
                    // month is carried, so a level no facility reported
                    // reads as none.
                    if (buckets[level] && !buckets[level]->reported_months) buckets[level]->reported_months.emplace();
                    reported_levels_[level] =
                        buckets[level] && !carried ? &detail::reported_levels(*buckets[level], month) : nullptr;
                }
                if (carried) carried_month_ = month;
                else carried_month_ = {};
            }
            for (MonthLevels* slot : month_levels_)
                if (slot) detail::add_level(*slot, *movement, value);
            for (MonthLevels* slot : reported_levels_)
                if (slot) detail::add_level(*slot, *movement, value);
            if (!carried_month_.empty() && !model_.months.empty()) {
                const bool first = *movement == "opening" && carried_month_ == model_.months.front();
                const bool last = *movement == "closing" && carried_month_ == model_.months.back();
                auto& named = first ? model_.opening_left_out : model_.closing_left_out;
                if ((first || last) && !named.find(facility_key_))
                    named.set(std::string(facility_key_), Model::LevelLeftOut{std::string(district_text_), {}});
            }
            // A district's and the scope's month closings add their
            // facilities', so one facility's card closing below zero is kept
            // apart where it can still be seen.
            if (*movement == "closing")
                for (std::size_t level : {std::size_t{0}, std::size_t{2}})
                    if (buckets[level])
                        detail::add_facility_closing(*buckets[level], facility_key_, cache_.text(levels_month_), value);
            return;
        }
        case Kind::cold_chain: {
            // The scope's lowest and highest readings over every facility
            // and month; the other keys are counts.
            double* held = model_.cold_chain.find(e.key);
            const bool lowest = holds(epi_config::MINIMUM_OF, e.key);
            if (lowest || holds(epi_config::MAXIMUM_OF, e.key)) {
                meet(row, e);
                const auto keep = [&](base::OrderedMap<double>& into) {
                    double* at = into.find(e.key);
                    if (at == nullptr) into.set(e.key, value);
                    else *at = lowest ? std::min(*at, value) : std::max(*at, value);
                };
                keep(model_.cold_chain);
                if (!district_text_.empty()) keep(entry(model_.district_cold_chain, district_text_));
            } else {
                // Both forms carry the same equipment and alarm lines: the
                // management form's count where it is held, else the
                // activity report's, never both added. Equipment is a count
                // at a date: each unit's count at its own last month
                // reported, the units added, never the months added (a unit
                // that left the district's last month blank keeps its last
                // figure). Each district is counted as its own report counts
                // it (its own form) and the scope adds the districts.
                meet(row, e);
                const std::size_t form = e.management_form ? 1 : 0;
                const std::string_view month = cache_.text(cache_.month(row));
                auto& by_district = entry(model_.cold_chain_months, e.key);
                auto& forms = entry(by_district, district_text_);
                _add(forms[form], month, value);
                const bool at_a_date = holds(epi_config::COUNTED_AT_A_DATE, e.key);
                if (at_a_date) {
                    auto& units = entry(entry(model_.cold_chain_units, e.key), district_text_);
                    _add(entry(units[form], facility_key_), month, value);
                }
                // Only this row's district can have changed: its count is
                // made again, the other districts' are kept as counted.
                const std::size_t chosen_form = forms[1].empty() ? 0 : 1;
                double own = 0;
                if (at_a_date) {
                    for (const auto& [unit, months] :
                         (*model_.cold_chain_units.find(e.key)->find(district_text_))[chosen_form]) {
                        std::string_view last;
                        double at_last = 0;
                        for (const auto& [unit_month, sum] : months)
                            if (unit_month >= last) {
                                last = unit_month;
                                at_last = sum;
                            }
                        own += at_last;
                    }
                } else {
                    for (const auto& [chosen_month, sum] : forms[chosen_form]) own += sum;
                }
                auto& counts = entry(model_.cold_chain_counts, e.key);
                counts.set(std::string(district_text_), own);
                if (!district_text_.empty()) entry(model_.district_cold_chain, district_text_).set(e.key, own);
                double count = 0;
                for (const auto& [district, district_count] : counts) count += district_count;
                if (held == nullptr) model_.cold_chain.set(e.key, count);
                else *held = count;
            }
            return;
        }
        case Kind::aefi: {
            const std::optional<std::string>& severity = category.severity;
            if (severity) _add(entry(model_.aefi, e.key), *severity, value);
            return;
        }
        case Kind::other:
            model_.raw_values.push_back(&row);
            return;
    }
}

void _collect_other(Model& model, const ingest::ValueRow& row, std::string_view element, std::string_view category) {
    OtherRows(model).collect(row, element, category);
}

}  // namespace corvane::legacy::epi_report::epi_data
