// Vaccine stock: flows summed over the period, opening and closing taken
// from its first and last stock-card months and kept only when the card
// adds up.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/model/collect.hpp"

namespace corvane::legacy::epi_report::epi_data {

bool detail::is_level(std::string_view movement) { return movement == "opening" || movement == "closing"; }

MonthLevels& detail::month_levels(StockBucket& bucket, std::string_view month) {
    if (!bucket.months) bucket.months.emplace();
    auto found = bucket.months->find(month);
    if (found == bucket.months->end()) found = bucket.months->emplace(std::string(month), MonthLevels{}).first;
    return found->second;
}

MonthLevels& detail::reported_levels(StockBucket& bucket, std::string_view month) {
    if (!bucket.reported_months) bucket.reported_months.emplace();
    auto found = bucket.reported_months->find(month);
    if (found == bucket.reported_months->end())
        found = bucket.reported_months->emplace(std::string(month), MonthLevels{}).first;
    return found->second;
}

void detail::add_level(MonthLevels& slot, std::string_view movement, double value) {
    std::optional<double>& level = movement == "opening" ? slot.opening : slot.closing;
    level = level.value_or(0.0) + value;
}

void detail::add_facility_closing(StockBucket& bucket, std::string_view facility, std::string_view month,
                                  double value) {
    if (!bucket.facility_closings) bucket.facility_closings.emplace();
    (*bucket.facility_closings)[{std::string(facility), std::string(month)}] += value;
}

namespace {

// The months of the facility-months under the bucket that closed below
// zero: its facilities' closings where it holds them, else its own month
// slots (a facility's bucket).
std::vector<BelowZero> months_below_zero(const StockBucket& bucket) {
    std::vector<BelowZero> months;
    if (bucket.facility_closings) {
        for (const auto& [key, closing] : *bucket.facility_closings)
            if (closing < 0) months.push_back({key.first, key.second, closing});
    } else if (bucket.months) {
        for (const auto& [month, slot] : *bucket.months)
            if (slot.closing && *slot.closing < 0) months.push_back({"", month, *slot.closing});
    }
    return months;
}

}  // namespace

void _stock_add(StockBucket& bucket, std::string_view movement, double value, std::string_view month) {
    // Levels are not summed over months: a period's opening is its first
    // month's, so each month keeps its own.
    if (detail::is_level(movement)) {
        detail::add_level(detail::month_levels(bucket, month), movement, value);
        return;
    }
    _add(bucket.flows, movement, value);
}

void _finish_stock_store(Stock& store) {
    for (std::size_t i = 0; i < store.size(); ++i) {
        StockBucket* bucket = store.find(store[i].first);
        // A card below zero is kept whether or not the period's levels are.
        if (bucket->months || bucket->facility_closings) {
            bucket->months_below_zero = months_below_zero(*bucket);
            bucket->facility_closings.reset();
        }
        const auto reported = std::move(bucket->reported_months);
        bucket->reported_months.reset();
        if (!bucket->months) continue;
        const auto months = std::move(*bucket->months);
        bucket->months.reset();
        if (months.empty()) continue;
        // Month texts in ascending order are calendar order; a row without
        // a month files under "", the first.
        const std::optional<double> opening = months.begin()->second.opening;
        const std::optional<double> closing = months.rbegin()->second.closing;
        if (!opening || !closing) continue;
        const double expected = *opening + bucket->flow("received").value_or(0.0) - bucket->flow("used").value_or(0.0) -
                                bucket->flow("lost").value_or(0.0);
        // A card that does not add up shows no levels rather than forced
        // ones. Cards are kept in hundredths at most: a difference within
        // a rounding error of the tolerance (10.51 - 10 in binary is
        // 0.50999...) is the tolerance itself, which does not hold.
        if (std::fabs(expected - *closing) < STOCK_TOLERANCE - 1e-9) {
            bucket->opening = opening;
            bucket->closing = closing;
            // The card adds up over every facility; the levels shown are
            // those of the facilities that reported in the first and the
            // last month, the others' carried balances left out (and named).
            if (reported) {
                const auto first = reported->find(months.begin()->first);
                const auto last = reported->find(months.rbegin()->first);
                bucket->opening = first == reported->end() ? std::nullopt : first->second.opening;
                bucket->closing = last == reported->end() ? std::nullopt : last->second.closing;
            }
        }
    }
}

void _finish_stocks(Model& model) {
    _finish_stock_store(model.stocks);
    for (std::size_t i = 0; i < model.district_stock.size(); ++i)
        _finish_stock_store(*model.district_stock.find(model.district_stock[i].first));
    for (std::size_t i = 0; i < model.facility_stock.size(); ++i)
        _finish_stock_store(*model.facility_stock.find(model.facility_stock[i].first));
}

}  // namespace corvane::legacy::epi_report::epi_data
