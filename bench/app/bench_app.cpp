// bench-app: what the window runs on its own thread (the store summary and
// its lines, on every refresh of the status panel) and the packaged checks'
// product builds, on the whole-region sample home.
//
//   bench-app [--home DIR] [--runs R]
//
// Without --home the sample home is written and imported under
// build/bench-app/home by corvane-sample and corvane-import beside this
// program (its inbox is left in place), and the EPI report's cache of the
// same files is fed into build/bench-app/epi, and the district tool's data
// tree into build/bench-app/district, by corvane-intake, run on a scratch
// copy of the inbox and the store. With --home, the EPI home and the
// district tree are the ones CORVANE_EPI_HOME and CORVANE_DISTRICT_HOME
// name, if any.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/actions.hpp"
#include "app/smoke.hpp"
#include "base/platform.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/store/db.hpp"

namespace fs = std::filesystem;
namespace actions = corvane::app::actions;
namespace smoke = corvane::app::smoke;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run_or_die(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::cerr << "command failed: " << command << "\n";
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the store summary and the product builds on the whole-region sample home"};
    std::string home_text;
    int runs = 5;
    app.add_option("--home", home_text, "an imported whole-region sample home");
    app.add_option("--runs", runs, "runs of the summary (the median is shown)")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    fs::path home = home_text.empty() ? fs::current_path() / "build" / "bench-app" / "home" : fs::path(home_text);
    if (home_text.empty()) {
        const fs::path bin = corvane::base::executable_dir();
        fs::remove_all(home);
        const auto start = std::chrono::steady_clock::now();
        run_or_die("'" + (bin / "corvane-sample").string() + "' home --out '" + home.string() + "' >/dev/null");
        run_or_die("CORVANE_HOME='" + home.string() + "' '" + (bin / "corvane-import").string() + "' '" +
                   home.string() + "'/inbox/*.csv >/dev/null");
        // The intake moves what it reads and imports it into its own store,
        // so it runs on copies; its user folder is scratch too.
        const fs::path epi = home.parent_path() / "epi";
        const fs::path district = home.parent_path() / "district";
        const fs::path scratch = home.parent_path() / "intake";
        fs::remove_all(epi);
        fs::remove_all(district);
        fs::remove_all(scratch);
        fs::create_directories(scratch / "user");
        fs::copy(home / "inbox", scratch / "inbox", fs::copy_options::recursive);
        fs::copy_file(home / "corvane.db", scratch / "corvane.db");
        run_or_die("CORVANE_HOME='" + scratch.string() + "' CORVANE_EPI_HOME='" + epi.string() +
                   "' CORVANE_DISTRICT_HOME='" + district.string() + "' HOME='" +
                   (scratch / "user").string() + "' '" + (bin / "corvane-intake").string() + "' >/dev/null");
        fs::remove_all(scratch);
        setenv("CORVANE_EPI_HOME", epi.c_str(), 1);
        setenv("CORVANE_DISTRICT_HOME", district.c_str(), 1);
        std::cout << fmt::format("sample home written and imported in {:.1f} s\n", seconds_since(start));
    }
    setenv("CORVANE_HOME", home.c_str(), 1);

    // A fresh read: the store's file changes (a touch of its log) between
    // runs, as after an import; then the repeated refresh of an unchanged
    // store, as after a language switch.
    std::vector<double> times;
    std::size_t lines = 0;
    for (int i = 0; i < runs; ++i) {
        fs::last_write_time(home / "corvane.db", fs::file_time_type::clock::now());
        const auto start = std::chrono::steady_clock::now();
        const auto summary = actions::store_summary();
        lines = actions::summary_lines(summary, "en").size();
        times.push_back(seconds_since(start));
    }
    std::sort(times.begin(), times.end());
    std::cout << fmt::format("store_summary + summary_lines, store changed: median {:.0f} ms, worst {:.0f} ms "
                             "({} lines, {} runs)\n",
                             times[times.size() / 2] * 1000, times.back() * 1000, lines, runs);
    times.clear();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto summary = actions::store_summary();
        lines = actions::summary_lines(summary, "en").size();
        times.push_back(seconds_since(start));
    }
    std::sort(times.begin(), times.end());
    std::cout << fmt::format("store_summary + summary_lines, store unchanged: median {:.0f} ms, worst {:.0f} ms ({} lines, {} runs)\n",
                             times[times.size() / 2] * 1000, times.back() * 1000, lines, runs);

    // Where a fresh summary's time goes: each of its reads on its own, on
    // one connection, after a first full summary warmed the page cache.
    {
        namespace db = corvane::core::store::db;
        const auto timed = [](const char* what, auto&& step) {
            const auto start = std::chrono::steady_clock::now();
            step();
            std::cout << fmt::format("  {}: {:.1f} ms\n", what, seconds_since(start) * 1000);
        };
        std::cout << "parts of a fresh summary:\n";
        std::optional<db::Connection> conn;
        timed("open (settings and schema script)", [&] { conn.emplace(db::connect(corvane::core::paths::store_file())); });
        timed("value count", [&] { (void)db::stats(*conn); });
        timed("months held", [&] { (void)db::months_held(*conn); });
        timed("coverage map", [&] { (void)db::coverage_map(*conn); });
        timed("latest import", [&] {
            auto q = conn->prepare("SELECT MAX(imported_at) FROM import_log");
            q.step();
        });
        timed("definitions fingerprint", [&] {
            (void)db::filter_is_current(*conn, corvane::core::indicators::registry::fingerprint());
        });
        conn->close();
    }

    double total = 0;
    for (const auto& row : smoke::BUILDS()) {
        const auto start = std::chrono::steady_clock::now();
        std::string detail;
        try {
            detail = smoke::build_check(actions::product(row.key), row);
        } catch (const std::exception& e) {
            detail = std::string("failed: ") + e.what();
        }
        const double s = seconds_since(start);
        total += s;
        std::cout << fmt::format("{}: {:.2f} s ({})\n", row.name(), s, detail);
    }
    std::cout << fmt::format("builds together: {:.2f} s ({} rows)\n", total, smoke::BUILDS().size());
    return 0;
}
