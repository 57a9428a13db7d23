#pragma once
// One month of saved DHIS2 data-value exports into the month's indicator
// documents: one per district with data (its org-unit name, spaces as "_",
// through the shared sanitiser, ".json") and REGION.json, in
// ROOT()/<month>/out. Every number is a plain sum of exported values (the
// largest unit sum for the forms' contact fields), each DHIS2 key (element,
// period, org unit, category and attribute option combinations) counted
// once; nothing is estimated, and a value that was not exported does not
// appear.
//
//   parse::aggregate("202601");   // prints its three summary lines
//
// Inputs: ROOT()/<month>/LM_<month>_*.csv, then LMWK_<month>_*.csv, each in
// code-point order of the names; the reference metadata of META().
#include <iosfwd>
#include <string_view>

#include "legacy/halvern/read/metadata.hpp"

namespace corvane::legacy::halvern::parse {

// The region document's org unit.
inline constexpr std::string_view REGION_NAME = "Region Basmarche";

// The member of a district's document, after "indicators" and only where
// there is one, that lists the cells the parse took as no number (not
// finite, or too large to count with): each an object of "facility" (the
// reporting unit), "element", "element_id", "category", "data_period" and
// "value" (the cell as exported). The region's document lists every
// district's, each with its "district" first and without "element_id". A
// merged document lists its months'.
inline constexpr std::string_view NO_NUMBER_CELLS = "values_no_number";
// The member of a month's district document, after those and only where
// there is one, that lists the cells exported with a blank value, as
// NO_NUMBER_CELLS lists its own (a "value" of ""): a cell left blank on a
// form sent, which no total counts. A zero DHIS2 did not store has no row
// and is no such cell. Not carried into merged documents: a period reads
// its months'.
inline constexpr std::string_view BLANK_CELLS = "values_blank";

struct Metadata {
    NameCatalogue elements;
    NameCatalogue combos;
    OrgTree tree;
};
// The three reference files of META(), read afresh.
Metadata load_metadata();

// True for an element name of a contact field (telephone, responsible
// person, e-mail, postal address), whose numbers are not quantities.
bool contact_type(std::string_view element_name);

// Parses the month and writes its documents (replacing those of an earlier
// parse; a district without data this time keeps its older one), then
// prints a "[warn]" line for each cell taken as no number (its value,
// district, unit, element, category and data period), then "parsed N numeric values from F files (K non-numeric skipped)",
// "districts written: D, region indicators: R" and "output: <out folder>".
// Stop "No CSV files found in <month folder>" when the month has no export.
// base::ValueError for bad metadata, an export that is not UTF-8 or lacks a
// column a row needs; nothing of the month is written then.
void aggregate(std::string_view period, std::ostream& out);
void aggregate(std::string_view period);

}  // namespace corvane::legacy::halvern::parse
