#pragma once
// A text-keyed map that keeps its entries in the order their keys first
// arrived (the order of the file a catalogue was read from), with look-ups
// by key in constant time. Setting a key that is already held replaces its
// value in place: the entry keeps its position.
//
// A small map (a facility's months, of which a regional series holds
// hundreds of thousands) is searched in order and carries no index; the
// index is built once the map grows past a few entries. The index is one
// flat table of entry positions (open addressing, at most half full), so a
// map of a few dozen entries costs two allocations, not one per key.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_hash.hpp"

namespace corvane::base {

template <class V>
class OrderedMap {
public:
    using key_type = std::string;
    using mapped_type = V;
    using value_type = std::pair<std::string, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& [k, v] : entries) set(k, v);
    }

    // Adds the entry at the end, or replaces the value of a key held.
    // Returns the value now held.
    V& set(std::string key, V value) {
        const std::size_t at = position(key);
        if (at < entries_.size()) {
            V& held = entries_[at].second;
            held = std::move(value);
            return held;
        }
        // The table grows first: a failed allocation leaves the map as it was.
        const std::size_t count = entries_.size() + 1;
        if (count > kSmall && 2 * count > slots_.size()) reindex(count);
        entries_.emplace_back(std::move(key), std::move(value));
        if (indexed()) place(entries_.size() - 1);
        return entries_.back().second;
    }

    // The value of a key, or nullptr.
    const V* find(std::string_view key) const {
        const std::size_t at = position(key);
        return at == entries_.size() ? nullptr : &entries_[at].second;
    }
    V* find(std::string_view key) {
        const std::size_t at = position(key);
        return at == entries_.size() ? nullptr : &entries_[at].second;
    }
    bool contains(std::string_view key) const { return position(key) < entries_.size(); }
    // Where a key's entry stands (its index for operator[]), or size() when
    // it is not held.
    std::size_t position(std::string_view key) const {
        if (!indexed()) {
            // From the last entry back: a map being filled is most often
            // asked for the key it took last.
            for (std::size_t i = entries_.size(); i-- > 0;)
                if (entries_[i].first == key) return i;
            return entries_.size();
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
            const std::uint32_t held = slots_[at];
            if (held == kEmpty) return entries_.size();
            if (entries_[held].first == key) return held;
        }
    }
    // The value of a key; std::out_of_range when it is not held.
    const V& at(std::string_view key) const {
        const V* v = find(key);
        if (v == nullptr) throw std::out_of_range("no entry '" + std::string(key) + "'");
        return *v;
    }

    // Room for `count` entries, for a map whose size is known before it is filled.
    void reserve(std::size_t count) { entries_.reserve(count); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        slots_.clear();
    }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const value_type& operator[](std::size_t position) const { return entries_[position]; }
    // The value at a position: entries are only ever added, so a position
    // found once holds until clear().
    V& value_at(std::size_t position) { return entries_[position].second; }

    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    // Up to this many entries the map is searched in order.
    static constexpr std::size_t kSmall = 16;
    bool indexed() const { return entries_.size() > kSmall; }

    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static std::size_t hash(std::string_view key) { return TextHash{}(key); }
    // Files the entry at `position` in the first free slot from its key's.
    void place(std::size_t position) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash(entries_[position].first) & mask;
        while (slots_[at] != kEmpty) at = (at + 1) & mask;
        slots_[at] = static_cast<std::uint32_t>(position);
    }
    // A table for `count` entries, at least twice as many slots (a power of
    // two), the entries held filed in it.
    void reindex(std::size_t count) {
        std::size_t size = 2 * kSmall;
        while (size < 2 * count) size *= 2;
        std::vector<std::uint32_t> slots(size, kEmpty);
        slots_.swap(slots);
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
    }

    std::vector<value_type> entries_;
    // Once the map is indexed(): entry positions by key hash, kEmpty where
    // free; empty before.
    std::vector<std::uint32_t> slots_;
};

}  // namespace corvane::base
