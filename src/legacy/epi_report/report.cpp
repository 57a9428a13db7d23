/*
 * Prepares the model history and the small texts a report needs around its sections. The history
 * runs candidate periods through the build's memo and stores pointers to the memo's models, so the
 * memo must outlive the map. The preamble turns the context's denominators and month count into
 * lines, handing T an English and a French text for each sentence.
 */
#include "legacy/epi_report/report.hpp"

#include <utility>

#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_report {

using i18n::T;

namespace {

// {"202601", "202602"} gives "months with no data: 202601, 202602"; an empty list leaves the bare
// prefix.
std::string missing_message(const std::vector<std::string>& months) {
    std::string text = "months with no data: ";
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (i) text += ", ";
        text += months[i];
    }
    return text;
}

}  // namespace

// The base is initialised before the member, so the message is read from the parameter before its
// strings are moved away.
MissingMonths::MissingMonths(std::vector<std::string> months)
    : std::runtime_error(missing_message(months)), months(std::move(months)) {}

History build_history(report_context::Memo& memo, std::string_view scope, std::string_view period) {
    std::vector<std::string> candidates = periods::previous_years(period, HISTORY_YEARS);
    candidates.emplace_back(period);
    History kept;
    for (auto& candidate : candidates) {
        const epi_data::Model& model = memo.model(scope, candidate);
        // The model is looked up before its code is moved into the map as the key; a kept
        // candidate must not be read after this.
        if (!model.months_present.empty()) kept.set(std::move(candidate), &model);
    }
    // One period alone offers no comparison: if only 2026Q1 carries data, the map comes back
    // empty.
    if (kept.size() < 2) kept.clear();
    return kept;
}

// Loaded targets name the source themselves; `source` decides only when ctx.targets is null.
std::vector<std::string> _preamble(const report_context::Context& ctx, std::string_view source) {
    const std::string microplan_year(targets::MICROPLAN_YEAR);
    // The record the run loaded, with the year of its figures.
    const std::string source_name = ctx.targets ? narrative::targets_name(ctx.targets)
                                    : source == targets::MICROPLAN
                                        ? T(microplan_year + " microplan", "microplan " + microplan_year)
                                        : T("CIS population extract", "extrait de population CIS");
    const std::string date = epi_clock::today();
    std::vector<std::string> lines{
        T("*Generated on " + date + ". Denominator source: " + source_name + ". Language: English.*",
          "*G\u00e9n\u00e9r\u00e9 le " + date + ". Source des d\u00e9nominateurs : " + source_name +
              ". Langue : fran\u00e7ais.*"),
        std::string()};
    // Stays empty without targets, which leaves the substitution note out.
    const std::string substituted = ctx.targets ? ctx.targets->year_substituted : std::string();
    if (!substituted.empty()) {
        const std::string wanted = periods::year_of(ctx.period);
        lines.push_back(T("**[The CIS population extract for " + wanted +
                              " is not held. Every denominator in this report is the " + substituted +
                              " population. For the EPI Unit: confirm this is acceptable, or supply the " + wanted +
                              " extract.]**",
                          "**[L'extrait de population CIS " + wanted +
                              " n'est pas disponible. Tous les d\u00e9nominateurs de ce rapport sont ceux de " +
                              substituted + ". Pour le Service PEV : confirmer, ou fournir l'extraction " + wanted +
                              ".]**"));
        lines.emplace_back();
    }
    // Counts the months covered, with or without data, as Context::target does when it prorates: a
    // quarter prints "3/12".
    const int months = ctx.month_count();
    if (months > 1) {
        const std::string n = std::to_string(months);
        lines.push_back(T("*Annual targets are prorated to " + n + "/12 of the year throughout this report.*",
                          "*Les cibles annuelles sont proratis\u00e9es \u00e0 " + n +
                              "/12 de l'ann\u00e9e dans tout ce rapport.*"));
        lines.emplace_back();
    }
    return lines;
}

// Replacing single bytes leaves accented letters whole, since no byte of a multi-byte UTF-8
// character equals a blank or a hyphen.
std::string _slug(std::string_view scope) {
    std::string slug(scope);
    for (char& c : slug)
        if (c == ' ' || c == '-') c = '_';
    return slug;
}

}  // namespace corvane::legacy::epi_report::epi_report
