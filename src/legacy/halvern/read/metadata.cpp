/*
 * Reads the DHIS2 reference files into maps keyed by id and answers which district or health area
 * a unit belongs to. The three loaders share read_reference and text_member, and reject a file
 * whose overall shape or ids are wrong. load_tree merely notes other gaps in a unit, and
 * ancestor_of raises them if its walk meets them, so one incomplete unit does not block work on
 * the rest.
 */
#include "legacy/halvern/read/metadata.hpp"

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"

namespace corvane::legacy::halvern {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

Json read_reference(const fs::path& file) {
    const std::string text = base::read_file(file);
    return base::parse_json_nan(text, base::path_text(file.filename()));
}

// The reference points into `record` and lasts no longer than it does; callers copy the text into
// their maps.
const std::string& text_member(const Json& record, const char* key, const fs::path& file) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        throw base::ValueError(base::path_text(file.filename()) + ": a record without a text \"" + key + "\"");
    return it->get_ref<const std::string&>();
}

NameCatalogue catalogue_of(const Json& records, const fs::path& file) {
    if (!records.is_array()) throw base::ValueError(base::path_text(file.filename()) + ": not a list of records");
    NameCatalogue out;
    for (const Json& r : records) {
        if (!r.is_object()) throw base::ValueError(base::path_text(file.filename()) + ": not a list of records");
        out[text_member(r, "id", file)] = text_member(r, "name", file);
    }
    return out;
}

}  // namespace

NameCatalogue load_elements(const fs::path& meta) {
    const fs::path file = meta / "all_dataelements.json";
    return catalogue_of(read_reference(file), file);
}

NameCatalogue load_combos(const fs::path& meta) {
    const fs::path file = meta / "meta_bundle.json";
    const Json bundle = read_reference(file);
    // The test must come first: operator[] on a const object has no defined result for a key that
    // is not there.
    if (!bundle.is_object() || !bundle.contains("categoryOptionCombos"))
        throw base::ValueError(base::path_text(file.filename()) + ": no \"categoryOptionCombos\"");
    return catalogue_of(bundle["categoryOptionCombos"], file);
}

OrgTree load_tree(const fs::path& meta) {
    const fs::path file = meta / "orgunit_tree_LM.json";
    const Json records = read_reference(file);
    if (!records.is_array()) throw base::ValueError(base::path_text(file.filename()) + ": not a list of units");
    OrgTree tree;
    tree.reserve(records.size());
    for (const Json& r : records) {
        if (!r.is_object()) throw base::ValueError(base::path_text(file.filename()) + ": not a list of units");
        OrgUnit unit;
        unit.empty = r.empty();
        if (auto n = r.find("name"); n != r.end() && n->is_string()) unit.name = n->get<std::string>();
        if (auto l = r.find("level"); l != r.end()) {
            unit.has_level = true;
            if (l->is_number()) {
                unit.level_is_number = true;
                unit.level = l->get<double>();
            }
        }
        // A parent given as null is found but is no object, so it becomes not_object, unlike a
        // parent left out. Neither matters until a walk has to climb past this unit.
        if (auto p = r.find("parent"); p != r.end()) {
            unit.parent = p->is_object() ? OrgUnit::Parent::object : OrgUnit::Parent::not_object;
            if (p->is_object())
                if (auto pid = p->find("id"); pid != p->end() && pid->is_string()) unit.parent_id = pid->get<std::string>();
        }
        tree[text_member(r, "id", file)] = std::move(unit);
    }
    return tree;
}

// From a facility at level 5, asking for 3 climbs through 4 and returns the name at 3. If its
// parent stood at level 2, the walk would stop there and give none.
std::optional<std::string> ancestor_of(std::string_view ou_id, const OrgTree& tree, int level) {
    auto found = tree.find(ou_id);
    if (found == tree.end() || found->second.empty) return std::nullopt;
    const OrgUnit* unit = &found->second;
    // Follows the walk, so that an error names the unit being examined, not the one asked about.
    std::string id(ou_id);
    const auto level_of = [&](const OrgUnit& u) {
        if (!u.level_is_number)
            throw base::ValueError("orgunit_tree_LM.json: the unit " + id + " has no numeric \"level\"");
        return u.level;
    };
    while (level_of(*unit) > level) {
        if (unit->parent == OrgUnit::Parent::not_object)
            throw base::ValueError("orgunit_tree_LM.json: the parent of the unit " + id + " is not an object");
        if (!unit->parent_id) return std::nullopt;
        auto parent = tree.find(*unit->parent_id);
        if (parent == tree.end() || parent->second.empty) return std::nullopt;
        // Copied while `unit` is still the child, whose parent_id it is.
        id = *unit->parent_id;
        unit = &parent->second;
    }
    if (level_of(*unit) != level) return std::nullopt;
    // The unit reached is the one that needs a name; those climbed through may lack theirs.
    if (!unit->name) throw base::ValueError("orgunit_tree_LM.json: the unit " + id + " has no \"name\"");
    return unit->name;
}

}  // namespace corvane::legacy::halvern
