// bench-rh-document: the RH review document of a year, for Dunor and for
// the whole region (REGION 2025 by default, both), each on a bench store of
// its scope 202401..202512 generated and imported once and kept under the
// work folder (<work>/<scope>). The review runs once per scope, untimed;
// each timed run then writes the document as the command does: the Markdown
// with its charts, the Word rendering and the contents lists written in.
// The peak memory of the document step is measured beyond the memory the
// review's results already hold.
//
//   bench-rh-document [--work DIR] [--runs R] [--scope Dunor --scope REGION] [--period 2025] [--lang en]
//
// Reports each run's parts, and the best and median of each over the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/store/importer.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"
#include "sample/exports.hpp"
#include "../support/measure.hpp"

namespace fs = std::filesystem;
namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;

namespace {

using corvane::bench::status_kb;
using corvane::bench::reset_peak;

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The bench home: the sample's fetch files of the scope for 2024 and 2025,
// imported into <work>/home. Kept between runs; made when absent.
fs::path bench_home(const fs::path& work, const std::string& scope) {
    const fs::path home = work / "home";
    corvane::base::set_env_path("CORVANE_HOME", home);
    const fs::path done = work / "store.done";
    if (fs::exists(done) && fs::exists(corvane::core::paths::store_file())) return home;
    fs::remove_all(work);
    fs::create_directories(home);
    corvane::sample::Options opt;
    opt.scope = scope;
    opt.first_month = 202401;
    opt.last_month = 202512;
    opt.gas = false;
    opt.population = false;
    opt.manifest = false;
    auto start = Clock::now();
    const auto summary = corvane::sample::write_exports(opt, work / "exports");
    std::vector<fs::path> files;
    for (const auto& name : summary.files) files.push_back(work / "exports" / name);
    const auto record = corvane::core::store::importer::import_files(files, false);
    std::printf("bench store: %zu files, %lld rows (%.1f s)\n", files.size(), static_cast<long long>(record.read),
                since(start));
    fs::remove_all(work / "exports");
    corvane::base::write_file_atomic(done, "");
    return home;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void bench(const fs::path& work, const std::string& scope, const std::string& period, const std::string& lang,
           int runs) {
    bench_home(work, scope);
    corvane::core::i18n::set_lang(lang);
    auto start = Clock::now();
    const review::Results results =
        review::run(scope, period, corvane::products::rh::variables::load().with_confirmed());
    std::printf("%s %s review (untimed part): %.3f s, %zu facilities, %zu districts, %zu months\n", scope.c_str(),
                period.c_str(), since(start), results.units.size(), results.districts.size(),
                results.dataset.months.size());

    std::vector<double> whole, markdowns, sections, memory;
    for (int run = 0; run < runs; ++run) {
        // The Markdown alone, with section 3 (whose charts are drawn as it
        // writes) timed apart.
        corvane::core::i18n::set_lang(lang);
        const long rss_before = status_kb("VmRSS:");
        reset_peak();
        start = Clock::now();
        auto b = document::make_builder(results, lang, document::stem(scope, period, lang, ""));
        auto built = Clock::now();
        b->performance();
        const double section3 = since(built);
        b->lines.clear();
        built = Clock::now();
        const std::size_t lines = b->build().size();
        const double markdown = since(built) + std::chrono::duration<double>(built - start).count();
        b.reset();
        // The whole write as the command does it.
        start = Clock::now();
        const auto paths = document::write(results, lang);
        const double all = since(start);
        const double beyond = static_cast<double>(status_kb("VmHWM:") - rss_before) / 1024.0;
        whole.push_back(all);
        markdowns.push_back(markdown);
        sections.push_back(section3);
        memory.push_back(beyond);
        std::printf("run %d: Markdown with charts %.3f s (%zu lines; section 3 with its charts %.3f s); "
                    "whole write %.3f s; peak memory beyond the results %.1f MB\n",
                    run + 1, markdown, lines, section3, all, beyond);
        if (run == 0) std::printf("  %s\n", paths.at("docx").c_str());
    }
    auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("%s %s over %d runs, best / median: section 3 %.3f / %.3f s; Markdown with charts %.3f / %.3f s; "
                "whole write %.3f / %.3f s (so Word and contents lists about %.3f s); peak memory beyond the "
                "results %.1f / %.1f MB\n",
                scope.c_str(), period.c_str(), runs, best(sections), median(sections), best(markdowns),
                median(markdowns), best(whole), median(whole), best(whole) - best(markdowns), best(memory),
                median(memory));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the RH review document (Markdown, charts, Word, contents lists) of a district and the region"};
    std::string work_dir = "build/bench-rh-document", period = "2025", lang = "en";
    std::vector<std::string> scopes = {"Dunor", "REGION"};
    int runs = 5;
    app.add_option("--work", work_dir, "folder of the kept bench stores")->capture_default_str();
    app.add_option("--scope", scopes, "district or REGION (repeatable)")->capture_default_str();
    app.add_option("--period", period, "period")->capture_default_str();
    app.add_option("--lang", lang, "report language")->capture_default_str();
    app.add_option("--runs", runs, "timed runs")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    for (const auto& scope : scopes) bench(fs::absolute(work_dir) / scope, scope, period, lang, runs);
    return 0;
}
