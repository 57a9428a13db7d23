// "Where the problems fall": the units that carry data-quality faults,
// counted as units rather than as faults, since a review has to know where
// to send someone.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/markdown_safe.hpp"
#include "base/ordered_map.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::findings {

namespace {

// The four most affected shown in the first line.
constexpr std::size_t MOST_AFFECTED = 4;

// Units are ranked by the number of entries in `faults`, so a row with an empty text still counts
// although with_faults does not print it.
struct Unit {
    std::string name;
    std::vector<std::string> faults;  // the row texts, empty ones included
};

// "name (fault, fault)": the unit's non-empty fault texts in row order.
std::string with_faults(const Unit& unit) {
    std::string out = base::line_safe(unit.name) + " (";
    // A flag rather than the index decides on the comma, since the first entries may be empty:
    // {"", "late"} gives "name (late)" with no leading comma.
    bool first = true;
    for (const auto& what : unit.faults) {
        if (what.empty()) continue;
        if (!first) out += ", ";
        out += base::line_safe(what);
        first = false;
    }
    return out + ")";
}

}  // namespace

// Groups the rows by unit and returns one note on the most affected units, then a second one if
// some unit has several rows. The two Noun arguments hold singular and plural, whereas `faults`
// holds the English and the French wording.
Lines quality_by_unit(const std::vector<ProblemRow>& rows, Noun unit_en, Noun unit_fr, Faults faults) {
    // Units in the order they were first counted.
    base::OrderedMap<Unit> units;
    for (const auto& row : rows) {
        // A row without a unit names no place to visit, so it enters no count. If no row has a
        // unit, the result is empty.
        if (row.unit.empty()) continue;
        Unit* unit = units.find(row.unit);
        // The pointer is used and dropped within this pass, so it does not matter whether adding
        // the next unit moves the stored entries.
        if (!unit) unit = &units.set(row.unit, Unit{row.unit, {}});
        unit->faults.push_back(row.what);
    }
    if (units.empty()) return {};

    std::vector<const Unit*> ranked;
    // These pointers lead into `units`, which must not change from here on.
    for (const auto& [name, unit] : units) ranked.push_back(&unit);
    // Stability keeps ties in first-counted order: A with 1 fault, B with 3 and C with 1 come out
    // as B, A, C.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Unit* a, const Unit* b) { return a->faults.size() > b->faults.size(); });
    std::string most;
    for (std::size_t i = 0; i < ranked.size() && i < MOST_AFFECTED; ++i) {
        // Units are parted by semicolons because commas already part the faults inside the
        // brackets.
        if (i) most += "; ";
        most += with_faults(*ranked[i]);
    }

    // Counts rows, so the same fault listed twice for a unit also qualifies. The names are sorted
    // by bytes, not by rank.
    std::vector<std::string> repeated;
    for (const auto& [name, unit] : units)
        if (unit.faults.size() > 1) repeated.push_back(name);
    std::sort(repeated.begin(), repeated.end());

    const std::string count = std::to_string(units.size());
    const double n_units = static_cast<double>(units.size());
    // The verb agrees with the number of units shown, capped at four: with 7 units affected, the
    // sentence opens on 7 and lists 4.
    const double n_most = static_cast<double>(std::min(ranked.size(), MOST_AFFECTED));
    // English comes first, then French. `most` goes into both unchanged, so the fault texts read
    // the same in either language.
    Lines lines = narrative::note(
        count + " " + narrative::agree(n_units, unit_en.first, unit_en.second) + " " +
            narrative::agree(n_units, "carries", "carry") + " at least one " + std::string(faults.first) +
            " this period. " +
            narrative::agree(n_most, "The most affected is ", "The most affected are ") + most + ".",
        count + " " + narrative::agree(n_units, unit_fr.first, unit_fr.second) + " " +
            narrative::agree(n_units, "pr\u00e9sente", "pr\u00e9sentent") +
            " au moins un " + std::string(faults.second) + " sur la p\u00e9riode. " +
            narrative::agree(n_most, "La plus touch\u00e9e : ", "Les plus touch\u00e9es : ") + most + ".");
    if (!repeated.empty()) {
        const std::string n = std::to_string(repeated.size());
        const std::string named = _named(repeated);
        const double n_repeated = static_cast<double>(repeated.size());
        const Lines more = narrative::note(
            n + " of them " + narrative::agree(n_repeated, "carries", "carry") + " more than one: " + named +
                ". A unit appearing under several headings is usually one register filled wrongly rather than several "
                "separate problems, and is worth a visit before the next review.",
            n + " d'entre elles en " + narrative::agree(n_repeated, "pr\u00e9sente", "pr\u00e9sentent") +
                " plusieurs : " + named +
                ". Une unit\u00e9 figurant sous plusieurs rubriques traduit souvent un seul registre mal rempli plut\u00f4t que "
                "plusieurs probl\u00e8mes distincts.");
        // Appended last, so the units named here follow the overall count they are part of.
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

}  // namespace corvane::legacy::epi_report::findings
