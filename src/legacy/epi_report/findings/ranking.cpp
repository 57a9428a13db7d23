// The ranking section: the rows ordered best first and ranked on their
// overall share as printed, the table of the share columns that any row can
// be measured on, and the explanation under it.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/findings/ranking_internal.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using i18n::T;

namespace {

// formatting::no_blue_cell with its percent sign (and the narrow space the
// French form sets before it) taken out.
std::string without_percent(std::string cell) {
    // The narrow no-break space takes several bytes in UTF-8, so the pair is held as a string and
    // erased by its full length. It has to go before the bare percent signs: once those are gone
    // the pair no longer matches, and the space would stay in the cell.
    static constexpr std::string_view NARROW = "\u202f%";
    for (std::size_t at; (at = cell.find(NARROW)) != std::string::npos;) cell.erase(at, NARROW.size());
    std::erase(cell, '%');
    return cell;
}

}  // namespace

// Works in two passes: the rows are sorted on their exact overall share, then ranked on that share
// rounded to one decimal. Rounding never reverses an order, so the ranks cannot fall while going
// down the list.
std::vector<Ranked> ranked(const std::vector<Row>& rows) {
    struct Keyed {
        Value overall;
        std::string folded;
        const Row* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    // The overall share and the case-folded name are worked out once per row instead of in every
    // comparison. The entries point into `rows`, which must stay unchanged while they are in use.
    for (const Row& row : rows) keyed.push_back({row.overall(), base::casefold(row.name), &row});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Rows with an overall share come before those without one. Two rows without one both read
        // as 0.0 below and so fall through to the name; that 0.0 is never compared with a real
        // share.
        if (a.overall.has_value() != b.overall.has_value()) return a.overall.has_value();
        const double x = a.overall.value_or(0.0), y = b.overall.value_or(0.0);
        if (x != y) return x > y;
        return a.folded < b.folded;
    });
    std::vector<double> printed;
    // Rows that cannot be measured add nothing here, so they neither receive a rank nor push
    // another row down.
    for (const Keyed& k : keyed)
        if (k.overall) printed.push_back(base::round_half_even(*k.overall, 1));
    std::vector<Ranked> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        std::optional<int> rank;
        if (k.overall) {
            const double own = base::round_half_even(*k.overall, 1);
            // A rank is one more than the number of strictly higher printed shares. Overall shares
            // of 92.04, 91.96 and 91.2 print as 92.0, 92.0 and 91.2 and take ranks 1, 1 and 3.
            rank = 1 + static_cast<int>(std::count_if(printed.begin(), printed.end(), [&](double p) { return p > own; }));
        }
        out.push_back({rank, *k.row});
    }
    return out;
}

// Splits off the facilities with a faulty dose cell, ranks the others, puts the split-off ones
// back at the end without a rank, and then writes the table, its explanation and, if needed, the
// note on those not ranked.
Lines section(const report_context::Context& ctx, const Cache& parsed, std::string_view heading) {
    std::optional<report_context::Memo> local;
    auto [rows, unit] = rows_for(ctx.model, ctx.scope, report_context::memo_over(ctx, parsed, local));
    Lines lines{std::string(heading), ""};
    // A facility holding a dose cell below zero or of no number: the shares
    // read from its doses are to validate, so it is not ranked; the others
    // are ranked among themselves.
    std::vector<Row> held_back;
    std::vector<std::string> no_number;
    // Dose cells are matched to rows by facility name, so the split is made only when the scope is
    // not a region. For a region `held_back` stays empty and all rows go on to the ranking.
    if (!detail::is_region(ctx.scope)) {
        for (const epi_data::DoseBelowZero& cell : ctx.model.doses_below_zero)
            if (!cell.text.empty()) no_number.push_back(cell.facility);
        std::vector<Row> judged;
        for (Row& row : rows) {
            const bool unread = std::any_of(ctx.model.doses_below_zero.begin(), ctx.model.doses_below_zero.end(),
                                            [&](const epi_data::DoseBelowZero& cell) { return cell.facility == row.name; });
            (unread ? held_back : judged).push_back(std::move(row));
        }
        // The old elements have been moved from, so `rows` must be replaced before it is read
        // again.
        rows = std::move(judged);
    }
    // Ranking comes after the split, so that the share of a held-back facility cannot lower the
    // rank of another one.
    std::vector<Ranked> order = ranked(rows);
    for (const Row& row : held_back) {
        order.push_back({std::nullopt, row});
        // Held-back rows also return to `rows`, because the choice of columns below looks there. A
        // column that only such a facility can be measured on is then still shown.
        rows.push_back(row);
    }
    const auto is_held_back = [&](const Row& row) {
        return std::any_of(held_back.begin(), held_back.end(), [&](const Row& held) { return held.name == row.name; });
    };
    // The short message is used only when no row has a rank and none is held back. With a
    // held-back facility the table is still written, so that its cells and the note can explain
    // why it has no rank.
    if (std::none_of(order.begin(), order.end(), [](const Ranked& r) { return r.rank.has_value(); }) &&
        held_back.empty()) {
        lines.push_back(T("No unit could be ranked.", "Aucune unit\u00e9 n'a pu \u00eatre class\u00e9e."));
        lines.emplace_back();
        return lines;
    }
    std::vector<const Column*> kept;
    // A column stays if at least one row has a value for it; one that would hold nothing but
    // dashes is dropped. The same `kept` list later gives both the cells and the headers, which
    // keeps them aligned.
    for (const Column& column : COLUMNS)
        if (std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return (row.*column.share)().has_value(); }))
            kept.push_back(&column);

    std::vector<std::vector<std::string>> table;
    table.reserve(order.size());
    for (const auto& [rank, row] : order) {
        std::vector<std::string> cells{rank ? formatting::num(*rank) : std::string(formatting::DASH), row.name};
        const bool unread = is_held_back(row);
        for (const Column* column : kept) {
            // What the doses show: coherence and outliers, and the antigens
            // recorded where a cell held no number.
            if (unread && (column->share == &Row::coherence_pct || column->share == &Row::outlier_free ||
                           (column->share == &Row::recorded_pct &&
                            std::find(no_number.begin(), no_number.end(), row.name) != no_number.end()))) {
                // The recorded share is replaced only for facilities listed in `no_number`; one
                // whose faulty cells are all numbers below zero keeps it. The `continue` also
                // skips the outlier count in brackets.
                cells.push_back(formatting::to_validate_cell());
                continue;
            }
            // Reports received and on time are completeness figures, graded
            // by the band every completeness table uses.
            const bool reporting = column->share == &Row::received_pct || column->share == &Row::on_time_pct;
            std::string cell = reporting ? formatting::rate_cell((row.*column->share)(), 0)
                                         : formatting::no_blue_cell((row.*column->share)(), 0);
            // The brackets appear only where values were tested, so "(0)" means tested with no
            // outlier found, while a cell without brackets had nothing to test.
            if (column->share == &Row::outlier_free && row.tested != 0)
                cell += " (" + std::to_string(row.outliers) + ")";
            cells.push_back(std::move(cell));
        }
        const Value overall = row.overall();
        // Being held back is checked first, so such a facility shows no overall figure even when
        // one could be computed. The figure has one decimal, as in ranked(), so that rows printed
        // with equal shares are the ones that share a rank.
        cells.push_back(unread    ? formatting::to_validate_cell()
                        : overall ? without_percent(formatting::no_blue_cell(overall, 1))
                                  : std::string(formatting::DASH));
        table.push_back(std::move(cells));
    }
    // The headers must follow the order in which the cells were pushed: rank, unit name, the kept
    // columns, overall.
    std::vector<std::string> header{T("Rank", "Rang"), unit};
    for (const Column* column : kept) header.push_back(T(column->en, column->fr));
    header.push_back(T("Overall", "Global"));
    const std::string label = ctx.period_label();
    const auto caption = T("Data quality ranking, " + label + " (best first)",
                           "Classement de la qualit\u00e9 des donn\u00e9es, " + label + " (du meilleur au moins bon)");
    for (auto& line : formatting::table(header, table, caption)) lines.push_back(std::move(line));

    // Taken from the constant itself, so the percentage quoted in the explanation follows it if it
    // changes.
    const std::string limit = base::format_fixed(epi_contacts::CONSISTENCY_LIMIT, 0);
    lines.push_back(T(
        "Each column is one data quality issue, out of 100: months the report was received; reports received on "
        "time, of those DHIS2 expected; antigens recorded at all; coherence checks passed (no third dose above the "
        "first on the dropout pairs, no gap above " +
            limit +
            "% between antigens given at the same contact); and values that are not outliers against the facility's "
            "own 12 months before the period (the number of outliers in brackets). Overall is the mean of the "
            "columns. A dash cannot be measured and is left out of the mean, not counted as zero. Equal overall "
            "shares share a rank.",
        "Chaque colonne est un probl\u00e8me de qualit\u00e9 des donn\u00e9es, sur 100 : mois o\u00f9 le rapport a "
        "\u00e9t\u00e9 re\u00e7u ; rapports re\u00e7us \u00e0 temps, sur ceux attendus par DHIS2 ; antig\u00e8nes "
        "renseign\u00e9s ; contr\u00f4les de coh\u00e9rence r\u00e9ussis (pas de troisi\u00e8me dose au-dessus de la "
        "premi\u00e8re sur les paires d'abandon, pas d'\u00e9cart au-dessus de " +
            limit +
            " % entre antig\u00e8nes d'un m\u00eame contact) ; et valeurs non aberrantes par rapport aux 12 mois "
            "pr\u00e9c\u00e9dant la p\u00e9riode dans la formation (nombre de valeurs aberrantes entre "
            "parenth\u00e8ses). Global est la moyenne des colonnes. Un tiret ne peut \u00eatre mesur\u00e9 et sort "
            "de la moyenne, il ne compte pas z\u00e9ro. Les parts globales \u00e9gales partagent un rang."));
    lines.emplace_back();
    if (!held_back.empty()) {
        std::string names;
        for (const Row& row : held_back)
            names += (names.empty() ? "" : ", ") + core::render::markdown::line_safe(row.name);
        lines.push_back(T("Not ranked: " + names + ". A dose cell below zero or of no number makes the shares read "
                          "from the doses \"To validate\"; the other facilities are ranked among themselves.",
                          "Non class\u00e9 : " + names + ". Une cellule de doses n\u00e9gative ou qui n'est pas un "
                          "nombre rend \"\u00c0 valider\" les parts lues dans les doses ; les autres formations sont "
                          "class\u00e9es entre elles."));
        lines.emplace_back();
    }
    return lines;
}

}  // namespace corvane::legacy::epi_report::dq_ranking
