// Sections 8 to 10: the conclusion, the recommendations and the action
// plan, all three read off the run's findings items. They restate the
// observations and the actions; the cause, the deadline and the indicator
// are left to the review meeting.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_sections3 {

using formatting::num;
using formatting::pct;
using formatting::Value;
using i18n::T;

namespace {

// The three further coverages of the conclusion, each with the words of
// its target population.
struct FurtherCoverage {
    // Key used for the dose total, the denominator lookup and the printed label, so it has to be
    // spelled as the model spells it.
    std::string_view code;
    std::string_view en;
    std::string_view fr;
};
// The conclusion prints its clauses in this order. A new entry needs a code with a denominator
// name in the targets module; without one it gets no cohort and is passed over.
constexpr FurtherCoverage FURTHER_COVERAGES[] = {
    {"BCG", "live births", "naissances vivantes"},
    {"OPV0", "live births", "naissances vivantes"},
    {"MR2", "children aged 12 to 23 months", "enfants de 12 \u00e0 23 mois"},
};

}  // namespace

// The second list is taken by value, so its strings can be moved out without touching the caller's
// copy.
void detail::append(Lines& lines, Lines more) {
    for (auto& line : more) lines.push_back(std::move(line));
}
// The empty line after the text ends the Markdown paragraph; without it the next text would run on
// into this one.
void detail::paragraph(Lines& lines, std::string text) {
    lines.push_back(std::move(text));
    lines.emplace_back();
}

// Builds the doses sentence, the Penta coverage sentence, the further coverages and then the
// findings list. The first is written for every run; each later part depends on what the model
// holds or on whether there are findings.
Lines conclusion(const report_context::Context& ctx, const std::vector<FindingItem>& items) {
    Lines lines{"## 8. Conclusion", ""};
    const epi_data::Model& model = ctx.model;
    const Value penta1 = model.total("Penta1");
    const Value penta3 = model.total("Penta3");
    const Value target = ctx.target("surviving_infants");
    const Value first = formatting::coverage(penta1, target);
    const Value third = formatting::coverage(penta3, target);
    const std::string where = ctx.period_label() + ", " + ctx.scope_label();
    // A sum over a dose cell below zero or of no number is no count of
    // doses: it, and the coverage built on it, read "To validate".
    const bool first_unread = model.dose_below_zero("Penta1");
    // Held beside the totals rather than in them: the total may still carry a value, so later
    // choices have to look at the flag as well.
    const bool third_unread = model.dose_below_zero("Penta3");
    // The flag is looked at before the number, so a total with an unread cell in it is not printed
    // as a count.
    const auto doses_en = [](bool unread, Value doses, const std::string& label) {
        return unread ? label + " doses reading \"To validate\"" : num(doses) + " " + label + " doses";
    };
    const auto doses_fr = [](bool unread, Value doses, const std::string& label) {
        return unread ? "des doses de " + label + " \"\u00c0 valider\"" : num(doses) + " doses de " + label;
    };
    detail::paragraph(lines, T("In " + where + " recorded " + doses_en(first_unread, penta1, "Penta 1") + " and " +
                                   doses_en(third_unread, penta3, "Penta 3") + " against a target of " +
                                   formatting::people(target) + " surviving infants.",
                               "En " + ctx.period_label() + ", les formations " + ctx.of_scope() +
                                   " ont enregistr\u00e9 " + doses_fr(first_unread, penta1, "Penta 1") + " et " +
                                   doses_fr(third_unread, penta3, "Penta 3") + " pour une cible de " +
                                   formatting::people(target) + " enfants survivants."));
    const std::string objective = detail::whole(epi_vocabulary::OBJECTIVE);
    const auto coverage_en = [](bool unread, Value coverage, const std::string& label) {
        return unread ? "a " + label + " coverage reading \"To validate\"" : "a " + label + " coverage of " + pct(coverage);
    };
    const auto coverage_fr = [](bool unread, Value coverage, const std::string& label) {
        return unread ? "une couverture " + label + " \"\u00c0 valider\"" : "une couverture " + label + " de " + pct(coverage);
    };
    // A missing or zero target leaves nothing to divide by, and then not even the "To validate"
    // wording is given for a coverage.
    const bool targeted = target && *target != 0;
    // Both halves of the sentence must have something to say, a coverage or the "To validate"
    // reading. If Penta 3 has neither, the whole sentence is dropped, even where Penta 1 has a
    // coverage.
    if (targeted && (first || first_unread) && (third || third_unread))
        detail::paragraph(lines, T("That is " + coverage_en(first_unread, first, "Penta 1") + " and " +
                                       coverage_en(third_unread, third, "Penta 3") + ", against an objective of " +
                                       objective + "%.",
                                   "Soit " + coverage_fr(first_unread, first, "Penta 1") + " et " +
                                       coverage_fr(third_unread, third, "Penta 3") + ", pour un objectif de " +
                                       objective + " %."));

    // Collects the clauses of up to three antigens, so that they print as one sentence or not at
    // all.
    std::string further;
    for (const auto& entry : FURTHER_COVERAGES) {
        const auto field = targets::denominator_name(entry.code);
        const Value doses = model.total(entry.code);
        // An antigen with no denominator name, or with an empty one, gets no cohort and so drops
        // out two steps below.
        const Value cohort = field && !field->empty() ? ctx.target(*field) : std::nullopt;
        const Value coverage = formatting::coverage(doses, cohort);
        // Tied to a usable cohort for the same reason as the Penta sentence: without a target
        // there is no coverage to call unread.
        const bool unread = cohort && *cohort != 0 && model.dose_below_zero(entry.code);
        if (!coverage && !unread) continue;
        // The separator goes in front of a clause that follows another. With BCG skipped and the
        // other two kept, the text is the OPV0 clause, "; " and the MR2 clause.
        if (!further.empty()) further += "; ";
        const std::string label = epi_vocabulary::label_of(entry.code);
        // This has to come before the normal wording, because the coverage may well hold a value
        // here, worked out from a total that is not to be shown.
        if (unread) {
            further += T(label + " reads \"To validate\"", label + " est \"\u00c0 valider\"");
            continue;
        }
        further += T(label + " is " + pct(coverage) + " (" + num(doses) + " of " + formatting::people(cohort) + " " +
                         std::string(entry.en) + ")",
                     label + " est \u00e0 " + pct(coverage) + " (" + num(doses) + " sur " + formatting::people(cohort) + " " +
                         std::string(entry.fr) + ")");
    }
    if (!further.empty()) detail::paragraph(lines, further + ".");

    // Without findings the section closes on this sentence. The list, the remark on months that
    // reported and the request for local context are written just for a run with findings.
    if (items.empty()) {
        detail::paragraph(lines, T("No indicator in this review fell outside its acceptable range.",
                                   "Aucun indicateur de cette revue ne sort de sa plage acceptable."));
        return lines;
    }
    detail::paragraph(lines, T("This review identified the following:",
                               "Cette revue a identifi\u00e9 les \u00e9l\u00e9ments suivants :"));
    // The problem text is stored as a fragment: the capital and the full stop are added here, so a
    // problem that ended in its own full stop would show two.
    for (const auto& item : items) lines.push_back("- " + detail::first_upper(item.problem) + ".");
    lines.emplace_back();
    // Warns that the totals quoted above add up only the months received, so a reader does not
    // take a low figure as final.
    if (!model.is_complete())
        detail::paragraph(lines, T("These figures are the sum of the months that reported. They understate the period.",
                                   "Ces chiffres sont la somme des mois ayant rapport\u00e9. Ils sous-estiment la "
                                   "p\u00e9riode."));
    detail::paragraph(lines, formatting::for_the_unit(
                                 "add the local context behind these findings; the tool states what the data shows "
                                 "and does not attribute a cause",
                                 "ajouter le contexte local expliquant ces constats ; l'outil \u00e9nonce ce que "
                                 "montrent les donn\u00e9es et n'attribue aucune cause"));
    return lines;
}

// The context is unnamed because nothing here reads it; the parameter keeps the signature the same
// as that of the other two sections.
Lines recommendations(const report_context::Context&, const std::vector<FindingItem>& items) {
    Lines lines{T("## 9. Recommendations", "## 9. Recommandations"), ""};
    if (items.empty()) {
        detail::paragraph(lines, T("Maintain the present level of performance and reporting.",
                                   "Maintenir le niveau actuel de performance et de rapportage."));
        return lines;
    }
    // Holds the action texts already printed. Several findings may call for the same action, and
    // it is to be listed once.
    std::set<std::string> listed;
    int number = 0;
    for (const auto& item : items) {
        // The insertion fails for a repeated text, and the item is passed over before the counter
        // moves, so the numbers have no gaps. Actions A, B, A give "1. A" and "2. B", and the
        // person named is the one on the first A. The comparison is on the exact text, so a
        // different wording counts as another action.
        if (!listed.insert(item.action).second) continue;
        lines.push_back(std::to_string(++number) + ". " + item.action + " \u2014 *" + item.who + "*.");
    }
    lines.emplace_back();
    return lines;
}

// One row per finding in the order of the items. Unlike the recommendations, a repeated action
// stays, since each row belongs to its own problem.
Lines action_plan(const report_context::Context& ctx, const std::vector<FindingItem>& items) {
    Lines lines{T("## 10. Action plan", "## 10. Plan d'action"), "",
                T("The problems and actions below are taken from the findings of this review. The cause, the "
                  "responsible officer and the deadline are agreed in the review meeting and are left blank here.",
                  "Les probl\u00e8mes et actions ci-dessous sont issus des constats de cette revue. La cause, le "
                  "responsable et l'\u00e9ch\u00e9ance sont convenus en r\u00e9union de revue et restent \u00e0 "
                  "compl\u00e9ter."),
                ""};
    const std::string dash = formatting::dash();
    std::vector<std::vector<std::string>> rows;
    // The six cells follow the order of the header row below: problem, cause, action, responsible,
    // deadline, indicator. Moving a column means changing both places.
    for (const auto& item : items)
        rows.push_back({detail::first_upper(item.problem), dash, item.action, item.who, dash, dash});
    // Without findings the table still gets one line, made of six dashes. The count has to stay
    // equal to the number of headers.
    if (rows.empty()) rows.emplace_back(6, dash);
    detail::append(lines, formatting::table({T("Problem", "Probl\u00e8me"), T("Cause", "Cause"), T("Action", "Action"),
                                         T("Responsible", "Responsable"), T("Deadline", "\u00c9ch\u00e9ance"),
                                         T("Indicator", "Indicateur")},
                                        rows, T("Action plan, " + ctx.period_label(), "Plan d'action, " + ctx.period_label())));
    detail::paragraph(lines, formatting::for_the_unit(
                                 "agree the cause, the responsible officer and the deadline for each line in the "
                                 "review meeting",
                                 "convenir en r\u00e9union de revue de la cause, du responsable et de l'\u00e9ch\u00e9ance "
                                 "de chaque ligne"));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections3
