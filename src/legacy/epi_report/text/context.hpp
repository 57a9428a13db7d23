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
//
// One build, one memo: the models of other scopes and periods that the
// sections need (a facility's earlier months, the same period of earlier
// years) and the denominators of compared years are built once per build
// through the build's Memo, which the driver makes beside the context and
// drops with it.
//
//   report_context::Memo memo(cache);
//   const epi_data::Model& january = memo.model("Dunor", "202601");  // built
//   memo.model("Dunor", "202601");                                    // the same one
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"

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
    int loads = 0;  // how many times the extract was read (at most once)
};

// The models and denominators one build has made, each made once: a model
// by (scope, period) exactly as asked, denominators by (source, scope,
// year). What it hands out is what epi_data::build and targets::load give
// for the same arguments, and lives as long as the memo. A build or load
// that fails stores nothing and reaches the caller. One thread at a time.
class Memo {
public:
    explicit Memo(std::shared_ptr<ingest_epi::Cache> parsed);

    // The cache every model of this memo is built from.
    const std::shared_ptr<ingest_epi::Cache>& parsed() const { return parsed_; }
    const epi_data::Model& model(std::string_view scope, std::string_view period);
    // The same model, shared: it stays whole for as long as a holder keeps it.
    std::shared_ptr<const epi_data::Model> shared_model(std::string_view scope, std::string_view period);
    const targets::Targets& targets(std::string_view source, std::string_view scope, std::string_view year);

    // How many models were built, denominators loaded, so far.
    int models_built() const { return static_cast<int>(models_.size()); }
    int targets_loaded() const { return static_cast<int>(targets_.size()); }
    // The seconds the models took to build, so far.
    double model_seconds() const { return model_seconds_; }

private:
    std::shared_ptr<ingest_epi::Cache> parsed_;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const epi_data::Model>> models_;
    std::map<std::tuple<std::string, std::string, std::string>, targets::Targets> targets_;
    double model_seconds_ = 0;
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
    // The build's memo, or none (each caller then builds afresh).
    Memo* memo = nullptr;

    // The model's own list of the months the period covers.
    const std::vector<std::string>& months() const { return model.months; }
    // The months the period covers, whether or not they carry data.
    int month_count() const { return static_cast<int>(model.months.size()); }
    // "Lowmarch Region", or "<scope> Health District", in the context's own
    // language (in French "Région du Basmarche", "District de santé de <scope>").
    std::string scope_label() const;
    // The scope after French "de": "du district de santé de <scope>", "de
    // la région du Basmarche" (in English "of " and the label).
    std::string of_scope() const;
    // The period's label in the context's own language.
    std::string period_label() const;
    // The scope's denominator prorated over month_count, unrounded; a
    // health area's (found by area_entry) as tables print it, a whole number
    // of its district's shared out (Targets::area_printed). None when the
    // source lacks it or the period has no months.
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

// The denominators' entry of a health area of the model (a key of
// model.health_areas, or a denominator area's own name): the area of that
// name in the district it stands in, so that two districts' areas of one
// name never take each other's figures. Null when the source holds none.
const targets::Area* area_entry(const epi_data::Model& model, const targets::Targets& source, std::string_view area);

// The context's memo when it is over `parsed`; otherwise `local`, made over
// `parsed` on first use, so a caller handed another cache builds from it.
Memo& memo_over(const Context& ctx, const std::shared_ptr<ingest_epi::Cache>& parsed, std::optional<Memo>& local);

}  // namespace report_context
}  // namespace corvane::legacy::epi_report
