#pragma once
// What the whole-region tests read of a home's raw exports with lines of
// their own: the source metadata's names and the live value of every key
// of the months' files, in the order the home imported them.
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/files.hpp"
#include "support/support.hpp"

namespace corvane::testing::epi::raw {

struct Unit {
    std::string name, district;
};
struct Names {
    std::map<std::string, std::string> elements, combos;  // id -> name
    std::map<std::string, Unit> units;                     // facility id -> name and district
};

// The names of the data elements, category option combos and facilities
// (level 5, under their district at level 3) of the source metadata.
inline Names source_names() {
    using Json = nlohmann::json;
    Names names;
    const std::filesystem::path metadata = source_dir() / "metadata";
    for (const Json& e : Json::parse(base::read_file(metadata / "all_dataelements.json")))
        names.elements[e["id"].get<std::string>()] = e["name"].get<std::string>();
    const Json bundle = Json::parse(base::read_file(metadata / "meta_bundle.json"));
    for (const Json& c : bundle["categoryOptionCombos"])
        names.combos[c["id"].get<std::string>()] = c["name"].get<std::string>();
    std::map<std::string, Json> tree;
    for (const Json& u : Json::parse(base::read_file(metadata / "orgunit_tree_LM.json")))
        tree[u["id"].get<std::string>()] = u;
    const auto parent = [&](const Json& u) -> const Json* {
        if (!u.contains("parent")) return nullptr;
        const auto found = tree.find(u["parent"]["id"].get<std::string>());
        return found == tree.end() ? nullptr : &found->second;
    };
    for (const auto& [id, u] : tree) {
        if (!u.contains("level") || u["level"] != 5) continue;
        const Json* at = &u;
        for (int steps = 0; at && steps < 6; ++steps, at = parent(*at))
            if (at->contains("level") && (*at)["level"] == 3) {
                std::string district = (*at)["name"].get<std::string>();
                if (district.rfind("District ", 0) == 0) district.erase(0, 9);
                names.units[id] = {u["name"].get<std::string>(), district};
                break;
            }
    }
    return names;
}

// (element, period, org unit, combo, attribute) -> the value as sent.
using Key = std::tuple<std::string, std::string, std::string, std::string, std::string>;

// The live value of every key of the home's raw files of these months: a
// later file's row replaces an earlier one's, a deleted row removes it.
inline std::map<Key, std::string> live_values(const std::filesystem::path& epi_home,
                                              const std::vector<std::string>& months) {
    using Json = nlohmann::json;
    const std::filesystem::path raw = epi_home / "data" / "raw";
    std::map<Key, std::string> live;
    for (const Json& file : Json::parse(base::read_file(raw / "import_order.jsonl"))) {
        const std::string name = file.get<std::string>();
        bool in_months = false;
        for (const auto& month : months) in_months |= name.find("_" + month + "_") != std::string::npos;
        if (!in_months) continue;
        const auto rows = base::read_csv(base::read_file(raw / name));
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const auto& c = rows[r];
            if (c.size() < 11) continue;
            const Key key{c[0], c[1], c[2], c[3], c[4]};
            if (c[10] == "true") live.erase(key);
            else live[key] = c[5];
        }
    }
    return live;
}

}  // namespace corvane::testing::epi::raw
