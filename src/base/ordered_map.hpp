#pragma once
// A text-keyed map that keeps its entries in the order their keys first
// arrived (the order of the file a catalogue was read from), with look-ups
// by key in constant time. Setting a key that is already held replaces its
// value in place: the entry keeps its position.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
        auto found = index_.find(std::string_view(key));
        if (found != index_.end()) {
            V& held = entries_[found->second].second;
            held = std::move(value);
            return held;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::move(key), std::move(value));
        return entries_.back().second;
    }

    // The value of a key, or nullptr.
    const V* find(std::string_view key) const {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    V* find(std::string_view key) {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }
    // Where a key's entry stands (its index for operator[]), or size() when
    // it is not held.
    std::size_t position(std::string_view key) const {
        auto found = index_.find(key);
        return found == index_.end() ? entries_.size() : found->second;
    }
    // The value of a key; std::out_of_range when it is not held.
    const V& at(std::string_view key) const {
        const V* v = find(key);
        if (v == nullptr) throw std::out_of_range("no entry '" + std::string(key) + "'");
        return *v;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const value_type& operator[](std::size_t position) const { return entries_[position]; }

    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<value_type> entries_;
    TextMap<std::size_t> index_;
};

}  // namespace corvane::base
