// Each facility's issues (over the period and month by month), the blank
// required lines, the corrective action plan of Annex A and section 10.
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using namespace parts;
using engine::Status;

namespace {




// A check id with an entry in the pair label table takes its wording from the extra messages, and
// other ids from the general ones. The span only views `args`, so the values must live until the
// text is built.
std::string args_message(std::string_view cid, std::string_view code, const engine::Args& args) {
    std::span<const long long> values(args.begin(), args.size());
    return texts::pair_labels(cid) ? texts::extra_message(cid, code, values) : texts::message(code, values);
}

// A maternal death of the review window still awaiting notification (D7)
// or review (D8): which of the two are incomplete.
std::pair<bool, bool> incomplete_death(const engine::UnitResult& u) {
    // A blank or zero count of deaths in the window means nothing can be awaiting, so D7 and D8
    // are not read. Otherwise a blank indicator counts as incomplete, the same as one below 100.
    // With 2 deaths, D7 at 100 and D8 at 50, the result is {false, true}.
    auto window = get(u.mpdsr, "maternal_deaths_window");
    if (blank(window) || *window == 0) return {false, false};
    auto d7 = get(u.mpdsr, "D7"), d8 = get(u.mpdsr, "D8");
    return {blank(d7) || *d7 < 100, blank(d8) || *d8 < 100};
}

// The pairs of a maternal death still awaiting notification or review.
void death_issues(const engine::UnitResult& u, std::vector<Issue>& out) {
    // Appends nothing, one pair or two, with notification ahead of review. It does not look at
    // whether the death review is switched on; both callers test `mpdsr_on` first.
    auto [notify, review] = incomplete_death(u);
    if (notify)
        out.emplace_back(T("Maternal death not fully notified", "Décès maternel non entièrement notifié"),
                         "md_not_notified");
    if (review)
        out.emplace_back(T("Maternal death not fully reviewed", "Décès maternel non entièrement revu"), "md_not_reviewed");
}

std::string outlier_names(const std::vector<const engine::Outlier*>& list) {
    // The set names a label once even when the same variable is an outlier in several months, and
    // it puts the labels in text order rather than the order they were found.
    std::set<std::string> labels;
    for (const auto* o : list) labels.insert(texts::short_label(o->variable));
    return join(std::vector<std::string>(labels.begin(), labels.end()), ", ");
}

bool is_silent(const Results& r, std::string_view unit) {
    // Matches on the facility key alone; the deliveries stored beside it play no part. A facility
    // outside the list is simply not silent.
    return std::any_of(r.silent.begin(), r.silent.end(), [&](const auto& p) { return p.first == unit; });
}

}  // namespace

// ---- blank lines and follow-up months ----

namespace {
// `k` is the number of blank methods and `n` the number required, so 3 blank of 8 reads "FP
// methods 3/8".
std::string fp_entry(std::size_t k, std::size_t n) {
    std::string counts = std::to_string(k) + "/" + std::to_string(n);
    return T("FP methods " + counts, "méthodes PF " + counts);
}
}  // namespace

std::size_t Builder::fp_required_() const {
    // Counts over the required lines, not over the list of methods, so a method the rules do not
    // require stays out of the denominator. Both blank lists use this count, which keeps their
    // fractions comparable.
    const auto& fp = rules.fp_methods();
    return static_cast<std::size_t>(std::count_if(rules.required().begin(), rules.required().end(), [&](const auto& v) {
        return std::find(fp.begin(), fp.end(), v) != fp.end();
    }));
}

namespace {

// The RMA forms in the order their missing months are told: the form of
// every line of the review first, the others as the export lists them.
std::array<std::size_t, RMA_FORM_COUNT> form_order() {
    // Slot 0 is taken by the lines' own form and the loop fills the rest by index, skipping that
    // form so that it appears once. With four forms and the own form at index 2, the order is 2,
    // 0, 1, 3.
    std::array<std::size_t, RMA_FORM_COUNT> out{};
    out[0] = RH_FORM_AT;
    std::size_t k = 1;
    for (std::size_t f = 0; f < RMA_FORM_COUNT; ++f)
        if (f != RH_FORM_AT) out[k++] = f;
    return out;
}

// The issue key of a form not sent while another was.
std::string form_key(std::size_t form) { return form == RH_FORM_AT ? "rh_form_missing" : "form_missing"; }

}  // namespace

// Names the required lines left blank over the period, less the months whose form never came.
// Family planning methods are folded into one closing entry. With `months` set, each other line
// also carries its count of blank months. An empty result means there is nothing to fill in.
std::string Builder::blank_list(const engine::UnitResult& unit, bool months) const {
    const auto& fp = rules.fp_methods();
    std::vector<std::string> entries;
    std::size_t k = 0;
    std::string total = std::to_string(ds.months.size());
    // A month whose RMA II did not come, alone or with the other forms, is
    // named as not submitted: its lines are not blanks to fill.
    std::vector<const engine::MonthResult*> unsent;
    // Without a reporting record no month can be told apart as unsent, and every missing month
    // then counts as a blank.
    if (const auto* rep = reporting(unit.unit)) {
        for (const auto& [month, word] : rep->status) {
            // A month with no status word is passed over: only an explicit "not submitted" takes
            // its blanks out of the count.
            if (!word || *word != engine::NOT_SUBMITTED) continue;
            // Another form missing leaves the lines' own form sent.
            if (rep->some_form_missing(month) && !rep->form_missing(RH_FORM_AT, month)) continue;
            // The pointers refer to entries of `unit.monthly`, which stays unchanged for the whole
            // call. A month the engine holds no result for has nothing to subtract.
            if (auto it = unit.monthly.find(month); it != unit.monthly.end()) unsent.push_back(&it->second);
        }
    }
    for (const auto& [name, held] : unit.missing_months) {
        long long count = held;
        // Subtracts an unsent month only if this line is among that month's missing ones. A line
        // blank in 3 months, one of them unsent, comes down to 2.
        for (const auto* m : unsent)
            if (std::find(m->missing.begin(), m->missing.end(), name) != m->missing.end()) --count;
        // Blanks fully explained by unsent forms drop the line altogether, so the facility is not
        // asked to fill in lines of a form it has yet to send.
        if (count <= 0) continue;
        if (std::find(fp.begin(), fp.end(), name) != fp.end()) {
            // A method adds one here however many months it is blank, because the folded entry
            // counts methods and not months.
            ++k;
            continue;
        }
        std::string entry = texts::short_label(name);
        // The denominator is the whole period, unsent months included: 2 blanks left in a
        // six-month period read "2/6".
        if (months) entry += " " + std::to_string(count) + "/" + total;
        entries.push_back(std::move(entry));
    }
    if (k) entries.push_back(fp_entry(k, fp_required_()));
    return join(entries, ", ");
}

// The single-month counterpart of `blank_list`, with the same folding of methods but no month
// counts. It does not test for an empty list, so the caller does that first; otherwise the prefix
// would stand alone.
std::string Builder::blank_issue(const std::vector<std::string>& missing) const {
    const auto& fp = rules.fp_methods();
    std::vector<std::string> entries;
    std::size_t k = 0;
    for (const auto& name : missing) {
        if (std::find(fp.begin(), fp.end(), name) != fp.end())
            ++k;
        else
            entries.push_back(texts::short_label(name));
    }
    if (k) entries.push_back(fp_entry(k, fp_required_()));
    std::string listed = join(entries, ", ");
    return T("Blank: " + listed, "Vides : " + listed);
}

// Picks the months under which the death issues are listed. These issues are judged on the whole
// window, so without this choice they would have to be repeated in each month.
std::set<std::string> Builder::mpdsr_action_months(const engine::UnitResult& u) const {
    auto [notify, review] = incomplete_death(u);
    if (!notify && !review) return {};
    std::set<std::string> kept;
    if (const auto* rows = ds.values.find(u.unit)) {
        for (const auto& [month, values] : *rows) {
            // The dataset may hold values for months the facility has no monthly result for; such
            // a month could not show an issue.
            if (!u.monthly.contains(month)) continue;
            double hf = values[Var::MAT_DEATHS_HF], community = values[Var::MAT_DEATHS_COMMUNITY];
            // A death counts whether it was in a facility or in the community, and one of the two
            // is enough. The blank test comes first so that an empty cell is never read as a
            // number.
            if ((!is_blank(hf) && hf > 0) || (!is_blank(community) && community > 0)) kept.insert(month);
        }
    }
    // An incomplete death with no month to pin it on goes to the latest month, so that it still
    // appears somewhere. The keys are "YYYYMM" text, so the last key in order is the latest month.
    if (kept.empty() && !u.monthly.empty()) kept.insert(u.monthly.rbegin()->first);
    return kept;
}

// ---- issues ----

std::vector<Issue> Builder::issues(const engine::UnitResult& u) const {
    // Gathers the findings of the whole period as pairs of text and key. The text goes into the
    // issue column of Annex A, and the key is what `fix` later turns into an action. The order
    // here is the order of the facility's rows.
    std::vector<Issue> out;
    if (u.status == engine::NO_DATA)
        out.emplace_back(T("No RH data reported", "Aucune donnée SR"), "no_data");
    else if (u.status == engine::ZERO_ONLY)
        out.emplace_back(T("Zeros only", "Uniquement des zéros"), "zero_only");
    // The two reporting issues can stand together: one for months in which no single form is
    // singled out as missing, the other for months in which named forms are.
    if (const auto* rep = reporting(u.unit)) {
        bool missing = std::any_of(rep->status.begin(), rep->status.end(), [&](const auto& e) {
            return e.second && *e.second == engine::NOT_SUBMITTED && !rep->some_form_missing(e.first);
        });
        if (missing) out.emplace_back(T("RMA not submitted", "RMA non transmis"), "not_reported_rate");
        // Each form not sent while another was, with its months; the lines'
        // own form first, its lines being no zeros to enter.
        for (std::size_t f : form_order()) {
            if (rep->forms_missing[f].empty()) continue;
            std::string named = form_not_sent(*rep, f);
            out.emplace_back(T("Not submitted: " + named, "Non transmis : " + named), form_key(f));
        }
    }
    if (mpdsr_on) {
        death_issues(u, out);
    }
    for (const auto& [id, check] : flagged(u))
        out.emplace_back(std::string(id) + ": " + check_comment(*check, id), std::string(id));
    // Limited to facilities that reported: for one with no data or only zeros, the status issue
    // above already says it, and a list of blanks would repeat it.
    if (u.status == engine::REPORTED) {
        std::string blanks = blank_list(u, false);
        if (!blanks.empty()) out.emplace_back(T("Blank: " + blanks, "Vides : " + blanks), "missing_required");
    }
    // The key must be found and its list non-empty, or the issue would read "Unusual:" with no
    // names after it.
    auto found = outliers_by_unit.find(u.unit);
    if (found != outliers_by_unit.end() && !found->second.empty()) {
        std::string names = outlier_names(found->second);
        out.emplace_back(T("Unusual: " + names, "Inhabituel : " + names), "outlier");
    }
    if (is_silent(r, u.unit))
        out.emplace_back(T("No perinatal death in 6 months", "Aucun décès périnatal en 6 mois"), "silent_deaths");
    return out;
}

// An empty message stays empty rather than becoming a bare id and colon, which lets the caller
// drop the check by testing for an empty string.
std::string Builder::check_sentence(std::string_view cid, const engine::Check& check) const {
    std::string text = args_message(cid, check.code, check.args);
    return text.empty() ? text : std::string(cid) + ": " + text;
}

// The counterpart of `issues` for a single month. Findings that belong to the period as a whole
// are placed under one month, so that reading the months one after another does not repeat them. A
// month without a result gives an empty list.
std::vector<Issue> Builder::issues_for_month(const engine::UnitResult& u, const std::string& month) const {
    std::vector<Issue> out;
    auto found = u.monthly.find(month);
    if (found == u.monthly.end()) return out;
    const engine::MonthResult& m = found->second;
    // An unsent form outranks the month's status: the status would otherwise report "no data" or
    // "zeros only" for lines that never arrived. It also holds back the list of blanks further
    // down.
    const bool unsent = rh_form_missing(u.unit, month);
    const auto* rep = reporting(u.unit);
    if (unsent) {
        // Its lines are empty because the form did not come, not because
        // nothing happened.
        std::string named(texts::RH_FORM);
        out.emplace_back(T("Not submitted: " + named, "Non transmis : " + named), "rh_form_missing");
    } else if (m.status == engine::NO_DATA) {
        out.emplace_back(T("No RH data reported", "Aucune donnée SR"), "no_data");
    } else if (m.status == engine::ZERO_ONLY) {
        out.emplace_back(T("Zeros only", "Uniquement des zéros"), "zero_only");
    }
    // When particular forms are known to be missing, they are named and the general "RMA not
    // submitted" is left out. The lines' own form is skipped in the loop because the test above
    // deals with it.
    if (rep != nullptr && rep->some_form_missing(month)) {
        for (std::size_t f : form_order()) {
            if (f == RH_FORM_AT || !rep->form_missing(f, month)) continue;
            std::string named(texts::RMA_FORMS[f]);
            out.emplace_back(T("Not submitted: " + named, "Non transmis : " + named), form_key(f));
        }
    } else if (rep != nullptr) {
        // Three things must hold before the word is compared: the month has an entry, the entry
        // has a word, and the word says not submitted.
        const auto* word = rep->status.find(month);
        if (word != nullptr && *word && **word == engine::NOT_SUBMITTED)
            out.emplace_back(T("RMA not submitted", "RMA non transmis"), "not_reported_rate");
    }
    if (mpdsr_on && mpdsr_action_months(u).contains(month)) {
        death_issues(u, out);
    }
    // Holds each kept check until all are known, since the order of the lines depends on severity
    // and not on the order of the checks.
    struct Taken {
        std::string_view id;
        bool hard;
        std::string sentence;
    };
    std::vector<Taken> taken;
    for (auto e : m.checks) {
        if (!e.value.flagged()) continue;
        bool hard = e.value.status == Status::HARD;
        const auto* period = u.checks.find(e.id);
        // A hard flag is always kept. A softer one is kept only if the check is made month by
        // month, has no result for the period, or is flagged over the period too. A soft flag in
        // one month that evens out over the period is therefore left unsaid.
        if (!(hard || engine::monthly_only(e.id) || period == nullptr || period->flagged())) continue;
        std::string sentence = check_sentence(e.id, e.value);
        if (sentence.empty()) continue;
        taken.push_back({e.id, hard, std::move(sentence)});
    }
    // Hard flags come first, then ids compared as text, so an id ending in 10 comes before the
    // same id ending in 2.
    std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) {
        if (a.hard != b.hard) return a.hard;
        return a.id < b.id;
    });
    for (auto& t : taken) out.emplace_back(std::move(t.sentence), std::string(t.id));
    if (m.status == engine::REPORTED && !unsent && !m.missing.empty())
        out.emplace_back(blank_issue(m.missing), "missing_required");
    // The list covers all months of the facility, so it is narrowed to this one before the names
    // are joined.
    auto list = outliers_by_unit.find(u.unit);
    if (list != outliers_by_unit.end()) {
        std::vector<const engine::Outlier*> kept;
        for (const auto* o : list->second)
            if (o->month == month) kept.push_back(o);
        if (!kept.empty()) {
            std::string names = outlier_names(kept);
            out.emplace_back(T("Unusual: " + names, "Inhabituel : " + names), "outlier");
        }
    }
    // Period-wide findings are attached to the latest month only, which is what keeps them from
    // appearing under several months.
    bool last = !u.monthly.empty() && u.monthly.rbegin()->first == month;
    if (last && is_silent(r, u.unit))
        out.emplace_back(T("No perinatal death in 6 months", "Aucun décès périnatal en 6 mois"), "silent_deaths");
    if (last) {
        // Looks for checks that fail only on the period's total. Month-only checks are passed over
        // because a total says nothing about them.
        for (const auto& [id, check] : flagged(u)) {
            if (engine::monthly_only(id)) continue;
            // One flagged month is enough to leave the check out here: the filter above lets a
            // monthly flag through when the period is flagged as well, so it has its line there.
            bool in_a_month = std::any_of(u.monthly.begin(), u.monthly.end(), [&](const auto& mm) {
                const auto* c = mm.second.checks.find(id);
                return c != nullptr && c->flagged();
            });
            if (in_a_month) continue;
            std::string comment = check_comment(*check, id);
            if (comment.empty()) continue;
            std::string cid(id);
            // The prefix tells the reader that the comment is about the total, since it stands
            // under a single month whose own values passed the check.
            out.emplace_back(T("Period total: " + cid + ": " + comment, "Total de la période : " + cid + " : " + comment),
                             cid);
        }
    }
    return out;
}

// ---- Annex A ----

std::string fix(std::string_view key) {
    // The first table holding the key wins, so the advice written for a check goes ahead of the
    // short and the general actions. A key found in none of them is returned as it is and would be
    // printed in the plan, so a new issue key needs an entry in one of the three.
    if (const auto* p = texts::find(texts::CHECK_FIX(), key)) return texts::pick(*p);
    if (const auto* p = texts::find(texts::SHORT_ACTION(), key)) return texts::pick(*p);
    if (const auto* p = texts::find(texts::ACTION(), key)) return texts::pick(*p);
    return std::string(key);
}

// Sorts pointers rather than results, so `units` keeps its own order and must not change while the
// list is in use.
std::vector<const engine::UnitResult*> Builder::plan_order() const {
    // The fields are listed in the order they are compared. `not_urgent` is the negated flag
    // because false sorts before true, which puts urgent facilities on top.
    struct Keyed {
        bool not_urgent;
        int rank;
        double score;
        std::string folded;
        const engine::UnitResult* unit;
    };
    std::vector<Keyed> keyed;
    // The case-folded name is worked out once per facility instead of at each comparison. An
    // unscored facility takes 0.0, so it stands with the lowest scores of its priority class.
    for (const auto& u : units)
        keyed.push_back({!urgent(u), priority_order(priority(u)), u.scored() ? *u.score : 0.0, base::casefold(u.unit),
                         &u});
    // An urgent facility scoring 90 comes before a non-urgent one scoring 20, because the score is
    // only compared when urgency and class are equal. Facilities equal on all four fields keep the
    // order of `units`.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.not_urgent, a.rank, a.score, a.folded) < std::tie(b.not_urgent, b.rank, b.score, b.folded);
    });
    std::vector<const engine::UnitResult*> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.unit);
    return out;
}

void Builder::plan() {
    add({"[[PAGE:LANDSCAPE]]", ""});
    add({"## " + T("Annex A. Corrective action plan (to be completed)",
                   "Annexe A. Plan d\u2019actions correctrices (à compléter)"),
         ""});
    para(T("One row per issue. The review fills the first five columns. Responsible, deadline, follow-up and evidence "
           "are left blank for the validation meeting.",
           "Une ligne par problème. La revue remplit les cinq premières colonnes. Responsable, échéance, suivi et "
           "preuve restent vides pour la réunion de validation."));
    std::vector<std::vector<std::string>> rows;
    for (const auto* unit : plan_order()) {
        auto list = issues(*unit);
        // The filler row gives each facility at least one row, as the note under the table
        // promises.
        if (list.empty()) list.emplace_back(T("No major issue", "Pas de problème majeur"), "good");
        std::string_view cls = priority(*unit);
        // "Urgent" replaces the class word, but the shading still follows the quality class, so an
        // urgent facility keeps the colour of its score.
        std::string word = urgent(*unit) ? T("Urgent", "Urgent") : class_word(cls);
        // The number is the table size before the row is added, so it runs on from one facility to
        // the next without restarting. The issue text goes through `cell_safe` because it must not
        // break the table's columns. The four single spaces are the cells left to fill in by hand.
        for (const auto& [text, key] : list)
            rows.push_back({std::to_string(rows.size() + 1), cell_name(unit->unit), shade(cls, word),
                            core::render::markdown::cell_safe(text), fix(key), " ", " ", " ", " "});
    }
    // The nine headings must stay in step with the nine cells built for each row above.
    table(T("Corrective action plan by facility (responsible, deadline, follow-up and evidence to be filled in)",
            "Plan d'actions par formation (responsable, échéance, suivi et preuve à compléter)"),
          {T("No", "N\u00B0"), T("Facility", "Formation"), T("Priority", "Priorité"), T("Issue", "Problème"),
           T("Recommended corrective action", "Action correctrice proposée"), T("Responsible", "Responsable"),
           T("Deadline", "Échéance"), T("Follow-up status", "Suivi"), T("Evidence / remarks", "Preuve / remarques")},
          rows, {0});
    para(T("Priority is the facility's data quality class. Urgent means a maternal death still awaits notification or "
           "review. A facility with nothing else to correct keeps one row, so the register check before the next "
           "submission is not dropped.",
           "La priorité est la classe de qualité de la formation. Urgent signifie qu'un décès maternel attend encore sa "
           "notification ou sa revue. Une formation sans autre correction garde une ligne, pour ne pas oublier la "
           "vérification du registre avant la prochaine transmission."));
    para(T("Prepared by (district data manager): name, signature, date. Validated by (District Medical Officer): name, "
           "signature, date.",
           "Préparé par (gestionnaire des données du district) : nom, signature, date. Validé par (Médecin chef de "
           "district) : nom, signature, date."));
}

// ---- section 10 ----

void Builder::conclusions() {
    add({"## 10. " + T("Conclusions and recommendations", "Conclusions et recommandations"), ""});
    // `hard` is not part of the score sentence; it is kept for the coherence row further down.
    auto [red, yellow, green, hard] = class_counts(units);
    auto mean = mean_score(units);
    if (mean) {
        std::string m = num(mean, 1), r_ = count_text(red), y_ = count_text(yellow), g_ = count_text(green);
        para(T("Mean data quality score " + m + ": " + r_ + " red, " + y_ + " yellow, " + g_ +
                   " green. Take the table below to the validation meeting, and complete Annex A there.",
               "Score moyen de qualité " + m + " : " + r_ + " rouge, " + y_ + " jaune, " + g_ +
                   " vert. Apporter le tableau ci-dessous à la réunion de validation, et y compléter l'annexe A."));
    } else {
        para(T("No facility was scored. Complete Annex A at the validation meeting.",
               "Aucune formation n'a été notée. Compléter l'annexe A à la réunion de validation."));
    }
    std::vector<std::vector<std::string>> rows;
    const std::string level = "District";
    // A row whose indicator is blank is left out, so the table never shows a percentage that could
    // not be worked out. The delivery row follows the same rule.
    if (auto p1 = get(district_perf, "P1"); !blank(p1)) {
        std::string v = pc(p1, 0);
        rows.push_back({T("Antenatal care", "Consultations prénatales"),
                        T("ANC4 is " + v + " of ANC1.", "La CPN4 est " + v + " de la CPN1."),
                        T("Recheck the ANC register where ANC4 is far from ANC1, and follow up women who do not return.",
                          "Revérifier le registre CPN là où la CPN4 est loin de la CPN1, et suivre les femmes qui ne "
                          "reviennent pas."),
                        level});
    }
    if (auto p5 = get(district_perf, "P5"); !blank(p5)) {
        std::string v = pc(p5, 0);
        rows.push_back({T("Delivery", "Accouchement"),
                        T(v + " of deliveries were in a facility.", v + " des accouchements ont eu lieu en FOSA."),
                        T("Compare facility and community deliveries with the maternity register.",
                          "Comparer les accouchements en FOSA et en communauté avec le registre de maternité."),
                        level});
    }
    if (mpdsr_on) {
        std::string deaths = num(get(district_mpdsr, "maternal_deaths"));
        double notified = r.totals[Var::MAT_DEATHS_NOTIFIED];
        // The totals mark a blank inside a plain double, while `num` takes an optional, so the
        // blank is turned into an empty one before formatting. Otherwise the marker itself would
        // be printed as a number.
        std::string weekly = num(is_blank(notified) ? std::nullopt : std::optional<double>(notified));
        auto d8 = get(district_mpdsr, "D8");
        std::string reviewed = blank(d8) ? T("not reported", "non rapporté") : pc(d8, 0);
        rows.push_back({T("Maternal deaths", "Décès maternels"),
                        T(deaths + " on the monthly report, " + weekly + " notified weekly, reviewed " + reviewed + ".",
                          deaths + " au rapport mensuel, " + weekly + " notifiés en hebdomadaire, revus " + reviewed +
                              "."),
                        T("Confirm 24-hour notification and hold the review within 7 days where either is incomplete.",
                          "Confirmer la notification sous 24 h et tenir la revue sous 7 jours là où l'une des deux est "
                          "incomplète."),
                        level});
    }
    // `any` is false when there is no reporting to tell of, and the row is then left out.
    auto [any, expected, received, on_time] = report_totals(r);
    if (any) {
        // The share on time is taken over the reports expected, not over those received. With 60
        // expected, 50 received and 45 on time, it is 45 out of 60.
        std::string share = pc(engine::pct(static_cast<double>(on_time), static_cast<double>(expected)), 0);
        std::string rc = count_text(received), ex = count_text(expected);
        rows.push_back({T("Reporting", "Transmission"),
                        T("Received " + rc + " of " + ex + "; on time " + share + ".",
                          "Reçus " + rc + " sur " + ex + " ; à temps " + share + "."),
                        T("Obtain reports that were not submitted and enter them before validation.",
                          "Obtenir les rapports non transmis et les saisir avant la validation."),
                        level});
    }
    // Written whatever the count, so a scope without impossible values still has its coherence
    // row.
    rows.push_back({T("Coherence", "Cohérence"),
                    counted(hard, "facility has", "facilities have", "formation a", "formations ont") +
                        T(" an impossible value.", " une valeur impossible."),
                    T("Correct the impossible values in DHIS2 from the registers. Section 7 names each one.",
                      "Corriger les valeurs impossibles dans DHIS2 à partir des registres. La section 7 les nomme."),
                    level});
    const auto [tested, reported] = outlier_coverage();
    const auto found = static_cast<long long>(outliers.size());
    // The French adjective agrees with the count, so it is chosen by the same number that
    // `counted` uses: singular for exactly 1, plural otherwise, zero included.
    std::string finding = counted(found, "value is", "values are", "valeur est", "valeurs sont") +
                          T(" far from the facility's own recent level.",
                            std::string(found == 1 ? " éloignée" : " éloignées") + " du niveau récent de la formation.");
    std::string advice = T("Check each one against the register. An outlier is not an error until that check is done.",
                           "Vérifier chacune dans le registre. Une valeur aberrante n'est pas une erreur avant cette "
                           "vérification.");
    // Without this case a scope where nothing could be tested would read as having no outliers.
    // Both the finding and the advice are replaced, since there is no value to check against the
    // register.
    if (tested == 0 && reported > 0) {
        finding = T("Not assessed: no facility had the history the test needs (section 8).",
                    "Non évalué : aucune formation n'avait l'historique nécessaire au test (section 8).");
        advice = T("Fetch the months that section 8 names, then import and generate again.",
                   "Télécharger les mois que nomme la section 8, puis importer et relancer.");
    } else if (tested < reported) {
        // With 7 facilities tested of 10 that reported, the finding stays and the coverage is
        // added to it. When all were tested, or none reported, the sentence is left as it is.
        finding += T(" Tested at " + count_text(static_cast<long long>(tested)) + " of " +
                         count_text(static_cast<long long>(reported)) + " facilities (section 8).",
                     " Testé dans " + count_text(static_cast<long long>(tested)) + " formations sur " +
                         count_text(static_cast<long long>(reported)) + " (section 8).");
    }
    rows.push_back({T("Outliers", "Valeurs aberrantes"), finding, advice, level});
    table(T("Summary of findings and recommendations, ", "Synthèse des constats et des recommandations, ") + label,
          {T("Area", "Domaine"), T("Finding", "Constat"), T("Recommendation", "Recommandation"), T("Level", "Niveau")},
          rows);
}

}  // namespace corvane::products::rh::document
