// The routine immunisation performance table and its section of the
// regional report, and the year-on-year line other sections share.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

using i18n::T;

namespace {

// An antigen with no denominator name gives an empty value without asking target_of. The callers
// can then tell "no target exists" from a target of zero.
Value target_for(const UnitAntigenValue& target_of, const std::string& unit, std::string_view antigen) {
    const auto field = targets::denominator_name(antigen);
    if (!field) return std::nullopt;
    return target_of(unit, std::string(*field));
}

// The value is already a percentage and is not multiplied here: 95 reads "95%", with no decimals.
std::string percent_text(double value) { return base::format_fixed(value, 0) + "%"; }

}  // namespace

// Uses the same denominator lookup as the district cells of routine_performance_grid, so both give
// the same coverage for the same lookups. The result is the bare figure, not yet graded against an
// objective.
Value routine_coverage(const UnitAntigenValue& value_of, const UnitAntigenValue& target_of, const std::string& unit,
                       std::string_view antigen) {
    return formatting::coverage(value_of(unit, std::string(antigen)), target_for(target_of, unit, antigen));
}

// Lays out the objectives row first, then one row per district, then the total. Each row holds two
// leading cells, one per entry of ROUTINE_ANTIGENS and one per entry of DROPOUTS, in that order,
// so a column added to one row has to be added to all of them. A null scope makes the total row
// use the districts' own sums.
Grid routine_performance_grid(const std::vector<std::string>& districts, const UnitAntigenValue& value_of,
                              const UnitAntigenValue& target_of, const UnitValue& completeness_of,
                              Value total_completeness, const ScopeTotal* scope) {
    Grid grid;
    grid.headers = {"HD", T("Completeness", "Compl\u00e9tude")};
    // The two blanks stand under the unit and completeness headers, so that the first objective
    // falls under the first antigen.
    std::vector<std::string> objectives{"", ""};
    for (const auto& column : ROUTINE_ANTIGENS) {
        grid.headers.emplace_back(column.header);
        // The objective is dereferenced without a test, here and where cells are graded, so an
        // antigen added to ROUTINE_ANTIGENS must carry one.
        objectives.push_back(percent_text(*column.objective));
    }
    for (const auto& rate : DROPOUTS) {
        grid.headers.emplace_back(rate.name);
        // The sign shows that a dropout limit is a ceiling, where an objective is a floor: a limit
        // of 10 reads "<10%".
        objectives.push_back("<" + percent_text(rate.limit));
    }
    grid.rows.push_back(std::move(objectives));

    // Coverage totals pair doses and targets of the same units: only a unit
    // whose target is present and above zero adds its doses, so a district
    // without a denominator cannot lift the region over its target. The
    // dropouts' dose sums take every unit.
    std::vector<Value> covered_doses(ROUTINE_ANTIGENS.size()), covered_targets(ROUTINE_ANTIGENS.size());
    // Filled under the keys of ROUTINE_ANTIGENS alone, so a dropout rate has figures in the total
    // row only if its first and last antigens are among them. The transparent comparison lets
    // sum_of search with a string_view.
    std::map<std::string, Value, std::less<>> all_doses;
    for (const auto& unit : districts) {
        std::vector<std::string> row{unit, formatting::rate_cell(completeness_of(unit), 0)};
        for (std::size_t a = 0; a < ROUTINE_ANTIGENS.size(); ++a) {
            const std::string key(ROUTINE_ANTIGENS[a].key);
            const Value doses = value_of(unit, key);
            const Value target = target_for(target_of, unit, key);
            all_doses[key] = _acc(all_doses[key], doses);
            // With 90 doses for a target of 100 in one district, and 50 doses without a target in
            // another, the coverage total stands on 90 over 100 while all_doses takes both dose
            // figures.
            if (target && *target > 0) {
                covered_doses[a] = _acc(covered_doses[a], doses);
                covered_targets[a] = _acc(covered_targets[a], target);
            }
            row.push_back(_graded(formatting::coverage(doses, target), *ROUTINE_ANTIGENS[a].objective));
        }
        // Dropouts compare doses with doses and need no denominator, so a district without a
        // target still gets its figures passed on here.
        for (const auto& rate : DROPOUTS)
            row.push_back(
                _dropout(value_of(unit, std::string(rate.first)), value_of(unit, std::string(rate.last)), rate.limit));
        grid.rows.push_back(std::move(row));
    }

    // The total completeness comes from the caller and is not worked out from the rows above. When
    // it is empty the cell is left blank and rate_cell is not called.
    std::vector<std::string> total{std::string(TOTAL_ROW),
                                   total_completeness ? formatting::rate_cell(total_completeness, 0) : ""};
    for (std::size_t a = 0; a < ROUTINE_ANTIGENS.size(); ++a) {
        Value coverage = formatting::coverage(covered_doses[a], covered_targets[a]);
        // With a scope, doses and target are both taken from it and the paired sums are set aside.
        // Taking only one of the two would divide figures of different coverage areas.
        if (scope) {
            const std::string key(ROUTINE_ANTIGENS[a].key);
            const auto field = targets::denominator_name(key);
            coverage = formatting::coverage(scope->doses(key), field ? scope->target(std::string(*field)) : std::nullopt);
        }
        total.push_back(_graded(coverage, *ROUTINE_ANTIGENS[a].objective));
    }
    // Searches with find, since operator[] would add an empty entry for an unknown key.
    const auto sum_of = [&](std::string_view key) -> Value {
        const auto found = all_doses.find(key);
        return found == all_doses.end() ? std::nullopt : found->second;
    };
    // The dropouts of the total row come from the districts' dose sums even when a scope supplies
    // the coverages beside them.
    for (const auto& rate : DROPOUTS) total.push_back(_dropout(sum_of(rate.first), sum_of(rate.last), rate.limit));
    grid.rows.push_back(std::move(total));
    return grid;
}

// Compares the two latest periods held in the history and gives no lines when there are fewer than
// two. The earlier period is the next one held, which need not be the year just before: with 2021
// and 2024 alone, 2024 is set against 2021.
Lines _year_on_year(const report_context::Context& ctx, std::string_view antigen, std::string_view subject_en,
                    std::string_view subject_fr) {
    if (ctx.history.size() < 2) return {};
    std::vector<std::string> keys;
    for (const auto& [period, model] : ctx.history) keys.push_back(period);
    // The keys are compared as text, so their text order has to be their order in time for the
    // last two to be the latest.
    std::sort(keys.begin(), keys.end());
    // Both references point into keys, which must not be changed from here on.
    const std::string& current_key = keys.back();
    const std::string& earlier_key = keys[keys.size() - 2];
    // The keys were read from this same history, so each find succeeds and can be dereferenced at
    // once. The model found may still be null, which is why both are tested before use.
    const epi_data::Model* current = *ctx.history.find(current_key);
    const epi_data::Model* earlier = *ctx.history.find(earlier_key);
    const Value now = current ? current->total(antigen) : std::nullopt;
    const Value then = earlier ? earlier->total(antigen) : std::nullopt;
    // A total standing on a dose cell below zero or of no number is
    // compared with no other year.
    if ((current && current->dose_below_zero(antigen)) || (earlier && earlier->dose_below_zero(antigen))) {
        // With a total missing on either side there is no comparison to warn about, so nothing is
        // said.
        if (!now || !then) return {};
        return narrative::note("To validate: " + std::string(subject_en) + " against " +
                                   periods::label(earlier_key, ctx.lang) +
                                   ", built on a dose cell below zero or holding no number.",
                               "\u00c0 valider : " + std::string(subject_fr) + " par rapport \u00e0 " +
                                   periods::label(earlier_key, ctx.lang) +
                                   ", calcul\u00e9 sur une case de doses n\u00e9gative ou sans nombre.");
    }
    return narrative::movement(now, then, subject_en, subject_fr, periods::label(earlier_key, ctx.lang));
}

// Builds the section from top to bottom: the order of the append calls is the order on the page.
// The table and the sentences below it read the same lookups, so the caller must pass the ones
// meant for these districts and this period.
Lines routine_performance(const report_context::Context& ctx, const std::vector<std::string>& districts,
                          const UnitAntigenValue& value_of, const UnitAntigenValue& target_of,
                          const UnitValue& completeness_of, Value total_completeness) {
    const std::string period = ctx.period_label();
    Lines lines = narrative::lead(
        "Routine immunisation performance by health district is presented in the table below. The row under the "
        "header carries the objective for each antigen, and the limit for each dropout rate.",
        "La performance de la vaccination syst\u00e9matique par district de sant\u00e9 est pr\u00e9sent\u00e9e dans le "
        "tableau ci-dessous. La ligne sous l'en-t\u00eate porte l'objectif de chaque antig\u00e8ne et la limite de "
        "chaque taux d'abandon.");
    // The region's row is the region's own coverage, the one section 1 and
    // the tracer table give: its districts' rows need not add up to it.
    const ScopeTotal region = scope_total(ctx);
    const Grid grid = routine_performance_grid(districts, value_of, target_of, completeness_of, total_completeness, &region);
    const auto table = formatting::table(
        grid.headers, grid.rows,
        T("Routine Immunization Performance, " + period, "Performance de la vaccination syst\u00e9matique, " + period));
    lines.insert(lines.end(), table.begin(), table.end());
    const auto append = [&](const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); };
    // Reads the finished rows, so it can only come after the whole grid is built.
    append(narrative::to_validate_note(grid.rows));

    // Penta 1 coverage by district, the names made safe for a sentence.
    std::vector<narrative::Row> pairs;
    // The same figures as pairs, in the same order but without names, because the bands only count
    // districts.
    std::vector<Value> coverages;
    // Leads from the name as written in a sentence back to the district's own name, the one
    // completeness_of is asked with.
    std::map<std::string, std::string, std::less<>> unit_of_safe;
    // A coverage to validate is counted in no band and ranked nowhere; the
    // sentences over the others say so.
    bool left_out = false;
    for (const auto& unit : districts) {
        const Value coverage = formatting::coverage(value_of(unit, "Penta1"), target_of(unit, "surviving_infants"));
        if (formatting::is_to_validate(coverage)) {
            left_out = true;
            continue;
        }
        const std::string safe = core::render::markdown::line_safe(unit);
        // If two districts end up with the same sentence form, emplace keeps the first, and the
        // completeness of that one answers for both.
        unit_of_safe.emplace(safe, unit);
        pairs.emplace_back(safe, coverage);
        coverages.push_back(coverage);
    }
    // Works on its own copy of the lines and marks each one that has text and is not marked
    // already, so no line gets the mark twice. Blank lines stay blank, and with nothing left out
    // the lines come back unchanged.
    const auto over_the_others = [left_out](Lines said) {
        if (left_out)
            for (std::string& line : said)
                if (!line.empty() && !line.starts_with(T("To validate", "\u00c0 valider")))
                    line = T("To validate: ", "\u00c0 valider : ") + line;
        return said;
    };
    append(over_the_others(narrative::bands(coverages, {"health district", "health districts"},
                                            {"district", "districts"}, epi_vocabulary::OBJECTIVE)));
    append(over_the_others(narrative::extremes(pairs, "Penta 1 coverage", "couverture Penta 1")));
    append(narrative::unsafe_to_read(
        pairs,
        [&](const std::string& safe) -> Value {
            // The pairs carry the sentence form of each name, so it is turned back before asking
            // for the completeness.
            const auto found = unit_of_safe.find(safe);
            return found == unit_of_safe.end() ? std::nullopt : completeness_of(found->second);
        },
        {"health district", "health districts"}, {"district de sant\u00e9", "districts de sant\u00e9"}));

    // The gap in children, over the units that carry both figures.
    Value given, wanted;
    // Once set it stays set: a doubtful dose found in the first loop still marks the gap when the
    // health areas' figures replace the sums.
    bool gap_to_validate = false;
    for (const auto& unit : districts) {
        const Value doses = value_of(unit, "Penta1");
        const Value target = target_of(unit, "surviving_infants");
        // Both sums must cover the same units. With 80 doses for a target of 100 in one district,
        // and 30 doses without a target in another, the gap is read from 80 and 100, since the
        // extra 30 would hide children missed in the first.
        if (!doses || !target || *target <= 0) continue;
        gap_to_validate = gap_to_validate || formatting::is_to_validate(doses);
        given = _acc(given, doses);
        wanted = _acc(wanted, target);
    }
    // Where the districts' health areas carry figures, the gap is their
    // zero-dose children, the figure of the table of unvaccinated children.
    // An area above its target counts as none in that figure, which the
    // table then marks as a denominator to validate: so does the sentence.
    const std::vector<AreaZeroDoseRow> area_rows = area_zero_dose_rows(ctx);
    // When there are area rows, both sums of the loop above are replaced, never just one, so the
    // gap does not mix the two methods.
    if (!area_rows.empty()) {
        const ZeroDoseOf by_area = zero_dose_by_area(area_rows);
        Value missed, expected;
        for (const auto& unit : districts) {
            const ZeroDose zero = by_area(unit);
            missed = _acc(missed, zero.count);
            expected = _acc(expected, zero.base);
            gap_to_validate = gap_to_validate || zero.count_to_validate;
        }
        // The shortfall sentence takes children reached and children expected, so the count of
        // missed children is turned back into children reached: 500 expected and 40 missed give
        // 460. The test is for presence, not for value, so zero missed children still gives a
        // figure.
        given = missed && expected ? Value(*expected - *missed) : std::nullopt;
        wanted = expected;
    }
    // A sum of exactly zero is handed to the sentence as no figure at all, including the case
    // where every expected child was missed.
    if (given && *given == 0) given.reset();
    if (wanted && *wanted == 0) wanted.reset();
    Lines gap = narrative::shortfall(given, wanted, "children with no first dose of Penta 1",
                                     "enfants sans premi\u00e8re dose de Penta 1");
    // A gap built on a dose to validate is not a number of children.
    if (formatting::is_to_validate(given) || formatting::is_to_validate(wanted)) gap.clear();
    // Two cases: with no sentence left, a note stands in its place so that the doubt is still
    // told; with a sentence, the mark goes in front of its first line only.
    if (gap_to_validate && gap.empty())
        gap = narrative::note("To validate: the children with no first dose of Penta 1, built on a dose cell below "
                              "zero or holding no number.",
                              "\u00c0 valider : les enfants sans premi\u00e8re dose de Penta 1, calcul\u00e9s sur une "
                              "case de doses n\u00e9gative ou sans nombre.");
    else if (gap_to_validate && !gap.empty())
        gap.front() = T("To validate: ", "\u00c0 valider : ") + gap.front();
    append(gap);
    append(_year_on_year(ctx, "Penta1", "Penta 1 doses", "les doses Penta 1"));

    std::vector<findings::DropoutRow> rates;
    findings::DropoutLimits limits;
    // Keyed by the same rate name that each row below carries, so a rate and its limit can be
    // matched.
    for (const auto& rate : DROPOUTS) limits.emplace(std::string(rate.name), rate.limit);
    std::vector<findings::BirthDoseRow> births;
    bool dropout_left_out = false;
    for (const auto& unit : districts) {
        for (const auto& rate : DROPOUTS) {
            const Value started = value_of(unit, std::string(rate.first));
            const Value finished = value_of(unit, std::string(rate.last));
            // A rate with one doubtful end is left out whole, and the flag makes the sentences
            // over the remaining rates say so.
            if (formatting::is_to_validate(started) || formatting::is_to_validate(finished)) {
                dropout_left_out = true;
                continue;
            }
            // A start of zero would divide by zero, and a missing figure gives no rate; neither
            // raises the flag. With 200 started and 170 finished the rate is 15. More finished
            // than started gives a negative rate, which is kept: 100 and 110 give -10.
            if (started && *started != 0 && finished)
                rates.push_back({unit, std::string(rate.name), (*started - *finished) / *started * 100.0});
        }
    }
    // A birth dose to validate is compared with nothing.
    for (const auto& unit : districts)
        if (!formatting::is_to_validate(value_of(unit, "HepB0")) && !formatting::is_to_validate(value_of(unit, "BCG")))
            births.push_back({unit, value_of(unit, "HepB0"), value_of(unit, "BCG")});
    Lines dropouts = findings::dropout(rates, limits);
    if (dropout_left_out)
        for (std::string& line : dropouts)
            if (!line.empty() && !line.starts_with(T("To validate", "\u00c0 valider")))
                line = T("To validate: ", "\u00c0 valider : ") + line;
    append(dropouts);
    append(findings::hepb0_recorded_universally(births));
    append(narrative::dhis2_source(period));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
