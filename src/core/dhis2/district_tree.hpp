#pragma once
// The district tool's data tree as the fetch files fill it: where each kind
// of export lies, and the tool's own reporting-rates file. The intake hands
// its files over through place(); the sample deployment writes its district
// homes through the same function, so both lay out one tree.
//
//   LM_<YYYYMM>_<key>.csv, LMWK_<YYYYMM>_<key>.csv -> <home>/<YYYYMM>/
//   CAMP_<YYYY>_<key>.csv                          -> <home>/<YYYY>/
//   PNLT_*                                         -> <home>/_pnlt/
//   MAPEWK_*                                       -> <home>/_weekly/
//   POPULATION_*                                   -> <home>/_metadata/
//   the rates exports' district rows               -> <home>/_metadata/reporting_rates_<label>.csv
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::core::dhis2::district_tree {

// Copies the files the district tool reads into the tree under `home`
// (keeping their times), writes reporting_rates_<label>.csv of the district
// rows of `rates_files` into _metadata when something was placed, and
// deletes the tool's parsed outputs (out/*.json) of every period holding a
// newly copied month. Returns the names placed, in order.
std::vector<std::string> place(const std::vector<std::filesystem::path>& files,
                               const std::vector<std::filesystem::path>& rates_files, const std::string& label,
                               const std::filesystem::path& home);

// The district tool's rates file: the header "dx,period,orgunit,district,value"
// and every row of the exports whose orgunit is a district, named as the
// district table names it; lines end with "\n". ValueError for an export
// that is not UTF-8 or whose district row lacks a dx, period or value column.
std::string district_rates(const std::vector<std::filesystem::path>& rates_files);

}  // namespace corvane::core::dhis2::district_tree
