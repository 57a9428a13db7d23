/*
 * Turns a year's population exports into one JSON document of whole-number totals. main loads the
 * element names and the org-unit tree, reads the exports newest first and adds a row's figure to
 * its district, to REGION and, where the unit has one, to its health area. Sums stay doubles until
 * the document is built, so a total is rounded once. Writing comes after all rows are read and all
 * totals converted, so a failure before then leaves an earlier file as it was. needs_build is a
 * separate check: main rebuilds whenever it is called.
 */
#include "legacy/halvern/read/denominators.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/ordered_map.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/metadata.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/value_keys.hpp"

namespace corvane::legacy::halvern::denominators {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::vector<fs::path> population_files(std::string_view year) {
    std::vector<fs::path> files = list_matching(apppaths::META(), "POPULATION_" + std::string(year) + "_", ".csv");
    std::vector<std::pair<fs::file_time_type, std::size_t>> order;
    // The times are read once, ahead of the sort, so the comparison works on fixed values. A file
    // that disappears after the listing makes last_write_time throw.
    for (std::size_t i = 0; i < files.size(); ++i) order.emplace_back(fs::last_write_time(files[i]), i);
    // Newest first; the listing's code-point order among equal times.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> out;
    for (const auto& [time, i] : order) out.push_back(files[i]);
    return out;
}

fs::path denominators_file(std::string_view year) {
    return apppaths::META() / base::path_from("denominators_" + std::string(year) + ".json");
}

bool needs_build(std::string_view year) {
    const std::vector<fs::path> files = population_files(year);
    if (files.empty()) return false;
    const fs::path built = denominators_file(year);
    std::error_code ec;
    if (!fs::exists(built, ec)) return true;
    const auto built_at = fs::last_write_time(built);
    // The list is newest first, so its front decides alone: when that export is not newer than the
    // built file, no other is. Equal times mean no build.
    return fs::last_write_time(files.front()) > built_at;
}

void check_population_figure(double value, std::string_view cell, std::string_view file, std::size_t line) {
    // A head count below zero is a typing or export fault; added in, it
    // would take people away from a district's total.
    if (value < 0)
        throw base::ValueError(std::string(file) + ", line " + std::to_string(line) +
                               ": a negative population figure (" + base::strip(cell) + ")");
}

namespace {

using Sums = base::OrderedMap<double>;

long long whole(double sum, const std::string& what) {
    if (!std::isfinite(sum)) throw base::ValueError("the total of " + what + " is not a number");
    // An exact half goes to the even neighbour: 2.5 becomes 2, 3.5 becomes 4.
    return static_cast<long long>(base::round_half_even(sum, 0));
}

Json totals_of(const Sums& sums, const std::string& where) {
    Json out = Json::object();
    for (const auto& [element, sum] : sums) out[element] = whole(sum, element + " in " + where);
    return out;
}

void add(base::OrderedMap<Sums>& map, const std::string& key, const std::string& element, double value) {
    Sums* sums = map.find(key);
    if (!sums) sums = &map.set(key, {});
    // An entry is created by its first figure, which keeps an element without one out of the file.
    // Adding that figure to 0.0 turns a -0 into 0.
    if (double* held = sums->find(element)) *held += value;
    else sums->set(element, 0.0 + value);
}

}  // namespace

void main(std::string_view year, std::ostream& out) {
    const fs::path meta = apppaths::META();
    const NameCatalogue elements = load_elements(meta);
    const OrgTree tree = load_tree(meta);

    base::OrderedMap<Sums> districts;  // "REGION" among them
    // The exports each district's figures came from, newest first: a report
    // names them, as a newer one-district export may stand in for the
    // region's.
    base::OrderedMap<std::vector<std::string>> sources;
    base::OrderedMap<base::OrderedMap<Sums>> areas;
    // The (element, org unit) pairs of the newer exports already read.
    std::set<std::pair<std::string, std::string>> taken;
    // Inside the export that gives a pair, a value it repeats counts once.
    CountedKeys counted;
    for (const fs::path& file : population_files(year)) {
        const std::string name = file_name(file);
        const std::string bytes = base::read_file(file);
        if (!base::is_valid_utf8(bytes)) throw base::ValueError(name + ": not UTF-8");
        // A spreadsheet that saved the export put a byte-order mark first;
        // left in, it would hide the first column's name.
        const std::string_view text = base::strip_bom(bytes);
        base::CsvReader reader(text, name);
        if (!reader.next()) continue;
        // -1 marks a column the header lacks. Of two columns with one name, the later wins.
        int de = -1, ou = -1, va = -1, del = -1, pe = -1, coc = -1, aoc = -1;
        for (std::size_t i = 0; i < reader.size(); ++i) {
            const auto h = reader[i];
            const int at = static_cast<int>(i);
            if (h == "dataelement") de = at;
            else if (h == "orgunit") ou = at;
            else if (h == "value") va = at;
            else if (h == "deleted") del = at;
            else if (h == "period") pe = at;
            else if (h == "categoryoptioncombo") coc = at;
            else if (h == "attributeoptioncombo") aoc = at;
        }
        const auto cell = [&](int at) -> std::optional<std::string_view> {
            if (at < 0 || static_cast<std::size_t>(at) >= reader.size()) return std::nullopt;
            return reader[static_cast<std::size_t>(at)];
        };
        // A missing column is an error once a row asks for it; a row too short to reach an
        // existing column gives the empty text.
        const auto needed = [&](int at, const char* column) {
            if (at < 0) throw base::ValueError(name + ": no column '" + column + "'");
            return std::string(cell(at).value_or(std::string_view{}));
        };
        // Kept apart from `taken` until the export is finished, so that further rows of a pair
        // still add up. If the newest export has 100 and 50 for a pair under two periods, the pair
        // gives 150, and an older export's 140 for it is passed over.
        std::set<std::pair<std::string, std::string>> held_here;
        while (reader.next()) {
            if (reader.size() == 0) continue;
            if (cell(del) == std::optional<std::string_view>("true")) continue;
            if (va < 0) throw base::ValueError(name + ": no column 'value'");
            double value = 0;
            const auto v = cell(va);
            // A cell that is no number leaves its pair unclaimed, so an older export may still
            // supply the figure.
            if (!v || !base::parse_double(*v, value)) continue;
            // Checked before the district and `taken` tests: a negative figure stops the build
            // even for a unit outside every district or a pair a newer export already gave.
            check_population_figure(value, *v, name, reader.record_number());
            const std::string unit = needed(ou, "orgunit");
            const auto district = ancestor_of(unit, tree, 3);
            if (!district) continue;
            const std::string element_id = needed(de, "dataelement");
            std::pair<std::string, std::string> pair{element_id, unit};
            if (taken.count(pair)) continue;
            const ValueKey key{element_id, cell(pe).value_or(""), unit, cell(coc).value_or(""), cell(aoc).value_or("")};
            // A key holds its element and unit, so one counted in a newer export has already been
            // dropped by the `taken` test; what is refused here is a repeat within the same
            // export.
            if (!counted.first(key)) continue;
            held_here.insert(std::move(pair));
            auto known = elements.find(element_id);
            // An id the catalogue lacks stands as its own name. Ids that share a name are summed
            // into one total.
            const std::string& element = known == elements.end() ? element_id : known->second;
            add(districts, *district, element, value);
            add(districts, "REGION", element, value);
            for (const std::string& key : {*district, std::string("REGION")}) {
                std::vector<std::string>* held = sources.find(key);
                if (!held) held = &sources.set(key, {});
                if (std::find(held->begin(), held->end(), name) == held->end()) held->push_back(name);
            }
            // A unit without an ancestor at level 4, such as the district itself, counts for the
            // district and the region alone, so the health areas may add up to less than their
            // district.
            const auto area = ancestor_of(unit, tree, 4);
            if (area && !area->empty()) {
                base::OrderedMap<Sums>* of_district = areas.find(*district);
                if (!of_district) of_district = &areas.set(*district, {});
                add(*of_district, *area, element, value);
            }
        }
        taken.insert(held_here.begin(), held_here.end());
    }
    // A counted row fills both its district and REGION, so past this check the REGION entry
    // exists; the summary below dereferences it without a test.
    if (districts.empty())
        throw base::ValueError("no population figure in the exports POPULATION_" + std::string(year) + "_*.csv");

    Json doc = Json::object();
    for (const auto& [key, sums] : districts) doc[key] = totals_of(sums, key);
    for (const auto& [district, of_district] : areas) {
        Json health_areas = Json::object();
        for (const auto& [area, sums] : of_district) health_areas[area] = totals_of(sums, area);
        // The district's object is already in `doc`, since a figure is added to the district
        // before its area. The areas therefore follow its element totals, and its sources come
        // last.
        doc[district]["_health_areas"] = std::move(health_areas);
    }
    for (const auto& [key, names] : sources) doc[key][std::string(SOURCES)] = names;
    const fs::path file = denominators_file(year);
    clear_abandoned_temporaries(file.parent_path());
    base::write_file_atomic(file, base::data_tree_json(doc));

    out << "denominators for " << districts.size() - 1 << " districts + REGION -> " << base::path_text(file) << "\n";
    out << "region total population: ";
    // Null when no counted element bears this exact name; the build still succeeds and the summary
    // says None.
    const double* total = districts.find("REGION")->find(TOTAL_POPULATION);
    if (total) out << whole(*total, "the region's population") << "\n";
    else out << "None\n";
}

void main(std::string_view year) {
    main(year, std::cout);
    std::cout.flush();
}

}  // namespace corvane::legacy::halvern::denominators
