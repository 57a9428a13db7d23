#pragma once
// The held reference metadata: the file the reference-probe bookmark
// downloads (element zero-significance flags and facility groups), kept
// under the data home as reference/dhis2_reference.json and queried by the
// RH review.
//
// The importer hands every fetched ".json" file to is_reference_file() and,
// when it says yes, to save(). load() reads the held file once per process
// and keeps it until the next save().
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::core::dhis2::reference_probe {

// The key that marks a probe file (the probe writes it first, value "rh").
inline constexpr std::string_view MARKER = "corvane_reference";
// The name of the held reference file.
inline constexpr std::string_view FILE_NAME = "dhis2_reference.json";
// The refusal of a JSON object without a true-like marker.
inline constexpr std::string_view NOT_REFERENCE = "Not an CORVANE reference file.";

// What save() kept.
struct Summary {
    std::int64_t elements = 0;    // entries of dataElements (0 when absent)
    std::int64_t facilities = 0;  // entries of orgUnits (0 when absent)
    bool operator==(const Summary&) const = default;
};

// home()/reference/dhis2_reference.json, from the current data home.
std::filesystem::path stored_path();

// True when MARKER occurs within the first 400 characters (not bytes) of the
// text. Neither parses nor looks further.
bool is_reference_file(std::string_view text);

// Parses the probe text read from `file` (the name its refusals begin
// with), refuses it without a true-like MARKER value (base::ValueError
// NOT_REFERENCE; text that is no JSON or nests too deep: base::ValueError
// from base::parse_json), writes it as the held reference file (one
// line, ", " and ": " separators, non-ASCII characters as they are, UTF-8,
// no final line break; the folder made when missing), drops the held copy
// and returns the counts. A failure to write throws std::system_error and
// leaves the held copy as it was.
Summary save(std::string_view text, std::string_view file = FILE_NAME);

// The parsed held reference file, or an empty object when there is none or
// it cannot be read or parsed. Read once and kept until save().
const nlohmann::ordered_json& load();

// The ids of the elements whose zeroIsSignificant is exactly false; none
// when no element metadata is held (no dataElements, or an empty one).
std::optional<std::set<std::string>> zero_not_significant();

// Facility id -> its organisation-unit group names in their order (an empty
// text for a group without name); an empty map when none is held.
std::map<std::string, std::vector<std::string>> facility_groups();

// ------------------------------------------------------------ the probe bookmark
// Run in a logged-in DHIS2 tab, it reads element metadata (100 ids a
// request) and the facilities' groups, one request at a time, and saves the
// probe file CORVANE_reference.json (the marker first, "rh"; probed_at;
// source, the page's host; dataElements; orgUnits).

// The probe script: the ids some definition reads (code-point order), the
// region and the marker filled in one pass. Ends with one line feed.
std::string build_script();
// Writes reference_probe.js and reference_probe.html into the fetch-scripts
// folder (made when missing) and returns the page.
std::filesystem::path write_page();
// The probe's command entry, given the arguments after the program's name:
// writes the page and prints its path; 0. "--help" prints the usage and
// writes nothing (0); any argument is a usage error (2).
int main(const std::vector<std::string>& args);

namespace detail {
// Drops the held copy as save() does, without writing (tests).
void forget();
}  // namespace detail

}  // namespace corvane::core::dhis2::reference_probe
