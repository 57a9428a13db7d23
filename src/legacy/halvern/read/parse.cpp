// One month of data-value exports into the month's indicator documents
// (parse.hpp names the files read and written). What the exports become:
//
//  1. A row counts when it is not deleted, its value reads as a number, its
//     org unit lies in a district of the tree and its key (element, period,
//     org unit, category and attribute option combinations) has not counted
//     yet. DHIS2 holds one value per key, so a value exported twice, in one
//     file or in two, is one value; met again with another value, the key
//     keeps the first (CountedKeys, the rule of every reader of exports).
//     A row whose value is blank or no number is counted as skipped (a
//     blank one listed as a cell left blank, BLANK_CELLS); a unit
//     outside every district and a repeated key are passed over. A value
//     that is text no number reads ("12abc"), not finite (inf, nan, 1e400)
//     or so large that the report's sums and
//     rates of it could not stay finite (LARGEST_VALUE) is no number either;
//     such a cell of a district's unit, unless its key counts another value,
//     is named on a "[warn]" line and listed in the district's document
//     (NO_NUMBER_CELLS), so that the report says which figure lacks it. A
//     value -0 is 0.
//  2. A counted value is added to its district's indicator (element id,
//     category option combination id and data period, as exported) and,
//     inside it, to its reporting unit's sum. A reporting unit is the org
//     unit's name (its id when it has none): two units of one name share a
//     sum; a district is its name likewise. Districts, indicators and units
//     are kept in the order first met; values add in the order read (the
//     files as listed, each file's rows in order).
//  3. An indicator's total is the sum of its units' sums, compensated
//     (Neumaier) and added in the order the units were first met, rounded to
//     two decimals, an exact half to even. For a contact field
//     (contact_type) it is the largest unit sum instead, not rounded.
//  4. A district's document lists its indicators by element name, then
//     category name (the catalogue's names, else the ids), then data period,
//     in code-point order, equal ones in the order first met; each with its
//     units in code-point order of their names, their sums rounded to two
//     decimals.
//  5. The region's document has one indicator per (element name, category
//     name, data period), in the same order. Its total is the districts'
//     totals added in the order of the districts and of their documents,
//     rounded once at the end; its breakdown is each district's total
//     (rounded), districts by name. Where one district has two indicators of
//     the same names, both count in the total and the later one stands in
//     the breakdown.
//
// aggregate() below applies the rules in that order; the pieces follow it.
#include "legacy/halvern/read/parse.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <iostream>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/ordered_map.hpp"
#include "base/regex.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/value_keys.hpp"

namespace corvane::legacy::halvern::parse {

namespace fs = std::filesystem;

namespace {

// ---- what each rule makes

// The three coordinates of an indicator: element, category option
// combination and data period. Ids, as exported, in a district's sums;
// names in the region's.
struct IndicatorKey {
    std::string element, category, period;
};

// A reporting unit's running sum inside one indicator; the unit is its
// name's index in MonthSums::unit_names.
struct UnitSum {
    std::size_t unit;
    double sum;
};

// Rule 2: each district's indicators and their units' sums.
struct IndicatorSums {
    IndicatorKey ids;
    std::vector<UnitSum> units;  // in the order first met
    CountedKeys::Line line = 0;  // its values' keys' element, category and period
};
struct DistrictSums {
    std::string name;
    std::vector<IndicatorSums> indicators;  // in the order first met
};
// Rule 1: a cell of a district's unit that held no number, as exported.
struct NoNumberCell {
    std::size_t district = 0, unit = 0;
    IndicatorKey ids;
    std::string value;
};
struct MonthSums {
    std::vector<std::string> unit_names;  // each once, in the order first met
    std::vector<DistrictSums> districts;  // in the order first met
    std::vector<NoNumberCell> no_numbers;  // in the order read, each key once
    std::vector<NoNumberCell> blanks;      // the cells exported blank, likewise
    long long counted = 0, skipped = 0;
};

// Rules 3 and 4: a district's document.
struct DistrictIndicator {
    std::string element, element_id, category, period;
    double total = 0;
    std::vector<UnitSum> units;  // in code-point order of their names
};
// A cell that held no number, named as the document names its lines.
struct NamedCell {
    std::string unit, element, element_id, category, period, value;
};
struct DistrictDocument {
    std::string name;
    std::vector<DistrictIndicator> indicators;  // in the document's order
    std::vector<NamedCell> no_numbers;          // in the order read
    std::vector<NamedCell> blanks;              // in the order read
};

// Rule 5: an indicator of the region's document.
struct RegionIndicator {
    IndicatorKey names;
    double total = 0;                    // not rounded
    base::OrderedMap<double> districts;  // district -> its total
};

std::vector<fs::path> inputs_of(std::string_view period);
MonthSums sum_exports(const std::vector<fs::path>& files, const OrgTree& tree);
std::vector<DistrictDocument> district_documents(MonthSums& month, const Metadata& meta);
std::vector<RegionIndicator> region_indicators(const std::vector<DistrictDocument>& districts);
std::string district_json(const DistrictDocument& district, const std::vector<std::string>& unit_names,
                          std::string_view period, const std::string& generated);
std::string region_json(const std::vector<RegionIndicator>& region, const std::vector<DistrictDocument>& districts,
                        std::string_view period, const std::string& generated);
void write_document(const fs::path& path, const std::string& text);

}  // namespace

void aggregate(std::string_view period, std::ostream& out) {
    const Metadata meta = load_metadata();
    const std::vector<fs::path> files = inputs_of(period);
    const fs::path month_dir = apppaths::ROOT() / base::path_from(period);
    if (files.empty()) throw Stop("No CSV files found in " + base::path_text(month_dir));

    MonthSums month = sum_exports(files, meta.tree);                                  // rules 1 and 2
    const std::vector<DistrictDocument> districts = district_documents(month, meta);  // rules 3 and 4

    // Nothing is written before every export has been read.
    const fs::path out_folder = month_dir / "out";
    open_document_set(out_folder);
    const std::string generated = local_stamp();
    for (const DistrictDocument& district : districts)
        write_document(out_folder / base::path_from(district_document_name(district.name)),
                       district_json(district, month.unit_names, period, generated));
    const std::vector<RegionIndicator> region = region_indicators(districts);  // rule 5
    write_document(out_folder / "REGION.json", region_json(region, districts, period, generated));
    close_document_set(out_folder);

    for (const DistrictDocument& district : districts)
        for (const NamedCell& cell : district.no_numbers)
            out << "[warn] " << period << ": " << base::quote_text(cell.value) << " is no number \u2014 left out of "
                << district.name << ", " << cell.unit << ", " << cell.element << " (" << cell.category << "), "
                << cell.period << "\n";
    out << "parsed " << month.counted << " numeric values from " << files.size() << " files (" << month.skipped
        << " non-numeric skipped)\n"
        << "districts written: " << districts.size() << ", region indicators: " << region.size() << "\n"
        << "output: " << base::path_text(out_folder) << "\n";
}

void aggregate(std::string_view period) {
    aggregate(period, std::cout);
    std::cout.flush();
}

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

std::vector<fs::path> inputs_of(std::string_view period) {
    const fs::path folder = apppaths::ROOT() / base::path_from(period);
    const std::string p(period);
    std::vector<fs::path> files = list_matching(folder, "LM_" + p + "_", ".csv");
    for (fs::path& f : list_matching(folder, "LMWK_" + p + "_", ".csv")) files.push_back(std::move(f));
    return files;
}

// ---- rules 1 and 2: the exports summed

// An indicator's coordinates looked up without copying them.
struct KeyView {
    std::string_view element, category, period;
    KeyView(std::string_view e, std::string_view c, std::string_view p) : element(e), category(c), period(p) {}
    KeyView(const IndicatorKey& k) : element(k.element), category(k.category), period(k.period) {}
};
// The element's hash with each further part's mixed in.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(KeyView k) const {
        const std::hash<std::string_view> h;
        std::size_t seed = h(k.element);
        for (std::string_view part : {k.category, k.period})
            seed ^= h(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(KeyView a, KeyView b) const {
        return a.element == b.element && a.category == b.category && a.period == b.period;
    }
};
// Positions by an indicator's coordinates.
using KeyIndex = std::unordered_map<IndicatorKey, std::size_t, KeyHash, KeyEqual>;

// Where an org unit's values go: its district among the month's and its
// reporting unit; no district for a unit outside every district.
struct UnitPlace {
    std::optional<std::size_t> district;
    std::size_t unit = 0;
};

// The month's sums as the rows arrive, with the indexes that find a
// district, an indicator and a unit again.
class Summing {
public:
    explicit Summing(const OrgTree& tree) : tree_(tree) {}

    // The place of an org unit; the walk up the tree once for each unit of
    // the month.
    const UnitPlace& place_of(std::string_view ou) {
        if (auto seen = places_.find(ou); seen != places_.end()) return seen->second;
        UnitPlace place;
        if (const std::optional<std::string> district = district_of(ou, tree_)) {
            const OrgUnit& org_unit = tree_.find(ou)->second;
            place.unit = unit_index(org_unit.name ? std::string_view(*org_unit.name) : ou);
            place.district = district_index(*district);
        }
        return places_.emplace(std::string(ou), place).first->second;
    }

    // Rule 2: the value into its district's indicator and its unit's sum;
    // false, and nothing added, when its key (the indicator's, at the org
    // unit, under the attribute combination) has counted already (rule 1).
    bool add(const UnitPlace& place, KeyView ids, std::string_view org_unit, std::string_view attribute,
             double value) {
        DistrictSums& district = month_.districts[*place.district];
        KeyIndex& position = positions_[*place.district];
        std::size_t at;
        if (auto it = position.find(ids); it != position.end()) {
            at = it->second;
        } else {
            at = district.indicators.size();
            IndicatorKey key{std::string(ids.element), std::string(ids.category), std::string(ids.period)};
            position.emplace(key, at);
            district.indicators.push_back({std::move(key), {}, counted_.line(ids.element, ids.category, ids.period)});
        }
        if (!counted_.first(district.indicators[at].line, org_unit, attribute)) return false;
        std::vector<UnitSum>& units = district.indicators[at].units;
        auto held = std::find_if(units.begin(), units.end(), [&](const UnitSum& u) { return u.unit == place.unit; });
        if (held == units.end()) units.push_back({place.unit, value});
        else held->sum += value;
        return true;
    }

    // Rule 1: a cell of the unit that held no number; listed once the
    // exports are read, unless its key counts a value after all.
    void no_number(const UnitPlace& place, KeyView ids, std::string_view org_unit, std::string_view attribute,
                   std::string_view value) {
        NoNumberCell cell{*place.district, place.unit,
                          IndicatorKey{std::string(ids.element), std::string(ids.category), std::string(ids.period)},
                          std::string(value)};
        pending_.push_back({std::move(cell), counted_.line(ids.element, ids.category, ids.period),
                            std::string(org_unit), std::string(attribute), false});
    }
    // A cell of the unit exported blank; listed as one of no number is.
    void left_blank(const UnitPlace& place, KeyView ids, std::string_view org_unit, std::string_view attribute) {
        no_number(place, ids, org_unit, attribute, "");
        pending_.back().blank = true;
    }

    MonthSums& month() { return month_; }

    // The month's sums once every export is read.
    MonthSums& finish() {
        // A key that counted a value has one; a key met twice without one
        // is one cell.
        for (Pending& p : pending_)
            if (counted_.first(p.line, p.org_unit, p.attribute))
                (p.blank ? month_.blanks : month_.no_numbers).push_back(std::move(p.cell));
        pending_.clear();
        return month_;
    }

private:
    struct Pending {
        NoNumberCell cell;
        CountedKeys::Line line;
        std::string org_unit, attribute;
        bool blank = false;
    };

    std::size_t unit_index(std::string_view name) {
        const auto [slot, added] = unit_index_.try_emplace(std::string(name), month_.unit_names.size());
        if (added) month_.unit_names.emplace_back(name);
        return slot->second;
    }
    std::size_t district_index(const std::string& name) {
        const auto [slot, added] = district_index_.try_emplace(name, month_.districts.size());
        if (added) {
            month_.districts.push_back({name, {}});
            positions_.emplace_back();
        }
        return slot->second;
    }

    const OrgTree& tree_;
    MonthSums month_;
    base::TextMap<UnitPlace> places_;
    base::TextMap<std::size_t> unit_index_;
    base::TextMap<std::size_t> district_index_;
    std::vector<KeyIndex> positions_;  // of each district's indicators, by their ids
    CountedKeys counted_;
    std::vector<Pending> pending_;  // the cells that held no number, in the order read
};

// The columns of an export, by their names in its first row (the last
// column of a name when there are several); -1 for one it lacks.
struct Columns {
    int dataelement = -1, categoryoptioncombo = -1, attributeoptioncombo = -1, period = -1, orgunit = -1,
        value = -1, deleted = -1;

    explicit Columns(const base::CsvReader& header) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string_view h = header[i];
            const int at = static_cast<int>(i);
            if (h == "dataelement") dataelement = at;
            else if (h == "categoryoptioncombo") categoryoptioncombo = at;
            else if (h == "attributeoptioncombo") attributeoptioncombo = at;
            else if (h == "period") period = at;
            else if (h == "orgunit") orgunit = at;
            else if (h == "value") value = at;
            else if (h == "deleted") deleted = at;
        }
    }
};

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

// No register holds a count of a hundred digits; below it, a region's sums
// over years of such values, their rates per 100,000 and their squares stay
// well inside what a double holds.
constexpr double LARGEST_VALUE = 1e100;

// Whether a value read from a cell is a number the report can count with.
bool countable(double value) { return std::isfinite(value) && std::fabs(value) < LARGEST_VALUE; }

// Rule 1 for each row of one export, rule 2 for each row that counts.
// base::ValueError for a file that is not UTF-8 and, at the first row that
// needs it, for a column the file lacks.
void sum_export(const fs::path& file, Summing& summing) {
    const std::string text = base::read_file(file);
    const std::string name = file_name(file);
    if (!base::is_valid_utf8(text)) throw base::ValueError(name + ": not UTF-8");
    base::CsvReader reader(text, name);
    if (!reader.next()) return;
    const Columns col(reader);
    // A cell of the row; none where the file or the row lacks the column.
    const auto cell = [&](int at) -> std::optional<std::string_view> {
        if (at < 0 || static_cast<std::size_t>(at) >= reader.size()) return std::nullopt;
        return reader[static_cast<std::size_t>(at)];
    };
    // A cell the row needs: the empty text for a short row.
    const auto needed = [&](int at, const char* column) -> std::string_view {
        if (at < 0) throw base::ValueError(name + ": no column '" + column + "'");
        return cell(at).value_or(std::string_view{});
    };
    MonthSums& month = summing.month();
    std::string last_ou;
    const UnitPlace* place = nullptr;  // of last_ou
    while (reader.next()) {
        if (reader.size() == 0) continue;
        if (cell(col.deleted) == std::optional<std::string_view>("true")) continue;
        if (col.value < 0) throw base::ValueError(name + ": no column 'value'");
        double value = 0;
        const auto v = cell(col.value);
        // A blank cell holds no value, and is listed as a cell left blank;
        // any other text that reads as no number ("12abc", "1 000") is a
        // value the facility sent, named as a value that is not finite is.
        const bool blank = !v || base::strip(*v).empty();
        const bool number = !blank && value_of(*v, value) && countable(value);
        if (!number) ++month.skipped;
        value += 0.0;  // -0 is 0
        const std::string_view ou = needed(col.orgunit, "orgunit");
        // An export lists a unit's values together.
        if (place == nullptr || ou != last_ou) {
            last_ou.assign(ou);
            place = &summing.place_of(ou);
        }
        if (!place->district) continue;
        const std::string_view de = needed(col.dataelement, "dataelement");
        const std::string_view coc = needed(col.categoryoptioncombo, "categoryoptioncombo");
        const std::string_view pe = needed(col.period, "period");
        // An export without the column has one attribute combination.
        const std::string_view aoc = cell(col.attributeoptioncombo).value_or(std::string_view{});
        if (blank) summing.left_blank(*place, KeyView(de, coc, pe), ou, aoc);
        else if (!number) summing.no_number(*place, KeyView(de, coc, pe), ou, aoc, base::strip(*v));
        else if (summing.add(*place, KeyView(de, coc, pe), ou, aoc, value)) ++month.counted;
    }
}

MonthSums sum_exports(const std::vector<fs::path>& files, const OrgTree& tree) {
    Summing summing(tree);
    for (const fs::path& file : files) sum_export(file, summing);
    return std::move(summing.finish());
}

// ---- rules 3 and 4: each district's document

// The values added in their order with Neumaier's compensation: the
// rounding error of each addition is gathered apart and added once at the
// end, unless it is zero or not finite.
double compensated_sum(const std::vector<UnitSum>& units) {
    double sum = 0.0, c = 0.0;
    for (const UnitSum& u : units) {
        const double x = u.sum;
        const double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x)) c += (sum - t) + x;
        else c += (x - t) + sum;
        sum = t;
    }
    if (c != 0.0 && std::isfinite(c)) sum += c;
    return sum;
}

double round2(double x) { return base::round_half_even(x, 2); }

// Each name's place in code-point order of the names.
std::vector<std::size_t> places_in_name_order(const std::vector<std::string>& names) {
    std::vector<std::size_t> by_name(names.size()), place(names.size());
    std::iota(by_name.begin(), by_name.end(), std::size_t{0});
    std::sort(by_name.begin(), by_name.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    for (std::size_t p = 0; p < by_name.size(); ++p) place[by_name[p]] = p;
    return place;
}

// Rule 3: the total of an indicator from its units in the order first met.
double indicator_total(std::string_view element_name, const std::vector<UnitSum>& units) {
    if (contact_type(element_name)) {
        double best = units.front().sum;
        for (const UnitSum& u : units)
            if (u.sum > best) best = u.sum;
        return best;
    }
    return round2(compensated_sum(units));
}

// A catalogue's name of an id, the id itself when the catalogue lacks it.
const std::string& name_in(const NameCatalogue& catalogue, const std::string& id) {
    auto it = catalogue.find(id);
    return it == catalogue.end() ? id : it->second;
}

// The documents' order of indicators: element name, then category name,
// then data period, in code-point order.
bool in_document_order(KeyView a, KeyView b) {
    return std::tie(a.element, a.category, a.period) < std::tie(b.element, b.category, b.period);
}

std::vector<DistrictDocument> district_documents(MonthSums& month, const Metadata& meta) {
    const std::vector<std::size_t> place = places_in_name_order(month.unit_names);
    const auto by_name = [&](const UnitSum& a, const UnitSum& b) { return place[a.unit] < place[b.unit]; };
    std::vector<DistrictDocument> documents;
    documents.reserve(month.districts.size());
    for (DistrictSums& sums : month.districts) {
        DistrictDocument& document = documents.emplace_back();
        document.name = sums.name;
        document.indicators.reserve(sums.indicators.size());
        for (IndicatorSums& indicator : sums.indicators) {
            DistrictIndicator& line = document.indicators.emplace_back();
            line.element = name_in(meta.elements, indicator.ids.element);
            line.element_id = indicator.ids.element;
            line.category = name_in(meta.combos, indicator.ids.category);
            line.period = indicator.ids.period;
            line.total = indicator_total(line.element, indicator.units);
            // Summed in the order they came, the units are listed by name.
            line.units = std::move(indicator.units);
            std::sort(line.units.begin(), line.units.end(), by_name);
        }
        std::stable_sort(document.indicators.begin(), document.indicators.end(),
                         [](const DistrictIndicator& a, const DistrictIndicator& b) {
                             return in_document_order({a.element, a.category, a.period},
                                                      {b.element, b.category, b.period});
                         });
    }
    for (const NoNumberCell& cell : month.no_numbers)
        // A contact field holds text (an address, an e-mail): no count to
        // lack.
        if (!contact_type(name_in(meta.elements, cell.ids.element)))
            documents[cell.district].no_numbers.push_back(
            {month.unit_names[cell.unit], name_in(meta.elements, cell.ids.element), cell.ids.element,
             name_in(meta.combos, cell.ids.category), cell.ids.period, cell.value});
    for (const NoNumberCell& cell : month.blanks)
        if (!contact_type(name_in(meta.elements, cell.ids.element)))
            documents[cell.district].blanks.push_back({month.unit_names[cell.unit],
                                                       name_in(meta.elements, cell.ids.element), cell.ids.element,
                                                       name_in(meta.combos, cell.ids.category), cell.ids.period, ""});
    // A district whose rows were all blank sent nothing: no document.
    std::erase_if(documents, [](const DistrictDocument& d) { return d.indicators.empty() && d.no_numbers.empty(); });
    return documents;
}

// ---- rule 5: the region's document

std::vector<RegionIndicator> region_indicators(const std::vector<DistrictDocument>& districts) {
    std::vector<RegionIndicator> region;
    KeyIndex position;
    for (const DistrictDocument& district : districts) {
        for (const DistrictIndicator& line : district.indicators) {
            const KeyView names(line.element, line.category, line.period);
            std::size_t at;
            if (auto it = position.find(names); it != position.end()) {
                at = it->second;
            } else {
                at = region.size();
                region.push_back({IndicatorKey{line.element, line.category, line.period}, 0.0, {}});
                position.emplace(region.back().names, at);
            }
            region[at].total += line.total;
            region[at].districts.set(district.name, line.total);
        }
    }
    std::stable_sort(region.begin(), region.end(), [](const RegionIndicator& a, const RegionIndicator& b) {
        return in_document_order(a.names, b.names);
    });
    return region;
}

// ---- the documents' text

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

// A cell that held no number as the documents list it; in the region's,
// with its district first.
void write_cell(base::DataTreeWriter& w, const NamedCell& cell, const std::string* district) {
    w.begin_object();
    if (district) {
        w.key("district");
        w.text(*district);
    }
    const std::pair<const char*, const std::string*> members[] = {
        {"facility", &cell.unit},       {"element", &cell.element},       {"element_id", &cell.element_id},
        {"category", &cell.category},   {"data_period", &cell.period},    {"value", &cell.value}};
    for (const auto& [key, value] : members) {
        if (district && key == std::string_view("element_id")) continue;  // the region's lines are names
        w.key(key);
        w.text(*value);
    }
    w.end();
}

std::string district_json(const DistrictDocument& district, const std::vector<std::string>& unit_names,
                          std::string_view period, const std::string& generated) {
    std::string text;
    base::DataTreeWriter w(text);
    begin_document(w, period, district.name, "district", generated, district.indicators.size());
    for (const DistrictIndicator& line : district.indicators) {
        w.begin_object();
        w.key("element");
        w.text(line.element);
        w.key("element_id");
        w.text(line.element_id);
        w.key("category");
        w.text(line.category);
        w.key("data_period");
        w.text(line.period);
        w.key("total");
        w.number(line.total);
        w.key("facilities_reporting");
        w.count(line.units.size());
        w.key("facilities");
        w.begin_object();
        for (const UnitSum& u : line.units) {
            w.key(unit_names[u.unit]);
            w.number(round2(u.sum));
        }
        w.end();
        w.end();
    }
    w.end();
    if (!district.no_numbers.empty()) {
        w.key(NO_NUMBER_CELLS);
        w.begin_array();
        for (const NamedCell& cell : district.no_numbers) write_cell(w, cell, nullptr);
        w.end();
    }
    if (!district.blanks.empty()) {
        w.key(BLANK_CELLS);
        w.begin_array();
        for (const NamedCell& cell : district.blanks) write_cell(w, cell, nullptr);
        w.end();
    }
    w.end();
    return text;
}

std::string region_json(const std::vector<RegionIndicator>& region, const std::vector<DistrictDocument>& districts,
                        std::string_view period, const std::string& generated) {
    std::string text;
    base::DataTreeWriter w(text);
    begin_document(w, period, REGION_NAME, "region", generated, region.size());
    for (const RegionIndicator& r : region) {
        std::vector<std::pair<std::string_view, double>> districts;
        for (const auto& [name, total] : r.districts) districts.emplace_back(name, total);
        std::sort(districts.begin(), districts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        w.begin_object();
        w.key("element");
        w.text(r.names.element);
        w.key("category");
        w.text(r.names.category);
        w.key("data_period");
        w.text(r.names.period);
        w.key("total");
        w.number(round2(r.total));
        w.key("districts_reporting");
        w.count(districts.size());
        w.key("districts");
        w.begin_object();
        for (const auto& [name, total] : districts) {
            w.key(name);
            w.number(round2(total));
        }
        w.end();
        w.end();
    }
    w.end();
    if (std::any_of(districts.begin(), districts.end(), [](const DistrictDocument& d) { return !d.no_numbers.empty(); })) {
        w.key(NO_NUMBER_CELLS);
        w.begin_array();
        for (const DistrictDocument& district : districts)
            for (const NamedCell& cell : district.no_numbers) write_cell(w, cell, &district.name);
        w.end();
    }
    w.end();
    return text;
}

// The documents are rebuilt from the exports whenever they are missing:
// replaced whole, without waiting for the disk.
void write_document(const fs::path& path, const std::string& text) { base::write_file_replacing(path, text); }

}  // namespace

}  // namespace corvane::legacy::halvern::parse
