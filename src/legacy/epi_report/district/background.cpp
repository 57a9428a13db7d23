// Sections 1 and 2 of a district's EPI review: the unit, period and
// denominators reviewed, with the target populations, and the standing
// objectives with the coverage objective of every routine antigen.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_sections {

using formatting::num;
using i18n::T;

namespace {

// One line of the target table: its label in both languages and the key used for two look-ups, the
// yearly figure through scope_annual and the period figure through the context's target. The views
// point at string literals, which live for the whole run, so the constexpr table owns no text.
struct PopulationRow {
    std::string_view en;
    std::string_view fr;
    // Passed unchanged to both look-ups, so it has to match the key the targets use; unlike the
    // labels it never reaches the page.
    std::string_view field;
};
// The rows of the target table; the period column is whatever the
// denominators' prorating gives (the two population counts come back whole).
constexpr std::array<PopulationRow, 9> POPULATION_ROWS{{
    {"Total population (estimated)", "Population totale (estim\u00e9e)", "population_estimated"},
    {"Total population (official)", "Population totale (officielle)", "population_official"},
    {"Expected live births", "Naissances vivantes attendues", "live_births"},
    {"Surviving infants 0-11 months", "Enfants survivants 0-11 mois", "surviving_infants"},
    {"Children 3-11 months", "Enfants 3-11 mois", "children_3_11m"},
    {"Children 12-23 months", "Enfants 12-23 mois", "children_12_23m"},
    {"Children 12-59 months", "Enfants 12-59 mois", "children_12_59m"},
    {"Children 0-59 months", "Enfants 0-59 mois", "children_0_59m"},
    {"Pregnant women", "Femmes enceintes", "pregnant_women"},
}};
// The fields the microplan workbook does not carry, of which its note speaks.
constexpr std::array<std::string_view, 2> MICROPLAN_GAPS{"pregnant_women", "girls_9y"};

// The standing objectives of every review.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> SPECIFIC_OBJECTIVES{{
    {"Assess the completeness and timeliness of reporting.",
     "Appr\u00e9cier la compl\u00e9tude et la promptitude des rapports."},
    {"Analyse immunisation coverage by antigen, by health area and by health facility.",
     "Analyser la couverture vaccinale par antig\u00e8ne, par aire de sant\u00e9 et par formation sanitaire."},
    {"Identify zero-dose and under-vaccinated children.",
     "Identifier les enfants z\u00e9ro dose et insuffisamment vaccin\u00e9s."},
    {"Review vaccine, injection material and cold-chain management.",
     "Examiner la gestion des vaccins, des consommables et de la cha\u00eene du froid."},
    {"Review the epidemiological situation of target diseases.",
     "Examiner la situation \u00e9pid\u00e9miologique des maladies cibles."},
    {"Agree corrective actions with those responsible and a deadline for each.",
     "Convenir d'actions correctrices avec les responsables et une \u00e9ch\u00e9ance pour chacune."},
}};

// Upper-casing first makes "region" and "Region" count alike. Every other scope value falls
// through to the health-area wording at the end of background.
bool background_of_region(const report_context::Context& ctx) { return base::to_upper(ctx.scope) == "REGION"; }

// The denominators are the microplan's (a context without any reads as the
// microplan, as its source line does).
bool background_from_microplan(const report_context::Context& ctx) {
    // The null test has to come first, since the comparison reads through the pointer.
    return !ctx.targets || ctx.targets->source == targets::MICROPLAN;
}

// Yearly figure for the whole scope, not prorated. It is empty when the context has no targets or
// when they yield nothing for the field. Callers rely on that being distinct from zero: the gap
// test in background asks whether a figure exists, not how large it is.
std::optional<double> scope_annual(const report_context::Context& ctx, std::string_view field) {
    return ctx.targets ? ctx.targets->get(field) : std::nullopt;
}

// The same look-up for one health area, with the same empty result when there are no targets. The
// figure stays yearly; the prorated one comes from the context's area_target.
std::optional<double> background_area_annual(const report_context::Context& ctx, const std::string& area,
                                             std::string_view field) {
    return ctx.targets ? ctx.targets->area(area, field) : std::nullopt;
}

// Whether the look-ups of 4.1.7 and 4.1.8 find the field for one of their
// health areas at least (the CIS population standing in for the microplan).
bool cis_stands_in(const report_context::Context& ctx, const std::string& field) {
    // The areas come from the reference tables rather than from the model's own list, because the
    // question is what those tables will be able to show.
    const std::vector<std::string> areas = epi_reference_tables::areas_of(ctx);
    // With no areas the answer would be false anyway; leaving here spares building the helpers.
    if (areas.empty()) return false;
    // Built once and captured by reference in the lambda below, so it must outlive the search.
    const epi_reference_tables::AreaHelpers helpers = epi_reference_tables::area_helpers(ctx);
    // Stops at the first area that has a figure: with ten areas, a target in one of them is enough
    // to announce coverage for the section. A target of 0 also counts, because only its presence
    // is tested.
    return std::any_of(areas.begin(), areas.end(),
                       [&](const std::string& area) { return helpers.target_of(area, field).has_value(); });
}

}  // namespace

// Builds section 1 from top to bottom: introduction, target table, notes that depend on the period
// and the source, health-area table, then the reporting counts. Both language versions of a
// sentence are put together before T picks one, so every value spliced into either is computed
// whatever the report language.
Lines background(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    // Used twice, for the rows of the health-area table and for the count in the closing sentence,
    // so the two agree.
    const std::vector<std::string> areas = model.area_names();
    // Goes through line_safe because the label is spliced into running Markdown text; the French
    // wording does the same with of_scope.
    const std::string scope = core::render::markdown::line_safe(ctx.scope_label());
    const std::string period = ctx.period_label();
    // Decides which notes appear. A period of 1 month gets only the note on population counts, 3
    // months gets both notes, and 12 months gets only the one on prorating.
    const int months = ctx.month_count();
    const std::string months_text = std::to_string(months);

    Lines lines{T("## 1. Background", "## 1. Contexte"), ""};
    // The record the figures come from, with their year ("du microplan",
    // "de l'extrait" in French).
    const std::string source = narrative::from_targets(ctx.targets);
    // The source phrase is already in the report language and carries its own preposition in
    // French, hence no "de" before it there.
    lines.push_back(T("This report reviews the immunisation data of " + scope + " for " + period +
                          ". Denominators come from " + source + ".",
                      "Ce rapport passe en revue les donn\u00e9es de vaccination " +
                          core::render::markdown::line_safe(ctx.of_scope()) + " " + narrative::pour_period(period) +
                          ". Les d\u00e9nominateurs proviennent " + source + "."));
    lines.emplace_back();
    // For a quarter the note reads "3 months" and "3/12 of the year". The warning matters because
    // a coverage computed on a prorated target must not be read against a full-year objective.
    if (months > 1) {
        lines.push_back(
            T("The period covers " + months_text + " months. Annual targets are prorated to " + months_text +
                  "/12 of the year, so a coverage figure here is comparable with the objective for the "
                  "same fraction of the year and not with an annual objective.",
              "La p\u00e9riode couvre " + months_text + " mois. Les cibles annuelles sont proratis\u00e9es \u00e0 " +
                  months_text +
                  "/12 de l'ann\u00e9e ; une couverture indiqu\u00e9e ici se compare donc \u00e0 l'objectif "
                  "pour la m\u00eame fraction d'ann\u00e9e et non \u00e0 un objectif annuel."));
        lines.emplace_back();
    }

    std::vector<std::vector<std::string>> rows;
    // Every row is printed, even when a figure is absent, since the optional is handed to the
    // formatter as it is. Over 3 months, 1,200 yearly live births give a period target of 300,
    // while a total population of 40,000 stands in both columns.
    for (const PopulationRow& row : POPULATION_ROWS)
        rows.push_back({T(row.en, row.fr), formatting::people(scope_annual(ctx, row.field)),
                        formatting::people(ctx.target(row.field))});
    append_lines(
        lines, formatting::table(
                   {T("Population group", "Groupe de population"), T("Annual target", "Cible annuelle"),
                    T("Target for " + period, "Cible " + narrative::pour_period(period))},
                   rows, T("Target population, " + scope + ", " + period, "Population cible, " + scope + ", " + period),
                   narrative::src_targets(ctx)));
    // Over a full year nothing is reduced, so the two columns would agree for every row and the
    // note would explain nothing.
    if (months < 12) {
        lines.push_back(
            T("The two population rows are counts of people alive, not annual cohorts, so they are not "
              "prorated and repeat unchanged in the period column.",
              "Les deux lignes de population sont des effectifs de personnes vivantes et non des cohortes "
              "annuelles ; elles ne sont pas proratis\u00e9es et se r\u00e9p\u00e8tent \u00e0 l'identique "
              "dans la colonne p\u00e9riode."));
        lines.emplace_back();
    }
    // Becomes true as soon as one of the fields has no yearly figure; after that the remaining
    // look-ups are skipped.
    bool gap = false;
    for (std::string_view field : MICROPLAN_GAPS) gap = gap || !scope_annual(ctx, field);
    // Both conditions are needed: the paragraph speaks of the microplan workbook by name, so a
    // field missing from another source must not trigger it.
    if (gap && background_from_microplan(ctx)) {
        // What 4.1.7 and 4.1.8 then show: coverage where the CIS population
        // gives their health areas the target, else doses alone.
        const bool tetanus_coverage = cis_stands_in(ctx, "pregnant_women");
        // Asked separately from tetanus because the two can differ: one sentence may announce
        // coverage while the other announces doses alone.
        const bool hpv_coverage = cis_stands_in(ctx, "girls_9y");
        // Names the record that supplies this particular field, which need not be the one named in
        // the introduction. The phrase is used only when the matching coverage flag is set.
        const std::string women_source = narrative::from_targets(narrative::targets_of_field(ctx, "pregnant_women"));
        const std::string girls_source = narrative::from_targets(narrative::targets_of_field(ctx, "girls_9y"));
        // The parentheses around each conditional are required, as + binds tighter than ?:. Which
        // girls' population applies is asked only once HPV coverage is known to be possible. The
        // choice is made again in the French text, so a change to one branch has to be repeated in
        // the other.
        lines.push_back(
            T("The microplan workbook carries no pregnant-women column and no nine-year-old cohort. " +
                  std::string(tetanus_coverage
                                  ? "Tetanus vaccination in pregnancy (4.1.8) is therefore measured against the "
                                    "expected pregnant women of " + women_source + ". "
                                  : "Tetanus vaccination in pregnancy (4.1.8) is therefore reported as doses given, "
                                    "with no coverage. ") +
                  (hpv_coverage ? (epi_reference_tables::hpv_girls_population(ctx) == epi_reference_tables::HpvGirls::cohort
                                     ? "HPV vaccination (4.1.7) is measured against the girls aged 9 of " + girls_source + "."
                                     : "HPV vaccination (4.1.7) is measured against the 10-14 adolescent girls' band of " +
                                           girls_source + ".")
                                : "HPV vaccination (4.1.7) is reported as doses given, with no coverage."),
              "Le fichier du microplan ne comporte ni colonne \u00ab femmes enceintes \u00bb ni cohorte de "
              "neuf ans. " +
                  std::string(tetanus_coverage
                                  ? "La vaccination antit\u00e9tanique des femmes enceintes (4.1.8) est donc "
                                    "rapport\u00e9e aux femmes enceintes attendues " + women_source + ". "
                                  : "La vaccination antit\u00e9tanique des femmes enceintes (4.1.8) est donc "
                                    "rapport\u00e9e en doses administr\u00e9es, sans couverture. ") +
                  (hpv_coverage ? (epi_reference_tables::hpv_girls_population(ctx) == epi_reference_tables::HpvGirls::cohort
                                     ? "La vaccination HPV (4.1.7) est rapport\u00e9e aux filles de 9 ans " +
                                           girls_source + "."
                                     : "La vaccination HPV (4.1.7) est rapport\u00e9e \u00e0 la tranche des "
                                       "adolescentes de 10 \u00e0 14 ans " + girls_source + ".")
                                : "La vaccination HPV (4.1.7) est rapport\u00e9e en doses administr\u00e9es, sans "
                                  "couverture.")));
        lines.emplace_back();
    }

    // Without health areas the table is left out altogether instead of printing a bare header.
    if (!areas.empty()) {
        std::vector<std::vector<std::string>> area_rows;
        // Live births and the first surviving-infants column are yearly; only the last column
        // follows the period, so over 6 months it holds half of the one before it.
        for (const std::string& area : areas)
            area_rows.push_back({area, formatting::people(background_area_annual(ctx, area, "live_births")),
                                 formatting::people(background_area_annual(ctx, area, "surviving_infants")),
                                 formatting::people(ctx.area_target(area, "surviving_infants"))});
        append_lines(lines,
                     formatting::table({T("Health area", "Aire de sant\u00e9"), T("Live births", "Naissances vivantes"),
                                        T("Surviving infants (year)", "Enfants survivants (ann\u00e9e)"),
                                        T("Surviving infants (" + period + ")", "Enfants survivants (" + period + ")")},
                                       area_rows,
                                       T("Target population by health area, " + period,
                                         "Population cible par aire de sant\u00e9, " + period),
                                       narrative::src_targets(ctx)));
    }

    // A region is described by its districts, any other scope by its health areas.
    if (background_of_region(ctx)) {
        const std::string districts = std::to_string(model.districts.size());
        // The total comes from the vocabulary, not from the model, so a district that sent nothing
        // still counts in it: data from 8 of 10 districts reads "8 of 10".
        const std::string tree = std::to_string(epi_vocabulary::_all_districts().size());
        const std::string facilities = std::to_string(model.facility_names().size());
        lines.push_back(T("The region reported data from " + districts + " of " + tree + " health districts and " +
                              facilities + " health facilities in this period.",
                          "La r\u00e9gion a rapport\u00e9 des donn\u00e9es de " + districts + " sur " + tree +
                              " districts de sant\u00e9 et de " + facilities +
                              " formations sanitaires sur la p\u00e9riode."));
    } else {
        const std::string area_count = std::to_string(areas.size());
        const std::string reporting = std::to_string(facilities_reporting(model));
        lines.push_back(T(area_count + " health areas and " + reporting + " health facilities reported in this period.",
                          area_count + " aires de sant\u00e9 et " + reporting +
                              " formations sanitaires ont rapport\u00e9 sur la p\u00e9riode."));
    }
    // The empty line ends the paragraph, so that whatever is appended next starts a new block.
    lines.emplace_back();
    return lines;
}

// Builds section 2. Only the scope, the period and the source line come from the context; the
// specific objectives and the antigen list are the same for every review.
Lines objectives(const report_context::Context& ctx) {
    const std::string scope = core::render::markdown::line_safe(ctx.scope_label());
    const std::string period = ctx.period_label();
    Lines lines{T("## 2. Objectives", "## 2. Objectifs"), ""};
    lines.push_back(T("**General objective.** Review the immunisation data of " + scope + " for " + period +
                          " in order to improve performance and data quality.",
                      "**Objectif g\u00e9n\u00e9ral.** Passer en revue les donn\u00e9es de vaccination " +
                          core::render::markdown::line_safe(ctx.of_scope()) +
                          " " + narrative::pour_period(period) +
                          " afin d'am\u00e9liorer la performance et la qualit\u00e9 des donn\u00e9es."));
    lines.emplace_back();
    lines.push_back(T("**Specific objectives.**", "**Objectifs sp\u00e9cifiques.**"));
    // Keeps the bold lead-in and the bullets apart as separate Markdown blocks.
    lines.emplace_back();
    // The dash is added after translation, so the entries of the table hold bare sentences. No
    // empty line goes between bullets, which keeps them one compact list.
    for (const auto& [en, fr] : SPECIFIC_OBJECTIVES) lines.push_back("- " + T(en, fr));
    lines.emplace_back();
    // One row an antigen, on the portrait page: the table of one row and an
    // antigen a column would need a landscape page of its own and leave it
    // nearly blank.
    std::vector<std::vector<std::string>> rows;
    // Fetched once and repeated on every row: all antigens share one objective.
    const std::string objective = epi_vocabulary::objective_cell();
    // The rows follow DOSE_ORDER, so adding or moving a code there changes this table with no edit
    // here.
    for (std::string_view code : epi_vocabulary::DOSE_ORDER) rows.push_back({epi_vocabulary::label_of(code), objective});
    append_lines(lines, formatting::table({T("Antigen", "Antig\u00e8ne"), T("Objective", "Objectif")}, rows,
                                          T("Coverage objective by antigen, " + period,
                                            "Objectif de couverture par antig\u00e8ne, " + period),
                                          narrative::src_targets(ctx)));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections
