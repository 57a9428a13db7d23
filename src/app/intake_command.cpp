// The command line of the inbox hand-over (corvane-intake).
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/inbox.hpp"
#include "base/files.hpp"
#include "core/paths.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::app::inbox {

// Parses the arguments, runs import_inbox once and prints each part of its Summary that holds
// something. Nothing is caught here, so a failed import reaches the caller as an exception instead
// of becoming an exit status.
int main(const std::vector<std::string>& args) {
    CLI::App app{"Hand every fetch file lying in the data home's inbox over as Generate's intake does: move them\n"
                 "into a new import folder under inbox/imported, import them into the store (raw copies kept),\n"
                 "place the district tool's files in its data tree and feed the EPI report's cache. A Generate\n"
                 "afterwards finds none of them waiting."};
    app.name("corvane-intake");
    // Must come before the import, which moves files: a status returned here, as for --help or a
    // usage error, ends the run with the inbox untouched.
    if (auto status = core::store::importer::parse_command(app, args, std::cout, std::cerr)) return *status;
    const Summary summary = import_inbox();
    if (summary.files == 0) {
        std::cout << "No fetch file lies in " << base::path_text(core::paths::inbox_dir()) << ".\n";
        return 0;
    }
    std::cout << "Handed over " << summary.files << " file(s); they now lie in " << summary.moved_to.value_or("")
              << "\n";
    if (summary.store) core::store::importer::print_record(*summary.store, std::cout);
    if (!summary.halvern.empty())
        std::cout << "District tool: " << summary.halvern.size() << " file(s) placed in "
                  << base::path_text(core::paths::halvern_home()) << "\n";
    // The optional can be set and still hold a JSON null or an empty value, so all three tests
    // must pass before an update is announced.
    if (summary.epi && !summary.epi->is_null() && !summary.epi->empty()) {
        std::cout << "EPI report: the immunisation data is updated.\n";
        for (const std::string& note : legacy::epi_report::ingest_epi::import_notes(*summary.epi))
            std::cout << note << "\n";
    }
    if (!summary.missing.empty()) {
        std::cout << "The fetch reported " << summary.missing.size() << " request(s) that did not come through:\n";
        for (const auto& m : summary.missing) std::cout << "  " << m << "\n";
    }
    std::cout.flush();
    // Only errors recorded by the store give 1; the missing requests printed above leave the
    // status at 0.
    return summary.store && !summary.store->errors.empty() ? 1 : 0;
}

}  // namespace corvane::app::inbox
