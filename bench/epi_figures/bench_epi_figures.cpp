// bench-epi-figures: the EPI report's figures at the scale of a report run.
//
//   bench-epi-figures [output folder]
//
// 100 figures of the kinds a district and a regional report draw, in turn:
// coverage by antigen (14 bars) and by health area (24, labels turned), the
// five-year Penta 3 lines (12 months, a gap), the same-contact grouped bars
// of 16 facilities with their chart-data file, the districts' completeness
// and timeliness, the equity columns of 8 districts and dropout by area;
// half of them in French. A year of the region's district reports draws
// about 170. Target: the 100 under 0.7 s. The first figure, which loads the
// shipped fonts, is timed apart. Without a folder the figures go to a
// scratch folder removed at the end.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace figures = corvane::legacy::epi_report::figures;
namespace config = corvane::legacy::epi_report::epi_config;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace fs = std::filesystem;
using corvane::bench::Clock;
using corvane::bench::seconds_since;
using figures::Series;
using figures::Values;

namespace {

std::vector<std::string> names(int n, const std::string& stem) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(stem + " " + std::to_string(i + 1));
    return out;
}

// Deterministic values between `low` and `low + span`, an absent one now and then.
Values values(int n, int seed, double low, double span, bool gaps = true) {
    Values out;
    for (int i = 0; i < n; ++i) {
        if (gaps && (seed + i) % 11 == 5) {
            out.push_back(std::nullopt);
            continue;
        }
        out.push_back(low + double((seed * 37 + i * 53) % 1000) / 1000.0 * span);
    }
    return out;
}

const std::vector<std::string> ANTIGENS = {"BCG",     "HepB 0",  "Polio 0", "Penta 1", "Penta 2",
                                           "Penta 3", "PCV 1",   "PCV 3",   "Rota 1",  "Rota 2",
                                           "IPV 1",   "MR 1",    "YF",      "MR 2"};
const std::vector<std::string> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::vector<std::string> DISTRICTS = {"Dunor",  "Hollin", "Mirebank", "Thornwick",
                                            "Ashgrove", "Caldera", "Brennock", "Ostvale"};

// Figure k of the mix.
std::optional<fs::path> draw(figures::Figures& set, int k) {
    switch (k % 7) {
        case 0: return set.coverage_bars(ANTIGENS, values(14, k, 45, 80), "Coverage by antigen");
        case 1: return set.coverage_bars(names(24, "Health area"), values(24, k, 30, 110), "Penta 1 coverage by area");
        case 2: {
            Series years;
            for (int y = 0; y < 5; ++y) years.set(std::to_string(2022 + y), values(12, k + y, 800, 900));
            return set.year_lines(MONTHS, years, "Penta 3 across five years", "Doses");
        }
        case 3: {
            Series doses;
            for (const char* a : {"Penta 1", "PCV 1", "Rota 1", "Polio 1"}) doses.set(a, values(16, k + int(doses.size()), 0, 400));
            return set.grouped_bars(names(16, "CSI"), doses, "Antigens given at 6 weeks", "Doses", true);
        }
        case 4:
            return set.grouped_bars(DISTRICTS, {{"Completeness", values(8, k, 70, 30)}, {"Timeliness", values(8, k + 1, 50, 50)}},
                                    "Reporting by district", "%");
        case 5: {
            Series bands;
            for (const char* b : {"< 50%", "50-79%", "80-110%", "> 110%"}) bands.set(b, values(8, k + int(bands.size()), 0, 9, false));
            return set.stacked_bars(DISTRICTS, bands, "Health areas by coverage band", "Health areas");
        }
        default: return set.dropout_bars(names(18, "Health area"), values(18, k, -3, 20), "Penta 1 to 3 dropout");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<corvane::base::ScratchDir> scratch;
    fs::path out;
    if (argc > 1) {
        out = corvane::base::path_from(argv[1]);
    } else {
        scratch.emplace("bench-epi-figures");
        out = scratch->path();
    }
    config::Folders folders = config::folders();
    folders.FIGURES = out;
    config::set_folders(folders);

    auto start = Clock::now();
    {
        figures::Figures warm("Dunor", "2025", "warm_up");
        draw(warm, 0);
    }
    const double first = seconds_since(start);

    figures::Figures set("REGION", "2025", "LM_EPI_REGION_2025_microplan_en");
    start = Clock::now();
    int drawn = 0;
    for (int k = 0; k < 100; ++k) {
        i18n::set_lang(k % 2 ? "fr" : "en");
        if (draw(set, k)) ++drawn;
    }
    const double hundred = seconds_since(start);
    i18n::set_lang("en");
    std::printf("first figure (fonts loaded): %.3f s\n", first);
    std::printf("%d figures of seven kinds: %.3f s (%.1f ms each; target 100 under 0.7 s)\n", drawn, hundred,
                1000.0 * hundred / drawn);
    std::printf("peak memory: %.0f MB\n", corvane::bench::peak_mb());
    return drawn == 100 && set.count() == 100 ? 0 : 1;
}
