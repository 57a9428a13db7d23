#pragma once
// What every immunisation (EPI) report section is handed: the model of the
// run's scope and period, its denominators, the data-quality findings, the
// figure writer, the scope, period and language as requested, and the same
// period in earlier years; with the values many sections share (months,
// their count, the printed scope and period, targets prorated to the
// period) derived afresh at every read.
//
//   const report_context::Context ctx{.model = model, .targets = &targets, .findings = &findings,
//                                     .figures = &figures, .scope = "Dunor", .period = "2026Q1",
//                                     .lang = "en", .history = {}};
//   ctx.target("surviving_infants");  // a quarter's share, or none
//
// The context owns nothing it points at: the report driver makes the
// model, the denominators, the findings and the figure writer and keeps
// them for the run; the context is built once and only read.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/targets.hpp"

namespace corvane::legacy::epi_report {

// Handed through the context unread; defined by the data-quality review and
// the figure writer.
namespace quality {
struct Findings;
}
namespace figures {
class Figures;
}

namespace report_context {

// The region's CIS denominators as one build loads them (see
// Context::regional_cis).
struct RegionalCis {
    std::once_flag once;
    std::optional<targets::Targets> targets;
};

struct Context {
    const epi_data::Model& model;
    const targets::Targets* targets;   // none for a context without denominators
    const quality::Findings* findings;
    figures::Figures* figures;
    std::string scope;   // a district name or "REGION", as requested
    std::string period;  // the period code, as requested
    std::string lang;    // "en" or "fr"
    // Earlier years' models of the same period (oldest first, the report
    // period last), or empty when no earlier year has data.
    base::OrderedMap<const epi_data::Model*> history;

    // The model's own list of the months the period covers.
    const std::vector<std::string>& months() const { return model.months; }
    // The months the period covers, whether or not they carry data.
    int month_count() const { return static_cast<int>(model.months.size()); }
    // "Lowmarch Region", or "<scope> Health District", in both languages.
    std::string scope_label() const;
    // The period's label in the context's own language.
    std::string period_label() const;
    // The scope's (a health area's) denominator prorated over month_count;
    // none when the source lacks it or the period has no months.
    std::optional<double> target(std::string_view name) const;
    std::optional<double> area_target(std::string_view area, std::string_view name) const;

    // The CIS denominators of every health area of the region for the
    // period's year, which the health-area look-ups consult where the run's
    // own source has no figure: loaded at the first call and kept for the
    // build (copies of the context share it). None under the CIS source
    // (nothing is looked up twice) or when the extract cannot be read; a
    // missing extract is ordinary under the microplan, so nothing is said.
    const targets::Targets* regional_cis() const;
    std::shared_ptr<RegionalCis> regional_cis_loaded = std::make_shared<RegionalCis>();
};

}  // namespace report_context
}  // namespace corvane::legacy::epi_report
