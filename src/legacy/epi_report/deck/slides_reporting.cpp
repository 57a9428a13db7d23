// The reporting slides: completeness and timeliness (chart, then table),
// the completeness of one antigen's variable by month, and one antigen's
// trend by month.
#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

namespace ref = epi_reference_tables;
using i18n::T;

// The arithmetic the completeness chart and table share, at the deck's
// level: units, the words that name them, and the four look-ups.
struct ReportingLevel {
    // units fixes the order in which the chart and the table list their rows, and the look-ups are
    // asked with a name exactly as it stands there. An expected count that is not known is an
    // empty value, which differs from an expected count of zero.
    std::vector<std::string> units;
    std::string lower, title_word, plural;
    ref::UnitValue expected_of, received_of, on_time_of, basis_of;
};

// The completeness counts are read once and kept in a map that the look-ups share, so the level
// can be returned by value and still answer after this function ends. basis_of works differently:
// it refers straight into ctx.model, so a level must not outlive the context it was built from.
ReportingLevel reporting_level(const Context& ctx) {
    ReportingLevel level;
    const bool regional = is_regional(ctx);
    if (regional) {
        const auto words = unit_words(ctx);
        level.lower = words[0];
        level.title_word = words[1];
        level.plural = words[2];
    } else {
        level.lower = T("health facility", "formation sanitaire");
        level.title_word = T("Health Facility", "Formation sanitaire");
        level.plural = T("health facilities", "formations sanitaires");
    }
    // Each unit's reports as the completeness counts them, by unit name.
    auto counted = std::make_shared<std::unordered_map<std::string, CompletenessUnit>>();
    for (CompletenessUnit& unit : _completeness_units(ctx)) {
        // The name is copied into units before the record is moved into the map, because the move
        // may leave unit.name empty.
        level.units.push_back(unit.name);
        counted->emplace(unit.name, std::move(unit));
    }
    // A unit the map does not hold has no expected count, while received_of below answers zero for
    // it. The percentage then comes out as none instead of as a misleading 0%.
    level.expected_of = [counted](const std::string& unit) -> Value {
        const auto found = counted->find(unit);
        return found == counted->end() ? Value() : Value(found->second.expected);
    };
    level.received_of = [counted](const std::string& unit) -> Value {
        const auto found = counted->find(unit);
        return found == counted->end() ? 0.0 : found->second.received;
    };
    const ref::UnitValue raw_on_time = _on_time_of(ctx);
    // received_of is copied into the capture and not reached through level, which is a local of
    // this function.
    level.on_time_of = [raw_on_time, received_of = level.received_of](const std::string& unit) {
        return epi_data::shown_on_time(raw_on_time(unit), received_of(unit));
    };
    const auto& counts = regional ? ctx.model.district_reporting_counts : ctx.model.facility_reporting_counts;
    level.basis_of = [&counts](const std::string& unit) -> Value {
        // Names match whatever their case, so a record keyed "NORTH" answers for the unit "North".
        // An exact look-up could not do that, hence the walk through the records to the first
        // match. A unit without a record takes the basis that on_time_basis gives for a null one.
        const std::string wanted = base::casefold(unit);
        for (const auto& [key, record] : counts)
            if (base::casefold(key) == wanted) return epi_data::on_time_basis(&record);
        return epi_data::on_time_basis(nullptr);
    };
    return level;
}

}  // namespace

void _completeness(Deck& deck, const Context& ctx) {
    const ReportingLevel level = reporting_level(ctx);
    std::vector<std::optional<double>> complete;
    std::vector<std::optional<double>> timely;
    // Each unit adds one entry to both series even when its percentage is none, so entry i of
    // either series belongs to units[i]. Completeness divides by the expected reports and
    // timeliness by basis_of, so the two bars of a unit need not share a denominator.
    for (const std::string& unit : level.units) {
        const Value expected = level.expected_of(unit);
        complete.push_back(formatting::coverage(level.received_of(unit), expected));
        timely.push_back(formatting::coverage(level.on_time_of(unit), level.basis_of(unit)));
    }
    deck.chart(T("Completeness and timeliness by " + level.lower, "Compl\u00e9tude et promptitude par " + level.lower),
               level.units,
               {{T("Completeness", "Compl\u00e9tude"), complete}, {T("Timeliness", "Promptitude"), timely}},
               {.source = _src_dhis2(ctx)});

    ref::Grid grid = ref::completeness_grid(level.units, level.expected_of, level.received_of, level.on_time_of,
                                            nullptr, level.basis_of);
    // The facility deck names its first column itself; a regional deck keeps the header the grid
    // came with.
    if (!is_regional(ctx) && !grid.headers.empty()) grid.headers.front() = level.title_word;
    deck.paged_table(T("Completeness and Timeliness of " + level.title_word + " Data",
                 "Compl\u00e9tude et promptitude, " + level.plural),
               grid.headers, grid.rows, {.note = _completeness_note(ctx), .source = _src_dhis2(ctx)});
}

void _variable_completeness(Deck& deck, const Context& ctx, std::string_view antigen_code) {
    const auto [months, labels] = _month_labels(ctx);
    if (months.empty()) return;
    const std::string antigen(antigen_code);
    const epi_data::Model& model = ctx.model;
    ref::Grid grid;
    if (is_regional(ctx)) {
        // The count is the size of the set of names found by walking district, month and antigen
        // in turn. A gap at any of the three levels gives zero, so a district with no record for a
        // month needs no special case in the grid.
        const ref::UnitMonthCount filled_of = [&model, &antigen](const std::string& unit, const std::string& month) {
            const epi_data::MonthFilled* by_month = model.district_month_filled.find(unit);
            if (!by_month) return 0.0;
            const auto* by_antigen = by_month->find(month);
            if (!by_antigen) return 0.0;
            const epi_data::NameSet* filled = by_antigen->find(antigen);
            return filled ? static_cast<double>(filled->size()) : 0.0;
        };
        const ref::UnitMonthCount reporting_of = [&model](const std::string& unit, const std::string& month) {
            const epi_data::MonthFacilities* by_month = model.district_month_facilities.find(unit);
            if (!by_month) return 0.0;
            const epi_data::NameSet* seen = by_month->find(month);
            return seen ? static_cast<double>(seen->size()) : 0.0;
        };
        grid = ref::variable_completeness_grid(_districts(ctx), months, labels, filled_of, reporting_of);
    } else {
        // Facility -> the months it filled the variable, from the health
        // areas' records alone.
        std::unordered_map<std::string, std::set<std::string>> by_facility_filled;
        // The area is dropped here: a facility found under several areas gathers its months in one
        // set, and a repeated month counts once.
        for (const auto& [area, by_month] : model.area_month_filled)
            for (const auto& [month, by_antigen] : by_month)
                if (const epi_data::NameSet* filled = by_antigen.find(antigen))
                    for (const auto facility : *filled) by_facility_filled[std::string(facility)].insert(month);
        // For a single facility the two counts become yes or no. One that reported in a month
        // without filling the variable gives 0 filled and 1 reporting. The map is captured by
        // reference and is local to this branch, so the grid has to be built before the branch
        // ends.
        const ref::UnitMonthCount filled_of = [&by_facility_filled](const std::string& unit, const std::string& month) {
            const auto found = by_facility_filled.find(unit);
            return found != by_facility_filled.end() && found->second.contains(month) ? 1.0 : 0.0;
        };
        const ref::UnitMonthCount reporting_of = [&model](const std::string& unit, const std::string& month) {
            const epi_data::NameSet* seen = model.reporting_facilities.find(month);
            return seen && seen->contains(std::string_view(unit)) ? 1.0 : 0.0;
        };
        grid = ref::variable_completeness_grid(_facility_units(ctx), months, labels, filled_of, reporting_of);
    }
    const std::string label = ref::label_of(antigen);
    deck.paged_table(T("Completeness of variables " + label, "Compl\u00e9tude des variables " + label), grid.headers,
               grid.rows, {.source = _src_dhis2(ctx)});
}

void _trend(Deck& deck, const Context& ctx, std::string_view antigen) {
    // The two lists run in parallel: labels[i] is the heading for months[i].
    const auto [months, labels] = _month_labels(ctx);
    if (months.empty()) return;
    // The deck holds the antigen its monthly look-up answers for.
    deck.monthly_antigen = std::string(antigen);
    // The look-up is built from the deck's own copy of the code, so the assignment above has to
    // come first. Each further trend slide overwrites that copy, so finish with value before the
    // next one starts.
    const ref::UnitMonthValue value = _monthly_of(ctx, deck.monthly_antigen);
    const ref::Grid grid = ref::trend_grid(_trend_units(ctx), months, labels, value);
    std::optional<std::string> note;
    // A single month still gets its table; only the note is added.
    if (months.size() < 2)
        note = T("The period is a single month, so there is no trend to read.",
                 "La p\u00e9riode ne couvre qu un mois : aucune tendance a lire.");
    const std::string label = ref::label_of(antigen);
    deck.paged_table(T("Trend analysis " + label, "Analyse de tendance " + label), grid.headers, grid.rows,
               {.note = note, .source = _src_dhis2(ctx)});
}

}  // namespace corvane::legacy::epi_report::epi_pptx
