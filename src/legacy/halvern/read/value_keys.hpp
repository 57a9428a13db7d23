#pragma once
// One value per DHIS2 key. DHIS2 holds one value for each data element,
// period, org unit, category option combination and attribute option
// combination; an export may still list a value twice (in one file, or in
// two exports that overlap), so every reader of data-value exports (the
// month's parse, and the weekly, campaign, TB cohort and population
// readers) counts each key once: the first row met that is not deleted and
// holds a number. Met again, with the same value or another, the key keeps
// that first value.
//
//   CountedKeys counted;                      // one per read, across its files
//   if (!counted.first({de, pe, ou, coc, aoc})) continue;   // a repeat
//
// A column an export lacks is the empty text in every key it makes: an
// export without the attribute column has one attribute combination.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/text_hash.hpp"

namespace corvane::legacy::halvern {

// A value's key as an export row spells it.
struct ValueKey {
    std::string_view element, period, org_unit, category, attribute;
};

// The keys whose value has counted.
class CountedKeys {
public:
    // True the first time a key is offered, and it is taken; false for a key
    // that has counted already.
    bool first(const ValueKey& key) {
        return first(line(key.element, key.category, key.period), key.org_unit, key.attribute);
    }

    // The same in two steps, for a reader that keeps its lines apart anyway
    // (the month's parse, once per indicator): a key's element, category
    // and period as one index, then the key of that line at an org unit
    // under an attribute combination.
    using Line = std::uint32_t;
    Line line(std::string_view element, std::string_view category, std::string_view period);
    bool first(Line line, std::string_view org_unit, std::string_view attribute);

private:
    // A key as three indexes: its line, its org unit, its attribute
    // combination.
    using Ids = std::array<std::uint32_t, 3>;
    struct IdsHash {
        std::size_t operator()(const Ids& ids) const;
    };
    std::uint32_t id_of(std::size_t part, std::string_view text);

    std::array<base::TextMap<std::uint32_t>, 3> texts_;  // per part: text -> index
    std::string joined_;  // a line's texts, joined for its lookup
    // An export lists an org unit's values together, under one attribute
    // combination: each part's last text is kept with its index, so that
    // these parts of a row are mostly found without a lookup.
    std::array<std::string, 3> last_text_;
    std::array<std::uint32_t, 3> last_id_{};
    std::array<bool, 3> has_last_{};
    std::unordered_set<Ids, IdsHash> counted_;
};

}  // namespace corvane::legacy::halvern
