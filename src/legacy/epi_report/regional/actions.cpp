// Sections 9 to 11 of the regional report: the priority action plan (one row
// per district whose Penta 3 coverage, reporting or vaccine use needs attention, then the
// data-quality findings to validate), the financial grids and the sign-off.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

// Percent floor shared by Penta 3 coverage and reporting completeness. Both tests use a strict
// less-than, so a district at exactly 90.0 stays off the plan while 89.9 puts it on.
constexpr double ACTION_OBJECTIVE = 90.0;

// An English and French text pair, used for column headers as well as row labels. The members are
// views that own nothing, so the texts behind them must outlive the table being built; the callers
// here pass string literals.
struct FixedRow {
    std::string_view en;
    std::string_view fr;
};

// Each fixed row's text followed by `dashes` dashes.
std::vector<std::vector<std::string>> fixed_rows(const std::vector<FixedRow>& texts, std::size_t dashes) {
    // A row comes out as one label cell plus the dashes, so callers must pass the header count
    // minus one: six headers go with 5, four headers with 3. Nothing here checks the two against
    // each other.
    std::vector<std::vector<std::string>> rows;
    for (const auto& text : texts) {
        std::vector<std::string> row{T(text.en, text.fr)};
        row.insert(row.end(), dashes, formatting::dash());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The order of the pairs is the column order, and the number of pairs sets the width that the rows
// passed to the same table have to match.
std::vector<std::string> fixed_headers(const std::vector<FixedRow>& texts) {
    std::vector<std::string> headers;
    for (const auto& text : texts) headers.push_back(T(text.en, text.fr));
    return headers;
}

// The findings that put a district on the plan, coverage first, each read
// as the table it comments gives it: Penta 3 coverage as section 6's
// performance grid divides it (the run's own target, else the region's CIS
// figure), completeness as section 5's reporting table counts it (reports
// received over reports expected).
std::vector<std::string> district_findings(const Context& ctx, const targets::Targets* cis,
                                           const Completeness& counted, const std::string& district) {
    // The order of the pushes below is the order in which the findings read in the table cell. An
    // empty result means that the district gets no row on the plan.
    std::vector<std::string> found;
    const auto& values = _district_values(ctx.model.districts, district);
    // A null pointer means that no Penta 3 figure is held. It is turned into an empty value below
    // rather than 0, so the district reads as coverage unavailable and not as 0 per cent.
    const double* penta3 = values.find("Penta3");
    Value target = _target(ctx, district, "surviving_infants");
    // The regional figure is a fallback and never replaces a target the run already has. The
    // pointer may be null, in which case the target stays empty.
    if (!target && cis) target = _cis_prorated(ctx, *cis, district, "surviving_infants");
    const Value coverage = formatting::coverage(penta3 ? Value(*penta3) : std::nullopt, target);
    // Three outcomes: no figure is itself a finding, a figure below 90 or above the plausible
    // limit is quoted as it stands, and anything between adds nothing. Low and implausibly high
    // coverage share the same wording, so the reader tells them apart by the percentage.
    if (!coverage)
        found.push_back(T("Penta 3 coverage unavailable", "Couverture Penta 3 indisponible"));
    else if (*coverage < ACTION_OBJECTIVE || *coverage > formatting::IMPLAUSIBLE_ABOVE)
        found.push_back("Penta 3 " + formatting::pct(coverage));
    // A district missing from the map is reported as unavailable. Reading it with a default of 0
    // would wrongly call it below objective, and skipping it would hide the gap.
    const auto completeness = counted.find(district);
    if (completeness == counted.end())
        found.push_back(T("reporting completeness unavailable", "compl\u00e9tude des rapports indisponible"));
    else if (completeness->second < ACTION_OBJECTIVE)
        found.push_back(T("reporting below objective", "rapportage sous l'objectif"));
    // The district's vaccines whose doses given exceed the quantity used,
    // as its vaccine-management cells read them.
    std::string above;
    // The lookup is asked about this one district, and the vaccines it returns are joined with
    // commas in the order they come.
    for (const auto& item :
         epi_reference_tables::given_above_used({district}, epi_reference_tables::wastage_lookups(ctx.model, true)))
        above += (above.empty() ? "" : ", ") + item.vaccine;
    // However many vaccines are concerned, they make one finding, with the list in brackets. The
    // list is built before the texts so that both languages name the same vaccines.
    if (!above.empty())
        found.push_back(T("doses given above doses used (" + above + ")",
                          "doses administr\u00e9es sup\u00e9rieures aux doses utilis\u00e9es (" + above + ")"));
    return found;
}

// The separator goes before every part but the first, so one part comes back unchanged and an
// empty list gives an empty string. It serves both the findings of a district and the list of
// health areas.
std::string joined_with(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

void add_section_lines(Lines& lines, Lines more) { epi_sections3::detail::append(lines, std::move(more)); }

}  // namespace

// Builds the three sections in print order. Only section 9 reads figures from the context; the
// grids of sections 10 and 11 are fixed labels with dashes to be completed by hand.
Lines _actions_finance(const Context& ctx) {
    Lines lines{T("## 9. Priority actions", "## 9. Actions prioritaires"), ""};
    std::vector<std::vector<std::string>> action_rows;
    // The regional targets and the completeness counts are fetched once, before the loop, and
    // shared by all the districts. The targets pointer can be null, which district_findings checks
    // before using it.
    const targets::Targets* cis = _cis_targets(ctx);
    const Completeness counted = _counted_completeness(ctx);
    for (const auto& district : _districts(ctx)) {
        const std::vector<std::string> found = district_findings(ctx, cis, counted, district);
        if (found.empty()) continue;
        // Six cells to match the six headers below: the district, its findings joined by
        // semicolons, one standard action, then dashes for the responsible person, the deadline
        // and the indicator, which the unit fills in.
        action_rows.push_back({district, joined_with(found, "; "),
                               T("Validate data and agree corrective action",
                                 "Valider les donn\u00e9es et convenir d'une action"),
                               formatting::dash(), formatting::dash(), formatting::dash()});
    }
    // When no district has a finding, one blank row of six cells keeps the table in the report,
    // ready to be completed by hand.
    if (action_rows.empty()) action_rows = _blank(1, 6);
    add_section_lines(lines, formatting::table(fixed_headers({{"District", "District"},
                                                              {"Finding", "Constat"},
                                                              {"Action", "Action"},
                                                              {"Responsible", "Responsable"},
                                                              {"Deadline", "\u00c9ch\u00e9ance"},
                                                              {"Indicator", "Indicateur"}}),
                                               action_rows, T("Priority action plan", "Plan d'actions prioritaires"),
                                               narrative::src_dhis2(ctx)));

    // The findings may be absent altogether, so the pointer is tested before its lists. An empty
    // list writes no paragraph, which avoids a sentence that ends in no names.
    if (ctx.findings && !ctx.findings->no_data.empty()) {
        std::vector<std::string> safe;
        // The names come from the data and land in running text, so each passes through line_safe
        // on its own before the commas are added.
        for (const auto& name : ctx.findings->no_data) safe.push_back(core::render::markdown::line_safe(name));
        const std::string names = joined_with(safe, ", ");
        epi_sections3::detail::paragraph(
            lines, T("Health areas with a denominator but no reported doses: " + names + ".",
                     "Aires avec d\u00e9nominateur mais sans doses rapport\u00e9es : " + names + "."));
    }
    if (ctx.findings && !ctx.findings->implausible.empty()) {
        // The same count is needed as text for the sentence and as a double for the agreement: 1
        // gives "1 health area has", 3 gives "3 health areas have". The double named counted hides
        // the completeness map of that name inside this block. The 150% in the sentence is plain
        // text, so a change to the limit behind the list has to be made here too.
        const auto count = ctx.findings->implausible.size();
        const std::string figure = std::to_string(count);
        const double counted = static_cast<double>(count);
        epi_sections3::detail::paragraph(
            lines, T(figure + " " + narrative::agree(counted, "health area has", "health areas have") +
                         " Penta 1 at or above 150% and require validation in district reports.",
                     figure + " " + narrative::agree(counted, "aire a", "aires ont") +
                         " un Penta 1 \u00e0 150 % ou au-dessus, \u00e0 valider dans les rapports de district."));
    }

    // The empty strings are blank lines that keep the heading, the instruction and the table apart
    // in the markdown.
    lines.insert(lines.end(), {T("## 10. Financial statement", "## 10. Situation financi\u00e8re"), "",
                               _unit("complete all financial figures from the regional accounting database",
                                     "compl\u00e9ter tous les chiffres financiers \u00e0 partir de la base comptable r\u00e9gionale"), ""});
    // Six headers, so the funding sources below take 5 dashes each. A column added here needs one
    // dash more in the call to fixed_rows.
    add_section_lines(lines, formatting::table(fixed_headers({{"Funding source", "Source de financement"},
                                                              {"Opening balance", "Solde initial"},
                                                              {"Funds received", "Fonds re\u00e7us"},
                                                              {"Expenditure", "D\u00e9penses"},
                                                              {"Available balance", "Solde disponible"},
                                                              {"Execution", "Ex\u00e9cution"}}),
                                               fixed_rows({{"GAVI/FPP", "GAVI/FPP"},
                                                           {"GAVI RSS", "GAVI RSS"},
                                                           {"WHO", "OMS"},
                                                           {"UNICEF", "UNICEF"},
                                                           {"Government", "\u00c9tat"},
                                                           {"Other", "Autre"}},
                                                          5),
                                               T("Mobilisation and financial execution",
                                                 "Mobilisation et ex\u00e9cution financi\u00e8re"),
                                               narrative::src_unit()));
    // Same width as the funding table but different columns: this one starts from the approved
    // budget and has no opening balance, so the two header lists cannot be shared.
    add_section_lines(
        lines, formatting::table(fixed_headers({{"Component", "Composante"},
                                                {"Approved budget", "Budget approuv\u00e9"},
                                                {"Funds received", "Fonds re\u00e7us"},
                                                {"Expenditure", "D\u00e9penses"},
                                                {"Balance", "Solde"},
                                                {"Execution", "Ex\u00e9cution"}}),
                                 fixed_rows({{"Programme management and funding", "Gestion et financement"},
                                             {"Supply, quality and logistics", "Approvisionnement, qualit\u00e9 et logistique"},
                                             {"Service delivery", "Prestation des services"},
                                             {"Surveillance, VPD response and AEFI", "Surveillance, riposte MEV et MAPI"},
                                             {"Demand generation", "Cr\u00e9ation de la demande"},
                                             {"Monitoring and data", "Suivi et donn\u00e9es"}},
                                            5),
                                 T("Budget execution by component", "Ex\u00e9cution budg\u00e9taire par composante"),
                                 narrative::src_unit()));

    lines.insert(lines.end(),
                 {T("## 11. Formal completion and validation", "## 11. Finalisation et validation"), "",
                  _unit("resolve every red completion instruction, validate every anomaly, update Word fields, and "
                        "obtain Regional EPI Officer approval before release",
                        "traiter chaque instruction rouge \u00e0 compl\u00e9ter, valider chaque anomalie, mettre \u00e0 jour les "
                        "champs Word et obtenir l'approbation du responsable r\u00e9gional du PEV avant diffusion"),
                  ""});
    // Four columns here, so the three sign-off steps are padded with 3 dashes and not 5.
    add_section_lines(lines, formatting::table(fixed_headers({{"Validation step", "\u00c9tape de validation"},
                                                              {"Name/title", "Nom/fonction"},
                                                              {"Date", "Date"},
                                                              {"Signature", "Signature"}}),
                                               fixed_rows({{"Prepared by", "Pr\u00e9par\u00e9 par"},
                                                           {"Data validated by", "Donn\u00e9es valid\u00e9es par"},
                                                           {"Approved by", "Approuv\u00e9 par"}},
                                                          3),
                                               T("Report validation", "Validation du rapport"), narrative::src_unit()));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_regional
