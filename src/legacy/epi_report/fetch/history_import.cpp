// The history import: saved history files summed by month into
// history.json.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/history.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::fetch_history {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Antigen -> year -> month (1 to 12) -> the region's routine doses.
using HistoryTotals = std::map<std::string, std::map<std::string, std::map<int, double>>>;

// One kept value: its year, month and figure.
struct HistoryValue {
    std::string year;
    int month = 0;
    double value = 0;
};
// Antigen -> (element, period, org unit, combination) -> the value. A value
// met again (a year asked twice, two files over one year) is one value: the
// later replaces it rather than adding to it.
using HistoryValues = std::map<std::string, std::map<std::array<std::string, 4>, HistoryValue>>;

// The year and month of an analytics period "YYYYMM"; none for another code.
std::optional<std::pair<std::string, int>> history_period(std::string_view code) {
    if (code.size() != 6 || !base::is_ascii_digits(code)) return std::nullopt;
    const int month = (code[4] - '0') * 10 + (code[5] - '0');
    if (month < 1 || month > 12) return std::nullopt;
    return std::pair{std::string(code.substr(0, 4)), month};
}

// One file's kept lines added to the values of its antigen; the years its
// name asks for that no line is of, into `not_held`.
void add_history_file(const fs::path& file, HistoryValues& values, std::vector<YearNotHeld>& not_held) {
    const std::string name = base::path_text(file.filename());
    const auto antigen = antigen_of_file(name);
    if (!antigen)
        throw base::ValueError("Not a history file: '" + name +
                               "'. The history fetch saves HISTORY_<antigen>_<years>.csv.");
    const auto& catalogue = ingest_epi::metadata();
    auto& kept = values[*antigen];
    const std::string text = base::read_file(file);
    const auto records = base::read_csv(base::strip_bom(text));
    std::set<std::string> held;
    // The first line is the analytics header, whatever its headings.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.size() < 5) continue;
        const auto period = history_period(base::strip(r[1]));
        if (period) held.insert(period->first);
        const auto value = ingest_epi::number(r[4]);
        if (!period || !value) continue;
        const auto element = catalogue.elements.find(r[0]);
        if (element == catalogue.elements.end()) continue;
        const auto combo = catalogue.combos.find(r[3]);
        const std::string_view combo_name = combo != catalogue.combos.end() ? std::string_view(combo->second)
                                                                            : std::string_view(r[3]);
        if (epi_config::indicator_for(element->second) != *antigen) continue;
        if (!epi_config::counts_as_routine(*antigen, element->second, combo_name)) continue;
        kept[{r[0], r[1], r[2], r[3]}] = HistoryValue{period->first, period->second, *value};
    }
    for (const auto& year : years_of_file(name, *antigen))
        if (!held.count(year)) not_held.push_back({name, *antigen, year});
}

// A whole figure as a JSON integer, any other as it is.
json history_number(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return static_cast<std::int64_t>(value);
    return value;
}

}  // namespace

std::optional<std::string> antigen_of_file(std::string_view file_name) {
    constexpr std::string_view prefix = "HISTORY_";
    if (!file_name.starts_with(prefix)) return std::nullopt;
    const std::string_view rest = file_name.substr(prefix.size());
    // The longest antigen key that stands before an underscore ("HPV_girls"
    // holds one of its own).
    std::optional<std::string> found;
    for (const auto& [key, pattern] : epi_config::INDICATOR_PATTERNS())
        if (rest.size() > key.size() && rest.starts_with(key) && rest[key.size()] == '_' &&
            (!found || key.size() > found->size()))
            found = key;
    return found;
}

std::vector<std::string> years_of_file(std::string_view file_name, std::string_view antigen) {
    const std::string prefix = "HISTORY_" + std::string(antigen) + "_";
    std::vector<std::string> years;
    if (!file_name.starts_with(prefix)) return years;
    std::string_view rest = file_name.substr(prefix.size());
    for (;;) {
        if (rest.size() < 4 || !base::is_ascii_digits(rest.substr(0, 4))) break;
        if (rest.size() > 4 && base::is_ascii_digits(rest.substr(4, 1))) break;
        if (std::find(years.begin(), years.end(), rest.substr(0, 4)) == years.end())
            years.emplace_back(rest.substr(0, 4));
        if (rest.size() < 5 || rest[4] != '-') break;
        rest.remove_prefix(5);
    }
    return years;
}

HistoryImport import_files(const std::vector<fs::path>& files) {
    HistoryValues values;
    std::vector<YearNotHeld> not_held;
    for (const auto& file : files) add_history_file(file, values, not_held);
    HistoryTotals totals;
    for (const auto& [antigen, kept] : values)
        for (const auto& [key, v] : kept) totals[antigen][v.year][v.month] += v.value;

    const fs::path target = epi_config::folders().PARSED / "history.json";
    json document = json::object();
    if (fs::exists(target)) {
        document = json::parse(base::read_file(target), nullptr, false);
        if (!document.is_object())
            throw base::ValueError("The history file " + base::path_text(target) +
                                   " is not a JSON object; move it aside and import again. Nothing was written.");
    }

    HistoryImport result;
    result.not_held = std::move(not_held);
    std::vector<ImportedYear>& imported = result.years;
    for (const auto& [antigen, by_year] : totals) {
        for (const auto& [year, months] : by_year) {
            json held = json::object();
            ImportedYear done{antigen, year, static_cast<int>(months.size()), 0};
            for (const auto& [month, value] : months) {
                held[std::to_string(month)] = history_number(value);
                done.total += value;
            }
            json& entry = document[antigen];
            if (!entry.is_object()) entry = json::object();
            json& record = entry[year];
            if (!record.is_object()) record = json::object();
            record["_months"] = std::move(held);
            imported.push_back(std::move(done));
        }
    }
    if (imported.empty()) return result;
    fs::create_directories(target.parent_path());
    base::write_file_atomic(target, base::json_line(document));
    return result;
}

}  // namespace corvane::legacy::epi_report::fetch_history
