// Section 7 (vaccine stock, cold chain and logistics) and section 8
// (communication and social mobilisation) of the regional report. The
// district stock, the cold-chain totals, the district temperatures and the
// communication activities come from the extract; every register grid is
// printed for the EPI Unit.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

using GridRows = std::vector<std::vector<std::string>>;

// An English and a French text kept side by side, so that tables built once can hold both and the
// wording is chosen when a grid is printed. The views own nothing: they must point at string
// literals or other text that outlives the table.
struct Bilingual {
    std::string_view en;
    std::string_view fr;
};

// The label is what the reader sees and the key is what the stock records are searched by. They
// differ for some vaccines: PCV13 is looked up as PCV, and VAP as Malaria.
struct StockColumn {
    std::string_view label;
    std::string_view key;
};

// The order here is the order of the depot rows and of the district stock columns, and the keys
// also tell the stock findings which vaccines have a column. When adding a vaccine, raise the
// array size with it: too small a size does not compile, but too large a one compiles and leaves
// an entry with an empty label and key.
constexpr std::array<StockColumn, 11> LOGISTICS_VACCINES{{
    {"BCG", "BCG"},
    {"OPV", "OPV"},
    {"Penta", "Penta"},
    {"PCV13", "PCV"},
    {"Rota", "Rota"},
    {"MR", "MR"},
    {"YF", "YF"},
    {"IPV", "IPV"},
    {"HPV", "HPV"},
    {"VAP", "Malaria"},
    {"Td", "Td"},
}};

// The columns leave out the district column, which the printing loop puts in front of them, so a
// grid with five columns prints six cells in each row.
struct RegisterGrid {
    Bilingual caption;
    std::vector<Bilingual> columns;
};

// The grids are built on the first call and kept for the life of the program, which is why a
// reference can be returned. The five status columns are declared first because the refrigerator
// and deep freezer grids each take a copy of them. The order of the list is the order of printing.
const std::vector<RegisterGrid>& register_grids() {
    static const std::vector<Bilingual> status{{"Functional", "Fonctionnels"},
                                               {"Needs repair", "\u00c0 r\u00e9parer"},
                                               {"Broken down", "En panne"},
                                               {"Not deployed", "Non d\u00e9ploy\u00e9s"},
                                               {"Total", "Total"}};
    static const std::vector<RegisterGrid> grids{
        {{"Cold-chain equipment by energy source", "\u00c9quipements par source d'\u00e9nergie"},
         {{"Electric", "\u00c9lectrique"},
          {"Solar", "Solaire"},
          {"Gas", "Gaz"},
          {"Petroleum", "P\u00e9trole"},
          {"Unspecified", "Non indiqu\u00e9"},
          {"Total", "Total"}}},
        {{"Operating status of refrigerators", "\u00c9tat de fonctionnement des r\u00e9frig\u00e9rateurs"}, status},
        {{"Operating status of deep freezers", "\u00c9tat de fonctionnement des cong\u00e9lateurs"}, status},
        {{"Rolling stock by district", "Mat\u00e9riel roulant par district"},
         {{"Motorcycles", "Motos"},
          {"Vehicles", "V\u00e9hicules"},
          {"Refrigerated vehicles", "V\u00e9hicules frigorifiques"},
          {"Functional", "Fonctionnels"},
          {"Total", "Total"}}},
        {{"Generator sets by district", "Groupes \u00e9lectrog\u00e8nes par district"},
         {{"Number", "Nombre"},
          {"Functional", "Fonctionnels"},
          {"Needs repair", "\u00c0 r\u00e9parer"},
          {"Brand/model", "Marque/mod\u00e8le"},
          {"Serial number", "Num\u00e9ro de s\u00e9rie"}}},
    };
    return grids;
}

// Keeps the order of the input, so each header stays above the cells pushed in that order. It is
// called each time a grid is printed, so the static tables never hold text in one chosen language.
std::vector<std::string> translated(const std::vector<Bilingual>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const auto& text : texts) out.push_back(T(text.en, text.fr));
    return out;
}

// The temperature grid's columns the monthly report carries per district
// (the readings' lowest and highest, the alarm counts), then the excursions
// it does not carry.
constexpr std::array<std::pair<std::string_view, Bilingual>, 4> TEMPERATURE_COLUMNS{{
    {"temp_min", {"Minimum", "Minimum"}},
    {"temp_max", {"Maximum", "Maximum"}},
    {"alarms_low", {"Low alarms", "Alarmes basses"}},
    {"alarms_high", {"High alarms", "Alarmes hautes"}},
}};

// The district's name followed by `columns` dashes.
std::vector<std::string> dashed_row(const std::string& district, std::size_t columns) {
    std::vector<std::string> row{district};
    // Inserts the given number of dashes after the name, so the row has one cell more than that
    // number. The number has to match the headers after the first one.
    row.insert(row.end(), columns, formatting::dash());
    return row;
}

// Takes the grid by value so that its lines can be moved rather than copied. The notes under the
// tables pass through here as well, since they too are lists of lines.
void add_grid(Lines& lines, Lines grid) { epi_sections3::detail::append(lines, std::move(grid)); }

// The regional total column is the export's (each district's count read
// from one form, equipment at each unit's last report); the other columns
// are the EPI Unit's to complete.
std::string cold_chain_source(const Context& ctx) {
    return T("Regional total: " + epi_sections3::cold_chain_source_text(ctx) +
                 " (each district's count from one form); other columns: not in the DHIS2 export, completed by the "
                 "EPI Unit from its own records",
             "Total r\u00e9gional : " + epi_sections3::cold_chain_source_text(ctx) +
                 " (chaque district compt\u00e9 sur un seul formulaire) ; autres colonnes : absentes de "
                 "l'extraction DHIS2, \u00e0 compl\u00e9ter par le Service PEV \u00e0 partir de ses propres "
                 "registres");
}

// The empty line closes the note's paragraph, so the next table or heading does not run into it.
void add_unit_note(Lines& lines, std::string_view text, std::string_view french) {
    lines.push_back(_unit(text, french));
    lines.emplace_back();
}

}  // namespace

// Builds the section from top to bottom, mixing tables filled from the model with tables left as
// dashes or blanks for hand completion. The wide tables sit between a landscape marker and the
// portrait marker on the last line. An early return between the two would leave the landscape
// marker without its counterpart and affect the sections joined after this one.
Lines _logistics(const Context& ctx) {
    const epi_data::Model& model = ctx.model;
    const std::vector<std::string> districts = _districts(ctx);
    Lines lines{T("## 7. Vaccine, cold-chain and logistics management",
                  "## 7. Gestion des vaccins, cha\u00eene du froid et logistique"),
                ""};
    epi_sections3::detail::paragraph(
        lines, T("The monthly report carries a stock section, and the district stock levels below are taken from it. "
                 "The regional depot ledger and the equipment registers are not in the extract, so those grids are "
                 "retained for completion.",
                 "Le rapport mensuel comporte une section stocks, dont sont issus les niveaux par district ci-dessous. "
                 "Le registre du d\u00e9p\u00f4t r\u00e9gional et les registres d'\u00e9quipement ne figurent pas "
                 "dans l'extraction : ces grilles sont conserv\u00e9es pour compl\u00e9tion."));

    // The depot ledger is not in the extract, so each vaccine gets its label and three dashes, one
    // for each header after "Vaccine".
    GridRows depot;
    for (const auto& vaccine : LOGISTICS_VACCINES) depot.push_back(dashed_row(std::string(vaccine.label), 3));
    add_grid(lines, formatting::table({T("Vaccine", "Vaccin"), T("Remaining stock", "Stock restant"),
                                       T("Weeks remaining", "Semaines restantes"), T("Status", "Statut")},
                                      depot, T("Regional depot vaccine stock", "Stock vaccinal du d\u00e9p\u00f4t r\u00e9gional"),
                                      narrative::src_unit()));
    lines.emplace_back("[[PAGE:LANDSCAPE]]");
    lines.emplace_back();

    // District names are looked up as written: a district the model spells
    // otherwise shows dashes and carries no stock-out days.
    std::vector<std::string> stock_headers{"District"};
    GridRows stock_rows;
    // Holds the stock-out days of the districts that have some, gathered while the rows are built
    // and handed to the stock findings after the table.
    base::OrderedMap<double> by_district;
    for (const auto& vaccine : LOGISTICS_VACCINES) stock_headers.emplace_back(vaccine.label);
    for (const auto& district : districts) {
        // A null record means the model has no stock under this exact name. The row is still
        // printed, so the table shows the same districts as the list it is built from.
        const epi_data::Stock* record = model.district_stock.find(district);
        std::vector<std::string> row{district};
        for (const auto& vaccine : LOGISTICS_VACCINES) {
            // The bucket is null when the district has no record or the record lacks this vaccine.
            // The tests then run from doubt to value to nothing: a doubtful cell is marked even if
            // it has a closing balance, a closing balance is printed next, and a dash is left for
            // the rest. The first test does not depend on the bucket, so a cell can be marked
            // without one. Testing the closing first would print a doubtful balance as if it were
            // a stock.
            const epi_data::StockBucket* bucket = record ? record->find(vaccine.key) : nullptr;
            // A closing that adds a facility's month below zero is not a stock,
            // nor is one whose card holds another cell below zero or of no number.
            if (epi_reference_tables::holds_stock_cell_to_validate(model, district, vaccine.key, true) ||
                (bucket && !bucket->months_below_zero.empty()))
                row.push_back(formatting::to_validate_cell());
            else row.push_back(bucket && bucket->closing ? formatting::stock_cell(bucket->closing) : formatting::dash());
        }
        stock_rows.push_back(std::move(row));
        // Zero days are not stored, so a district without a record and one without any stock-out
        // are both left out of the map.
        if (const double days = record ? findings::stockout_days(*record) : 0.0; days != 0.0)
            by_district.set(district, days);
    }
    // The rows are passed without being moved because the note on cells to validate is built from
    // the same rows a few lines below.
    add_grid(lines, formatting::table(stock_headers, stock_rows,
                                      T("Vaccine stock levels in health districts", "Niveaux de stock dans les districts"),
                                      narrative::src_dhis2(ctx)));
    add_grid(lines, narrative::note("Closing balance at the end of the period, summed over the facilities of each "
                                    "district.",
                                    "Solde de cl\u00f4ture en fin de p\u00e9riode, cumul\u00e9 sur les formations de "
                                    "chaque district."));
    add_grid(lines, narrative::to_validate_note(stock_rows));
    // These notes follow the table they qualify: first the stock and the levels that were left
    // out, then the districts with figures below zero. Keep them ahead of the findings, so that
    // the reader meets the limits before the totals.
    add_grid(lines, findings::stock_left_out(model.stock_left_out, true));
    add_grid(lines, findings::levels_left_out(model.opening_left_out, model.closing_left_out, true));
    add_grid(lines, findings::below_zero_districts(model.district_stock));
    // Every vaccine the region holds counts in the totals; the ones without
    // a column above are said apart, so the totals and the table agree.
    std::vector<std::string> shown;
    // The keys go in rather than the labels, as the records are searched by key. With labels, VAP
    // would not match Malaria and a vaccine that has a column would be reported as lacking one.
    for (const auto& vaccine : LOGISTICS_VACCINES) shown.emplace_back(vaccine.key);
    // Needs the loop over the districts to be finished, since it receives the stock-out days
    // collected there. The period's number of months goes in beside the regional stocks.
    add_grid(lines, findings::stock(model.stocks, ctx.month_count(), by_district, shown));
    add_unit_note(lines, "complete the regional depot ledger, which the monthly report does not carry",
                  "compl\u00e9ter le registre du d\u00e9p\u00f4t r\u00e9gional, que le rapport mensuel ne porte pas");

    // Each row is the indicator, its regional total and five dashes, seven cells for the seven
    // headers below. Adding a header means raising the number of dashes too.
    GridRows cold_rows;
    for (const auto& row : epi_sections3::COLD_CHAIN_ROWS) {
        std::vector<std::string> cells{T(row.en, row.fr), epi_sections3::cold_chain_cell(model, row.key)};
        cells.insert(cells.end(), 5, formatting::dash());
        cold_rows.push_back(std::move(cells));
    }
    add_grid(lines, formatting::table(translated({{"Indicator", "Indicateur"},
                                                  {"Regional total", "Total r\u00e9gional"},
                                                  {"Region", "R\u00e9gion"},
                                                  {"Districts", "Districts"},
                                                  {"Health facilities", "Formations sanitaires"},
                                                  {"Functional", "Fonctionnel"},
                                                  {"Non-functional", "Non fonctionnel"}}),
                                      cold_rows,
                                      T("General status of cold-chain equipment",
                                        "\u00c9tat g\u00e9n\u00e9ral de la cha\u00eene du froid"),
                                      cold_chain_source(ctx)));
    // The note appears only when the model's figures call for it. Its text arrives as one finished
    // string, so the same string fills both language arguments.
    if (epi_sections3::functional_past_approved(model)) {
        const std::string text = epi_sections3::functional_past_approved_text(model);
        add_grid(lines, narrative::note(text, text));
    }

    // One empty register per entry, with a row of dashes for each district. Headers and rows both
    // take their width from the entry's columns, so a column added to a register needs no change
    // here: the energy grid's six columns give seven headers and seven cells.
    for (const RegisterGrid& grid : register_grids()) {
        std::vector<std::string> headers{"District"};
        for (auto& header : translated(grid.columns)) headers.push_back(std::move(header));
        GridRows rows;
        for (const auto& district : districts) rows.push_back(dashed_row(district, grid.columns.size()));
        add_grid(lines, formatting::table(headers, rows, T(grid.caption.en, grid.caption.fr), narrative::src_unit()));
    }
    // District names looked up as written, as the stock grid's.
    std::vector<std::string> temperature_headers{"District"};
    // The headers and the cells below are both driven by this one array, so they stay in step.
    // With the district in front and the excursions behind, a row has six cells.
    for (const auto& [key, column] : TEMPERATURE_COLUMNS) temperature_headers.push_back(T(column.en, column.fr));
    // The word is the same in English and French, so it is added without a pair of texts. It has
    // to come last because the export holds no such figure and the rows end with a dash for it.
    temperature_headers.push_back("Excursions");
    GridRows temperature_rows;
    for (const auto& district : districts) {
        // A null result leaves dashes in all the measured columns. A district that is found but
        // lacks one reading gets a dash for that reading alone, so an absent figure is not shown
        // as 0.
        const base::OrderedMap<double>* held = model.district_cold_chain.find(district);
        std::vector<std::string> row{district};
        for (const auto& [key, column] : TEMPERATURE_COLUMNS) {
            const double* value = held ? held->find(key) : nullptr;
            if (!value) row.push_back(formatting::dash());
            // A reading no cold chain can record reads "to validate".
            else if (key == "temp_min" || key == "temp_max") row.push_back(formatting::temperature_cell(*value));
            else row.push_back(formatting::num(*value));
        }
        // Fills the excursions column, which is left for the EPI Unit to complete, as the source
        // line under the table says.
        row.push_back(formatting::dash());
        temperature_rows.push_back(std::move(row));
    }
    add_grid(lines, formatting::table(temperature_headers, temperature_rows,
                                      T("Temperature monitoring by district", "Suivi des temp\u00e9ratures par district"),
                                      T(narrative::src_dhis2(ctx) + "; excursions: not in the DHIS2 export, completed by "
                                                                    "the EPI Unit from its own records",
                                        narrative::src_dhis2(ctx) + " ; excursions : absentes de l'extraction DHIS2, "
                                                                    "\u00e0 compl\u00e9ter par le Service PEV \u00e0 "
                                                                    "partir de ses propres registres")));
    // The note is drawn from the finished rows, so it must stay after the loop, and the rows must
    // not be moved into the table above. An empty note adds nothing, not even a blank line;
    // otherwise the note is followed by one.
    if (std::string note = formatting::temperature_to_validate_note(temperature_rows); !note.empty())
        add_grid(lines, {std::move(note), std::string()});
    // The 3 given to _blank matches the three headers, as the 4 in the next table matches its
    // four. Change them together.
    add_grid(lines, formatting::table(translated({{"Equipment", "\u00c9quipement"},
                                                  {"Problem", "Probl\u00e8me"},
                                                  {"Intervention", "Intervention"}}),
                                      _blank(6, 3), T("Logistics challenges and solutions", "D\u00e9fis logistiques et solutions"),
                                      narrative::src_unit()));
    add_grid(lines, formatting::table(translated({{"Problem", "Probl\u00e8me"},
                                                  {"Action", "Action"},
                                                  {"Responsible", "Responsable"},
                                                  {"Deadline", "\u00c9ch\u00e9ance"}}),
                                      _blank(6, 4),
                                      T("Recommendations for logistics activities",
                                        "Recommandations pour les activit\u00e9s logistiques"),
                                      narrative::src_unit()));
    add_unit_note(lines,
                  "complete the equipment and fleet grids, the temperature excursions, and the challenge and "
                  "recommendation grids from validated logistics records",
                  "compl\u00e9ter les grilles des \u00e9quipements et du parc roulant, les d\u00e9passements de "
                  "temp\u00e9rature, et les grilles des difficult\u00e9s et des recommandations \u00e0 partir des "
                  "registres logistiques valid\u00e9s");
    // Closes the landscape part opened after the depot table, so that the communication section
    // starts on portrait pages.
    lines.emplace_back("[[PAGE:PORTRAIT]]");
    return lines;
}

// All four tables of this section have the same shape, a row per district and a regional row at
// the end, so the local helpers build them and the calls differ only in headers, caption and where
// the figures come from. The helpers capture local variables by reference and must not be kept
// beyond this function.
Lines _communication(const Context& ctx) {
    const epi_data::Model& model = ctx.model;
    const std::vector<std::string> districts = _districts(ctx);
    const std::string source = narrative::src_both(ctx);
    const std::string total_label = T("Regional total", "Total r\u00e9gional");
    Lines lines{T("## 8. Communication and social mobilisation", "## 8. Communication et mobilisation sociale"), ""};

    // Each district's row is its own figures in the monthly report, as its
    // own report gives them (district names looked up as written); the
    // total row is the region's.
    const auto row_of = [](const std::string& label, const ActivityTriple& figures) {
        return std::vector<std::string>{label, formatting::num(figures.planned), formatting::num(figures.done),
                                        formatting::rate_cell(figures.rate)};
    };
    // Calls district_of once per district, in list order, then adds the regional figures as given.
    // The last row is not the sum of the rows above: when a district's name is not found in the
    // model its row holds no figures, while the region's total is unaffected. The std::function
    // parameter lets callers pass lambdas with different captures.
    const auto grid_of = [&](const std::vector<std::string>& headers,
                             const std::function<ActivityTriple(const std::string&)>& district_of,
                             const ActivityTriple& region, const std::string& caption) {
        GridRows rows;
        for (const auto& district : districts) rows.push_back(row_of(district, district_of(district)));
        rows.push_back(row_of(total_label, region));
        add_grid(lines, formatting::table(headers, rows, caption, source));
    };

    // Four headers for the four cells row_of makes. The three activity tables share them; the
    // table on children lost to follow-up has its own wording but must also keep to four.
    const std::vector<std::string> activity_headers = translated({{"District", "District"},
                                                                  {"Planned", "Planifi\u00e9"},
                                                                  {"Completed", "R\u00e9alis\u00e9"},
                                                                  {"Achievement", "R\u00e9alisation"}});
    // The key selects the activity in both the district and the regional figures, and the order of
    // the entries is the order of the tables.
    static constexpr std::array<std::pair<std::string_view, Bilingual>, 3> activity_grids{{
        {"talks_fixed", {"Educational talks during fixed sessions", "Causeries lors des s\u00e9ances fixes"}},
        {"talks_outreach",
         {"Educational talks during outreach/mobile sessions",
          "Causeries lors des strat\u00e9gies avanc\u00e9es/mobiles"}},
        {"advocacy_meetings", {"Advocacy meetings", "R\u00e9unions de plaidoyer"}},
    }};
    for (const auto& [key, caption] : activity_grids) {
        // A district without activities gets an empty triple, so it keeps its row in the table.
        // The key is copied into the lambda and the model is taken by reference, which holds
        // because grid_of uses the lambda at once and does not store it.
        const auto district_of = [&model, key](const std::string& district) {
            const epi_data::Activities* held = model.district_activities.find(district);
            return held ? _activity(*held, key) : ActivityTriple{};
        };
        grid_of(activity_headers, district_of, _activity(model.activities, key), T(caption.en, caption.fr));
    }

    // Turns one set of defaulter figures into the triple the table prints. It takes a pointer so
    // that a district missing from the model can be passed as null; its figures are then absent
    // rather than 0, which would read as a district with no children to trace.
    const auto traced = [](const base::OrderedMap<double>* defaulters) {
        const auto figure = [defaulters](std::string_view key) -> Value {
            const double* held = defaulters ? defaulters->find(key) : nullptr;
            return held ? Value(*held) : std::nullopt;
        };
        ActivityTriple out{figure("lost_0_11_planned"), figure("found_0_11_done"), std::nullopt};
        // The rate is worked out here from the two counts, with the children found as the
        // numerator and those to trace as the denominator. Both counts must be set before this
        // line.
        out.rate = formatting::coverage(out.done, out.planned);
        return out;
    };
    // The regional row uses the same lambda on the model's own totals, passed by address, so
    // district and region rates are computed in the same way.
    grid_of(translated({{"District", "District"},
                        {"Children 0-11 months to trace", "Enfants de 0-11 mois \u00e0 rechercher"},
                        {"Found and vaccinated", "Retrouv\u00e9s et vaccin\u00e9s"},
                        {"Achievement", "R\u00e9alisation"}}),
            [&](const std::string& district) { return traced(model.district_defaulters.find(district)); },
            traced(&model.defaulters),
            T("Children lost to follow-up and found", "Enfants perdus de vue et retrouv\u00e9s"));

    add_unit_note(lines,
                  "complete from local activity registers the district rows DHIS2 does not hold; every figure "
                  "shown is from DHIS2",
                  "compl\u00e9ter \u00e0 partir des registres d'activit\u00e9s locaux les lignes de district que "
                  "DHIS2 ne porte pas ; tous les chiffres affich\u00e9s proviennent de DHIS2");
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_regional
