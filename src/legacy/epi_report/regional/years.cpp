// 6.1.8: an antigen's monthly regional totals in every year held, from the
// build's parsed cache and, for the years it has no dose of the antigen in,
// from history.json beside it.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/regional/regional.hpp"

namespace corvane::legacy::epi_report::epi_regional {

namespace {

// A month key of the history file ("1" to "12", leading zeros allowed).
std::optional<int> history_month(std::string_view key) {
    int month = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), month);
    if (error != std::errc{} || end != key.data() + key.size() || month < 1 || month > 12) return std::nullopt;
    return month;
}

// The history file's document; an empty object for text that is not JSON
// (or not UTF-8).
nlohmann::ordered_json history_document(const std::filesystem::path& file) {
    const std::string text = base::read_file(file);
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded()) return nlohmann::ordered_json::object();
    return document;
}

// The month map a history year record gives; none when its "_months" is
// absent, not an object or empty. A null month stays out (a gap); of two
// keys of one month the later wins.
std::optional<std::map<int, double>> history_months(const nlohmann::ordered_json& record, int& entries) {
    if (!record.is_object()) return std::nullopt;
    const auto held = record.find("_months");
    if (held == record.end() || !held->is_object() || held->empty()) return std::nullopt;
    std::map<int, double> months;
    entries = static_cast<int>(held->size());
    for (const auto& [key, value] : held->items()) {
        const auto month = history_month(key);
        if (!month) continue;
        if (value.is_number())
            months[*month] = value.get<double>();
        else
            months.erase(*month);
    }
    return months;
}

}  // namespace

Lines _multi_year(const Context& ctx, std::string_view antigen, const std::vector<std::string>& districts) {
    std::shared_ptr<ingest_epi::Cache> parsed = ctx.memo ? ctx.memo->parsed() : nullptr;
    if (!parsed) parsed = std::make_shared<ingest_epi::Cache>(ingest_epi::load_parsed());

    epi_reference_tables::MonthlyByYear monthly;
    epi_reference_tables::MonthsByYear held_months;
    std::vector<std::string> months = parsed->months;
    std::sort(months.begin(), months.end());
    for (const auto& code : months) {
        const std::string year = code.substr(0, 4);
        int* count = held_months.find(year);
        if (count)
            ++*count;
        else
            held_months.set(year, 1);
        if (!monthly.contains(year)) monthly.set(year, {});
    }
    std::vector<std::string> years;
    for (const auto& [year, _] : monthly) years.push_back(year);
    std::sort(years.begin(), years.end());
    epi_reference_tables::MonthlyByYear cached;
    for (const auto& year : years) cached.set(year, epi_data::month_totals_for(*parsed, antigen, std::string_view(year)));
    monthly = std::move(cached);

    const std::filesystem::path file = epi_config::folders().PARSED / "history.json";
    if (std::filesystem::exists(file)) {
        const nlohmann::ordered_json document = history_document(file);
        const auto entry = document.is_object() ? document.find(std::string(antigen)) : document.end();
        if (entry != document.end() && entry->is_object()) {
            for (const auto& [year, record] : entry->items()) {
                if (const auto* held = monthly.find(year); held && !held->empty()) continue;
                int entries = 0;
                auto months_of = history_months(record, entries);
                if (!months_of) continue;
                monthly.set(year, std::move(*months_of));
                if (!held_months.contains(year)) held_months.set(year, entries);
            }
        }
    }
    return epi_reference_tables::multi_year(ctx, antigen, districts, monthly, held_months);
}

}  // namespace corvane::legacy::epi_report::epi_regional
