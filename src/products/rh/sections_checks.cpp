// Section 7 (the coherence checks, the checks outside the score and 7.16),
// the overview matrix of section 1, and the cells they share: compared
// lines, check results, report status, death-rate cells.
#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/indicators/registry.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using namespace parts;
using engine::Status;

namespace {


// Folds a total that blank() rejects into nullopt, so callers here can test presence with the
// optional alone and use value_or() for a default.
std::optional<double> value(const Values& totals, std::string_view name) {
    auto v = totals.get(name);
    return blank(v) ? std::nullopt : v;
}

// The wording of one compared line where a check table needs something shorter than its usual
// label: its name in the totals, then the English and the French.
struct ShortPair {
    std::string_view name, en, fr;
};
// The names that open with an underscore are the ones derived() computes; the others are read from
// the totals as they stand. Two review lines share one wording, so a label here does not identify
// its line. A name not in the list goes to texts::short_label() in pair_short().
constexpr std::array<ShortPair, 8> PAIR_SHORT = {{
    {"_METHOD_SUM", "methods", "méthodes"},
    {"_TOTAL_BIRTHS", "births", "naissances"},
    {"_MATERNAL_DEATHS", "deaths", "décès"},
    {"_PERINATAL_DEATHS", "perinatal deaths", "décès périnatals"},
    {"MAT_DEATHS_NOTIFIED", "notified", "notifiés"},
    {"MAT_DEATHS_REVIEWED", "reviewed", "revus"},
    {"PERINATAL_DEATHS_REVIEWED", "reviewed", "revus"},
    {"IDSR_MAT_DEATHS", "IDSR", "SIMR"},
}};

// A linear scan that answers nullptr for a check with no pair of lines. extra_checks() skips a
// check on that answer, while checks() uses the pair directly, so an id it tables needs an entry
// in the pair texts.
const texts::LinePair* check_pair(std::string_view cid) {
    for (const auto& [id, pair] : texts::CHECK_PAIR())
        if (id == cid) return &pair;
    return nullptr;
}

// Falls back to the id, so a check without a title text still has a name in its heading and its
// rows.
std::string title(std::string_view cid) {
    const auto* p = texts::find(texts::CHECK_TITLE(), cid);
    return p ? texts::pick(*p) : std::string(cid);
}

// Orders units by name without regard to case. Each name is folded once, before the sort, and
// names equal after folding keep their input order. The pointers lead into the vector passed in,
// which must outlive the result and not be resized meanwhile.
std::vector<const engine::UnitResult*> by_folded_name(const std::vector<engine::UnitResult>& units) {
    std::vector<std::pair<std::string, const engine::UnitResult*>> keyed;
    for (const auto& u : units) keyed.emplace_back(base::casefold(u.unit), &u);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const engine::UnitResult*> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

}  // namespace

// ---- compared lines and check cells ----

std::optional<double> derived(const Values& totals, const variables::Rules& rules, std::string_view name) {
    if (name == "_METHOD_SUM") {
        // With no methods in the rules there is nothing to add up, so the line is blank and not a
        // sum of 0.
        if (rules.methods().empty()) return std::nullopt;
        return engine::method_sum(totals, rules);
    }
    if (name == "_TOTAL_BIRTHS" || name == "_PERINATAL_DEATHS") {
        // The two sums share both stillbirth lines and differ in the first term alone: live births
        // for total births, early neonatal deaths for perinatal deaths.
        std::array<std::string_view, 3> parts = {name == "_TOTAL_BIRTHS" ? "LIVE_BIRTHS" : "NEONATAL_DEATHS_EARLY",
                                                 "STILLBIRTH_FRESH", "STILLBIRTH_MACERATED"};
        double sum = 0;
        for (auto p : parts) {
            auto v = value(totals, p);
            // One blank term blanks the whole sum. With 40 live births, 1 fresh stillbirth and the
            // macerated line blank, the answer is blank and not 41, because 41 would read the
            // missing line as a zero.
            if (!v) return std::nullopt;
            sum += *v;
        }
        return sum;
    }
    if (name == "_MATERNAL_DEATHS") {
        // The two lines are not treated alike. The facility line is required and a blank community
        // line counts as 0: 2 and blank give 2, but blank and 1 give blank. The previous-period
        // row of mortality_table() adds its deaths by the same rule.
        auto hf = value(totals, "MAT_DEATHS_HF");
        if (!hf) return std::nullopt;
        return *hf + value(totals, "MAT_DEATHS_COMMUNITY").value_or(0.0);
    }
    // A name that is not computed is a plain line of the totals, blank if it is not held there.
    return value(totals, name);
}

// The wording of PAIR_SHORT wins over the general short label, so a compared line can read
// differently here from elsewhere in the document.
std::string pair_short(std::string_view name) {
    for (const auto& p : PAIR_SHORT)
        if (p.name == name) return T(p.en, p.fr);
    return texts::short_label(name);
}

// Second minus first, to match the "B − A" heading of the check tables. The sign comes from the
// gap and the digits from its absolute value: 12 and 9 give "-3", 9 and 12 give "+3", and equal
// values give a figure with no sign. If either side is blank there is no gap to show, hence the
// dash.
std::string check_difference(std::optional<double> a, std::optional<double> b) {
    if (blank(a) || blank(b)) return std::string(DASH);
    double gap = *b - *a;
    std::string text = num(std::fabs(gap), 0);
    if (gap < 0) return "-" + text;
    if (gap > 0) return "+" + text;
    return text;
}

// Turns a check into its coloured cell. A null pointer means the unit has no entry for this check,
// which reads the same as a check that ran but could not be assessed.
std::string check_result(const engine::PeriodCheck* check) {
    if (check == nullptr) return shade(engine::GREY, T("not assessed", "non évalué"));
    switch (check->status) {
        case Status::HARD: return shade(engine::RED, T("impossible", "impossible"));
        case Status::SOFT: return shade(engine::YELLOW, T("verify", "à vérifier"));
        case Status::OK: return shade(engine::GREEN, T("acceptable", "acceptable"));
        // A check that does not apply passes a shade and no wording of its own, unlike the other
        // statuses.
        case Status::NAP: return shade(engine::LIGHT);
        // Leaves the switch to share the grey cell below. There is no default case, so a status
        // added later without a case of its own would also end there.
        case Status::NAS: break;
    }
    return shade(engine::GREY, T("not assessed", "non évalué"));
}

// The counterpart of check_result() for the matrix: the shade alone, with no wording, because the
// paragraph under the matrix explains the marks. A check the unit lacks is grey.
std::string matrix_mark(const engine::PeriodCheck* check) {
    return shade(check == nullptr ? engine::GREY : status_class(check->status));
}

// ---- death-rate cells ----

std::string response_cell(std::optional<double> rate, const Band& band, std::optional<double> deaths,
                          const variables::Rules& rules) {
    // Deaths are tested before the rate, and the order matters: with no death there is nothing to
    // respond to, so a blank rate must not be read as a missing report. With 0 deaths the cell is
    // "n/a"; with 2 deaths and a blank rate it is "not reported". facility_deaths() compares the
    // result with this exact text, so change the two together.
    if (blank(deaths) || *deaths == 0) return "n/a";
    if (blank(rate)) return shade(engine::GREY, T("not reported", "non rapporté"));
    return shade(band(rate, rules), pc(rate, 0));
}

std::string count_rate(std::optional<double> count, std::optional<double> rate, const Band& band,
                       std::optional<double> deaths, const variables::Rules& rules) {
    // With no death there is no rate, but a count that is not zero is still shown. With 0 deaths,
    // a count of 1 prints as the count, while a count of 0 or blank prints "n/a".
    if (blank(deaths) || *deaths == 0) return !blank(count) && *count != 0 ? num(count) : "n/a";
    if (blank(rate)) return shade(engine::GREY, T("not reported", "non rapporté"));
    // The colour is that of the rate; the count beside it does not influence the band.
    return shade(band(rate, rules), num(count) + " (" + pc(rate, 0) + ")");
}

// Shows one total when the three lines are held, and the separate lines when some of them are
// blank, so a partial sum is not taken for the full count.
std::string perinatal_count_cell(const Values& totals) {
    std::array<std::optional<double>, 3> parts = {value(totals, "STILLBIRTH_FRESH"),
                                                  value(totals, "STILLBIRTH_MACERATED"),
                                                  value(totals, "NEONATAL_DEATHS_EARLY")};
    int present = 0;
    for (const auto& p : parts) present += p.has_value();
    // Counting three present values is what makes the dereferences valid: 1, 0 and 2 print as 3.
    if (present == 3) return num(*parts[0] + *parts[1] + *parts[2]);
    if (present == 0) return std::string(DASH);
    // One or two lines are blank. The parts are printed side by side, in the order fresh,
    // macerated, early neonatal, so the reader sees which one is missing.
    return num(parts[0]) + " + " + num(parts[1]) + " + " + num(parts[2]);
}

// Builds the sentence on the units a table leaves out. The result is empty when the count is 0 or
// unknown, and facility_deaths() relies on that to decide whether to add a space. One unit has a
// sentence of its own because the verb changes in both languages. A count of 3 with "facilities"
// gives "3 facilities with none of these are not in this table."
std::string none_omitted(std::optional<long long> count, std::string_view one_en, std::string_view many_en,
                         std::string_view one_fr, std::string_view many_fr) {
    if (!count || *count == 0) return "";
    if (*count == 1)
        return T("1 " + std::string(one_en) + " with none of these is not in this table.",
                 "1 " + std::string(one_fr) + " sans aucun de ces éléments ne figure pas dans ce tableau.");
    std::string n = std::to_string(*count);
    return T(n + " " + std::string(many_en) + " with none of these are not in this table.",
             n + " " + std::string(many_fr) + " sans aucun de ces éléments ne figurent pas dans ce tableau.");
}

// ---- labels, facilities that sent nothing, report status ----

std::string Builder::var_label(std::string_view name) const {
    // Three sources in order of preference: the long label of the texts, the label of an indicator
    // behind the variable, then the bare name.
    if (texts::find(texts::LONG(), name) != nullptr) return texts::long_label(name);
    // The test on parts must come before front() below. A variable built from several parts takes
    // the label of the first one.
    if (const auto* variable = rules.variables().find(name); variable != nullptr && !variable->parts.empty()) {
        const auto* indicator = core::indicators::registry::programme("rh").get(variable->parts.front());
        if (indicator != nullptr) return indicator->label(lang);
    }
    return std::string(name);
}

bool Builder::sent_nothing(const engine::UnitResult& unit) const {
    return engine::sent_nothing(unit.totals, unit.status);
}

// Read together with sent_nothing() in zero_only(), to separate a unit with a weekly notification
// from one with nothing at all.
bool Builder::notified_weekly(const engine::UnitResult& unit) const { return engine::notified_weekly(unit.totals); }

namespace {
// What a unit's reporting months add up to. The member any turns true at the first month with a
// known status, so empty lists with any true mean that no known month was missing or late, and any
// false means that nothing is known.
struct MonthStates {
    std::vector<std::string> missing, late;
    bool any = false;
};
MonthStates month_states(const engine::Reporting& rep) {
    MonthStates s;
    for (const auto& [month, word] : rep.status) {
        // A month with no status word is unknown. It goes in neither list and does not set any, so
        // it cannot make a unit look on time.
        if (!word) continue;
        s.any = true;
        if (*word == engine::NOT_SUBMITTED) s.missing.push_back(month);
        if (*word == engine::LATE) s.late.push_back(month);
    }
    return s;
}
}  // namespace

// The status in words. The worst month decides: missing outranks late, and late outranks on time.
// With one month late and another not submitted, the cell is red and the late month is not
// mentioned.
std::string Builder::report_status(std::string_view unit) const {
    const auto* rep = reporting(unit);
    if (rep == nullptr) return shade(engine::GREY, T("not held", "non disponible"));
    auto s = month_states(*rep);
    if (!s.missing.empty()) {
        std::string months = not_sent_months(*rep);
        // The colon is added only when there are months to name. French takes a space before it,
        // so the separator is translated as well.
        return shade(engine::RED, T("not submitted", "non transmis") + (months.empty() ? "" : T(": ", " : ") + months));
    }
    // In a monthly document the late month can only be the period itself, so the months are named
    // for longer periods alone.
    if (!s.late.empty())
        return shade(engine::YELLOW, T("late", "retard") + (monthly ? "" : T(": ", " : ") + month_names(s.late)));
    // Reached with no missing and no late month. The test on any keeps a unit whose months are all
    // unknown from turning green.
    if (s.any) return shade(engine::GREEN, T("on time", "à temps"));
    return shade(engine::GREY, T("not held", "non disponible"));
}

// The same ranking as report_status(), reduced to a shade for the narrow column of the matrix. A
// unit with no reporting record and one whose months are all unknown are both grey.
std::string Builder::rep_symbol(std::string_view unit) const {
    const auto* rep = reporting(unit);
    if (rep == nullptr) return shade(engine::GREY);
    auto s = month_states(*rep);
    if (!s.missing.empty()) return shade(engine::RED);
    if (!s.late.empty()) return shade(engine::YELLOW);
    return shade(s.any ? engine::GREEN : engine::GREY);
}

// The ranking of report_status() in one or two words, without the months. A unit with no reporting
// record gets the bare dash and not a shaded cell.
std::string Builder::rep_cell(std::string_view unit) const {
    const auto* rep = reporting(unit);
    if (rep == nullptr) return std::string(DASH);
    auto s = month_states(*rep);
    if (!s.missing.empty()) return shade(engine::RED, T("missing", "manquant"));
    if (!s.late.empty()) return shade(engine::YELLOW, T("late", "retard"));
    return shade(engine::GREEN, T("on time", "à temps"));
}

// ---- section 1: the overview matrix ----

void Builder::overview_matrix() {
    // The columns come from the checks that ran, so a check that is switched off leaves no empty
    // column. With no column at all the method stops here, before the table and the paragraphs
    // below it.
    const std::vector<std::string_view> columns = scored_checks_run();
    if (columns.empty()) return;
    std::vector<const engine::UnitResult*> shown;
    long long silent = 0;
    for (const auto& u : units) {
        // A silent unit gets no row, but it is counted for the closing paragraph, so the reader
        // can account for the facilities that do not appear.
        if (sent_nothing(u))
            ++silent;
        else
            shown.push_back(&u);
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto* u : worst_first(shown)) {
        // A unit with no entry in the outlier map has none, which counts as 0.
        auto found = outliers_by_unit.find(u->unit);
        std::size_t out = found == outliers_by_unit.end() ? 0 : found->second.size();
        std::vector<std::string> row{cell_name(u->unit), rep_symbol(u->unit),
                                     shade(engine::band(u->completeness_pct, rules, false), pc(u->completeness_pct, 0))};
        // A unit may lack a check that ran for another unit. find() then gives null and
        // matrix_mark() a grey cell, so the row keeps its full width.
        for (auto id : columns) row.push_back(matrix_mark(u->checks.find(id)));
        // No outlier is a grey cell without a figure, so that the red counts stand out.
        row.push_back(out > 0 ? shade(engine::RED, std::to_string(out)) : shade(engine::GREY));
        row.push_back(u->scored() ? shade(u->dq_class, num(u->score, 1)) : shade(engine::GREY, "NS"));
        rows.push_back(std::move(row));
    }
    // The headings must follow the order in which the rows were filled: name, reporting,
    // completeness, the checks, outliers, score. That makes five columns besides the checks, so 9
    // checks give 14 columns.
    std::vector<std::string> header{T("Facility", "Formation"), T("Rep", "Rapp."), "%"};
    for (auto id : columns) header.emplace_back(id);
    header.push_back(T("Out", "Aberr."));
    header.emplace_back(T("DQ", "QD"));
    table(T("Data quality overview matrix, facilities that reported, ", "Matrice de la qualité, formations ayant rapporté, ") +
              label + T(" (worst first)", " (du pire au meilleur)"),
          header, rows, {}, true);
    // The families of the columns shown, named as the matrix heads them (a
    // French second clause leaves its verb out).
    std::vector<std::string_view> coherence, deaths;
    // The first letter of the id sets the family: M for the death checks, anything else for the
    // coherence checks. front() needs an id that is not empty.
    for (auto id : columns) (id.front() == 'M' ? deaths : coherence).push_back(id);
    std::vector<std::string> families;
    if (!coherence.empty())
        families.push_back(check_span(coherence) +
                           (coherence.size() == 1 ? T(" is the coherence check", " est le contrôle de cohérence")
                                                  : T(" are the coherence checks", " sont les contrôles de cohérence")));
    if (!deaths.empty()) {
        const bool one = deaths.size() == 1;
        // When there is no coherence column the death clause stands first and must carry its own
        // French verb, " est" for one check and " sont" for several. After a coherence clause the
        // string stays empty.
        const std::string verb_fr = coherence.empty() ? (one ? " est" : " sont") : "";
        families.push_back(check_span(deaths) + (one ? T(" is the death check", verb_fr + " le contrôle des décès")
                                                     : T(" are the death checks", verb_fr + " les contrôles des décès")));
    }
    const std::string named = join(families, T(" and ", " et "));
    para(T("The % column is completeness. " + named +
               ". A tick is acceptable, an exclamation mark is to verify, a cross is impossible, a dash means the "
               "figure was not there to check, and n/a means the check does not apply. NS means not scored.",
           "La colonne % est la complétude. " + named +
               ". Une coche est acceptable, un point d'exclamation est à vérifier, une croix est impossible, un tiret "
               "signifie que le chiffre n'était pas là pour être contrôlé, et n/a signifie que le contrôle ne "
               "s'applique pas. NS signifie non noté."));
    // The paragraph is left out when no unit was silent. The singular and the plural are whole
    // sentences because pronouns and agreement change with them.
    if (silent > 0) {
        para(silent == 1
                 ? T("1 facility reported no reproductive health value in this period. It is left out of the "
                     "comparison tables, named in section 7.16, and kept in the reporting table.",
                     "1 formation n'a rapporté aucune valeur de santé reproductive sur cette période. Elle est "
                     "absente des tableaux de comparaison, nommée à la section 7.16, et conservée dans le tableau de "
                     "transmission.")
                 : T(count_text(silent) + " facilities reported no reproductive health value in this period. They are "
                         "left out of the comparison tables, named in section 7.16, and kept in the reporting table.",
                     count_text(silent) + " formations n'ont rapporté aucune valeur de santé reproductive sur cette "
                         "période. Elles sont absentes des tableaux de comparaison, nommées à la section 7.16, et "
                         "conservées dans le tableau de transmission."));
    }
}

// ---- section 7 ----

namespace {
// The totals a check was judged on: those of the months that report every
// line it compares, when they leave a month out, else the period's.
const Values& judged_totals(const engine::UnitResult& unit, const engine::PeriodCheck* check) {
    // The reference leads into the check or into the unit, so it holds as long as they do.
    return check != nullptr && check->judged ? *check->judged : unit.totals;
}
// A comment with the months a check's judgement left out: alone when the
// comment is empty or the dash, else after it.
std::string with_not_assessed(const Builder& b, const engine::PeriodCheck* check, std::string comment) {
    // With no month left out the comment comes back unchanged. Both an empty comment and the dash
    // count as no comment, because extra_checks() passes the first and checks() the second. A
    // comment "x" with March left out becomes "x; not assessed: March (a line blank)".
    if (check == nullptr || check->left_out.empty()) return comment;
    const std::string months = b.month_names(check->left_out);
    if (comment.empty() || comment == DASH)
        return T("Not assessed: " + months + " (a line blank)", "Non évalué : " + months + " (une ligne vide)");
    return comment + T("; not assessed: " + months + " (a line blank)",
                       " ; non évalué : " + months + " (une ligne vide)");
}
}  // namespace

// Keeps the ids that at least one unit carries, in the order of engine::check_ids() and not in
// that of the units. The matrix and the opening of section 7 both take their list here, so they
// name the same checks.
std::vector<std::string_view> Builder::scored_checks_run() const {
    std::vector<std::string_view> out;
    for (auto id : engine::check_ids())
        if (std::any_of(units.begin(), units.end(), [&](const auto& u) { return u.checks.contains(id); }))
            out.push_back(id);
    return out;
}

// Writes the whole of section 7: the introduction, one table for each check that ran, then the
// checks outside the score and the zero-only facilities.
void Builder::checks() {
    add({"## 7. " + T("Data coherence checks", "Contrôles de cohérence"), ""});
    // The checks named are those run: with the death checks off, no M.
    const auto run = scored_checks_run();
    // Empty when no check ran, so the sentence drops out of the paragraph below; the trailing
    // space belongs to the sentence for the same reason.
    const std::string in_score =
        run.empty() ? ""
                    : check_span(run) + (run.size() == 1 ? T(" is in the score. ", " entre dans le score. ")
                                                         : T(" are in the score. ", " entrent dans le score. "));
    para(T("Each check is one table, worst first. Facilities that reported no reproductive health value are left out "
           "and named in section 7.16. " + in_score + "A check that could not be run is omitted. Values are the "
           "totals of the months that report every line the check compares; a month that reports some of them only "
           "could not be assessed, and the comment names it.",
           "Chaque contrôle est un tableau, du pire au meilleur. Les formations qui n'ont rapporté aucune valeur de "
           "santé reproductive sont absentes et nommées à la section 7.16. " + in_score +
               "Un contrôle qui n'a pas pu être exécuté est omis. Les valeurs sont les totaux des mois qui rapportent "
               "toutes les lignes que le contrôle compare ; un mois qui n'en rapporte qu'une partie n'a pas pu être "
               "évalué, et le commentaire le nomme."));
    for (auto cid : engine::check_ids()) {
        // The same condition as in scored_checks_run(), so the tables that follow are drawn from
        // the checks the introduction names.
        if (std::none_of(units.begin(), units.end(), [&](const auto& u) { return u.checks.contains(cid); })) continue;
        const auto* lines_of = check_pair(cid);
        std::string label_a = pair_short(lines_of->first), label_b = pair_short(lines_of->second);
        // A check may have a pair of headings of its own. Both are replaced together, in the same
        // order as the two lines compared.
        if (auto labels = texts::pair_labels(cid)) std::tie(label_a, label_b) = *labels;
        // One row to sort: the rank of its result, its folded name for ties, and the unit it
        // stands for.
        struct Keyed {
            int rank;
            std::string folded;
            const engine::UnitResult* unit;
        };
        std::vector<Keyed> keyed;
        for (const auto& u : units) {
            if (sent_nothing(u)) continue;
            const auto* c = u.checks.find(cid);
            // A unit without this check has no status to rank, so it takes the fixed rank 2 and is
            // sorted among the others.
            keyed.push_back({c == nullptr ? 2 : status_rank(c->status), base::casefold(u.unit), &u});
        }
        // The check may have run on silent units alone. Testing before the heading is written
        // avoids a heading with no table.
        if (keyed.empty()) continue;
        // Lower ranks first, then names without regard to case.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return std::tie(a.rank, a.folded) < std::tie(b.rank, b.folded);
        });
        std::string name = title(cid);
        add({"### " + std::string(check_heading(cid)) + " " + name + " (" + std::string(cid) + ")", ""});
        int hard = 0, soft = 0;
        std::vector<std::vector<std::string>> rows;
        for (const auto& k : keyed) {
            const auto* check = k.unit->checks.find(cid);
            // The figures shown are taken from the totals the result was judged on. If one month
            // of a quarter left a compared line blank, the row adds up the other two, and the
            // difference shown agrees with the result beside it.
            const Values& judged = judged_totals(*k.unit, check);
            auto a = derived(judged, rules, lines_of->first);
            auto b = derived(judged, rules, lines_of->second);
            std::string comment(DASH);
            if (check != nullptr && check->flagged()) {
                std::string sentence = check_comment(*check, cid);
                if (!sentence.empty()) comment = sentence;
                // Over several months, tells how many of the months checked were flagged: 1 of 3
                // adds " (1/3)". In a monthly document the fraction would say nothing.
                if (!monthly && check->months != 0)
                    comment += " (" + std::to_string(check->months_flagged) + "/" + std::to_string(check->months) + ")";
            }
            // Comes after the fraction, so the months left out close the comment.
            comment = with_not_assessed(*this, check, std::move(comment));
            rows.push_back({cell_name(k.unit->unit), num(a), num(b), check_difference(a, b), check_result(check),
                            comment});
            if (check != nullptr) {
                // Each comparison adds 0 or 1. A unit without the check is in neither count,
                // though it has a row in the table.
                hard += check->status == Status::HARD;
                soft += check->status == Status::SOFT;
            }
        }
        table(name + T(" by facility, ", " par formation, ") + label,
              {T("Facility", "Formation"), label_a, label_b, "B \u2212 A", T("Result", "Résultat"),
               T("Comment", "Commentaire")},
              rows, {1, 2, 3});
        if (hard || soft) {
            // The advice is optional: without a text for this check the note ends after the two
            // counts.
            const auto* fix_text = texts::find(texts::CHECK_FIX(), cid);
            std::string f = fix_text ? texts::pick(*fix_text) : "";
            std::string h = std::to_string(hard), s = std::to_string(soft);
            note(T("**Interpretation.** " + h + " facility(ies) impossible, " + s + " to verify. " + f,
                   "**Interprétation.** " + h + " formation(s) impossible(s), " + s + " à vérifier. " + f));
        } else {
            note(T("**Interpretation.** No facility failed this check.",
                   "**Interprétation.** Aucune formation n'échoue à ce contrôle."));
        }
    }
    // These two come after the tables, so that 7.16 closes the section.
    extra_checks();
    zero_only();
}

// Gathers the flagged checks that do not enter the score into one table, with one row for each
// unit and check. Unlike checks(), it goes through all units, silent ones included.
void Builder::extra_checks() {
    std::vector<const engine::UnitResult*> all;
    for (const auto& u : units) all.push_back(&u);
    std::vector<std::vector<std::string>> rows;
    for (const auto* u : worst_first(all)) {
        for (const auto& [cid, check] : flagged(*u)) {
            // The scored checks already have their own tables in checks().
            if (engine::scored(cid)) continue;
            const auto* lines_of = check_pair(cid);
            // Without a pair of lines there are no figures to report, so the check gets no row.
            if (lines_of == nullptr) continue;
            const Values& judged = judged_totals(*u, check);
            auto a = derived(judged, rules, lines_of->first);
            auto b = derived(judged, rules, lines_of->second);
            std::string label_a = pair_short(lines_of->first), label_b = pair_short(lines_of->second);
            if (auto labels = texts::pair_labels(cid)) std::tie(label_a, label_b) = *labels;
            // The comment can be empty here. Months left out give it a text; otherwise the dash is
            // put in when the row is built.
            std::string comment = with_not_assessed(*this, check, check_comment(*check, cid));
            rows.push_back({cell_name(u->unit), std::string(cid) + " " + title(cid),
                            label_a + " " + num(a) + ", " + label_b + " " + num(b), check_result(check),
                            comment.empty() ? std::string(DASH) : comment});
        }
    }
    // The rows are built before the heading, so the subsection disappears when nothing is flagged.
    if (rows.empty()) return;
    add({"### " + T("Other checks outside the score", "Autres contrôles hors score"), ""});
    para(T("These checks are flagged for action. They do not change the data quality score.",
           "Ces contrôles sont signalés pour action. Ils ne modifient pas le score de qualité."));
    table(T("Checks outside the score, ", "Contrôles hors score, ") + label,
          {T("Facility", "Formation"), T("Check", "Contrôle"), T("Reported", "Rapporté"), T("Result", "Résultat"),
           T("Comment", "Commentaire")},
          rows);
}

// Unlike the other subsections this one is written even with nothing to list, because the
// paragraphs of sections 1 and 7 send the reader to 7.16 by number.
void Builder::zero_only() {
    add({"### 7.16 " + T("Zero-only and non-reporting facilities", "Formations à zéro seulement ou sans rapport"), ""});
    std::vector<std::vector<std::string>> rows;
    for (const auto* u : by_folded_name(units)) {
        std::string sent, meaning;
        // This test must come before the plain one on sent_nothing() below, which is also true for
        // these units and would report that nothing was entered.
        if (sent_nothing(*u) && notified_weekly(*u)) {
            // Left out of the grids by the same rule, but not "nothing": the
            // weekly form notified a death that section 4 follows up.
            sent = T("No RH data; a weekly death notification only", "Aucune donnée SR ; une notification "
                     "hebdomadaire de décès seulement");
            meaning = T("No monthly RMA value was entered. Confirm that the RMA was submitted; section 4 follows up "
                        "the death notified.",
                        "Aucune valeur du RMA mensuel n'a été saisie. Confirmer la transmission du RMA ; la section 4 "
                        "suit le décès notifié.");
        } else if (sent_nothing(*u)) {
            // Silent, and without a weekly notification either.
            sent = T("No RH data", "Aucune donnée SR");
            meaning = T("Nothing was entered. Confirm whether services were offered.",
                        "Rien n'a été saisi. Confirmer si les services ont été offerts.");
        } else if (u->status == engine::ZERO_ONLY) {
            // These units did report, so they stay in the matrix and the check tables; they are
            // listed here because zeros throughout need to be confirmed.
            sent = T("Zeros only", "Uniquement des zéros");
            meaning = T("Every reported value is zero. Confirm the register before treating this as no service.",
                        "Toutes les valeurs rapportées sont à zéro. Confirmer le registre avant de conclure à "
                        "l'absence de service.");
        } else {
            // A unit with at least one value worth comparing has no place in this table.
            continue;
        }
        // The reporting status stands beside what was sent, so a form that did not arrive can be
        // told from one that arrived without these values.
        rows.push_back({cell_name(u->unit), report_status(u->unit), sent, meaning});
    }
    // The heading is already written, so an empty list is stated in a sentence.
    if (rows.empty()) {
        para(T("Every facility reported at least one non-zero RH value.",
               "Chaque formation a rapporté au moins une valeur SR non nulle."));
        return;
    }
    table(T("Facilities with no data or zero-only reporting, ", "Formations sans donnée ou à zéros seulement, ") + label,
          {T("Facility", "Formation"), T("Reporting", "Transmission"), T("What was sent", "Ce qui a été transmis"),
           T("Reading", "Lecture")},
          rows);
}

}  // namespace corvane::products::rh::document
