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

// The cause a morbidity line of `kind` records, by the name the ranking
// gives it ("Malaria", FR "Paludisme"); empty for any other line.
std::string cause_of_line(const std::string& element, std::string_view kind);

// Per facility, the deaths given a cause: the counts of every cause added.
FacilityMap deaths_given_a_cause(const Entries& period, const MonthEntries& months);
// Whether an element is a line the deaths given a cause are counted from.
bool death_cause_line(std::string_view element);

// Where the deaths given a cause pass the deaths recorded: each facility
// whose deaths given a cause exceed those it recorded (one that recorded
// none sent no form of them, and exceeds nothing), and the sums. `within`
// names the district of the facilities (the regional report's notes).
PairOver deaths_past_recorded(const Entries& period, const MonthEntries& months, std::string_view within = {});

// Whether deaths a programme section counts (per facility, `counted`: the
// malaria, maternal, neonatal, TB or diabetes deaths) carry the doubt
// section 16 gives the cause counted from them: a facility past the deaths
// it recorded counts some of them, or, where only the sums are past, any
// is counted at all. Every figure counted from those deaths (a rate, a
// share, a regional cell) is then a figure to validate.
bool deaths_doubted_by(const PairOver& over, const FacilityMap& counted);
// The same, where the lines of the deaths given a cause or recorded in the
// period's document `doc` hold what cannot be (a count below zero, one no
// register holds, a cell of no number): whether a facility passes the
// deaths it recorded cannot be told (a cause line whose total such a cell
// takes below zero leaves the ranking for every facility), so any deaths
// counted carry the doubt.
bool deaths_doubted_by(const PairOver& over, const FacilityMap& counted, const Json& doc);
// The same over the period's own deaths given a cause.
bool deaths_past_recorded_reach(const Json& doc, const MonthEntries& months, const FacilityMap& counted);
// Why those deaths carry the doubt, for the note the programme section
// prints under them: the facilities past the deaths they recorded that
// count some of them ("more deaths attributed to a cause than deaths
// recorded at Pelron IHC (3 of 2), which the figures count"), the sums
// where only they are past, or the cells of the lines of the deaths given a
// cause or recorded that cannot be; empty where the deaths carry no such
// doubt (deaths_past_recorded_reach).
std::string deaths_doubt_reason(const Json& doc, const MonthEntries& months, const FacilityMap& counted);
// The note a section prints under the deaths it marks for that doubt,
// `what` naming them in the report's language: "_Figure to validate:
// malaria deaths — more deaths attributed to a cause than deaths recorded
// at …_"; empty where the deaths carry no such doubt.
std::string deaths_doubt_note(const Json& doc, const MonthEntries& months, const FacilityMap& counted,
                              const std::string& what);
// The lines of the period (their elements) counted into a cause whose
// deaths carry that doubt: where a regional cell of a district's deaths
// is marked as the district's own figure is.
std::set<std::string> death_lines_past_recorded(const Entries& period, const MonthEntries& months,
                                                const PairOver& over);

}  // namespace corvane::legacy::halvern::report
