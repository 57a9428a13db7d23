// corvane-epi-fetch: writes the EPI fetch pages (a script the user runs in
// their logged-in DHIS2 tab, with its instructions page) and imports what
// the scripts downloaded into the EPI tool home, where the desktop
// program's immunisation reports read it.
//
//   corvane-epi-fetch page REGION 2026Q1 --population
//   corvane-epi-fetch import ~/Downloads/EPI_202601_Dunor_part1.csv ~/Downloads/rates_202601_Dunor.csv
//   corvane-epi-fetch bookmark
//   corvane-epi-fetch history Penta3 2023 2024
//   corvane-epi-fetch history-import ~/Downloads/HISTORY_Penta3_2023-2024.csv
//
// One function per command. A malformed command line exits 2; any other
// failure prints "corvane-epi-fetch: error: ..." and exits 1.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/text_forms.hpp"
#include "core/paths.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/bookmark.hpp"
#include "legacy/epi_report/fetch/history.hpp"
#include "legacy/epi_report/fetch/pages.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace fs = std::filesystem;
namespace epi = corvane::legacy::epi_report;

namespace {

constexpr const char* PROGRAM = "corvane-epi-fetch";

// A subcommand and what runs when it was the one given.
struct Command {
    CLI::App* app = nullptr;
    std::function<int()> run;
};

// The imports write where the desktop program's builds read: the parsed
// cache and the raw copies of the EPI tool home, as its intake does.
void point_at_epi_home() {
    const fs::path home = corvane::core::paths::epi_home();
    epi::epi_config::redirect_parsed(home / "data" / "parsed");
    const fs::path raw = home / "data" / "raw";
    epi::epi_config::set_raw(raw);
    fs::create_directories(raw);
}

std::vector<fs::path> paths_of(const std::vector<std::string>& files) {
    std::vector<fs::path> out;
    for (const auto& file : files) out.push_back(corvane::base::path_from(file));
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out.empty() ? "none" : out;
}

// ------------------------------------------------------------ page

struct PageArgs {
    std::string scope;
    std::string period;
    bool population = false;
    std::vector<std::string> only;
};

int run_page(const PageArgs& a) {
    const epi::epi_fetch::Only only = a.only.empty() ? std::nullopt : epi::epi_fetch::Only(a.only);
    std::cout << corvane::base::path_text(epi::epi_fetch::build_page(a.scope, a.period, a.population, only)) << "\n";
    return 0;
}

void add_page(CLI::App& app, std::vector<Command>& commands) {
    auto args = std::make_shared<PageArgs>();
    CLI::App* sub = app.add_subcommand("page", "Write the fetch script of one scope and period and its instructions "
                                               "page (prints the page's path)");
    sub->add_option("scope", args->scope, "a district name, or REGION")->required();
    sub->add_option("period", args->period, "YYYYMM, YYYYQn, YYYYSn, YYYY or YYYYMM-YYYYMM")->required();
    sub->add_flag("--population", args->population, "also fetch the CIS population dataset");
    sub->add_option("--only", args->only, "resume a regional run: only these districts")->expected(1, -1);
    commands.push_back({sub, [args] { return run_page(*args); }});
}

// ------------------------------------------------------------ import

int run_import(const std::vector<std::string>& files) {
    point_at_epi_home();
    const auto stats = epi::ingest_epi::import_paths(paths_of(files));
    std::cout << "imported " << stats.rows << " value rows and " << stats.rate_rows << " rate rows into "
              << corvane::base::path_text(stats.file) << "\n";
    std::cout << "months: " << joined(stats.imported_months) << "\n";
    std::cout << "districts missing: " << joined(stats.districts_missing) << "\n";
    for (const std::string& note : epi::ingest_epi::import_notes(stats.to_json())) std::cout << note << "\n";
    return 0;
}

void add_import(CLI::App& app, std::vector<Command>& commands) {
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* sub = app.add_subcommand("import", "Import fetched data: the files a fetch script downloaded, all "
                                                 "together, into the EPI tool home");
    sub->add_option("files", *files, "the downloaded CSV files")->required();
    commands.push_back({sub, [files] { return run_import(*files); }});
}

// ------------------------------------------------------------ bookmark

void add_bookmark(CLI::App& app, std::vector<Command>& commands) {
    CLI::App* sub = app.add_subcommand("bookmark", "Write the universal bookmark, which asks for the scope and the "
                                                   "period each time it is clicked (prints the page's path)");
    commands.push_back({sub, [] {
                            std::cout << corvane::base::path_text(epi::epi_bookmark::build_universal_page()) << "\n";
                            return 0;
                        }});
}

// ------------------------------------------------------------ history

struct HistoryArgs {
    std::string antigen = "Penta3";
    std::vector<std::string> years;
};

int run_history(const HistoryArgs& a) {
    std::cout << corvane::base::path_text(epi::fetch_history::build_page(a.antigen, a.years)) << "\n";
    return 0;
}

void add_history(CLI::App& app, std::vector<Command>& commands) {
    auto args = std::make_shared<HistoryArgs>();
    CLI::App* sub = app.add_subcommand("history", "Write the EPI history fetch of one antigen over whole years "
                                                  "(prints the page's path)");
    sub->add_option("antigen", args->antigen, "the antigen key (Penta3 when not given)");
    sub->add_option("years", args->years, "four-digit years (2023 when none is given)");
    commands.push_back({sub, [args] { return run_history(*args); }});
}

int run_history_import(const std::vector<std::string>& files) {
    point_at_epi_home();
    const auto imported = epi::fetch_history::import_files(paths_of(files));
    const fs::path written = epi::epi_config::folders().PARSED / "history.json";
    if (imported.years.empty()) {
        std::cout << "no routine dose in these files; " << corvane::base::path_text(written) << " is unchanged\n";
    } else {
        for (const auto& year : imported.years)
            std::cout << year.antigen << " " << year.year << ": " << corvane::base::format_general(year.total, 15)
                      << " over " << year.months << " month" << (year.months == 1 ? "" : "s") << "\n";
        std::cout << "written to " << corvane::base::path_text(written) << "\n";
    }
    // A year asked for and not in the file is a failed request of the
    // fetch, not a year without doses: it is said, and the run fails.
    for (const auto& year : imported.not_held)
        std::cerr << year.antigen << " " << year.year << ": not in " << year.file
                  << " (the fetch asked for it; its request failed or returned nothing). Fetch it again with "
                     "corvane-epi-fetch history "
                  << year.antigen << " " << year.year << " and import that file.\n";
    return imported.not_held.empty() ? 0 : 1;
}

void add_history_import(CLI::App& app, std::vector<Command>& commands) {
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* sub = app.add_subcommand("history-import", "The history import: the files the EPI history fetch "
                                                         "saved, into history.json of the EPI tool home");
    sub->add_option("files", *files, "the saved HISTORY_<antigen>_<years>.csv files")->required();
    commands.push_back({sub, [files] { return run_history_import(*files); }});
}

}  // namespace

int main(int argc, char** argv) {
    // UTF-8 arguments and console on every system (Windows hands argv over
    // in its ANSI code page).
    corvane::base::use_utf8_console();
    CLI::App app{"The EPI fetch pages: scripts that fetch immunisation data inside your own logged-in DHIS2 tab, "
                 "and the import of what they downloaded.",
                 PROGRAM};
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    std::vector<Command> commands;
    add_page(app, commands);
    add_import(app, commands);
    add_bookmark(app, commands);
    add_history(app, commands);
    add_history_import(app, commands);
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        // Help (of the program or of a command) is no error.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::cerr << PROGRAM << ": error: " << e.what() << "\n" << "Run with --help for more information.\n";
        return 2;
    }
    try {
        for (const Command& command : commands)
            if (command.app->parsed()) return command.run();
        return 2;
    } catch (const std::exception& e) {
        std::cerr << PROGRAM << ": error: " << e.what() << "\n";
        return 1;
    }
}
