// The model's keys of facilities and health areas: names, made unique only
// where the rows of one model hold two units of one name.
#include <map>

#include "legacy/epi_report/epi_data.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

// A name and a district as one look-up key.
std::string place(std::string_view name, std::string_view district) {
    // The separator keeps pairs apart that plain joining would merge: "AB" with "C" and "A" with
    // "BC" would both give "ABC".
    std::string out(name);
    out += '\x1f';
    out += district;
    return out;
}

std::string suffixed(std::string_view name, std::string_view suffix) {
    return std::string(name) + " (" + std::string(suffix) + ")";
}

struct Unit {
    std::string name;
    std::string district;
    std::string id;  // empty for a health area, or a row without org-unit id
};

// The units met, in the order first met, by their identity.
struct Units {
    // `by_identity` tells whether a unit was met before, and `by_name` gathers the units sharing a
    // name. Both hold places in `list`, which stay right when the vector grows.
    std::vector<Unit> list;
    base::TextMap<std::size_t> by_identity;
    std::map<std::string, std::vector<std::size_t>> by_name;

    // The first row of an identity fixes its name and district; later ones are ignored. Both maps
    // record list.size() before the push, which is the place the unit is about to take, and
    // `unit.name` is read before the unit is moved away.
    void meet(std::string identity, Unit unit) {
        if (by_identity.find(identity) != by_identity.end()) return;
        by_identity.emplace(std::move(identity), list.size());
        by_name[unit.name].push_back(list.size());
        list.push_back(std::move(unit));
    }
};

}  // namespace

// Works in two passes, because whether a name is shared is known only after the last row. Just the
// shared names enter the member maps; with none shared, these stay empty and the look-ups hand
// names back as they are.
UnitKeys::UnitKeys(const ingest::Cache& cache, const std::vector<const ingest::ValueRow*>& rows) {
    Units facilities;
    Units areas;
    for (const ingest::ValueRow* row : rows) {
        const std::string_view district = cache.text(row->district);
        const std::string_view facility = cache.text(row->facility);
        if (!facility.empty()) {
            const std::string_view id = cache.text(row->orgunit_id);
            Unit unit{std::string(facility), std::string(district), std::string(id)};
            // The org-unit id is the identity when there is one. Otherwise name and district stand
            // in, behind a control character that keeps them from being mistaken for an id.
            facilities.meet(id.empty() ? "\x1e" + place(facility, district) : std::string(id), std::move(unit));
        }
        const std::string_view area = cache.text(row->health_area);
        // Areas carry no id here, so two areas of one name in one district count as a single unit.
        if (!area.empty()) areas.meet(place(area, district), Unit{std::string(area), std::string(district), {}});
    }

    for (const auto& [name, members] : facilities.by_name) {
        if (members.size() < 2) continue;
        // Their district first; the org-unit id where two still share a key
        // (one district holding two facilities of one name), or where the
        // key is another facility's own name.
        std::map<std::string, int> uses;
        // Counted for all members before a key is given out, so that both holders of a shared key
        // switch to their ids, not just the second. With "Alpha" twice in North (ids a1, a2) and
        // once in South, the counts are 2 and 1, and the keys become "Alpha (a1)", "Alpha (a2)"
        // and "Alpha (South)".
        for (std::size_t i : members) ++uses[suffixed(name, facilities.list[i].district)];
        for (std::size_t i : members) {
            const Unit& unit = facilities.list[i];
            std::string key = suffixed(name, unit.district);
            // A unit without an id has nothing finer to offer and keeps the district form.
            if ((uses[key] > 1 || facilities.by_name.count(key) != 0) && !unit.id.empty()) key = suffixed(name, unit.id);
            if (!unit.id.empty()) facility_by_id_[unit.id] = key;
            // Serves rows that carry no org-unit id, which can be found by name and district
            // alone.
            facility_by_place_[place(unit.name, unit.district)] = key;
            facility_names_[key] = unit.name;
        }
    }
    for (const auto& [name, members] : areas.by_name) {
        if (members.size() < 2) continue;
        // Areas sharing a name always differ in district, since the two together are their
        // identity, so the district is enough to tell them apart.
        for (std::size_t i : members) {
            const Unit& unit = areas.list[i];
            std::string key = suffixed(name, unit.district);
            area_by_place_[place(unit.name, unit.district)] = key;
            area_names_[key] = unit.name;
        }
    }
}

// The view returned points either at the `name` passed in or into this object's maps, so it must
// not outlive either of them.
std::string_view UnitKeys::facility_key(std::string_view name, std::string_view id, std::string_view district) const {
    // Spares the usual case, where no name is shared, from building a place key for every row.
    if (facility_names_.empty() || name.empty()) return name;
    if (!id.empty()) {
        auto found = facility_by_id_.find(id);
        if (found != facility_by_id_.end()) return found->second;
    }
    // A facility whose name is unique is in neither map, so it falls through to here and keeps its
    // plain name.
    auto found = facility_by_place_.find(place(name, district));
    return found == facility_by_place_.end() ? name : std::string_view(found->second);
}

std::string_view UnitKeys::facility(const ingest::Cache& cache, const ingest::ValueRow& row) const {
    return facility_key(cache.text(row.facility), cache.text(row.orgunit_id), cache.text(row.district));
}

// Rate rows go through the same look-up as value rows, so both kinds arrive at one key for a
// facility.
std::string_view UnitKeys::facility(const ingest::Cache& cache, const ingest::RateRow& row) const {
    return facility_key(cache.text(row.facility), cache.text(row.orgunit_id), cache.text(row.district));
}

std::string_view UnitKeys::area(const ingest::Cache& cache, const ingest::ValueRow& row) const {
    const std::string_view name = cache.text(row.health_area);
    if (area_names_.empty() || name.empty()) return name;
    auto found = area_by_place_.find(place(name, cache.text(row.district)));
    return found == area_by_place_.end() ? name : std::string_view(found->second);
}

// The way back from key to name: "Alpha (North)" gives "Alpha". A key that was never suffixed has
// no entry and is already the name.
std::string_view UnitKeys::facility_name(std::string_view key) const {
    auto found = facility_names_.find(key);
    return found == facility_names_.end() ? key : std::string_view(found->second);
}

std::string_view UnitKeys::area_name(std::string_view key) const {
    auto found = area_names_.find(key);
    return found == area_names_.end() ? key : std::string_view(found->second);
}

}  // namespace corvane::legacy::epi_report::epi_data
