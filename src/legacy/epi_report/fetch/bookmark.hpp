#pragma once
// The universal EPI fetch bookmark: one script for every run, which asks
// for the scope and the period each time it is clicked on a DHIS2 tab, and
// its page, which carries the script as a bookmark link.
//
//   const auto page = epi_bookmark::build_universal_page();  // fetch_EPI_any.{js,html}
//
// The script is the EPI fetch template with the chooser inserted whole at
// its chooser slot and placeholders for the run's values, which the
// chooser sets before the run reads them. Every district, its health areas
// and the keep list are fixed at the build: a bookmark installed earlier
// keeps those of its own build.
#include <filesystem>
#include <string>

namespace corvane::legacy::epi_report::epi_bookmark {

// The chooser: its template with every district (name -> UID, configuration
// order) and each district's health areas (district UID -> area UID -> area
// name) as JSON.
std::string chooser_text();

// The universal script: the fetch template filled in one pass, the chooser
// in its slot (never searched for tokens), the run's values placeholders.
// Not trimmed: it begins with the template's leading line break.
std::string universal_script();

// Writes fetch_EPI_any.js, then fetch_EPI_any.html beside it, in the
// fetch-script folder (made with the other EPI folders) and returns the
// page. The script is written once every value is known; it stays when the
// page fails.
std::filesystem::path build_universal_page();

}  // namespace corvane::legacy::epi_report::epi_bookmark
