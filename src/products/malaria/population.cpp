/*
 * Builds an id-to-population map for one year in two layers: load() takes the figures of
 * from_files() first and lets from_extract() fill only the gaps, then derives the source word from
 * the layer each id came from. Both readers return an empty map when their folder or file is
 * absent, but throw on text that is not UTF-8, and that ends load() as well. They share figure()
 * for numbers held as text. The only lasting state is the folder override, which affects the
 * extract alone; the yearly files are looked up under halvern_home() whatever it holds.
 */
#include "products/malaria/population.hpp"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/paths.hpp"

namespace corvane::products::malaria::population {

namespace fs = std::filesystem;

namespace {

// A plain decimal: optional sign, digits with an optional point, optional
// exponent, blanks around allowed ("inf" and "nan" are no figures).
bool figure(std::string_view text, double& out) {
    // At least one digit is required before anything is parsed, so an empty cell, "-" and "." are
    // refused here.
    bool digit = false;
    for (char c : text) digit = digit || (c >= '0' && c <= '9');
    if (!digit) return false;
    for (char c : text)
        if (!(c == ' ' || c == '\t' || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9')))
            return false;
    // The filter above judges characters, not their order: "1,200" stops at the comma, while "1-2"
    // gets this far and is left to parse_double().
    return base::parse_double(text, out);
}

// The time is read once, when the file is listed, so the sort compares fixed values even if a file
// is touched meanwhile. The name is the file_name_key() form, used to match and to break ties; the
// path is what gets opened.
struct Listed {
    fs::file_time_type time;
    std::string name;
    fs::path path;
};

}  // namespace

namespace {
// A function-local static is created at the first call, so another static initialiser cannot reach
// it too early.
fs::path& metadata_override() {
    static fs::path folder;
    return folder;
}
}  // namespace

fs::path METADATA() {
    const fs::path& o = metadata_override();
    return o.empty() ? core::paths::res("metadata") : o;
}

void set_metadata(const fs::path& folder) { metadata_override() = folder; }

PopulationMap from_files(std::string_view year) {
    PopulationMap out;
    const fs::path folder = core::paths::halvern_home() / "_metadata";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    // Head and tail pass through the same file_name_key() as the directory entries, so both sides
    // compare in one form. The underscore after the year keeps 2025 from matching a file of
    // "20251".
    const std::string head = base::file_name_key("POPULATION_" + std::string(year) + "_");
    const std::string tail = base::file_name_key(".csv");
    std::vector<Listed> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = base::file_name_key(base::path_text(entry.path().filename()));
        // The length test comes first: it keeps head and tail from overlapping, and name.size() -
        // tail.size() from wrapping below zero on a short name.
        if (name.size() < head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        files.push_back({entry.last_write_time(), name, entry.path()});
    }
    // Newest first; equal times in name order.
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
        if (a.time != b.time) return a.time > b.time;
        return a.name < b.name;
    });
    // The order of the files decides the result, because an id already in the map is never
    // replaced: the newest file with a usable figure wins.
    for (const auto& f : files) {
        const std::string text = base::read_file(f.path);
        if (!base::is_valid_utf8(text))
            throw base::ValueError("population file is not UTF-8: " + base::path_text(f.path));
        // The reader drops a leading byte-order mark, which a spreadsheet
        // adds when it saves the file; left in, it would hide the first
        // column's name.
        base::CsvReader reader(text, "population file " + base::path_text(f.path));
        if (!reader.next()) continue;
        // Columns are found by exact header name, so their order is free; -1 marks one that is
        // absent.
        int de = -1, pe = -1, ou = -1, va = -1;
        for (std::size_t i = 0; i < reader.size(); ++i) {
            const auto h = reader[i];
            if (h == "dataelement") de = static_cast<int>(i);
            else if (h == "period") pe = static_cast<int>(i);
            else if (h == "orgunit") ou = static_cast<int>(i);
            else if (h == "value") va = static_cast<int>(i);
        }
        // Reads the reader's current row, so it serves each row in turn; an absent column or a row
        // too short gives nullopt instead of an out-of-range read.
        auto cell = [&](int i) -> std::optional<std::string_view> {
            if (i < 0 || static_cast<std::size_t>(i) >= reader.size()) return std::nullopt;
            return reader[static_cast<std::size_t>(i)];
        };
        while (reader.next()) {
            if (reader.size() == 0) continue;
            auto d = cell(de), p = cell(pe);
            if (!d || *d != TOTAL || !p || *p != year) continue;
            auto id = cell(ou);
            if (!id || id->empty() || out.contains(*id)) continue;
            // Tested only once a row is needed, so a file lacking the column passes when no row of
            // it matches the element and year with a new id.
            if (va < 0) throw base::ValueError("population file without a value column: " + base::path_text(f.path));
            auto v = cell(va);
            double number = 0;
            // A blank or unreadable figure leaves the id open: if the newest file has a blank and
            // an older one 5400, the area gets 5400.
            if (!v || !figure(*v, number)) continue;
            out.set(std::string(*id), number);
        }
    }
    return out;
}

PopulationMap from_extract(std::string_view year, const std::vector<Area>& wanted) {
    PopulationMap out;
    const fs::path file = METADATA() / ("cis_population_" + std::string(year) + ".json");
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;
    const std::string text = base::read_file(file);
    if (!base::is_valid_utf8(text)) throw base::ValueError("population extract is not UTF-8: " + base::path_text(file));
    // A byte-order mark is no JSON; the extract ships without one, so one
    // there means the file was changed by hand: refused, as bad JSON is.
    if (text.starts_with("\xEF\xBB\xBF"))
        throw base::ValueError("population extract begins with a byte-order mark: " + base::path_text(file));
    const nlohmann::ordered_json doc = base::parse_json(text, base::path_text(file));
    if (!doc.is_object()) throw base::ValueError("population extract is not an object: " + base::path_text(file));
    // The districts the extract lists areas under: an area of another
    // district (or of none) takes the figure of its name under any.
    std::set<std::string, std::less<>> listed;
    // This pass must finish before the next one starts: otherwise an area of a district that comes
    // later in the document would look unlisted and take a figure from an earlier district.
    for (const auto& [key, member] : doc.items())
        if (member.is_object() && member.contains("_health_areas")) listed.insert(key);
    for (const auto& [key, member] : doc.items()) {
        if (!member.is_object()) continue;
        auto areas = member.find("_health_areas");
        if (areas == member.end() || areas->is_null() || areas->empty()) continue;
        if (!areas->is_object())
            throw base::ValueError("population extract: _health_areas of " + key + " is not an object");
        for (const auto& [name, fields] : areas->items()) {
            // The wanted areas of this name: of this district, or of none.
            std::vector<const std::string*> ids;
            // One entry may serve several wanted areas, so ids are gathered, not just the first
            // match. The pointers refer into wanted, which is not changed here.
            for (const Area& a : wanted)
                if (a.name == name && (!a.district || *a.district == key || !listed.contains(*a.district)))
                    ids.push_back(&a.id);
            // Names nobody asked for are left before their figure is looked at, so a bad figure
            // there does not refuse the extract.
            if (ids.empty() || !fields.is_object()) continue;
            auto fig = fields.find(std::string(TOTAL_NAME));
            if (fig == fields.end() || fig->is_null()) continue;
            double number = 0;
            if (fig->is_number()) number = fig->get<double>();
            else if (!fig->is_string() || !figure(fig->get<std::string>(), number))
                throw base::ValueError("population extract: the figure of " + name + " is no number");
            // Overwrites on purpose: an area without a district whose name is listed with 1200 and
            // later with 900 ends with 900.
            for (const std::string* id : ids) out.set(*id, number);
        }
    }
    return out;
}

std::pair<PopulationMap, std::string> load(std::string_view year, const std::vector<Area>& areas) {
    const PopulationMap fetched = from_files(year);
    std::set<std::string, std::less<>> wanted;
    for (const Area& a : areas) wanted.insert(a.id);
    PopulationMap result;
    // The files hold every area of the year, so ids that were not asked for are dropped here.
    for (const auto& [id, value] : fetched)
        if (wanted.count(id)) result.set(id, value);
    const PopulationMap extract = from_extract(year, areas);
    for (const auto& [id, value] : extract)
        if (!result.contains(id)) result.set(id, value);
    bool from_dhis2 = false, from_cis = false;
    for (const auto& [id, value] : result) {
        // Membership in fetched is enough to tell the source, since the extract was added only for
        // ids the files lacked. Two areas from files and one from the extract give "mixed".
        if (fetched.contains(id)) from_dhis2 = true;
        else from_cis = true;
    }
    std::string word = from_dhis2 && from_cis ? "mixed" : from_dhis2 ? "dhis2" : from_cis ? "cis" : "";
    return {std::move(result), word};
}

}  // namespace corvane::products::malaria::population
