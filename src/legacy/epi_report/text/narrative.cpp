/*
 * Turns figures the caller has already worked out into short sentences and source lines, and keeps
 * no state of its own. The English and French texts are built side by side, and T, called directly
 * or through note and source, keeps the one for the language active at that moment, so the
 * language has to be set first. Guards at the top of the finding functions return an empty list
 * when the figures allow no sentence. Denominator wording runs from targets_name through
 * from_targets to both src_both overloads, so a record is named alike wherever it is cited.
 */
#include "legacy/epi_report/text/narrative.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::narrative {

using formatting::num;
using formatting::pct;
using i18n::T;

namespace {

std::string str(std::string_view text) { return std::string(text); }

// A count of rows, as plain digits.
std::string count(std::size_t n) { return std::to_string(n); }

}  // namespace

// The empty second line lets blocks be appended end to end, as extremes does, while their
// paragraphs stay apart.
Lines lead(std::string_view english, std::string_view french) { return {T(english, french), std::string()}; }

Lines note(std::string_view english, std::string_view french) { return {T(english, french), std::string()}; }

// Facilities keep the order of the input, and one with no missing month adds neither a clause nor
// a separator.
std::string missing_reports(const std::vector<epi_data::MissingReports>& missing,
                            const std::vector<std::string>& period_months) {
    // One year: the month's name alone, as the month columns head them.
    const bool one_year = std::all_of(period_months.begin(), period_months.end(), [&](const std::string& month) {
        // front() is read only when the list has an element: all_of on an empty list returns true
        // without calling this, so an empty period also names its months without the year.
        return month.substr(0, 4) == period_months.front().substr(0, 4);
    });
    const std::string lang = i18n::get_lang();
    std::string text;
    for (const epi_data::MissingReports& facility : missing) {
        if (facility.months.empty()) continue;
        std::vector<std::string> names;
        for (const std::string& month : facility.months) {
            std::string label = periods::label(month, lang);
            // "mars 2026" becomes "mars". A label without a space stays whole, because find then
            // gives npos and substr takes everything.
            if (one_year) label = label.substr(0, label.find(' '));
            names.push_back(std::move(label));
        }
        // There is at least one name here, since facilities without months were skipped above.
        // Three names give "October, November and December", two give "October and November", and
        // for one the loop does not run.
        std::string months = names.front();
        for (std::size_t i = 1; i < names.size(); ++i)
            months += (i + 1 == names.size() ? i18n::T(" and ", " et ") : std::string(", ")) + names[i];
        const std::string name = core::render::markdown::line_safe(facility.facility);
        text += (text.empty() ? "" : clause_separator()) +
                i18n::T(name + " sent no report in " + months, name + " n'a envoy\u00e9 aucun rapport en " + months);
    }
    return text;
}

// The names are joined with commas alone, and the pronoun and verb follow the number of areas: one
// gives "its figures are", two give "their figures are". The French participle changes in the same
// way, "Comptée" or "Comptées".
std::string left_out_of_bands(const std::vector<std::string>& areas) {
    if (areas.empty()) return {};
    std::string names;
    for (const std::string& area : areas)
        names += (names.empty() ? "" : ", ") + core::render::markdown::line_safe(area);
    const double n = static_cast<double>(areas.size());
    return T("Not counted in any band: most of the period's reports of " + names + " were not received, so " +
                 agree(n, "its figures are", "their figures are") + " no measure of the period.",
             "Compt\u00e9" + agree(n, "e", "es") + " dans aucune classe : la plupart des rapports de la p\u00e9riode "
             "n'ont pas \u00e9t\u00e9 re\u00e7us pour " + names + " : " +
                 agree(n, "ses chiffres ne mesurent", "leurs chiffres ne mesurent") + " pas la p\u00e9riode.");
}

std::string clause_separator() { return i18n::T("; ", " ; "); }

std::string with_missing(std::string_view missing) {
    return missing.empty() ? std::string() : clause_separator() + std::string(missing);
}

Lines to_validate_note(const std::vector<std::vector<std::string>>& rows) {
    // The formatting:: qualifier is needed: the bare name would find this function instead.
    std::string text = formatting::to_validate_note(rows);
    if (text.empty()) return {};
    return {std::move(text), std::string()};
}

Lines source(std::string_view english, std::optional<std::string_view> french) {
    const std::string_view fr = french && !french->empty() ? *french : english;
    return {T("*Source: " + str(english) + "*", "*Source : " + str(fr) + "*"), std::string()};
}

// period_label goes unchanged into both texts, so it must already be in the active language.
Lines dhis2_source(std::string_view period_label) {
    return source("DHIS2 monthly activity report, " + str(period_label),
                  "rapport mensuel d'activit\u00e9s DHIS2, " + str(period_label));
}

namespace {

std::string denominator_label(const report_context::Context& ctx) { return targets_name(ctx.targets); }

}  // namespace

namespace {

// A quarter's or a semester's French label with its noun in lower case
// ("trimestre 2 2026"), or none for a month, a year or a run of months.
std::optional<std::string> fr_numbered_period(std::string_view label) {
    // The match is case-sensitive and includes the trailing space, which casefold keeps:
    // "Trimestre 2 2026" gives "trimestre " plus "2 2026". A label that starts with neither noun
    // gives nullopt, and the callers go on to their next form.
    for (const std::string_view noun : {std::string_view("Trimestre "), std::string_view("Semestre ")})
        if (label.starts_with(noun)) return base::casefold(noun) + std::string(label.substr(noun.size()));
    return std::nullopt;
}

// Looks for "à" with a space on both sides, as in "janvier à mars 2026", so an accented letter
// inside a month's name is not taken for a range.
bool fr_run_of_months(std::string_view label) { return label.find(" \u00e0 ") != std::string_view::npos; }

}  // namespace

std::string pour_period(std::string_view label) {
    if (const auto numbered = fr_numbered_period(label)) return "pour le " + *numbered;
    if (fr_run_of_months(label)) return "pour la p\u00e9riode de " + str(label);
    return "pour " + str(label);
}

// totals calls this for its French text even when English is active, so a label in English has to
// pass through without failing. "March 2026" matches neither test and takes the last return, and T
// then drops the result.
std::string en_period(std::string_view label) {
    if (const auto numbered = fr_numbered_period(label)) return "au " + *numbered;
    if (fr_run_of_months(label)) return "sur la p\u00e9riode de " + str(label);
    return "en " + str(label);
}

// The wording repeats that of dhis2_source, without the "Source" wrapper, so a change to one has
// to be made in the other for both to read alike.
std::string src_dhis2(const report_context::Context& ctx) {
    const std::string label = ctx.period_label();
    return T("DHIS2 monthly activity report, " + label, "rapport mensuel d'activit\u00e9s DHIS2, " + label);
}

std::string src_targets(const report_context::Context& ctx) { return denominator_label(ctx); }

namespace {

// A null record counts as not CIS, which is what lets targets_name and from_targets accept null.
// The source is folded before the comparison, so its case does not matter, but targets::CIS itself
// must be in folded form.
bool from_cis(const targets::Targets* held) { return held && base::casefold(held->source) == targets::CIS; }

// held may be null, in which case from_targets names the microplan.
std::string src_both_of(const report_context::Context& ctx, const targets::Targets* held) {
    const std::string label = ctx.period_label();
    return T("DHIS2 monthly activity report, " + label + "; denominators from " + from_targets(held),
             "rapport mensuel d'activit\u00e9s DHIS2, " + label + " ; d\u00e9nominateurs issus " + from_targets(held));
}

}  // namespace

// held is read only after from_cis has confirmed it is not null. Any record with another source
// takes the microplan wording too, with the year from the constant and not from the record.
std::string targets_name(const targets::Targets* held) {
    if (!from_cis(held)) {
        const std::string year(targets::MICROPLAN_YEAR);
        return T(year + " microplan", "microplan " + year);
    }
    const std::string year = held->figures_year();
    // Without a year no file name can be formed, so the extract is named alone.
    if (year.empty()) return T("CIS population extract", "extrait de population CIS");
    const std::string file = targets::cis_file_name(year);
    return T(year + " CIS population extract (" + file + ")", "extrait de population CIS " + year + " (" + file + ")");
}

// targets_name answers in the active language, so the text T drops mixes both languages and is
// never shown. The articles depend on the first word targets_name gives, "extrait" or "microplan":
// changing the French noun there means changing the article here.
std::string from_targets(const targets::Targets* held) {
    // "du microplan", "de l'extrait": the French article follows the noun.
    return T("the " + targets_name(held), (from_cis(held) ? "de l'" : "du ") + targets_name(held));
}

// The run's own record comes first, and regional_cis is asked only when that record is null or
// lacks the field. The pointer returned is the one the context gave, not a copy.
const targets::Targets* targets_of_field(const report_context::Context& ctx, std::string_view field) {
    if (ctx.targets && ctx.targets->carries(field)) return ctx.targets;
    const targets::Targets* cis = ctx.regional_cis();
    return cis && cis->carries(field) ? cis : nullptr;
}

std::string src_both(const report_context::Context& ctx) { return src_both_of(ctx, ctx.targets); }

std::string src_both(const report_context::Context& ctx, std::string_view field) {
    const targets::Targets* held = targets_of_field(ctx, field);
    // When no record carries the field, the run's own record is still cited, so the source line
    // never lacks a denominator part.
    return src_both_of(ctx, held ? held : ctx.targets);
}

std::string src_unit() {
    return T("**[not in the DHIS2 export - completed by the EPI Unit from its own records]**",
             "**[absent de l'extraction DHIS2 - \u00e0 compl\u00e9ter par le Service PEV \u00e0 partir de ses "
             "propres registres]**");
}

// The comparison is exact and ignores the sign: 1 and -1 take the singular, 0 and 1.5 the plural.
// Row counts are cast to double to share this rule.
std::string agree(double count, std::string_view singular, std::string_view plural) {
    return str(std::fabs(count) == 1 ? singular : plural);
}

// "Aucun" and "retourné" are fixed, so subject_fr has to be a masculine singular noun.
Lines nothing_reported(std::string_view subject_en, std::string_view subject_fr) {
    return note("No " + str(subject_en) +
                    " was returned by the monthly activity report for this period. The table is left blank rather "
                    "than filled with zeros, which would read as a count of none.",
                "Aucun " + str(subject_fr) +
                    " n'a \u00e9t\u00e9 retourn\u00e9 par le rapport mensuel d'activit\u00e9s pour cette "
                    "p\u00e9riode. Le tableau reste vide plut\u00f4t que rempli de z\u00e9ros, ce qui se lirait "
                    "comme un d\u00e9compte nul.");
}

// The test is for presence, not value. The verbs are fixed in the plural, and the French
// participle in the masculine plural, so the subjects have to agree with them.
Lines totals(Value counted, std::string_view subject_en, std::string_view subject_fr, std::string_view period_label) {
    if (!counted) return {};
    return note(num(counted) + " " + str(subject_en) + " were recorded across the region in " + str(period_label) +
                    ".",
                num(counted) + " " + str(subject_fr) + " ont \u00e9t\u00e9 enregistr\u00e9s dans la r\u00e9gion " +
                    en_period(period_label) + ".");
}

Lines shortfall(Value given, Value target, std::string_view subject_en, std::string_view subject_fr) {
    // Presence is tested before the target is dereferenced, so the order of these tests matters.
    if (!given || !target || *target == 0) return {};
    // A target of 1000 with 940 given leaves a gap of 60. A gap of exactly 0.5 rounds to the even
    // 0 and gives no sentence, and a negative gap, where more was given than targeted, ends at the
    // same test.
    const double gap = *target - *given;
    // A gap of less than half a person is no one to name.
    if (base::round_half_even(gap, 0) <= 0) return {};
    const std::string people = formatting::people(gap);
    return note("Stated as people rather than percentages, the gap is " + people + " " + str(subject_en) +
                    " the register does not account for.",
                "Exprim\u00e9 en personnes plut\u00f4t qu'en pourcentages, l'\u00e9cart repr\u00e9sente " + people +
                    " " + str(subject_fr) + " absents du registre.");
}

Lines movement(Value current, Value earlier, std::string_view subject_en, std::string_view subject_fr,
               std::string_view earlier_label) {
    // A zero in the earlier figure would make the division below undefined, and a zero in the
    // current one would read as a fall of 100%.
    if (!current || *current == 0 || !earlier || *earlier == 0) return {};
    // Relative to the earlier figure: 1200 against 1000 gives 20, and 950 against 1000 gives -5.
    const double change = (*current - *earlier) / *earlier * 100;
    const std::string values_en = num(current) + " against " + num(earlier) + ".";
    const std::string values_fr = num(current) + " contre " + num(earlier) + ".";
    const std::string against_en = "Against " + str(earlier_label) + ", " + str(subject_en) + " ";
    const std::string against_fr = "Par rapport \u00e0 " + str(earlier_label) + ", " + str(subject_fr) + " ";
    // The unrounded change is tested, so 1005 against 1000, a change of 0.5, held level. From 1
    // percent up, in either direction, the movement is named.
    if (std::fabs(change) < 1)
        return note(against_en + "held level: " + values_en, against_fr + "restent stables : " + values_fr);
    const bool rose = change > 0;
    // The sign is dropped because "rose" or "fell" already carries the direction.
    const std::string by = pct(std::fabs(change));
    return note(against_en + (rose ? "rose by " : "fell by ") + by + ": " + values_en,
                against_fr + (rose ? "en hausse de " : "en baisse de ") + by + " : " + values_fr);
}

// Filters the rows, sorts what remains, then names the first few and counts the rest. The sentence
// gives the full number of rows at risk, not only those named.
Lines unsafe_to_read(const std::vector<Row>& pairs, const std::function<Value(const std::string&)>& completeness_of,
                     Noun subject_en, Noun subject_fr, double floor) {
    struct AtRisk {
        std::string name;
        double coverage;
        double completeness;
    };
    std::vector<AtRisk> at_risk;
    for (const auto& [name, cov] : pairs) {
        // Coverage equal to FAIR_FROM is not low. Leaving the loop here also keeps completeness_of
        // from being called for rows that cannot qualify.
        if (!cov || *cov >= formatting::FAIR_FROM) continue;
        const Value done = completeness_of(name);
        // A row whose completeness is unknown is left out, since nothing shows that its reporting
        // is incomplete. Completeness exactly at the floor passes as sufficient.
        if (done && *done < floor) at_risk.push_back({name, *cov, *done});
    }
    if (at_risk.empty()) return {};
    // Rows with equal coverage keep their order in the table, so the same input gives the same
    // five names.
    std::stable_sort(at_risk.begin(), at_risk.end(),
                     [](const AtRisk& a, const AtRisk& b) { return a.coverage < b.coverage; });

    constexpr std::size_t NAMED = 5;
    std::string named_en, named_fr;
    for (std::size_t i = 0; i < std::min(NAMED, at_risk.size()); ++i) {
        const auto& r = at_risk[i];
        if (i) {
            named_en += ", ";
            named_fr += ", ";
        }
        named_en += r.name + " (" + pct(r.coverage) + " coverage on " + pct(r.completeness) + " of its reports)";
        named_fr += r.name + " (" + pct(r.coverage) + " de couverture sur " + pct(r.completeness) +
                    " de ses rapports)";
    }
    std::string tail_en, tail_fr;
    // With seven rows at risk, five are named and the tail reads ", and 2 more". With five or
    // fewer both tails stay empty. Only the French tail needs a singular and a plural.
    if (at_risk.size() > NAMED) {
        const std::size_t more = at_risk.size() - NAMED;
        tail_en = ", and " + count(more) + " more";
        tail_fr = ", et " + count(more) + (more == 1 ? " autre" : " autres");
    }
    const std::string n = count(at_risk.size());
    const double risky = static_cast<double>(at_risk.size());
    const std::string noun_en = agree(risky, subject_en.first, subject_en.second);
    return note("In " + n + " " + noun_en + " a low coverage sits on incomplete reporting: " + named_en + tail_en +
                    ". Whether these children were not vaccinated or not reported cannot be told from this table. "
                    "Complete the returns before treating the coverage as a performance.",
                "Dans " + n + " " + agree(risky, subject_fr.first, subject_fr.second) +
                    ", une faible couverture repose sur un rapportage incomplet : " + named_fr + tail_fr +
                    ". Ces tableaux ne permettent pas de dire si ces enfants n'ont pas \u00e9t\u00e9 "
                    "vaccin\u00e9s ou n'ont pas \u00e9t\u00e9 rapport\u00e9s. Compl\u00e9ter les rapports avant "
                    "de lire la couverture comme une performance.");
}

// Splits the rows at 100 before looking for the highest and lowest, so that a row above 100 cannot
// be named as the highest. Returns up to two blocks, the rows above 100 first and the range
// second.
Lines extremes(const std::vector<Row>& pairs, std::string_view measure_en, std::string_view measure_fr) {
    // name points into the caller's pairs, which outlive both vectors. The loop below must
    // therefore bind each row by reference: a copy would leave the pointers dangling.
    struct Ranked {
        const std::string* name;
        double value;
    };
    std::vector<Ranked> over, ranked;
    for (const auto& [name, value] : pairs) {
        // A row without a value goes to neither list and is not counted. A value of exactly 100 is
        // ranked.
        if (!value) continue;
        (*value > 100 ? over : ranked).push_back({&name, *value});
    }
    Lines lines;
    if (!over.empty()) {
        // Highest first, so the four names kept are the largest excesses, with ties in table
        // order.
        std::stable_sort(over.begin(), over.end(), [](const Ranked& a, const Ranked& b) { return a.value > b.value; });
        constexpr std::size_t NAMED = 4;
        std::string named_en, named_fr;
        for (std::size_t i = 0; i < std::min(NAMED, over.size()); ++i) {
            if (i) {
                named_en += ", ";
                named_fr += ", ";
            }
            named_en += *over[i].name + " at " + pct(over[i].value);
            named_fr += *over[i].name + " \u00e0 " + pct(over[i].value);
        }
        std::string tail_en, tail_fr;
        if (over.size() > NAMED) {
            const std::size_t more = over.size() - NAMED;
            tail_en = " and " + count(more) + " more";
            tail_fr = " et " + count(more) + (more == 1 ? " autre" : " autres");
        }
        // The French noun and its auxiliary are switched together, "district a" or "districts
        // ont", while the English "recorded" fits both numbers.
        const double n = static_cast<double>(over.size());
        lines = note(count(over.size()) + " " + agree(n, "district", "districts") +
                         " recorded more doses than the denominator allows for: " + named_en + tail_en +
                         ". These are denominators to validate, not the strongest performers, and they are left "
                         "out of the range below.",
                     count(over.size()) + " " + agree(n, "district a", "districts ont") +
                         " enregistr\u00e9 plus de doses que le d\u00e9nominateur ne le permet : " + named_fr +
                         tail_fr +
                         ". Ce sont des d\u00e9nominateurs \u00e0 valider, non les meilleures performances, et ils "
                         "sont exclus de l'\u00e9tendue ci-dessous.");
    }
    // A range needs two rows. With fewer, the block on rows above 100 is still returned if there
    // is one, otherwise an empty list.
    if (ranked.size() < 2) return lines;
    // Ascending, so the lowest row is at the front and the highest at the back. On a tie the front
    // holds the first of the lowest rows in the table and the back the last of the highest.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.value < b.value; });
    const Ranked& low = ranked.front();
    const Ranked& high = ranked.back();
    const std::string m = count(ranked.size());
    Lines range;
    // After the sort, equal ends mean that all the values are equal, so no row can be singled out
    // as highest or lowest.
    if (high.value == low.value) {
        range = note("Every one of the " + m + " rows recorded the same " + str(measure_en) + ", " + pct(high.value) +
                         ".",
                     "Chacune des " + m + " lignes enregistre la m\u00eame " + str(measure_fr) + ", " +
                         pct(high.value) + ".");
    } else {
        // Taken from the values themselves, not from their printed forms: 96 and 41 give a spread
        // of 55.
        const std::string spread = pct(high.value - low.value);
        range = note("Among the " + m + " rows whose figures are plausible, the highest " + str(measure_en) +
                         " was " + *high.name + " at " + pct(high.value) + " and the lowest " + *low.name + " at " +
                         pct(low.value) + ", a spread of " + spread + ".",
                     "Parmi les " + m + " lignes aux valeurs plausibles, la " + str(measure_fr) +
                         " la plus \u00e9lev\u00e9e est " + *high.name + " \u00e0 " + pct(high.value) +
                         " et la plus faible " + *low.name + " \u00e0 " + pct(low.value) + ", soit un \u00e9cart de " +
                         spread + ".");
    }
    // The range goes last because the block before it speaks of "the range below".
    lines.insert(lines.end(), range.begin(), range.end());
    return lines;
}

// Counts in one pass, then adds sentences: the bands and the objective are always stated once a
// value is present, the rows above 100 and those without a value only when there are some.
Lines bands(const std::vector<Value>& values, Noun subject_en, Noun subject_fr, double objective) {
    std::size_t present = 0, low = 0, fair = 0, good = 0, over = 0, at_objective = 0;
    for (const auto& v : values) {
        if (!v) continue;
        // With an objective of 90, the values 45, 60, 85, 95, 120 and one absent give present 5,
        // low 1, fair 1, good 2, over 1 and at_objective 1, and missing comes to 1. Each present
        // value falls in exactly one band, so the four band counts add up to present.
        ++present;
        // The bounds of rag_standard, written here as the sentence states them.
        if (*v > 100) ++over;
        else if (*v >= 80) ++good;
        else if (*v >= 50) ++fair;
        else ++low;
        // Counted apart from the bands, so a row at the objective is also in one of them. Values
        // above 100 are excluded because they point to the denominator, not to a result.
        if (*v >= objective && *v <= 100) ++at_objective;
    }
    // If no row has a value nothing is written, not even the count of missing ones.
    if (present == 0) return {};
    const std::size_t missing = values.size() - present;
    const auto agrees = [](std::size_t n, std::string_view one, std::string_view many) {
        return agree(static_cast<double>(n), one, many);
    };
    // The nouns agree with the number of rows that have a value, as P does, not with the count in
    // any one band.
    const std::string noun_en = agrees(present, subject_en.first, subject_en.second);
    const std::string noun_fr = agrees(present, subject_fr.first, subject_fr.second);
    const std::string P = count(present), L = count(low), F = count(fair), G = count(good);

    std::string en, fr;
    // A zero gets its own opening, "No district fell below 50%", in place of "0 of 5 districts". P
    // then moves to the second sentence, so the total is still given.
    if (low > 0) {
        en = L + " of " + P + " " + noun_en + " fell below 50%, " + F + " sat between 50 and 79%, and " + G +
             " between 80 and 100%.";
        fr = L + " " + noun_fr + " sur " + P + " sont en de\u00e7\u00e0 de 50 %, " + F +
             " se situent entre 50 et 79 %, et " + G + " entre 80 et 100 %.";
    } else {
        en = "No " + str(subject_en.first) + " fell below 50%. " + F + " of " + P + " " + noun_en +
             " sat between 50 and 79% and " + G + " between 80 and 100%.";
        // "Aucun" is fixed here, so the singular of subject_fr has to be masculine.
        fr = "Aucun " + str(subject_fr.first) + " n'est en de\u00e7\u00e0 de 50 %. " + F + " " + noun_fr + " sur " +
             P + " se situent entre 50 et 79 % et " + G + " entre 80 et 100 %.";
    }
    // Printed without decimals, whereas the count above compared against the objective as given.
    const std::string goal = base::format_fixed(objective, 0);
    en += " " + count(at_objective) + " reached the " + goal + "% objective.";
    fr += " " + count(at_objective) + " atteignent l'objectif de " + goal + " %.";
    if (over > 0) {
        // These rows are already part of P, so this sentence accounts for the share of P that the
        // three bands leave out.
        en += " " + count(over) + " " + agrees(over, "exceeds", "exceed") +
              " 100%, shaded as a denominator to validate rather than as an achievement.";
        fr += " " + count(over) + " " + agrees(over, "d\u00e9passe", "d\u00e9passent") + " 100 %, " +
              agrees(over, "signal\u00e9", "signal\u00e9s") + " comme un d\u00e9nominateur \u00e0 valider et non "
              "comme une performance.";
    }
    if (missing > 0) {
        // These rows are outside P. The sentence puts an absent value down to a lacking
        // denominator, so the caller should leave a value absent only for that reason.
        en += " " + count(missing) + " " + agrees(missing, subject_en.first, subject_en.second) + " " +
              agrees(missing, "carries", "carry") + " no denominator and " + agrees(missing, "appears", "appear") +
              " as unavailable.";
        fr += " " + count(missing) + " " + agrees(missing, subject_fr.first, subject_fr.second) + " " +
              agrees(missing, "ne dispose", "ne disposent") + " d'aucun d\u00e9nominateur et " +
              agrees(missing, "figure", "figurent") + " comme " +
              agrees(missing, "indisponible", "indisponibles") + ".";
    }
    return note(en, fr);
}

}  // namespace corvane::legacy::epi_report::narrative
