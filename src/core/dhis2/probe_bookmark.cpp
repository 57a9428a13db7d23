// The reference-probe bookmark: its script, its page and its command entry.
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"

namespace corvane::embedded {
extern const std::string_view PROBE_JS;
extern const std::string_view PROBE_HTML;
}  // namespace corvane::embedded

namespace corvane::core::dhis2::reference_probe {

namespace fs = std::filesystem;

// Building the script needs the metadata catalogue, so a failure of metadata::load() leaves
// through here before write_page has written either file.
std::string build_script() {
    const auto readable = indicators::registry::readable_ids(metadata::load().elements);
    const std::vector<std::string> ids(readable.begin(), readable.end());
    // Each value goes in as JSON text, so the ids arrive as an array literal and the region and
    // marker as quoted strings. Stripping first and then adding the line feed gives exactly one at
    // the end, however the template ends.
    return base::strip(base::fill(embedded::PROBE_JS,
                                   {{"__IDS__", base::json_line(nlohmann::ordered_json(ids))},
                                    {"__REGION__", base::json_line(std::string(reference::REGION_ID))},
                                    {"__MARKER__", base::json_line(std::string(MARKER))}})) +
           "\n";
}

fs::path write_page() {
    const fs::path dir = paths::fetch_dir();
    fs::create_directories(dir);
    // Built once, so the .js file and the link in the page carry the same script.
    const std::string script = build_script();
    base::write_file_atomic(dir / "reference_probe.js", script);
    const fs::path page = dir / "reference_probe.html";
    base::write_file_atomic(page, base::fill(embedded::PROBE_HTML,
                                              {{"__HREF__", fetch::bookmarklet_href(script)},
                                               {"__HOST__", fetch::html_escape(fetch::detail::dhis_host())}}));
    return page;
}

int main(const std::vector<std::string>& args) {
    CLI::App app{"Write the reference-metadata probe bookmark and its page into the data home's fetch_scripts\n"
                 "folder, and print the page's path. Run the bookmark in a logged-in DHIS2 tab; the file it\n"
                 "downloads goes to Generate like the other fetch files."};
    app.name("corvane-probe");
    try {
        // CLI11 takes arguments from the back of the vector it is given, so they must be handed
        // over in reverse order.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // --help answers without writing anything.
        if (e.get_exit_code() == 0) {
            // A help request also arrives as a ParseError, but with exit code 0. It goes to
            // standard output, while real usage errors go to standard error with code 2.
            std::cout << app.help();
            return 0;
        }
        std::cerr << app.help() << "corvane-probe: error: " << e.what() << "\n";
        return 2;
    }
    // Outside the try block: a failure to load the catalogue or write the files is not turned into
    // a usage error but passes to the caller.
    std::cout << base::path_text(write_page()) << "\n";
    return 0;
}

}  // namespace corvane::core::dhis2::reference_probe
