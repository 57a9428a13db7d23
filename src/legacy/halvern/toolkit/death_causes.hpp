#pragma once
// The causes section 16 ranks, with the deaths it attributes to each,
// facility by facility: one definition for the district's ranking, its
// total set against the deaths recorded, and the regional report's marks on
// the lines it counts. A cause is a line of the morbidity block (for deaths
// its Deces_<cause> line); for deaths the programme blocks' own lines join
// them (malaria, maternal, neonatal, tuberculosis, hypertensive disease,
// heart failure, diabetes), a block's deaths taking the place of the
// morbidity line that records the same deaths rather than being added to it.
//
//   const CauseFacilities causes = causes_by_facility(period, "Deces", months);
//   const PairOver over = deaths_past_recorded(period, months);
//   // every cause a facility of over.facilities counts is to validate
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "base/ordered_map.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

// Cause (by the name the ranking gives it, in the report language) ->
// facility -> its count, causes in order of first appearance; the causes
// whose count over every facility is above zero. `kind` "Cons", "Hospi" or
// "Deces"; `months` the period's month documents (month_entries), where a
// choice between two lines of the same deaths is made per facility and
// month.
// With `every_count`, the causes whose count is zero or below are kept too
// (a keying error: the cause table still shows such a cause, marked).
using CauseFacilities = base::OrderedMap<FacilityMap>;
CauseFacilities causes_by_facility(const Entries& period, std::string_view kind, const MonthEntries& months,
                                   bool every_count = false);

// The causes of `kind` (by the name the ranking gives them) counted from a
// line that `line` accepts: a morbidity line, or a programme block's line of
// its deaths, which the ranking names by the morbidity line of the same
// deaths where the period holds one.
std::set<std::string> causes_counted_from(const Entries& period, std::string_view kind,
                                          const std::function<bool(const std::string& element)>& line);

// Per facility, the deaths given a cause: the counts of every cause added.
FacilityMap deaths_given_a_cause(const Entries& period, const MonthEntries& months);
// Whether an element is a line the deaths given a cause are counted from.
bool death_cause_line(std::string_view element);

// Where the deaths given a cause pass the deaths recorded: each facility
// whose deaths given a cause exceed those it recorded (one that recorded
// none sent no form of them, and exceeds nothing), and the sums. `within`
// names the district of the facilities (the regional report's notes).
PairOver deaths_past_recorded(const Entries& period, const MonthEntries& months, std::string_view within = {});

}  // namespace corvane::legacy::halvern::report
