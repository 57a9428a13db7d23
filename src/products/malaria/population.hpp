#pragma once
// The population of each health area for one year, and one word saying
// where the figures came from, read from two sources in this order of
// preference:
//   1. the yearly population files of DHIS2 fetches, POPULATION_<year>_*.csv
//      in the _metadata folder of the district tool's data tree, newest file
//      first (files of equal times in name order);
//   2. the CIS population extract shipped in the resource folder metadata,
//      cis_population_<year>.json, keyed by health-area name.
// An area neither gives is left out, never estimated or borrowed from
// another year. Files are only read; a missing folder or file gives nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"

namespace corvane::products::malaria::population {

inline constexpr std::string_view TOTAL = "leipNkawHrh";
inline constexpr std::string_view TOTAL_NAME = "Population_Totale (les deux sexe)";
// The shipped metadata folder (the resource root's metadata), unless
// set_metadata() pointed the reader elsewhere.
std::filesystem::path METADATA();
// Points the extract reader at another folder (tests); an empty path goes
// back to the shipped one.
void set_metadata(const std::filesystem::path& folder);

using PopulationMap = base::OrderedMap<double>;

// Every area the population files of the year hold. A file may begin with a
// byte-order mark (a spreadsheet saved it so): the mark is dropped.
// std::system_error for an unreadable file; base::ValueError for a file
// that is not UTF-8, or whose rows need a `value` column it lacks.
PopulationMap from_files(std::string_view year);

// A health area wanted from the extract: its id, its name and, where known,
// its district. The extract lists each district's areas under the district,
// so two areas of one name in two districts each find their own figure.
struct Area {
    std::string id;
    std::string name;
    std::optional<std::string> district;
};

// The extract's figures of the wanted areas, keyed by id: an area takes the
// figure listed under its district, and one without a district, or of a
// district the extract lists nothing under, the figure of its name under
// any; the last figure in document order wins.
// base::ValueError for an extract that is not UTF-8 JSON (a byte-order mark
// included), not an object, or a figure of a wanted name that is no number.
PopulationMap from_extract(std::string_view year, const std::vector<Area>& areas);

// The figures of the wanted areas (the ids of `areas`), from the files
// where they hold one, else from the extract; the word is "dhis2", "cis",
// "mixed" or "" (nothing found).
std::pair<PopulationMap, std::string> load(std::string_view year, const std::vector<Area>& areas);

}  // namespace corvane::products::malaria::population
