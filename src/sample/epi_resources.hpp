#pragma once
// The immunisation report's shipped references, written from the sample
// deployment: the seed of the list of facilities confirmed not to vaccinate
// (metadata/non_vaccinating.json), the older district list
// (orgunits_2026.json) and the 2026 microplan workbook
// (microplan_targets_2026.xlsx, sheets "HD TARGETS" and "HA TARGETS").
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::office {
class XlsxWorkbook;
}

namespace corvane::sample {

// The seed list: most private clinics (which send no immunisation report),
// one of them spelt in capitals with blanks around it, and one name that no
// facility carries. A JSON array with a final line feed.
std::string non_vaccinating_seed_text();

// "REGION" then every district by its plain name, with the tree's UIDs.
std::string orgunits_2026_text();

// The microplan: a row a district and a row a health area with targets
// from the facilities' catchments, the live births and infant cohorts as
// formulas with their results, and a total line with no district name. In
// Dunor one area is in the workbook only, one in the tree only, one is
// spelt otherwise and one holds a target so low that its Penta 1 coverage
// is implausible.
void fill_microplan(office::XlsxWorkbook& book);

// Writes orgunits_2026.json and microplan_targets_2026.xlsx into `dir`;
// returns their names.
std::vector<std::string> write_references(const std::filesystem::path& dir);

}  // namespace corvane::sample
