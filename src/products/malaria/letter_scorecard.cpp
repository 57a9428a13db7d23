// Section 3: the surveillance scorecard as ranked tables, by month or by
// period, with the key observations under each table.
#include <algorithm>
#include <map>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// Turns score rows into the ranked tables of section 3, with their source lines and observations.
// surveillance writes the introduction, the box of indicators not computed and the area rates,
// then hands a review of several months to period_scorecards or writes the tables of a single
// month itself. Both go through score_table, which lets score_rows merge facilities into districts
// for a regional letter, then picks columns, ranks, colours and lays out. Output is appended to
// the shared writer w, so the order of calls is the order on the page. SCORE_COLUMNS fixes the
// possible columns and their order.
const std::vector<ScoreColumn> SCORE_COLUMNS{
    {"completeness", "reporting", "MAR completeness", "Compl\u00E9tude RMA"},
    {"promptness", "reporting", "MAR promptness", "Promptitude RMA"},
    {"positivity", "positivity", "Positivity rate", "Taux de positivit\u00E9"},
    {"morbidity", "morbidity", "Proportional morbidity", "Morbidit\u00E9 proportionnelle"},
    {"mortality", "plain", "Proportional mortality", "Mortalit\u00E9 proportionnelle"},
    {"severe", "severe", "Severe cases", "Cas graves"},
};

// Describes in words what engine::rank_key is used for below, so the two must change together. By
// this wording, completeness 100, promptness 80 and positivity 40 give (100 + 80 + 60) / 3 = 80;
// with positivity blank the same row falls to (100 + 80 + 0) / 3 = 60.
const std::pair<std::string_view, std::string_view> RANK_NOTE{
    "Ranked best first on every column of the table, each out of 100 and averaged: completeness and promptness as "
    "they are, each rate as 100 minus the rate (lower is better, as the scorecard's colours read it). A blank or an "
    "impossible value counts 0. Facilities with the same average share a rank.",
    "Classement du meilleur au moins bon sur toutes les colonnes du tableau, chacune sur 100, en moyenne : la "
    "compl\u00E9tude et la promptitude telles quelles, chaque taux comme 100 moins le taux (plus bas est meilleur, "
    "comme le lisent les couleurs de la carte de score). Un vide ou une valeur impossible compte 0. Les formations de "
    "m\u00EAme moyenne partagent un rang.",
};

namespace {

std::string rank_note() { return T(RANK_NOTE.first, RANK_NOTE.second); }

}  // namespace

// A facility letter gets its rows back as a copy. A regional letter gets one combined row per
// district, so the later steps of score_table rank districts with the same code that ranks
// facilities.
std::vector<ScoreRow> Letter::score_rows(const std::vector<ScoreRow>& rows) const {
    if (!r.regional()) return rows;
    // By district name, code point by code point; no district is "".
    std::map<std::string, std::vector<ScoreRow>> groups;
    // Rows keep their given order inside a group, and the map then yields the groups in sorted
    // order, which is the order that ties in the ranking fall back on.
    for (const ScoreRow& row : rows) groups[row.district.value_or("")].push_back(row);
    std::vector<ScoreRow> out;
    for (const auto& [district, group] : groups) out.push_back(engine::combine_rows(district, group));
    return out;
}

// Writes one ranked table and its source line, or nothing at all. The caller writes the heading
// before and the observations after, from the same facility rows it passes here.
void Letter::score_table(const std::string& caption, const std::vector<ScoreRow>& given, const std::string& source) {
    // This vector must outlive the body of the function unchanged: keyed below holds pointers to
    // its elements.
    const std::vector<ScoreRow> rows = score_rows(given);
    std::vector<const ScoreColumn*> columns;
    std::vector<std::string> attrs;
    // A column is kept as soon as one row has a value for it, so a column blank on all rows takes
    // no room. The test runs on the combined rows, after districts are merged. attrs stays
    // parallel to columns and is what the ranking averages over, so a dropped column does not pull
    // the averages down.
    for (const ScoreColumn& c : SCORE_COLUMNS)
        if (std::any_of(rows.begin(), rows.end(), [&](const ScoreRow& row) { return row.column(c.attr).has_value(); })) {
            columns.push_back(&c);
            attrs.emplace_back(c.attr);
        }
    // No column to show: neither table nor source line.
    if (columns.empty()) return;
    // At least 1 from here on, which keeps the division by n in the widths sound.
    const std::size_t n = columns.size();

    // The sort key is computed once per row and paired with a pointer, so sorting moves light
    // pairs and not whole rows.
    std::vector<std::pair<engine::SortKey, const ScoreRow*>> keyed;
    for (const ScoreRow& row : rows) keyed.emplace_back(engine::score_order(row, attrs), &row);
    // The sort is stable, so rows with equal keys stay in the order score_rows gave them and the
    // table comes out the same on each run.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::optional<double>> keys;
    // Built after the sort, so keys, ranks and table lines share one index. A row without
    // completeness is passed on with no key instead of a low one: it is to be left unranked, not
    // ranked last.
    for (const auto& [key, row] : keyed)
        keys.push_back(row->completeness() ? std::optional<double>(engine::rank_key(*row, attrs)) : std::nullopt);
    const auto ranks = engine::key_ranks(keys);

    std::vector<std::vector<std::string>> body;
    word::TableOptions o;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const ScoreRow& row = *keyed[i].second;
        const auto& rank = ranks[i];
        // An empty rank prints as a dash. District names are printed whole, while facility names
        // are shortened.
        std::vector<std::string> cells{rank ? num(static_cast<double>(*rank)) : std::string(DASH),
                                       r.regional() ? row.name : short_name(row.name)};
        for (std::size_t k = 0; k < n; ++k) {
            const Number v = row.column(columns[k]->attr);
            cells.push_back(score_text(v));
            auto [fill, ink] = bands::score_cell(columns[k]->kind, v);
            // The small margin above 100 keeps a rate of exactly 100 that picked up a rounding
            // error from being printed as impossible. 100.5 passes the test, 100.0000000001 does
            // not.
            const bool impossible = v && *v > 100.000000001;
            // Column k of the figures is table column k + 2, after rank and name. The band's own
            // ink wins; red is used for an impossible figure when the band sets none, and such a
            // figure is bold in both cases.
            if (fill || impossible)
                o.cell_fills[{static_cast<int>(i), static_cast<int>(k + 2)}] =
                    word::Cell("", fill, ink ? ink : impossible ? std::optional<std::string>("C00000") : std::nullopt,
                               impossible);
        }
        // Ranks count from 1 and index the medals from 0, so rank 3 takes medal 2. The test is on
        // the rank, not on the line number: facilities sharing rank 1 get the same medal, and more
        // than three lines can carry one.
        if (rank && *rank <= 3)
            o.cell_fills[{static_cast<int>(i), 0}] =
                word::Cell("", std::string(word::MEDALS[static_cast<std::size_t>(*rank - 1)]), "1A1A1A", true);
        body.push_back(std::move(cells));
    }
    std::vector<std::string> header{T("Rank", "Rang"), r.regional() ? "District" : T("Facility", "Formation")};
    for (const ScoreColumn* c : columns) header.push_back(T(c->en, c->fr));
    // The name column gives up 6 units of width when the sixth figure column is present.
    const double unit = n <= 5 ? 52 : 46;
    std::vector<double> widths{11, unit};
    // The figure columns share equally what the rank and name columns leave, so the widths add up
    // to word::TEXT_W whatever n is.
    for (std::size_t k = 0; k < n; ++k) widths.push_back((word::TEXT_W - 11 - unit) / static_cast<double>(n));
    for (std::size_t k = 0; k < n; ++k) o.right.push_back(static_cast<int>(k + 2));
    o.first_bold = true;
    o.bold_col = 1;
    o.size = 8.5;
    w.table(caption, header, body, widths, o);
    w.small(source);
}

// The introduction speaks of eight indicators, while SCORE_COLUMNS has six: the two rates per
// inhabitants need a population and are left to the box and to area_rates.
void Letter::surveillance() {
    w.h1(T("3. Surveillance and performance indicators", "3. Indicateurs de surveillance et de performance"));
    w.para(T("The VURU surveillance scorecard (\"Carte de score Surveillance\") in DHIS2 tracks eight indicators per "
             "facility: completeness and promptness of the monthly activity report (MAR), positivity rate, incidence "
             "per 1,000 inhabitants, proportional morbidity, deaths per 100,000 inhabitants, proportional mortality and "
             "the proportion of severe cases. This review computes them from the stored lines with the scorecard's "
             "formulas. Cell colours follow the scorecard's own colour bands; a dash means the indicator could not be "
             "computed.",
             "La carte de score Surveillance du VURU dans DHIS2 suit huit indicateurs par formation : compl\u00E9tude "
             "et promptitude du rapport mensuel d'activit\u00E9s (RMA), taux de positivit\u00E9, incidence pour 1 000 "
             "habitants, morbidit\u00E9 proportionnelle, d\u00E9c\u00E8s pour 100 000 habitants, mortalit\u00E9 "
             "proportionnelle et proportion de cas graves. Cette revue les calcule \u00E0 partir des lignes "
             "enregistr\u00E9es avec les formules de la carte de score. Les couleurs suivent les bandes de la carte de "
             "score ; un tiret signifie que l'indicateur n'a pas pu \u00EAtre calcul\u00E9."));
    // One facility with a value in either set of rows is enough, as the box speaks of what is
    // missing for all facilities and covers both tables.
    bool mortality = false;
    for (const auto* rows : {&r.previous_rows, &r.trailing_rows})
        for (const ScoreRow& row : *rows) mortality = mortality || row.mortality().has_value();
    const std::string omitted =
        mortality ? T("incidence per 1,000 and deaths per 100,000", "l'incidence pour 1 000 et les d\u00E9c\u00E8s pour 100 000")
                  : T("incidence per 1,000, deaths per 100,000 and proportional mortality",
                      "l'incidence pour 1 000, les d\u00E9c\u00E8s pour 100 000 et la mortalit\u00E9 proportionnelle");
    // The reason depends on whether health-area figures are at hand. The first text promises them
    // in the next table, so area_rates has to stay the first table written after this box.
    std::string why =
        !r.areas.empty()
            ? T("They need a population, and DHIS2 holds it by health area, not by facility, so the VURU scorecard "
                "cannot give them per facility either. They are given by health area in the next table.",
                "Elles demandent une population, que DHIS2 tient par aire de sant\u00E9 et non par formation ; la carte "
                "de score du VURU ne peut donc pas non plus les donner par formation. Elles sont donn\u00E9es par aire "
                "de sant\u00E9 dans le tableau suivant.")
            : T("They need the health-area population for " + r.population_year +
                    ", which is not in this extract. The fetch brings it; this section then fills itself.",
                "Elles demandent la population des aires de sant\u00E9 pour " + r.population_year +
                    ", absente de cet extrait. Le t\u00E9l\u00E9chargement l'apporte ; cette section se remplit alors.");
    // The mortality reason is added in the same case in which the list above names mortality, so
    // the box explains each indicator it lists.
    if (!mortality)
        why += " " + T("Proportional mortality needs the death lines of the malaria form, which are not in this extract "
                       "or were left blank; report deaths every month, including zero deaths.",
                       "La mortalit\u00E9 proportionnelle demande les lignes de d\u00E9c\u00E8s du formulaire du "
                       "paludisme, absentes de cet extrait ou laiss\u00E9es vides ; notifier les d\u00E9c\u00E8s chaque "
                       "mois, y compris z\u00E9ro d\u00E9c\u00E8s.");
    w.box(T("**Not computed for any facility:** " + omitted + ". These columns are omitted from the tables. " + why,
            "**Non calcul\u00E9s pour aucune formation :** " + omitted + ". Ces colonnes sont omises des tableaux. " +
                why));
    area_rates();
    // With several months under review the tables compare periods, not months, and
    // period_scorecards also writes the closing persistent issues. Without the return they would
    // appear twice.
    if (r.months.size() > 1) {
        period_scorecards();
        return;
    }
    // Moves on with each subsection that is written, so the numbers have no gaps: with both tables
    // the persistent issues are 3.3, with one table 3.2, with none 3.1.
    int number = 1;
    const std::string note = rank_note();
    if (!r.previous_rows.empty()) {
        const std::string prev = span(r.previous_months);
        w.h2("3." + std::to_string(number++) + " " + prev);
        score_table(T("VURU surveillance scorecard by facility, " + prev + " (%)",
                      "Carte de score de surveillance du VURU par formation, " + prev + " (%)"),
                    r.previous_rows,
                    T("Source: DHIS2 lines stored for " + prev + ", VURU scorecard formulas. " + note +
                          " A figure above 100% is impossible and is printed in bold red.",
                      "Source : lignes DHIS2 enregistr\u00E9es pour " + prev + ", formules de la carte de score du VURU. " +
                          note + " Un chiffre au-dessus de 100 % est impossible et appara\u00EEt en rouge gras."));
        w.bullets(observations(r.previous_rows, prev, true), T("Key observations, " + prev, "Observations cl\u00E9s, " + prev));
    }
    // A window of one month is skipped, since it could not be presented as the last three months.
    if (!r.trailing_rows.empty() && r.trailing_months.size() > 1) {
        const std::string window = span(r.trailing_months);
        w.h2("3." + std::to_string(number++) + T(" Last three months", " Trois derniers mois"));
        score_table(T("VURU surveillance scorecard by facility, last three months (" + window + ") (%)",
                      "Carte de score de surveillance du VURU par formation, trois derniers mois (" + window + ") (%)"),
                    r.trailing_rows,
                    T("Source: DHIS2 lines stored for " + window + ", the three months ending in the review month. " +
                          note +
                          " The DHIS2 screen's \"Last 3 months\" moves with the day it is opened, so it can differ from "
                          "this table.",
                      "Source : lignes DHIS2 enregistr\u00E9es pour " + window +
                          ", les trois mois finissant au mois de la revue. " + note +
                          " \u00AB Les 3 derniers mois \u00BB de l'\u00E9cran DHIS2 d\u00E9pendent du jour d'ouverture et "
                          "peuvent diff\u00E9rer."));
        w.bullets(observations(r.trailing_rows, window, false),
                  T("Key observations, " + window, "Observations cl\u00E9s, " + window));
    }
    w.h2("3." + std::to_string(number) +
         T(" Persistent issues across both sources", " Probl\u00E8mes persistants dans les deux sources"));
    persistent();
}

// Counterpart of the second half of surveillance for a review of several months. The trailing rows
// here cover the whole period under review, so they come first, and the previous period follows
// for comparison.
void Letter::period_scorecards() {
    int number = 1;
    const std::string note = rank_note();
    if (!r.trailing_rows.empty()) {
        w.h2("3." + std::to_string(number++) + " " + month);
        score_table(T("VURU surveillance scorecard by facility, " + month + " (%)",
                      "Carte de score de surveillance du VURU par formation, " + month + " (%)"),
                    r.trailing_rows,
                    T("Source: DHIS2 lines stored for " + month + ", VURU scorecard formulas, over the whole period. " +
                          note + " A figure above 100% is impossible and is printed in bold red.",
                      "Source : lignes DHIS2 enregistr\u00E9es pour " + month +
                          ", formules de la carte de score du VURU, sur toute la p\u00E9riode. " + note +
                          " Un chiffre au-dessus de 100 % est impossible et appara\u00EEt en rouge gras."));
        w.bullets(observations(r.trailing_rows, month, false),
                  T("Key observations, " + month, "Observations cl\u00E9s, " + month));
    }
    if (!r.previous_rows.empty()) {
        const std::string prev = span(r.previous_months);
        // Taken before the heading is written, so that the heading, the table and the observations
        // all lie at or after this index when word_only is called.
        const std::size_t start = w.blocks.size();
        w.h2("3." + std::to_string(number++) + T(" Previous period, " + prev, " P\u00E9riode pr\u00E9c\u00E9dente, " + prev));
        score_table(T("VURU surveillance scorecard by facility, " + prev + " (%)",
                      "Carte de score de surveillance du VURU par formation, " + prev + " (%)"),
                    r.previous_rows,
                    T("Source: DHIS2 lines stored for " + prev + ", for comparison with " + month + ". " + note,
                      "Source : lignes DHIS2 enregistr\u00E9es pour " + prev + ", pour comparaison avec " + month + ". " +
                          note));
        w.bullets(observations(r.previous_rows, prev, false), T("Key observations, " + prev, "Observations cl\u00E9s, " + prev));
        // Has to come after the last block of this subsection and before the next heading, or the
        // persistent issues would be included in the range.
        word_only(start);
    }
    w.h2("3." + std::to_string(number) +
         T(" Persistent issues across both periods", " Probl\u00E8mes persistants sur les deux p\u00E9riodes"));
    persistent();
}

}  // namespace corvane::products::malaria::document
