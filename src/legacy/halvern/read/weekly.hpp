#pragma once
// One district's weekly epidemiological surveillance (MAPE): the
// MAPEWK_<district key>_*.csv exports of the data tree's _weekly folder,
// turned into weekly series of suspected cases and deaths per disease from
// the district-summary elements MAPE16_DS_Cas_<Disease> and
// MAPE16_DS_Décès_<Disease>. Maternal-event trackers (deliveries, births,
// maternal deaths) are kept apart from the diseases.
//
//   const auto data = weekly::load("Ash Vale", 2026);
//   for (const auto& row : weekly::totals(data)) ... row.disease, row.cases, row.cfr
//
// One value per DHIS2 key (value_keys.hpp): for each element, period, org
// unit, category and attribute option combination, the first row that is
// not deleted and holds a number counts, across the files in code-point
// order of their names. Nothing is cached, written or printed.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "base/regex.hpp"

namespace corvane::legacy::halvern::weekly {

// The disease of a suspected-case and of a death element (group 1), and
// the trackers that are no disease.
const base::Regex& CAS_RX();
const base::Regex& DEC_RX();
// The weekly form's own death lines (MAPE_Décès_Paludisme): a disease's
// deaths in a week are the larger of these and the summary's.
const base::Regex& FORM_DEC_RX();
const base::Regex& NOT_DISEASE_RX();

struct WeeklyData {
    std::vector<std::string> weeks;                   // week codes, by (year, week)
    base::OrderedMap<base::OrderedMap<double>> cases;   // disease -> week -> suspected cases
    base::OrderedMap<base::OrderedMap<double>> deaths;  // disease -> week -> deaths
    base::OrderedMap<double> events;                  // tracker -> total over the weeks
    // Week -> the org units whose weekly report came (a row of any line,
    // a cell exported blank included), over every week of the files read
    // whatever the year asked: who sends the form is told over the weeks
    // before a period too.
    std::map<std::string, std::set<std::string>> sent;
    // Disease -> week -> the org units whose cell of the disease's case
    // line (of its death lines) was exported blank, no row of those lines
    // holding a number there that week: a cell the totals count as nothing.
    base::OrderedMap<std::map<std::string, std::set<std::string>>> blank_cases, blank_deaths;
    // Disease -> week -> the org units whose case line held cases (more
    // than 0), and those from which a row of the disease's death lines came
    // (a number or a cell exported blank): where cases came without a death
    // line, their deaths are not known.
    base::OrderedMap<std::map<std::string, std::set<std::string>>> with_cases, death_lines;
};

struct DiseaseTotal {
    std::string disease;
    double cases = 0;
    double deaths = 0;
    double cfr = 0;  // 100 x deaths / cases, 0 when cases is 0; unrounded
    // No row of the disease's death lines came in any week of the data: its
    // deaths are missing (deaths and cfr 0), not none.
    bool no_death_line = false;
};

// The district's weekly data, only the weeks of `year` when it is given
// and not 0. Throws programme_files::FileNotFound when the element
// catalogue is missing (the caller's "not yet fetched"), base::ValueError
// for a malformed catalogue, an export that is not UTF-8 or lacks a column
// a row needs. No folder or no file: empty data. A district whose key
// cannot stand literally in a file name finds no file.
WeeklyData load(const std::string& district = "Dunor", std::optional<int> year = std::nullopt);

// The diseases of `cases`, largest case total first (ties in the order the
// diseases were first met), with their deaths and case fatality, or with
// no_death_line where no week holds a row of their death lines.
std::vector<DiseaseTotal> totals(const WeeklyData& data);

// (year, week) of a code such as 2025W7 or 2025W07; (0, 0) for any other
// text.
std::pair<int, int> week_num(std::string_view pe);

// The month (YYYYMM) of the Thursday of an epidemiological week: week 1
// holds 4 January, weeks run Monday to Sunday, and a week belongs to the
// month of its Thursday. 0 for a code that is no week.
int thursday_month(std::string_view week);

}  // namespace corvane::legacy::halvern::weekly
