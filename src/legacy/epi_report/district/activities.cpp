// Section 3 (communication activities against their plan) and section
// 4.1.2 (fixed and outreach sessions by facility) of a district's EPI
// review. A shortfall is stated with its figure; its cause is asked of the
// EPI Unit.
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_sections {

using formatting::num;
using i18n::T;

namespace {

// An activity is realised when at least this share of its plan was held.
constexpr double REALISED_FROM = 90.0;
// A sentence names at most this many facilities; its count stays whole.
constexpr std::size_t NAMED_FACILITIES = 12;

// A missing record and a missing state both come back as none, whereas a recorded zero comes back
// as 0. sessions() relies on having the number itself, since it tests the plan against zero.
std::optional<double> state_of(const epi_data::States* states, std::string_view state) {
    if (!states) return std::nullopt;
    const double* value = states->find(state);
    return value ? std::optional<double>(*value) : std::nullopt;
}

// Held over planned, in percent; none without both or for a plan of 0.
std::optional<double> realisation_rate(const epi_data::States* states) {
    // The order of the arguments matters: 18 sessions held of 20 planned is 90%, and swapping them
    // would give 111%.
    return formatting::coverage(state_of(states, "done"), state_of(states, "planned"));
}

}  // namespace

// Every wanted activity keeps its row, in the order given, even when nothing was recorded for it;
// its rate is then a dash. The five cells have to stay in step with the headers communication()
// takes from the vocabulary.
std::vector<std::vector<std::string>> _activity_rows(const report_context::Context& ctx,
                                                     const std::vector<Activity>& wanted) {
    std::vector<std::vector<std::string>> rows;
    for (const Activity& activity : wanted) {
        const epi_data::States* states = ctx.model.activities.find(activity.key);
        const auto rate = realisation_rate(states);
        rows.push_back({T(activity.en, activity.fr), num(state_of(states, "planned")), num(state_of(states, "done")),
                        rate ? formatting::rate_cell(rate) : formatting::dash(), num(state_of(states, "reached"))});
    }
    return rows;
}

// There are three outcomes. Any activity under the threshold is named, whatever the others did.
// With none under it, the sentence about every activity is written only if each one had a rate.
// Otherwise nothing is said: with three activities at 95%, 100% and no plan, computed is 2 against
// 3 wanted, and the result is empty.
Lines _realisation_commentary(const report_context::Context& ctx, const std::vector<Activity>& wanted) {
    std::size_t computed = 0;
    std::vector<std::pair<std::string, double>> short_of_plan;
    for (const Activity& activity : wanted) {
        const auto rate = realisation_rate(ctx.model.activities.find(activity.key));
        if (!rate) continue;
        ++computed;
        // The comparison is strict, so exactly 90% counts as realised, in agreement with the "at
        // least 90%" of the sentence below. That sentence spells the figure out, so a change to
        // REALISED_FROM has to be carried into the texts too.
        if (*rate < REALISED_FROM) short_of_plan.emplace_back(T(activity.en, activity.fr), *rate);
    }
    if (short_of_plan.empty()) {
        if (computed != wanted.size()) return {};
        return {T("Every activity above reached at least 90% of its plan.",
                  "Chaque activit\u00e9 ci-dessus a atteint au moins 90 % de son plan."),
                ""};
    }
    // The list is moved away here, so short_of_plan must not be read after this line.
    const std::string names = shortfall_names(std::move(short_of_plan));
    return {T("Below 90% of plan: " + names + ".", "En dessous de 90 % du plan : " + names + "."), "",
            formatting::for_the_unit(
                "state why the activities named above fell short of their plan",
                "indiquer pourquoi les activit\u00e9s cit\u00e9es ci-dessus n'ont pas atteint leur plan"),
            ""};
}

Lines communication(const report_context::Context& ctx) {
    // One list serves the check for reported activities, the table and the commentary, so "every
    // activity above" refers to the same rows the reader has just seen.
    const std::vector<Activity> wanted = wanted_activities();
    Lines lines{T("## 3. Communication", "## 3. Communication"), ""};
    // Without any reported activity the section ends early with a plain statement and a question
    // to the unit, so no table of dashes is printed and the remark on rumours is left out as well.
    if (!communication_reported(ctx.model, wanted)) {
        lines.push_back(
            T("No communication activity was reported for this period.",
              "Aucune activit\u00e9 de communication n'a \u00e9t\u00e9 rapport\u00e9e sur la p\u00e9riode."));
        lines.emplace_back();
        lines.push_back(formatting::for_the_unit(
            "confirm whether no activities were held or none were reported",
            "confirmer si aucune activit\u00e9 n'a eu lieu ou si aucune n'a \u00e9t\u00e9 rapport\u00e9e"));
        lines.emplace_back();
        return lines;
    }
    std::vector<std::string> headers;
    // The English list sets the number of columns and the French one is read at the same index, so
    // both must have the same length and order.
    for (std::size_t i = 0; i < epi_vocabulary::ACTIVITY_HEADER_EN.size(); ++i)
        headers.push_back(T(epi_vocabulary::ACTIVITY_HEADER_EN[i], epi_vocabulary::ACTIVITY_HEADER_FR[i]));
    const std::string scope = ctx.scope_label();
    const std::string period = ctx.period_label();
    append_lines(lines, formatting::table(headers, _activity_rows(ctx, wanted),
                                          T("Communication activities, " + scope + ", " + period,
                                            "Activit\u00e9s de communication, " + scope + ", " + period)));
    // The commentary has to follow the table, since its sentences speak of the activities "above".
    append_lines(lines, _realisation_commentary(ctx, wanted));
    lines.push_back(
        T("Rumours recorded and managed are not carried by the monthly activity report and are kept in the "
          "district communication register, so they cannot be computed from the extract.",
          "Les rumeurs enregistr\u00e9es et g\u00e9r\u00e9es ne figurent pas dans le rapport mensuel "
          "d'activit\u00e9s et sont tenues dans le registre de communication du district ; elles ne "
          "peuvent pas \u00eatre calcul\u00e9es \u00e0 partir de l'extraction."));
    lines.emplace_back();
    lines.push_back(formatting::for_the_unit("add the rumours recorded and how each was managed",
                                             "ajouter les rumeurs enregistr\u00e9es et la mani\u00e8re dont chacune a "
                                             "\u00e9t\u00e9 g\u00e9r\u00e9e"));
    lines.emplace_back();
    return lines;
}

Lines sessions(const report_context::Context& ctx) {
    const epi_data::Model& model = ctx.model;
    Lines lines{T("### 4.1.2 Fixed and outreach session planning",
                  "### 4.1.2 Planification des s\u00e9ances fixes et avanc\u00e9es"),
                ""};
    const std::vector<std::string> facilities = epi_config::by_folded_name(model.facility_names());
    // Without facilities only the heading is returned. This also protects the calls to front() and
    // back() below, which need a grid with headers and rows.
    if (facilities.empty()) return lines;
    // The table and the sentences below it both read their figures through activity_of, so they
    // cannot disagree about a facility.
    const auto session_of = [&model](const std::string& facility, const std::string& key) {
        return activity_of(model, facility, key);
    };
    epi_reference_tables::Grid grid = epi_reference_tables::sessions_grid(facilities, session_of);
    std::vector<std::string> headers = grid.headers;
    headers.front() = T("Health facility", "Formation sanitaire");
    // The last row is taken to be the grid's total, and it is given the scope's name in capitals.
    grid.rows.back().front() = base::to_upper(ctx.scope);
    append_lines(lines, narrative::lead("Sessions planned and held, by health facility, for the fixed strategy "
                                        "and for the advanced and mobile strategy.",
                                        "S\u00e9ances planifi\u00e9es et r\u00e9alis\u00e9es, par formation "
                                        "sanitaire, en strat\u00e9gie fixe puis en strat\u00e9gie avanc\u00e9e "
                                        "et mobile."));
    const std::string period = ctx.period_label();
    append_lines(lines, formatting::table(headers, grid.rows,
                                          T("Session planning by health facility, " + period,
                                            "Planification des s\u00e9ances par formation sanitaire, " + period)));

    std::vector<std::string> short_of_plan;
    std::vector<std::string> none_planned;
    // A facility lands in at most one list. With 8 planned and 6 held it is short of plan; with no
    // plan, or a plan of 0, it goes to none_planned even if it held 4. With 8 planned and nothing
    // recorded as held it is in neither list, because a missing figure is not read as zero.
    for (const std::string& facility : facilities) {
        // The record is kept in a local variable so that the pointers passed to state_of stay
        // valid for the whole pass of the loop.
        const epi_data::States fixed = activity_of(model, facility, "sessions_fixed");
        const auto planned = state_of(&fixed, "planned");
        const auto done = state_of(&fixed, "done");
        if (!planned || *planned == 0)
            none_planned.push_back(facility);
        else if (done && *done < *planned)
            short_of_plan.push_back(facility);
    }
    if (!short_of_plan.empty()) {
        const double n = static_cast<double>(short_of_plan.size());
        // The count is taken from the full list and only the names are capped: with 15 facilities
        // the sentence still says 15 while naming at most 12.
        const std::string count = std::to_string(short_of_plan.size());
        const std::string names = sentence_names(short_of_plan, NAMED_FACILITIES);
        append_lines(lines, narrative::note(count + " " + narrative::agree(n, "facility", "facilities") +
                                                " held fewer fixed sessions than " + narrative::agree(n, "it", "they") +
                                                " planned: " + names + ".",
                                            count + " " + narrative::agree(n, "formation", "formations") + " " +
                                                narrative::agree(n, "a tenu", "ont tenu") +
                                                " moins de s\u00e9ances fixes que pr\u00e9vu : " + names + "."));
    }
    if (!none_planned.empty()) {
        const std::string count = std::to_string(none_planned.size());
        const std::string names = sentence_names(none_planned, NAMED_FACILITIES);
        append_lines(
            lines, narrative::note(count + " recorded no fixed session plan at all: " + names + ".",
                                   count + " n'ont enregistr\u00e9 aucun plan de s\u00e9ances fixes : " + names + "."));
        // The question to the unit is added only along with the sentence naming these facilities,
        // since it refers back to them as "these".
        lines.push_back(formatting::for_the_unit(
            "confirm whether these facilities plan no fixed sessions or did not record the plan",
            "confirmer si ces formations ne planifient aucune s\u00e9ance fixe ou n'ont pas saisi le plan"));
        lines.emplace_back();
    }
    append_lines(lines, narrative::dhis2_source(period));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections
