#include "legacy/halvern/read/parse.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/ordered_map.hpp"
#include "base/json_write.hpp"
#include "base/text_forms.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"

namespace corvane::legacy::halvern::parse {

namespace fs = std::filesystem;

Metadata load_metadata() {
    const fs::path meta = apppaths::META();
    Metadata m;
    m.elements = load_elements(meta);
    m.combos = load_combos(meta);
    m.tree = load_tree(meta);
    return m;
}

bool contact_type(std::string_view element_name) {
    static const base::Regex pattern(R"([Tt][ée]l[ée]phone|Responsable|\bE[- ]?mail\b|\bAdresse\b)",
                                     base::Regex::IGNORECASE);
    return pattern.contains(element_name);
}

namespace {

// The sum of the values in order with Neumaier's compensation, as the
// scripting tools' sum() of floats gives it.
double compensated_sum(const std::vector<double>& values) {
    double sum = 0.0, c = 0.0;
    for (double x : values) {
        const double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x)) c += (sum - t) + x;
        else c += (x - t) + sum;
        sum = t;
    }
    if (c != 0.0 && std::isfinite(c)) sum += c;
    return sum;
}

double round2(double x) { return base::round_half_even(x, 2); }

// One grouping key's reporting units and their running sums, units in the
// order first met.
struct Group {
    std::string district, element_id, combo_id, data_period;
    std::vector<std::pair<std::size_t, double>> units;  // unit name index, sum
};

struct Entry {
    std::string element, category;
    const Group* group = nullptr;
    double total = 0;
    std::vector<std::pair<std::string_view, double>> facilities;  // names in order, unit sums
};

struct Columns {
    int dataelement = -1, categoryoptioncombo = -1, period = -1, orgunit = -1, value = -1, deleted = -1;
};

std::vector<fs::path> inputs_of(std::string_view period) {
    const fs::path folder = apppaths::ROOT() / base::path_from(period);
    const std::string p(period);
    std::vector<fs::path> files = list_matching(folder, "LM_" + p + "_", ".csv");
    for (fs::path& f : list_matching(folder, "LMWK_" + p + "_", ".csv")) files.push_back(std::move(f));
    return files;
}

// The head every document begins with, its indicators' list opened.
void begin_document(base::DataTreeWriter& w, std::string_view period, std::string_view orgunit, std::string_view level,
                    const std::string& generated, std::size_t indicators) {
    w.begin_object();
    w.key("period");
    w.text(period);
    w.key("orgunit");
    w.text(orgunit);
    w.key("level");
    w.text(level);
    w.key("generated");
    w.text(generated);
    w.key("indicator_count");
    w.count(indicators);
    w.key("indicators");
    w.begin_array();
}

// A breakdown map of names in order and their sums, rounded.
void write_breakdown(base::DataTreeWriter& w, const std::vector<std::pair<std::string_view, double>>& parts) {
    w.begin_object();
    for (const auto& [name, sum] : parts) {
        w.key(name);
        w.number(round2(sum));
    }
    w.end();
}

// The documents are rebuilt from the exports whenever they are missing:
// replaced whole, without waiting for the disk.
void write_document(const fs::path& path, const std::string& text) { base::write_file_replacing(path, text); }

// A value cell as a number: the plain forms DHIS2 writes straight through
// the standard reader, any other (blanks around it, a sign) the way the
// general reader takes it.
bool value_of(std::string_view cell, double& out) {
    if (!cell.empty() && cell.front() != '+' && cell.front() != ' ') {
        const auto r = std::from_chars(cell.data(), cell.data() + cell.size(), out, std::chars_format::general);
        if (r.ec == std::errc() && r.ptr == cell.data() + cell.size()) return true;
    }
    return base::parse_double(cell, out);
}

}  // namespace

void aggregate(std::string_view period, std::ostream& out) {
    const Metadata meta = load_metadata();
    const std::vector<fs::path> files = inputs_of(period);
    const fs::path month_dir = apppaths::ROOT() / base::path_from(period);
    if (files.empty()) throw Stop("No CSV files found in " + base::path_text(month_dir));

    std::vector<std::string> unit_names;
    base::TextMap<std::size_t> unit_index;
    struct UnitSeen {
        std::optional<std::string> district;
        std::size_t unit = 0;
        std::size_t district_groups = 0;  // its district's place in groups_of
    };
    base::TextMap<UnitSeen> units_seen;
    std::vector<Group> groups;
    // Each district's groups by (element, combination, period): an export
    // holds one district, whose index stays in the processor's cache.
    std::vector<base::TextMap<std::size_t>> groups_of;
    base::TextMap<std::size_t> district_groups;
    const auto unit_seen = [&](std::string_view ou) -> const UnitSeen& {
        auto seen = units_seen.find(ou);
        if (seen != units_seen.end()) return seen->second;
        UnitSeen info;
        info.district = district_of(ou, meta.tree);
        if (info.district) {
            const OrgUnit& org_unit = meta.tree.find(ou)->second;
            const std::string_view unit_name = org_unit.name ? std::string_view(*org_unit.name) : ou;
            if (auto it = unit_index.find(unit_name); it != unit_index.end()) {
                info.unit = it->second;
            } else {
                info.unit = unit_names.size();
                unit_names.emplace_back(unit_name);
                unit_index.emplace(std::string(unit_name), info.unit);
            }
            const auto [slot, added] = district_groups.try_emplace(*info.district, groups_of.size());
            if (added) groups_of.emplace_back();
            info.district_groups = slot->second;
        }
        return units_seen.emplace(std::string(ou), std::move(info)).first->second;
    };
    std::string key, last_ou;
    const UnitSeen* unit = nullptr;  // of last_ou
    long long numeric = 0, non_numeric = 0;

    for (const fs::path& file : files) {
        const std::string text = base::read_file(file);
        const std::string name = file_name(file);
        if (!base::is_valid_utf8(text)) throw base::ValueError(name + ": not UTF-8");
        base::CsvReader reader(text, name);
        if (!reader.next()) continue;
        Columns col;
        for (std::size_t i = 0; i < reader.size(); ++i) {
            const auto h = reader[i];
            const int at = static_cast<int>(i);
            if (h == "dataelement") col.dataelement = at;
            else if (h == "categoryoptioncombo") col.categoryoptioncombo = at;
            else if (h == "period") col.period = at;
            else if (h == "orgunit") col.orgunit = at;
            else if (h == "value") col.value = at;
            else if (h == "deleted") col.deleted = at;
        }
        const auto cell = [&](int at) -> std::optional<std::string_view> {
            if (at < 0 || static_cast<std::size_t>(at) >= reader.size()) return std::nullopt;
            return reader[static_cast<std::size_t>(at)];
        };
        const auto needed = [&](int at, const char* column) -> std::string_view {
            if (at < 0) throw base::ValueError(name + ": no column '" + column + "'");
            return cell(at).value_or(std::string_view{});
        };
        while (reader.next()) {
            if (reader.size() == 0) continue;
            if (cell(col.deleted) == std::optional<std::string_view>("true")) continue;
            if (col.value < 0) throw base::ValueError(name + ": no column 'value'");
            double value = 0;
            const auto v = cell(col.value);
            if (!v || !value_of(*v, value)) {
                ++non_numeric;
                continue;
            }
            const std::string_view ou = needed(col.orgunit, "orgunit");
            // The walk and the unit's name, once for each org unit of the
            // month; an export lists a unit's values together.
            if (unit == nullptr || ou != last_ou) {
                last_ou.assign(ou);
                unit = &unit_seen(ou);
            }
            if (!unit->district) continue;
            const std::string& district = *unit->district;
            const std::size_t u = unit->unit;
            const std::string_view de = needed(col.dataelement, "dataelement");
            const std::string_view coc = needed(col.categoryoptioncombo, "categoryoptioncombo");
            const std::string_view pe = needed(col.period, "period");
            key.clear();
            for (std::string_view part : {de, coc, pe}) {
                key.append(part);
                key.push_back('\x1f');
            }
            std::size_t g;
            base::TextMap<std::size_t>& group_index = groups_of[unit->district_groups];
            if (auto it = group_index.find(key); it != group_index.end()) {
                g = it->second;
            } else {
                g = groups.size();
                groups.push_back({district, std::string(de), std::string(coc), std::string(pe), {}});
                group_index.emplace(key, g);
            }
            auto& units = groups[g].units;
            auto held = std::find_if(units.begin(), units.end(), [u](const auto& p) { return p.first == u; });
            if (held == units.end()) units.emplace_back(u, value);
            else held->second += value;
            ++numeric;
        }
    }

    // Each unit's place in code-point order of the names, by which a
    // group's units are listed.
    std::vector<std::size_t> by_name(unit_names.size()), rank(unit_names.size());
    std::iota(by_name.begin(), by_name.end(), std::size_t{0});
    std::sort(by_name.begin(), by_name.end(), [&](std::size_t a, std::size_t b) { return unit_names[a] < unit_names[b]; });
    for (std::size_t r = 0; r < by_name.size(); ++r) rank[by_name[r]] = r;

    // District entries, districts in first-seen order.
    base::OrderedMap<std::vector<Entry>> by_district;
    for (Group& g : groups) {
        const std::string* element = meta.elements.count(g.element_id) ? &meta.elements.find(g.element_id)->second : nullptr;
        const std::string* combo = meta.combos.count(g.combo_id) ? &meta.combos.find(g.combo_id)->second : nullptr;
        Entry e;
        e.element = element ? *element : g.element_id;
        e.category = combo ? *combo : g.combo_id;
        e.group = &g;
        if (contact_type(e.element)) {
            double best = g.units.front().second;
            for (const auto& [u, sum] : g.units)
                if (sum > best) best = sum;
            e.total = best;
        } else {
            std::vector<double> sums;
            sums.reserve(g.units.size());
            for (const auto& [u, sum] : g.units) sums.push_back(sum);
            e.total = round2(compensated_sum(sums));
        }
        // Once summed in the order they came, the units are listed by name.
        std::sort(g.units.begin(), g.units.end(), [&](const auto& a, const auto& b) { return rank[a.first] < rank[b.first]; });
        e.facilities.reserve(g.units.size());
        for (const auto& [u, sum] : g.units) e.facilities.emplace_back(unit_names[u], sum);
        std::vector<Entry>* list = by_district.find(g.district);
        if (!list) list = &by_district.set(g.district, {});
        list->push_back(std::move(e));
    }

    const fs::path out_folder = month_dir / "out";
    open_document_set(out_folder);
    const std::string generated = local_stamp();
    const auto by_triple = [](const Entry& a, const Entry& b) {
        if (a.element != b.element) return a.element < b.element;
        if (a.category != b.category) return a.category < b.category;
        return a.group->data_period < b.group->data_period;
    };

    struct RegionSum {
        std::string element, category, data_period;
        double total = 0;
        base::OrderedMap<double> districts;
    };
    std::vector<RegionSum> region;
    base::TextMap<std::size_t> region_index;
    std::size_t written = 0;
    std::string text;
    for (std::size_t d = 0; d < by_district.size(); ++d) {
        const std::string& district = by_district[d].first;
        std::vector<Entry>& entries = *by_district.find(district);
        std::stable_sort(entries.begin(), entries.end(), by_triple);
        text.clear();
        base::DataTreeWriter w(text);
        begin_document(w, period, district, "district", generated, entries.size());
        for (const Entry& e : entries) {
            w.begin_object();
            w.key("element");
            w.text(e.element);
            w.key("element_id");
            w.text(e.group->element_id);
            w.key("category");
            w.text(e.category);
            w.key("data_period");
            w.text(e.group->data_period);
            w.key("total");
            w.number(e.total);
            w.key("facilities_reporting");
            w.count(e.facilities.size());
            w.key("facilities");
            write_breakdown(w, e.facilities);
            w.end();
        }
        w.end();
        w.end();
        write_document(out_folder / base::path_from(district_document_name(district)), text);
        ++written;
        for (const Entry& e : entries) {
            const std::string& data_period = e.group->data_period;
            key = e.element + '\x1f' + e.category + '\x1f' + data_period;
            std::size_t r;
            if (auto it = region_index.find(key); it != region_index.end()) {
                r = it->second;
            } else {
                r = region.size();
                region.push_back({e.element, e.category, data_period, 0.0, {}});
                region_index.emplace(key, r);
            }
            region[r].total += e.total;
            region[r].districts.set(district, e.total);
        }
    }

    std::stable_sort(region.begin(), region.end(), [](const RegionSum& a, const RegionSum& b) {
        if (a.element != b.element) return a.element < b.element;
        if (a.category != b.category) return a.category < b.category;
        return a.data_period < b.data_period;
    });
    text.clear();
    base::DataTreeWriter w(text);
    begin_document(w, period, REGION_NAME, "region", generated, region.size());
    for (const RegionSum& r : region) {
        std::vector<std::pair<std::string_view, double>> districts;
        for (const auto& [name, v] : r.districts) districts.emplace_back(name, v);
        std::sort(districts.begin(), districts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        w.begin_object();
        w.key("element");
        w.text(r.element);
        w.key("category");
        w.text(r.category);
        w.key("data_period");
        w.text(r.data_period);
        w.key("total");
        w.number(round2(r.total));
        w.key("districts_reporting");
        w.count(districts.size());
        w.key("districts");
        write_breakdown(w, districts);
        w.end();
    }
    w.end();
    w.end();
    write_document(out_folder / "REGION.json", text);
    close_document_set(out_folder);

    out << "parsed " << numeric << " numeric values from " << files.size() << " files (" << non_numeric
        << " non-numeric skipped)\n"
        << "districts written: " << written << ", region indicators: " << region.size() << "\n"
        << "output: " << base::path_text(out_folder) << "\n";
}

void aggregate(std::string_view period) {
    aggregate(period, std::cout);
    std::cout.flush();
}

}  // namespace corvane::legacy::halvern::parse
