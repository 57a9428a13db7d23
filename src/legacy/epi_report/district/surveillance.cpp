// Sections 6 and 7: the surveillance and outbreak grids. Case-based
// surveillance and outbreaks are held outside DHIS2, so both grids are
// printed whole with dashes for the EPI Unit to fill: never zeros, which
// would read as no case notified.
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_sections3 {

using i18n::T;

namespace {

// A row: its name, then `cells` dashes.
std::vector<std::string> dash_row(std::string name, int cells) {
    // Brace initialisation makes a vector holding just the name, which stays at index 0 as the row
    // label when the row grows below.
    std::vector<std::string> row{std::move(name)};
    // The size is one more than `cells` because the name takes the first place:
    // `dash_row("Measles", 5)` gives six entries, the name and five dashes. `cells` must not be
    // negative, since the cast to an unsigned size would wrap.
    row.resize(static_cast<std::size_t>(cells) + 1, formatting::dash());
    return row;
}

}  // namespace

// Only the caption and the two year columns depend on the context; the rest is fixed text. No
// count is read from the model, so the grid has the same shape for a district and for the region.
Lines surveillance(const report_context::Context& ctx) {
    Lines lines{T("## 6. Epidemiological situation", "## 6. Situation \u00e9pid\u00e9miologique"), "",
                T("Case-based surveillance for acute flaccid paralysis, measles, yellow fever and neonatal tetanus is "
                  "held in the national surveillance system, which is separate from DHIS2. None of the figures below "
                  "can be computed from the monthly activity report this tool extracts, so the grid is left blank "
                  "rather than filled with zeros, which would read as no cases notified.",
                  "La surveillance cas par cas de la paralysie flasque aigu\u00eb, de la rougeole, de la fi\u00e8vre "
                  "jaune et du t\u00e9tanos n\u00e9onatal est tenue dans le syst\u00e8me national de surveillance, "
                  "distinct de DHIS2. Aucun des chiffres ci-dessous ne peut \u00eatre calcul\u00e9 \u00e0 partir du "
                  "rapport mensuel d'activit\u00e9s extrait par cet outil ; la grille est donc laiss\u00e9e vide "
                  "plut\u00f4t que remplie de z\u00e9ros, qui se liraient comme une absence de cas notifi\u00e9s."),
                ""};
    // The year stays as text for the header and is turned into a number just to step back by one:
    // "2024" gives "2023". `std::stoi` throws when the text does not begin with a number, so the
    // period must yield a numeric year.
    const std::string year = periods::year_of(ctx.period);
    const std::string previous = std::to_string(std::stoi(year) - 1);
    // Six headers, one for the disease and five for the figures. The count passed to `dash_row`
    // below must stay one less than this list, or the rows and the header row no longer line up.
    const std::vector<std::string> headers{T("Disease", "Maladie"),
                                           T("Cases " + previous, "Cas " + previous),
                                           T("Cases " + year, "Cas " + year),
                                           T("Investigated within 48h", "Investigu\u00e9s sous 48h"),
                                           T("Adequate samples", "\u00c9chantillons ad\u00e9quats"),
                                           T("Confirmed", "Confirm\u00e9s")};
    // Each row passes 5 to match the five figure columns. Adding or removing a disease also
    // changes the section's length, which the header file states as fourteen lines.
    const std::vector<std::vector<std::string>> rows{
        dash_row(T("Acute flaccid paralysis", "Paralysie flasque aigu\u00eb"), 5),
        dash_row(T("Measles", "Rougeole"), 5),
        dash_row(T("Yellow fever", "Fi\u00e8vre jaune"), 5),
        dash_row(T("Neonatal tetanus", "T\u00e9tanos n\u00e9onatal"), 5),
    };
    detail::append(lines, formatting::table(headers, rows,
                                         T("Target disease surveillance, " + ctx.period_label(),
                                           "Surveillance des maladies cibles, " + ctx.period_label())));
    // The request to the EPI Unit comes after the grid and names the two sources to fill it from;
    // `paragraph` adds the empty line that ends the section.
    detail::paragraph(lines, formatting::for_the_unit(
        "complete the surveillance grid from the surveillance system and the laboratory results register",
        "compl\u00e9ter la grille de surveillance \u00e0 partir du syst\u00e8me de surveillance et du registre des "
        "r\u00e9sultats de laboratoire"));
    return lines;
}

// Built in the same order as section 6: heading, explanation, dash grid, then the request to the
// EPI Unit. The context supplies nothing but the period label of the caption.
Lines outbreak(const report_context::Context& ctx) {
    Lines lines{T("## 7. Outbreak response", "## 7. Riposte aux \u00e9pid\u00e9mies"), "",
                T("Outbreaks and the response to them are not recorded in the monthly activity report, so nothing "
                  "here can be computed from the extract.",
                  "Les \u00e9pid\u00e9mies et les ripostes qui leur sont apport\u00e9es ne figurent pas dans le "
                  "rapport mensuel d'activit\u00e9s ; rien ici ne peut \u00eatre calcul\u00e9 \u00e0 partir de "
                  "l'extraction."),
                ""};
    const std::vector<std::string> headers{T("Event", "\u00c9v\u00e9nement"),
                                           T("Date notified", "Date de notification"), T("Response", "Riposte"),
                                           T("Outcome", "R\u00e9sultat")};
    // All four cells are dashes, the event included, because no outbreak is known by name here;
    // that is why `dash_row`, which needs a label, is not used. The 4 must equal the number of
    // headers above.
    std::vector<std::string> row(4, formatting::dash());
    // The single row is wrapped in braces because the table takes a list of rows. One row marks
    // the place to write in and does not mean that one outbreak took place.
    detail::append(lines, formatting::table(headers, {row},
                                         T("Outbreaks and response, " + ctx.period_label(),
                                           "\u00c9pid\u00e9mies et riposte, " + ctx.period_label())));
    // The unit is also asked to state that there was none, because a grid left as dashes cannot
    // tell "no outbreak" from "not filled in".
    detail::paragraph(lines, formatting::for_the_unit(
        "record any outbreak notified in this period and the response mounted, or state that none was notified",
        "consigner toute \u00e9pid\u00e9mie notifi\u00e9e sur la p\u00e9riode et la riposte men\u00e9e, ou indiquer "
        "qu'aucune ne l'a \u00e9t\u00e9"));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections3
