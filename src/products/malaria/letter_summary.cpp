// Section 1: the summary tiles, the lead paragraph, the scorecard story and
// the recognition of the clean facilities.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using engine::ScoreRow;
using i18n::T;

namespace {

// Writes section 1 from the review's units and score rows. summary sorts the facilities into
// groups, and the tiles, the lead paragraph and the recognition box are all worded from those
// groups. column_summary condenses the completeness of many columns into the short text of a tile,
// and scorecard_story returns a paragraph built from the score rows, or an empty text that summary
// leaves out. The groups hold pointers into r.units, so the review must stay unchanged while the
// section is written.
std::string count_text(std::size_t n) { return num(static_cast<double>(n)); }

}  // namespace

// Averages each stored column over the given units, then words the result as one typical
// percentage or as a range. The second value holds the averages before rounding, and is empty when
// there was nothing to average. An attr other than "clinical" reads the logistics shares.
std::pair<std::string, std::vector<double>> Letter::column_summary(const std::vector<const UnitResult*>& units,
                                                                   const std::vector<bool>& stored,
                                                                   std::string_view attr) const {
    std::vector<double> values;
    for (std::size_t c = 0; c < stored.size(); ++c) {
        // Columns not stored are left out instead of counting as 0, which would drag the summary
        // down for a line nobody could send. The test for no units also prevents a division by
        // zero below.
        if (!stored[c] || units.empty()) continue;
        double sum = 0;
        for (const UnitResult* u : units) {
            const auto& shares = attr == "clinical" ? u->clinical : u->logistics;
            // A facility with a blank share, or with fewer shares than there are columns, counts
            // as 0 but still counts in the divisor: shares of 1 and blank average to 50%.
            sum += c < shares.size() ? shares[c].value_or(0.0) : 0.0;
        }
        values.push_back(100.0 * sum / static_cast<double>(units.size()));
    }
    if (values.empty()) return {T("not stored", "non enregistr\u00E9"), {}};
    // One decimal, ties to even on the exact double, as the dashboards
    // round their cells.
    std::vector<double> rounded;
    // Going through text and back gives equal doubles for averages that print alike, which is what
    // lets them be counted as the same key in the map below.
    for (double v : values) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", v);
        rounded.push_back(std::strtod(buf, nullptr));
    }
    std::map<double, int> counts;
    for (double v : rounded) ++counts[v];
    // The most frequent value; a tie takes the first column's.
    double common = rounded.front();
    int best = 0;
    // Walks the columns in order and replaces the choice on a strictly higher count, which is how
    // a tie stays with the earlier column. For 95, 100, 100, 95 both occur twice and 95 is kept.
    for (double v : rounded)
        if (counts[v] > best) {
            best = counts[v];
            common = v;
        }
    const auto [lo, hi] = std::minmax_element(rounded.begin(), rounded.end());
    // One figure is enough when at least half of the columns share it, or when they all lie less
    // than one point apart. Otherwise the range is given: 80, 90 and 97 have no value in common
    // for half of the columns, so the text runs from 80 to 97.
    if (best * 2 >= static_cast<int>(rounded.size()) || *hi - *lo < 1) return {pct(common), values};
    const auto [vlo, vhi] = std::minmax_element(values.begin(), values.end());
    return {i18n::fnum(*vlo, 0) + "\u2013" + i18n::fpct(*vhi, 0), values};
}

// Fills the groups first, then writes tiles, lead, story, recognition and the closing reminder in
// that order. The tiles come before the test for no expected facility, so they have to cope with
// empty groups.
void Letter::summary() {
    w.h1(T("1. Summary", "1. Synth\u00E8se"));
    std::vector<const UnitResult*> received, silent, empty, impossible, failed, clean_units, unreceived, lesser;
    // Takes a pointer to a CheckResult test, so the same search over a unit's checks serves both
    // for failed and for impossible.
    auto any_check = [](const UnitResult& u, bool (engine::CheckResult::*pred)() const) {
        return std::any_of(u.checks.begin(), u.checks.end(), [&](const auto& c) { return (c.*pred)(); });
    };
    std::vector<const UnitResult*> impossible_unexpected;
    // This pass covers the whole of r.units, so the tile on incoherent data also counts facilities
    // that were not expected to report.
    for (const UnitResult& u : r.units) {
        if (any_check(u, &engine::CheckResult::failed)) failed.push_back(&u);
        if (clean(u)) clean_units.push_back(&u);
    }
    // Compares addresses and not names, which works as long as the expected list points at the
    // elements of r.units themselves.
    auto contains = [](const std::vector<const UnitResult*>& list, const UnitResult* u) {
        return std::find(list.begin(), list.end(), u) != list.end();
    };
    // The lead's parts share out the expected facilities, each in one part;
    // a facility not expected (closed, say) with an impossible figure is a
    // part of its own, after them.
    for (const UnitResult& u : r.units)
        if (any_check(u, &engine::CheckResult::impossible) && !contains(expected, &u))
            impossible_unexpected.push_back(&u);
    for (const UnitResult* u : expected) {
        // Received is a count for the first tile and stands apart from the groups of the lead: a
        // facility with a report is counted here and can also be in one of the groups below.
        if (u->actual && *u->actual > 0) received.push_back(u);
        if (u->status == "silent") silent.push_back(u);
        if (u->status == "empty") empty.push_back(u);
        if (u->status == "unreceived") unreceived.push_back(u);
        // What remains is a facility that reported but is not clean. An impossible figure
        // outweighs blank lines and lesser gaps, so a facility with both is told once, under the
        // graver heading.
        if (u->status != "reported" || clean(*u)) continue;
        (any_check(*u, &engine::CheckResult::impossible) ? impossible : lesser).push_back(u);
    }
    // Only the text is used here; the averages that come with it are dropped.
    const std::string clinical = column_summary(expected, r.clinical_stored, "clinical").first;
    const std::string logistics = column_summary(expected, r.logistics_stored, "logistics").first;
    // Has no value when there is nothing to divide by, and the tile then shows a dash in place of
    // a rate.
    const Number rate = share(static_cast<double>(received.size()), static_cast<double>(expected.size()));
    const std::string n_received = count_text(received.size()), n_expected = count_text(expected.size());
    const std::string Area = capitalised(area);
    w.tiles({
        // Facilities, not reports: the dashboards of section 4 give the
        // RMA I–III reports received over those expected.
        {rate ? pct(rate) : std::string(DASH), T("Facilities reporting", "Formations ayant rapport\u00E9"),
         T(n_received + " of " + n_expected + " facilities sent an RMA report",
           n_received + " sur " + n_expected + " formations ont transmis un RMA")},
        {clinical, T("Clinical completeness", "Compl\u00E9tude clinique"),
         T(Area + " total, most variables", "Total " + of_area_fr + ", la plupart des variables")},
        {logistics, T("Logistics completeness", "Compl\u00E9tude logistique"),
         T("ACTs, RDTs, SP, MILDA", "ACT, TDR, SP, MILDA")},
        {count_text(failed.size()), T("Facilities with incoherent data", "Formations aux donn\u00E9es incoh\u00E9rentes"),
         T("At least one check failed", "Au moins un contr\u00F4le \u00E9chou\u00E9")},
    });
    // The sentences below compare with the number expected and would make no sense at 0, so the
    // section ends here, without story, recognition or reminder.
    if (expected.empty()) {
        w.para(T("No facility was expected to report in this period.",
                 "Aucune formation n'\u00E9tait attendue pour cette p\u00E9riode."));
        return;
    }
    // "Only" is added below half: 4 clean of 10 gets it, since 8 is less than 10, while 5 of 10
    // does not.
    const std::string first = clean_units.size() * 2 < expected.size() ? T("Only ", "Seulement ") : "";
    const std::string n_clean = count_text(clean_units.size());
    // No facility is "none of", not "only 0 of".
    std::string lead =
        clean_units.empty() && expected.size() == 1
            ? T("**The facility expected** did not submit a complete and coherent malaria report for " + month + ".",
                "**La formation attendue** n'a pas transmis de rapport du paludisme complet et coh\u00E9rent pour " +
                    month + ".")
        : clean_units.empty()
            ? T("**None of the " + n_expected + " facilities** submitted a complete and coherent malaria report for " +
                    month + ".",
                "**Aucune des " + n_expected + " formations** n'a transmis de rapport du paludisme complet et "
                                               "coh\u00E9rent pour " +
                    month + ".")
            : T(first + "**" + n_clean + " of " + n_expected +
                    " facilities** submitted a complete and coherent malaria report for " + month + ".",
                first + "**" + n_clean + " des " + n_expected + " formations** " +
                    (clean_units.size() == 1 ? "a" : "ont") + " transmis un rapport du paludisme complet et coh\u00E9rent pour " +
                    month + ".");
    // Points at the groups filled above instead of copying them. French needs a verb form for one
    // facility and another for several, whereas the English wording serves for both.
    struct Clause {
        const std::vector<const UnitResult*>* group;
        std::string_view en, fr_one, fr_many;
    };
    // The order here is the order in the sentence, running from no report at all to impossible
    // figures.
    const Clause clauses[] = {
        {&silent, "did not report", "n'a pas rapport\u00E9", "n'ont pas rapport\u00E9"},
        {&empty, "submitted a report with the malaria form left empty",
         "a transmis un rapport dont le formulaire du paludisme est vide",
         "ont transmis un rapport dont le formulaire du paludisme est vide"},
        {&unreceived, "entered data without the report being marked received",
         "a saisi des donn\u00E9es sans que le rapport soit marqu\u00E9 re\u00E7u",
         "ont saisi des donn\u00E9es sans que le rapport soit marqu\u00E9 re\u00E7u"},
        {&lesser, "left a line blank or have a gap to verify",
         "a laiss\u00E9 une ligne vide ou a une lacune \u00E0 v\u00E9rifier",
         "ont laiss\u00E9 une ligne vide ou ont une lacune \u00E0 v\u00E9rifier"},
        {&impossible,
         "submitted at least one figure that is logically impossible (for example, more confirmed cases than tests "
         "performed)",
         "a saisi au moins un chiffre logiquement impossible (par exemple plus de cas confirm\u00E9s que de tests "
         "r\u00E9alis\u00E9s)",
         "ont saisi au moins un chiffre logiquement impossible (par exemple plus de cas confirm\u00E9s que de tests "
         "r\u00E9alis\u00E9s)"},
    };
    std::vector<std::string> said;
    for (const Clause& c : clauses) {
        // Empty groups are passed over, so the sentence has no "0 did not report" and may be
        // missing altogether.
        if (c.group->empty()) continue;
        const std::string n = count_text(c.group->size());
        said.push_back(n + " " + T(c.en, c.group->size() == 1 ? c.fr_one : c.fr_many));
    }
    if (!said.empty()) {
        std::string joined;
        // Joins all but the last with commas, and the last gets its "and" below. The bound is
        // written i + 1 < size, so a single entry skips the loop and is used as it is.
        for (std::size_t i = 0; i + 1 < said.size(); ++i) joined += (i ? ", " : "") + said[i];
        joined = said.size() == 1 ? said.front() : joined + T(", and ", " et ") + said.back();
        lead += " " + upper_first(joined) + ".";
    }
    // Kept in a sentence of its own because these facilities are not among those expected, and
    // adding them to the list above would make its numbers exceed the total.
    if (!impossible_unexpected.empty()) {
        const std::size_t n = impossible_unexpected.size();
        const std::string count = count_text(n);
        lead += " " + T("Besides these, " + count + (n == 1 ? " facility" : " facilities") +
                            " not expected to report for " + month +
                            " submitted at least one figure that is logically impossible.",
                        "En outre, " + count +
                            (n == 1 ? " formation non attendue pour " + month + " a saisi"
                                    : " formations non attendues pour " + month + " ont saisi") +
                            " au moins un chiffre logiquement impossible.");
    }
    w.para(lead);
    // The story comes back empty when the score rows have nothing to report, and no paragraph is
    // written then.
    const std::string story = scorecard_story();
    if (!story.empty()) w.para(story);
    if (!clean_units.empty())
        w.box(T("**Recognised for a clean month:** " + label_names(clean_units) + ", complete and coherent on every " +
                    month + " check.",
                "**F\u00E9licitations pour un mois sans erreur :** " + label_names(clean_units) +
                    ", complets et coh\u00E9rents sur chaque contr\u00F4le " + i18n::de_name(month) + "."));
    w.para(T("All corrections listed in this report must be entered in DHIS2 from the source registers by the "
             "deadlines in Section 10.",
             "Toutes les corrections list\u00E9es dans ce rapport doivent \u00EAtre saisies dans DHIS2 \u00E0 partir "
             "des registres sources dans les d\u00E9lais de la section 10."),
           true);
}

// Gathers up to two observations on reporting and up to two on positivity, and words them as one
// paragraph. It writes nothing itself; the caller decides on the paragraph.
std::string Letter::scorecard_story() const {
    const bool several = r.months.size() > 1;
    // A review of several months is judged on the rows of the whole period, a single month on the
    // previous rows. The label in when is chosen by the same test, so that the text names the
    // months the rows belong to.
    const std::vector<ScoreRow>& hollow_rows = several ? r.trailing_rows : r.previous_rows;
    const std::string when = several ? month : span(r.previous_months);
    const std::string lead_word = several ? T("over", "sur") : T("in", "en");
    // Returns pointers into the rows it is given, so it must be called on rows that outlive the
    // result, as those of r do, and not on a temporary.
    auto pick = [](const std::vector<ScoreRow>& rows, auto&& test) {
        std::vector<const ScoreRow*> out;
        for (const ScoreRow& row : rows)
            if (test(row)) out.push_back(&row);
        return out;
    };
    auto row_names = [](const std::vector<const ScoreRow*>& rows) {
        std::vector<std::string> out;
        for (const ScoreRow* row : rows) out.push_back(short_name(row->name));
        return names(out);
    };
    std::vector<std::string> bits;
    // Looks for facilities whose reports all arrived but held nothing the scorecard could use. The
    // bound just under 100 allows for rounding in a computed completeness.
    const auto hollow = pick(hollow_rows, [](const ScoreRow& row) {
        const Number c = row.completeness();
        return c && *c >= 99.999999999 && !row.has_indicator();
    });
    if (!hollow.empty()) {
        const std::string count = count_text(hollow.size());
        const bool one = hollow.size() == 1;
        bits.push_back(T(lead_word + " " + when + ", " + count + " " + (one ? "facility was" : "facilities were") +
                             " \"100% complete\" yet produced no malaria indicator",
                         lead_word + " " + when + ", " + count + " " +
                             (one ? "formation \u00E9tait" : "formations \u00E9taient") +
                             " \u00AB compl\u00E8tes \u00E0 100 % \u00BB sans aucun indicateur du paludisme"));
    }
    // The sentence speaks of a window of months, so it needs more than one; with a single month a
    // low value would not describe a trend.
    if (!r.trailing_rows.empty() && r.trailing_months.size() > 1) {
        const auto low = pick(r.trailing_rows, [](const ScoreRow& row) {
            const Number c = row.completeness(), p = row.promptness();
            // The bound of 34 lets in one report out of three, which is 33.33% and would fail a
            // test against 33. A blank on either side does not count as low.
            return (c && *c <= 34) || (p && *p <= 34);
        });
        if (!low.empty()) {
            const std::string window = span(r.trailing_months), count = count_text(low.size());
            const bool one = low.size() == 1;
            bits.push_back(T("over " + window + " completeness or promptness fell to 33% or less in " + count + " " +
                                 (one ? "facility" : "facilities"),
                             "sur " + window + " la compl\u00E9tude ou la promptitude est tomb\u00E9e \u00E0 33 % ou "
                                               "moins dans " + count + " " + (one ? "formation" : "formations")));
        }
    }
    // The trailing rows are preferred for positivity, and the previous rows stand in when there
    // are none.
    const std::vector<ScoreRow>& pos_rows = r.trailing_rows.empty() ? r.previous_rows : r.trailing_rows;
    const auto over = pick(pos_rows, [](const ScoreRow& row) {
        const Number p = row.positivity();
        return p && *p > 100.000000001;
    });
    // Exactly 100% is matched with a margin, as the rate is a computed double. It is listed apart
    // from the rates above 100 because it is possible, though it calls for a check.
    const auto full = pick(pos_rows, [](const ScoreRow& row) {
        const Number p = row.positivity();
        return p && std::fabs(*p - 100) < 0.000001;
    });
    if (bits.empty() && over.empty() && full.empty()) return "";
    std::string text = T("The VURU surveillance scorecard tells the same story",
                         "La carte de score du VURU raconte la m\u00EAme histoire");
    if (!bits.empty()) {
        text += ": " + bits.front();
        // At most two entries are ever added to bits above, so the first and second cover them
        // all; a third kind of observation would need a proper join here.
        if (bits.size() > 1) text += T(", and ", " et ") + bits[1];
        text += ".";
    } else {
        // With no observation on reporting, the opening stands as a sentence of its own and the
        // positivity sentence below carries the content.
        text += ".";
    }
    std::vector<std::string> flags;
    if (!over.empty())
        flags.push_back(T("positivity above 100% (" + row_names(over) + ")",
                          "une positivit\u00E9 sup\u00E9rieure \u00E0 100 % (" + row_names(over) + ")"));
    if (!full.empty())
        flags.push_back(T("100% positivity at " + row_names(full), "une positivit\u00E9 de 100 % \u00E0 " + row_names(full)));
    if (!flags.empty()) {
        std::string joined = flags.front();
        // The same limit applies to flags: one entry for rates above 100% and one for rates of
        // 100%.
        if (flags.size() > 1) joined += T(" and ", " et ") + flags[1];
        text += " " + T(upper_first(joined) + " confirm the coherence problems found in " + month + ".",
                        upper_first(joined) + " confirment les probl\u00E8mes de coh\u00E9rence trouv\u00E9s en " + month +
                            ".");
    }
    return text;
}

}  // namespace corvane::products::malaria::document
