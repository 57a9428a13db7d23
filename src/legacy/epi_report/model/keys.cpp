// The model's keys of facilities and health areas: names, made unique only
// where the rows of one model hold two units of one name.
#include <map>

#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

std::string suffixed(std::string_view name, std::string_view suffix) {
    return std::string(name) + " (" + std::string(suffix) + ")";
}

struct Unit {
    ingest::Name name;
    ingest::Name district;
    ingest::Name id;  // ABSENT for a health area, or a row without org-unit id
};

// The units met, in the order first met, grouped by name.
struct Units {
    std::vector<Unit> list;
    std::unordered_map<std::uint64_t, std::size_t> by_identity;
    std::unordered_map<ingest::Name, std::vector<std::size_t>> by_name;

    void meet(std::uint64_t identity, const Unit& unit) {
        // Looked up first: most rows are of a unit already met.
        if (by_identity.find(identity) != by_identity.end()) return;
        by_identity.emplace(identity, list.size());
        by_name[unit.name].push_back(list.size());
        list.push_back(unit);
    }
};

// A unit's identity: its org-unit id where the row has one, else its name
// within its district.
std::uint64_t identity(const Unit& unit) {
    if (unit.id != ingest::ABSENT) return (std::uint64_t{1} << 63) | unit.id;
    return (static_cast<std::uint64_t>(unit.name) << 32) | unit.district;
}

}  // namespace

UnitKeys::UnitKeys(const ingest::Cache& cache, const std::vector<const ingest::ValueRow*>& rows) {
    Units facilities;
    Units areas;
    const ingest::ValueRow* last = nullptr;
    for (const ingest::ValueRow* row : rows) {
        // The rows of a facility's month come together: one is enough.
        if (last && row->unit_group == last->unit_group) continue;
        last = row;
        const ingest::RowUnit& u = cache.unit_of(*row);
        if (u.facility != ingest::ABSENT && !cache.text(u.facility).empty()) {
            const ingest::Name id = cache.text(u.orgunit_id).empty() ? ingest::ABSENT : u.orgunit_id;
            const Unit unit{u.facility, u.district, id};
            facilities.meet(identity(unit), unit);
        }
        if (u.health_area != ingest::ABSENT && !cache.text(u.health_area).empty()) {
            const Unit unit{u.health_area, u.district, ingest::ABSENT};
            areas.meet(identity(unit), unit);
        }
    }

    // The names of every facility met, for a key that would be one of them.
    base::TextMap<int> own_names;
    for (const auto& [name, members] : facilities.by_name) own_names.emplace(std::string(cache.text(name)), 0);
    for (const auto& [name_id, members] : facilities.by_name) {
        if (members.size() < 2) continue;
        const std::string_view name = cache.text(name_id);
        // Their district first; the org-unit id where two still share a key
        // (one district holding two facilities of one name), or where the
        // key is another facility's own name.
        std::map<std::string, int> uses;
        for (std::size_t i : members) ++uses[suffixed(name, cache.text(facilities.list[i].district))];
        for (std::size_t i : members) {
            const Unit& unit = facilities.list[i];
            std::string key = suffixed(name, cache.text(unit.district));
            if ((uses[key] > 1 || own_names.count(key) != 0) && unit.id != ingest::ABSENT)
                key = suffixed(name, cache.text(unit.id));
            if (unit.id != ingest::ABSENT) facility_by_id_[unit.id] = key;
            facility_by_place_[place(unit.name, unit.district)] = key;
            facility_names_[key] = std::string(name);
        }
    }
    for (const auto& [name_id, members] : areas.by_name) {
        const std::string_view name = cache.text(name_id);
        for (std::size_t i : members) {
            const Unit& unit = areas.list[i];
            const std::string_view district = unit.district == ingest::ABSENT ? "" : cache.text(unit.district);
            if (members.size() < 2) {
                area_districts_[std::string(name)] = std::string(district);
                continue;
            }
            std::string key = suffixed(name, district);
            area_by_place_[place(unit.name, unit.district)] = key;
            area_names_[key] = std::string(name);
            area_districts_[std::move(key)] = std::string(district);
        }
    }
}

std::string_view UnitKeys::facility_key(const ingest::Cache& cache, ingest::Name name, ingest::Name id,
                                        ingest::Name district) const {
    const std::string_view text = cache.text(name);
    if (facility_names_.empty() || text.empty()) return text;
    if (id != ingest::ABSENT) {
        auto found = facility_by_id_.find(id);
        if (found != facility_by_id_.end()) return found->second;
    }
    auto found = facility_by_place_.find(place(name, district));
    return found == facility_by_place_.end() ? text : std::string_view(found->second);
}

std::string_view UnitKeys::facility(const ingest::Cache& cache, const ingest::ValueRow& row) const {
    const ingest::RowUnit& u = cache.unit_of(row);
    return facility_key(cache, u.facility, u.orgunit_id, u.district);
}

std::string_view UnitKeys::facility(const ingest::Cache& cache, const ingest::RateRow& row) const {
    return facility_key(cache, row.facility, row.orgunit_id, row.district);
}

std::string_view UnitKeys::area(const ingest::Cache& cache, const ingest::ValueRow& row) const {
    const ingest::RowUnit& u = cache.unit_of(row);
    const std::string_view name = cache.text(u.health_area);
    if (area_names_.empty() || name.empty()) return name;
    auto found = area_by_place_.find(place(u.health_area, u.district));
    return found == area_by_place_.end() ? name : std::string_view(found->second);
}

std::string_view UnitKeys::facility_name(std::string_view key) const {
    auto found = facility_names_.find(key);
    return found == facility_names_.end() ? key : std::string_view(found->second);
}

std::string_view UnitKeys::area_name(std::string_view key) const {
    auto found = area_names_.find(key);
    return found == area_names_.end() ? key : std::string_view(found->second);
}

std::optional<std::string_view> UnitKeys::area_district(std::string_view key) const {
    auto found = area_districts_.find(key);
    if (found == area_districts_.end()) return std::nullopt;
    return std::string_view(found->second);
}

}  // namespace corvane::legacy::epi_report::epi_data
