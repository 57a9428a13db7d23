#pragma once
// The review document as report Markdown lines, section by section. Each
// section returns its own lines ending with a blank line; a section with
// nothing to show returns none, and the numbers in the headings never move.
// Texts in pairs follow the report language set for the run; texts taken
// from data (labels, observations, reasons) follow `lang`. Names that come
// from DHIS2 go through cell_safe / line_safe.
#include <string>
#include <string_view>
#include <vector>

#include "products/dqr/review.hpp"

namespace corvane::products::dqr {

using Lines = std::vector<std::string>;

Lines section_scope(std::string_view scope, const std::vector<std::string>& present, const Coverage& coverage,
                    std::string_view lang);
Lines section_completeness(const Programme& programme, const SeriesMap& series, const std::vector<std::string>& present,
                           std::string_view lang);
// The findings sections name each check by its label where `labels` has
// one (check_labels), else by the check's name. Each finding row shows the
// month it is about (empty for a finding about the whole period).
Lines section_findings(const checks::Review& review, std::string_view lang, const CheckLabels& labels = {});
Lines section_by_unit(const checks::Review& review, std::string_view lang, const CheckLabels& labels = {});
Lines section_not_assessed(const checks::Review& review, const std::vector<std::string>& baseline, std::string_view lang,
                           const CheckLabels& labels = {});
Lines section_elements(const SeriesMap& series, std::string_view lang);
Lines section_performance(const std::vector<perf::Result>& results, bool have_last_year, std::string_view scope,
                          std::string_view lang);

// The opening lines, the banner of absent months and sections 1 to 6.
Lines document(const Programme& programme, std::string_view scope, std::string_view period, std::string_view lang,
               const SeriesMap& series, const checks::Review& review, const std::vector<std::string>& present,
               const std::vector<std::string>& absent, const std::vector<std::string>& baseline,
               const Coverage& coverage);

}  // namespace corvane::products::dqr
