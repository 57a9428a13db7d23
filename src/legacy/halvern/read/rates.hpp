#pragma once
// The reporting rates of the monthly (RMA) and weekly (MAPE) datasets, from
// the reporting_rates_*.csv files of the data tree's _metadata folder,
// condensed into completeness (received / expected) and timeliness (reports
// on time / expected), both pooled over the forms, over a span and period by
// period. Figures are
// percentages, unrounded and uncapped; no expected report (a count of zero
// or below, or one too small to give a finite rate) means absent.
//
//   auto s = rates::mar_summary("Dunor", {"202601", "202602"});
//   if (s.comp) ... *s.comp, *s.timely, s.series.at("202601").first
//
// The files are read once per process (the first summary); files added
// later in the run are not seen. A malformed file (a missing column, a dx
// without ".", a row ending before its value, text that is not UTF-8)
// fails the load with base::ValueError and nothing is kept.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"

namespace corvane::legacy::halvern::rates {

// RMA I, RMA II, RMA III.
inline constexpr std::array<std::string_view, 3> MAR_DATASETS{"uMHYwNtFfLy", "m6NgYco0pWd", "kjcYuq9TbbQ"};
// The MAPE weekly report and the MAPE confirmation report.
inline constexpr std::array<std::string_view, 2> WEEKLY_DATASETS{"CU76ZDS1fYv", "RWPCsYjjfkV"};

// metric -> value
using MetricMap = std::map<std::string, double>;
// period -> metrics, periods in the order first stored
using PeriodMap = base::OrderedMap<MetricMap>;
// dataset id -> periods
using DatasetMap = std::map<std::string, PeriodMap>;
// district (as the files write it) -> datasets
using RateMap = std::map<std::string, DatasetMap>;

struct RateSummary {
    std::optional<double> comp;    // completeness, percent
    std::optional<double> timely;  // timeliness, percent; absent exactly when comp is
    // period -> (completeness, timeliness), in text order of the periods;
    // (0, 0) for a period with no expected report
    std::map<std::string, std::pair<double, double>> series;
};

// Reads one rate file as load() does and throws what load() would throw
// for it; nothing is kept.
void check_file(const std::filesystem::path& file);

// Every rate file read (the first call), or the map read then.
const RateMap& load();

// Over MAR_DATASETS for the district (its exact name), counting only the
// listed period codes (all of them when the list is empty).
RateSummary mar_summary(const std::string& district, const std::vector<std::string>& periods);

// Over WEEKLY_DATASETS for the district, counting the weeks of `year`
// (codes beginning "<year>W"); (absent, absent, empty) when none is held.
RateSummary weekly_summary(const std::string& district, std::string_view year);
RateSummary weekly_summary(const std::string& district, int year);
// The same over the weeks whose Thursday falls in one of `months` (YYYYMM),
// the weeks of a quarter, semester or month.
RateSummary weekly_summary(const std::string& district, const std::set<int>& months);

// The sums over `datasets` in order and over each dataset's periods in
// stored order, counting only `periods` (every period when empty).
RateSummary aggregate(const DatasetMap& per_ds, const std::set<std::string>& periods,
                      std::span<const std::string_view> datasets);

// Drops what load() read, so that the next call reads the files again
// (tests).
void forget();

}  // namespace corvane::legacy::halvern::rates
