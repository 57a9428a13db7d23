// The findings read off the vaccine stock grid: stock-outs, losses, use
// beyond what was available, and the units the stock-out falls on.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text_forms.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

namespace {

// How a figure is written inside an entry.
using Writer = std::string (*)(double);
using Figures = std::vector<std::pair<std::string, double>>;

// Days and vaccine-days: no decimals, ties to even, in the report
// language's number format (its thousands separator), as the doses beside
// them are.
std::string days(double value) { return formatting::num(base::round_half_even(value, 0), 0); }
// Takes one argument so that it fits `Writer` and can be passed to `first_four` and `unshown_part`
// just as `days` is.
std::string doses(double value) { return formatting::num(value); }

// The (name, figure) pairs whose figure is kept, highest first; equal
// figures keep their order.
Figures ranked(Figures pairs, const std::function<bool(double)>& keep) {
    // `pairs` is the function's own copy, so dropping entries does not touch the caller's list
    // unless the caller moved it in.
    std::erase_if(pairs, [&](const auto& pair) { return !keep(pair.second); });
    // Filtering comes before sorting, so the entries that `keep` refuses never reach the ranking.
    // BCG 5, Penta 9, MenA 5 comes out as Penta, BCG, MenA.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

// The first four pairs as "name (figure)", joined with ", ".
std::string first_four(const Figures& pairs, Writer figure) {
    // Takes the pairs as they stand and does not sort them, so a caller that wants the highest
    // four must pass the result of `ranked`.
    std::string text;
    for (std::size_t i = 0; i < pairs.size() && i < 4; ++i) {
        if (i > 0) text += ", ";
        // Names are made line-safe here, so callers pass them raw. `figure` decides how the number
        // is written, as days or as doses.
        text += core::render::markdown::line_safe(pairs[i].first) + " (" + figure(pairs[i].second) + ")";
    }
    return text;
}

// An empty list gives 0.
double sum(const Figures& pairs) {
    double total = 0.0;
    for (const auto& [name, value] : pairs) total += value;
    return total;
}

// Each vaccine's movement, an absent one read as 0, in `held`'s order.
Figures movement_of(const epi_data::Stock& held, std::string_view movement) {
    // Gives one pair per vaccine, including those at 0; the callers drop what they do not want
    // through `ranked`.
    Figures pairs;
    pairs.reserve(held.size());
    for (const auto& [vaccine, record] : held) pairs.emplace_back(vaccine, record.flow(movement).value_or(0.0));
    return pairs;
}

// The vaccines of `counted` the table above does not show, with their
// figures, in `counted`'s order; none when the table shows every vaccine.
Figures unshown(const Figures& counted, const std::vector<std::string>& shown) {
    Figures out;
    // An empty `shown` stands for a table with every vaccine in it, not for a table with none.
    // Without this return every vaccine would be reported as missing from the table.
    if (shown.empty()) return out;
    // Names are compared exactly as they are held, so this has to run on the raw names, before
    // `line_safe` may change them.
    for (const auto& pair : counted)
        if (std::find(shown.begin(), shown.end(), pair.first) == shown.end()) out.push_back(pair);
    return out;
}

// "A", "A and B", "A, B and C" ("et" in French).
std::string joined(const std::vector<std::string>& names, std::string_view last_joiner) {
    std::string text;
    // The test for the first name comes before the test for the last, so a single name, which is
    // both, gets no joiner in front of it.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : (i + 1 == names.size() ? last_joiner : ", ")) + names[i];
    return text;
}

// The part of a total that falls on vaccines the table does not show, said
// after the total: " (653 of them MenA, which no column above shows)", or
// nothing when the table shows every vaccine of the total.
std::pair<std::string, std::string> unshown_part(const Figures& parts, StockTable table, Writer figure) {
    // The pair of empty strings lets callers add the result to their sentence without testing it.
    if (parts.empty()) return {};
    std::vector<std::string> en, fr;
    // "of them" is written for the first vaccine only. With 653 for MenA and 20 for Rota, in a
    // table with vaccines as columns, the text is " (653 of them MenA and 20 Rota, which no column
    // above shows)". French opens with "dont" instead and puts "de" before each name.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string vaccine = core::render::markdown::line_safe(parts[i].first);
        en.push_back(figure(parts[i].second) + (i == 0 ? " of them " : " ") + vaccine);
        fr.push_back(figure(parts[i].second) + " de " + vaccine);
    }
    // `table` says whether the vaccines are the rows or the columns of the table above, so that
    // the sentence points the reader the right way.
    const bool rows = table == StockTable::rows;
    return {" (" + joined(en, " and ") + (rows ? ", which no row above shows)" : ", which no column above shows)"),
            " (dont " + joined(fr, " et ") +
                (rows ? ", qu'aucune ligne ci-dessus ne montre)" : ", qu'aucune colonne ci-dessus ne montre)")};
}

// `more` is taken by value and its lines are moved out. Callers pass a fresh result, and an empty
// one adds nothing.
void add(Lines& lines, Lines more) {
    for (auto& line : more) lines.push_back(std::move(line));
}

// Expects `out` already ranked and without zeros, since its size is the number of vaccines that
// ran out and its first four are named as the longest. `out_unshown` has to be drawn from the same
// list.
Lines stocked_out(const epi_data::Stock& held, int months, const Figures& out, const Figures& out_unshown,
                  StockTable table) {
    if (out.empty()) return {};
    const std::string n = std::to_string(out.size());
    // The total is summed from `held` and not from `out`. The two agree, because `out` drops only
    // vaccines with zero days.
    const std::string total = days(stockout_days(held));
    const std::string longest = first_four(out, days);
    const std::string period = std::to_string(months);
    // The total also counts vaccines the table does not show, so a reader adding up the table
    // would get a smaller figure. These two texts account for the difference.
    const auto [unshown_en, unshown_fr] = unshown_part(out_unshown, table, days);
    return narrative::note(
        n + " " + narrative::agree(static_cast<double>(out.size()), "vaccine", "vaccines") +
            " ran out at some point, " + total + " facility-days of stock-out summed across " + period +
            " months and every facility" + unshown_en + ". The longest were " + longest +
            ". A facility with no vaccine cannot vaccinate, so the coverage of these antigens should be read "
            "against these gaps before it is treated as performance.",
        n + " " + narrative::agree(static_cast<double>(out.size()), "vaccin a", "vaccins ont") +
            " connu une rupture, soit " + total + " jours-formation de rupture sur " + period + " mois" + unshown_fr +
            ". Les plus longues : " + longest +
            ". Une formation sans vaccin ne peut pas vacciner : lire la couverture de ces antig\u00e8nes au regard de "
            "ces ruptures.");
}

// Ranks the doses lost by vaccine, gives their sum and names the four largest. The sum covers
// every vaccine with a loss, whether or not the table shows it.
Lines lost(const epi_data::Stock& held, const std::vector<std::string>& shown, StockTable table) {
    // Only losses above zero are kept, so a negative figure neither lowers the total nor appears
    // among the names.
    const Figures losses = ranked(movement_of(held, "lost"), [](double d) { return d > 0.0; });
    if (losses.empty()) return {};
    const std::string total = doses(sum(losses));
    const std::string most = first_four(losses, doses);
    // `unshown` is given the filtered list, so a vaccine outside the table with no loss is not
    // mentioned.
    const auto [unshown_en, unshown_fr] = unshown_part(unshown(losses, shown), table, doses);
    return narrative::note(total + " doses were recorded as lost" + unshown_en + ", most in " + most + ".",
                           total + " doses ont \u00e9t\u00e9 enregistr\u00e9es comme perdues" + unshown_fr +
                               ", principalement " + most + ".");
}

// Sets each vaccine's use against what it had to use, the opening balance plus what was received,
// and lists those that went clearly over.
Lines overused(const epi_data::Stock& held) {
    std::vector<std::string> entries;
    for (const auto& [vaccine, record] : held) {
        const double received = record.flow("received").value_or(0.0);
        // Kept as an optional, unlike `received`, so that an absent use can be told from a use of
        // 0. An absent receipt and a receipt of 0 are treated alike below.
        const Value used = record.flow("used");
        // Without a receipt, an opening balance or a use there is no
        // available stock to hold the use against.
        if (!record.opening || !used || received == 0.0) continue;
        // `opening` can be read here only because the test above has already turned away records
        // without one.
        const double available = received + *record.opening;
        // Use has to pass the available stock by more than 5 percent before it is reported. With
        // 100 received and an opening balance of 20, 120 are available and the limit is 126: 125
        // used is passed over, 127 is listed.
        if (*used > available * 1.05)
            entries.push_back(vaccine + i18n::T(" used " + doses(*used) + " against " + doses(available) + " available",
                                                " : " + doses(*used) + " utilis\u00e9es pour " + doses(available) +
                                                    " disponibles"));
    }
    if (entries.empty()) return {};
    // The count is taken from the full list of entries, so it covers every vaccine over the limit.
    const std::string n = std::to_string(entries.size());
    const std::string named = _named(entries);
    return narrative::note(
        n + " " + narrative::agree(static_cast<double>(entries.size()), "vaccine records", "vaccines record") +
            " more doses used than were available: " + named +
            ". Either an opening balance or a receipt is missing from the return.",
        n + " " +
            narrative::agree(static_cast<double>(entries.size()), "vaccin enregistre", "vaccins enregistrent") +
            " plus de doses utilis\u00e9es que disponibles : " + named +
            ". Un stock initial ou une r\u00e9ception manque dans le rapport.");
}

// The units' sentence names the vaccines without a row or column that its
// sums count, so that a unit's figure reads against the totals above.
Lines by_unit_out(const base::OrderedMap<double>& by_unit, const Figures& out_unshown) {
    // The map is copied into a list of pairs, because ranking needs something that can be filtered
    // and reordered. The copy is then moved into `ranked`, and `pairs` is not used again.
    Figures pairs(by_unit.begin(), by_unit.end());
    // Units with no stock-out are dropped, and when none is left there is no sentence.
    const Figures out = ranked(std::move(pairs), [](double d) { return d != 0.0; });
    if (out.empty()) return {};
    const std::string named = first_four(out, days);
    // Only the names are taken from `out_unshown`, as the sentence on stock-outs already gives
    // their figures.
    std::vector<std::string> vaccines;
    for (const auto& pair : out_unshown) vaccines.push_back(core::render::markdown::line_safe(pair.first));
    // The phrase carries its own leading comma and is empty when there is nothing to name. With
    // MenA and Rota the sentence opens "Summed across vaccines, MenA and Rota included, the
    // stock-out falls".
    const std::string with_en = vaccines.empty() ? "" : ", " + joined(vaccines, " and ") + " included";
    const std::string with_fr = vaccines.empty() ? "" : ", " + joined(vaccines, " et ") + " compris";
    return narrative::note(
        "Summed across vaccines" + with_en + ", the stock-out falls most heavily on " + named +
            ", in vaccine-days. A unit can exceed the length of the period here, because each vaccine is counted "
            "separately.",
        "Cumul\u00e9es sur les vaccins" + with_fr + ", les ruptures p\u00e8sent surtout sur " + named +
            ", en jours-vaccin. Une unit\u00e9 peut d\u00e9passer la dur\u00e9e de la p\u00e9riode, chaque vaccin \u00e9tant compt\u00e9 "
            "s\u00e9par\u00e9ment.");
}

// The facility-months of a stock below zero: (facility, month) pairs,
// each once whatever the vaccines.
std::set<std::pair<std::string, std::string>> facility_months(const epi_data::Stock& stock, std::string_view own) {
    // The set is what removes duplicates: BCG and Penta both below zero at one facility in one
    // month make a single pair, while the same facility in two months makes two.
    std::set<std::pair<std::string, std::string>> pairs;
    // An entry that carries no facility name is filed under `own`, the name the caller supplies.
    for (const auto& [vaccine, bucket] : stock)
        for (const epi_data::BelowZero& below : bucket.months_below_zero)
            pairs.emplace(below.facility.empty() ? std::string(own) : below.facility, below.month);
    return pairs;
}

}  // namespace

// Works down from facility to vaccine to month and writes one entry per facility, each month with
// its closing balance. An entry has the form "facility (BCG -5 in one month, -2 in another; MenA
// -1 in one month)".
Lines below_zero_facilities(const base::OrderedMap<epi_data::Stock>& by_facility) {
    std::vector<std::string> entries;
    for (const auto& [facility, stock] : by_facility) {
        std::string vaccines;
        for (const auto& [vaccine, bucket] : stock) {
            // A vaccine that never closed below zero is skipped, so its name does not appear with
            // nothing after it.
            if (bucket.months_below_zero.empty()) continue;
            std::string months;
            for (const epi_data::BelowZero& below : bucket.months_below_zero)
                months += (months.empty() ? "" : ", ") + formatting::num(below.closing) + i18n::T(" in ", " en ") +
                          periods::label(below.month, i18n::get_lang());
            // Vaccines are separated by semicolons because commas already separate the months of
            // one vaccine.
            vaccines += (vaccines.empty() ? "" : "; ") + vaccine + " " + months;
        }
        // An empty `vaccines` means that no month of this facility closed below zero, so the
        // facility is neither named nor counted.
        if (!vaccines.empty()) entries.push_back(facility + " (" + vaccines + ")");
    }
    if (entries.empty()) return {};
    // This counts facilities, not months: one facility with three such months counts as 1.
    const std::string n = std::to_string(entries.size());
    const double count = static_cast<double>(entries.size());
    const std::string named = _named(entries);
    return narrative::note(
        n + " " + narrative::agree(count, "facility's stock card", "facilities' stock cards") +
            " closed a month below zero: " + named +
            ". More was used than the card held, so the closing stock and the wastage built on these months read "
            "\"To validate\"; each month is listed among the data quality problems.",
        n + " " + narrative::agree(count, "formation a une fiche de stock close", "formations ont une fiche de stock close") +
            " sous z\u00e9ro en fin de mois : " + named +
            ". Plus de doses ont \u00e9t\u00e9 utilis\u00e9es que la fiche n'en d\u00e9tenait : le stock final et la "
            "perte calcul\u00e9s sur ces mois indiquent \"\u00c0 valider\" ; chaque mois figure parmi les "
            "probl\u00e8mes de qualit\u00e9 des donn\u00e9es.");
}

// Names the facilities whose balance is kept out of the opening and closing stock. `with_district`
// puts the district after each name, for a reader who sees facilities from several districts.
Lines stock_left_out(const base::OrderedMap<std::string>& left_out, bool with_district) {
    std::vector<std::string> names;
    // The district is added only when it is asked for and known, so no empty brackets follow a
    // name.
    for (const auto& [facility, district] : left_out)
        names.push_back(with_district && !district.empty() ? facility + " (" + district + ")" : facility);
    if (names.empty()) return {};
    // The one count drives every `agree` below, so noun, verb and possessive change number
    // together.
    const double count = static_cast<double>(names.size());
    const std::string named = _named(names, names.size());
    return narrative::note(
        "The opening and closing stock leave out " + std::to_string(names.size()) + " " +
            narrative::agree(count, "facility that sent no report in the period and whose stock card",
                             "facilities that sent no report in the period and whose stock cards") +
            " moved in none of the period's months: the " +
            narrative::agree(count, "balance it carries dates", "balances they carry date") + " from before the period. " +
            named + ".",
        "Les stocks initial et final laissent de c\u00f4t\u00e9 " + std::to_string(names.size()) + " " +
            narrative::agree(count, "formation sans rapport sur la p\u00e9riode dont la fiche de stock",
                             "formations sans rapport sur la p\u00e9riode dont les fiches de stock") +
            " " + narrative::agree(count, "n'a boug\u00e9", "n'ont boug\u00e9") + " aucun mois : " +
            narrative::agree(count, "son solde date", "leurs soldes datent") + " d'avant la p\u00e9riode. " + named + ".");
}

// Writes up to two notes, closing stock first and opening stock second, each only when its map has
// entries. Both get their list of names from the lambda below, so the two lists have the same
// form.
Lines levels_left_out(const base::OrderedMap<epi_data::Model::LevelLeftOut>& opening,
                      const base::OrderedMap<epi_data::Model::LevelLeftOut>& closing, bool with_district) {
    // A district's facilities each with its month; a region's counted by
    // district, which each district's own report names.
    const auto named = [with_district](const base::OrderedMap<epi_data::Model::LevelLeftOut>& left_out,
                                       const std::string& report) {
        // With districts, the facilities are reduced to a count for each district; without them,
        // each facility is named with its month. `report` is the wording placed before that month.
        std::vector<std::string> names;
        if (with_district) {
            base::OrderedMap<double> by_district;
            // Each facility adds 1 to its district, so the figure is a number of facilities and
            // not of months or doses.
            for (const auto& [facility, left] : left_out) epi_data::_add(by_district, left.district, 1.0);
            // Three facilities, two in district A and one with no district, give "A (2), no
            // district (1)". `days` is used here only to write a whole number in the report's
            // number format.
            for (const auto& [district, count] : by_district)
                names.push_back((district.empty() ? std::string(i18n::T("no district", "sans district")) : district) +
                                " (" + days(count) + ")");
            return _named(names, names.size()) +
                   i18n::T("; each district's own report names the facilities and their months",
                           " ; le rapport de chaque district nomme les formations et leurs mois");
        }
        // Each entry joins the facility, the wording passed in and the month, as in "facility
        // (last report" followed by the month's label and a closing bracket.
        for (const auto& [facility, left] : left_out)
            names.push_back(facility + " (" + report + " " + periods::label(left.month, i18n::get_lang()) + ")");
        return _named(names, names.size());
    };
    Lines lines;
    if (!closing.empty()) {
        const std::string n = std::to_string(closing.size());
        const double count = static_cast<double>(closing.size());
        // The month shown for the closing stock is that of the last report, the one whose balance
        // the card still carries.
        const std::string names = named(closing, i18n::T("last report", "dernier rapport"));
        add(lines, narrative::note(
                       "The closing stock leaves out " + n + " " +
                           narrative::agree(count, "facility that sent no report in the period's last month, whose card carries",
                                            "facilities that sent no report in the period's last month, whose cards carry") +
                           " the balance of an earlier month, not the period's end: " + names + ".",
                       "Le stock final laisse de c\u00f4t\u00e9 " + n + " " +
                           narrative::agree(count,
                                            "formation sans rapport le dernier mois de la p\u00e9riode, dont la fiche "
                                            "porte le solde d'un mois ant\u00e9rieur",
                                            "formations sans rapport le dernier mois de la p\u00e9riode, dont les "
                                            "fiches portent le solde d'un mois ant\u00e9rieur") +
                           ", non celui de la fin de p\u00e9riode : " + names + "."));
    }
    if (!opening.empty()) {
        const std::string n = std::to_string(opening.size());
        const double count = static_cast<double>(opening.size());
        // For the opening stock the month is that of the first report, since the balance left out
        // dates from before it.
        const std::string names = named(opening, i18n::T("first report", "premier rapport"));
        add(lines, narrative::note(
                       "The opening stock leaves out " + n + " " +
                           narrative::agree(count, "facility that sent no report in the period's first month, whose card carries",
                                            "facilities that sent no report in the period's first month, whose cards carry") +
                           " a balance from before " + narrative::agree(count, "its", "their") +
                           " first report, not the period's start: " + names + ".",
                       "Le stock initial laisse de c\u00f4t\u00e9 " + n + " " +
                           narrative::agree(count,
                                            "formation sans rapport le premier mois de la p\u00e9riode, dont la fiche "
                                            "porte un solde d'avant son premier rapport",
                                            "formations sans rapport le premier mois de la p\u00e9riode, dont les "
                                            "fiches portent un solde d'avant leur premier rapport") +
                           ", non celui du d\u00e9but de p\u00e9riode : " + names + "."));
    }
    return lines;
}

// Counts the facility-months below zero in each district, then gives the total, the number of
// districts concerned and the four with the most.
Lines below_zero_districts(const base::OrderedMap<epi_data::Stock>& by_district) {
    Figures counts;
    double total = 0.0;
    for (const auto& [district, stock] : by_district) {
        // `facility_months` merges the vaccines, so a facility with three vaccines below zero in
        // one month adds 1 to its district, not 3.
        const double n = static_cast<double>(facility_months(stock, "").size());
        // Districts with none are kept out of `counts`, whose size is the number of districts the
        // sentence gives.
        if (n > 0) counts.emplace_back(district, n);
        total += n;
    }
    if (counts.empty()) return {};
    // Every entry is already above zero, so this call matters for its sorting. `counts` is passed
    // as a copy and is still read below for its size.
    const Figures ranked_counts = ranked(counts, [](double n) { return n > 0; });
    // The 4 passed to `_remainder` has to stay equal to the limit inside `first_four`; if one
    // changes alone, the names and the remainder no longer fit together.
    const std::string named = first_four(ranked_counts, days) + _remainder(ranked_counts.size(), 4, ", ");
    // Written through `days`, so the total has the same number format as the district figures next
    // to it.
    const std::string n = days(total);
    const std::string d = std::to_string(counts.size());
    const double districts = static_cast<double>(counts.size());
    return narrative::note(
        n + " " + narrative::agree(total, "facility-month", "facility-months") +
            " closed below zero on the stock card in " + d + " " + narrative::agree(districts, "district", "districts") +
            ": " + named +
            ". More was used than the card held, so the closing stock built on them reads \"To validate\"; each "
            "district's own report names the facilities and months.",
        n + " " + narrative::agree(total, "mois-formation", "mois-formation") + " " +
            narrative::agree(total, "s'est clos", "se sont clos") + " sous z\u00e9ro sur la fiche de stock dans " + d +
            " " + narrative::agree(districts, "district", "districts") + " : " + named +
            ". Plus de doses ont \u00e9t\u00e9 utilis\u00e9es que la fiche n'en d\u00e9tenait : le stock final "
            "calcul\u00e9 sur ces mois indique \"\u00c0 valider\" ; le rapport de chaque district nomme les "
            "formations et les mois.");
}

// Adds the days over all vaccines, an absent figure as 0, so a facility short of two vaccines on
// the same day counts that day twice.
double stockout_days(const epi_data::Stock& stock) {
    // Inside this function `days` is the running sum and hides the writer of the same name.
    double days = 0.0;
    for (const auto& [vaccine, bucket] : stock) days += bucket.flow("stockout_days").value_or(0.0);
    return days;
}

// Puts the stock notes in reading order: stock-outs, losses, use beyond what was available, then
// the units most affected. Nothing is added for a part with no finding, so the result may be
// empty.
Lines stock(const epi_data::Stock& held, int months, const base::OrderedMap<double>& by_unit,
            const std::vector<std::string>& shown, StockTable table) {
    // Ranked once and shared, so the count, the longest stock-outs and the vaccines outside the
    // table all come from the same list.
    const Figures out = ranked(movement_of(held, "stockout_days"), [](double d) { return d != 0.0; });
    // Keeps the ranking of `out`, so the vaccine with the most days comes first. Both
    // `stocked_out` and `by_unit_out` receive this list, which makes the two sentences name the
    // same vaccines.
    const Figures out_unshown = unshown(out, shown);
    Lines lines;
    add(lines, stocked_out(held, months, out, out_unshown, table));
    // `lost` works out its own vaccines outside the table, since those with losses need not be
    // those that ran out.
    add(lines, lost(held, shown, table));
    add(lines, overused(held));
    add(lines, by_unit_out(by_unit, out_unshown));
    return lines;
}

}  // namespace corvane::legacy::epi_report::findings
