// The chooser bookmark of the fetch module.
#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"

namespace corvane::embedded {
extern const std::string_view FETCH_ONE_JS;
extern const std::string_view CHOOSER_JS;
extern const std::string_view CHOOSER_HTML;
}  // namespace corvane::embedded

namespace corvane::core::dhis2::fetch {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

std::string build_universal_script() {
    json districts = json::object(), areas = json::object();
    for (const auto& d : reference::DISTRICTS) districts[std::string(d.name)] = std::string(d.uid);
    for (const auto& d : reference::DISTRICTS) {
        json names = json::object();
        for (const auto& [id, name] : areas_of(d.uid)) names[id] = name;
        areas[std::string(d.uid)] = std::move(names);
    }
    const auto readable = indicators::registry::readable_ids(metadata::load().elements);
    const std::vector<std::string> keep(readable.begin(), readable.end());
    auto meets = [&](const std::set<std::string>& elements) {
        for (const auto& id : keep)
            if (elements.count(id)) return true;
        return false;
    };
    // The chooser gets its own tokens first; the template is then filled in
    // one pass, so nothing the chooser carries is read as a token.
    const std::string chooser = base::fill(embedded::CHOOSER_JS, {{"__ALL_OU__", base::json_line(districts)},
                                                            {"__ALL_AREAS__", base::json_line(areas)}});
    Tokens tokens{
        {"__CHOOSE__", chooser},
        {"__SCOPE__", "\"REGION\""},
        {"__PERIOD__", "\"\""},
        {"__MONTHS__", "[]"},
        {"__WEEKS__", "[]"},
        {"__POP_YEAR__", "\"\""},
        {"__OU__", "{}"},
        {"__AREAS__", "{}"},
        {"__WANT_POPULATION__", "false"},
    };
    for (auto& token : common_tokens(keep, meets(gas_elements()), meets(weekly_elements())))
        tokens.push_back(std::move(token));
    tokens.emplace_back("__HOST__", base::json_line(dhis_host_name()));
    tokens.push_back(csv_records_token());
    return base::strip(base::fill(embedded::FETCH_ONE_JS, tokens)) + "\n";
}

fs::path write_scope_page() {
    const std::string script = build_universal_script();
    const fs::path dir = paths::fetch_dir();
    fs::create_directories(dir);
    base::write_file_atomic(dir / "fetch_any.js", script);
    const fs::path page = dir / "fetch_any.html";
    base::write_file_atomic(page, base::fill(embedded::CHOOSER_HTML, {{"__HREF__", bookmarklet_href(script)},
                                                                {"__HOST__", html_escape(detail::dhis_host())}}));
    return page;
}

}  // namespace corvane::core::dhis2::fetch
