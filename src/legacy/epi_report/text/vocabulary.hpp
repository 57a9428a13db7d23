#pragma once
// The vocabulary every immunisation (EPI) report section shares: the routine
// antigens in report order, their display labels, the short names of the
// reporting datasets, the one coverage objective, the headers of the
// communication table, and the title line that opens every EPI report.
//
// Labels are one form in both report languages, codes and dose numbers
// alike, except the one antigen named by words ("Yellow fever", "Fi\u00e8vre
// jaune" in a French report); the title follows the report language.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/text/context.hpp"

namespace corvane::legacy::epi_report::epi_vocabulary {

// The routine antigens in the order the sections list them (YF between MR1
// and MR2); no malaria, HPV or tetanus code.
inline constexpr std::array<std::string_view, 20> DOSE_ORDER{
    "BCG",    "HepB0",  "OPV0", "OPV1", "OPV2", "OPV3",  "IPV1",  "IPV2",  "Penta1", "Penta2",
    "Penta3", "PCV1",   "PCV2", "PCV3", "Rota1", "Rota2", "Rota3", "MR1",  "YF",     "MR2"};

// Antigen code -> display label: DOSE_ORDER's codes, then malaria, HPV and
// tetanus.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 31> DOSE_LABELS{{
    {"BCG", "BCG"},           {"HepB0", "HepB 0"},     {"OPV0", "OPV 0"},       {"OPV1", "OPV 1"},
    {"OPV2", "OPV 2"},        {"OPV3", "OPV 3"},       {"IPV1", "IPV 1"},       {"IPV2", "IPV 2"},
    {"Penta1", "Penta 1"},    {"Penta2", "Penta 2"},   {"Penta3", "Penta 3"},   {"PCV1", "PCV 1"},
    {"PCV2", "PCV 2"},        {"PCV3", "PCV 3"},       {"Rota1", "Rota 1"},     {"Rota2", "Rota 2"},
    {"Rota3", "Rota 3"},      {"MR1", "MR 1"},         {"YF", "Yellow fever"},  {"MR2", "MR 2"},
    {"RTSS1", "Malaria 1"},   {"RTSS2", "Malaria 2"},  {"RTSS3", "Malaria 3"},  {"RTSS4", "Malaria 4"},
    {"HPV_girls", "HPV girls"}, {"HPV_boys", "HPV boys"}, {"Td1", "Td 1"},      {"Td2", "Td 2"},
    {"Td3", "Td 3"},          {"Td4", "Td 4"},         {"Td5", "Td 5"},
}};

// Reporting dataset UID -> the short name the report gives it.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> DATASET_LABELS{{
    {epi_config::dataset_uid("rma_i"), "RMA I"},
    {epi_config::dataset_uid("rma_ii"), "RMA II"},
    {epi_config::dataset_uid("rma_iii"), "RMA III"},
    {epi_config::dataset_uid("gas_pev"), "GAS-PEV"},
}};

// The coverage objective in percent, one for every antigen; as a table
// cell gives it ("90%", the same in both languages).
inline constexpr double OBJECTIVE = 90.0;
inline std::string objective_cell() { return std::to_string(static_cast<int>(OBJECTIVE)) + "%"; }

// The columns of the communication activity table.
inline constexpr std::array<std::string_view, 5> ACTIVITY_HEADER_EN{"Activity", "Planned", "Held",
                                                                    "Realisation rate", "People reached"};
inline constexpr std::array<std::string_view, 5> ACTIVITY_HEADER_FR{
    "Activit\u00e9", "Planifi\u00e9es", "R\u00e9alis\u00e9es", "Taux de r\u00e9alisation",
    "Personnes sensibilis\u00e9es"};

// The label of an antigen code (exact match) in the report language, or the
// code unchanged.
std::string label_of(std::string_view code);

// A column header of the reference grids in the report language. The grids
// keep the EPI Unit's English column names, which the deck's layout and the
// grids' own checks key on; a French document prints each through this one
// glossary. A header it does not hold (already French, a code or a month)
// comes back unchanged, in English runs always.
std::string column_header(std::string_view header);
// The first cell of a table row as the report language names it: the
// region's total row, labelled with the region's English name in capitals
// ("LOWMARCH", what the grids and the deck's writer key on), reads
// "BASMARCHE" in a French document; any other cell comes back unchanged.
std::string row_label(std::string_view cell);

// "# EPI DATA REVIEW REPORT — <SCOPE> — <PERIOD>" in the report language,
// upper-cased over the whole character set, then an empty line.
std::vector<std::string> title_block(const report_context::Context& ctx);

// Every district of the region, name -> org-unit UID, as the configuration
// gives it (read afresh at each call).
epi_config::UidMap _all_districts();

}  // namespace corvane::legacy::epi_report::epi_vocabulary
