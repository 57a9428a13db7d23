/*
 * Answers lookups of DHIS2 elements, category option combos and org units from JSON metadata files
 * that load() reads on first use into one process-wide catalogue. Questions about a unit's
 * district or health area climb the parent links of the tree to the wanted level, then cut the
 * prefix word off the name found there. Those answers are memoised beside the catalogue, so
 * reset() has to drop both together. The list functions scan the whole tree and pick units through
 * the same memoised lookups, so a list and a single lookup agree on a unit's district.
 */
#include "core/dhis2/metadata.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/text_hash.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"

namespace corvane::core::dhis2::metadata {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

using Memo = base::TextMap<std::optional<std::string>>;

struct State {
    // Null until the first load() and again after reset(); references handed out by load() point
    // into it.
    std::unique_ptr<Catalogue> catalogue;
    // When empty, metadata_dir() falls back to the resource folder. reset() leaves this alone, so
    // a chosen folder outlives a reload.
    std::optional<fs::path> folder;  // tests read their own files
    Memo ancestors;                  // key: level digit, '/', UID
    // Keyed by org unit id; the value is the name already cut and trimmed, or none when the unit
    // has no such ancestor.
    Memo districts;
    Memo health_areas;
};

State& state() {
    static State s;
    return s;
}

// A JSON value as text: a string as it stands, anything else in its JSON
// form (an id or name written as a number still reads).
std::string as_text(const Json& v) {
    // Strings are taken first because dump() would put quotes round them; the number 12 becomes
    // "12", and null becomes the empty text.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

Json read_json(const fs::path& folder, std::string_view name) {
    return base::parse_json(base::read_file(folder / name), name);
}

// Gives a reference into the entry, valid as long as the parsed document is. The position in the
// error message counts from 0.
const Json& member(const Json& entry, std::string_view file, std::size_t position, const char* key) {
    if (!entry.is_object()) {
        throw base::ValueError(std::string(file) + ": entry " + std::to_string(position) + " is not an object");
    }
    const auto it = entry.find(key);
    if (it == entry.end()) {
        throw base::ValueError(std::string(file) + ": entry " + std::to_string(position) + " has no \"" + key + "\"");
    }
    return *it;
}

const Json& expect_array(const Json& v, std::string_view what) {
    if (!v.is_array()) throw base::ValueError(std::string(what) + ": expected a JSON array");
    return v;
}

// Builds the catalogue apart from the shared state, so a missing or malformed file throws before
// anything is stored and the next load() starts afresh.
std::unique_ptr<Catalogue> read_catalogue(const fs::path& folder) {
    auto cat = std::make_unique<Catalogue>();

    const Json elements = read_json(folder, ELEMENTS_FILE);
    std::size_t n = 0;
    for (const Json& entry : expect_array(elements, ELEMENTS_FILE)) {
        const Json& id = member(entry, ELEMENTS_FILE, n, "id");
        const Json& name = member(entry, ELEMENTS_FILE, n, "name");
        cat->elements.set(as_text(id), as_text(name));
        ++n;
    }

    const Json bundle = read_json(folder, BUNDLE_FILE);
    if (!bundle.is_object()) throw base::ValueError(std::string(BUNDLE_FILE) + ": expected a JSON object");
    const auto combos = bundle.find("categoryOptionCombos");
    if (combos == bundle.end()) throw base::ValueError(std::string(BUNDLE_FILE) + ": no \"categoryOptionCombos\"");
    n = 0;
    for (const Json& entry : expect_array(*combos, std::string(BUNDLE_FILE) + " categoryOptionCombos")) {
        const Json& id = member(entry, BUNDLE_FILE, n, "id");
        std::string name = as_text(member(entry, BUNDLE_FILE, n, "name"));
        // An empty or null name is stored as "default", the same word combo_name() gives for an
        // absent id; a missing "name" key still throws in member().
        if (name.empty()) name = "default";
        cat->combos.set(as_text(id), std::move(name));
        ++n;
    }

    Json tree = read_json(folder, TREE_FILE);
    n = 0;
    expect_array(tree, TREE_FILE);
    for (Json& entry : tree) {
        // The id is copied out before the entry is moved into the tree. Only "id" is demanded
        // here, so later readers must cope with units lacking a name, level or parent; that each
        // unit is an object is settled by member().
        std::string id = as_text(member(entry, TREE_FILE, n, "id"));
        cat->tree.set(std::move(id), std::move(entry));
        ++n;
    }
    return cat;
}

// ---------------------------------------------------------- unit members

std::optional<long long> level_of(const Json& unit) {
    const auto it = unit.find("level");
    if (it == unit.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // A float counts only when it is whole: 3.0 gives 3, 3.5 gives none. A level written as a
        // string gives none too.
        if (d == static_cast<double>(static_cast<long long>(d))) return static_cast<long long>(d);
    }
    return std::nullopt;
}

// None marks the top of a climb: no "parent", a parent that is not an object, or one whose id is
// absent or null.
std::optional<std::string> parent_of(const Json& unit) {
    const auto parent = unit.find("parent");
    if (parent == unit.end() || !parent->is_object()) return std::nullopt;
    const auto id = parent->find("id");
    if (id == parent->end() || id->is_null()) return std::nullopt;
    return as_text(*id);
}

// The unit's "name" as text, trimmed; empty when it has none.
std::string name_of(const Json& unit) {
    const auto it = unit.find("name");
    if (it == unit.end()) return {};
    return base::strip(as_text(*it));
}

// The search resumes where the cut was made, so a word formed by joining the two sides is not
// removed: cutting "ab" from "aabb" leaves "ab". The word must not be empty, or the loop would
// never advance.
std::string remove_all(std::string text, std::string_view word) {
    std::size_t at = 0;
    while ((at = text.find(word, at)) != std::string::npos) text.erase(at, word.size());
    return text;
}

std::string remove_first(std::string text, std::string_view word) {
    const std::size_t at = text.find(word);
    if (at != std::string::npos) text.erase(at, word.size());
    return text;
}

// Climbs from a unit while its level is deeper than the wanted one. From level 5 to level 3 it
// goes 5, 4, 3 and returns that last name; if the parent of a level 4 unit is at level 2, level 3
// was skipped and the answer is none. An unknown id, a broken parent link or a start above the
// wanted level also gives none. A unit without a level counts as 0, which ends the climb.
std::optional<std::string> walk(const Tree& tree, std::string_view orgunit_id, int level) {
    const Json* current = tree.find(orgunit_id);
    // A sound tree ends a walk within its own size; more steps can only come
    // from parent links that loop.
    std::size_t steps = 0;
    while (current != nullptr && level_of(*current).value_or(0) > level) {
        const std::optional<std::string> parent = parent_of(*current);
        current = parent ? tree.find(*parent) : nullptr;
        if (++steps > tree.size()) current = nullptr;
    }
    if (current != nullptr && level_of(*current).value_or(0) == level) return name_of(*current);
    return std::nullopt;
}

// Computes a value once per key. None is stored like any other answer, so a unit without the
// ancestor is not climbed again. The value is computed before the insertion, and an exception from
// compute leaves the memo unchanged.
template <class Fn>
const std::optional<std::string>& remembered(Memo& memo, std::string_view key, Fn&& compute) {
    const auto it = memo.find(key);
    if (it != memo.end()) return it->second;
    std::optional<std::string> value = compute();
    return memo.emplace(std::string(key), std::move(value)).first->second;
}

// Lists the names of units at one level whose district matches, ignoring case. The argument is
// folded but not trimmed or cut, so it must be in the form district_of() returns, without
// "District ". Units without a district are grouped under the empty text.
std::vector<std::string> names_in_district(std::string_view district, int level, bool health_area) {
    const Tree& tree = load().tree;
    const std::string wanted = base::casefold(district);
    std::vector<std::pair<std::string, std::string>> kept;  // (folded, name)
    std::unordered_map<std::string, std::string> folded_districts;
    for (const auto& [uid, unit] : tree) {
        const std::optional<long long> unit_level = level_of(unit);
        if (!unit_level || *unit_level != level) continue;
        const std::string d = district_of(uid).value_or(std::string());
        auto folded = folded_districts.find(d);
        // Many units share a district, so each distinct district name is folded once.
        if (folded == folded_districts.end()) folded = folded_districts.emplace(d, base::casefold(d)).first;
        if (folded->second != wanted) continue;
        std::string name;
        if (health_area) {
            const auto it = unit.find("name");
            // Cuts the word before trimming, as health_area_of() does, so both yield the same form
            // of name.
            name = base::strip(remove_first(it == unit.end() ? std::string() : as_text(*it), "AS "));
        } else {
            name = name_of(unit);
        }
        // std::move is only a cast here; the folded key is made from the name before the pair's
        // constructor empties it.
        kept.emplace_back(base::casefold(name), std::move(name));
    }
    // Sorting on the folded names ignores case, and names that fold alike keep their tree order.
    // Repeated names are not merged.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return base::compare_code_points(a.first, b.first) < 0;
    });
    std::vector<std::string> out;
    out.reserve(kept.size());
    for (auto& entry : kept) out.push_back(std::move(entry.second));
    return out;
}

}  // namespace

namespace detail {

fs::path metadata_dir() {
    const State& s = state();
    if (s.folder) return *s.folder;
    return paths::res("metadata");
}

// Resets first, since the catalogue and memos came from the previous folder. Passing none goes
// back to the resource folder.
void set_metadata_dir(std::optional<fs::path> folder) {
    reset();
    state().folder = std::move(folder);
}

}  // namespace detail

// The reference holds until the next reset() or set_metadata_dir(); callers must not keep it
// across either.
const Catalogue& load() {
    State& s = state();
    if (!s.catalogue) s.catalogue = read_catalogue(detail::metadata_dir());
    return *s.catalogue;
}

void reset() {
    State& s = state();
    s.catalogue.reset();
    s.ancestors.clear();
    s.districts.clear();
    s.health_areas.clear();
}

std::optional<std::string> ancestor(std::string_view orgunit_id, int level) {
    const Tree& tree = load().tree;
    // The level is part of the key because one unit has a different answer per level, as in
    // "3/abc" and "4/abc".
    std::string key = std::to_string(level);
    key.push_back('/');
    key.append(orgunit_id);
    return remembered(state().ancestors, key, [&] { return walk(tree, orgunit_id, level); });
}

std::optional<std::string> district_of(std::string_view orgunit_id) {
    load();
    return remembered(state().districts, orgunit_id, [&]() -> std::optional<std::string> {
        std::optional<std::string> name = ancestor(orgunit_id, reference::LEVEL_DISTRICT);
        // A district unit without a name yields the empty text from the climb, which is turned
        // into none here.
        if (!name || name->empty()) return std::nullopt;
        return base::strip(remove_all(std::move(*name), "District "));
    });
}

std::optional<std::string> health_area_of(std::string_view orgunit_id) {
    load();
    return remembered(state().health_areas, orgunit_id, [&]() -> std::optional<std::string> {
        std::optional<std::string> name = ancestor(orgunit_id, reference::LEVEL_HEALTH_AREA);
        if (!name || name->empty()) return std::nullopt;
        return base::strip(remove_first(std::move(*name), "AS "));
    });
}

// Works for a unit of any level, as the level is not checked. An unknown id gives none, whereas a
// known unit without a "name" throws.
std::optional<std::string> facility_name(std::string_view orgunit_id) {
    const Json* unit = load().tree.find(orgunit_id);
    if (unit == nullptr) return std::nullopt;
    const auto it = unit->find("name");
    if (it == unit->end()) throw base::ValueError("org unit '" + std::string(orgunit_id) + "' has no \"name\"");
    return base::strip(as_text(*it));
}

std::string element_name(std::string_view element_id) {
    const std::string* name = load().elements.find(element_id);
    return name != nullptr ? *name : std::string(element_id);
}

// An absent or empty id ends as "default"; an unknown non-empty id is returned as it stands, so
// the caller still sees which combo it was.
std::string combo_name(std::optional<std::string_view> combo_id) {
    const Catalogue& cat = load();
    if (combo_id) {
        if (const std::string* name = cat.combos.find(*combo_id)) return *name;
        if (!combo_id->empty()) return std::string(*combo_id);
    }
    return "default";
}

std::vector<OrgUnitRow> orgunit_rows() {
    const Tree& tree = load().tree;
    std::vector<OrgUnitRow> out;
    out.reserve(tree.size());
    for (const auto& [uid, unit] : tree) {
        OrgUnitRow row;
        row.id = uid;
        row.name = name_of(unit);
        // A unit without a readable level leaves the row's level at its initial value.
        if (const std::optional<long long> level = level_of(unit)) row.level = static_cast<int>(*level);
        row.parent_id = parent_of(unit);
        row.district = district_of(uid);
        row.health_area = health_area_of(uid);
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<std::string> facilities_of(std::string_view district) {
    return names_in_district(district, reference::LEVEL_FACILITY, false);
}

// The flag makes the names lose their first "AS ", which facilities_of() leaves in place.
std::vector<std::string> health_areas_of(std::string_view district) {
    return names_in_district(district, reference::LEVEL_HEALTH_AREA, true);
}

}  // namespace corvane::core::dhis2::metadata
