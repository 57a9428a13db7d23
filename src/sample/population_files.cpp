// The population files of the district tool's tree and the shipped CIS
// population extracts, both written from the tree's catchments.
#include <chrono>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "sample/catalogue.hpp"
#include "sample/draws.hpp"
#include "sample/exports.hpp"

namespace corvane::sample {

namespace fs = std::filesystem;
namespace ref = corvane::core::dhis2::reference;

namespace {

int known_district(std::string_view name) {
    const int index = district_index(name);
    if (index < 0) throw std::logic_error("sample: no district " + std::string(name));
    return index;
}

// Outside Dunor, the area whose figure is empty in every file and the one
// no source has.
int empty_area() { return areas_of_district(known_district("Ash Vale"))[1]; }
int missing_area() { return areas_of_district(known_district("Ash Vale"))[2]; }

bool absent_in_2026(int district) {
    const auto name = ref::DISTRICTS[static_cast<std::size_t>(district)].name;
    return name == "Thornwick" || name == "Upper Wendle";
}

// Dunor's later fetch of 2026 carries the district's revised estimates of
// its child bands (its own head count in place of the census projection):
// more live births and infants than the regional file. Only the district
// tool's tree keeps that file; the district report's coverage is read
// against it.
double revised_share(std::string_view element) {
    if (element == "Population_LiveBirths (Naissance vivante)") return 1.25;
    if (element == "Population_0-11 mois") return 1.08;
    return 1.0;
}

std::string file_text(int year, const std::vector<int>& districts, int revised_area, bool revised_bands = false) {
    const auto& t = tree();
    std::string text(DATA_VALUE_HEADER);
    text.push_back('\n');
    base::CsvWriter w(text, base::Quoting::minimal, "\n");
    const std::string when = std::to_string(year) + "-01-15T09:00:00.000";
    for (int d : districts)
        for (int a : areas_of_district(d)) {
            if (a == missing_area()) continue;
            std::string value = a == empty_area() ? "" : std::to_string(area_population(a, year) + (a == revised_area ? 37 : 0));
            w.row({std::string(TOTAL_POPULATION_UID), std::to_string(year), t.units[a].id, std::string(DEFAULT_COMBO_UID),
                   std::string(DEFAULT_COMBO_UID), value, "lm_admin", when, "", "false", "false"});
        }
    // After the total rows: the other population bands, one row a facility
    // and band, as the population fetch exports them (the district tool's
    // denominators sum them by district and health area). The area with no
    // figure anywhere has none here either; the empty one stays empty.
    const auto& cat = catalogue();
    for (int d : districts)
        for (int a : areas_of_district(d)) {
            if (a == missing_area()) continue;
            for (int fi : t.facilities_of_district[static_cast<std::size_t>(d)]) {
                const OrgUnit& f = t.units[static_cast<std::size_t>(fi)];
                if (f.health_area != a) continue;
                for (const Element& el : cat.elements) {
                    if (el.family->dataset != "population" || el.uid == TOTAL_POPULATION_UID) continue;
                    const double v = catchment(f, year) * el.family->lines[el.line].rate / 1000.0 *
                                     (revised_bands ? revised_share(el.name) : 1.0);
                    const std::string value = a == empty_area() ? "" : std::to_string(static_cast<long>(v + 0.5));
                    w.row({el.uid, std::to_string(year), f.id, cat.combos[el.combos[0]].uid, std::string(DEFAULT_COMBO_UID),
                           value, "lm_admin", when, "", "false", "false"});
                }
            }
        }
    w.flush();
    return text;
}

void dated(const fs::path& file, int y, unsigned m, unsigned d) {
    namespace ch = std::chrono;
    const ch::sys_days when{ch::year{y} / ch::month{m} / ch::day{d}};
    const ch::sys_seconds at = ch::time_point_cast<ch::seconds>(when) + ch::hours(9);
    fs::last_write_time(file, ch::time_point_cast<fs::file_time_type::duration>(ch::file_clock::from_sys(at)));
}

}  // namespace

void date_population_export(const fs::path& file, int year) {
    dated(file, year, 1, year == 2026 ? POPULATION_2026_FETCH_DAY : 20);
}

std::vector<std::string> write_district_population(const fs::path& district_home) {
    const fs::path dir = district_home / "_metadata";
    fs::create_directories(dir);
    std::vector<int> all, in_2026;
    for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i) {
        all.push_back(static_cast<int>(i));
        if (!absent_in_2026(static_cast<int>(i))) in_2026.push_back(static_cast<int>(i));
    }
    const int dunor = known_district("Dunor");
    std::vector<std::string> names;
    auto put = [&](const std::string& name, const std::string& bytes, int y, unsigned m, unsigned d) {
        base::write_file_atomic(dir / name, bytes);
        dated(dir / name, y, m, d);
        names.push_back(name);
    };
    // The years before the fetch range, which the multi-year views read.
    for (int year = HISTORY_FIRST_MONTH / 100; year <= HISTORY_LAST_MONTH / 100; ++year)
        put("POPULATION_" + std::to_string(year) + "_LM.csv", file_text(year, all, -1), year, 1, 20);
    put("POPULATION_2025_LM.csv", file_text(2025, all, -1), 2025, 1, 20);
    put("POPULATION_2026_LM.csv", "\xEF\xBB\xBF" + file_text(2026, in_2026, -1), 2026, 1, POPULATION_2026_FETCH_DAY);
    put("POPULATION_2026_Dunor.csv", file_text(2026, {dunor}, areas_of_district(dunor)[0], true), 2026, 3, 2);
    return names;
}

namespace {

// The CIS population elements after the total, with their share of it in
// per mille (the population dataset's rates, the girls of nine, the cohort
// HPV is given to, included; the 12-59 month band and the girls' 10-14 band,
// which the dataset does not carry, from the same census). The dataset holds
// no boys of nine, so neither does the extract.
constexpr std::pair<std::string_view, double> CIS_BANDS[] = {
    {"Population_LiveBirths (Naissance vivante)", 40.5},
    {"Population_0-11 mois", 37.8},
    {"Population_enfants 12-23 mois", 36.0},
    {"Population_enfants 12-59 mois", 134.2},
    {"Population_enfants 0-59 mois", 172.0},
    {"Population_Femmes enceintes attendues", 42.0},
    {"Population_Adolescents 10-14 ans Feminin", 55.0},
    {"Population_Filles de 9 ans", 13.5},
};
constexpr std::string_view CIS_TOTAL = "Population_Totale (les deux sexe)";

// A record's figures, element by element, rounded from its total.
nlohmann::ordered_json cis_record(long total) {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record[std::string(CIS_TOTAL)] = total;
    for (const auto& [element, rate] : CIS_BANDS)
        record[std::string(element)] = static_cast<long>(static_cast<double>(total) * rate / 1000.0 + 0.5);
    return record;
}

// Adds a record's figures into a running total of the same elements.
void add_record(nlohmann::ordered_json& into, const nlohmann::ordered_json& record) {
    for (const auto& [element, value] : record.items())
        into[element] = (into.contains(element) ? into[element].get<long>() : 0L) + value.get<long>();
}

}  // namespace

std::string cis_population_text(int year) {
    const auto& t = tree();
    // The regional roll-up comes first, as the CIS exports it; readers sum
    // the districts and skip it.
    nlohmann::ordered_json region = nlohmann::ordered_json::object();
    nlohmann::ordered_json districts = nlohmann::ordered_json::object();
    for (std::size_t d = 0; d < ref::DISTRICTS.size(); ++d) {
        nlohmann::ordered_json areas = nlohmann::ordered_json::object();
        nlohmann::ordered_json district = nlohmann::ordered_json::object();
        for (int a : areas_of_district(static_cast<int>(d))) {
            if (a == missing_area()) continue;
            const long figure = static_cast<long>(area_population(a, year) * 0.97 + 0.5);
            nlohmann::ordered_json record = cis_record(figure);
            add_record(district, record);
            areas[t.units[a].name] = std::move(record);
        }
        add_record(region, district);
        district["_health_areas"] = std::move(areas);
        districts[std::string(ref::DISTRICTS[d].name)] = std::move(district);
    }
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    doc["REGION"] = std::move(region);
    for (auto& [name, district] : districts.items()) doc[name] = std::move(district);
    return doc.dump(1) + "\n";
}

}  // namespace corvane::sample
