#pragma once
// Performance measures: the ratio of two of a programme's indicators,
// scaled (a percentage by default), graded per facility and per district
// against the national target of the review's year.
//
// Three rules hold:
// - No target, no grade: a measure without a target keeps its values and
//   changes, every grade absent.
// - An unreliable figure is not graded: a facility that a rule on the same
//   pair of indicators flagged is marked unreliable and left out of its
//   district.
// - A district is its facilities: the sum of their numerators over the sum
//   of their denominators, never a separate calculation.
// Missing is never zero; values keep their full precision (nothing here
// formats or rounds).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ordered_map.hpp"
#include "core/quality/checks.hpp"

namespace corvane::core::quality::performance {

using checks::Review;
using checks::SeriesMap;

// One measure of a definition file's "performance" list.
struct Measure {
    std::string id;
    std::string label_en;
    std::string label_fr;
    std::string numerator;    // indicator key
    std::string denominator;  // indicator key
    double scale = 100.0;
    bool higher_is_better = true;
    base::OrderedMap<double> targets;  // year text -> target, in file order
    std::string target_source;
    std::string proxy_en;
    std::string proxy_fr;

    // label_fr / proxy_fr when lang begins with "fr" (case-sensitive).
    const std::string& label(std::string_view lang = "en") const;
    const std::string& proxy(std::string_view lang = "en") const;
};

// One record per entry, in order. base::ValueError for an entry without
// id, numerator or denominator (naming the key), a scale or target that does
// not read as a number, a targets value that is neither an object nor empty,
// and a target key that is not a plain decimal year (naming the measure and
// the key).
std::vector<Measure> measures(const nlohmann::ordered_json& raw);

// (target year, value) for a review year: the latest target year not after
// it, else the earliest; nullopt without targets.
std::optional<std::pair<int, double>> target_for(const Measure& measure, int year);

// One unit's figure for one measure.
struct Row {
    std::string unit;  // the facility's key in the series (its name, unless two share it), or the district
    std::optional<std::string> district;
    std::optional<double> numerator;
    std::optional<double> denominator;
    std::optional<double> value;
    std::optional<double> previous;
    std::optional<std::string> grade = std::nullopt;  // "met", "below", or absent
    bool unreliable = false;           // facility rows
    int excluded = 0;                  // district rows: facilities left out as unreliable

    std::optional<double> change() const {
        if (!value || !previous) return std::nullopt;
        return *value - *previous;
    }
};

struct Result {
    Measure measure;
    std::optional<std::pair<int, double>> target;
    std::vector<Row> facilities;
    std::vector<Row> districts;

    // Facility rows of that grade / flagged unreliable, in facility order.
    std::vector<Row> graded(std::string_view grade) const;
    std::vector<Row> unreliable() const;
};

// numerator / denominator * scale; nullopt when either side is absent or the
// denominator is zero.
std::optional<double> ratio(std::optional<double> numerator, std::optional<double> denominator, double scale);

// One measure over one period, graded against the target of `year`;
// nullopt when the numerator or denominator has no series. `previous` holds
// the comparison period's series (may be empty), `rules` the definition
// file's rule entries, `review` the period's review after every check.
std::optional<Result> assess(const Measure& measure, const SeriesMap& series, const SeriesMap& previous,
                             const nlohmann::ordered_json& rules, const Review& review, int year);

}  // namespace corvane::core::quality::performance
