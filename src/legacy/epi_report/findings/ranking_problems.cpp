// The problem list of the data-quality review: one facility's problems month
// by month (no report; else negative dropouts, same-contact gaps, antigens
// left blank, outliers; then a stock figure below zero; over the
// period, doses given above doses used), the table of a district's
// facilities or the counts by district and month for the region, and the
// section around it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/findings/ranking_internal.hpp"
#include "legacy/epi_report/findings/stock_problems.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using detail::history_of;
using detail::is_region;
using detail::Places;
using detail::reported;
using detail::slot_of;
using detail::Slots;
using detail::Usual;
using detail::usual_levels;
using epi_data::Model;
using epi_data::MonthDoses;
using epi_reference_tables::DROPOUTS;
using epi_vocabulary::DOSE_ORDER;
using i18n::T;

std::string _label(std::string_view code) { return epi_vocabulary::label_of(code); }

namespace {

// The vaccinating facilities ordered by case-folded name, equal names in
// the order given.
std::vector<std::string> folded_order(std::vector<std::string> names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto& name : names) keyed.emplace_back(base::casefold(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    ordered.reserve(keyed.size());
    for (auto& [folded, name] : keyed) ordered.push_back(std::move(name));
    return ordered;
}

// The stock movements as a problem row names them.
struct ProblemStockMovement {
    std::string_view key, en, fr;
};
constexpr ProblemStockMovement PROBLEM_STOCK_MOVEMENTS[] = {
    {"opening", "opening stock", "stock initial"}, {"received", "received", "re\u00e7u"},
    {"used", "used", "utilis\u00e9"},             {"closing", "closing stock", "stock final"},
    {"lost", "lost", "perdu"},                     {"stockout_days", "stock-out days", "jours de rupture"},
};

// One facility's problems, the contact groups read once by the caller.
std::vector<Problem> problems_of(const Model& model, std::string_view name, const Past& past,
                                 const std::vector<epi_contacts::ContactGroup>& groups) {
    const MonthDoses* current = model.facility_months.find(name);
    // Each month of the period's values, in DOSE_ORDER's places.
    std::vector<Slots> months;
    months.reserve(model.months.size());
    for (const std::string& month : model.months) months.emplace_back(current ? current->find(month) : nullptr);
    const std::vector<MonthBlanks> blanks = antigens_left_blank(model, name);
    auto next_blank = blanks.begin();
    const Places places(groups);

    const epi_data::MonthReports reports = epi_data::month_reports(model, name);

    const std::vector<findings::StockBelowZero> below_zero = findings::stock_below_zero(model, name);

    std::vector<Problem> problems;
    std::optional<std::vector<std::optional<Usual>>> levels;  // taken at the first month reported
    for (std::size_t m = 0; m < model.months.size(); ++m) {
        const std::string& month = model.months[m];
        // The month's dose cells below zero or of no number: no problem is
        // read from them but their own, so their places hold nothing.
        std::vector<const epi_data::DoseBelowZero*> unread;
        for (const epi_data::DoseBelowZero& cell : model.doses_below_zero)
            if (cell.facility == name && cell.month == month) unread.push_back(&cell);
        Slots values = months[m];
        for (const epi_data::DoseBelowZero* cell : unread)
            if (const std::size_t i = slot_of(cell->antigen); i < values.at.size()) values.at[i] = std::nullopt;
        const auto add = [&](std::string problem, std::string figures, std::string correction) {
            problems.push_back({month, std::move(problem), std::move(figures), std::move(correction)});
        };
        // A stock card closing the month below zero, or holding another
        // cell below zero, with or without the month's doses: every figure
        // of it in one problem.
        const auto add_stock_below_zero = [&] {
            std::string figures;
            for (const findings::StockBelowZero& below : below_zero)
                if (below.month == month)
                    figures += (figures.empty() ? "" : "; ") + findings::below_zero_figure(below);
            // A balance below zero cannot be: the figure is to validate.
            if (!figures.empty())
                add(T("Stock below zero", "Stock n\u00e9gatif"), figures,
                    T("To validate: check the doses used and received against the stock card",
                      "\u00c0 valider : v\u00e9rifier les doses utilis\u00e9es et re\u00e7ues sur la fiche de stock"));
        };
        if (!reported(model, month, name)) {
            // A month DHIS2 expected no report of it (it had closed) owes none.
            if (reports[m].expected)
                add(T("No report", "Pas de rapport"),
                    T("No EPI value received for the month", "Aucune valeur PEV re\u00e7ue pour le mois"),
                    T("Send the report, or confirm the facility did not vaccinate",
                      "Transmettre le rapport, ou confirmer que la formation n'a pas vaccin\u00e9"));
            add_stock_below_zero();
            continue;
        }
        for (std::size_t p = 0; p < DROPOUTS.size(); ++p) {
            const auto& pair = DROPOUTS[p];
            const Value& started = values[places.pairs[p].first];
            const Value& finished = values[places.pairs[p].second];
            if (!started || *started == 0 || !finished || *finished <= *started) continue;
            const std::string name_of(pair.name);
            add(T("Negative dropout (" + name_of + ")", "Abandon n\u00e9gatif (" + name_of + ")"),
                _label(pair.last) + " " + formatting::num(finished) + " > " + _label(pair.first) + " " +
                    formatting::num(started),
                T("Check " + _label(pair.last) + " against " + _label(pair.first) + " in the register",
                  "V\u00e9rifier " + _label(pair.last) + " et " + _label(pair.first) + " dans le registre"));
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto& group = groups[g];
            // A contact holding a cell to validate is compared in no part.
            if (std::any_of(unread.begin(), unread.end(), [&](const epi_data::DoseBelowZero* cell) {
                    return std::find(group.antigens.begin(), group.antigens.end(), cell->antigen) !=
                           group.antigens.end();
                }))
                continue;
            std::vector<std::pair<std::string_view, double>> given;
            for (std::size_t k = 0; k < group.antigens.size(); ++k)
                if (const Value& v = values[places.groups[g][k]]; v && *v != 0) given.emplace_back(group.antigens[k], *v);
            if (given.size() < 2) continue;
            std::size_t high = 0, low = 0;
            for (std::size_t i = 1; i < given.size(); ++i) {
                if (given[i].second > given[high].second) high = i;
                if (given[i].second < given[low].second) low = i;
            }
            const double spread = (given[high].second - given[low].second) / given[high].second * 100.0;
            if (spread <= epi_contacts::CONSISTENCY_LIMIT) continue;
            add(T("Same-contact gap (" + group.phrase + ")", "\u00c9cart au m\u00eame contact (" + group.phrase + ")"),
                _label(given[high].first) + " " + formatting::num(given[high].second) + ", " + _label(given[low].first) +
                    " " + formatting::num(given[low].second) + " (" + formatting::pct(spread, 0) + ")",
                T("Confirm whether " + _label(given[low].first) + " was out of stock or not recorded",
                  "Confirmer si " + _label(given[low].first) + " \u00e9tait en rupture ou non enregistr\u00e9"));
        }
        std::string blank;
        if (next_blank != blanks.end() && next_blank->month == month) {
            for (const std::string& code : next_blank->codes)
                if (std::none_of(unread.begin(), unread.end(),
                                 [&](const epi_data::DoseBelowZero* cell) { return cell->antigen == code; }))
                    blank += (blank.empty() ? "" : ", ") + _label(code);
            ++next_blank;
        }
        if (!blank.empty())
            add(T("Antigen left blank", "Antig\u00e8ne non renseign\u00e9"), blank,
                T("Enter the doses, or 0 if none were given",
                  "Saisir les doses, ou 0 si aucune n'a \u00e9t\u00e9 administr\u00e9e"));
        std::string outliers;
        if (!levels) levels = usual_levels(past);
        for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i) {
            const Value& value = values[i];
            if (!value || !(*levels)[i] || !(*levels)[i]->outlier(*value)) continue;
            outliers += (outliers.empty() ? "" : "; ") + _label(DOSE_ORDER[i]) + " " + formatting::num(value) + " (" +
                        T("usual", "habituel") + " " + formatting::num((*levels)[i]->median) + ")";
        }
        if (!outliers.empty())
            add(T("Outlier", "Valeur aberrante"), outliers,
                T("Check against the register; correct in DHIS2 if it is an entry error",
                  "V\u00e9rifier dans le registre ; corriger dans DHIS2 s'il s'agit d'une erreur"));
        std::string cells;
        for (const epi_data::DoseBelowZero* cell : unread)
            cells += (cells.empty() ? "" : "; ") + _label(cell->antigen) + " " +
                     (cell->text.empty() ? formatting::num(cell->value)
                                         : T("sent as \"", "envoy\u00e9 comme \"") + cell->text + "\"");
        if (!cells.empty())
            add(T("Dose below zero or of no number", "Dose n\u00e9gative ou qui n'est pas un nombre"), cells,
                T("To validate: correct the cell in the monthly report; no other problem is read from it",
                  "\u00c0 valider : corriger la cellule dans le rapport mensuel ; aucun autre probl\u00e8me n'en est "
                  "tir\u00e9"));
        add_stock_below_zero();
    }
    return problems;
}

}  // namespace

std::vector<MonthBlanks> antigens_left_blank(const Model& model, std::string_view name) {
    const MonthDoses* current = model.facility_months.find(name);
    if (!current) return {};
    // The antigens the facility filled in at least once in the period.
    std::array<bool, DOSE_ORDER.size()> filled{};
    for (const auto& [month, doses] : *current)
        for (const auto& [code, value] : doses)
            if (const std::size_t i = slot_of(code); i < filled.size()) filled[i] = true;
    std::vector<MonthBlanks> blanks;
    for (const std::string& month : model.months) {
        // A month without a report is its own problem, not a blank antigen.
        if (!reported(model, month, name)) continue;
        const Slots values(current->find(month));
        MonthBlanks entry{month, {}};
        for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
            if (filled[i] && !values[i]) entry.codes.emplace_back(DOSE_ORDER[i]);
        if (!entry.codes.empty()) blanks.push_back(std::move(entry));
    }
    return blanks;
}

std::vector<Problem> monthly_problems(const Model& model, std::string_view name, const Past& past) {
    return problems_of(model, name, past, epi_contacts::SAME_CONTACT());
}

namespace {

// One row of a district's problem table, with the month it stands in: a
// month of the period, or none for a problem of the whole period (doses
// given above doses used), whose row stands under the period's label.
struct ProblemRow {
    std::string month;
    std::vector<std::string> cells;
};

// Every row a district's table lists for one facility, in its order: its
// problems month by month, its stock cells of no number, then its doses
// given above doses used over the period. The region's counts are of these
// same rows, so that a district's count equals the list its own report gives.
std::vector<ProblemRow> facility_problem_rows(const report_context::Context& ctx, const std::string& facility,
                                              const Past& past, const std::vector<epi_contacts::ContactGroup>& groups,
                                              const epi_reference_tables::WastageLookups& wastage) {
    const Model& model = ctx.model;
    std::vector<ProblemRow> rows;
    for (Problem& problem : problems_of(model, facility, past, groups))
        rows.push_back({problem.month,
                        {facility, periods::label(problem.month, ctx.lang), std::move(problem.problem),
                         std::move(problem.figures), std::move(problem.correction)}});
    // A card's cell of no number is named here (given_above_used sets no
    // dose against such a card); a cell below zero stands in its month's
    // "Stock below zero" row.
    for (const epi_data::StockCellToValidate& cell : model.stock_cells_to_validate) {
        if (cell.facility != facility) continue;
        if (cell.text.empty()) continue;
        std::string vaccine = cell.vaccine;
        if (const auto french = epi_reference_tables::french_vaccine_name(vaccine)) vaccine = T(vaccine, *french);
        for (const auto& [key, en, fr] : PROBLEM_STOCK_MOVEMENTS)
            if (cell.movement == key) vaccine += " (" + T(en, fr) + ")";
        rows.push_back({cell.month,
                        {facility, periods::label(cell.month, ctx.lang),
                         T("Stock cell below zero or of no number",
                           "Cellule de stock n\u00e9gative ou qui n'est pas un nombre"),
                         vaccine + " " + T("sent as \"", "envoy\u00e9 comme \"") + cell.text + "\"",
                         T("To validate: correct the stock card in the monthly report",
                           "\u00c0 valider : corriger la fiche de stock dans le rapport mensuel")}});
    }
    // A facility's doses given above its quantity used is a figure of the
    // period, not of one month: its row stands under the period's label,
    // after the facility's months.
    std::string figures;
    for (const auto& found : epi_reference_tables::given_above_used({facility}, wastage)) {
        figures += (figures.empty() ? "" : "; ") + found.vaccine + " " +
                   T(formatting::num(found.given) + " given, " + formatting::num(found.used) + " used",
                     formatting::num(found.given) + " administr\u00e9es, " + formatting::num(found.used) +
                         " utilis\u00e9es");
    }
    if (!figures.empty())
        rows.push_back({std::string(),
                        {facility, ctx.period_label(),
                         T("Doses given above doses used",
                           "Doses administr\u00e9es sup\u00e9rieures aux doses utilis\u00e9es"),
                         figures,
                         T("Reconcile the stock card with the register", "Rapprocher la fiche de stock du registre")}});
    return rows;
}

}  // namespace

ProblemTable problem_table(const report_context::Context& ctx, const Cache& parsed) {
    const Model& model = ctx.model;
    std::optional<report_context::Memo> local;
    const History past = history_of(model, ctx.scope, report_context::memo_over(ctx, parsed, local));
    const std::vector<std::string> facilities = model.vaccinating_facilities(ctx.scope);
    const std::string label = ctx.period_label();
    const auto groups = epi_contacts::SAME_CONTACT();
    // Each facility's stock read as its district's table reads it: its own.
    const auto wastage = epi_reference_tables::wastage_lookups(model, false);
    ProblemTable table;

    if (is_region(ctx.scope)) {
        // district -> month (empty: the whole period) -> rows of its list
        base::OrderedMap<base::OrderedMap<int>> counts;
        bool over_period = false;
        for (const std::string& facility : facilities) {
            const std::string* district = model.facility_district.find(facility);
            const std::string group = district && !district->empty() ? *district : std::string(formatting::DASH);
            for (const ProblemRow& row : facility_problem_rows(ctx, facility, past.of(facility), groups, wastage)) {
                base::OrderedMap<int>& by_month = epi_data::entry(counts, group);
                epi_data::entry(by_month, row.month) += 1;
                over_period = over_period || row.month.empty();
            }
        }
        // The problems of the whole period stand in a column of their own,
        // so that each district's total is the length of its own list.
        std::vector<std::string> columns(model.months.begin(), model.months.end());
        if (over_period) columns.emplace_back();
        table.header.push_back(T("District", "District"));
        for (const std::string& month : model.months) table.header.push_back(periods::label(month, ctx.lang));
        if (over_period) table.header.push_back(T("Over the period", "Sur la p\u00e9riode"));
        table.header.push_back(T("Total", "Total"));
        std::vector<std::pair<int, const std::pair<std::string, base::OrderedMap<int>>*>> totals;
        for (const auto& district : counts) {
            int total = 0;
            for (const auto& [month, n] : district.second) total += n;
            totals.emplace_back(total, &district);
        }
        std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [total, district] : totals) {
            std::vector<std::string> row{district->first};
            for (const std::string& month : columns) {
                const int* n = district->second.find(month);
                row.push_back(formatting::num(n ? *n : 0));
            }
            row.push_back(formatting::num(total));
            table.rows.push_back(std::move(row));
        }
        table.caption = T("Data quality problems by district and month, " + label,
                          "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par district et par mois, " + label);
        return table;
    }

    for (const std::string& facility : folded_order(facilities))
        for (ProblemRow& row : facility_problem_rows(ctx, facility, past.of(facility), groups, wastage))
            table.rows.push_back(std::move(row.cells));
    table.header = {T("Health facility", "Formation sanitaire"), T("Month", "Mois"), T("Problem", "Probl\u00e8me"),
                    T("Figures", "Chiffres"), T("Correction", "Correction")};
    table.caption = T("Data quality problems by facility and month, " + label,
                      "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par formation et par mois, " + label);
    return table;
}

namespace {

// What the column of the whole period counts, when the table has one: each
// district's total is then the number of rows of its own list.
std::string over_period_sentence(const std::vector<std::string>& header) {
    if (std::find(header.begin(), header.end(), T("Over the period", "Sur la p\u00e9riode")) == header.end())
        return {};
    return T(" A problem of the whole period rather than of one month (doses given above doses used) is counted "
             "under \"Over the period\", so each district's total is the number of rows its own report lists.",
             " Un probl\u00e8me de toute la p\u00e9riode plut\u00f4t que d'un mois (doses administr\u00e9es "
             "sup\u00e9rieures aux doses utilis\u00e9es) est compt\u00e9 sous \"Sur la p\u00e9riode\" : le total "
             "de chaque district est le nombre de lignes de son propre rapport.");
}

}  // namespace

Lines problems_section(const report_context::Context& ctx, const Cache& parsed, std::string_view heading) {
    ProblemTable table = problem_table(ctx, parsed);
    Lines lines{"[[PAGE:PORTRAIT]]", "", std::string(heading), ""};
    const auto append_table = [&] {
        for (auto& line : formatting::table(table.header, table.rows, table.caption)) lines.push_back(std::move(line));
    };
    if (table.rows.empty()) {
        lines.push_back(T("No data quality problem was found in any facility or month.",
                          "Aucun probl\u00e8me de qualit\u00e9 des donn\u00e9es n'a \u00e9t\u00e9 trouv\u00e9, ni par "
                          "formation ni par mois."));
        lines.emplace_back();
        return lines;
    }
    if (is_region(ctx.scope)) {
        append_table();
        lines.push_back(T("Each count is one problem at one facility in one month. The facility, the figures and the "
                          "correction are listed in the district's own report.",
                          "Chaque nombre est un probl\u00e8me dans une formation pour un mois. La formation, les "
                          "chiffres et la correction figurent dans le rapport du district.") +
                        over_period_sentence(table.header));
        lines.emplace_back();
        return lines;
    }
    lines.push_back(T("Every problem the review found, at the facility and in the month it was entered, so the "
                      "facility can open the right register page. Facilities and months without a problem are not "
                      "listed.",
                      "Chaque probl\u00e8me trouv\u00e9 par la revue, dans la formation et le mois o\u00f9 il a "
                      "\u00e9t\u00e9 saisi, pour que la formation ouvre la bonne page du registre. Les formations et "
                      "les mois sans probl\u00e8me ne sont pas list\u00e9s."));
    lines.emplace_back();
    append_table();
    return lines;
}

}  // namespace corvane::legacy::epi_report::dq_ranking
