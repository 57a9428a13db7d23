/*
 * Turns the context's yearly models and population figures into the text lines of two comparison
 * tables and the notes under them. `_years` fixes the compared periods, and both tables and the
 * notes call it, so their columns, stars and remarks rest on one list. For each period `_model`
 * finds the doses and `_targets_for` the population; a null model or an absent total travels on as
 * an empty optional until a formatter writes the cell. `coverage_table` has to run before `notes`,
 * because it finds out which years were divided by another year's figures. Models are borrowed
 * from the context through raw pointers, so the context must outlive every step.
 */
#include "legacy/epi_report/grids/tracers.hpp"

#include <algorithm>
#include <charconv>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::tracers {

using i18n::T;

namespace {

// The run's denominator source as the loader reads it: the CIS extract for
// exactly CIS, the microplan for anything else (none included).
std::string_view source_of(const report_context::Context& ctx) {
    return ctx.targets && ctx.targets->source == targets::CIS ? targets::CIS : targets::MICROPLAN;
}

// "Vaccine" and the year label of each compared period.
std::vector<std::string> year_header(const report_context::Context& ctx, const std::vector<std::string>& years) {
    std::vector<std::string> header{T("Vaccine", "Vaccin")};
    for (const auto& period : years) header.push_back(_year_label(ctx, period));
    return header;
}

std::optional<double> total_of(const epi_data::Model* model, std::string_view code) {
    return model ? model->total(code) : std::nullopt;
}

// Whether the year's total of the antigen is built on a dose cell below
// zero or of no number: it is then no count, and neither is a change or a
// coverage taken from it.
bool tracer_to_validate(const epi_data::Model* model, std::string_view code) {
    // A null model answers false: a year without a model is missing, not doubtful, and its cell is
    // left to the formatter of an empty total.
    return model && model->dose_below_zero(code);
}

// A percentage as plain fixed-point digits, no decimals, ties to the even
// digit ("-0" for a fall of half a percent or less).
std::string whole_percent(double value) {
    // A value whose digits do not fit in the 64 bytes makes to_chars report an error, and the dash
    // is returned instead of a cut number. Ties go to the even digit: 12.5 gives "12" and 13.5
    // gives "14".
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    if (error != std::errc()) return std::string(formatting::DASH);
    return std::string(buffer, end);
}

// "2022", "2022 and 2023", "2022, 2023 and 2024" in the report language.
std::string years_text(const std::vector<std::string>& years) {
    // The list must not be empty, since back() below has no meaning on an empty one; the callers
    // in `notes` test for that first.
    if (years.size() == 1) return years.front();
    std::string text;
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty list. The last
    // year is left for the "and" after the loop.
    for (std::size_t i = 0; i + 1 < years.size(); ++i) {
        if (i) text += ", ";
        text += years[i];
    }
    return text + T(" and ", " et ") + years.back();
}

}  // namespace

std::vector<std::string> _years(const report_context::Context& ctx) {
    // The result always has at least one entry, which lets callers use back() without a test. A
    // history that is not empty is taken as it stands: the report's own period is not added to it.
    if (ctx.history.empty()) return {ctx.period};
    std::vector<std::string> years;
    years.reserve(ctx.history.size());
    for (const auto& [period, model] : ctx.history) years.push_back(period);
    // Callers treat the last entry as the current year and the one before it as the year to
    // compare with, so this order decides the direction of every change.
    std::sort(years.begin(), years.end());
    return years;
}

const epi_data::Model* _model(const report_context::Context& ctx, std::string_view period) {
    // Two tests are needed: the first for a key that is not in the history, the second for a key
    // held with a null model. In both cases the lookup goes on, so the report's own period still
    // reaches the run's model.
    if (const auto* held = ctx.history.find(period); held && *held) return *held;
    if (period == ctx.period) return &ctx.model;
    return nullptr;
}

std::string _year_label(const report_context::Context& ctx, std::string_view period) {
    const epi_data::Model* model = _model(ctx, period);
    // The star must follow the same condition as the `short_year` test in `notes`, which prints
    // its legend; change one without the other and a star could stand unexplained.
    return periods::year_of(period) + (model && !model->months_absent.empty() ? "*" : "");
}

std::string _change(std::optional<double> now, std::optional<double> before) {
    if (!now || !before) return std::string(formatting::DASH);
    const double difference = *now - *before;
    // Only a rise needs a sign of its own, as a negative number already prints its minus. The same
    // sign serves the count and the percentage: 1200 after 1000 gives +200 and 200 / 1000 * 100 =
    // 20, hence "+200 (+20%)".
    const std::string sign = difference > 0 ? "+" : "";
    std::string text = sign + formatting::num(difference);
    // French sets a narrow space before the percent sign, as its shares do.
    if (*before != 0) text += " (" + sign + whole_percent(difference / *before * 100.0) + T("%)", "\u202f%)");
    return text;
}

Denominators _targets_for(const report_context::Context& ctx, std::string_view period) {
    const std::string_view source = source_of(ctx);
    const std::string year = periods::year_of(period);
    Denominators found;
    if (ctx.memo) {
        // The memo's record outlives the call: held shares no ownership of it.
        found.held = std::shared_ptr<const targets::Targets>(std::shared_ptr<const void>(),
                                                             &ctx.memo->targets(source, ctx.scope, year));
    } else {
        // Without a memo the record is loaded on every call and owned by the result, whereas in
        // the branch above `held` is a bare pointer into the memo and must not be used after the
        // memo is gone.
        found.held = std::make_shared<const targets::Targets>(targets::load(source, ctx.scope, year));
    }
    // The year recorded is the one the figures belong to, not the one asked for; `coverage_table`
    // compares the two to detect a borrowed year. The microplan has one fixed year whatever the
    // period, so a substituted year is looked at for the CIS source alone.
    if (source == targets::MICROPLAN) found.year = std::string(targets::MICROPLAN_YEAR);
    else if (!found.held->year_substituted.empty()) found.year = found.held->year_substituted;
    else found.year = year;
    return found;
}

DoseTable dose_table(const report_context::Context& ctx) {
    const std::vector<std::string> years = _years(ctx);
    DoseTable table{.header = year_header(ctx, years), .rows = {}};
    // Guards each use of size() - 2 below, and decides both the extra header and the extra cell,
    // so that rows stay as wide as the header.
    const bool compared = years.size() >= 2;
    if (compared) {
        // The change spans the last two periods, not the whole range: with 2022, 2023 and 2024 the
        // column reads from 2023 to 2024.
        const std::string before = periods::year_of(years[years.size() - 2]);
        const std::string now = periods::year_of(years.back());
        table.header.push_back(T("Change " + before + " to " + now, "Variation " + before + " \u00e0 " + now));
    }
    // Looked up once, in the order of the year columns, so models[i] belongs to years[i]. An entry
    // may be null, which the helpers used below accept.
    std::vector<const epi_data::Model*> models;
    for (const auto& period : years) models.push_back(_model(ctx, period));
    for (const std::string_view code : TRACERS) {
        std::vector<std::string> row{epi_vocabulary::label_of(code)};
        for (const auto* model : models)
            row.push_back(tracer_to_validate(model, code) ? formatting::to_validate_cell()
                                                          : formatting::num(total_of(model, code)));
        if (compared) {
            const epi_data::Model* now = models.back();
            const epi_data::Model* before = models[models.size() - 2];
            // One doubtful total is enough to withhold the change. Testing this before `_change`
            // also keeps a total built on a cell below zero from becoming the divisor of a
            // percentage.
            row.push_back(tracer_to_validate(now, code) || tracer_to_validate(before, code)
                              ? formatting::to_validate_cell()
                              : _change(total_of(now, code), total_of(before, code)));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

CoverageTable coverage_table(const report_context::Context& ctx) {
    const std::vector<std::string> years = _years(ctx);
    CoverageTable table{.header = year_header(ctx, years), .rows = {}, .borrowed = {}};
    // `held` and `months` run parallel to `years` and are filled once, before the rows, so the
    // denominators are fetched once per period and not once per vaccine. Keeping them here also
    // keeps a record loaded without the memo alive while the cells are computed.
    std::vector<Denominators> held;
    std::vector<int> months;
    for (const auto& period : years) {
        held.push_back(_targets_for(ctx, period));
        const std::string own = periods::year_of(period);
        // The borrowed year is recorded under the period's own year, the one the reader sees in
        // the column header, not under the year that lent its figures.
        if (held.back().year != own) table.borrowed.push_back(own);
        months.push_back(static_cast<int>(periods::months_for(period).size()));
    }
    for (const std::string_view code : TRACERS) {
        // A code without a denominator field still gets its row; its target stays empty in every
        // year.
        const std::optional<std::string_view> field = targets::denominator_name(code);
        std::vector<std::string> row{epi_vocabulary::label_of(code)};
        for (std::size_t i = 0; i < years.size(); ++i) {
            // The target is cut to the months of the period before dividing, so that part of a
            // year's doses is not set against a full year's population.
            const std::optional<double> target =
                field ? held[i].held->prorated(*field, months[i]) : std::optional<double>();
            const epi_data::Model* model = _model(ctx, years[i]);
            const std::optional<double> doses = total_of(model, code);
            // A doubtful total is caught before its coverage is shown, so the reader sees the same
            // mark as in the dose table and not a percentage built on it.
            row.push_back(tracer_to_validate(model, code)
                              ? formatting::to_validate_cell()
                              : formatting::standard_cell(formatting::coverage(doses, target), 0));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// `borrowed` is handed over by `coverage_table` rather than worked out again, which would mean
// fetching every year's denominators a second time.
Lines notes(const report_context::Context& ctx, const std::vector<std::string>& borrowed) {
    const std::vector<std::string> years = _years(ctx);
    Lines lines;
    if (years.size() < 2)
        lines.push_back(T("No earlier year is held for this period, so there is nothing to compare yet. Fetch the "
                          "same months of earlier years with the bookmark to fill these tables.",
                          "Aucune ann\u00e9e ant\u00e9rieure n'est disponible pour cette p\u00e9riode. "
                          "T\u00e9l\u00e9chargez les m\u00eames mois des ann\u00e9es pr\u00e9c\u00e9dentes avec le "
                          "favori pour compl\u00e9ter ces tableaux."));
    const bool short_year = std::any_of(years.begin(), years.end(), [&](const std::string& period) {
        const epi_data::Model* model = _model(ctx, period);
        return model && !model->months_absent.empty();
    });
    if (short_year)
        lines.push_back(T("* A month of that year is not in the import, so its total is short.",
                          "* Un mois de cette ann\u00e9e manque dans l'import ; son total est incomplet."));
    if (!borrowed.empty()) {
        // Each borrowed year is named with the record its figures were
        // divided by, and whether its own population is held.
        const std::string named = years_text(borrowed);
        const bool one = borrowed.size() == 1;
        // A borrowed year is divided by the workbook, or by the extract that
        // stands in for a year without its own.
        targets::Targets stand_in;
        // Only the source and the year are filled in: this record exists to be named by the two
        // calls below, and no figures are loaded into it or read from it.
        stand_in.source = std::string(source_of(ctx));
        stand_in.year = std::string(targets::CIS_FALLBACK_YEAR);
        const std::string record = narrative::targets_name(&stand_in);
        const std::string from = narrative::from_targets(&stand_in);
        if (source_of(ctx) == targets::MICROPLAN) {
            std::vector<std::string> held, missing;
            // Splits the borrowed years by whether a CIS extract exists for them, keeping their
            // order. As `borrowed` is not empty, at least one of the two sentences below is added:
            // with 2023 and 2024 borrowed and an extract for 2024 alone, the first names 2024 and
            // the second 2023.
            for (const std::string& year : borrowed) (targets::cis_extract_held(year) ? held : missing).push_back(year);
            std::string en = "The " + record + " holds no targets for " + named + ": " +
                             (one ? "that year is" : "those years are") + " divided by the " + record +
                             "'s, so " + (one ? "its" : "their") +
                             " coverage shows how the doses moved, not the share of that year's children reached.";
            std::string fr = "Le " + record + " ne porte aucune cible pour " + named + " : " +
                             (one ? "cette ann\u00e9e est divis\u00e9e" : "ces ann\u00e9es sont divis\u00e9es") +
                             " par les cibles " + from + " ; " + (one ? "sa" : "leur") +
                             " couverture montre l'\u00e9volution des doses, pas la part des enfants de l'ann\u00e9e "
                             "atteints.";
            if (!held.empty()) {
                const bool one_held = held.size() == 1;
                // The std::string around the choice is needed: without it the line would add two
                // character pointers, which does not compile.
                en += " The CIS population " + std::string(one_held ? "extract" : "extracts") + " of " +
                      years_text(held) + (one_held ? " is" : " are") +
                      " held: a report on the CIS source divides each year by its own population.";
                fr += " " + std::string(one_held ? "L'extrait" : "Les extraits") + " de population CIS " +
                      years_text(held) + (one_held ? " est disponible" : " sont disponibles") +
                      " : un rapport sur la source CIS divise chaque ann\u00e9e par sa propre population.";
            }
            if (!missing.empty()) {
                en += " Adding the CIS population extract of " + years_text(missing) + " makes " +
                      (missing.size() == 1 ? "it" : "them") + " exact on the CIS source.";
                fr += " Ajouter l'extrait de population CIS " + years_text(missing) +
                      " rend la couverture exacte sur la source CIS.";
            }
            // Both languages are built in full and T picks one, so any sentence added to `en`
            // needs its counterpart in `fr`. The whole text counts as a single note.
            lines.push_back(T(en, fr));
        } else {
            // With the CIS source a borrowed year is one whose extract was replaced by another
            // year's, so there is no split into held and missing years here.
            lines.push_back(T("No CIS population extract is held for " + named + ": " +
                                  (one ? "that year is" : "those years are") + " divided by the " + record +
                                  ", so " + (one ? "its" : "their") +
                                  " coverage shows how the doses moved, not the share of that year's children "
                                  "reached. Adding that year's CIS population extract makes it exact.",
                              "Aucun extrait de population CIS n'est disponible pour " + named + " : " +
                                  (one ? "cette ann\u00e9e est divis\u00e9e" : "ces ann\u00e9es sont divis\u00e9es") +
                                  " par la population " + from + " ; " + (one ? "sa" : "leur") +
                                  " couverture montre l'\u00e9volution des doses, pas la part des enfants de "
                                  "l'ann\u00e9e atteints. Ajouter l'extrait de population CIS de l'ann\u00e9e la "
                                  "rend exacte."));
        }
    }
    return lines;
}

Lines section(const report_context::Context& ctx, std::string_view heading) {
    // The label follows ctx.lang, while T receives no context and takes its language from
    // elsewhere; the two have to agree or a caption would mix languages.
    const std::string period = periods::label(ctx.period, ctx.lang);
    Lines lines{std::string(heading), std::string()};
    const auto append = [&](const std::vector<std::string>& header, const Rows& rows, const std::string& caption) {
        for (auto& line : formatting::table(header, rows, caption)) lines.push_back(std::move(line));
    };
    const DoseTable doses = dose_table(ctx);
    append(doses.header, doses.rows,
           T("Tracer vaccines: doses given in " + period + " and earlier years",
             "Vaccins traceurs : doses administr\u00e9es " + narrative::en_period(period) + " et les ann\u00e9es pr\u00e9c\u00e9dentes"));
    const CoverageTable coverage = coverage_table(ctx);
    append(coverage.header, coverage.rows,
           T("Tracer vaccines: coverage for " + period + " and earlier years",
             "Vaccins traceurs : couverture " + narrative::pour_period(period) + " et les ann\u00e9es pr\u00e9c\u00e9dentes"));
    // The rows of both tables are joined so that the remark on cells to validate is asked for once
    // and covers either table. The copy is needed because `doses` is const.
    Rows both = doses.rows;
    both.insert(both.end(), coverage.rows.begin(), coverage.rows.end());
    // An empty text means there is nothing to remark on; skipping it avoids two blank lines in the
    // report.
    if (const std::string note = formatting::to_validate_note(both); !note.empty()) {
        lines.push_back(note);
        lines.emplace_back();
    }
    // The notes come last because they explain marks and figures of both tables, and
    // `coverage.borrowed` is known only once the coverage table is built.
    for (auto& note : notes(ctx, coverage.borrowed)) {
        lines.push_back(std::move(note));
        lines.emplace_back();
    }
    return lines;
}

}  // namespace corvane::legacy::epi_report::tracers
