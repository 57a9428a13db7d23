// The dropout findings (rates above their limit, negative rates) and the
// same-visit findings (units whose antigens of one contact differ, and the
// antigen that is short across many of them).
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "base/text_forms.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

namespace {

using core::render::markdown::line_safe;

// The limit a measure is held against when the caller gives none.
constexpr double DEFAULT_DROPOUT_LIMIT = 10.0;
// A same-visit unit is named one by one up to this many.
constexpr std::size_t CONTACT_SHOWN = 4;

// A limit, a gap or a threshold: no decimals, ties to even, no separator,
// the same text in both languages.
std::string whole(double value) { return base::format_fixed(value, 0); }

std::string count(std::size_t n) { return std::to_string(n); }

}  // namespace

// Runs the two-argument overload first, then adds one clause to each sentence it returned, the
// all-clear included. With no unit to validate, its result goes back unchanged.
Lines dropout(const std::vector<DropoutRow>& rows, const DropoutLimits& limits,
              const std::vector<std::string>& to_validate) {
    Lines lines = dropout(rows, limits);
    if (to_validate.empty()) return lines;
    std::string names;
    // These names never pass through _named, so they are made line-safe here; all of them are
    // listed, with no cut after four.
    for (const std::string& name : to_validate) names += (names.empty() ? "" : ", ") + line_safe(name);
    const bool one = to_validate.size() == 1;
    // The clause opens with a space because it is glued on behind the full stop of a finished
    // sentence. One name takes "reads" and "stands", two or more take "read" and "stand".
    const std::string clause =
        i18n::T(" " + names + (one ? " reads" : " read") + " \"To validate\" and " + (one ? "stands" : "stand") +
                    " against no limit.",
                " " + names + (one ? " est" : " sont") + " \"\u00c0 valider\" et " + (one ? "n'est" : "ne sont") +
                    " compar\u00e9" + (one ? "" : "s") + " \u00e0 aucune limite.");
    // The empty lines between findings have to stay empty, so only lines holding text receive the
    // clause.
    for (std::string& line : lines)
        if (!line.empty()) line += clause;
    return lines;
}

// One pass sorts the rows into two lists, and each list that is not empty becomes one finding,
// rates above the limit before negative ones. Rows without a value are passed over, so an empty
// table ends in the all-clear sentence too.
Lines dropout(const std::vector<DropoutRow>& rows, const DropoutLimits& limits) {
    // The rate travels beside its text because the list is sorted by it later; negative rates keep
    // row order and need only the text.
    std::vector<std::pair<std::string, double>> over;
    std::vector<std::string> negative;
    for (const auto& row : rows) {
        if (!row.value) continue;
        const auto limit = limits.find(row.measure);
        // With limits {SDOR: 7}, an SDOR of 8 is listed, while a GDOR of 8 is held against 10 and
        // is not. A rate equal to its limit is not listed either.
        const double cap = limit == limits.end() ? DEFAULT_DROPOUT_LIMIT : limit->second;
        // The parenthesis stays open here: the limit, for rates above it, and the missing months
        // are added before it closes. The name is left raw because _named makes the whole entry
        // line-safe.
        const std::string entry = row.name + " (" + row.measure + " " + formatting::pct(row.value);
        const std::string missing = narrative::with_missing(row.missing);
        // A negative rate is never also above its limit.
        if (*row.value < 0.0)
            negative.push_back(entry + missing + ")");
        else if (*row.value > cap)
            over.emplace_back(entry + i18n::T(" against a " + whole(cap) + "% limit",
                                              " pour une limite de " + whole(cap) + "\u202f%") + missing + ")",
                              *row.value);
    }

    Lines lines;
    if (!over.empty()) {
        // Only the first four entries get named, so the order decides which rates the reader sees.
        // Equal rates keep their row order.
        std::stable_sort(over.begin(), over.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<std::string> entries;
        entries.reserve(over.size());
        // The texts are moved out, so `over` must not be read for them after this loop.
        for (auto& [entry, value] : over) entries.push_back(std::move(entry));
        // The count covers the whole list while the names stop at four: six rates read as 6, four
        // names and "; and 2 more".
        const std::string n = count(entries.size());
        const std::string names = _named(entries);
        lines = narrative::note(n + " dropout " +
                                       narrative::agree(static_cast<double>(entries.size()), "rate is", "rates are") +
                                       " above the limit: " + names +
                                       ". These are children who took a first dose and did not come back for the last.",
                                   n + " taux d'abandon " +
                                       narrative::agree(static_cast<double>(entries.size()), "d\u00e9passe", "d\u00e9passent") +
                                       " la limite : " + names +
                                       ". Ce sont des enfants ayant re\u00e7u une premi\u00e8re dose sans revenir pour la "
                                       "derni\u00e8re.");
    }
    // Independent of the block above: a table can yield both findings, and this one is then
    // appended after the first.
    if (!negative.empty()) {
        const std::string n = count(negative.size());
        const std::string names = _named(negative);
        const Lines found =
            narrative::note(
                n + " dropout " + narrative::agree(static_cast<double>(negative.size()), "rate is", "rates are") +
                    " negative: " + names +
                    ". More last doses than first were recorded over the period. A period is not a cohort, so this "
                    "is not impossible on its own, but each of these needs validating against the register: a "
                    "falling birth cohort, a catch-up round, children finishing a series begun elsewhere and doses "
                    "entered against the wrong column all produce it.",
                n + " taux d'abandon " +
                    narrative::agree(static_cast<double>(negative.size()), "est n\u00e9gatif", "sont n\u00e9gatifs") +
                    " : " + names +
                    ". Plus de derni\u00e8res doses que de premi\u00e8res sur la p\u00e9riode. Une p\u00e9riode n'est pas une cohorte : ce "
                    "n'est donc pas impossible en soi, mais chaque cas est \u00e0 valider sur registre. Une cohorte de "
                    "naissances en baisse, un rattrapage, des enfants terminant ailleurs une s\u00e9rie commenc\u00e9e, ou une "
                    "saisie dans la mauvaise colonne produisent cet effet.");
        lines.insert(lines.end(), found.begin(), found.end());
    }
    // Reached with no lines only when both lists were empty, so the all-clear never stands beside
    // a finding.
    if (lines.empty())
        return narrative::note("Every dropout rate sits within its limit and none is negative.",
                               "Tous les taux d'abandon respectent leur limite et aucun n'est n\u00e9gatif.");
    return lines;
}

namespace {

// A unit's widest gap above the threshold, with the row it came from.
struct Widest {
    double gap;
    std::string low;
    std::string contact;
};

// One flagged unit named with its gap, in English and in French.
std::pair<std::string, std::string> named_one(std::string_view unit, double gap, std::string_view contact) {
    // Unit and contact are made line-safe here because the caller joins the finished texts itself,
    // without _named.
    const std::string name = line_safe(unit);
    const std::string g = whole(gap);
    // Without a contact phrase only the gap is shown: 12.5 gives "(12%)", the tie going to the
    // even digit.
    if (contact.empty()) return {name + " (" + g + "%)", name + " (" + g + " %)"};
    const std::string phrase = line_safe(contact);
    return {name + " (" + g + "%, widest across contacts, at the " + phrase + " contact)",
            name + " (" + g + " %, \u00e9cart le plus large, au contact " + phrase + ")"};
}

// The `low` label met most often among the flagged units, read widest gap
// first (the first met wins a tie), and its count; none when no unit has one.
std::optional<std::pair<std::string, std::size_t>> most_often_low(
    const std::vector<std::pair<std::string, Widest>>& flagged) {
    base::OrderedMap<std::size_t> times;
    for (const auto& [unit, widest] : flagged) {
        // A unit without a label casts no vote, yet it still counts among the flagged units when
        // same_contact tests for half of them.
        if (widest.low.empty()) continue;
        std::size_t* held = times.find(widest.low);
        if (held) ++*held;
        else times.set(widest.low, 1);
    }
    // Guards the access to the first entry just below.
    if (times.empty()) return std::nullopt;
    const auto* common = &times[0];
    // Only a strictly higher count takes over. Labels met as A, B, B, A end at two each, and A is
    // returned.
    for (const auto& entry : times)
        if (entry.second > common->second) common = &entry;
    return *common;
}

}  // namespace

// Reduces the rows to one widest gap per unit, ranks the units, names the first four, and then
// looks for one antigen that is short across them.
Lines same_contact(const std::vector<ContactRow>& rows, double threshold) {
    // Holds only units with a gap above the threshold, so an empty map means the all-clear.
    base::OrderedMap<Widest> widest_per_unit;
    for (const auto& row : rows) {
        // A gap equal to the threshold is not flagged.
        if (!row.gap || !(*row.gap > threshold)) continue;
        // Null until the unit's first flagged row. Gaps of 12, 18 and 18 leave 18 with the labels
        // of the second row.
        Widest* held = widest_per_unit.find(row.unit);
        // An equal gap later on leaves the earlier row's labels in place;
        // a wider one replaces them without moving the unit.
        if (!held) widest_per_unit.set(row.unit, {*row.gap, row.low, row.contact});
        else if (*row.gap > held->gap) *held = {*row.gap, row.low, row.contact};
    }
    // Rounded for the sentences only; the rows were compared with the exact threshold.
    const std::string limit = whole(threshold);
    if (widest_per_unit.empty())
        return narrative::note("No unit differs by more than " + limit + "% between antigens given at the same visit.",
                               "Aucune unit\u00e9 ne pr\u00e9sente d'\u00e9cart sup\u00e9rieur \u00e0 " + limit +
                                   " % entre antig\u00e8nes administr\u00e9s au m\u00eame contact.");

    std::vector<std::pair<std::string, Widest>> flagged(widest_per_unit.begin(), widest_per_unit.end());
    // This order serves twice: it picks the four units to name, and it settles ties in
    // most_often_low. Units with equal gaps stay in the order they were first flagged.
    std::stable_sort(flagged.begin(), flagged.end(),
                     [](const auto& a, const auto& b) { return a.second.gap > b.second.gap; });
    // Both languages are built side by side because the note below takes the English and the
    // French sentence together.
    std::string names_en, names_fr;
    for (std::size_t i = 0; i < flagged.size() && i < CONTACT_SHOWN; ++i) {
        const auto [en, fr] = named_one(flagged[i].first, flagged[i].second.gap, flagged[i].second.contact);
        if (i > 0) {
            names_en += ", ";
            names_fr += ", ";
        }
        names_en += en;
        names_fr += fr;
    }
    if (flagged.size() > CONTACT_SHOWN) {
        // The test above keeps this unsigned subtraction from wrapping. Five flagged units leave
        // 1, which takes the singular "autre".
        const std::size_t left = flagged.size() - CONTACT_SHOWN;
        const std::string more = count(left);
        names_en += ", and " + more + " more";
        names_fr += ", et " + more + (left == 1 ? " autre" : " autres");
    }
    const auto n = static_cast<double>(flagged.size());
    const std::string units = count(flagged.size());
    Lines lines = narrative::note(
        units + " " + narrative::agree(n, "unit differs", "units differ") + " by more than " + limit +
            "% between antigens meant to be given at one visit. Each figure is that unit's widest gap across "
            "contacts: " +
            names_en + ".",
        units + " " + narrative::agree(n, "unit\u00e9 pr\u00e9sente", "unit\u00e9s pr\u00e9sentent") + " un \u00e9cart sup\u00e9rieur \u00e0 " + limit +
            " % entre antig\u00e8nes d'un m\u00eame contact. Chaque chiffre est l'\u00e9cart le plus large de cette unit\u00e9, tous "
            "contacts confondus : " +
            names_fr + ".");

    // One antigen short for at least two units and at least half of them
    // points at a register column rather than at a unit.
    const auto laggard = most_often_low(flagged);
    // Doubling the count avoids the rounding of an integer division: of 5 flagged units, 3 pass (6
    // against 5) and 2 do not (4 against 5), though 5 / 2 would give 2. A single flagged unit
    // never gets this second finding.
    if (!laggard || laggard->second <= 1 || laggard->second * 2 < flagged.size()) return lines;
    // most_often_low returns the label as the rows hold it, so it is made line-safe before it
    // enters the sentence.
    const std::string common = line_safe(laggard->first);
    const std::string times = count(laggard->second);
    const Lines second = narrative::note(common + " is the lower count in " + times + " of those " + units +
                                   ". One antigen short across several units points at how that column is filled "
                                   "rather than at any single facility.",
                               common + " est le compte le plus faible dans " + times + " de ces " + units +
                                   " cas. Un m\u00eame antig\u00e8ne en d\u00e9faut dans plusieurs unit\u00e9s oriente vers le "
                                   "remplissage de cette colonne plut\u00f4t que vers une formation.");
    lines.insert(lines.end(), second.begin(), second.end());
    return lines;
}

}  // namespace corvane::legacy::epi_report::findings
