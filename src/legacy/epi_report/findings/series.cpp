// How far the four-dose malaria-vaccine series gets, and which vaccine
// variables facilities left blank.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

namespace markdown = core::render::markdown;
using formatting::num;
using formatting::pct;

namespace {

// "12-23" as the sentence names a band.
std::string band_words(const std::string& band, bool french) {
    // An empty band gets a phrase of its own, because the pattern below would otherwise leave a
    // gap between "under" and "months". The band "12-23" gives "under 12-23 months", or "sous
    // 12-23 mois" in French.
    if (band.empty()) return french ? "sans tranche d'\u00e2ge" : "with no age band";
    return (french ? "sous " : "under ") + band + (french ? " mois" : " months");
}

// `key` looks a dose up in the counts and `label` is what the reader sees, so the two can change
// independently.
struct Dose {
    std::string_view key;
    std::string_view label;  // one label for both languages
};
// The order here is the order in which the sentence lists the doses.
constexpr std::array<Dose, 4> MALARIA_DOSES{
    {{"RTSS1", "VAP 1"}, {"RTSS2", "VAP 2"}, {"RTSS3", "VAP 3"}, {"RTSS4", "VAP 4"}}};

// A count read off a map of counts: a missing key or an absent value is 0.
double count_of(const Counts& counts, std::string_view key) {
    // Two things can be absent: the key, which gives a null pointer, and the value held under it.
    // The pointer has to be tested first, since the second test dereferences it.
    const Value* held = counts.find(key);
    return held && *held ? **held : 0.0;
}

// Copies the lines and leaves `more` as it was. `more` must not be `lines` itself, because a
// vector cannot insert a range taken from its own elements.
void append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// The first four keys by count, highest first, equal counts in the order
// they were first counted: "name (count)" joined with ", ".
std::string most_counted(const base::OrderedMap<long long>& counted) {
    // The sort works on a copy, so the map keeps its first-counted order.
    std::vector<std::pair<std::string, long long>> entries(counted.begin(), counted.end());
    // Stability is what keeps ties in first-counted order: A 2, B 3, C 2 comes out as B, A, C. A
    // plain sort could swap A and C.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string out;
    // With fewer than four entries all of them are written; a fifth and later ones are dropped
    // without a mention.
    for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), 4); ++i)
        out += (i ? ", " : "") + markdown::line_safe(entries[i].first) + " (" + std::to_string(entries[i].second) + ")";
    return out;
}

}  // namespace

// Builds up to four notes in a fixed order: the doses recorded, the gap between first and fourth
// doses, a remark when third doses exceed first, and the units where the gap is widest. The first
// three read the period's `totals`, the last reads `by_unit`.
Lines malaria_series(const Counts& totals, const base::OrderedMap<Counts>& by_unit, std::string_view /*unit_en*/,
                     std::string_view /*unit_fr*/) {
    const double first = count_of(totals, "RTSS1");
    const double last = count_of(totals, "RTSS4");
    // First doses are the base of the percentage below, so without them there is no series to
    // measure and the division would be by zero. Later doses recorded without a first one do not
    // bring the notes back.
    if (first == 0) return {};

    // One string serves both sentences, since the labels do not change with the language.
    std::string doses;
    for (const Dose& dose : MALARIA_DOSES)
        doses += (doses.empty() ? "" : ", ") + std::string(dose.label) + " " + num(count_of(totals, dose.key));
    Lines lines = narrative::note("Doses recorded: " + doses + ".", "Doses enregistr\u00e9es : " + doses + ".");

    // The note says "fewer", so it is written only when fourth doses do not exceed first doses;
    // above that the percentage would be negative. Equal counts still get the note, with a gap of
    // 0.
    if (last <= first) {
        // 200 first doses and 150 fourth give (200 - 150) / 200 * 100 = 25. No fourth dose at all
        // gives 100 directly.
        const std::string gap = pct(last == 0 ? 100.0 : (first - last) / first * 100.0);
        append(lines,
               narrative::note(
                   gap + " fewer fourth doses than first were recorded over the period. The fourth dose falls much "
                         "later than the first, so children given a first dose in these months are not yet due a "
                         "fourth: this is not a cohort dropout and should not be read as one. It is still the "
                         "distance between starting the series here and finishing it.",
                   gap + " de quatri\u00e8mes doses de moins que de premi\u00e8res sur la p\u00e9riode. La quatri\u00e8me dose intervient "
                         "bien plus tard que la premi\u00e8re : les enfants ayant re\u00e7u une premi\u00e8re dose ces mois-ci ne "
                         "sont pas encore \u00e9ligibles. Ce n'est donc pas un abandon de cohorte, mais l'\u00e9cart entre "
                         "commencer la s\u00e9rie ici et la terminer."));
    }

    // This check does not depend on the one above, and both notes can appear: first 100, third 120
    // and fourth 60 give a 40 percent gap and this remark as well. Equal first and third doses say
    // nothing.
    const double third = count_of(totals, "RTSS3");
    if (third > first)
        append(lines,
               narrative::note(
                   "More third doses were recorded than first, " + num(third) + " against " + num(first) +
                       ". Over a period that is possible, because the third doses belong partly to children who "
                       "started earlier, but it is worth checking the two columns are being filled as intended.",
                   "Plus de troisi\u00e8mes doses que de premi\u00e8res, " + num(third) + " contre " + num(first) +
                       ". Sur une p\u00e9riode cela reste possible, les troisi\u00e8mes doses revenant en partie \u00e0 des enfants "
                       "ayant commenc\u00e9 plus t\u00f4t, mais il vaut la peine de v\u00e9rifier le remplissage des deux colonnes."));

    // Without a breakdown by unit the notes on the totals stand alone.
    if (by_unit.empty()) return lines;
    // One unit's place in the ranking. `gap` is a percentage of the unit's own first doses, and
    // goes below zero when it recorded more fourth doses than first. The two counts are kept so
    // that the sentence can show what the percentage rests on.
    struct UnitGap {
        std::string unit;
        double gap;
        double one;
        double four;
    };
    std::vector<UnitGap> gaps;
    for (const auto& [unit, counts] : by_unit) {
        // The same rule as for the totals, applied to each unit: no first dose means no base for a
        // percentage, so the unit is left out of the ranking.
        const double one = count_of(counts, "RTSS1");
        if (one == 0) continue;
        const double four = count_of(counts, "RTSS4");
        // 40 first doses and 10 fourth give 75. The name is made line-safe here, so the sentence
        // below can use it as it is.
        gaps.push_back({markdown::line_safe(unit), (one - four) / one * 100.0, one, four});
    }
    // `by_unit` may hold units and still leave nothing to rank, when none of them has a first
    // dose.
    if (gaps.empty()) return lines;
    // The ranking is by percentage and not by number of doses: a unit with 0 of 2 (100) comes
    // before one with 100 of 400 (75). Equal gaps stay in the order of `by_unit`.
    std::stable_sort(gaps.begin(), gaps.end(), [](const UnitGap& a, const UnitGap& b) { return a.gap > b.gap; });
    std::string named;
    // Each entry reads as the unit, its gap, then fourth doses against first, as in "10 of 40".
    for (std::size_t i = 0; i < std::min<std::size_t>(gaps.size(), 4); ++i)
        named += (i ? ", " : "") + gaps[i].unit + " (" + pct(gaps[i].gap) + ", " + num(gaps[i].four) +
                 i18n::T(" of ", " sur ") +
                 num(gaps[i].one) + ")";
    // `named` is built once, with its joiner already chosen by `T`, and the same list goes into
    // both sentences.
    append(lines, narrative::note("The distance is widest in " + named + ".",
                                  "L'\u00e9cart est le plus marqu\u00e9 dans " + named + "."));
    return lines;
}

namespace {

// The facility-months left blank inside filled columns, said after what
// the period's columns show (`lead_en`, `lead_fr` open the sentence).
Lines blank_months(const BlankMonths& in_months, std::string_view lead_en, std::string_view lead_fr) {
    // `agree` is given the count as a double; the printed figure comes from the integer, through
    // `m`.
    const double months = static_cast<double>(in_months.months);
    const std::string n = std::to_string(in_months.facilities);
    const std::string m = std::to_string(in_months.months);
    // The unit of count changes with the number of facilities. One facility's blanks are plain
    // months: "1 facility left one blank in 2 months it reported". Across several facilities they
    // are facility-months: "3 facilities left one blank in a month they reported, 7
    // facility-months in all".
    const std::string en =
        in_months.facilities == 1
            ? "1 facility left one blank in " + m + " " + narrative::agree(months, "month", "months") +
                  " it reported"
            : n + " facilities left one blank in a month they reported, " + m + " " +
                  narrative::agree(months, "facility-month", "facility-months") + " in all";
    // "mois" is spelled the same in singular and plural, so the one-facility branch needs no
    // `agree` here.
    const std::string fr =
        in_months.facilities == 1
            ? "1 formation en a laiss\u00e9 une vide " + m + " mois o\u00f9 elle a rapport\u00e9"
            : n + " formations en ont laiss\u00e9 une vide un mois o\u00f9 elles ont rapport\u00e9, " + m + " " +
                  narrative::agree(months, "mois-formation", "mois-formations") + " au total";
    // Nothing is put between the lead and the sentence, so a lead has to end with its own colon
    // and space, as both callers' leads do.
    return narrative::note(std::string(lead_en) + en +
                               ". Each is listed, with the antigens left blank, in the problems by facility and month.",
                           std::string(lead_fr) + fr +
                               ". Chacun figure, avec les antig\u00e8nes laiss\u00e9s vides, dans les probl\u00e8mes par "
                               "formation et par mois.");
}

}  // namespace

// Tallies the blank rows twice, by antigen and by unit, then picks one of three answers: nothing
// blank, blanks only in some months, or columns blank over the whole period. In the last case the
// note on single months may follow.
Lines blank_variables(const std::vector<BlankRow>& rows, std::string_view /*unit_en*/, std::string_view /*unit_fr*/,
                      const BlankMonths& in_months) {
    base::OrderedMap<long long> by_antigen;
    base::OrderedMap<long long> by_unit;
    for (const BlankRow& row : rows) {
        // Only blank rows are counted. Each adds one to its antigen and one to its unit, so both
        // tallies add up to the same number.
        if (row.filled) continue;
        // A key already present is raised in place and a new one starts at 1. The order of `rows`
        // thus decides how `most_counted` settles ties.
        const auto count = [](base::OrderedMap<long long>& counted, const std::string& key) {
            if (long long* held = counted.find(key)) ++*held;
            else counted.set(key, 1);
        };
        count(by_antigen, row.antigen);
        count(by_unit, row.unit);
    }
    // The number of months, not of facilities, decides whether there is anything to say about
    // single months.
    const bool months_blank = in_months.months != 0;
    if (by_antigen.empty() && !months_blank)
        return narrative::note("Every unit filled every vaccine variable in every month it reported.",
                               "Chaque unit\u00e9 a rempli chaque variable vaccinale les mois o\u00f9 elle a rapport\u00e9.");
    // The table above is read over the whole period: a column it shows
    // filled may still be empty in some month.
    if (by_antigen.empty())
        return blank_months(in_months,
                            "Every facility recorded every vaccine variable in at least one month of the period, but "
                            "not in every month it reported: ",
                            "Chaque formation a renseign\u00e9 chaque variable vaccinale au moins un mois de la "
                            "p\u00e9riode, mais pas chaque mois o\u00f9 elle a rapport\u00e9 : ");
    // Neither list can be empty here, since a blank row feeds both tallies. BCG blank in A and B,
    // and Penta blank in A, gives "BCG (2), Penta (1)" and "A (2), B (1)".
    const std::string antigens = most_counted(by_antigen);
    const std::string units = most_counted(by_unit);
    Lines lines = narrative::note(
        "The variables left blank most often are " + antigens +
            ". Each figure is the number of facilities with that column blank in the table above, not a count of "
            "months. They fall most on " +
            units + ". A column empty for a facility is a different problem from a report that never arrived.",
        "Les variables les plus souvent vides sont " + antigens +
            ". Chaque chiffre est le nombre de formations dont cette colonne est vide dans le tableau ci-dessus, et "
            "non un nombre de mois. Elles se concentrent sur " +
            units + ". Une colonne vide pour une formation n'est pas la m\u00eame chose qu'un rapport jamais transmis.");
    // The lead differs from the one used above, because here some columns are empty over the whole
    // period and the monthly blanks come on top of them.
    if (months_blank) {
        const Lines more = blank_months(in_months,
                                        "Beyond the columns empty over the whole period, a column filled in some "
                                        "month may be empty in another: ",
                                        "Au-del\u00e0 des colonnes vides sur toute la p\u00e9riode, une colonne "
                                        "renseign\u00e9e un mois peut \u00eatre vide un autre : ");
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

// Explains why the VAP 4 figure is lower than what DHIS2 holds: it adds up the doses set aside,
// band by band, and names the bands next to the total that was kept.
Lines fourth_doses_left_out(const epi_data::Model& model) {
    const base::OrderedMap<double>* left_out = model.doses_left_out.find("RTSS4");
    // The pointer is null when nothing is held for this dose, and the map may also be there but
    // empty; both mean there is nothing to explain.
    if (!left_out || left_out->empty()) return {};
    const epi_config::AgeBand own = epi_config::band_for("RTSS4");
    // Written as "first-second", so that 12 and 23 give "12-23". This has to match the spelling of
    // the band keys in `left_out`, because the comparison below is on plain text.
    const std::string own_band = std::to_string(own.first) + "-" + std::to_string(own.second);
    double total = 0;
    std::string en, fr;
    // One pass builds the total and both lists, so the bands come in the same order in French and
    // English.
    for (const auto& [band, doses] : *left_out) {
        total += doses;
        // Doses under the dose's own band were not set aside for their age, so they need another
        // reason in the sentence: the population they were given to. An empty band can never
        // match, since `own_band` contains a dash.
        const bool same = band == own_band;
        en += (en.empty() ? "" : ", ") + num(doses) + " " + band_words(band, false) +
              (same ? " for vulnerable or nomadic populations" : "");
        fr += (fr.empty() ? "" : ", ") + num(doses) + " " + band_words(band, true) +
              (same ? " pour des populations vuln\u00e9rables ou nomades" : "");
    }
    // Bands may be present with nothing but zeros, and then no dose was left out. This can be
    // known only once the loop has summed them.
    if (total == 0) return {};
    // An absent total is written as 0, so the sentence still has a figure to set against the doses
    // left out.
    const std::string counted = num(model.total("RTSS4").value_or(0.0));
    return narrative::note(
        "VAP 4 counts " + counted + " fourth doses: those entered under " + own_band +
            " months, the fourth dose's own age band, in the routine strategies. DHIS2 holds " + num(total) +
            " more (" + en + "), left out of every VAP 4 figure here; a fourth dose entered under another band is "
            "to check with the facility that entered it.",
        "Le VAP 4 compte " + counted + " quatri\u00e8mes doses : celles saisies sous " + own_band +
            " mois, la tranche d'\u00e2ge de la quatri\u00e8me dose, en strat\u00e9gie de routine. DHIS2 en "
            "compte " + num(total) + " de plus (" + fr + "), exclues de tous les chiffres VAP 4 ici ; une "
            "quatri\u00e8me dose saisie sous une autre tranche est \u00e0 v\u00e9rifier avec la formation qui "
            "l'a saisie.");
}

}  // namespace corvane::legacy::epi_report::findings
