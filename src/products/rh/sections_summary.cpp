// The outline, the abbreviations page and section 1's tiles.
#include <array>
#include <cmath>

#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/performance_section.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using namespace parts;

namespace {




// One row of the abbreviations page. The short form is printed as it stands in both languages,
// which is why most entries carry the English and the French form together, as in "ANC / CPN".
// Only the meaning is chosen by language.
struct Abbreviation {
    std::string_view abbreviation, en, fr;
};
// Rows are printed in this order. The size is written out, so it has to move with the list: a row
// too many fails to compile, while a row too few leaves an empty entry that would print as a blank
// table row.
constexpr std::array<Abbreviation, 19> ABBREVIATIONS = {{
    {"ANC / CPN", "Antenatal care", "Consultation prénatale"},
    {"AMTSL / GATPA", "Active management of the third stage of labour",
     "Gestion active de la troisième période de l'accouchement"},
    {"LLIN / MILDA", "Long-lasting insecticidal net", "Moustiquaire imprégnée à longue durée"},
    {"IPTp / TPIg", "Intermittent preventive treatment in pregnancy",
     "Traitement préventif intermittent pendant la grossesse"},
    {"PNC / CPoN", "Postnatal care", "Consultation postnatale"},
    {"FP / PF", "Family planning", "Planification familiale"},
    {"LARC / MLDR", "Long-acting reversible contraception", "Méthode de longue durée réversible"},
    {"CS", "Caesarean section", "Césarienne"},
    {"DQ / QD", "Data quality", "Qualité des données"},
    {"DHIS2", "District Health Information Software 2", "District Health Information Software 2"},
    {"RMA", "Monthly activity report", "Rapport mensuel d'activités"},
    {"MAPE", "Weekly surveillance report", "Rapport hebdomadaire de surveillance"},
    {"HF / FOSA", "Health facility", "Formation sanitaire"},
    {"MPDSR / SDMPR", "Maternal and perinatal death surveillance and response",
     "Surveillance et réponse aux décès maternels et périnatals"},
    {"MMR", "Maternal mortality ratio", "Ratio de mortalité maternelle"},
    {"SBR", "Stillbirth rate", "Taux de mortinatalité"},
    {"PMR", "Perinatal mortality rate", "Taux de mortalité périnatale"},
    {"ENMR", "Early neonatal mortality rate", "Taux de mortalité néonatale précoce"},
    {"NS", "Not scored", "Non noté"},
}};

// Joins cells into one Markdown table row, so {"a", "b"} gives "| a | b |". Cells are not escaped,
// so a "|" inside one would start a new column.
std::string row_line(const std::vector<std::string>& cells) {
    std::string line = "| ";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line += " | ";
        line += cells[i];
    }
    return line + " |";
}

}  // namespace

// The empty string adds a blank line after the heading, which keeps the next block apart from it
// in Markdown. The other headings in these methods do the same.
void Builder::title_line() {
    add({"# " + T("REPRODUCTIVE HEALTH DATA QUALITY AND PERFORMANCE REVIEW",
                  "REVUE DE LA QUALITÉ DES DONNÉES ET DE LA PERFORMANCE EN SANTÉ DE LA REPRODUCTION"),
         ""});
}

// The call order is the order of the printed document, because each step appends its own part. The
// result is a reference to the builder's own lines, so it is usable only while the builder lives.
std::vector<std::string>& Builder::build() {
    title_line();
    abbreviations();
    summary();
    method();
    performance();
    deaths();
    reporting_section();
    completeness();
    checks();
    unusual();
    dq_ranking();
    conclusions();
    plan();
    return lines;
}

void Builder::abbreviations() {
    add({"## " + T("Abbreviations", "Abréviations"), ""});
    std::vector<std::vector<std::string>> rows;
    for (const auto& a : ABBREVIATIONS) rows.push_back({std::string(a.abbreviation), T(a.en, a.fr)});
    table(T("Abbreviations used in this report", "Abréviations utilisées dans ce rapport"),
          {T("Abbreviation", "Abréviation"), T("Meaning", "Signification")}, rows);
}

// Builds one table cell: the value in bold, a line break, then the caption. Only the value is
// shaded, not the caption.
std::string Builder::tile(std::optional<std::string_view> cls, std::string_view value,
                          std::string_view caption) const {
    // A missing class is handled like grey: the cell gets the {{n}} marker and never reaches
    // shade(). With grey and "15" the cell starts "{{n}} **15**<br>". The test for a missing class
    // has to come first, since the comparison reads through the optional.
    if (!cls || *cls == engine::GREY) return "{{n}} **" + std::string(value) + "**<br>" + std::string(caption);
    return shade(cls, "**" + std::string(value) + "**") + "<br>" + std::string(caption);
}

// Returns exactly four tiles, the width of the table that summary() prints them in. A tile added
// or dropped here must be matched in the other rows and in the separator line.
std::vector<std::string> Builder::indicator_tiles() const {
    // Shared rule for the four tiles: a blank value turns the tile grey whatever class the caller
    // worked out, so callers can band a figure without checking it first.
    auto one = [&](std::optional<double> value, std::string_view caption, std::optional<std::string_view> cls,
                   std::optional<std::string> shown = std::nullopt) {
        // Text passed in shown wins even over the dash for a blank value. Callers therefore pass
        // it only when there is a figure to show.
        std::string text = shown ? *shown : blank(value) ? std::string(DASH) : pc(value, 0);
        return tile(blank(value) ? std::optional<std::string_view>(engine::GREY) : cls, text, caption);
    };
    auto p1 = get(district_perf, "P1"), p5 = get(district_perf, "P5"), p6 = get(district_perf, "P6"),
         p8 = get(district_perf, "P8");
    std::vector<std::string> out;
    out.push_back(one(p1, T("ANC4 / ANC1", "CPN4 / CPN1"), engine::band(p1, rules, false)));
    out.push_back(one(p5, T("deliveries in a facility", "accouchements en FOSA"), engine::band(p5, rules, false)));
    // A figure that includes facility values called impossible takes one
    // verdict, red and marked, with the note under the tiles.
    const bool p6_on = built_on_impossible("P6"), p8_on = built_on_impossible("P8");
    // The caesarean rate always passes its own text because it keeps one decimal, where the other
    // tiles round to whole numbers. A blank rate passes nothing and so falls back to the dash.
    out.push_back(one(p6, T("caesarean rate", "taux de césarienne"),
                      p6_on ? std::optional<std::string_view>(engine::RED) : engine::cs_band(p6, true, rules, true),
                      blank(p6) ? std::nullopt : std::optional<std::string>(pc(p6, 1) + (p6_on ? " \u2021" : ""))));
    // No blank check is needed for the marked text here: p8_on is true only when the figure is
    // present.
    out.push_back(one(p8, T("EBF counselling within 48 hours", "Counseling AME dans les 48 h"),
                      p8_on ? std::optional<std::string_view>(engine::RED) : engine::band(p8, rules, false),
                      p8_on ? std::optional<std::string>(pc(p8, 0) + " \u2021") : std::nullopt));
    return out;
}

// True when the district figure exists and at least one facility has an impossible value behind
// it. A blank figure is never marked, since there is nothing to put the mark on.
bool Builder::built_on_impossible(std::string_view key) const {
    return !blank(get(district_perf, key)) && !performance_section::impossible_within(units, key).empty();
}

// Collects the notes printed under the tiles. P9 and Pn48 have no tile in this section but are
// looked up as well, so a note can appear without a marked tile above it. An empty note means
// there is nothing to say for that key.
std::vector<std::string> Builder::summary_built_on_notes() const {
    std::vector<std::string> out;
    const std::string who = regional() ? T("Region", "Région") : std::string("District");
    for (std::string_view key : {"P6", "P8", "P9", "Pn48"}) {
        auto note = performance_section::built_on_note(who, key, get(district_perf, key), r.totals,
                                                       performance_section::impossible_within(units, key),
                                                       district_counts.find(key));
        if (!note.empty()) out.push_back(std::move(note));
    }
    return out;
}

// Returns four tiles on both paths, one for family planning and three for deaths, so the row fits
// the table whether or not death surveillance is on.
std::vector<std::string> Builder::closing_tiles() const {
    std::vector<std::string> out;
    auto larc = get(district_perf, "P12");
    auto fresh = total(r.totals, Var::FP_NEW_ACCEPTORS);
    // A single dash stands for the pair only when both figures are blank. If just one is blank,
    // both halves are still printed around the dot.
    std::string fp_value = blank(fresh) && blank(larc) ? std::string(DASH) : num(fresh) + " \u00B7 " + pc(larc, 0);
    // The colour comes from the LARC share alone. The count of new acceptors has no part in it.
    out.push_back(tile(blank(larc) ? std::optional<std::string_view>(engine::GREY) : engine::band(larc, rules, false),
                       fp_value, T("FP new acceptors · LARC %", "Nouvelles acceptrices PF · % MLDR")));
    std::string maternal = T("maternal deaths, RMA / weekly", "décès maternels, RMA / hebdo.");
    std::string reviewed = T("maternal deaths reviewed", "décès maternels revus");
    std::string perinatal = T("perinatal deaths, RMA / weekly", "décès périnatals, RMA / hebdo.");
    if (!mpdsr_on) {
        // Without death surveillance the three captions stay and their values become dashes, which
        // keeps the row at four cells.
        for (const auto& caption : {maternal, reviewed, perinatal}) out.push_back(tile(engine::GREY, DASH, caption));
        return out;
    }
    auto deaths = get(district_mpdsr, "maternal_deaths");
    auto peri = get(district_mpdsr, "perinatal_deaths");
    auto window = get(district_mpdsr, "maternal_deaths_window");
    auto d8 = get(district_mpdsr, "D8");
    // One death is enough for red, and there is no yellow step. Zero and blank both give grey: 1
    // is red, 0 is grey.
    auto any = [](std::optional<double> v) {
        return !blank(v) && *v != 0 ? std::optional<std::string_view>(engine::RED)
                                    : std::optional<std::string_view>(engine::GREY);
    };
    // The class is taken from the first number only. The second, from the report's totals, is
    // printed for comparison.
    out.push_back(tile(any(deaths), num(deaths) + " / " + num(total(r.totals, Var::MAT_DEATHS_NOTIFIED)), maternal));
    // The order of these tests separates three cases. No deaths in the window means there was
    // nothing to review, so "n/a". Deaths with a blank D8 mean the reviews were not reported. Only
    // when both are present is a percentage shown and banded.
    if (blank(window) || *window == 0)
        out.push_back(tile(engine::GREY, "n/a", reviewed));
    else if (blank(d8))
        out.push_back(tile(engine::GREY, T("not reported", "non rapporté"), reviewed));
    else
        out.push_back(tile(engine::maternal_band(d8, rules), pc(d8, 0), reviewed));
    out.push_back(
        tile(any(peri), num(peri) + " / " + num(total(r.totals, Var::PERINATAL_DEATHS_NOTIFIED)), perinatal));
    return out;
}

// Prints the tiles as one table of three rows, then the notes, the overview matrix, the findings
// and the capped list of urgent actions.
void Builder::summary() {
    add({"## 1. " + T("Executive summary", "Synthèse"), ""});
    auto [any, expected, received, on_time] = report_totals(r);
    auto rate = engine::pct(static_cast<double>(received), static_cast<double>(expected));
    auto [red, yellow, green, hard] = class_counts(units);
    std::optional<double> mean = mean_score(units);
    std::vector<std::string> first;
    first.push_back(tile(engine::GREY, count_text(static_cast<long long>(units.size())),
                         T("facilities reviewed", "formations revues")));
    // The rate is worked out above in any case but used only when reports were expected. With none
    // expected the tile says so in grey instead of showing a count out of zero.
    if (expected != 0)
        first.push_back(tile(engine::band(rate, rules, false), count_text(received) + "/" + count_text(expected),
                             T("RMA reports received", "RMA reçus")));
    else
        first.push_back(tile(engine::GREY, T("not held", "non disponible"), T("RMA reports received", "RMA reçus")));
    // The class is asked for only when a mean exists; otherwise the tile is grey.
    first.push_back(tile(mean ? engine::dq_class(mean, rules) : engine::GREY, num(mean, 1),
                         T("mean data quality score", "score moyen de qualité")));
    first.push_back(tile(engine::GREY,
                         count_text(red) + " / " + count_text(yellow) + " / " + count_text(green),
                         T("facilities red / yellow / green", "formations rouge / jaune / vert")));
    // This row comes before the separator line, so Markdown reads it as the table's header. The
    // separator fixes four columns, which is why each of the three rows has four cells.
    add(row_line(first));
    add("|---|---|---|---|");
    add(row_line(indicator_tiles()));
    add(row_line(closing_tiles()));
    // The blank line closes the table. Without it the next paragraph would be read as another row.
    add("");
    para(T("Green is on target, yellow is to watch, red is off target. A grey tile is a count with no target.",
           "Vert : dans la cible. Jaune : à surveiller. Rouge : hors cible. Une tuile grise est un nombre sans cible."));
    for (const auto& text : summary_built_on_notes()) note(text);
    overview_matrix();
    add({"### 1.1 " + T("Key findings", "Principaux constats"), ""});
    for (const auto& text : key_findings()) para(text);
    add({"### 1.2 " + T("Priority recommendations", "Recommandations prioritaires"), ""});
    auto items = urgent_items();
    if (items.empty())
        para(T("No urgent action: no impossible value, no unreported maternal death and no missing report was found.",
               "Aucune action urgente : aucune valeur impossible, aucun décès maternel non rapporté et aucun rapport "
               "manquant."));
    // Numbering starts at 1 and stops at MAX_URGENT. Each item is a pair: the action first, then
    // who is to do it.
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(MAX_URGENT); ++i)
        add(std::to_string(i + 1) + ". " + items[i].first + " **" + T("Who:", "Qui :") + "** " + items[i].second +
            ".");
    if (items.size() > static_cast<std::size_t>(MAX_URGENT)) {
        // Ends the numbered list, so that the sentence below is not drawn into its last item.
        add("");
        // Cannot wrap below zero, because this branch runs only when there are more items than the
        // cap. With 7 items and a cap of 5 it would be 2, which takes the plural sentence.
        const std::size_t further = items.size() - MAX_URGENT;
        add(std::to_string(further) + (further == 1 ? T(" further action is in Annex A.",
                                                         " autre action figure en annexe A.")
                                                    : T(" further actions are in Annex A.",
                                                        " autres actions figurent en annexe A.")));
    }
    add("");
}

}  // namespace corvane::products::rh::document
