#pragma once
// What an import's rows replace in the parsed cache: the one rule both
// merges of import.cpp apply, the one that reads the previous cache whole
// and the one that copies its kept rows from the file (splice.hpp), and
// the replay of the raw copies of earlier imports.
//
// The rule, decided by an import's rows alone:
//   - a cached value row goes when the import brings a value row of the
//     same (month, district); a row whose period is no month or week (its
//     month absent or empty) by the same (period, district) instead;
//   - a cached rate row goes when the import brings a rate row of the same
//     (period, district), a rate row of an empty period claiming nothing:
//     one district's fetch leaves the other districts' rates alone;
//   - of the import's own value rows sharing (element id, category, org
//     unit id, month), the last wins; of its rate rows sharing (dataset,
//     metric, period, org unit id), the first. The winners keep their order
//     and follow the cached rows that stay.
//
// A cached row is judged by its month, district and period alone (a rate
// row by its period and district): the splice reads no more of a row than
// that to decide it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::ingest_epi::detail {

inline std::uint64_t pair_key(Name a, Name b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

// The cached rows an import's rows replace.
class Replaced {
public:
    Replaced(const Cache& cache, const std::vector<ValueRow>& values, const std::vector<RateRow>& rates)
        : names_(cache.names) {
        for (const ValueRow& r : values) {
            const Name month = cache.month(r), district = cache.district(r);
            if (has_month(month)) month_keys_.insert(pair_key(month, district));
            else period_keys_.insert(pair_key(cache.period(r), district));
        }
        for (const RateRow& r : rates)
            if (r.period != ABSENT && !names_.text(r.period).empty()) rate_keys_.insert(pair_key(r.period, r.district));
    }
    // Whether a cached value row of this month, district and period goes.
    bool value(Name month, Name district, Name period) const {
        return has_month(month) ? month_keys_.count(pair_key(month, district)) > 0
                                : period_keys_.count(pair_key(period, district)) > 0;
    }
    bool value(const Cache& cache, const ValueRow& r) const {
        return value(cache.month(r), cache.district(r), cache.period(r));
    }
    // Whether a cached rate row of this period and district goes.
    bool rate(Name period, Name district) const { return rate_keys_.count(pair_key(period, district)) > 0; }
    bool rate(const RateRow& r) const { return rate(r.period, r.district); }

private:
    bool has_month(Name month) const { return month != ABSENT && !names_.text(month).empty(); }
    const Names& names_;
    std::unordered_set<std::uint64_t> month_keys_, period_keys_, rate_keys_;
};

// Of an import's value rows sharing (element id, category, org unit id,
// month), the last; the winners in their order.
std::vector<ValueRow> value_winners(const Cache& cache, const std::vector<ValueRow>& incoming);
// Of its rate rows sharing (dataset, metric, period, org unit id), the first.
std::vector<RateRow> rate_winners(const std::vector<RateRow>& incoming);

// How the winners are found.

struct Quad {
    Name a, b, c, d;
    bool operator==(const Quad&) const = default;
};

// The keys met so far among an import's rows: the positions of their rows
// in a table by open addressing, at most half full, rather than a node for
// each of a region's two million rows.
template <class Row, class KeyOf>
class KeysSeen {
public:
    KeysSeen(const std::vector<Row>& rows, KeyOf key_of)
        : rows_(rows), key_of_(key_of), slots_(std::bit_ceil(std::max<std::size_t>(16, rows.size() * 2)), 0) {}

    // True the first time the key of rows[i] is offered.
    bool insert(std::size_t i) {
        const Quad key = key_of_(rows_[i]);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = spread(key) & mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = slots_[at];
            if (slot == 0) {
                slot = static_cast<std::uint32_t>(i + 1);
                return true;
            }
            if (key_of_(rows_[slot - 1]) == key) return false;
        }
    }

private:
    static std::size_t spread(const Quad& q) {
        std::uint64_t x = pair_key(q.a, q.b) * 0x9E3779B97F4A7C15ull ^ pair_key(q.c, q.d);
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x);
    }
    const std::vector<Row>& rows_;
    KeyOf key_of_;
    std::vector<std::uint32_t> slots_;  // row position + 1; 0 is free
};

inline Quad rate_key(const RateRow& r) { return {r.dataset, r.metric, r.period, r.orgunit_id}; }

inline std::vector<ValueRow> value_winners(const Cache& cache, const std::vector<ValueRow>& incoming) {
    const auto value_key = [&cache](const ValueRow& r) -> Quad {
        return {cache.element_id(r), r.category, cache.orgunit_id(r), cache.month(r)};
    };
    KeysSeen<ValueRow, decltype(value_key)> seen(incoming, value_key);
    std::vector<ValueRow> winners;
    for (std::size_t i = incoming.size(); i-- > 0;)
        if (seen.insert(i)) winners.push_back(incoming[i]);
    std::reverse(winners.begin(), winners.end());
    return winners;
}

inline std::vector<RateRow> rate_winners(const std::vector<RateRow>& incoming) {
    KeysSeen<RateRow, Quad (*)(const RateRow&)> seen(incoming, rate_key);
    std::vector<RateRow> winners;
    for (std::size_t i = 0; i < incoming.size(); ++i)
        if (seen.insert(i)) winners.push_back(incoming[i]);
    return winners;
}

}  // namespace corvane::legacy::epi_report::ingest_epi::detail
