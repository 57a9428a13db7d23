// bench-epi-deck-slides: the performance deck's first slides (context,
// service offer, completeness and timeliness, the strategy and talks grids,
// variable completeness and trends for four antigens, the HPV, pregnant
// women, malaria and unvaccinated grids, vaccine management and the gap
// slide) for REGION 2026S1 and Dunor 2026S1.
//
//   bench-epi-deck-slides --epi-home DIR [--runs N]
//
// DIR is an EPI tool home holding the region's January 2025 to June 2026
// cache (the CTest fixture's build/test-output/epi-homes/region/epi serves).
// Untimed: the cache load, the two models and their microplan denominators.
// Timed, the mean and the slowest of N runs: a new deck on a new context
// over the prepared model, the slides drawn, nothing saved. Target: under
// 150 ms a deck. Each deck reads the org-unit tree once and the region's
// CIS extract once (counted, printed).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/measure.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/homes/deck_support.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace ctxns = corvane::legacy::epi_report::report_context;
namespace targets = corvane::legacy::epi_report::targets;
using corvane::bench::Clock;
using corvane::bench::seconds_since;

namespace {

struct Drawn {
    std::size_t slides = 0;
    int tree_reads = 0;
    int cis_reads = 0;
};

// One deck of the slides on a fresh context over the prepared model.
Drawn draw_slides(const epi_data::Model& model, const targets::Targets& denominators, const std::string& scope) {
    const ctxns::Context ctx{.model = model,
                             .targets = &denominators,
                             .findings = nullptr,
                             .figures = nullptr,
                             .scope = scope,
                             .period = "2026S1",
                             .lang = "en",
                             .history = {}};
    pptx::Deck deck;
    corvane::testing::epi::set_district_labels(deck, ctx);
    corvane::testing::epi::draw_first_slides(deck, ctx, "2026 microplan", false);
    return {deck.slide_count(), deck.tree_reads, ctx.regional_cis_loaded->loads};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the EPI performance deck's first slides for the region and Dunor"};
    std::string epi_arg;
    int runs = 20;
    app.add_option("--epi-home", epi_arg, "an EPI tool home holding the region's 18-month cache")->required();
    app.add_option("--runs", runs, "timed runs of each deck (their mean is printed)");
    CLI11_PARSE(app, argc, argv);
    runs = std::max(runs, 1);

    config::redirect_parsed(fs::path(epi_arg) / "data" / "parsed");
    i18n::set_lang("en");
    auto cache = std::make_shared<ingest::Cache>(ingest::load_parsed());
    int failed = 0;
    for (const char* scope : {"REGION", "Dunor"}) {
        const epi_data::Model model = epi_data::build(cache, scope, "2026S1");
        const targets::Targets microplan = targets::load(targets::MICROPLAN, scope, "2026");
        draw_slides(model, microplan, scope);  // warm: the tree's parse, the extract's first read
        double total = 0;
        double slowest = 0;
        Drawn drawn;
        int most_tree_reads = 0;
        int most_cis_reads = 0;
        for (int run = 0; run < runs; ++run) {
            const auto start = Clock::now();
            drawn = draw_slides(model, microplan, scope);
            const double took = seconds_since(start);
            total += took;
            slowest = std::max(slowest, took);
            most_tree_reads = std::max(most_tree_reads, drawn.tree_reads);
            most_cis_reads = std::max(most_cis_reads, drawn.cis_reads);
        }
        const double mean_ms = total / runs * 1000.0;
        std::printf("%-7s 2026S1: %zu slides, %zu facilities; mean %.1f ms, slowest %.1f ms (target 150 ms); "
                    "org-unit tree read %d time(s), CIS extract %d time(s) a deck\n",
                    scope, drawn.slides, model.facilities.size(), mean_ms, slowest * 1000.0, most_tree_reads,
                    most_cis_reads);
        if (mean_ms >= 150.0 || most_tree_reads != 1 || most_cis_reads > 1) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
