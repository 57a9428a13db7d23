#pragma once
// The body of the regional immunisation (EPI) report: sections 1 to 11 of
// the review of the region's annual work plan, every district table one row
// per health district, written from the REGION context's model, its
// denominators and fixed texts. What the monthly extract does not carry is
// printed as the review's grid of dashes, sourced to the EPI Unit's records,
// with a bold note saying what to complete it from.
//
//   i18n::set_lang("fr");
//   const auto body = epi_regional::build(ctx, "microplan");  // "## 1. ...", ...
//
// The report driver slots the data-quality ranking and the tracer block in
// before the one line of the body that begins with "## 7.". Every builder is
// a function of the context and the EPI report language active when it runs;
// the only side effect is the figures drawn through the context's figure
// writer. Nothing is kept between calls; an error of a neighbour is not
// caught and no partial body is returned.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/ordered_map.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using formatting::Lines;
using formatting::Value;
using Context = report_context::Context;

// ---------------------------------------------------------------------------
// District look-ups shared by the sections

// The districts the denominators carry together with those that reported
// doses, each spelling once, sorted by their case-folded form.
std::vector<std::string> _districts(const Context& ctx);

// Whether two district names are equal once case-folded (nothing trimmed).
bool same_district(std::string_view a, std::string_view b);

// The value the mapping holds under the first name (in its own order) equal
// to `district` case-folded; an empty value when none is.
template <class V>
const V& _district_values(const base::OrderedMap<V>& mapping, std::string_view district) {
    for (const auto& [name, value] : mapping)
        if (same_district(name, district)) return value;
    static const V empty{};
    return empty;
}

// The district's annual denominator of `field` prorated to the period's
// months (annual * months / 12); none when the district or field is not
// held. A stored 0 gives 0.
Value _target(const Context& ctx, std::string_view district, std::string_view field);

// The CIS record's annual figure of the district's field prorated to the
// period (annual * months / 12); none when the record lacks the district
// (case-folded) or the field.
Value _cis_prorated(const Context& ctx, const targets::Targets& cis, std::string_view district, std::string_view field);

// The plain mean of every percentage held for the district over every
// dataset and month; none when nothing is held.
Value _rate(const base::OrderedMap<epi_data::Percents>& mapping, std::string_view district);

// District -> reports received over reports expected (epi_data::
// counted_reports, the figures of the district's own report), * 100,
// unrounded and uncapped; only the districts that expect reports have an
// entry.
using Completeness = std::map<std::string, double, std::less<>>;
Completeness _counted_completeness(const Context& ctx);

// `rows` rows of `columns` dashes.
std::vector<std::vector<std::string>> _blank(int rows, int columns);

// The bold note for the EPI Unit in the run's language; the English text
// stands in when no French one is given.
std::string _unit(std::string_view en, std::optional<std::string_view> fr = std::nullopt);

// (planned, done, done / planned * 100) of an activity; each none when not
// held, the rate none for a plan of 0.
struct ActivityTriple {
    Value planned;
    Value done;
    Value rate;
    bool operator==(const ActivityTriple&) const = default;
};
ActivityTriple _activity(const epi_data::Model& model, std::string_view key);
// The same of one unit's activity records (a district's, or the scope's).
ActivityTriple _activity(const epi_data::Activities& activities, std::string_view key);

// The CIS denominators of the region for the period's year that the run's
// own source lacks (the build's one record); none under the CIS source or
// when the extract cannot be read.
const targets::Targets* _cis_targets(const Context& ctx);

// District -> the health areas of its facilities in the model.
using AreasByDistrict = std::map<std::string, std::set<std::string>, std::less<>>;
AreasByDistrict _areas_by_district(const epi_data::Model& model);

// ---------------------------------------------------------------------------
// Section builders, in report order

// Section 1: the programme performance framework.
Lines _framework(const Context& ctx);
// Sections 2 and 3: recommendations, annual plan and site visits.
Lines _management(const Context& ctx);
// Section 4: case-based surveillance and outbreak response grids.
Lines _surveillance(const Context& ctx);
// Section 5: adverse events and reporting by district, with its figure.
Lines _aefi_reporting(const Context& ctx);

// The look-ups section 6 hands its grids and its opening block.
using DistrictAntigenValue = std::function<Value(const std::string& district, const std::string& key)>;

// The opening block of section 6: the region against its Penta 1 objective,
// first doses against an earlier year, and what must be validated; empty
// when there is nothing to say. Given the region's own doses and target,
// its coverage is theirs (the one section 1 and the performance table's
// region row give); otherwise the districts' doses over their targets.
Lines _headline(const Context& ctx, const std::vector<std::string>& districts, const DistrictAntigenValue& value_of,
                const DistrictAntigenValue& target_of, const Completeness& completeness,
                const epi_reference_tables::ScopeTotal* region = nullptr);

// Section 6: vaccination performance, 6.1 and 6.2, landscape.
Lines _vaccination(const Context& ctx);
// 6.1.8: the antigen's monthly regional totals across the years held.
Lines _multi_year(const Context& ctx, std::string_view antigen, const std::vector<std::string>& districts);
// 6.2.1: the malaria vaccine by health area.
Lines _malaria(const Context& ctx);
// 6.2.2: children caught up in intensified activities.
Lines _caught_up(const Context& ctx, const std::vector<std::string>& districts);
// Section 7: vaccines, cold chain and logistics.
Lines _logistics(const Context& ctx);
// Section 8: communication and social mobilisation.
Lines _communication(const Context& ctx);
// Sections 9 to 11: priority actions, financial statement and validation.
Lines _actions_finance(const Context& ctx);

// ---------------------------------------------------------------------------
// The body

// Sections 1 to 11 joined as the builders return them. `source` (the
// denominator source key) is not read: the context's denominators already
// come from it.
Lines build(const Context& ctx, std::string_view source);

}  // namespace corvane::legacy::epi_report::epi_regional
