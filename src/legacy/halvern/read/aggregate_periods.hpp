#pragma once
// Quarters, semesters and years merged from their months' indicator
// documents: one merged document per unit file (a district's file or
// REGION.json) under the same name in ROOT()/<label>/out. Totals and
// breakdown values are sums over the months, rounded to two places; the
// reporting counts are recounted from the merged breakdown; the document
// carries months_included, and the cells its months' parses took as no
// number (parse::NO_NUMBER_CELLS), in month order. The merged set is stamped with the counting
// rule only when the documents of every month it took were (tree_files.hpp).
// Nothing is caught: the first bad document stops the merge, and what was
// written for earlier names stays.
//
//   aggregate_periods::main("2026Q1", {"202601", "202602", "202603"});
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::legacy::halvern::aggregate_periods {

// The merged document of one unit file's monthly documents (in month
// order): entries keyed by (element, element_id, category), whatever their
// data_period, sorted by (element, category). `breakdown_key` is
// "facilities" or "districts". Reads the clock for `generated`; touches no
// file. base::ValueError for a document without indicators, a first one
// without orgunit or level, an entry without element, category, total or
// the breakdown map, or a number that is text, null, a list or a map.
nlohmann::ordered_json merge_docs(const std::vector<nlohmann::ordered_json>& docs, std::string_view label,
                                  std::string_view breakdown_key);

// Merges every unit file of the months' out folders (a month without one
// is skipped; a month given twice counts twice) and prints
// "<label>: merged <months> months into <files> unit files -> <out folder>".
// base::ValueError for a document that is not UTF-8 JSON (a byte-order mark
// included); std::system_error or filesystem_error for a folder or file
// that cannot be made, read or written.
void main(std::string_view label, const std::vector<std::string>& months, std::ostream& out);
void main(std::string_view label, const std::vector<std::string>& months);

}  // namespace corvane::legacy::halvern::aggregate_periods
