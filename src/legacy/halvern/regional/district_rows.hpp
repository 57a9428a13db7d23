#pragma once
// The regional columns that repeat a district report's figure. A district's
// row is computed from that district's own document, or its own weekly and
// campaign exports, by the function its report prints the figure with, so
// the two documents show one figure under one name. The lines a figure is
// counted from are then no columns of their own in its section: a reader
// would meet two readings of one quantity, neither the district's.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/halvern/read/weekly.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::regional_report {

using report::Entries;
using report::Json;

// One district figure of a section: the made entry's element (which no
// DHIS2 name takes), its column's name, the function of the district
// report, and the patterns of the lines it is counted from. A leading
// figure is the one the district's section opens with: it comes first in
// the table, the others take their place by size. A figure that chooses
// between two forms' lines is taken `by_month`, as the district report
// takes it: `of` each month's document, the months added per facility.
struct DistrictFigure {
    std::string_view section;  // the section's key ("4.")
    std::string_view element;
    std::string_view en, fr;
    report::FacilityMap (*of)(const Entries&);
    std::vector<const base::Regex*> sources;
    bool leads = false;
    bool by_month = false;
    // A figure counted over several lines: its lines part by part and form
    // by form, as the district's own sections read its cells left blank.
    const report::FigureParts& (*parts)() = nullptr;
    // Which of those lines' cells a facility reports, as the district's
    // section reads them (the malaria form's lines, kept by band: every
    // cell of a line the facility fills).
    report::ReportedBy reported = report::ReportedBy::cell;
};
const std::vector<DistrictFigure>& district_figures();
// The lines a district figure counts: those of its parts when it is counted
// over several lines, its sources otherwise. A source that is another
// form's line of the same cases (the monthly report's own suspected line)
// is no column beside the figure, yet no part of it: its months and its
// cells are none of the figure's.
std::vector<const base::Regex*> counted_lines(const DistrictFigure& figure);
// The figure of a made entry's element, or null.
const DistrictFigure* district_figure(std::string_view element);
// Whether one of the figures is counted from the element, which then is no
// column of its own beside them.
bool counted_by(const std::vector<const DistrictFigure*>& figures, const std::string& element);

// The districts' own documents of a run, each loaded once (stored district
// name and period); null for a district without one.
class DistrictDocs {
public:
    const Json* doc(const std::string& period, const std::string& stored);

private:
    std::map<std::pair<std::string, std::string>, std::optional<Json>> docs_;
};

// The districts' weekly exports of a run, each district's year loaded once
// (stored district name and year), so that a period and the previous one
// of the same year read them once.
class DistrictWeekly {
public:
    const weekly::WeeklyData& year(const std::string& stored, const std::string& year);

private:
    std::map<std::pair<std::string, std::string>, weekly::WeeklyData> years_;
};

// An entry the report makes itself: its element, its total and each
// district's value, as the regional document's entries hold them.
Json made_entry(std::string_view element, double total, Json districts);

// The entry of one district figure for a period: the districts whose
// document holds its lines, each with its report's figure; none when no
// district's does. With `counted_as`, each district's figure counts the
// lines its document of that period counts (LinesCountedAs), so that a
// previous period's figure is set against this period's on the same lines.
std::optional<Json> district_figure_entry(DistrictDocs& docs, const std::set<std::string>& dists,
                                          const DistrictFigure& figure, const std::string& period,
                                          const std::optional<std::string>& counted_as = std::nullopt);

// Section 11 as each district's report counts it (report::period_weekly):
// one entry per disease for its cases and one for its deaths, each
// district's value its own table's, named in the report language. Trackers
// (deliveries, births, maternal deaths) are no disease and have none.
std::vector<Json> weekly_entries(DistrictWeekly& weekly, const std::set<std::string>& dists,
                                 const std::string& period);

// The element of a made column whose name is the rest of its element.
inline constexpr std::string_view NAMED_COLUMN = "\x02";

}  // namespace corvane::legacy::halvern::regional_report
