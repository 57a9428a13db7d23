// The tables of the target groups beyond the infant schedule (adolescents
// against HPV, pregnant women against tetanus), the children Penta leaves
// behind, and the regional doses compared year by year.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/word/figures.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

using formatting::DASH;
using formatting::dash;
using formatting::num;
using i18n::T;

namespace {


void append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// A sum of zero, the sum of nothing included, reads as no figure.
Value present_sum(Value sum) { return sum && *sum != 0 ? sum : std::nullopt; }

Value minus(Value a, Value b) { return a && b ? Value(*a - *b) : std::nullopt; }

}  // namespace

// ---------------------------------------------------------------------------
// HPV

namespace {

// A target as its cell prints it: a whole number.
Value printed_target(Value target) {
    return target && std::isfinite(*target) ? Value(base::round_half_even(*target, 0)) : target;
}

}  // namespace

HpvGrid hpv_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                 const UnitAntigenValue& target_of, int months, const ScopeTotal* scope,
                 const UnitAntigenValue* yearly_target_of) {
    HpvGrid grid;
    const double scale = months != 0 ? 12.0 / months : 1.0;
    // Over a whole year the printed target is the coverage's own base.
    const bool share_shown = hpv_period_share_shown(months);
    grid.headers = {"HD", "HPV BOYS TARGET/YR", "HPV GIRLS TARGET/YR", "HPV BOYS VACCINATED", "HPV GIRLS VACCINATED"};
    if (share_shown) grid.headers.emplace_back("HPV BOYS TARGET IN PERIOD");
    grid.headers.emplace_back("% COVERAGE BOYS");
    if (share_shown) grid.headers.emplace_back("HPV GIRLS TARGET IN PERIOD");
    grid.headers.emplace_back("% COVERAGE GIRLS");
    const auto yearly = [&](Value period) { return period ? Value(*period * scale) : std::nullopt; };
    const auto target_cell = [](Value target) {
        return target ? formatting::people(target) : formatting::not_in_export();
    };
    // The row from its cells: the period's shares only where they are shown.
    const auto row_of = [share_shown](std::vector<std::string> first, std::string boys_share, std::string boys_pct,
                                      std::string girls_share, std::string girls_pct) {
        if (share_shown) first.push_back(std::move(boys_share));
        first.push_back(std::move(boys_pct));
        if (share_shown) first.push_back(std::move(girls_share));
        first.push_back(std::move(girls_pct));
        return first;
    };
    // Without a scope of its own the totals are the rows' printed targets
    // added, so that each column adds up to its total.
    Value boys_yearly_total, girls_yearly_total, boys_period_total, girls_period_total;
    for (const auto& unit : districts) {
        const Value boys = value_of(unit, "HPV_boys");
        const Value girls = value_of(unit, "HPV_girls");
        const Value boys_target = target_of(unit, "boys_9y");
        const Value girls_target = target_of(unit, "girls_9y");
        const Value boys_yearly = yearly_target_of ? (*yearly_target_of)(unit, "boys_9y") : yearly(boys_target);
        const Value girls_yearly = yearly_target_of ? (*yearly_target_of)(unit, "girls_9y") : yearly(girls_target);
        if (!boys_yearly || !girls_yearly) grid.missing_target = true;
        grid.boys_total = _acc(grid.boys_total, boys);
        grid.girls_total = _acc(grid.girls_total, girls);
        boys_yearly_total = _acc(boys_yearly_total, printed_target(boys_yearly));
        girls_yearly_total = _acc(girls_yearly_total, printed_target(girls_yearly));
        boys_period_total = _acc(boys_period_total, printed_target(boys_target));
        girls_period_total = _acc(girls_period_total, printed_target(girls_target));
        grid.rows.push_back(row_of({unit, target_cell(boys_yearly), target_cell(girls_yearly), num(boys), num(girls)},
                                   target_cell(boys_target),
                                   boys_target ? formatting::coverage_cell_no_blue(boys, boys_target)
                                               : formatting::not_in_export(),
                                   target_cell(girls_target), formatting::coverage_cell_no_blue(girls, girls_target)));
    }
    if (scope) {
        // The scope's own figures where it holds them, else the rows' sums.
        if (const Value own = scope->doses("HPV_boys")) grid.boys_total = own;
        if (const Value own = scope->doses("HPV_girls")) grid.girls_total = own;
        if (const Value own = scope->target("boys_9y")) {
            boys_yearly_total = yearly(own);
            boys_period_total = own;
        }
        if (const Value own = scope->target("girls_9y")) {
            girls_yearly_total = yearly(own);
            girls_period_total = own;
        }
    }
    const auto total_coverage = [&](Value doses, Value yearly_total, Value period_total) {
        if (!yearly_total || !period_total) return formatting::not_in_export();
        return formatting::coverage_cell_no_blue(doses, *period_total);
    };
    grid.boys_target_held = boys_yearly_total.has_value();
    grid.girls_target_held = girls_yearly_total.has_value();
    grid.rows.push_back(row_of({std::string(TOTAL_ROW), target_cell(boys_yearly_total), target_cell(girls_yearly_total),
                                num(grid.boys_total), num(grid.girls_total)},
                               target_cell(boys_period_total),
                               total_coverage(grid.boys_total, boys_yearly_total, boys_period_total),
                               target_cell(girls_period_total),
                               total_coverage(grid.girls_total, girls_yearly_total, girls_period_total)));
    return grid;
}

namespace {

// The denominators the HPV rows read: the run's own where they carry the
// girls' figure, else the region's CIS extract.
const targets::Targets* hpv_source(const report_context::Context& ctx) {
    if (ctx.targets && ctx.targets->carries("girls_9y")) return ctx.targets;
    return ctx.regional_cis();
}

}  // namespace

HpvGirls hpv_girls_population(const report_context::Context& ctx) {
    const targets::Targets* source = hpv_source(ctx);
    if (!source || !source->carries("girls_9y")) return HpvGirls::none;
    return source->girls_on_band ? HpvGirls::band : HpvGirls::cohort;
}

std::string hpv_population_note(const report_context::Context& ctx, const HpvGrid& grid) {
    std::string girls;
    const HpvGirls held = hpv_girls_population(ctx);
    // Each target named with the record and year its figures are from.
    const std::string girls_source = narrative::from_targets(hpv_source(ctx));
    const targets::Targets* boys_record = narrative::targets_of_field(ctx, "boys_9y");
    const std::string boys_source = narrative::from_targets(boys_record ? boys_record : hpv_source(ctx));
    switch (!grid.girls_target_held ? HpvGirls::none : held == HpvGirls::band ? HpvGirls::band : HpvGirls::cohort) {
        case HpvGirls::cohort:
            girls = T("The girls' target is the population of girls aged 9 of " + girls_source +
                          ", the cohort the vaccine is given to.",
                      "La cible des filles est la population des filles de 9 ans " + girls_source +
                          ", la cohorte \u00e0 laquelle le vaccin est administr\u00e9.");
            break;
        case HpvGirls::band:
            girls = T("The girls' target is the 10-14 adolescent female band of " + girls_source +
                          ": the population data hold no cohort of girls aged 9, and this band is the nearest "
                          "equivalent they carry.",
                      "La cible des filles est la tranche des adolescentes de 10 \u00e0 14 ans " + girls_source +
                          " : les donn\u00e9es de population ne comportent pas de cohorte des filles de 9 ans, et "
                          "cette tranche en est l'\u00e9quivalent le plus proche.");
            break;
        case HpvGirls::none:
            girls = T("No source carries a population of girls for HPV, so the girls' coverage has no denominator.",
                      "Aucune source ne comporte de population des filles pour le HPV : la couverture filles n'a pas "
                      "de d\u00e9nominateur.");
            break;
    }
    const std::string boys =
        grid.boys_target_held
            ? T("The boys' target is the population of boys aged 9 of " + boys_source + ".",
                "La cible des gar\u00e7ons est la population des gar\u00e7ons de 9 ans " + boys_source + ".")
            : T("No source carries a cohort of boys aged 9, so the boys' coverage has no denominator; the girls' "
                "population is not used for them.",
                "Aucune source ne comporte de cohorte des gar\u00e7ons de 9 ans : la couverture gar\u00e7ons n'a pas "
                "de d\u00e9nominateur ; la population des filles ne leur est pas appliqu\u00e9e.");
    return girls + " " + boys;
}

Lines hpv(const report_context::Context& ctx, const std::vector<std::string>& districts,
          const UnitAntigenValue& value_of, const UnitAntigenValue& target_of) {
    const HpvGrid grid = hpv_grid(districts, value_of, target_of, ctx.month_count());
    const std::string period = ctx.period_label();
    Lines lines = narrative::lead(
        "Adolescent vaccination against HPV is presented in the table below, against the adolescent girls' cohort "
        "carried by the population data.",
        "La vaccination des adolescents contre le HPV est pr\u00e9sent\u00e9e dans le tableau ci-dessous, "
        "rapport\u00e9e \u00e0 la cohorte des adolescentes port\u00e9e par les donn\u00e9es de population.");
    append(lines, formatting::table(grid.headers, grid.rows, T("HPV Vaccination, " + period, "Vaccination HPV, " + period)));
    if (grid.girls_total || grid.boys_total) {
        const std::string girls = num(grid.girls_total), boys = num(grid.boys_total);
        append(lines, narrative::note(girls + " girls and " + boys + " boys were vaccinated against HPV in " + period + ".",
                                      girls + " filles et " + boys + " gar\u00e7ons ont \u00e9t\u00e9 vaccin\u00e9s contre le HPV " +
                                          narrative::en_period(period) + "."));
    }
    append(lines,
           narrative::note(
               hpv_population_note(ctx, grid) + " Coverage is against the share of that year which falls in the period" +
                   std::string(!hpv_period_share_shown(ctx.month_count()) ? "" : ", the TARGET IN PERIOD column beside it") +
                   ".",
               hpv_population_note(ctx, grid) +
                   " La couverture est rapport\u00e9e \u00e0 la part de cette ann\u00e9e qui tombe dans la p\u00e9riode" +
                   std::string(!hpv_period_share_shown(ctx.month_count()) ? "" : ", la colonne CIBLE SUR LA P\u00c9RIODE \u00e0 c\u00f4t\u00e9") +
                   "."));
    if (grid.missing_target) {
        lines.push_back(formatting::for_the_unit(
            "supply the adolescent boys' cohort. Neither the microplan workbook nor the CIS population extract carries "
            "a male adolescent band, so the boys' target and coverage cannot be computed from either source",
            "fournir la cohorte des gar\u00e7ons adolescents. Ni le classeur microplan ni l'extrait de population CIS ne "
            "comportent de tranche masculine adolescente : la cible et la couverture gar\u00e7ons ne peuvent \u00eatre "
            "calcul\u00e9es"));
        lines.emplace_back();
    }
    const std::string source = narrative::src_both(ctx, "girls_9y");
    append(lines, narrative::source(source, source));
    return lines;
}

// ---------------------------------------------------------------------------
// Pregnant women

Grid pregnant_women_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                         const UnitAntigenValue& target_of, const ScopeTotal* scope) {
    constexpr int DOSES = 5;
    Grid grid;
    grid.headers = {"HD", "PREGNANT WOMEN TARGET"};
    for (int k = 1; k <= DOSES; ++k) grid.headers.push_back("TD" + std::to_string(k));
    for (int k = 1; k <= DOSES; ++k) grid.headers.push_back("TD" + std::to_string(k) + " %");
    Value target_total;
    std::vector<Value> dose_totals(DOSES);
    for (const auto& unit : districts) {
        const Value target = target_of(unit, "pregnant_women");
        // Without a scope of its own the total is the rows' printed targets
        // added, so that the column adds up to it.
        target_total = _acc(target_total, printed_target(target));
        std::vector<std::string> row{unit, formatting::people(target)};
        std::vector<Value> doses(DOSES);
        for (int k = 0; k < DOSES; ++k) {
            doses[k] = value_of(unit, "Td" + std::to_string(k + 1));
            dose_totals[k] = _acc(dose_totals[k], doses[k]);
            row.push_back(num(doses[k]));
        }
        for (int k = 0; k < DOSES; ++k) row.push_back(formatting::coverage_cell(doses[k], target));
        grid.rows.push_back(std::move(row));
    }
    if (scope) {
        if (const Value own = scope->target("pregnant_women")) target_total = own;
        for (int k = 0; k < DOSES; ++k)
            if (const Value own = scope->doses("Td" + std::to_string(k + 1))) dose_totals[k] = own;
    }
    std::vector<std::string> total{std::string(TOTAL_ROW), formatting::people(target_total)};
    for (const auto& doses : dose_totals) total.push_back(num(doses));
    for (const auto& doses : dose_totals) total.push_back(formatting::coverage_cell(doses, target_total));
    grid.rows.push_back(std::move(total));
    return grid;
}

Lines pregnant_women(const report_context::Context& ctx, const std::vector<std::string>& districts,
                     const UnitAntigenValue& value_of, const UnitAntigenValue& target_of) {
    const Grid grid = pregnant_women_grid(districts, value_of, target_of);
    const std::string period = ctx.period_label();
    Lines lines = narrative::lead(
        "Vaccination of pregnant women against tetanus is presented in the table below: the doses given, then the "
        "coverage of each dose against the expected number of pregnant women.",
        "La vaccination antit\u00e9tanique des femmes enceintes est pr\u00e9sent\u00e9e dans le tableau ci-dessous : "
        "les doses administr\u00e9es, puis la couverture de chaque dose rapport\u00e9e aux femmes enceintes "
        "attendues.");
    append(lines, formatting::table(grid.headers, grid.rows,
                                    T("Vaccination of Pregnant Women, " + period,
                                      "Vaccination des femmes enceintes, " + period),
                                    narrative::src_both(ctx, "pregnant_women")));
    std::vector<narrative::Row> pairs;
    std::vector<Value> coverages;
    Value given, wanted;
    for (const auto& unit : districts) {
        const Value first = value_of(unit, "Td1");
        const Value target = target_of(unit, "pregnant_women");
        const Value coverage = formatting::coverage(first, target);
        pairs.emplace_back(core::render::markdown::line_safe(unit), coverage);
        coverages.push_back(coverage);
        given = _acc(given, first);
        wanted = _acc(wanted, target);
    }
    append(lines, narrative::bands(coverages, {"health district", "health districts"}, {"district", "districts"}));
    append(lines, narrative::extremes(pairs, "Td 1 coverage", "couverture Td 1"));
    append(lines, narrative::shortfall(present_sum(given), present_sum(wanted), "pregnant women with no first dose of Td",
                                       "femmes enceintes sans premi\u00e8re dose de Td"));
    append(lines, _year_on_year(ctx, "Td1", "first tetanus doses", "les premi\u00e8res doses antit\u00e9taniques"));
    return lines;
}

// ---------------------------------------------------------------------------
// Unvaccinated children

namespace {

// The zero-dose and under-vaccinated children of some health areas, added
// as a district's own zero-dose table adds them: a shortfall above 0
// counts, its area's target is the base of the share whatever the
// shortfall's sign; an under-vaccinated count above 0 counts, over every
// area's Penta 1.
}  // namespace

Value zero_dose_target(Value target) {
    if (!target || !std::isfinite(*target)) return target;
    return base::round_half_even(*target, 0);
}

namespace {

struct ZeroDoseSum {
    ZeroDose sum;
    void add(Value target, Value penta1, Value penta3) {
        // Every area's printed target, whatever its doses: the target
        // column of the unit's own table adds them all.
        sum.target = _acc(sum.target, target);
        // A dose to validate leaves the area out of both counts, which
        // then carry the mark.
        if (formatting::is_to_validate(penta1) || formatting::is_to_validate(penta3)) {
            sum.under = formatting::to_validate_value();
            sum.under_to_validate = true;
            if (formatting::is_to_validate(penta1)) {
                sum.count = formatting::to_validate_value();
                sum.count_to_validate = true;
                sum.base = _acc(sum.base, target);
                return;
            }
        } else {
            sum.started = _acc(sum.started, penta1);
            if (const Value under = minus(penta1, penta3); under && *under > 0) sum.under = _acc(sum.under, under);
            else if (under && *under < 0) sum.under_to_validate = true;
        }
        const Value zero = minus(target, penta1);
        if (!zero) return;
        sum.base = _acc(sum.base, target);
        if (*zero > 0) sum.count = _acc(sum.count, zero);
        else if (!sum.count) sum.count = 0.0;
        if (*zero < 0) sum.count_to_validate = true;
    }
};

}  // namespace

std::vector<AreaZeroDoseRow> area_zero_dose_rows(const report_context::Context& ctx) {
    // The areas a district report lists (area_rows_by_district), each
    // target from the run's source, else the CIS figure.
    const std::vector<std::pair<std::string, std::string>> areas = area_rows_by_district(ctx);
    std::vector<AreaZeroDoseRow> rows;
    if (areas.empty()) return rows;
    const AreaHelpers helpers = area_helpers(ctx);
    for (const auto& [district, area] : areas) {
        // A row the model holds no doses for under its district has none,
        // whatever another district's area of that name received.
        const std::string home = ctx.model.area_district(area);
        const bool held = home.empty() || base::casefold(home) == base::casefold(district);
        // An area's dose standing on a cell below zero or of no number is
        // to validate, and so is every count built on it.
        const auto doses = [&](const char* antigen) {
            return held ? formatting::or_to_validate(helpers.value_of(area, antigen),
                                                     ctx.model.area_dose_below_zero(area, antigen))
                        : std::nullopt;
        };
        rows.push_back({district, area, zero_dose_target(helpers.target_in(district, area, "surviving_infants")),
                        doses("Penta1"),
                        doses("Penta3")});
    }
    return rows;
}

ZeroDoseOf zero_dose_by_area(std::vector<AreaZeroDoseRow> rows) {
    return [rows = std::move(rows)](const std::string& unit) {
        const std::string wanted = base::casefold(unit);
        ZeroDoseSum total;
        for (const auto& row : rows)
            if (base::casefold(row.district) == wanted) total.add(row.target, row.penta1, row.penta3);
        return total.sum;
    };
}

Grid unvaccinated_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                       const UnitAntigenValue& target_of, const ZeroDoseOf* by_area) {
    Grid grid;
    grid.headers = {"HD",  "Target", "PENTA1 vaccinated", "ZERO DOSE", "% OF ZERO DOSE", "Under vaccinated",
                    "% OF under vaccinated"};
    // The zero-dose share of the total is of the targets of the units with a
    // zero-dose figure: a unit without Penta 1 has none, and its target
    // would lower the share as if its children were all reached.
    Value target_total, penta1_total, zero_total, under_total, zero_target;
    // A row whose count is below zero (a red dash, a denominator to
    // validate) counts as none in its total: the total is then no count of
    // children and reads "To validate", as a dropout total below zero does.
    bool zero_to_validate = false, under_to_validate = false;
    const auto marked = [](bool to_validate, std::string cell) {
        return to_validate ? formatting::to_validate_cell() : cell;
    };
    // The share of a count below zero is no share either: its dash is red
    // as the count's is.
    const auto share_of_count = [](Value count, std::string cell) {
        if (count && *count < 0) return formatting::anomaly_cell(count);
        return cell;
    };
    for (const auto& unit : districts) {
        Value target = zero_dose_target(target_of(unit, "surviving_infants"));
        const Value penta1 = value_of(unit, "Penta1");
        const Value penta3 = value_of(unit, "Penta3");
        // A district counted over its health areas stands on their printed
        // targets, the column its own table adds up.
        const ZeroDose areas = by_area ? (*by_area)(unit) : ZeroDose{};
        if (areas.target) target = areas.target;
        Value zero = minus(target, penta1);
        Value zero_base = target;
        Value under = minus(penta1, penta3);
        Value under_base = penta1;
        bool zero_marked = false, under_marked = false;
        if (by_area) {
            // The unit's row is its own zero-dose table's total row: its own
            // areas' targets added, both counts as its areas add them, and
            // the zero-dose share of the targets its count is of.
            zero = areas.count;
            zero_base = areas.base;
            under = areas.under;
            under_base = areas.started;
            zero_marked = areas.count_to_validate;
            under_marked = areas.under_to_validate;
        }
        target_total = _acc(target_total, target);
        penta1_total = _acc(penta1_total, penta1);
        if (zero) zero_target = _acc(zero_target, zero_base);
        // A count to validate leaves the total to validate.
        if (zero && (*zero > 0 || std::isnan(*zero))) zero_total = _acc(zero_total, zero);
        if (under && (*under > 0 || std::isnan(*under))) under_total = _acc(under_total, under);
        zero_to_validate = zero_to_validate || zero_marked || (zero && *zero < 0);
        under_to_validate = under_to_validate || under_marked || (under && *under < 0);
        grid.rows.push_back({unit, num(target, 0), num(penta1), marked(zero_marked, formatting::anomaly_cell(zero, 0)),
                             marked(zero_marked, share_of_count(zero, _zero_share(zero, zero_base))),
                             marked(under_marked, formatting::anomaly_cell(under, 0)),
                             marked(under_marked, share_of_count(under, _under_share(under, under_base)))});
    }
    // The target total adds the printed targets of the rows above it, so
    // that the row reads as its columns add up: a district's own prorated
    // target, rounded once for the whole district, may differ from its
    // areas' by the rounding of each.
    grid.rows.push_back({std::string(TOTAL_ROW), num(target_total, 0), num(penta1_total),
                         marked(zero_to_validate, num(zero_total, 0)),
                         marked(zero_to_validate, _zero_share(zero_total, zero_target)),
                         marked(under_to_validate, num(under_total, 0)),
                         marked(under_to_validate, _under_share(under_total, penta1_total))});
    return grid;
}

Lines zero_dose_to_validate_note(const std::vector<std::vector<std::string>>& rows) {
    const std::string marked = formatting::to_validate_cell();
    const bool held = std::any_of(rows.begin(), rows.end(), [&marked](const std::vector<std::string>& row) {
        return std::find(row.begin(), row.end(), marked) != row.end();
    });
    if (!held) return {};
    return narrative::note(
        "A cell reading \"To validate\" is no count of children: where a health area's Penta 1 exceeds its target "
        "or its Penta 3 exceeds its Penta 1 (a red dash), or a dose cell below zero or of no number stands under "
        "it, the remainder and the total it would enter are to check with the unit before they are read.",
        "Une case \"\u00c0 valider\" n'est pas un nombre d'enfants : l\u00e0 o\u00f9 le Penta 1 d'une aire de "
        "sant\u00e9 d\u00e9passe sa cible ou son Penta 3 son Penta 1 (un tiret rouge), ou l\u00e0 o\u00f9 figure une "
        "dose n\u00e9gative ou qui n'est pas un nombre, le reste et le total o\u00f9 il entrerait sont \u00e0 "
        "v\u00e9rifier avec l'unit\u00e9 avant d'\u00eatre lus.");
}

Lines unvaccinated(const report_context::Context& ctx, const std::vector<std::string>& districts,
                   const UnitAntigenValue& value_of, const UnitAntigenValue& target_of) {
    const std::vector<std::string> headers{"Districts", "Target 0-11 months", "0-11 months vaccinated",
                                           "0-11 mths unvaccinated"};
    // A district's unvaccinated children are its health areas' zero-dose
    // children, the figure its own report gives: an area above its target
    // does not cancel another's shortfall, and an area without Penta 1 has
    // no figure.
    const std::vector<AreaZeroDoseRow> area_rows = area_zero_dose_rows(ctx);
    const ZeroDoseOf by_area = zero_dose_by_area(area_rows);
    std::vector<std::vector<std::string>> rows;
    Value target_total, vaccinated_total, remainder_total;
    // A district whose count leaves out an area above its target reads
    // "To validate", as its own report's total does, and so does the
    // region's total.
    bool remainder_to_validate = false;
    const auto marked_remainder = [](bool to_validate, std::string cell) {
        return to_validate ? formatting::to_validate_cell() : cell;
    };
    for (const auto& unit : districts) {
        const ZeroDose zero = by_area(unit);
        // The district's row of its own zero-dose table: its areas' printed
        // targets added, as that table's total row gives them.
        const Value target = zero.target ? zero.target : target_of(unit, "surviving_infants");
        const Value vaccinated = value_of(unit, "Penta1");
        target_total = _acc(target_total, target);
        vaccinated_total = _acc(vaccinated_total, vaccinated);
        const Value remainder = zero.count;
        if (remainder && (*remainder > 0 || std::isnan(*remainder))) remainder_total = _acc(remainder_total, remainder);
        remainder_to_validate = remainder_to_validate || zero.count_to_validate;
        rows.push_back({unit, num(target, 0), num(vaccinated),
                        marked_remainder(zero.count_to_validate, remainder ? num(remainder, 0) : dash())});
    }
    rows.push_back({std::string(TOTAL_ROW), num(target_total, 0), num(vaccinated_total),
                    marked_remainder(remainder_to_validate, num(remainder_total, 0))});

    const std::string period = ctx.period_label();
    Lines lines = narrative::lead("The situation of unvaccinated children in Penta 1 is presented in the table below.",
                                  "La situation des enfants non vaccin\u00e9s au Penta 1 est pr\u00e9sent\u00e9e dans le tableau "
                                  "ci-dessous.");
    append(lines, formatting::table(headers, rows,
                                    T("Number of Unvaccinated Children Per District, " + period,
                                      "Nombre d'enfants non vaccin\u00e9s par district, " + period)));
    append(lines, zero_dose_to_validate_note(rows));
    append(lines, narrative::note(
                      "Unvaccinated children are counted health area by health area, as each district's own report "
                      "counts them: an area's Penta 1 above its target does not cancel another area's shortfall, and "
                      "an area without Penta 1 or without a target has no figure. A district's figure is therefore "
                      "not its target less its vaccinated children, and its target is its health areas' targets "
                      "added, the total of its own table.",
                      "Les enfants non vaccin\u00e9s sont compt\u00e9s aire par aire, comme le rapport de chaque district les "
                      "compte : le Penta 1 d'une aire au-del\u00e0 de sa cible ne compense pas le d\u00e9ficit d'une autre, et "
                      "une aire sans Penta 1 ou sans cible n'a pas de chiffre. Le chiffre d'un district n'est donc pas "
                      "sa cible moins ses enfants vaccin\u00e9s, et sa cible additionne celles de ses aires de "
                      "sant\u00e9, le total de son propre tableau."));
    append(lines, narrative::dhis2_source(period));
    // An area whose Penta 1 is to validate is ranked nowhere: the findings
    // over the others say they leave it out.
    std::vector<findings::ZeroDoseRow> zero_rows;
    bool left_out = false;
    const AreaHelpers helpers = area_helpers(ctx);
    for (const auto& unit : districts)
        for (const auto& row : area_rows) {
            if (base::casefold(row.district) != base::casefold(unit)) continue;
            if (formatting::is_to_validate(row.penta1)) left_out = true;
            else zero_rows.push_back({row.area, row.target, row.penta1, helpers.gaps_of(row.area).missing});
        }
    Lines found = findings::zero_dose(zero_rows);
    if (left_out)
        for (std::string& line : found)
            if (!line.empty() && !line.starts_with(T("To validate", "\u00c0 valider")))
                line = T("To validate: ", "\u00c0 valider : ") + line;
    append(lines, found);
    return lines;
}

// ---------------------------------------------------------------------------
// Years compared

Lines multi_year(const report_context::Context& ctx, std::string_view antigen,
                 const std::vector<std::string>& /*districts*/, const MonthlyByYear& monthly_by_year,
                 const MonthsByYear& months_by_year) {
    const std::string label = label_of(antigen);
    std::vector<std::string> years;
    for (const auto& [year, months] : monthly_by_year) years.push_back(year);
    std::sort(years.begin(), years.end());
    if (years.size() < 2)
        return narrative::note(
            "Only one year of " + label +
                " data is held, so there is no comparison to draw. Run the targeted fetch for the earlier years (" +
                std::string(HISTORY_FETCH_EN) + ", then " + std::string(HISTORY_IMPORT_EN) + ").",
            "Une seule ann\u00e9e de donn\u00e9es " + label +
                " est disponible : aucune comparaison possible. Lancer la r\u00e9cup\u00e9ration cibl\u00e9e (" +
                std::string(HISTORY_FETCH_FR) + " puis " + std::string(HISTORY_IMPORT_FR) + ").");

    figures::Series series;
    std::string joined;
    for (const auto& year : years) {
        const auto& months = monthly_by_year.at(year);
        figures::Values values(12);
        for (int m = 1; m <= 12; ++m)
            if (const auto found = months.find(m); found != months.end()) values[m - 1] = found->second;
        series.set(year, std::move(values));
        joined += (joined.empty() ? "" : "/") + year;
    }
    const std::string title =
        T("Comparison of children vaccinated in " + label + ", " + joined,
          "Comparaison des enfants vaccin\u00e9s en " + label + ", " + joined);
    Lines lines;
    if (ctx.figures) {
        const std::vector<std::string> month_labels(MONTH_LABELS.begin(), MONTH_LABELS.end());
        if (const auto picture =
                ctx.figures->year_lines(month_labels, series, title, T("Children vaccinated", "Enfants vaccin\u00e9s")))
            append(lines, formatting::figure(base::path_text(*picture), title));
    }
    append(lines, narrative::dhis2_source(ctx.period_label()));

    std::string parts;
    for (const auto& [year, values] : series) {
        double total = 0;
        for (const auto& value : values)
            if (value) total += *value;
        std::string part = year + " " + num(total);
        const int* held = months_by_year.find(year);
        if (held && *held != 0) {
            const std::string count = std::to_string(*held);
            part += T(" over " + count + (*held == 1 ? " month" : " months"), " sur " + count + " mois");
        }
        parts += (parts.empty() ? "" : ", ") + part;
    }
    append(lines, narrative::note("Regional " + label + " doses by year: " + parts + ".",
                                  "Doses " + label + " r\u00e9gionales par ann\u00e9e : " + parts + "."));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
