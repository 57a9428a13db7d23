#pragma once
// What the immunisation (EPI) report build needs beside its sections: the
// refusal of a period with months that carry no data, the same period of
// earlier years for the sections that compare years, the note under the
// report's title, and the form of the scope in the output file names.
//
//   report_context::Memo memo(cache);
//   const auto history = epi_report::build_history(memo, "Dunor", "2026Q1");
//   // {"2025Q1": ..., "2026Q1": ...}, or empty when fewer than two carry data
//   epi_report::_slug("Nord-Est Ville");  // "Nord_Est_Ville"
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/report_context.hpp"

namespace corvane::legacy::epi_report::epi_report {

// How many preceding years of the same period a history tries.
inline constexpr int HISTORY_YEARS = 4;

// The refusal of a report whose period has months without data. Not a
// ValueError: a handler of bad input does not catch it. `months` is the list
// it was made with: a bare month code (YYYYMM) is a month without data, a
// district name, a blank and a month code a district that did not report
// that month. Its message is English whatever the report language.
class MissingMonths : public std::runtime_error {
public:
    explicit MissingMonths(std::vector<std::string> months);

    std::vector<std::string> months;
};

// Period code -> the scope's model for that period, oldest first.
using History = base::OrderedMap<const epi_data::Model*>;

// The same period in each of the HISTORY_YEARS preceding years and the
// period itself, each kept when at least one of its months carries data
// for the scope, oldest first, keyed by the candidate's code (the period
// exactly as given). Empty unless two or more are kept. The models are the
// memo's, built once per build; a period that cannot be shifted or a model
// build that fails reaches the caller.
History build_history(report_context::Memo& memo, std::string_view scope, std::string_view period);

// The lines under the report's title, in the report language: the
// generation line, the note that another year's CIS population stands in
// (when it does) and the prorating note (for more than one month), each
// followed by an empty line. `source` is the run's denominator source key;
// any key but the microplan's is named as the CIS population dataset.
std::vector<std::string> _preamble(const report_context::Context& ctx, std::string_view source);

// The scope as the output file names carry it: every blank and every
// hyphen an underscore, nothing else changed.
std::string _slug(std::string_view scope);

}  // namespace corvane::legacy::epi_report::epi_report
