// The deck's analysis slides: routine performance by unit, vaccine equity
// by coverage band, and the tracer vaccines against earlier years.
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

namespace ref = epi_reference_tables;
using i18n::T;

// The sentences of the tracers' coverage slide joined into one note.
std::optional<std::string> tracer_note(const std::vector<std::string>& sentences) {
    // No sentences means no note at all, rather than an empty one. Otherwise a single space joins
    // them, so each sentence has to bring its own final punctuation.
    if (sentences.empty()) return std::nullopt;
    std::string note = sentences.front();
    for (std::size_t i = 1; i < sentences.size(); ++i) note += " " + sentences[i];
    return note;
}

}  // namespace

// ---------------------------------------------------------------------------
// Routine performance

void _performance(Deck& deck, const Context& ctx) {
    // The order matters: the grid is built, then the mostly missing units are marked, and only
    // then do with_to_validate and paged_table read the rows, so both see them as the marking left
    // them.
    const GridHelpers grid_of = _grid_helpers(ctx);
    // A deck closes on its scope's own coverage, the one its report gives
    // (a district's 4.1.3, the region's framework and performance table).
    const ref::ScopeTotal scope = ref::scope_total(ctx);
    const std::vector<std::string> units = _districts(ctx);
    ref::Grid grid = ref::routine_performance_grid(units, grid_of.value_of, grid_of.target_of,
                                                   grid_of.completeness_of, _period_completeness(ctx), &scope);
    // Under the objectives' row, a row a unit.
    _mark_mostly_missing(ctx, units, grid.headers, grid.rows, 1);
    // The same word goes into the English and the French title.
    const std::string title_word = unit_words(ctx)[1];
    deck.paged_table(T("Performance of Routine Vaccination by " + title_word,
                 "Performance de la vaccination syst\u00e9matique par " + title_word),
               grid.headers, grid.rows,
               {.note = with_to_validate(formatting::colour_band_note(), grid.rows),
                .source = _src_both(ctx),
                .units_note = _area_gaps(ctx)});
}

// ---------------------------------------------------------------------------
// Vaccine equity

void _equity(Deck& deck, const Context& ctx, std::string_view antigen) {
    // An antigen without a denominator name makes coverage_of return nothing for every area. Those
    // areas then count as without data instead of falling into the lowest band.
    const auto field = targets::denominator_name(antigen);
    const std::string code(antigen);
    const ref::EquityColumns columns =
        ref::equity_columns(ctx.scope, ref::area_rows_by_district(ctx), _districts(ctx), is_regional(ctx));

    // An area most of whose period's reports were not received has figures
    // that measure no period: counted in no band, and named.
    const ref::AreaHelpers helpers = ref::area_helpers(ctx);
    // gaps_of is tested before it is called; when it is not set, no area is taken as mostly
    // missing.
    const auto mostly_missing = [&](const std::string& area) {
        return helpers.gaps_of && helpers.gaps_of(area).mostly_missing;
    };
    // An area's coverage over its own denominator; an area without one is
    // counted in no band, never as a coverage of 0.
    const ref::UnitValue coverage_of = [&](const std::string& area) -> Value {
        if (!field || field->empty() || mostly_missing(area)) return std::nullopt;
        // Doses standing on a cell below zero or of no number: a coverage
        // to validate, counted in no band.
        return formatting::coverage(
            formatting::or_to_validate(ctx.model.area(area, code), ctx.model.area_dose_below_zero(area, code)),
            ctx.area_target(area, *field));
    };

    // One series per band, in the order of EQUITY_BANDS. The loops below pair series and bands by
    // index, and each column adds exactly one value to every series, which keeps the values
    // aligned with the labels.
    Series series;
    for (const auto& band : ref::EQUITY_BANDS)
        series.emplace_back(ref::equity_band_legend(band.label), std::vector<Value>{});
    // total adds up band counts only, so areas left out or without data are not part of the
    // "/total" shown in the note.
    int total = 0;
    int without_data = 0;
    int to_validate = 0;
    std::vector<std::string> left_out;
    for (const std::string& column : columns.labels) {
        const std::vector<std::string>* areas = columns.areas.find(column);
        if (areas)
            for (const std::string& area : *areas) {
                // Such an area also has an empty coverage, so without this early exit it would be
                // counted as without data as well as named among those left out.
                if (mostly_missing(area)) {
                    left_out.push_back(area);
                    continue;
                }
                const Value coverage = coverage_of(area);
                // This tests whether a coverage exists, not its value: a coverage of 0 is data and
                // goes to a band.
                without_data += coverage ? 0 : 1;
                to_validate += formatting::is_to_validate(coverage) ? 1 : 0;
            }
        // A column without an entry in the map still passes through here with an empty list, so it
        // gets a 0 in every band rather than a hole in the series. Mostly missing areas are in the
        // list too, but coverage_of gives them no value.
        const ref::BandCounts counts = ref::band_counts(areas ? *areas : std::vector<std::string>{}, coverage_of);
        for (std::size_t band = 0; band < series.size(); ++band) {
            std::vector<Value>& values = series[band].second;
            // A band absent from the counts is a count of 0.
            const int* count = counts.find(ref::EQUITY_BANDS[band].label);
            const int n = count ? *count : 0;
            values.emplace_back(static_cast<double>(n));
            total += n;
        }
    }
    // Adds one band over all columns. Reading *value is sound because the loop above stores a
    // number every time, never an empty value.
    const auto band_sum = [&](std::size_t band) {
        int sum = 0;
        for (const Value& value : series[band].second) sum += static_cast<int>(*value);
        return sum;
    };
    // The note's "below 50%" and "above 100%" are fixed words tied to the first and the last band,
    // so reordering EQUITY_BANDS or moving its limits means rewording it. With 12 areas in the
    // first band, 5 in the last and 40 in all, it reads "12/40 health areas below 50%; 5/40 above
    // 100%".
    const std::string low = std::to_string(band_sum(0));
    const std::string over = std::to_string(band_sum(ref::EQUITY_BANDS.size() - 1));
    const std::string of = "/" + std::to_string(total);
    const std::string missing = std::to_string(without_data);

    const std::string label = ref::label_of(antigen);
    std::string note = T(low + of + " health areas below 50%; " + over + of +
                             " above 100%, which is a denominator to validate; " + missing +
                             " without data, counted in no band.",
                         low + of + " aires en de\u00e7\u00e0 de 50 % ; " + over + of +
                             " au-dessus de 100 %, d\u00e9nominateur \u00e0 valider ; " + missing +
                             " sans donn\u00e9es, compt\u00e9es dans aucune classe.");
    // Added only when there is something to validate. English picks singular or plural by the
    // count, while the French text covers both with "(s)".
    if (to_validate > 0) {
        const std::string n = std::to_string(to_validate);
        note += T(" To validate: " + n + (to_validate == 1 ? " health area" : " health areas") +
                      " whose doses stand on a cell below zero or holding no number, counted in no band.",
                  " \u00c0 valider : " + n + " aire(s) dont les doses reposent sur une case n\u00e9gative ou sans "
                  "nombre, compt\u00e9e(s) dans aucune classe.");
    }
    if (const std::string named = narrative::left_out_of_bands(left_out); !named.empty()) note += " " + named;
    // Which areas lack a month is named on the grids' slides; a chart's
    // note gives their count beside the bands it counts them in.
    if (!is_regional(ctx)) {
        // Counts areas, not months: an area lacking three months adds 1, like an area lacking one.
        int lacking = 0;
        for (const std::string& column : columns.labels)
            if (const std::vector<std::string>* areas = columns.areas.find(column))
                for (const std::string& area : *areas) lacking += helpers.gaps_of(area).missing.empty() ? 0 : 1;
        if (lacking > 0) {
            const std::string n = std::to_string(lacking);
            note += T(" " + n + (lacking == 1 ? " health area's coverage lacks" : " health areas' coverages lack") +
                          " a month a facility did not send, counted as no children; the performance slide names "
                          "them.",
                      " " + n + (lacking == 1 ? " aire dont la couverture omet" : " aires dont la couverture omet") +
                          " un mois qu'une formation n'a pas envoy\u00e9, compt\u00e9 comme aucun enfant ; la "
                          "diapositive de performance les nomme.");
        }
    }
    // Colours are matched to series by position, so EQUITY_COLOURS has to follow the order of
    // EQUITY_BANDS.
    deck.chart(T("Vaccine equity, " + label, "\u00c9quit\u00e9 vaccinale, " + label), columns.labels, series,
               {.kind = office::BarGrouping::stacked,
                .note = note,
                .colours = std::vector<std::string>(ref::EQUITY_COLOURS.begin(), ref::EQUITY_COLOURS.end()),
                .value_title = T("Number of health areas", "Nombre d'aires de sant\u00e9"),
                .whole_counts = true});
}

// ---------------------------------------------------------------------------
// Tracer vaccines

void _tracers(Deck& deck, const Context& ctx) {
    // One period label serves both slides, doses first and coverage second, so their titles agree.
    const std::string period = ctx.period_label();
    const tracers::DoseTable doses = tracers::dose_table(ctx);
    deck.table(T("Tracer vaccines: doses, " + period + " and earlier years",
                 "Vaccins traceurs : doses, " + period + " et ann\u00e9es pr\u00e9c\u00e9dentes"),
               doses.header, doses.rows, {.source = _src_dhis2(ctx)});
    const tracers::CoverageTable coverage = tracers::coverage_table(ctx);
    // The notes are built from the table's own borrowed entries, so the coverage table has to
    // exist first. This slide cites both sources because a coverage needs a denominator as well as
    // doses; the dose slide cites DHIS2 alone.
    deck.table(T("Tracer vaccines: coverage, " + period + " and earlier years",
                 "Vaccins traceurs : couverture, " + period + " et ann\u00e9es pr\u00e9c\u00e9dentes"),
               coverage.header, coverage.rows,
               {.note = tracer_note(tracers::notes(ctx, coverage.borrowed)), .source = _src_both(ctx)});
}

}  // namespace corvane::legacy::epi_report::epi_pptx
