#pragma once
// The value maps of the malaria review, keyed by line key: a fixed array
// over the interned key ids of the line catalogue (lines.hpp), so a month of
// one facility costs one small block instead of a tree of texts.
//
// A key is either missing, held with a number, or held without one (a
// facility total over months where only the under-five band was stored).
// A stored zero is a number: missing and zero are never confused.
//
// Field sets (the category combinations a line was stored under) are sorted
// vectors of interned combination names (FieldId); the interner is shared by
// the whole process, guarded by a lock, and its names never move.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "products/malaria/lines.hpp"

namespace corvane::products::malaria {

using lines::KEY_COUNT;

class LineMap {
public:
    // Whether the key is in the map (with or without a number).
    bool contains(int id) const { return id >= 0 && held_[static_cast<std::size_t>(id)]; }
    bool contains(std::string_view key) const { return contains(lines::key_id(key)); }
    // The number held for the key; none when missing or held without one.
    std::optional<double> get(int id) const {
        if (id < 0 || !number_[static_cast<std::size_t>(id)]) return std::nullopt;
        return value_[static_cast<std::size_t>(id)];
    }
    std::optional<double> get(std::string_view key) const { return get(lines::key_id(key)); }
    // Whether a number is held (a stored zero counts).
    bool has(int id) const { return id >= 0 && number_[static_cast<std::size_t>(id)]; }
    bool has(std::string_view key) const { return has(lines::key_id(key)); }

    void set(int id, double value) {
        held_.set(static_cast<std::size_t>(id));
        number_.set(static_cast<std::size_t>(id));
        value_[static_cast<std::size_t>(id)] = value;
    }
    void set(int id, std::optional<double> value) {
        if (value) {
            set(id, *value);
        } else {
            held_.set(static_cast<std::size_t>(id));
            number_.reset(static_cast<std::size_t>(id));
        }
    }
    void set(std::string_view key, std::optional<double> value) { set(lines::key_id(key), value); }
    void add(int id, double value) {
        if (has(id)) value_[static_cast<std::size_t>(id)] += value;
        else set(id, value);
    }

    bool empty() const { return held_.none(); }
    std::size_t size() const { return held_.count(); }
    // The ids held, ascending (catalogue order).
    std::vector<int> ids() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < KEY_COUNT; ++i)
            if (held_[i]) out.push_back(static_cast<int>(i));
        return out;
    }
    template <class F>
    void for_each(F&& f) const {
        for (std::size_t i = 0; i < KEY_COUNT; ++i)
            if (held_[i]) f(static_cast<int>(i), get(static_cast<int>(i)));
    }
    const std::bitset<KEY_COUNT>& held() const { return held_; }

private:
    std::array<double, KEY_COUNT> value_{};
    std::bitset<KEY_COUNT> held_;
    std::bitset<KEY_COUNT> number_;
};

using FieldId = std::uint32_t;
// An interned combination name; the same text always gives the same id.
FieldId field_id(std::string_view name);
// The text of an id; the view lasts for the process.
std::string_view field_name(FieldId id);

// A set of fields, sorted ascending, each once.
using FieldSet = std::vector<FieldId>;
FieldSet make_fields(std::initializer_list<std::string_view> names);
void insert_field(FieldSet& set, FieldId id);
void merge_fields(FieldSet& into, const FieldSet& more);
bool has_field(const FieldSet& set, FieldId id);
// The names of a set, in name order.
std::vector<std::string> field_names(const FieldSet& set);

}  // namespace corvane::products::malaria
