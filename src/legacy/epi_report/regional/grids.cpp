// Sections 1 to 4 of the regional canvas: the programme performance
// framework, then the recommendation, annual-plan, site-visit,
// surveillance and outbreak grids the EPI Unit completes.
#include <array>

#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Takes the lines by value and moves them across in order, so a table built in the call is handed
// over without a second copy of its text.
void regional_append(Lines& lines, Lines more) {
    for (auto& line : more) lines.push_back(std::move(line));
}

// The reports DHIS2 expected and those it recorded on time.
struct ReportingTotals {
    // Left empty when the total is 0, so that no rate is divided by it.
    Value expected;
    // Empty only when no month is held at all; otherwise it may well be 0, which is a real result.
    Value on_time;
};

ReportingTotals framework_reporting(const epi_data::Model& model) {
    // Month -> metric -> the values held. A facility expects one report of
    // every form each month, so a sum over forms counts it once per form:
    // where the immunisation forms are held, the figures are the chosen
    // one's alone, the dataset the on-time figures elsewhere read.
    std::map<std::string, std::map<std::string, double, std::less<>>, std::less<>> months;
    // Adds one dataset's months into the shared map. Calling it again for another dataset adds to
    // the same month and metric: 40 expected on one form and 40 on another make 80 for that month.
    const auto add_months = [&months](const base::OrderedMap<epi_data::Counts>& by_month) {
        for (const auto& [month, metrics] : by_month) {
            auto& into = months[month];
            for (const auto& [metric, value] : metrics) into[metric] += value;
        }
    };
    if (epi_data::holds_immunisation_dataset(&model.reporting_counts)) {
        // If the immunisation forms are held but no months come back for them, nothing is added
        // and both totals stay empty. The code does not fall back to the other forms in that case.
        if (const auto* chosen = epi_data::immunisation_months(&model.reporting_counts)) add_months(*chosen);
    } else {
        for (const auto& [dataset, by_month] : model.reporting_counts) add_months(by_month);
    }
    ReportingTotals out;
    // Returning here keeps both figures empty, so that an absence of reporting data is not shown
    // as 0 reports on time.
    if (months.empty()) return out;
    double expected = 0, on_time = 0;
    // The on-time metric is chosen month by month: on_time_actual where the month has it, on_time
    // only otherwise, never both. January with 40 expected, 30 actual and 28 on time, then
    // February with 40 expected and 32 on time, give 80 expected and 30 + 32 = 62 on time.
    for (const auto& [month, metrics] : months) {
        if (auto it = metrics.find("expected"); it != metrics.end()) expected += it->second;
        if (auto it = metrics.find("on_time_actual"); it != metrics.end())
            on_time += it->second;
        else if (auto held = metrics.find("on_time"); held != metrics.end())
            on_time += held->second;
    }
    if (expected != 0) out.expected = expected;
    out.on_time = on_time;
    return out;
}

// The deviation is a difference in percentage points, not a ratio: a rate six points under the
// objective gives -6. A missing rate gives a dash, since counting it as 0 would show the largest
// possible shortfall.
std::string framework_deviation(Value rate) {
    return rate ? formatting::pct(*rate - epi_vocabulary::OBJECTIVE) : formatting::dash();
}

}  // namespace

Lines _framework(const Context& ctx) {
    Lines lines{T("## 1. Programme performance framework", "## 1. Cadre de performance du programme"), ""};
    const std::vector<std::string> headers{
        "Programme/action", T("Indicator", "Indicateur"), T("Data source", "Source"),
        T("Annual objective", "Objectif annuel"), T("Period target", "Cible p\u00e9riode"),
        T("Period result", "R\u00e9sultat p\u00e9riode"), "Performance", T("Deviation", "\u00c9cart")};
    Rows rows;
    // The order of this list is the order of the rows. The names are the keys used to look up
    // doses and denominators; the label printed comes from label_of.
    for (const std::string_view antigen : {"Penta1", "Penta3", "MR1", "MR2"}) {
        // An antigen without a known denominator gets an empty target, and the row is still
        // written.
        const auto field = targets::denominator_name(antigen);
        const Value target = field ? ctx.target(*field) : std::nullopt;
        // The period's total is passed on together with the antigen's below-zero information. The
        // result, not the raw total, then feeds the dose cell, the coverage cell and the
        // deviation, so the three cannot disagree.
        const Value doses = formatting::or_to_validate(ctx.model.total(antigen), ctx.model.dose_below_zero(antigen));
        const Value coverage = formatting::coverage(doses, target);
        // Eight cells in header order. The deviation uses the unformatted coverage worked out
        // above, since coverage_cell takes the doses and target themselves.
        rows.push_back({"Vaccination", epi_vocabulary::label_of(antigen), "DHIS2", epi_vocabulary::objective_cell(), formatting::people(target),
                        formatting::num(doses), formatting::coverage_cell(doses, target),
                        framework_deviation(coverage)});
    }
    // Completeness is the region's counted reports, the figure of the
    // completeness table and of the routine performance grid's total;
    // timeliness is DHIS2's on-time count over the reports it expected.
    const epi_data::CountedReports reports = epi_data::counted_reports(ctx.model, ctx.scope);
    const Value completeness = reports.share();
    const auto counts = framework_reporting(ctx.model);
    // Uses the same division as vaccine coverage: 62 reports on time out of 80 expected is 77.5
    // per cent.
    const Value timeliness = formatting::coverage(counts.on_time, counts.expected);
    const std::string quality = T("Data quality", "Qualit\u00e9 des donn\u00e9es");
    // The expected and received counts appear only when a completeness can be given, so the row
    // never shows counts beside an empty rate.
    rows.push_back({quality, T("Reporting completeness", "Compl\u00e9tude"), "DHIS2", epi_vocabulary::objective_cell(),
                    formatting::num(completeness ? Value(reports.expected) : std::nullopt),
                    formatting::num(completeness ? Value(reports.received) : std::nullopt),
                    formatting::rate_cell(completeness), framework_deviation(completeness)});
    // The expected count here comes from the DHIS2 reporting metrics and not from the counted
    // reports of the row above, so the two rows may show different numbers of expected reports.
    rows.push_back({quality, T("Reporting timeliness", "Promptitude"), "DHIS2", epi_vocabulary::objective_cell(),
                    formatting::num(counts.expected), formatting::num(counts.on_time),
                    formatting::rate_cell(timeliness), framework_deviation(timeliness)});
    const std::string dash = formatting::dash();
    // No figure for the annual plan is read here, so the five cells after the source are dashes.
    // The instruction under the table asks the unit to complete them.
    rows.push_back({T("Annual work plan", "Plan de travail annuel"), T("Activities implemented", "Activit\u00e9s r\u00e9alis\u00e9es"),
                    T("PTA tracker", "Suivi PTA"), dash, dash, dash, dash, dash});
    regional_append(lines, formatting::table(headers, rows,
                                             T("Programme performance framework, ", "Cadre de performance du programme, ") +
                                                 ctx.period_label(),
                                             narrative::src_unit()));
    lines.push_back(_unit("complete the PTA implementation line from the approved annual-plan tracker",
                          "compl\u00e9ter la ligne d'ex\u00e9cution du PTA \u00e0 partir du suivi du plan annuel approuv\u00e9"));
    lines.emplace_back();
    return lines;
}

Lines _management(const Context& ctx) {
    Lines lines{T("## 2. Follow-up on recommendations and action plans", "## 2. Suivi des recommandations et plans d'action"),
                "", _unit("update every recommendation agreed during the preceding coordination review",
                      "mettre \u00e0 jour chaque recommandation convenue lors de la revue de coordination pr\u00e9c\u00e9dente"), ""};
    const std::string source = narrative::src_unit();
    // Nine rows of seven cells, the seven matching the headers below. Only the first column is
    // filled, with the numbers 1 to 9, and the rest is left for the unit.
    Rows recommendations = _blank(9, 7);
    for (std::size_t i = 0; i < recommendations.size(); ++i) recommendations[i][0] = std::to_string(i + 1);
    regional_append(lines, formatting::table({T("No.", "N\u00b0"), T("Framework", "Cadre"),
                                              T("Recommendation", "Recommandation"), T("Responsible", "Responsable"),
                                              T("Deadline", "\u00c9ch\u00e9ance"), T("Status", "Statut"),
                                              T("Comments", "Commentaires")},
                                             recommendations,
                                             T("Status of recommendations and action points", "\u00c9tat des recommandations"),
                                             source));
    lines.push_back(T("## 3. Implementation level of the annual plan", "## 3. Niveau de mise en \u0153uvre du plan annuel"));
    lines.emplace_back();
    lines.push_back(_unit("enter every approved PTA activity, output, expenditure and implementation status",
                          "saisir chaque activit\u00e9 approuv\u00e9e du PTA, son r\u00e9sultat, sa d\u00e9pense et son \u00e9tat d'ex\u00e9cution"));
    lines.emplace_back();
    // Seven headers go with the seven cells of each of the twelve blank rows; a column added to
    // one has to be added to the other.
    regional_append(lines, formatting::table({T("Activity", "Activit\u00e9"), T("Annual target", "Cible annuelle"),
                                              T("Period target", "Cible p\u00e9riode"), T("Completed", "R\u00e9alis\u00e9"),
                                              T("Ongoing", "En cours"), T("Not started", "Non commenc\u00e9"),
                                              T("Expenditure", "D\u00e9penses")},
                                             _blank(12, 7),
                                             T("Implementation of the annual work plan, ", "Mise en \u0153uvre du plan annuel, ") +
                                                 ctx.period_label(),
                                             source));
    // Unlike the two grids above, this one has as many rows as there are districts, in the order
    // of _districts, with the name filled in and three cells left to complete.
    Rows visits;
    for (const auto& district : _districts(ctx)) {
        // The row is copied out of a temporary grid that is gone at the end of the statement, so
        // it has to be held by value and not by reference.
        auto row = _blank(1, 4).front();
        row[0] = district;
        visits.push_back(std::move(row));
    }
    regional_append(lines, formatting::table({T("Health district", "District de sant\u00e9"),
                                              T("Planned site visits", "Visites pr\u00e9vues"),
                                              T("Visits completed", "Visites r\u00e9alis\u00e9es"),
                                              T("Achievement", "R\u00e9alisation")},
                                             visits,
                                             T("Site visits by district actors", "Visites de sites par les acteurs des districts"),
                                             source));
    lines.push_back(_unit("complete the annual-plan and site-visit grids from PTA and supervision records",
                          "compl\u00e9ter les grilles du plan annuel et des visites de site \u00e0 partir des registres du PTA et "
                          "de supervision"));
    lines.emplace_back();
    return lines;
}

namespace {

// One disease and the indicators of its table. The members are views, so the texts must be
// literals or otherwise outlive the grids.
struct DiseaseGrid {
    std::string_view en;
    std::string_view fr;
    // The size is fixed at five because _surveillance builds a row of six cells, the period and
    // these five. A disease with another number of measures needs both places changed.
    std::array<std::pair<std::string_view, std::string_view>, 5> measures;
};

const std::array<DiseaseGrid, 4>& disease_grids() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid for the callers. The order here is the order of the tables in section 4.
    static const std::array<DiseaseGrid, 4> grids{{
        {"AFP", "PFA",
         {{{"Expected AFP cases", "Cas PFA attendus"},
           {"Reported", "Notifi\u00e9s"},
           {"Investigated within 48h", "Investigations sous 48h"},
           {"Adequate stool samples", "Selles ad\u00e9quates"},
           {"Silent districts", "Districts silencieux"}}}},
        {"Measles", "Rougeole",
         {{{"Suspected", "Suspects"},
           {"Investigated", "Investig\u00e9s"},
           {"Blood sample \u226428 days", "Pr\u00e9l\u00e8vement \u226428 jours"},
           {"Confirmed", "Confirm\u00e9s"},
           {"Districts in outbreak", "Districts en \u00e9pid\u00e9mie"}}}},
        {"Yellow fever", "Fi\u00e8vre jaune",
         {{{"Suspected", "Suspects"},
           {"Investigated", "Investig\u00e9s"},
           {"Samples sent", "\u00c9chantillons envoy\u00e9s"},
           {"Confirmed", "Confirm\u00e9s"},
           {"Districts in outbreak", "Districts en \u00e9pid\u00e9mie"}}}},
        {"Neonatal tetanus", "T\u00e9tanos n\u00e9onatal",
         {{{"Suspected", "Suspects"},
           {"Investigated", "Investig\u00e9s"},
           {"Confirmed", "Confirm\u00e9s"},
           {"Deaths", "D\u00e9c\u00e8s"},
           {"Districts affected", "Districts touch\u00e9s"}}}},
    }};
    return grids;
}

}  // namespace

// The figures in this section are all left to the unit. The context supplies only the period
// label, and the rest is headings, instructions and empty grids.
Lines _surveillance(const Context& ctx) {
    Lines lines{T("## 4. Epidemiological situation and outbreak response", "## 4. Situation \u00e9pid\u00e9miologique et riposte"),
                "",
                T("Case-based surveillance is held in the national surveillance system, not in the imported monthly DHIS2 "
                  "extract.",
                  "La surveillance bas\u00e9e sur les cas rel\u00e8ve du syst\u00e8me national et non de l'extrait mensuel "
                  "DHIS2."),
                "",
                _unit("validate every surveillance figure against the national line list before release",
                      "valider chaque chiffre de surveillance avec la liste lin\u00e9aire nationale avant diffusion"),
                ""};
    const std::string source = narrative::src_unit();
    const std::string label = ctx.period_label();
    // Each disease gets a table of its own, with a single row for the whole period, because the
    // measures differ from one disease to the next.
    for (const auto& disease_grid : disease_grids()) {
        std::vector<std::string> headers{T("Period", "P\u00e9riode")};
        for (const auto& [en, fr] : disease_grid.measures) headers.push_back(T(en, fr));
        // Six cells for the period and the five measures, copied out of the temporary grid before
        // the first is filled.
        auto row = _blank(1, 6).front();
        row[0] = label;
        // The name has already been through T, so the same text is placed in both versions of the
        // title below.
        const std::string disease = T(disease_grid.en, disease_grid.fr);
        regional_append(lines, formatting::table(headers, {row},
                                                 T("Investigation of " + disease + " cases", "Investigation des cas de " + disease),
                                                 source));
    }
    lines.push_back(T("### 4.1 Response to vaccine-preventable disease outbreaks",
                      "### 4.1 Riposte aux \u00e9pid\u00e9mies de maladies \u00e9vitables"));
    lines.emplace_back();
    // Six blank lines for outbreaks, seven cells each to match the headers. They do not depend on
    // the districts, so the grid has the same size in every report.
    regional_append(lines, formatting::table({"District", T("Event", "\u00c9v\u00e9nement"),
                                              T("Notification date", "Date de notification"), "Investigation",
                                              T("Response date", "Date de riposte"),
                                              T("Coverage/outcome", "Couverture/r\u00e9sultat"),
                                              T("Remaining action", "Action restante")},
                                             _blank(6, 7), T("Response to VPD outbreaks", "Riposte aux \u00e9pid\u00e9mies de MEV"),
                                             source));
    lines.push_back(_unit("record each outbreak, response and remaining action from validated response reports",
                          "consigner chaque \u00e9pid\u00e9mie, sa riposte et les actions restantes \u00e0 partir des rapports de "
                          "riposte valid\u00e9s"));
    // The empty line closes the section so that whatever is appended next does not run on from the
    // instruction.
    lines.emplace_back();
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_regional
