// The universal EPI fetch bookmark.
#include "legacy/epi_report/fetch/bookmark.hpp"

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/pages.hpp"

namespace corvane::embedded {
// Assembles one fetch script that serves every scope, and the page that offers it as a bookmark.
// The configured districts and areas become JSON inside the chooser, the chooser goes into the
// fetch script, and the finished script is both saved as a file and turned into the page's link.
extern const std::string_view EPI_CHOOSER_JS;
extern const std::string_view EPI_CHOOSER_HTML;
}  // namespace corvane::embedded

namespace corvane::legacy::epi_report::epi_bookmark {

namespace fs = std::filesystem;
namespace fetch = core::dhis2::fetch;
using json = nlohmann::ordered_json;

std::string chooser_text() {
    json districts = json::object();
    // The ordered JSON type keeps insertion order, so the districts stay in configuration order
    // instead of being sorted by name.
    for (const auto& [name, id] : epi_config::districts()) districts[name] = id;
    // The whole region's targets are every district with its health areas,
    // in configuration order.
    json areas = json::object();
    // Areas are keyed by identifier at both levels, so two areas that share a name remain separate
    // entries.
    for (const auto& [id, names] : epi_fetch::targets("REGION").areas) {
        json inner = json::object();
        for (const auto& [area_id, area] : names) inner[area_id] = area;
        areas[id] = std::move(inner);
    }
    return base::fill(embedded::EPI_CHOOSER_JS,
                      {{"__ALL_OU__", base::json_line(districts)}, {"__ALL_AREAS__", base::json_line(areas)}});
}

std::string universal_script() {
    // Placeholders only: the chooser sets every one of them before the run
    // reads its org units.
    epi_fetch::ScriptRun run;
    run.label = "REGION";
    return epi_fetch::fill_script(run, chooser_text());
}

fs::path build_universal_page() {
    epi_config::ensure_dirs();
    // Built once and used twice, so the saved file and the bookmark link carry the same script.
    const std::string script = universal_script();
    const fs::path folder = epi_config::folders().FETCH_SCRIPTS;
    epi_fetch::write_text_file(folder / "fetch_EPI_any.js", script);
    const std::string page = base::fill(embedded::EPI_CHOOSER_HTML,
                                        {{"__HREF__", fetch::bookmarklet_href(script)},
                                         {"__HOST__", fetch::html_escape(fetch::detail::dhis_host())}});
    const fs::path file = folder / "fetch_EPI_any.html";
    epi_fetch::write_text_file(file, page);
    return file;
}

}  // namespace corvane::legacy::epi_report::epi_bookmark
