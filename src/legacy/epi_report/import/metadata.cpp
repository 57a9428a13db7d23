// The names behind the identifiers of an export: the element and
// combination catalogues and the org-unit tree, loaded once, and the walk up
// the tree to a unit's health area and district.
#include <memory>
#include <mutex>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/import/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// The shipped files carry no byte-order mark; one is refused as the text
// not being JSON, as any other stray character before the document would be.
json read_catalogue(const fs::path& file) {
    const std::string text = base::read_file(file);
    const std::string name = base::path_text(file);
    if (text.starts_with("\xEF\xBB\xBF")) throw base::ValueError(name + ": not JSON: a byte-order mark before the document");
    return base::parse_json(text, name);
}

std::string text_field(const json& object, const char* key, const std::string& file) {
    if (!object.is_object()) throw base::ValueError(file + ": an entry that is not an object");
    auto it = object.find(key);
    if (it == object.end()) throw base::ValueError(file + ": an entry without \"" + key + "\"");
    if (it->is_string()) return it->get<std::string>();
    if (it->is_null()) return "None";
    return it->dump();
}

const json& array_of(const json& value, const std::string& file) {
    if (!value.is_array()) throw base::ValueError(file + ": not a JSON array");
    return value;
}

void load_names(const json& array, const std::string& file, base::TextMap<std::string>& into) {
    for (const json& object : array_of(array, file)) {
        std::string id = text_field(object, "id", file);
        into.insert_or_assign(std::move(id), text_field(object, "name", file));
    }
}

Metadata load() {
    const fs::path folder = detail::metadata_folder();
    Metadata m;
    const fs::path elements = folder / "all_dataelements.json";
    load_names(read_catalogue(elements), base::path_text(elements), m.elements);

    const fs::path bundle = folder / "meta_bundle.json";
    const std::string bundle_name = base::path_text(bundle);
    const json meta = read_catalogue(bundle);
    if (!meta.is_object() || !meta.contains("categoryOptionCombos"))
        throw base::ValueError(bundle_name + ": no \"categoryOptionCombos\"");
    load_names(meta["categoryOptionCombos"], bundle_name, m.combos);

    const fs::path tree = folder / "orgunit_tree_LM.json";
    const std::string tree_name = base::path_text(tree);
    const json units = read_catalogue(tree);
    for (const json& object : array_of(units, tree_name)) {
        OrgUnit unit;
        unit.id = text_field(object, "id", tree_name);
        if (auto it = object.find("name"); it != object.end() && it->is_string()) unit.name = it->get<std::string>();
        if (auto it = object.find("level"); it != object.end() && it->is_number_integer()) unit.level = it->get<int>();
        if (auto it = object.find("parent"); it != object.end() && it->is_object()) {
            if (auto p = it->find("id"); p != it->end() && p->is_string()) unit.parent = p->get<std::string>();
        }
        unit.entry = object;
        std::string key = unit.id;
        if (!m.tree.contains(key)) m.tree_order.push_back(key);
        m.tree.insert_or_assign(std::move(key), std::move(unit));
    }
    return m;
}

std::mutex loading;
std::unique_ptr<const Metadata> loaded;

// The unit's ancestor at `level` (the unit itself at that level), or none.
// A DHIS2 hierarchy loses a level at every step; a damaged tree whose
// parents run in a circle is cut off after as many steps as it has units.
const OrgUnit* ancestor(std::string_view orgunit_id, int level) {
    const auto& tree = metadata().tree;
    auto it = tree.find(orgunit_id);
    if (it == tree.end()) return nullptr;
    const OrgUnit* unit = &it->second;
    std::size_t steps = 0;
    while (unit->level.value_or(0) > level) {
        if (unit->parent.empty() || ++steps > tree.size()) return nullptr;
        auto up = tree.find(std::string_view(unit->parent));
        if (up == tree.end()) return nullptr;
        unit = &up->second;
    }
    return unit->level == level ? unit : nullptr;
}

std::string remove_all(std::string text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

}  // namespace

const Metadata& metadata() {
    std::lock_guard lock(loading);
    if (!loaded) loaded = std::make_unique<const Metadata>(load());
    return *loaded;
}

void detail::forget_metadata() {
    std::lock_guard lock(loading);
    loaded.reset();
}

std::optional<std::string> district_of(std::string_view orgunit_id) {
    const OrgUnit* unit = ancestor(orgunit_id, 3);
    if (unit == nullptr) return std::nullopt;
    return base::strip(remove_all(unit->name, "District "));
}

std::optional<std::string> health_area_of(std::string_view orgunit_id) {
    const OrgUnit* unit = ancestor(orgunit_id, 4);
    if (unit == nullptr) return std::nullopt;
    std::string name = unit->name;
    if (auto at = name.find("AS "); at != std::string::npos) name.erase(at, 3);
    return base::strip(name);
}

std::optional<std::string> facility_name(std::string_view orgunit_id) {
    const auto& tree = metadata().tree;
    auto it = tree.find(orgunit_id);
    if (it == tree.end()) return std::nullopt;
    return base::strip(it->second.name);
}

}  // namespace corvane::legacy::epi_report::ingest_epi
