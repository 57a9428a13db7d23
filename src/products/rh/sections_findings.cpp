// Section 1.1 and 1.2: the key findings and the urgent actions, and the
// pooled report counts they read.
#include <algorithm>
#include <cmath>
#include <set>

#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "core/render/markdown.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using namespace parts;

namespace {





// The two overloads cover the integer types used here. An int argument would be ambiguous between
// them, so counts of another type are cast to long long before the call.
std::string str(std::size_t n) { return count_text(static_cast<long long>(n)); }
std::string str(long long n) { return count_text(n); }

}  // namespace

// Looks up the display text first and escapes it second, so characters brought in by the lookup
// are covered too. This form is for running text and list lines; the one below is for table cells.
std::string shown_name(std::string_view name) { return core::render::markdown::line_safe(texts::facility(name)); }
std::string cell_name(std::string_view name) { return core::render::markdown::cell_safe(texts::facility(name)); }

// Averages only the units that carry a score. An unscored unit is left out of both the sum and the
// divisor rather than counted as zero: 80, 91 and one unscored unit give 171 / 2 = 85.5.
std::optional<double> mean_score(const std::vector<engine::UnitResult>& units) {
    std::vector<double> scores;
    for (const auto& u : units)
        if (u.scored()) scores.push_back(*u.score);
    // Stops the division by zero below and lets the caller tell "no score at all" from a mean of
    // 0.
    if (scores.empty()) return std::nullopt;
    return engine::round1(engine::exact_sum(scores) / static_cast<double>(scores.size()));
}

// Adds up report counts over each unit in ds.rates and each month asked for, and returns them as
// expected, received, on time. Callers unpack by position, so the order matters. Rates made from
// these sums weigh a unit by its number of reports: 1 of 1 and 5 of 10 pool to 6 of 11, about 55%,
// not the 75% that averaging the two rates would give. A month listed twice in the argument would
// be counted twice.
std::array<long long, 3> Builder::pooled_rates(const std::vector<std::string>& months) const {
    double expected = 0, received = 0, on_time = 0;
    for (const auto& [unit, rates] : ds.rates) {
        for (const auto& m : months) {
            auto it = rates.find(m);
            // A unit with no entry for the month adds nothing, not even to the expected count.
            if (it == rates.end()) continue;
            // Each figure is tested on its own. A month with an expected count but a blank
            // received count still raises the denominator, so it pulls the pooled rate down.
            if (!is_blank(it->second.expected)) expected += it->second.expected;
            if (!is_blank(it->second.actual)) received += it->second.actual;
            if (!is_blank(it->second.on_time)) on_time += it->second.on_time;
        }
    }
    return {engine::to_int(expected), engine::to_int(received), engine::to_int(on_time)};
}

// Builds the bullets in a fixed order: performance, deaths, reporting, data quality. Deaths and
// data quality are added on every run, while the other two drop out when they have nothing to
// show. The result therefore holds two to four entries, and a bullet can't be found by its index.
std::vector<std::string> Builder::key_findings() {
    std::vector<std::string> out;
    // Performance.
    struct Clause {
        // Used twice: to fetch the value from district_perf and to ask built_on_impossible whether
        // the value needs a mark.
        std::string_view key;
        // Number of decimals passed to pc for this indicator.
        int dec;
        // Text around the value in each language. Either side may be empty, and the spaces next to
        // the value belong to these strings because nothing is inserted when they are joined.
        std::string_view en_before, en_after, fr_before, fr_after;
    };
    // The order of the rows is the order of the clauses in the sentence. The size has to follow
    // the rows: too many rows fail to compile, but too few leave a trailing entry with an empty
    // key.
    static constexpr std::array<Clause, 7> CLAUSES = {{
        {"P1", 0, "ANC4 is ", " of ANC1", "la CPN4 est ", " de la CPN1"},
        {"P5", 0, "", " of deliveries were in a facility", "", " des accouchements ont eu lieu en FOSA"},
        {"P6", 1, "the caesarean rate is ", "", "le taux de césarienne est ", ""},
        {"P8", 0, "exclusive breastfeeding counselling within 48 hours covers ", " of deliveries",
         "le counseling AME dans les 48 h couvre ", " des accouchements"},
        {"P9", 0, "the mother's postnatal care on days 6 to 10 covers ", " of deliveries",
         "la CPoN de la mère du 6e au 10e jour couvre ", " des accouchements"},
        {"Pn48", 0, "the newborn's postnatal care within 48 hours covers ", " of deliveries",
         "la CPoN du nouveau-né dans les 48 h couvre ", " des accouchements"},
        {"P12", 0, "LARC is ", " of new FP methods", "les MLDR sont ", " des nouvelles méthodes PF"},
    }};
    std::vector<std::string> clauses;
    for (const auto& c : CLAUSES) {
        auto v = get(district_perf, c.key);
        // An indicator without a value loses its whole clause, so the sentence never shows a gap.
        if (blank(v)) continue;
        // The double dagger sits directly after the figure and before the trailing words, marking
        // a value for which built_on_impossible holds.
        std::string value = pc(v, c.dec) + (built_on_impossible(c.key) ? " \u2021" : "");
        clauses.push_back(T(std::string(c.en_before) + value + std::string(c.en_after),
                            std::string(c.fr_before) + value + std::string(c.fr_after)));
    }
    if (!clauses.empty()) out.push_back("**Performance.** " + join(clauses, "; ") + ".");

    // Deaths.
    if (!mpdsr_on) {
        // A bullet is still written when the review is off, so that silence on deaths is not read
        // as "no deaths".
        out.push_back(T("**Deaths.** Not assessed in this run: see section 4.",
                        "**Décès.** Non évalués dans cette génération : voir la section 4."));
    } else {
        using Pair = std::pair<std::string, std::string>;
        // This helper and the three after it return an English and French pair. Both languages are
        // carried through to the end, and T chooses once when the finished sentence is put
        // together.
        auto count_word = [](std::optional<double> v) -> Pair {
            if (blank(v)) return {"not reported", "non rapporté"};
            return {num(v), num(v)};
        };
        auto weekly_word = [](std::optional<double> v) -> Pair {
            if (blank(v)) return {"weekly notification not reported", "notification hebdomadaire non rapportée"};
            return {num(v) + " notified weekly", num(v) + " notifiés en hebdomadaire"};
        };
        // Reads window without testing it, so the caller must rule out a blank first, as side
        // does.
        auto clause = [](std::optional<double> window, std::optional<double> rate, std::string_view missing_en,
                         std::string_view missing_fr) -> Pair {
            // Tested before the rate: with no deaths there is nothing to review, and a blank rate
            // must not be reported as a missing review.
            if (*window == 0) return {"no death to review", "aucun décès à revoir"};
            if (blank(rate)) return {std::string(missing_en), std::string(missing_fr)};
            return {pc(rate, 0) + " reviewed on the monthly form", pc(rate, 0) + " revus sur le formulaire mensuel"};
        };
        // Joins the monthly count, the weekly count and the review state into one phrase. With a
        // count of 3, a weekly figure of 2, a window of 3 and a blank rate, it reads "3 on the
        // monthly report, 2 notified weekly; " followed by the missing-review text.
        auto side = [&](std::optional<double> count, std::optional<double> weekly, std::optional<double> window,
                        std::optional<double> rate, std::string_view missing_en, std::string_view missing_fr) -> Pair {
            auto c = count_word(count);
            auto w = weekly_word(weekly);
            Pair phrase{c.first + " on the monthly report, " + w.first, c.second + " au rapport mensuel, " + w.second};
            // Without a window figure the review part is left off. This return is also what makes
            // the dereference in clause valid.
            if (blank(window)) return phrase;
            auto cl = clause(window, rate, missing_en, missing_fr);
            return {phrase.first + "; " + cl.first, phrase.second + " ; " + cl.second};
        };
        // The weekly figure comes from r.totals, the other three from district_mpdsr, so the
        // phrase sets two sources side by side and they may differ.
        auto m = side(get(district_mpdsr, "maternal_deaths"), total(r.totals, Var::MAT_DEATHS_NOTIFIED),
                      get(district_mpdsr, "maternal_deaths_window"), get(district_mpdsr, "D8"),
                      "the monthly review was not reported", "la revue mensuelle n'a pas été rapportée");
        auto p = side(get(district_mpdsr, "perinatal_deaths"), total(r.totals, Var::PERINATAL_DEATHS_NOTIFIED),
                      get(district_mpdsr, "perinatal_deaths_window"), get(district_mpdsr, "D9"),
                      "the monthly perinatal review was not reported",
                      "la revue périnatale mensuelle n'a pas été rapportée");
        out.push_back(T("**Deaths.** Maternal deaths: " + m.first + ". Perinatal deaths: " + p.first + ".",
                        "**Décès.** Décès maternels : " + m.second + ". Décès périnatals : " + p.second + "."));
    }

    // Reporting.
    auto [any, expected, received, on_time] = report_totals(r);
    // When the flag is false the whole reporting bullet is omitted, including the 12-month part.
    if (any) {
        // These counts cover ds.rate_window, not the report's own period. The sentence below says
        // "12 months" as fixed text, so that list has to hold the 12 months ending with the
        // period.
        auto [we, wr, wo] = pooled_rates(ds.rate_window);
        // Takes the part first and the whole second. Timeliness is measured against expected
        // reports, not received ones: with 60 expected, 50 received and 45 on time, the on-time
        // rate is 75%, not 90%.
        auto rate = [](long long a, long long b) {
            return pc(engine::pct(static_cast<double>(a), static_cast<double>(b)), 0);
        };
        std::string a = rate(received, expected), b = rate(on_time, expected), c = rate(wr, we), d = rate(wo, we);
        out.push_back(T("**Reporting.** RMA received " + str(received) + " of " + str(expected) + " (" + a +
                            "), on time " + b + ". Over the 12 months ending this period, received " + c +
                            " and on time " + d + ".",
                        "**Rapports.** RMA reçus " + str(received) + " sur " + str(expected) + " (" + a +
                            "), à temps " + b + ". Sur les 12 mois finissant avec cette période, reçus " + c +
                            " et à temps " + d + "."));
    }

    // Data quality.
    auto [red, yellow, green, hard] = class_counts(units);
    std::string mean = num(mean_score(units), 1);
    std::string y_ = str(static_cast<long long>(yellow)), g_ = str(static_cast<long long>(green)),
                h_ = str(static_cast<long long>(hard));
    // The French noun phrase already contains the colour, since the adjective agrees with the
    // noun. That is why only the English sentence adds "red" after it.
    std::string reds = counted(red, "facility", "facilities", "formation rouge", "formations rouges");
    // The French adjectives are singular for exactly 1, so a count of 0 takes the plural form.
    out.push_back(T("**Data quality.** Mean score " + mean + "; " + reds + " red, " + y_ + " yellow, " + g_ +
                        " green; " + h_ + " with an impossible value.",
                    "**Qualité des données.** Score moyen " + mean + " ; " + reds + ", " + y_ +
                        (yellow == 1 ? " jaune, " : " jaunes, ") + g_ + (green == 1 ? " verte" : " vertes") + " ; " +
                        h_ + " avec une valeur impossible."));
    return out;
}

// Returns pairs of action text and the person responsible. The numbered rules run in order and
// that order is the order of the list. They are mostly independent, so one facility can appear
// under several of them; only rule 7 leaves out what rule 6 has listed. The list is empty when no
// rule finds anything.
std::vector<std::pair<std::string, std::string>> Builder::urgent_items() {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string who_mpdsr = T("facility in-charge and district MPDSR focal point",
                                    "responsable de la formation et point focal SDMPR du district");
    const std::string who_data = T("district data manager", "gestionnaire des données du district");
    const std::string who_facility = T("facility in-charge", "responsable de la formation");
    const std::string not_reported = T("not reported", "non rapporté");
    const std::string gap_sep = T("; ", " ; ");

    // 1. Maternal deaths not fully notified or reviewed.
    if (mpdsr_on) {
        for (const auto& u : units) {
            auto window = get(u.mpdsr, "maternal_deaths_window");
            // A blank window is treated like zero deaths: there is no case to follow up, whatever
            // D7 and D8 hold.
            if (blank(window) || *window == 0) continue;
            std::vector<std::string> gaps;
            auto d7 = get(u.mpdsr, "D7"), d8 = get(u.mpdsr, "D8");
            // A blank rate counts as a gap just like a rate under 100, but is worded as not
            // reported. The test uses the unrounded value, while the text shows it without
            // decimals. With D7 at 100 and D8 at 50, only the review gap is listed.
            if (blank(d7) || *d7 < 100) {
                std::string v = blank(d7) ? not_reported : pc(d7, 0);
                gaps.push_back(T("notified in the weekly report: " + v, "notifié en hebdomadaire : " + v));
            }
            if (blank(d8) || *d8 < 100) {
                std::string v = blank(d8) ? not_reported : pc(d8, 0);
                gaps.push_back(T("reviewed: " + v, "revu : " + v));
            }
            // Both rates at 100 or more mean the deaths were fully handled, so the facility gets
            // no entry.
            if (gaps.empty()) continue;
            // The number shown is the window figure tested above, not the monthly maternal_deaths
            // count.
            std::string name = shown_name(u.unit), deaths = num(window), g = join(gaps, gap_sep);
            out.emplace_back(T("**" + name + "**: " + deaths + " maternal death(s); " + g +
                                   ". Confirm the 24-hour notification and hold the facility MPDSR review within 7 "
                                   "days.",
                               "**" + name + "** : " + deaths + " décès maternel(s) ; " + g +
                                   ". Confirmer la notification sous 24 h et tenir la revue SDMPR de la formation "
                                   "sous 7 jours."),
                             who_mpdsr);
        }
    }
    // 2. Notified weekly, not on the RMA.
    for (const auto& u : units) {
        // Unlike rules 1 and 3, this one runs even when mpdsr_on is false, because it depends on a
        // finding attached to the unit and not on the review figures.
        const auto* m4 = notified_not_on_rma(u);
        if (m4 == nullptr) continue;
        // The first argument of the finding is the number of deaths; without arguments the text
        // falls back to one.
        std::string count = m4->args.empty() ? "1" : std::to_string(m4->args[0]);
        // The month is named only when the finding has one and the report is not monthly. In a
        // monthly report it would repeat the period.
        std::string when = m4->month && !monthly ? " (" + core::periods::label(*m4->month, lang) + ")" : "";
        std::string name = shown_name(u.unit);
        out.emplace_back(T("**" + name + "**: " + count + " maternal death(s) notified in the weekly report" + when +
                               " but not recorded on the RMA. Record the death on the RMA and hold the facility "
                               "MPDSR review.",
                           "**" + name + "** : " + count + " décès maternel(s) notifié(s) dans le rapport hebdomadaire" +
                               when + " mais absent(s) du RMA. Enregistrer le décès au RMA et tenir la revue SDMPR "
                                      "de la formation."),
                         who_mpdsr);
    }
    // 3. Perinatal deaths not fully reviewed.
    if (mpdsr_on) {
        // Facilities are gathered into a single entry here, whereas rule 1 writes one entry for
        // each facility.
        std::vector<std::string> names;
        for (const auto& u : units) {
            auto deaths = get(u.mpdsr, "perinatal_deaths"), d9 = get(u.mpdsr, "D9");
            if (blank(deaths) || *deaths == 0) continue;
            // A blank D9 is taken as not fully reviewed, so a facility with deaths and no review
            // figure is still listed.
            if (blank(d9) || *d9 < 100) names.push_back(shown_name(u.unit));
        }
        if (!names.empty()) {
            std::string n = str(names.size()), list = join(names, ", ");
            out.emplace_back(
                T("**Perinatal deaths not fully reviewed** at " + n + " facility(ies): " + list +
                      ". Hold the monthly review (section 4). The review counted here is stillbirths reviewed plus "
                      "neonatal deaths at 0 to 27 days.",
                  "**Décès périnatals non entièrement revus** dans " + n + " formation(s) : " + list +
                      ". Tenir la revue mensuelle (section 4). La revue comptée ici est les morti-naissances revues "
                      "plus les décès néonatals de 0 à 27 jours."),
                who_mpdsr);
        }
    }
    // 4. RMA not submitted.
    {
        std::vector<std::string> entries;
        for (const auto& u : units) {
            const auto* rep = reporting(u.unit);
            if (rep == nullptr) continue;
            bool missing = false;
            // One unsubmitted month is enough to list the facility. A month whose word is empty
            // doesn't count as unsubmitted, and the check on word must come before it is
            // dereferenced.
            for (const auto& [month, word] : rep->status) missing = missing || (word && *word == engine::NOT_SUBMITTED);
            if (!missing) continue;
            std::string months = not_sent_months(*rep);
            // The months follow in brackets only if not_sent_months returns some text, which
            // avoids an empty pair of brackets.
            entries.push_back(months.empty() ? shown_name(u.unit) : shown_name(u.unit) + " (" + months + ")");
        }
        if (!entries.empty()) {
            std::string list = join(entries, ", ");
            out.emplace_back(T("**RMA not submitted**: " + list + ". Obtain the reports and enter them in DHIS2.",
                               "**RMA non transmis** : " + list + ". Obtenir les rapports et les saisir dans DHIS2."),
                             who_data);
        }
    }
    // 5. No RH data or zeros only.
    {
        // Any status other than REPORTED lands here, so a new status value would be listed under
        // this heading too.
        std::vector<std::string> names;
        for (const auto& u : units)
            if (u.status != engine::REPORTED) names.push_back(shown_name(u.unit));
        if (!names.empty()) {
            std::string list = join(names, ", ");
            out.emplace_back(T("**No RH data or zeros only**: " + list +
                                   ". Confirm whether services were offered and the report was entered.",
                               "**Aucune donnée SR ou uniquement des zéros** : " + list +
                                   ". Confirmer si les services ont été offerts et le rapport saisi."),
                             who_data);
        }
    }
    // Holds pointers into units, so units must not be resized or reordered while all and ordered
    // are in use.
    std::vector<const engine::UnitResult*> all;
    for (const auto& u : units) all.push_back(&u);
    // Rules 6 and 7 both walk this order, so the facilities most in need of work come first in
    // each.
    auto ordered = worst_first(all);
    // The class counts only for a scored unit. Rules 6 and 7 share this test, which keeps a
    // facility from appearing in both.
    auto red = [](const engine::UnitResult& u) { return u.scored() && u.dq_class == engine::RED; };
    // 6. Red facilities.
    for (const auto* u : ordered) {
        if (!red(*u)) continue;
        std::vector<std::string> problems;
        for (const auto& [id, check] : flagged(*u)) {
            // At most three checks are named, in the order flagged gives them, to keep the entry
            // short.
            if (problems.size() == 3) break;
            const auto* title = texts::find(texts::CHECK_TITLE(), id);
            // A check without a title is shown by its id, so it isn't lost from the text.
            problems.push_back(title ? texts::pick(*title) : std::string(id));
        }
        std::size_t blanks = 0;
        // Counts values, not months: the comparison adds 1 for each value missing in at least one
        // month. Missing months of 2, 0 and 1 for three values give 2.
        for (const auto& [name, months] : u->missing_months) blanks += months != 0;
        std::vector<std::string> details;
        if (!problems.empty()) details.push_back(join(problems, ", "));
        if (blanks != 0) {
            std::string b = str(blanks), req = str(rules.required().size());
            // Over several months a value counts as blank after a single missing month, so the
            // wording says so; in a monthly report that addition would mean nothing.
            details.push_back(monthly ? T(b + " of " + req + " required values blank",
                                          b + " valeurs obligatoires vides sur " + req)
                                      : T(b + " of " + req + " required values blank in at least one month",
                                          b + " valeurs obligatoires sur " + req + " vides au moins un mois"));
        }
        std::string name = shown_name(u->unit), score = num(u->score, 1), d = join(details, gap_sep);
        out.emplace_back(T("**" + name + "**: data quality score " + score + " (red); " + d +
                               ". Verify the registers and correct DHIS2 before validation.",
                           "**" + name + "** : score de qualité " + score + " (rouge) ; " + d +
                               ". Vérifier les registres et corriger DHIS2 avant validation."),
                         who_facility);
    }
    // 7. Impossible values elsewhere.
    {
        std::vector<std::string> names;
        // Red facilities already have their own entry from rule 6, which is why the text below
        // speaks of "other" facilities.
        for (const auto* u : ordered)
            if (!u->hard_flags().empty() && !red(*u)) names.push_back(shown_name(u->unit));
        if (!names.empty()) {
            std::string n = str(names.size()), list = join(names, ", ");
            out.emplace_back(T("**Impossible values to correct** at " + n + " other facility(ies): " + list +
                                   " (section 7).",
                               "**Valeurs impossibles à corriger** dans " + n + " autre(s) formation(s) : " + list +
                                   " (section 7)."),
                             who_facility);
        }
    }
    // 8. Extreme values.
    {
        // n counts extreme values while names holds each facility once. Two such values at A and
        // one at B give "3 extreme value(s)" at A, B.
        std::size_t n = 0;
        // The set also sorts by display name, so this list is alphabetical by bytes and doesn't
        // follow the worst-first order used above.
        std::set<std::string> names;
        for (const auto* o : outliers) {
            if (o->severity != "extreme") continue;
            ++n;
            names.insert(shown_name(o->unit));
        }
        if (n != 0) {
            std::string list = join(std::vector<std::string>(names.begin(), names.end()), ", ");
            out.emplace_back(T("**" + str(n) + " extreme value(s) to check against the register** at: " + list +
                                   " (section 8).",
                               "**" + str(n) + " valeur(s) extrême(s) à vérifier dans le registre** : " + list +
                                   " (section 8)."),
                             who_facility);
        }
    }
    // 9. Silent registers.
    if (!r.silent.empty()) {
        // No threshold is applied here: each facility in r.silent is listed, and the delivery
        // count stored with it is not shown. The "6 months" in the text is fixed and has to match
        // the span over which r.silent was built.
        std::vector<std::string> names;
        for (const auto& [name, deliveries] : r.silent) names.push_back(shown_name(name));
        std::string list = join(names, ", ");
        out.emplace_back(T("**No stillbirth or newborn death recorded in 6 months** despite many deliveries: " + list +
                               ". Check the maternity and neonatal registers.",
                           "**Aucun mort-né ni décès néonatal en 6 mois** malgré de nombreux accouchements : " + list +
                               ". Vérifier les registres."),
                         who_facility);
    }
    return out;
}

}  // namespace corvane::products::rh::document
