// Section 12 (non-communicable diseases): diabetes consultations, new cases
// and deaths, home-visit screening for diabetes and hypertension, health
// talks and hypertension consultations in one paragraph, then the monthly
// diabetes consultations.
#include <algorithm>

#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::T;

Lines ncd_section(const Json& doc, const Json&, int, Figures& figs, Trend& trend, const PrevDoc&,
                  const std::string& plabel, const std::string&) {
    const Json& rows = indicators(doc);
    const double cons = rows_total_all(rows, DIAB_CONS_RX());
    const double new_t = rows_total_all(rows, DIAB_NEW_RX());
    const MonthEntries by_month = month_entries(trend, doc);
    const FacilityMap deaths_fac = month_by_month(rows, by_month, diabetes_deaths);
    const double deaths = sum(deaths_fac);
    // The deaths carry the doubt section 16 gives the cause where a
    // facility past the deaths it recorded counts them.
    const bool deaths_past = deaths_past_recorded_reach(doc, by_month, deaths_fac);
    const double scr_d = rows_total_all(rows, DIAB_SCREEN_RX());
    const double scr_h = rows_total_all(rows, HTA_SCREEN_RX());
    const double talks = rows_total_all(rows, NCD_TALKS_RX());
    if (cons == 0 && new_t == 0)
        return {T("_No non-communicable disease data reported in DHIS2 for this period._",
                  "_Aucune donnée sur les maladies non transmissibles rapportée dans DHIS2 pour cette période._")};

    // The cells of the lines these counts add up that a facility left blank
    // in a month it sent its report, each count holding them as nothing.
    const std::vector<DoseLine> counted = {
        {T("diabetes consultations", "consultations pour diabète"), &DIAB_CONS_RX()},
        {T("new diabetes cases", "nouveaux cas de diabète"), &DIAB_NEW_RX()},
        {T("diabetes screening", "dépistage du diabète"), &DIAB_SCREEN_RX()},
        {T("hypertension screening", "dépistage de l'hypertension"), &HTA_SCREEN_RX()},
        {T("health talks", "causeries éducatives"), &NCD_TALKS_RX()},
        {T("hypertension consultations", "consultations pour hypertension"), &HTA_CONS_RX()}};
    const BlankCells blank = counted_cells_left_blank(trend, counted);
    // Each count is a total over the facilities that report its lines: the
    // facility-months no form came in, or whose form came without the line,
    // count as nothing, named under the paragraph; a count most of whose
    // facility-months are missing is to validate.
    std::vector<CountGaps> gaps;
    for (const DoseLine& line : counted) gaps.push_back(count_gaps(trend, {line.rx}, line.name, blank));
    const CountGaps &cons_c = gaps[0], &new_c = gaps[1], &scr_dc = gaps[2], &scr_hc = gaps[3], &talks_c = gaps[4],
                    &hta_c = gaps[5];
    // A count whose lines hold what cannot be is marked, no judgement drawn
    // from it.
    const auto tag = [&](std::initializer_list<const base::Regex*> lines, bool mostly = false) {
        return validate_tag(mostly || std::any_of(lines.begin(), lines.end(),
                                                  [&](const base::Regex* rx) { return lines_doubtful(doc, *rx); }));
    };
    const std::string cons_t = tag({&DIAB_CONS_RX()}, cons_c.mostly), new_tt = tag({&DIAB_NEW_RX()}, new_c.mostly),
                      deaths_t = deaths_past ? validate_tag(true) : tag({&DIAB_DEATH_LINE_RX(), &DIAB_DEATH_CAUSE_RX()}),
                      scr_dt = tag({&DIAB_SCREEN_RX()}, scr_dc.mostly), scr_ht = tag({&HTA_SCREEN_RX()}, scr_hc.mostly),
                      talks_t = tag({&NCD_TALKS_RX()}, talks_c.mostly), hta_t = tag({&HTA_CONS_RX()}, hta_c.mostly);
    std::vector<std::string> s;
    s.push_back(T("The district recorded **" + fmt(cons) + "**" + cons_t + " consultations for diabetes in " + plabel +
                      ", including **" + fmt(new_t) + "**" + new_tt + " newly diagnosed " + (new_t == 1 ? "case." : "cases."),
                  "Le district a enregistré **" + fmt(cons) + "**" + cons_t + " consultations pour diabète en " +
                      plabel + ", dont **" + fmt(new_t) + "**" + new_tt + " " +
                      std::string(i18n::agree(new_t, "nouveau cas diagnostiqué", "nouveaux cas diagnostiqués")) + "."));
    if (deaths != 0 && !deaths_t.empty())
        s.push_back(T("**" + fmt(deaths) + "**" + deaths_t +
                          (deaths == 1 ? " diabetes-related death was recorded." : " diabetes-related deaths were recorded."),
                      "**" + fmt(deaths) + "**" + deaths_t + " " +
                          std::string(i18n::agree(deaths, "décès lié au diabète a été enregistré",
                                                  "décès liés au diabète ont été enregistrés")) +
                          "."));
    else if (deaths != 0)
        s.push_back(T("**" + fmt(deaths) + "** " +
                          (deaths == 1 ? "diabetes-related death was recorded" : "diabetes-related deaths were recorded") +
                          " — a case-fatality burden that argues for earlier detection and follow-up of known patients.",
                      "**" + fmt(deaths) + "** " +
                          std::string(i18n::agree(deaths, "décès lié au diabète a été enregistré",
                                                  "décès liés au diabète ont été enregistrés")) +
                          " — une létalité qui plaide pour un dépistage "
                          "plus précoce et un meilleur suivi des patients connus."));
    // Screening counts to validate draw no reading on their reach.
    const bool screening_judged = scr_dt.empty() && scr_ht.empty();
    if (scr_d != 0 || scr_h != 0)
        s.push_back(T("Community screening during home visits reached " + fmt(scr_d) + scr_dt +
                          " people for diabetes and " + fmt(scr_h) + scr_ht + " for hypertension" +
                          (screening_judged ? " — a very small fraction of the adult population; systematic "
                                              "opportunistic screening at consultations should be considered."
                                            : "."),
                      "Le dépistage communautaire lors des visites à domicile a touché " + fmt(scr_d) + scr_dt +
                          " personnes pour le diabète et " + fmt(scr_h) + scr_ht + " pour l'hypertension" +
                          (screening_judged ? " — une très faible part de la population adulte ; un dépistage "
                                              "opportuniste systématique en consultation devrait être envisagé."
                                            : ".")));
    if (talks != 0)
        s.push_back(T(fmt(talks) + talks_t + " educational talks on diabetes and hypertension were held.",
                      fmt(talks) + talks_t + " causeries éducatives sur le diabète et l'hypertension ont été organisées."));
    const double hta_cons = rows_total_all(rows, HTA_CONS_RX());
    if (hta_cons != 0 && !hta_t.empty())
        s.push_back(T("Hypertensive diseases accounted for **" + fmt(hta_cons) + "**" + hta_t + " consultations.",
                      "Les maladies hypertensives ont représenté **" + fmt(hta_cons) + "**" + hta_t + " consultations."));
    else if (hta_cons != 0)
        s.push_back(T("Hypertensive diseases accounted for **" + fmt(hta_cons) +
                          "** consultations, making hypertension a leading chronic condition in the district's case "
                          "load.",
                      "Les maladies hypertensives ont représenté **" + fmt(hta_cons) +
                          "** consultations, faisant de l'hypertension une affection chronique majeure dans la charge "
                          "de morbidité du district."));
    else
        s.push_back(T("Hypertension morbidity itself is not surfacing in the routine export — its reporting in the "
                      "RMA should be verified.",
                      "La morbidité liée à l'hypertension n'apparaît pas dans l'export de routine — son rapportage "
                      "dans le RMA devrait être vérifié."));
    Lines out{paragraph(s)};
    // The counts printed, with the months they lack.
    std::vector<const CountGaps*> printed{&cons_c, &new_c};
    if (scr_d != 0 || scr_h != 0) printed.insert(printed.end(), {&scr_dc, &scr_hc});
    if (talks != 0) printed.push_back(&talks_c);
    if (hta_cons != 0) printed.push_back(&hta_c);
    const Lines notes = counts_gaps_notes(printed);
    out.insert(out.end(), notes.begin(), notes.end());
    if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
        out.insert(out.end(), {"", note});
    // The deaths counted at a facility that gives more deaths a cause than
    // it recorded carry the doubt section 16 names; said here, where they
    // are marked.
    if (deaths != 0 && deaths_past)
        if (const std::string note =
                deaths_doubt_note(doc, by_month, deaths_fac, T("diabetes-related deaths", "décès liés au diabète"));
            !note.empty())
            out.insert(out.end(), {"", note});

    if (trend.months().empty()) return out;
    const Series series = trend.series_rx(DIAB_CONS_RX());
    if (series.values.size() < 2 ||
        std::none_of(series.values.begin(), series.values.end(), [](double v) { return v != 0; }))
        return out;
    // The months of the consultations the paragraph prints: marked as their
    // total is.
    const std::vector<std::string> marked =
        cons_t.empty() ? std::vector<std::string>{} : std::vector<std::string>{counted[0].name};
    add_figure(figs, out,
               T("Monthly trend of diabetes consultations, " + plabel,
                 "Tendance mensuelle des consultations pour diabète, " + plabel) +
                   caption_to_validate(marked),
               [&](const fs::path& png) {
                   return charts::trend_line(series.labels, series.values,
                                             T("Monthly diabetes consultations",
                                               "Consultations mensuelles pour diabète"),
                                             png, T("consultations", "consultations"));
               });
    return out;
}

}  // namespace corvane::legacy::halvern::report
