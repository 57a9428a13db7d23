// The key observations under each scorecard table.
#include <algorithm>
#include <cmath>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// Turns the rows of one scorecard table into short paragraphs of findings, with an English and a
// French wording for each. It first sorts the rows into groups, such as partial reporters, late
// reporters or facilities with impossible positivity, and then writes paragraphs from the groups
// that are not empty. The groups hold pointers into one local vector, and a row can sit in several
// groups at once. The flag single chooses between a full reporting summary and a shorter
// timeliness paragraph; what follows is shared by both. When nothing was written, one neutral
// sentence is added, so the returned list is not empty.
std::vector<std::string> Letter::observations(const std::vector<ScoreRow>& given, const std::string& when,
                                              bool single) const {
    // The groups below store addresses of elements of this vector, so it must stay alive and must
    // not be resized until the last paragraph is built.
    const std::vector<ScoreRow> rows = score_rows(given);
    const bool regional = r.regional();
    auto nm = [&](const ScoreRow* row) { return regional ? row->name : short_name(row->name); };
    using Rows = std::vector<const ScoreRow*>;
    // Keeps the order of the input group, so a group picked from a sorted one stays sorted, and
    // rows that tie keep their scorecard order in the later stable sorts.
    auto pick = [](const Rows& from, auto&& test) {
        Rows out;
        for (const ScoreRow* row : from)
            if (test(*row)) out.push_back(row);
        return out;
    };
    auto named = [&](const Rows& group, auto&& text) {
        std::vector<std::string> items;
        for (const ScoreRow* row : group) items.push_back(text(row));
        return names(items);
    };
    auto plain_names = [&](const Rows& group) { return named(group, nm); };
    auto count = [](const Rows& group) { return num(static_cast<double>(group.size())); };
    // Percentages come from divisions and may miss 100 or 0 by a rounding error. These limits
    // absorb that: 99.9999999999 counts as full, while 99.9 does not.
    constexpr double kFull = 99.999999999, kNone = 1e-9;

    Rows all;
    for (const ScoreRow& row : rows) all.push_back(&row);
    // Later tests on this group read the completeness value without checking it again, so they
    // must start from known and not from all.
    const Rows known = pick(all, [](const ScoreRow& x) { return x.completeness().has_value(); });
    const Rows full = pick(known, [&](const ScoreRow& x) { return *x.completeness() >= kFull; });
    // Completeness of zero is a known value: the facility was expected and sent nothing. A row
    // with no value at all goes to the outside group instead.
    const Rows none = pick(known, [&](const ScoreRow& x) { return *x.completeness() <= kNone; });
    // A facility that sent some of its reports but not all: a report not
    // sent is named as such, not as a late one; such a facility is late
    // too only when a report it did send came after the deadline.
    const Rows partial = pick(known, [&](const ScoreRow& x) {
        return *x.completeness() > kNone && *x.completeness() < kFull;
    });
    // Late means that a report which was sent missed the deadline. With 2 of 3 reports sent and
    // both on time, promptness is below 100% but the two numerators match, so the facility is only
    // partial. With 2 sent and 1 on time it is both partial and late. A facility that sent nothing
    // is never late, and a missing numerator counts as not proven on time.
    const Rows late = pick(known, [&](const ScoreRow& x) {
        if (!x.promptness() || *x.promptness() >= kFull || *x.completeness() <= kNone) return false;
        const bool sent_on_time = x.prompt_num && x.comp_num && std::fabs(*x.prompt_num - *x.comp_num) < 1e-9;
        return !(*x.completeness() < kFull && sent_on_time);
    });
    // Wider than late: it also takes in facilities that sent nothing or only some reports. A
    // missing promptness does not put a fully complete facility here.
    const Rows behind = pick(known, [&](const ScoreRow& x) {
        return *x.completeness() < kFull || (x.promptness() && *x.promptness() < kFull);
    });
    // One report on time out of three gives 33.33, which falls inside this limit. The group is
    // then ordered from the lowest promptness up.
    Rows slow = pick(known, [](const ScoreRow& x) { return x.promptness() && *x.promptness() <= 34; });
    std::stable_sort(slow.begin(), slow.end(),
                     [](const ScoreRow* a, const ScoreRow* b) { return *a->promptness() < *b->promptness(); });
    // Something was sent, yet no indicator came out of it. Facilities with zero completeness are
    // left out because they are already described as not reporting.
    const Rows hollow = pick(known, [&](const ScoreRow& x) { return *x.completeness() > kNone && !x.has_indicator(); });
    const Rows with_pos = pick(all, [](const ScoreRow& x) { return x.positivity().has_value(); });
    // The small margin above 100 keeps a rounding error on an exact 100% from being described as
    // more positives than tests.
    const Rows over = pick(with_pos, [](const ScoreRow& x) { return *x.positivity() > 100.000000001; });
    const Rows at100 = pick(with_pos, [](const ScoreRow& x) { return std::fabs(*x.positivity() - 100) < 1e-6; });
    // Leaves out values at or above 100%, which get their own paragraph, so that they cannot fill
    // the places in the highest list. Sorted from the highest down.
    Rows plausible = pick(with_pos, [](const ScoreRow& x) { return *x.positivity() < 99.999999; });
    std::stable_sort(plausible.begin(), plausible.end(),
                     [](const ScoreRow* a, const ScoreRow* b) { return *a->positivity() > *b->positivity(); });
    // Since plausible is in descending order, the first five values of 70 or more are also the
    // five highest.
    Rows high;
    for (const ScoreRow* x : plausible)
        if (*x->positivity() >= 70 && high.size() < 5) high.push_back(x);
    // A separate copy is sorted the other way, because plausible is still needed for its full size
    // when the paragraph is written.
    Rows low = plausible;
    std::stable_sort(low.begin(), low.end(),
                     [](const ScoreRow* a, const ScoreRow* b) { return *a->positivity() < *b->positivity(); });
    if (low.size() > 3) low.resize(3);
    // Rows with positivity above 100% are dropped here since the positivity paragraph names them
    // already. A missing positivity is read as 0 and so does not exclude a row.
    const Rows odd = pick(all, [](const ScoreRow& x) {
        return engine::implausible(x) && !(x.positivity().value_or(0) > 100.000000001);
    });
    // Shares from 40% up to just under 100%. A share of 100% is kept out, as the wording about
    // implausible values speaks of every confirmed case being severe.
    Rows severe = pick(all, [&](const ScoreRow& x) { return x.severe() && *x.severe() >= 40 && *x.severe() < kFull; });
    std::stable_sort(severe.begin(), severe.end(),
                     [](const ScoreRow* a, const ScoreRow* b) { return *a->severe() > *b->severe(); });
    // Stays null when no row has a morbidity below 100%. The strict comparison keeps the first row
    // when two share the highest value.
    const ScoreRow* burden = nullptr;
    for (const ScoreRow* x : all)
        if (x->morbidity() && *x->morbidity() < kFull && (!burden || *x->morbidity() > *burden->morbidity())) burden = x;
    const Rows outside = pick(all, [](const ScoreRow& x) { return !x.completeness(); });

    std::vector<std::string> out;
    // This branch adds its paragraph even when all facilities reported, whereas the other one is
    // silent if nobody is behind. Facilities without a completeness value are not in the total:
    // with 12 rows, 2 of them without a value and 7 full, the text says 7 of 10.
    if (single) {
        std::string text = T("**Reporting:** MAR completeness was 100% in " + count(full) + " of " + count(known) +
                                 " facilities.",
                             "**Rapportage :** compl\u00E9tude du RMA de 100 % dans " + count(full) + " des " +
                                 count(known) + " formations.");
        if (!none.empty())
            text += " " + plain_names(none) +
                    T(" did not report.", none.size() == 1 ? " n'a pas rapport\u00E9." : " n'ont pas rapport\u00E9.");
        if (!partial.empty()) {
            const bool one = partial.size() == 1;
            text += " " + plain_names(partial) +
                    T(one ? " sent only some of its reports (completeness below 100%)."
                          : " sent only some of their reports (completeness below 100%).",
                      one ? " n'a transmis qu'une partie de ses rapports (compl\u00E9tude sous 100 %)."
                          : " n'ont transmis qu'une partie de leurs rapports (compl\u00E9tude sous 100 %).");
        }
        if (!late.empty())
            text += " " + plain_names(late) +
                    T(" reported late (promptness below 100%).",
                      std::string(late.size() == 1 ? " a" : " ont") + " rapport\u00E9 en retard (promptitude sous 100 %).");
        out.push_back(text);
    } else if (!behind.empty()) {
        std::string text =
            T("**Timeliness is the weakest link:** " + count(behind) +
                  " facilities were below 100% completeness or promptness.",
              "**La ponctualit\u00E9 est le maillon faible :** " + count(behind) +
                  " formations sont sous 100 % de compl\u00E9tude ou de promptitude.");
        if (!slow.empty())
            text += " " + T("Promptness was 33.3% or less at " +
                                named(slow, [&](const ScoreRow* x) { return nm(x) + " (" + score_text(x->promptness()) + "%)"; }) +
                                ".",
                            "Promptitude de 33,3 % ou moins \u00E0 " +
                                named(slow, [&](const ScoreRow* x) { return nm(x) + " (" + score_text(x->promptness()) + " %)"; }) +
                                ".");
        out.push_back(text);
    }
    if (!hollow.empty())
        out.push_back(T("**Reported but empty:** " + plain_names(hollow) +
                            " submitted reports, yet no malaria indicator could be computed: the report was sent without "
                            "its malaria data.",
                        "**Rapport\u00E9 mais vide :** " + plain_names(hollow) +
                            " ont transmis un rapport sans qu'aucun indicateur du paludisme ne puisse \u00EAtre "
                            "calcul\u00E9 : le rapport est parti sans ses donn\u00E9es du paludisme."));
    // Either group is enough to open the paragraph, so parts holds one or two entries and reading
    // its front is valid. Values above 100% come first when both are present.
    if (!over.empty() || !at100.empty()) {
        std::vector<std::string> parts;
        if (!over.empty())
            parts.push_back(named(over, [&](const ScoreRow* x) { return nm(x) + " " + pct(x->positivity()); }) +
                            T(" (more positives than tests)", " (plus de positifs que de tests)"));
        if (!at100.empty())
            parts.push_back(plain_names(at100) +
                            T(" at 100% (every test positive), which suggests only positive tests are being recorded",
                              " \u00E0 100 % (tous les tests positifs), ce qui sugg\u00E8re que seuls les tests positifs "
                              "sont saisis"));
        std::string text = T("**Impossible positivity:** ", "**Positivit\u00E9 impossible :** ") + parts.front();
        if (parts.size() > 1) text += "; " + parts[1];
        out.push_back(text + ".");
    }
    if (!high.empty()) {
        std::string text = T("**High positivity:** ", "**Positivit\u00E9 \u00E9lev\u00E9e :** ") +
                           named(high, [&](const ScoreRow* x) { return nm(x) + " " + pct(x->positivity()); }) + ".";
        // The lowest values are added only from six plausible rows on; with five or fewer, the
        // list would mostly repeat the same few facilities.
        if (plausible.size() > 5)
            text += " " + T("Lowest: ", "Plus faibles : ") +
                    named(low, [&](const ScoreRow* x) { return nm(x) + " (" + pct(x->positivity()) + ")"; }) + ".";
        out.push_back(text);
    }
    if (!odd.empty())
        out.push_back(T("**Implausible values:** " + plain_names(odd) +
                            " show malaria as 100% of consultations or every confirmed case as severe; almost certainly a "
                            "data-entry error in consultations or in case classification.",
                        "**Valeurs invraisemblables :** " + plain_names(odd) +
                            " montrent le paludisme \u00E0 100 % des consultations ou tous les cas confirm\u00E9s comme "
                            "graves ; presque s\u00FBrement une erreur de saisie des consultations ou de classification des "
                            "cas."));
    if (!severe.empty()) {
        // The list is already in descending order, so cutting it to six keeps the largest shares.
        Rows six = severe;
        if (six.size() > 6) six.resize(6);
        const std::string listed = named(six, [&](const ScoreRow* x) { return nm(x) + " " + pct(x->severe()); });
        std::string text = T("**Severe cases:** " + listed + " of confirmed cases classified severe.",
                             "**Cas graves :** " + listed + " des cas confirm\u00E9s class\u00E9s graves.");
        // An addition to the severe cases sentence, so it appears only when that list has entries.
        // The null test matters, as burden is read through the pointer.
        if (single && burden)
            text += " " + T(nm(burden) + " has the highest malaria burden (" + pct(burden->morbidity()) +
                                " of consultations).",
                            nm(burden) + " a la plus forte charge du paludisme (" + pct(burden->morbidity()) +
                                " des consultations).");
        out.push_back(text);
    }
    if (!outside.empty())
        out.push_back(T("**Not in the reporting system:** " + plain_names(outside) + " have no data at all in " + when +
                            "; their reporting status should be confirmed.",
                        "**Hors du syst\u00E8me de rapportage :** " + plain_names(outside) +
                            " n'ont aucune donn\u00E9e pour " + when + " ; leur statut de rapportage doit \u00EAtre "
                                                                       "confirm\u00E9."));
    // Reached only when single is false, because the single branch has added its reporting
    // paragraph by now.
    if (out.empty())
        out.push_back(T("No facility stands out on the scorecard.", "Aucune formation ne se distingue sur la carte de score."));
    return out;
}

}  // namespace corvane::products::malaria::document
