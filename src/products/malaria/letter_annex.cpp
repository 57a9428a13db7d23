// The annex: the surveillance scorecard in the layout of the DHIS2 screen,
// unranked, all eight columns.
#include <algorithm>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// The order here is the order of the grid, since annex_grid() walks this list once for the headers
// and once per row for the cells. An empty first field marks a column with no stored value behind
// it: its header still prints and its cells stay blank. The second field picks the colour rule in
// bands::score_cell() and is separate from the first, so mortality has a value but takes the
// "plain" rule.
const std::vector<ScoreColumn> ANNEX_COLUMNS{
    {"completeness", "reporting", "MAR overall completeness", "Compl\u00E9tude globale du RMA"},
    {"promptness", "reporting", "MAR overall promptness", "Promptitude globale du RMA"},
    {"positivity", "positivity", "Malaria positivity rate", "Taux de positivit\u00E9"},
    {"", "plain", "Malaria incidence rate (per 1,000 inhabitants)", "Incidence (pour 1 000 habitants)"},
    {"morbidity", "morbidity", "Malaria proportional morbidity", "Morbidit\u00E9 proportionnelle"},
    {"", "plain", "Malaria deaths per 100,000 inhabitants", "D\u00E9c\u00E8s pour 100 000 habitants"},
    {"mortality", "plain", "Malaria proportional mortality", "Mortalit\u00E9 proportionnelle"},
    {"severe", "severe", "Malaria proportion of severe cases", "Proportion de cas graves"},
};

void Letter::annex_grid(const std::vector<ScoreRow>& given, const std::string& when, const std::string& caption) {
    // Sorting works on the vector score_rows() returns, so the caller's rows keep their order.
    std::vector<ScoreRow> rows = score_rows(given);
    // Names compare casefolded, so capitals do not split the list. The sort is stable: names equal
    // but for case stay in the order score_rows() gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const ScoreRow& a, const ScoreRow& b) {
        return base::casefold(a.name) < base::casefold(b.name);
    });
    std::vector<word::GridRow> body;
    for (const ScoreRow& row : rows) {
        std::vector<word::Cell> cells;
        for (const ScoreColumn& c : ANNEX_COLUMNS) {
            // row.column() is called only for a column that has a field name. The test below is
            // for presence, not size, so a computed 0 prints as a value and only a missing one
            // leaves the cell empty.
            const Number v = c.attr.empty() ? std::nullopt : row.column(c.attr);
            auto [fill, ink] = bands::score_cell(c.kind, v);
            cells.emplace_back(v ? score_text(v) : std::string(), fill, ink);
        }
        body.emplace_back(row.name, std::move(cells));
    }
    std::vector<std::string> header;
    for (const ScoreColumn& c : ANNEX_COLUMNS) header.push_back(T(c.en, c.fr));
    std::vector<double> widths{46};
    // The name column takes 46 and the others share the rest equally, so the widths add up to
    // TEXT_W however many columns the list holds.
    for (std::size_t k = 0; k < ANNEX_COLUMNS.size(); ++k)
        widths.push_back((word::TEXT_W - 46) / static_cast<double>(ANNEX_COLUMNS.size()));
    word::GridOptions o;
    o.style = "scorecard";
    o.size = 7;
    // Paired by position with bands::SCORE_LEGEND in the loop below: the order must match, and
    // there must be at least as many headings as legend entries.
    const char* headings[][2] = {{"Reporting", "Rapportage"},
                                 {"Positivity", "Positivit\u00E9"},
                                 {"Morbidity and severe share", "Morbidit\u00E9 et part des graves"}};
    for (std::size_t i = 0; i < bands::SCORE_LEGEND.size(); ++i)
        o.legend.emplace_back(T(headings[i][0], headings[i][1]), bands::SCORE_LEGEND[i].second);
    // unit_label belongs to the shared writer and outlives this grid, so the old label is put back
    // once the grid is written. Otherwise later grids would carry the annex's label.
    const std::string saved = w.unit_label;
    w.unit_label = T("Organisation unit / Data", "Unit\u00E9 d'organisation / Donn\u00E9e");
    w.grid(caption, {when, ""}, std::nullopt, header, body, std::nullopt, widths, o);
    w.unit_label = saved;
}

void Letter::annex() {
    // Leaves before the page break and the heading, so a review without scorecard rows gets no
    // empty annex page.
    if (r.previous_rows.empty() && r.trailing_rows.empty()) return;
    w.page_break();
    w.h1(T("Annex. VURU surveillance scorecard", "Annexe. Carte de score de surveillance du VURU"));
    w.para(T("The scorecard in the layout of the DHIS2 screen (\"VURU_Carte de score Surveillance\"), all eight columns, "
             "computed from the stored lines. Incidence and deaths per 100,000 stay blank: they need the catchment "
             "population, which is not in the store.",
             "La carte de score dans la pr\u00E9sentation de l'\u00E9cran DHIS2 (\u00AB VURU_Carte de score Surveillance "
             "\u00BB), les huit colonnes, calcul\u00E9e \u00E0 partir des lignes enregistr\u00E9es. L'incidence et les "
             "d\u00E9c\u00E8s pour 100 000 restent vides : ils demandent la population de l'aire, absente de la base."));
    auto caption = [](const std::string& when) {
        return T("VURU surveillance scorecard as computed from DHIS2 lines, " + when,
                 "Carte de score de surveillance du VURU calcul\u00E9e \u00E0 partir des lignes DHIS2, " + when);
    };
    // A review of several months shows its own window first, then the one before it. An empty
    // window is skipped. The break comes only before a second grid, so the first one printed,
    // whichever it is, follows the introduction on the same page.
    if (r.months.size() > 1) {
        bool first = true;
        const std::pair<const std::vector<ScoreRow>*, std::string> windows[] = {
            {&r.trailing_rows, month}, {&r.previous_rows, span(r.previous_months)}};
        for (const auto& [rows, when] : windows) {
            if (rows->empty()) continue;
            if (!first) w.page_break();
            first = false;
            annex_grid(*rows, when, caption(when));
        }
        return;
    }
    if (!r.previous_rows.empty()) {
        const std::string when = span(r.previous_months);
        annex_grid(r.previous_rows, when, caption(when));
    }
    // In a one-month review a trailing window of a single month is left out; it is shown only when
    // it spans more months than that.
    if (!r.trailing_rows.empty() && r.trailing_months.size() > 1) {
        const std::string when = span(r.trailing_months);
        w.page_break();
        annex_grid(r.trailing_rows, when,
                   T("VURU surveillance scorecard as computed from DHIS2 lines, last three months (" + when + ")",
                     "Carte de score de surveillance du VURU calcul\u00E9e \u00E0 partir des lignes DHIS2, trois "
                     "derniers mois (" + when + ")"));
    }
}

}  // namespace corvane::products::malaria::document
