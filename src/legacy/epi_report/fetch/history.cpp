// The targeted history fetch: its script and its page.
#include "legacy/epi_report/fetch/history.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/pages.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::embedded {
// Builds a fetch script and its page for one antigen over chosen years. build_page drives the
// rest: it checks the years, selects the antigen's data elements from the catalogue, fills the
// script with them, then writes the script and a page that lists what will be fetched. Bad years
// or an empty selection raise a ValueError before either file is written.
extern const std::string_view EPI_HISTORY_JS;
extern const std::string_view EPI_HISTORY_HTML;
}  // namespace corvane::embedded

namespace corvane::legacy::epi_report::fetch_history {

namespace fs = std::filesystem;
namespace fetch = core::dhis2::fetch;
using json = nlohmann::ordered_json;

namespace {

std::string joined_years(const std::vector<std::string>& years, std::string_view between) {
    std::string out;
    for (const auto& year : years) {
        // The separator goes in only once something has been written, so none leads or trails:
        // 2022 and 2023 with "-" give "2022-2023".
        if (!out.empty()) out += between;
        out += year;
    }
    return out;
}

// The selected UIDs in ascending code-point order.
std::vector<std::string> sorted_uids(const Elements& elements) {
    std::vector<std::string> uids;
    for (const auto& [uid, name] : elements) uids.push_back(uid);
    std::sort(uids.begin(), uids.end());
    return uids;
}

// "<li><code>UID</code> name</li>" for each element, by name (equal names
// keep their selection order).
std::string element_items(const Elements& elements) {
    std::vector<std::pair<std::string, std::string>> by_name(elements.begin(), elements.end());
    std::stable_sort(by_name.begin(), by_name.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::string items;
    for (const auto& [uid, name] : by_name)
        items += "<li><code>" + fetch::html_escape(uid) + "</code> " + fetch::html_escape(name) + "</li>";
    return items;
}

}  // namespace

Elements routine_elements(std::string_view antigen) {
    // The catalogue is a hash map: its UIDs in ascending order stand in for
    // an order it does not keep, so that the selection reads the same on
    // every run.
    const auto& catalogue = ingest_epi::metadata().elements;
    // Pointers into the catalogue are sorted rather than copies of its entries; they hold because
    // the catalogue is not changed here.
    std::vector<const std::pair<const std::string, std::string>*> entries;
    for (const auto& entry : catalogue) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    Elements out;
    for (const auto* entry : entries) {
        const auto& [uid, name] = *entry;
        // The antigen is compared as given, without case folding, so it must be spelled as
        // indicator_for returns it.
        if (epi_config::indicator_for(name) != antigen) continue;
        // The excluded parts are searched for in the lowered name, so each must be written in the
        // form plain_lower produces or it will not match.
        const std::string plain = epi_config::plain_lower(name);
        const bool excluded = std::any_of(EXCLUDED_IN_NAME.begin(), EXCLUDED_IN_NAME.end(), [&](std::string_view part) {
            return plain.find(part) != std::string::npos;
        });
        if (!excluded) out.set(uid, name);
    }
    return out;
}

std::string _script(std::string_view antigen, const std::vector<std::string>& years, const Elements& elements) {
    json payload = json::object();
    payload["ANTIGEN"] = std::string(antigen);
    payload["YEARS"] = years;
    // The UIDs are sorted again here, so the script's text does not depend on the order in which
    // the caller's selection was filled.
    payload["DX"] = joined_years(sorted_uids(elements), ";");
    json districts = json::object();
    for (const auto& [name, uid] : epi_config::districts()) districts[name] = uid;
    payload["OU"] = std::move(districts);
    return base::fill(embedded::EPI_HISTORY_JS, {{"__PAYLOAD__", base::json_line(payload)}});
}

// Accepts exactly four ASCII digits: "23" and "2023a" both throw. An empty list passes, as there
// is nothing to check.
void check_years(const std::vector<std::string>& years) {
    for (const auto& year : years)
        if (year.size() != 4 || !base::is_ascii_digits(year))
            throw base::ValueError("Not a year: '" + year + "'. Give four digits, such as 2023.");
}

fs::path build_page(std::string_view antigen, const std::optional<std::vector<std::string>>& years_given) {
    // A missing list and an empty one both mean 2023 alone.
    const std::vector<std::string> years =
        years_given && !years_given->empty() ? *years_given : std::vector<std::string>{"2023"};
    // Comes before the folders are made and before the years enter a file name, so a refused year
    // leaves nothing on disk.
    check_years(years);
    epi_config::ensure_dirs();
    const Elements elements = routine_elements(antigen);
    if (elements.empty()) throw base::ValueError("no routine data element found for " + std::string(antigen));

    const std::string script = _script(antigen, years, elements);
    const fs::path folder = epi_config::folders().FETCH_SCRIPTS;
    // Years 2022 and 2023 give a stem ending in "_2022-2023", shared by the script and the page. A
    // run with the same antigen and years therefore aims at the same two files.
    const std::string stem = "history_" + std::string(antigen) + "_" + joined_years(years, "-");
    epi_fetch::write_text_file(folder / base::path_from(stem + ".js"), script);

    // The request count is the length of the year list, so a year given twice counts twice. Names
    // and years are escaped for HTML before they go in.
    const std::string page = base::fill(embedded::EPI_HISTORY_HTML,
                                        {{"__HREF__", fetch::bookmarklet_href(script)},
                                         {"__ANTIGEN__", fetch::html_escape(antigen)},
                                         {"__YEARS__", fetch::html_escape(joined_years(years, ", "))},
                                         {"__REQUESTS__", std::to_string(years.size())},
                                         {"__ELEMENTS__", element_items(elements)},
                                         {"__HOST__", fetch::html_escape(fetch::detail::dhis_host())}});
    const fs::path file = folder / base::path_from(stem + ".html");
    epi_fetch::write_text_file(file, page);
    return file;
}

}  // namespace corvane::legacy::epi_report::fetch_history
