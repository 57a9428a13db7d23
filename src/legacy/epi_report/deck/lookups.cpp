// The deck's on-time, monthly and objective look-ups and its grid look-ups.
#include "legacy/epi_report/deck/lookups.hpp"

#include <memory>
#include <set>

#include "base/unicode.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

// The first entry of a map whose key folds to `wanted` (already folded),
// in map order, or null.
template <class V>
const V* first_folded_lookup_entry(const base::OrderedMap<V>& map, const std::string& wanted) {
    for (const auto& [key, value] : map)
        if (base::casefold(key) == wanted) return &value;
    return nullptr;
}

// Whether a counted dose cell of the antigen below zero or of no number
// stands under the unit (a district, folded, on the regional deck; a
// facility key on a district deck), in the month when one is given.
bool deck_dose_to_validate(const epi_data::Model& model, bool regional, const std::string& unit,
                           std::string_view antigen, const std::string* month = nullptr) {
    const std::string wanted = regional ? base::casefold(unit) : unit;
    for (const epi_data::DoseBelowZero& cell : model.doses_below_zero) {
        if (cell.antigen != antigen || (month && cell.month != *month)) continue;
        if (!regional) {
            if (cell.facility == unit) return true;
            continue;
        }
        const std::string* district = model.facility_district.find(cell.facility);
        if (district && base::casefold(*district) == wanted) return true;
    }
    return false;
}

// An annual value prorated to the period: every field alike.
Value prorated_lookup_value(const targets::Values* values, const std::string& field, int months) {
    if (!values) return std::nullopt;
    const double* annual = values->find(field);
    if (!annual) return std::nullopt;
    return *annual * months / 12.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// On time, monthly and the Penta 3 objective

epi_reference_tables::UnitValue _on_time_of(const Context& ctx) {
    const auto& counts = is_regional(ctx) ? ctx.model.district_reporting_counts : ctx.model.facility_reporting_counts;
    return [&counts](const std::string& unit) -> Value {
        const epi_data::UnitCounts* found = first_folded_lookup_entry(counts, base::casefold(unit));
        if (!found || found->size() == 0) return std::nullopt;
        return epi_data::on_time_counted(found);
    };
}

epi_reference_tables::UnitMonthValue _monthly_of(const Context& ctx, const std::string& antigen) {
    const bool regional = is_regional(ctx);
    const auto& doses = regional ? ctx.model.district_months : ctx.model.facility_months;
    const epi_data::Model& model = ctx.model;
    return [&doses, &antigen, &model, regional](const std::string& unit, const std::string& month) -> Value {
        const epi_data::MonthDoses* months = doses.find(unit);
        if (!months) return std::nullopt;
        const epi_data::Doses* record = months->find(month);
        if (!record || record->size() == 0) return std::nullopt;
        // The antigen of the moment, not of the look-up's making.
        const double* value = record->find(antigen);
        // A month standing on a cell below zero or of no number is to
        // validate, whatever its sum of the other cells.
        const bool to_validate = deck_dose_to_validate(model, regional, unit, antigen, &month);
        if (!value) return to_validate ? formatting::to_validate_value() : Value();
        return formatting::or_to_validate(*value, to_validate);
    };
}

double _penta3_objective(const std::vector<epi_reference_tables::Column>& rows) {
    for (const auto& row : rows)
        if (row.key == "Penta3") return row.objective ? static_cast<double>(*row.objective) : epi_vocabulary::OBJECTIVE;
    return epi_vocabulary::OBJECTIVE;
}

double _penta3_objective() {
    return _penta3_objective(std::vector<epi_reference_tables::Column>(epi_reference_tables::ROUTINE_ANTIGENS.begin(),
                                                                       epi_reference_tables::ROUTINE_ANTIGENS.end()));
}

// ---------------------------------------------------------------------------
// Grid look-ups

GridHelpers _grid_helpers(const Context& ctx) {
    const auto held = std::make_shared<const Context>(ctx);
    // The build's one regional extract: none under the CIS source or when it
    // cannot be read (quietly); an empty one behaves as none below.
    const targets::Targets* fallback = held->regional_cis();
    GridHelpers helpers;

    if (is_regional(*held)) {
        helpers.value_of = [held](const std::string& unit, const std::string& antigen) -> Value {
            const epi_data::Doses* doses = first_folded_lookup_entry(held->model.districts, base::casefold(unit));
            if (!doses) return std::nullopt;
            const double* value = doses->find(antigen);
            if (!value) return std::nullopt;
            // Doses standing on a cell below zero or of no number are to
            // validate, and so is every figure built on them.
            return formatting::or_to_validate(*value, deck_dose_to_validate(held->model, true, unit, antigen));
        };
        helpers.target_of = [held, fallback](const std::string& unit, const std::string& field) -> Value {
            const std::string wanted = base::casefold(unit);
            if (held->targets) {
                // Only an absent value moves on: a stored 0 is the answer.
                const Value own = prorated_lookup_value(first_folded_lookup_entry(held->targets->districts, wanted),
                                                        field, held->month_count());
                if (own) return own;
            }
            if (!fallback) return std::nullopt;
            return prorated_lookup_value(first_folded_lookup_entry(fallback->districts, wanted), field,
                                         held->month_count());
        };
        helpers.completeness_of = [held](const std::string& unit) -> Value {
            return epi_data::counted_reports(held->model, unit).share();
        };
        return helpers;
    }

    helpers.value_of = [held](const std::string& unit, const std::string& antigen) {
        return formatting::or_to_validate(held->model.area(unit, antigen), held->model.area_dose_below_zero(unit, antigen));
    };
    // An area's printed target over some months, as the report's area
    // tables read it: no stand-in for a field the chosen source carries.
    const auto over = [held, fallback](int months) {
        return [held, fallback, months](const std::string& unit, const std::string& field) -> Value {
            for (const targets::Targets* source : {held->targets, fallback}) {
                if (!source) continue;
                if (source == fallback && held->targets && held->targets->carries(field)) break;
                const targets::Area* area = report_context::area_entry(held->model, *source, unit);
                if (!area) continue;
                // The CIS stand-in prorates every field, a population stock
                // included; the shares of a cohort are printed whole.
                const bool stock = std::find(targets::STOCK_FIELDS.begin(), targets::STOCK_FIELDS.end(), field) !=
                                   targets::STOCK_FIELDS.end();
                const Value found = source == fallback && stock ? prorated_lookup_value(&area->values, field, months)
                                                                : source->area_printed(*area, field, months);
                if (found) return found;
            }
            return std::nullopt;
        };
    };
    helpers.target_of = over(held->month_count());
    helpers.yearly_target_of = over(12);
    // An area's completeness counts the reports the district's does: those
    // of every expected facility filed under it, a silent one included.
    auto counted = std::make_shared<std::optional<epi_data::AreaReports>>();
    helpers.completeness_of = [held, counted](const std::string& unit) -> Value {
        if (!*counted) *counted = epi_data::counted_by_area(held->model, held->scope);
        const auto reports = epi_data::area_reports(held->model, **counted, unit);
        return reports ? reports->share() : std::nullopt;
    };
    return helpers;
}

epi_reference_tables::UnitAntigenValue _contact_count_of(const Context& ctx) {
    if (is_regional(ctx)) return _grid_helpers(ctx).value_of;
    const auto held = std::make_shared<const Context>(ctx);
    return [held](const std::string& unit, const std::string& antigen) {
        return formatting::or_to_validate(held->model.facility(unit, antigen),
                                          deck_dose_to_validate(held->model, false, unit, antigen));
    };
}

}  // namespace corvane::legacy::epi_report::epi_pptx
