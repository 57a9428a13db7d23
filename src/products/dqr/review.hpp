#pragma once
// The data quality review: one programme, one scope (a district or
// REGION), one period, checked by the quality engine and written as a
// Markdown and Word document, a facility workbook and facility feedback
// sheets.
//
// This header holds what every stage shares: the constants, the value
// writers (an absent figure is always the dash, never 0), the baseline and
// gap computations, and the run's windows that every writer receives.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/indicators/registry.hpp"
#include "core/quality/checks.hpp"
#include "core/quality/performance.hpp"

namespace corvane::products::dqr {

namespace checks = core::quality::checks;
namespace perf = core::quality::performance;
using core::indicators::registry::Programme;
using checks::SeriesMap;
using Coverage = std::map<std::string, std::vector<std::string>>;
using Gaps = std::map<std::string, std::vector<std::string>>;

inline constexpr int BASELINE_MONTHS = 12;
inline constexpr std::string_view DASH = "\u2014";
inline constexpr std::size_t SHOWN_BELOW_TARGET = 25;

// DASH for an absent figure, else i18n::fnum with `dec` decimals.
std::string fmt_value(std::optional<double> value, int dec = 0);
// DASH, or "+" / U+2212 (decided on the unrounded value) and the magnitude
// with one decimal.
std::string signed_value(std::optional<double> value);
// The `count` months just before the period's first month, oldest first.
std::vector<std::string> baseline_months(std::string_view period, int count = BASELINE_MONTHS);
// Month -> the expected districts of the scope with no data that month
// (compared by case folding; named as the scope expects them).
Gaps gaps(std::string_view scope, const std::vector<std::string>& months, const Coverage& coverage);

bool is_region(std::string_view scope);
// "Lowmarch Region" for the region, else "<scope> Health District", in the
// report language; the scope is written as given.
std::string scope_label(std::string_view scope);
// The line at the top of every page of the review: what, where, when.
std::string running_header(const Programme& programme, std::string_view scope, std::string_view period,
                           std::string_view lang);

// Today's local date as YYYY-MM-DD. Tests fix it through set_today().
std::string today();
// Replaces the date source (an empty function restores the clock).
void set_today(std::function<std::string()> source);

// Check name -> the name a reader sees in the report language: a rule's
// label where its definition gives one (its name otherwise). The outlier
// test's two checks have no label anywhere and are shown by their names.
using CheckLabels = std::map<std::string, std::string, std::less<>>;
CheckLabels check_labels(const Programme& programme, std::string_view lang);
// The label of the check, or the check's own name when it has none.
std::string shown_check(const CheckLabels& labels, std::string_view check);
// A finding's level and severity words in the report language (in English
// the words the findings store).
std::string level_text(std::string_view level);
std::string severity_text(std::string_view severity);
// The month a finding is about, as its label in `lang`; empty for a
// finding about the whole period.
std::string finding_month(const checks::Finding& finding, std::string_view lang);

// What every writer of one run receives, unchanged.
struct Run {
    const Programme& programme;
    std::string scope;
    std::string period;
    std::string lang;
    const SeriesMap& series;
    const checks::Review& review;
    const std::vector<perf::Result>& results;
};

// The words of a grade in the measure's direction, so that a lower-is-better
// figure above its target never reads "below": "met" or, short of the
// target, "below" (higher is better) or "above" (lower is better); DASH for
// an ungraded row. The verdict of a feedback sheet is the same with its
// colour marker: "{{G}} at or above target" / "{{G}} at or below target",
// "{{R}} below target" / "{{R}} above target".
std::string grade_word(const perf::Measure& measure, const std::optional<std::string>& grade);
std::string target_verdict(const perf::Measure& measure, const std::string& grade);

// The rows short of target of a result ("below" graded), furthest from the
// target first (stable).
std::vector<perf::Row> worst_first(const perf::Result& result);
// Facilities short of target on two measures or more: (name, labels in
// measure order), most measures first, then by name in code-point order.
std::vector<std::pair<std::string, std::vector<std::string>>> repeated_below(const std::vector<perf::Result>& results,
                                                                             std::string_view lang);

// A text cut to `keep` code points (with `mark` appended when cut at
// `limit`): cut(name, 60, 57, "...") writes names longer than 60 as their
// first 57 code points and "...".
std::string cut(std::string_view text, std::size_t limit, std::size_t keep, std::string_view mark = "");

}  // namespace corvane::products::dqr
