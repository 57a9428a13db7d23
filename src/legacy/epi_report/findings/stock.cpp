// The findings read off the vaccine stock grid: stock-outs, losses, use
// beyond what was available, and the units the stock-out falls on.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_forms.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

namespace {

// How a figure is written inside an entry.
using Writer = std::string (*)(double);
using Figures = std::vector<std::pair<std::string, double>>;

// Days and vaccine-days: no decimals, ties to even, no separator, the same
// text in both languages.
std::string days(double value) { return base::format_fixed(value, 0); }
std::string doses(double value) { return formatting::num(value); }

// The (name, figure) pairs whose figure is kept, highest first; equal
// figures keep their order.
Figures ranked(Figures pairs, const std::function<bool(double)>& keep) {
    std::erase_if(pairs, [&](const auto& pair) { return !keep(pair.second); });
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

// The first four pairs as "name (figure)", joined with ", ".
std::string first_four(const Figures& pairs, Writer figure) {
    std::string text;
    for (std::size_t i = 0; i < pairs.size() && i < 4; ++i) {
        if (i > 0) text += ", ";
        text += core::render::markdown::line_safe(pairs[i].first) + " (" + figure(pairs[i].second) + ")";
    }
    return text;
}

double sum(const Figures& pairs) {
    double total = 0.0;
    for (const auto& [name, value] : pairs) total += value;
    return total;
}

// Each vaccine's movement, an absent one read as 0, in `held`'s order.
Figures movement_of(const epi_data::Stock& held, std::string_view movement) {
    Figures pairs;
    pairs.reserve(held.size());
    for (const auto& [vaccine, record] : held) pairs.emplace_back(vaccine, record.flow(movement).value_or(0.0));
    return pairs;
}

// The part of a total that falls on vaccines without a column, said after
// the total: " (653 of them MenA, which no column above shows)", or
// nothing when every vaccine of the total has a column.
std::pair<std::string, std::string> unshown_part(const Figures& counted, const std::vector<std::string>& shown,
                                                 Writer figure) {
    if (shown.empty()) return {};
    std::vector<std::pair<std::string, std::string>> parts;  // figure, vaccine
    for (const auto& [vaccine, value] : counted)
        if (std::find(shown.begin(), shown.end(), vaccine) == shown.end())
            parts.emplace_back(figure(value), core::render::markdown::line_safe(vaccine));
    if (parts.empty()) return {};
    std::string en, fr;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string en_joiner = i == 0 ? "" : (last ? " and " : ", ");
        const std::string fr_joiner = i == 0 ? "" : (last ? " et " : ", ");
        en += en_joiner + parts[i].first + (i == 0 ? " of them " : " ") + parts[i].second;
        fr += fr_joiner + parts[i].first + " de " + parts[i].second;
    }
    return {" (" + en + ", which no column above shows)", " (dont " + fr + ", qu'aucune colonne ci-dessus ne montre)"};
}

void add(Lines& lines, Lines more) {
    for (auto& line : more) lines.push_back(std::move(line));
}

Lines stocked_out(const epi_data::Stock& held, int months, const std::vector<std::string>& shown) {
    const Figures out = ranked(movement_of(held, "stockout_days"), [](double d) { return d != 0.0; });
    if (out.empty()) return {};
    const std::string n = std::to_string(out.size());
    const std::string total = days(sum(out));
    const std::string longest = first_four(out, days);
    const std::string period = std::to_string(months);
    const auto [unshown_en, unshown_fr] = unshown_part(out, shown, days);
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

Lines lost(const epi_data::Stock& held, const std::vector<std::string>& shown) {
    const Figures losses = ranked(movement_of(held, "lost"), [](double d) { return d > 0.0; });
    if (losses.empty()) return {};
    const std::string total = doses(sum(losses));
    const std::string most = first_four(losses, doses);
    const auto [unshown_en, unshown_fr] = unshown_part(losses, shown, doses);
    return narrative::note(total + " doses were recorded as lost" + unshown_en + ", most in " + most + ".",
                           total + " doses ont \u00e9t\u00e9 enregistr\u00e9es comme perdues" + unshown_fr +
                               ", principalement " + most + ".");
}

Lines overused(const epi_data::Stock& held) {
    std::vector<std::string> entries;
    for (const auto& [vaccine, record] : held) {
        const double received = record.flow("received").value_or(0.0);
        const Value used = record.flow("used");
        // Without a receipt, an opening balance or a use there is no
        // available stock to hold the use against.
        if (!record.opening || !used || received == 0.0) continue;
        const double available = received + *record.opening;
        if (*used > available * 1.05)
            entries.push_back(vaccine + i18n::T(" used " + doses(*used) + " against " + doses(available) + " available",
                                                " : " + doses(*used) + " utilis\u00e9es pour " + doses(available) +
                                                    " disponibles"));
    }
    if (entries.empty()) return {};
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

Lines by_unit_out(const base::OrderedMap<double>& by_unit) {
    Figures pairs(by_unit.begin(), by_unit.end());
    const Figures out = ranked(std::move(pairs), [](double d) { return d != 0.0; });
    if (out.empty()) return {};
    const std::string named = first_four(out, days);
    return narrative::note(
        "Summed across vaccines, the stock-out falls most heavily on " + named +
            ", in vaccine-days. A unit can exceed the length of the period here, because each vaccine is counted "
            "separately.",
        "Cumul\u00e9es sur les vaccins, les ruptures p\u00e8sent surtout sur " + named +
            ", en jours-vaccin. Une unit\u00e9 peut d\u00e9passer la dur\u00e9e de la p\u00e9riode, chaque vaccin \u00e9tant compte "
            "s\u00e9par\u00e9ment.");
}

}  // namespace

Lines stock(const epi_data::Stock& held, int months, const base::OrderedMap<double>& by_unit,
            const std::vector<std::string>& shown) {
    Lines lines;
    add(lines, stocked_out(held, months, shown));
    add(lines, lost(held, shown));
    add(lines, overused(held));
    add(lines, by_unit_out(by_unit));
    return lines;
}

}  // namespace corvane::legacy::epi_report::findings
