#pragma once
// The reference metadata of the data tree's _metadata folder, exports of
// the ministry's DHIS2 metadata that the steps read afresh on every call:
//   all_dataelements.json  [{"id", "name"}, ...]            element names
//   meta_bundle.json       {"categoryOptionCombos": [...]}  combination names
//   orgunit_tree_LM.json   [{"id", "name", "level", "parent": {"id"}}, ...]
// Levels: 2 region, 3 district, 4 health area, 5 facility. A later record of
// one id replaces an earlier one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_hash.hpp"

namespace corvane::legacy::halvern {

// One org unit, as much of it as the walks read. A member the file lacks is
// noted as absent: a walk that needs it fails there, not at the load.
struct OrgUnit {
    bool empty = false;                  // the record was {}
    std::optional<std::string> name;
    bool has_level = false;
    bool level_is_number = false;
    double level = 0;
    enum class Parent { absent, object, not_object } parent = Parent::absent;
    std::optional<std::string> parent_id;  // the parent object's "id" when it is a text
};

using OrgTree = base::TextMap<OrgUnit>;
using NameCatalogue = base::TextMap<std::string>;

// The element catalogue of META()/all_dataelements.json. base::ValueError
// for a file that is not a JSON array of objects with "id" and "name";
// std::system_error for one that cannot be read.
NameCatalogue load_elements(const std::filesystem::path& meta);
// The combination catalogue of META()/meta_bundle.json.
NameCatalogue load_combos(const std::filesystem::path& meta);
// The org-unit tree of META()/orgunit_tree_LM.json (every record needs an
// "id").
OrgTree load_tree(const std::filesystem::path& meta);

// The name of the unit's ancestor at `level` (the unit's own name when it
// stands at that level): the walk climbs parents while the level is
// greater. None for an id the tree lacks, an empty record, a parent without
// id or missing from the tree, a unit above the level, or a chain that
// jumps over it. base::ValueError for a unit on the walk without a numeric
// level, with a parent that is no object, or the unit reached without a
// name.
std::optional<std::string> ancestor_of(std::string_view ou_id, const OrgTree& tree, int level);

// The district (level 3) that holds the unit.
inline std::optional<std::string> district_of(std::string_view ou_id, const OrgTree& tree) {
    return ancestor_of(ou_id, tree, 3);
}

}  // namespace corvane::legacy::halvern
