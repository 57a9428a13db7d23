// corvane-sample: writes the Lowmarch deployment's metadata files and
// pictures, and sample DHIS2 fetch files for tests, benchmarks and the
// README's main job.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "sample/assets.hpp"
#include "sample/catalogue.hpp"
#include "sample/district_profiles.hpp"
#include "sample/epi_resources.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;
using namespace corvane::sample;

namespace {

// Dashes are dropped before the check, so 2026-01 and 202601 both give 202601. The test here is of
// shape alone, six digits; judging the range the two months make is left to write_exports(). The
// ValueError reaches main(), which prints it and returns 1.
int parse_month(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '-') digits.push_back(c);
    if (digits.size() != 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw corvane::base::ValueError("not a month (YYYYMM): " + text);
    // Cannot throw or overflow: the check above leaves exactly six digits.
    return std::stoi(digits);
}

// Sizes are in decimal megabytes, so 2,500,000 bytes print as 2.5 MB. The casts are there for
// %llu, because the type behind std::uint64_t differs between platforms.
void print_summary(const Summary& s, const fs::path& dir, double seconds) {
    std::printf("%zu files, %llu data values, %llu rate rows, %.1f MB in %s (%.1f s)\n", s.files.size(),
                static_cast<unsigned long long>(s.values), static_cast<unsigned long long>(s.rate_rows),
                static_cast<double>(s.bytes) / 1e6, corvane::base::path_text(dir).c_str(), seconds);
}

}  // namespace

// Declares all subcommands and their options, parses once, then runs the branch of the subcommand
// that was given. The exit code is CLI11's own for help and bad arguments, 1 when the work throws,
// and 0 otherwise.
int main(int argc, char** argv) {
    CLI::App app{"Writes the Lowmarch sample deployment: metadata, pictures, references and DHIS2 fetch files.\n"
                 "Every output is a function of the arguments: the same command writes the same bytes."};
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    // Exactly one subcommand must be given, so the chain of parsed() tests below runs a single
    // branch.
    app.require_subcommand(1);

    // One variable serves the --out of all subcommands that have it, which works because only one
    // subcommand is accepted in a run. It stays empty for serve, which writes no folder.
    std::string out;
    auto* metadata = app.add_subcommand("metadata", "Rewrite the three metadata catalogue files from their descriptions");
    metadata->add_option("--out", out, "folder to write (the repository's metadata folder)")->required();

    auto* references = app.add_subcommand(
        "references", "Write the immunisation report's older district list and its 2026 microplan workbook");
    references->add_option("--out", out, "folder to write (the repository's references folder)")->required();

    auto* profiles = app.add_subcommand(
        "district-profiles", "Write the district tool's district_profiles.json (facilities, health areas, descriptions)");
    profiles->add_option("--out", out, "folder to write (the repository's references folder)")->required();

    auto* assets = app.add_subcommand("assets", "Draw the window icon, the header band and the crest");
    assets->add_option("--out", out, "folder to write (the repository's assets folder)")->required();

    // Options are bound by reference, and capture_default_str() reads the variable at that moment
    // for the help text, so each default must be in place before its add_option() call. The months
    // are kept as text until parse_month() has read them.
    Options opt;
    std::string from = "202501", to = "202606";
    bool no_gas = false, no_weekly = false, no_rates = false, no_population = false, no_manifest = false;
    auto* exports = app.add_subcommand("exports", "Write the fetch files of one scope and month range");
    exports->add_option("--out", out, "folder to write the files into")->required();
    exports->add_option("--scope", opt.scope, "REGION or a district name")->capture_default_str();
    exports->add_option("--from", from, "first month, YYYYMM")->capture_default_str();
    exports->add_option("--to", to, "last month, YYYYMM")->capture_default_str();
    exports->add_option("--seed", opt.seed, "seed of the values")->capture_default_str();
    exports->add_flag("--bundles", opt.bundles, "write fetch bundles of five districts in place of monthly and rate files");
    exports->add_flag("--no-gas", no_gas, "no immunisation-management files");
    exports->add_flag("--no-weekly", no_weekly, "no weekly files");
    exports->add_flag("--no-rates", no_rates, "no reporting-rate file");
    exports->add_flag("--no-population", no_population, "no population files");
    exports->add_flag("--no-manifest", no_manifest, "no fetch manifest");

    std::uint64_t home_seed = 1;
    auto* home = app.add_subcommand("home", "Write a complete sample data home: its inbox holds the fetch files of "
                                            "January 2025 to June 2026 (the whole region, or one district)");
    home->add_option("--out", out, "the data home (CORVANE_HOME) to fill")->required();
    home->add_option("--seed", home_seed, "seed of the values")->capture_default_str();
    std::string home_scope = "REGION";
    home->add_option("--scope", home_scope, "REGION, or one district for a smaller home")->capture_default_str();

    std::string scale_from = "202301", scale_to = "202612";
    std::uint64_t scale_seed = 7;
    auto* scale = app.add_subcommand("scale", "Write the whole region over many months (millions of values), "
                                              "one district-month at a time");
    scale->add_option("--out", out, "folder to write the files into")->required();
    scale->add_option("--from", scale_from, "first month, YYYYMM")->capture_default_str();
    scale->add_option("--to", scale_to, "last month, YYYYMM")->capture_default_str();
    scale->add_option("--seed", scale_seed, "seed of the values")->capture_default_str();

    std::uint64_t serve_seed = 1;
    auto* serve = app.add_subcommand("serve", "Answer DHIS2 requests for a fake server: one JSON request a line on "
                                              "standard input, each answer its byte count on a line, then the bytes");
    serve->add_option("--seed", serve_seed, "seed of the values")->capture_default_str();

    corvane::base::use_utf8_console();
    try {
        // UTF-8 arguments on every system; CLI11 takes them last first.
        std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
        std::reverse(args.begin(), args.end());
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives here as well: CLI11 throws for it, and exit() prints the help
        // and returns 0, or prints the error and returns another code.
        return app.exit(e);
    }

    try {
        const auto start = std::chrono::steady_clock::now();
        // The time is read when the lambda is called, so a summary must ask for it after the
        // writing. The steady clock is not moved by changes to the system time.
        auto seconds = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        const fs::path dir = corvane::base::path_from(out);
        if (metadata->parsed()) {
            // The folder is made here because this branch writes its files itself; write_exports()
            // creates its own.
            fs::create_directories(dir);
            corvane::base::write_file_atomic(dir / "all_dataelements.json", document_text(elements_document()));
            corvane::base::write_file_atomic(dir / "meta_bundle.json", document_text(bundle_document()));
            corvane::base::write_file_atomic(dir / "orgunit_tree_LM.json", document_text(tree_document()));
            for (int year : {2025, 2026})
                corvane::base::write_file_atomic(dir / ("cis_population_" + std::to_string(year) + ".json"),
                                                 cis_population_text(year));
            corvane::base::write_file_atomic(dir / "non_vaccinating.json", non_vaccinating_seed_text());
            std::printf("%zu elements, %zu combinations, %zu org units in %s\n", catalogue().elements.size(),
                        catalogue().combos.size(), tree().units.size(), corvane::base::path_text(dir).c_str());
        } else if (references->parsed()) {
            for (const auto& name : write_references(dir)) std::printf("%s\n", corvane::base::path_text(dir / name).c_str());
        } else if (profiles->parsed()) {
            fs::create_directories(dir);
            corvane::base::write_file_atomic(dir / "district_profiles.json", district_profiles_text());
            std::printf("%s\n", corvane::base::path_text(dir / "district_profiles.json").c_str());
        } else if (assets->parsed()) {
            for (const auto& name : write_assets(dir)) std::printf("%s\n", corvane::base::path_text(dir / name).c_str());
        } else if (exports->parsed()) {
            // Both months are read before anything is written, so a malformed one ends the run
            // with no file made.
            opt.first_month = parse_month(from);
            opt.last_month = parse_month(to);
            // The --no- flags start false and are turned round here. The campaign and TB files
            // have no flag, so they keep the default of Options and are written.
            opt.gas = !no_gas;
            opt.weekly = !no_weekly;
            opt.rates = !no_rates;
            opt.population = !no_population;
            opt.manifest = !no_manifest;
            const Summary summary = write_exports(opt, dir);
            print_summary(summary, dir, seconds());
        } else if (home->parsed()) {
            Options h;
            h.scope = "REGION";
            // A home has a fixed range of eighteen months; only the seed and the scope can be
            // chosen.
            h.first_month = 202501;
            h.last_month = 202606;
            h.seed = home_seed;
            h.scope = home_scope;
            const fs::path inbox = dir / "inbox";
            const Summary summary = write_exports(h, inbox);
            print_summary(summary, inbox, seconds());
            // The district tool's tree, when the environment names it.
            if (const auto district = corvane::base::env_path("CORVANE_DISTRICT_HOME")) {
                // This must follow write_exports(): the tree is filled from the files now in the
                // inbox, with the summary naming what was written.
                const auto files = write_district_home(h, inbox, summary, *district);
                std::printf("%zu files in the district tree %s\n", files.size(),
                            corvane::base::path_text(*district).c_str());
            }
        } else if (serve->parsed()) {
            // Requests are answered in the order they come until standard input closes, which ends
            // the run with code 0. The seed is fixed for the whole session, so a repeated request
            // gets the same answer.
            std::string line;
            while (std::getline(std::cin, line)) {
                // A blank line gets no answer at all, so a client must not wait for one.
                if (line.empty()) continue;
                // Malformed JSON, or a missing field read with at(), throws out of the loop: the
                // process prints the message on standard error and ends with code 1 instead of
                // answering.
                const auto request = nlohmann::json::parse(line);
                std::string answer;
                if (request.at("kind") == "elements") {
                    answer = elements_answer(request.at("ids").get<std::vector<std::string>>());
                } else if (request.at("kind") == "facilities") {
                    answer = facilities_answer();
                } else if (request.at("kind") == "values") {
                    // A missing period or orgunit is passed on as an empty text instead of
                    // throwing, unlike the datasets, which are required.
                    answer = values_answer(request.at("datasets").get<std::vector<std::string>>(),
                                           request.value("period", ""), request.value("orgunit", ""), serve_seed);
                } else if (request.at("kind") == "totals") {
                    answer = totals_answer(request.at("dx").get<std::vector<std::string>>(),
                                           request.at("pe").get<std::vector<std::string>>(),
                                           request.at("ou").get<std::vector<std::string>>(),
                                           request.value("co", false), serve_seed);
                } else {
                    // Reporting rates are the last branch and have no test of their own, so any
                    // kind not named above is handled as a rates request and needs dx, pe and ou.
                    answer = rates_answer(request.at("dx").get<std::vector<std::string>>(),
                                          request.at("pe").get<std::vector<std::string>>(),
                                          request.at("ou").get<std::vector<std::string>>(), serve_seed);
                }
                // The count is in bytes, not characters: an answer of "é" in UTF-8 counts 2. No
                // line end follows the answer, so the reader must take exactly that many bytes.
                // The flush is needed because a client waits for this answer before it sends its
                // next request.
                std::cout << answer.size() << '\n' << answer << std::flush;
            }
        } else if (scale->parsed()) {
            // Every kind of file that Options turns on by default is written. The default months,
            // 202301 to 202612, make 48 months of the whole region.
            Options s;
            s.scope = "REGION";
            s.first_month = parse_month(scale_from);
            s.last_month = parse_month(scale_to);
            s.seed = scale_seed;
            std::size_t n = 0;
            // Progress goes to standard error, one line for each hundred files, which leaves
            // standard output to the summary.
            auto summary = write_exports(s, dir, [&](const std::string&) {
                if (++n % 100 == 0) std::fprintf(stderr, "  %zu files\n", n);
            });
            print_summary(summary, dir, seconds());
        }
    } catch (const std::exception& e) {
        // Errors thrown by any branch end here. Files already finished by then are not removed.
        std::fprintf(stderr, "corvane-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
