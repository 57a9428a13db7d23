// Sections 3 to 19 through their builders, in the outline's order, and the
// closing sections the entry writes itself.
#include <functional>
#include <map>

#include "base/error.hpp"
#include "base/markdown_safe.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/sections/immunization_blocks.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace {

using i18n::T;
using i18n::TT;

void append(std::vector<std::string>& L, const Lines& lines) { L.insert(L.end(), lines.begin(), lines.end()); }

// The lines a section's figures are computed from that its outline pattern
// does not find: the wholes its shares are taken of and the lines its
// builder finds by patterns of their own. What cannot be on them stands in
// the note under the section too, beside the figures built on them.
std::vector<const base::Regex*> lines_read_besides(std::string_view key) {
    if (key == "4.") return {&LIVEB_FAC_RX(), &CIVREG_RX(), &CSEC_RX()};
    if (key == "5.")
        return {&DELIV_FAC_RX(),     &MOTHER_STAY48_RX(),  &PNC_MOTHER_RX(), &PNC_MOTHER_W6_RX(),
                &EBF_COUNSEL48_RX(), &EBF_INIT48_RX(),     &VITA_PP_RX(),    &IRON_PP_RX()};
    if (key == "6.") return {&LIVEB_FAC_RX(), &NB_PNC48_RX(), &NB_PNC610_RX(), &KMC_RX(), &LBW_RX()};
    // The share of all consultations that malaria takes.
    if (key == "8.") return {&ALL_CONS_RX()};
    if (key == "13.") return {&LIVEB_FAC_RX(), &CIVREG_RX()};
    return {};
}

// The lines a section reads: its outline pattern, for the causes sections
// the morbidity block's lines of their kind (and the all-cause
// consultations), which that pattern does not find, and the lines it reads
// besides.
std::string section_lines(const Section& section) {
    const std::string_view key = section_key(section.heading);
    std::string lines(section.pattern);
    if (key == "14.") lines += "|" + CAUSE_CONS_RX().pattern() + R"(|Nombre total de consultations\s*$)";
    if (key == "15.") lines += "|" + CAUSE_HOSPI_RX().pattern();
    for (const base::Regex* rx : lines_read_besides(key)) lines += "|(?:" + rx->pattern() + ")";
    return lines;
}

}  // namespace

void outline_sections(Context& ctx) {
    const Json& doc = ctx.doc;
    const Json& dpop = ctx.dpop;
    const int months = ctx.months;
    Figures& figs = *ctx.figs;
    Trend& trend = *ctx.trend;
    const PrevDoc& prev = ctx.prev_doc;
    const std::string& plabel = ctx.plabel;
    const std::string& dname = ctx.dname;
    // Where a section chooses between two forms' lines, it does so per
    // facility and month.
    const MonthEntries by_month = month_entries(trend, doc);

    // One builder per section number; the order of SECTIONS alone decides
    // the report's order.
    const std::map<std::string_view, std::function<Lines()>> builders = {
        {"3.", [&] { return prenatal_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"4.", [&] { return deliveries_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"5.", [&] { return postnatal_mother_section(doc, figs, plabel, &trend); }},
        {"6.", [&] { return postnatal_newborn_section(doc, figs, plabel, &trend); }},
        {"6b.", [&] { return family_planning_section(doc, dpop, months, figs, trend, plabel); }},
        {"7.", [&] { return immunization_section(doc, dpop, months, figs, trend, prev, plabel, dname, ctx.profile); }},
        {"7b.", [&] { return campaigns_section(doc, dname, ctx.period, plabel, figs, trend); }},
        {"8.", [&] { return malaria_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"9.", [&] { return hiv_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"10.", [&] { return tb_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"11.",
         [&] {
             return surveillance_section(figs, plabel, dname, ctx.year, ctx.period, ctx.profile,
                                         immunization::mr2_dropout_to_validate(doc, trend));
         }},
        {"12.", [&] { return ncd_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"13.", [&] { return civil_status_section(doc, figs, trend, plabel); }},
        {"14.", [&] { return causes_section(doc, "Cons", "consultations", figs, plabel, nullptr, &trend); }},
        {"15.", [&] { return causes_section(doc, "Hospi", "hospitalizations", figs, plabel, nullptr, &trend); }},
        {"16.", [&] { return causes_section(doc, "Deces", "death", figs, plabel, &by_month, &trend); }},
        {"17.",
         [&] {
             return uhc_section(doc, figs, plabel, finance_months_missing(trend), finance_cells_left_blank(trend));
         }},
        {"18.", [&] { return drugs_section(doc, dpop, months, figs, trend, prev, plabel, dname); }},
        {"19.", [&] { return blood_section(doc, figs, plabel, &trend); }},
    };

    for (const Section& section : SECTIONS) {
        ctx.L.push_back(H2(section.heading));
        auto builder = builders.find(section_key(section.heading));
        if (builder == builders.end())
            throw base::ValueError("no builder for the section " + std::string(section.heading));
        append(ctx.L, builder->second());
        // What cannot be on the lines the section's figures are computed
        // from (a count below zero, a value that held no number) is printed
        // as the builder computed it: the note under the section names it.
        const base::Regex rx(section_lines(section), base::Regex::IGNORECASE);
        if (const std::string note = lines_to_validate_note(doc, rx); !note.empty()) append(ctx.L, {"", note});
        ctx.L.push_back("");
    }
}

void closing_sections(Context& ctx) {
    auto& L = ctx.L;
    L.push_back(H2("20. HEALTH FINANCING (FCFA)"));
    append(L, finance_section(ctx.finance, *ctx.figs, ctx.plabel, ctx.prev_doc,
                              finance_months_missing(*ctx.trend), finance_cells_left_blank(*ctx.trend)));
    L.push_back("");

    for (const ManualTable& table : MANUAL_TABLES) {
        L.push_back(H2(table.heading));
        L.push_back("[" + TT(table.intro) + "]");
        L.push_back("");
        std::string header = "|";
        std::string separator = "|";
        for (std::string_view column : table.columns) {
            header += " " + TT(column) + " |";
            separator += "---|";
        }
        L.push_back(header);
        L.push_back(separator);
        append(L, blank_rows(table.columns.size(), static_cast<std::size_t>(table.empty_rows)));
        L.push_back("");
    }

    L.push_back(H2("23. SYNTHESIS, SWOT & ACTION PLAN"));
    L.push_back(T("[Synthesis of the data review, SWOT analysis and district action plan — to be completed at the "
                  "district review (monitoring) meeting.]",
                  "[Synthèse de la revue des données, analyse SWOT et plan d'action du district — à compléter lors "
                  "de la réunion de revue (monitorage) du district.]"));
    L.push_back("");
    L.push_back(H3("SWOT Analysis"));
    for (std::string_view header : {"| Strengths | Weaknesses |", "| Opportunities | Threats |"}) {
        L.push_back(TT(header));
        L.push_back("|---|---|");
        append(L, blank_rows(2, 4));
        L.push_back("");
    }
    L.push_back(H3("District Action Plan"));
    L.push_back(TT("| S/N | Problem identified | Planned action | Responsible | Deadline | Success indicator |"));
    L.push_back("|---|---|---|---|---|---|");
    append(L, blank_rows(6, 10));
    L.push_back("");

    const Lines recs = recommendations(ctx.doc, ctx.dpop, ctx.months, ctx.facs, ctx.profile,
                                       ctx.trend ? &*ctx.trend : nullptr);
    L.push_back(H2("RECOMMENDATIONS"));
    L.push_back(T("_Priority actions suggested by the data (up to ten). Review and adopt at the district review "
                  "meeting._",
                  "_Actions prioritaires suggérées par les données (jusqu'à dix). À revoir et adopter lors de la "
                  "réunion de revue du district._"));
    L.push_back("");
    L.push_back(TT("| S/N | Recommendation |"));
    L.push_back("|---|---|");
    // A text may carry facility names: kept to its one cell.
    for (std::size_t k = 0; k < recs.size(); ++k)
        L.push_back("| " + std::to_string(k + 1) + " | " + base::cell_safe(recs[k]) + " |");

    L.push_back("");
    L.push_back(T("_Prepared and validated by:_", "_Préparé et validé par :_"));
    L.push_back("");
    L.push_back(T("**The Chief of Health District**", "**Le Chef de District de Santé**"));
    L.push_back("");
    L.push_back(T("Name: [__________________________]          Signature: ____________________          Date: "
                  "______________",
                  "Nom : [__________________________]          Signature : ____________________          Date : "
                  "______________"));
    L.push_back("");
}

}  // namespace corvane::legacy::halvern::report
