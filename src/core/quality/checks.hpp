#pragma once
// The data-quality engine: findings about single units, each written in
// English and French at once, and the checks that make them. A programme's
// review differs from another's only by its definition file: the outlier
// test runs over every indicator, the declared rules run by their kind.
//
// Two rules hold throughout:
// - Missing is never zero: an unreported month or unit is passed over, a
//   ratio over an absent or zero side is not formed.
// - A check that cannot run is recorded as not assessed with its reason
//   (Review::skip), never passed silently, so that a typo in a hand-edited
//   definition file cannot read as a clean review.
//
// The engine reads indicator series and rule entries only; it touches no
// store and no file, keeps no state, and runs on the caller's thread.
//
//   checks::Review review;
//   checks::outliers(series.at("penta1"), months, history.at("penta1").facility_months, review);
//   checks::outliers(series, months, history, review);  // every indicator
//   checks::run_rules(programme.rules, series, review, "facility", "Dunor", &history, 3);
//
// Rule entries are checked as they are read: an entry of a recognised kind
// without "id", or a key of the wrong JSON type, ends the run with a
// base::ValueError naming the entry and the key; what the earlier entries
// added stays in the review.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ordered_map.hpp"
#include "core/indicators/compute.hpp"

namespace corvane::core::quality::checks {

using indicators::compute::Series;
using SeriesMap = base::OrderedMap<Series>;
using MonthValues = base::OrderedMap<double>;
using FacilityMonths = base::OrderedMap<MonthValues>;

inline constexpr double MODERATE_SD = 2.0;
inline constexpr double EXTREME_SD = 3.0;
inline constexpr int MIN_HISTORY = 6;
inline constexpr double DEFAULT_TOLERANCE = 0.1;

// One observation about one unit: what was seen and the figures behind it,
// never a cause.
struct Finding {
    std::string dimension;   // "consistency" or "ratio"
    std::string check;       // "outlier", "outlier_flat_baseline" or the rule's id
    std::string unit;        // facility, area or district name; the scope label
    std::string unit_level;  // "facility", "area", "district" or "scope"
    std::string severity;    // "extreme" or "moderate"
    std::string what_en;
    std::string what_fr;
    // The figures, keys in the check's fixed order: numbers, month codes,
    // null for an absent figure.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    std::optional<std::string> period = std::nullopt;  // YYYYMM, where the check is about one month

    // what_fr when lang begins with "fr" (case-sensitive), else what_en.
    const std::string& describe(std::string_view lang = "en") const;
};

// A check that was not run, and why.
struct NotAssessed {
    std::string check;
    std::string reason_en;
    std::string reason_fr;
    bool operator==(const NotAssessed&) const = default;
};

// Everything one review run produced, in the order the checks added it.
struct Review {
    std::vector<Finding> findings;
    std::vector<NotAssessed> not_assessed;

    void add(Finding finding) { findings.push_back(std::move(finding)); }
    void skip(std::string check, std::string reason_en, std::string reason_fr) {
        not_assessed.push_back({std::move(check), std::move(reason_en), std::move(reason_fr)});
    }
    bool any() const { return !findings.empty(); }
    // The findings of any of the severities, in insertion order (none given:
    // none returned); they point into `findings`.
    std::vector<const Finding*> of_severity(std::initializer_list<std::string_view> severities) const;
    // Findings grouped by unit text (whatever the level), largest group
    // first, equal sizes in order of first appearance; they point into
    // `findings`.
    std::vector<std::pair<std::string, std::vector<const Finding*>>> by_unit() const;
};

// The per-unit map a level reads: by_facility for "facility", by_area for
// "area", by_district for any other text.
const base::OrderedMap<double>& unit_values(const Series& series, std::string_view level);

// Each facility-month of the period far from the facility's own baseline
// (at least MIN_HISTORY months, the period's months dropped from it).
// Empty labels fall back on the series' indicator labels.
void outliers(const Series& series, const std::vector<std::string>& months, const FacilityMonths& history,
              Review& review, std::string_view label_en = "", std::string_view label_fr = "");
// The same for every series that `history` also holds, in the order of
// `series`, with the indicators' own labels: the findings and not-assessed
// entries of one call per series in turn.
void outliers(const SeriesMap& series, const std::vector<std::string>& months, const SeriesMap& history,
              Review& review);

using Rule = nlohmann::ordered_json;

// The runners of the seven kinds; `top` is the numerator, `bottom` the
// denominator. Baselines may be null (no baseline series).
void own_baseline(const Rule& rule, const Series& top, const Series& bottom, const Series* top_history,
                  const Series* bottom_history, Review& review);
void never_reported(const Rule& rule, const Series& subject, const Series& against, Review& review,
                    std::string_view scope_label = "");
void stuck_at_limit(const Rule& rule, const Series& top, const Series& bottom, const Series* top_history,
                    const Series* bottom_history, const std::vector<std::string>& months, Review& review);
void sum_reconciles(const Rule& rule, const std::vector<const Series*>& parts, const Series& total, Review& review,
                    std::string_view level = "facility");
void no_greater_than(const Rule& rule, const Series& top, const Series& bottom, Review& review,
                     std::string_view level = "facility");
void ratio_band(const Rule& rule, const Series& top, const Series& bottom, Review& review,
                std::string_view level = "facility");
void share_band(const Rule& rule, const Series& top, const Series& bottom, Review& review,
                std::string_view level = "facility");

// The kinds whose runner takes a top and a bottom series and a level.
using PairRunner = void (*)(const Rule&, const Series&, const Series&, Review&, std::string_view);
extern const std::map<std::string, PairRunner, std::less<>> RUNNERS;

// Every entry of `rules` in order, dispatched by kind; entries that cannot
// run are recorded as not assessed. `history` holds the baseline series
// (own_baseline, stuck_at_limit); `period_months` is compared with each
// entry's min_months.
void run_rules(const nlohmann::ordered_json& rules, const SeriesMap& series, Review& review,
               std::string_view level = "facility", std::string_view scope_label = "",
               const SeriesMap* history = nullptr, std::optional<int> period_months = std::nullopt);

}  // namespace corvane::core::quality::checks
