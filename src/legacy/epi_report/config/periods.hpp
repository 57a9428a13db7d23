#pragma once
// The period module as the immunisation (EPI) report modules know it. It
// behaves as corvane::core::periods for every operation it shares (same
// forms, refusals, 36-month cap, year and elapsed-month rules, ISO weeks and
// labels), but it has no month_range, standard or IncompletePeriod, and its
// covering() never gives a range.
#include <optional>
#include <string>
#include <vector>

#include "core/periods.hpp"

namespace corvane::legacy::epi_report::periods {

using core::periods::MAX_RANGE_MONTHS;
using core::periods::MONTH_NAMES_EN;
using core::periods::MONTH_NAMES_FR;

using core::periods::is_aggregate;
using core::periods::is_range;
using core::periods::label;
using core::periods::month_of_week;
using core::periods::months_elapsed;
using core::periods::months_for;
using core::periods::previous_years;
using core::periods::weeks_for;
using core::periods::weeks_of_month;
using core::periods::year_of;

// The shortest code that covers exactly the distinct months given, never a
// range: none for no months; a single entry unchanged; months of one year
// that are a quarter, semester or year give that code; anything else
// (months of several years included) gives none.
std::optional<std::string> covering(const std::vector<std::string>& months);

}  // namespace corvane::legacy::epi_report::periods
