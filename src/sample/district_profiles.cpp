/*
 * Turns the sample tree into one JSON text with an entry per reference district. A district's
 * position in DISTRICTS ties the steps together: it selects the facility list, filters the tree's
 * units and gives the plain name matched against the fixed descriptions. Small helpers put a
 * facility's kind and closing month into words. Nothing is drawn at random here, so the text
 * changes only with the tree, the reference table and the literals.
 */
#include "sample/district_profiles.hpp"

#include <set>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/dhis2/reference.hpp"
#include "sample/catalogue.hpp"

namespace corvane::sample {

namespace {

namespace ref = corvane::core::dhis2::reference;

// `district` is compared with the plain name in DISTRICTS ("Dunor"), not with the org-unit name;
// an entry that matches no district is silently left out.
struct Description {
    std::string_view district;
    std::string_view geography;  // empty: none written
    std::string_view borders;
};

// Only some districts have described themselves; the others get the
// report's placeholder. Hollin gave its limits and nothing else.
constexpr Description DESCRIPTIONS[] = {
    {"Dunor",
     "The district lies on the low plateau east of the Wendle river, about 40 km from the regional seat. Its "
     "climate is tropical with one long rainy season (April to October); most health areas are reached by laterite "
     "roads that flood in August and September.",
     "It borders Ash Vale to the north, Hollin to the east, Kestrel Ford to the south and the Wendle river to the "
     "west; its surface area is about 1,450 km²."},
    {"Ash Vale",
     "A district of hills and market towns along the regional highway, with a cooler climate than the plain. Two "
     "health areas on the upper slopes are cut off for several days after heavy rain.",
     "Bounded by Barrow-Fen to the north, Dunor to the south and the regional border to the west; about 2,100 km²."},
    {"Hollin", "",
     "Limits: Dunor to the west, Mirebank to the north, Orrin to the east and the Sallow brook to the south."},
};

// Returns a view into the argument, which must outlive it; the callers copy it at once. Only a
// leading "AS " goes: "AS Dunor Nord" gives "Dunor Nord".
std::string_view without_area_prefix(std::string_view name) {
    return name.rfind("AS ", 0) == 0 ? name.substr(3) : name;
}

// A kind without a case of its own counts as public, and so will a kind added to FacilityKind
// later.
std::string_view status_of(FacilityKind kind) {
    switch (kind) {
        case FacilityKind::confessional: return "Confessional";
        case FacilityKind::private_clinic: return "Private";
        default: return "Public";
    }
}

std::string_view category_of(FacilityKind kind) {
    switch (kind) {
        case FacilityKind::hospital: return "District Hospital";
        case FacilityKind::medical_centre: return "Sub-divisional Medical Centre (CMA)";
        case FacilityKind::integrated: return "Integrated Health Centre";
        case FacilityKind::centre: return "Health Centre";
        case FacilityKind::confessional: return "Confessional Health Centre";
        case FacilityKind::private_clinic: return "Private Clinic";
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when a new kind has no category.
    return "";
}

std::string remark_of(const OrgUnit& f) {
    if (!f.closed) return "";
    const int ym = *f.closed;
    // For 202603 the remainder 3 is padded to "03", giving "Closed since 2026-03".
    const std::string month = (ym % 100 < 10 ? "0" : "") + std::to_string(ym % 100);
    return "Closed since " + std::to_string(ym / 100) + "-" + month;
}

}  // namespace

std::string district_profiles_text() {
    const Tree& t = tree();
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (std::size_t di = 0; di < ref::DISTRICTS.size(); ++di) {
        nlohmann::ordered_json facilities = nlohmann::ordered_json::object();
        // One set per district: the same name may occur in two districts, but within one the
        // second facility would overwrite the first under its key.
        std::set<std::string> names;
        for (int fi : t.facilities_of_district[di]) {
            const OrgUnit& f = t.units[fi];
            // The profile names a facility as the indicator documents do: a
            // second facility of the same name could not be told apart.
            if (!names.insert(f.name).second)
                throw std::logic_error("sample district profiles: two facilities named " + f.name);
            facilities[f.name] = {{"health_area", std::string(without_area_prefix(t.units[f.health_area].name))},
                                  {"status", std::string(status_of(f.kind))},
                                  {"category", std::string(category_of(f.kind))},
                                  {"remark", remark_of(f)}};
        }
        nlohmann::ordered_json areas = nlohmann::ordered_json::array();
        std::string district_name;
        // The key is taken from the tree's own district unit because DISTRICTS holds only the
        // plain name.
        for (const auto& u : t.units) {
            if (u.district != static_cast<int>(di)) continue;
            if (u.level == ref::LEVEL_DISTRICT) district_name = u.name;
            if (u.level == ref::LEVEL_HEALTH_AREA) areas.push_back(std::string(without_area_prefix(u.name)));
        }
        // Members keep their insertion order, so the optional texts follow these two, and an empty
        // text leaves its member out altogether.
        nlohmann::ordered_json profile = {{"facilities", std::move(facilities)}, {"health_areas", std::move(areas)}};
        for (const auto& d : DESCRIPTIONS) {
            if (d.district != ref::DISTRICTS[di].name) continue;
            if (!d.geography.empty()) profile["geography"] = std::string(d.geography);
            if (!d.borders.empty()) profile["borders"] = std::string(d.borders);
        }
        out[district_name] = std::move(profile);
    }
    return document_text(out);
}

}  // namespace corvane::sample
