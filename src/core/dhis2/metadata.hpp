#pragma once
// The shipped metadata catalogue: element names, category option combo
// names and the org-unit tree of the region, read from the resource folder
// `metadata` (res("metadata")):
//   all_dataelements.json  array of {"id", "name", ...}
//   meta_bundle.json       object whose "categoryOptionCombos" is an array
//                          of {"id", "name"}; an empty or null name reads
//                          as "default"
//   orgunit_tree_LM.json   array of units {"id", "name", "level",
//                          "parent": {"id"}, ...}
//
// load() reads the three files once per process and keeps the catalogue
// until reset(). Walks up the tree (ancestor, district_of, health_area_of)
// are remembered per argument for as long as the catalogue they came from.
// Every function that needs the catalogue loads it itself; a failed load
// keeps nothing, so the next call reads the files again.
//
// Failures of load: a file that cannot be read (std::system_error), text
// that is no JSON, a top level of the wrong kind, an entry without "id", an
// element or combo without "name", a bundle without "categoryOptionCombos"
// (base::ValueError naming the file). An id the catalogue lacks is never an
// error.
//
// The tree is expected to have strictly falling level numbers from child to
// parent; a walk also ends (with none) when the parent links form a loop,
// so a damaged tree never hangs it.
//
// One job at a time uses the catalogue (the window's worker thread or a
// command-line run); no lock is taken.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ordered_map.hpp"
#include "core/dhis2/rows.hpp"

namespace corvane::core::dhis2::metadata {

inline constexpr std::string_view ELEMENTS_FILE = "all_dataelements.json";
inline constexpr std::string_view BUNDLE_FILE = "meta_bundle.json";
inline constexpr std::string_view TREE_FILE = "orgunit_tree_LM.json";

// Id to name, in file order.
using NameMap = base::OrderedMap<std::string>;
// Org-unit UID to the unit's object exactly as read, in file order.
using Tree = base::OrderedMap<nlohmann::ordered_json>;

struct Catalogue {
    NameMap elements;  // element UID -> name as the file holds it (not trimmed)
    NameMap combos;    // combo UID -> name, "default" for an empty or null name
    Tree tree;
};

// The catalogue; the same object on every call until reset(). The reference
// stays valid until reset().
const Catalogue& load();

// Forgets the catalogue and every remembered walk; the next call reads the
// files again.
void reset();

// The trimmed name of the unit at `level` on the way up from the unit (the
// unit itself when it sits at that level), or none: none for an unknown
// UID, a broken or looping chain, or a chain that jumps over the level.
std::optional<std::string> ancestor(std::string_view orgunit_id, int level);

// The district above (or at) the unit, every "District " taken out and the
// result trimmed; none when there is none.
std::optional<std::string> district_of(std::string_view orgunit_id);

// The health area above (or at) the unit, its first "AS " taken out and the
// result trimmed; none when there is none.
std::optional<std::string> health_area_of(std::string_view orgunit_id);

// The unit's own trimmed name, whatever its level; none for an unknown UID.
// base::ValueError when the unit has no "name".
std::optional<std::string> facility_name(std::string_view orgunit_id);

// The element's name, or the id itself when the catalogue lacks it.
std::string element_name(std::string_view element_id);

// The combo's name; the id itself when the catalogue lacks it, "default"
// for an empty or absent id.
std::string combo_name(std::optional<std::string_view> combo_id);

// One row per unit of the tree, in tree order.
std::vector<OrgUnitRow> orgunit_rows();

// Names of the facilities (level 5) of a district, compared case-folded
// with the district as the district table writes it; sorted by case-folded
// text, ties in tree order.
std::vector<std::string> facilities_of(std::string_view district);

// Names of the health areas (level 4) of a district, each without its first
// "AS "; same matching and order.
std::vector<std::string> health_areas_of(std::string_view district);

namespace detail {
// The folder the catalogue is read from: res("metadata").
std::filesystem::path metadata_dir();
// Makes load() read from `folder` instead (tests); none goes back to the
// resource folder. Forgets the catalogue as reset() does.
void set_metadata_dir(std::optional<std::filesystem::path> folder);
}  // namespace detail

}  // namespace corvane::core::dhis2::metadata
