#pragma once
// A year's population exports into its denominators file,
// META()/denominators_<year>.json: for every district, for the region
// ("REGION") and for every health area of a district ("_health_areas"), the
// yearly total of each population element, rounded half to even to a whole
// number. An element without a counted row is absent, never zero.
//
// The exports are every POPULATION_<year>_*.csv of META() (the region's
// POPULATION_<year>_LM.csv and the one-district fetches
// POPULATION_<year>_<key>.csv), read newest first as the malaria review
// reads them: each (element, org unit) is taken from the newest export
// holding a counted row of it, all of that export's rows of it added
// (periods, combinations), one value per DHIS2 key (value_keys.hpp): a value
// the export repeats counts once. A leading byte-order mark is dropped. Each
// district and the region also hold "_sources": the names of the exports
// their figures came from, newest first.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::legacy::halvern::denominators {

// The element whose region total the summary line prints.
inline constexpr std::string_view TOTAL_POPULATION = "Population_Totale (les deux sexe)";

// The member of a district's denominators that names its exports.
inline constexpr std::string_view SOURCES = "_sources";

// The year's exports, newest first (equal times in code-point order of the
// names).
std::vector<std::filesystem::path> population_files(std::string_view year);

// META()/denominators_<year>.json.
std::filesystem::path denominators_file(std::string_view year);

// True when the year has exports and no denominators file, or one older
// than one of its exports.
bool needs_build(std::string_view year);

// Refuses a counted population figure below zero with base::ValueError
// "<file>, line <n>: a negative population figure (<cell>)"; `line` is the
// export's record number (the header is line 1).
void check_population_figure(double value, std::string_view cell, std::string_view file, std::size_t line);

// Builds the year's file from its exports and the reference metadata, then
// prints "denominators for <N> districts + REGION -> <file>" and "region
// total population: <total or None>". Fails, writing nothing, for missing
// or bad metadata, an export that is not UTF-8 or lacks a column a row
// needs, a negative figure (check_population_figure), an export with no
// counted row at all, and a total that is not a
// finite number (a value cell spelling infinity or NaN).
void main(std::string_view year, std::ostream& out);
void main(std::string_view year);

}  // namespace corvane::legacy::halvern::denominators
