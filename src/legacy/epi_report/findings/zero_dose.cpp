// The zero-dose and birth-dose findings: the children a period expected and
// Penta 1 did not reach, and the units whose HepB 0 count comes close to
// their BCG count.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::findings {

namespace markdown = core::render::markdown;
using formatting::num;
using formatting::pct;

namespace {

// A whole number, the exact half going to the even neighbour.
long long zero_dose_whole(double value) { return static_cast<long long>(base::round_half_even(value, 0)); }

// A figure with no decimals (half to even), without a thousands separator,
// the same text in both languages.
std::string plain(double value) { return base::format_fixed(value, 0); }

// Where the largest shortfalls stand against the units they are: held in a
// few (at least half the children in at most half that share of the
// units), spread (less than half the children, however few the units), or
// neither, when nothing is said of it.
enum class Spread { concentrated, spread, neither };
Spread spread_of(double held_share, double unit_share) {
    if (held_share >= 50.0 && unit_share <= held_share / 2.0) return Spread::concentrated;
    if (held_share < 50.0) return Spread::spread;
    return Spread::neither;
}

struct Shortfall {
    std::string unit;
    long long rounded;
    double percent;  // of the unit's own target, unrounded
    std::string missing;  // "; " and the months its figures lack, or empty
};

}  // namespace

Lines zero_dose(const std::vector<ZeroDoseRow>& rows, Noun unit_en, Noun unit_fr) {
    const auto en = [&unit_en](std::size_t n) { return narrative::agree(static_cast<double>(n), unit_en.first, unit_en.second); };
    const auto fr = [&unit_fr](std::size_t n) { return narrative::agree(static_cast<double>(n), unit_fr.first, unit_fr.second); };
    double missed = 0;
    double expected = 0;
    std::size_t counted = 0;  // units whose target and Penta 1 the count is over
    std::vector<Shortfall> per_unit;
    std::vector<std::string> over;
    std::vector<std::string> unreported;
    for (const ZeroDoseRow& row : rows) {
        if (!row.target || *row.target == 0) continue;
        // No Penta 1 reported is no count of children reached: the unit has
        // no zero-dose figure, and its target stays out of the share.
        if (!row.penta1) {
            unreported.push_back(row.unit);
            continue;
        }
        expected += *row.target;
        ++counted;
        const double shortfall = *row.target - *row.penta1;
        if (shortfall > 0) {
            missed += shortfall;
            per_unit.push_back({markdown::line_safe(row.unit), zero_dose_whole(shortfall), shortfall / *row.target * 100.0,
                                narrative::with_missing(row.missing)});
        } else if (shortfall < 0) {
            // A negative remainder is a denominator fault: it would cancel a
            // real shortfall elsewhere, so the unit is named apart instead.
            over.push_back(row.unit);
        }
    }
    const auto unreported_note = [&unreported, &en, &fr]() -> Lines {
        if (unreported.empty()) return {};
        std::sort(unreported.begin(), unreported.end());
        for (std::string& name : unreported) name = markdown::line_safe(name);
        const std::string names = _named(unreported);
        const std::string count = std::to_string(unreported.size());
        return narrative::note(
            "No Penta 1 was reported in " + count + " " + en(unreported.size()) + " (" + names +
                "), so no zero-dose figure is given for them and their target is left out of the count. Missing is "
                "not zero: check whether the reports were entered.",
            "Aucun Penta 1 n'a \u00e9t\u00e9 rapport\u00e9 dans " + count + " " + fr(unreported.size()) + " (" + names +
                ") : pas de chiffre z\u00e9ro dose, et la cible est exclue du d\u00e9compte. Une donn\u00e9e manquante n'est pas un "
                "z\u00e9ro : v\u00e9rifier la saisie des rapports.");
    };
    if (expected == 0) return unreported_note();

    const double share = missed / expected * 100.0;
    const long long missed_total = zero_dose_whole(missed);
    const std::string total_text = num(static_cast<double>(missed_total));
    // The share is of the targets the count is over, which a district's own
    // target (the table's total row) need not equal: the sentence names them.
    const std::string counted_text = std::to_string(counted);
    const std::string base_text = num(static_cast<double>(zero_dose_whole(expected)));
    // A unit above its target counts as none in the total, whose table cell
    // is then marked as a denominator to validate: the sentence giving the
    // same total carries the same mark.
    const bool to_validate = !over.empty();
    Lines lines = narrative::note(
        std::string(to_validate ? "To validate: " : "") + total_text +
            " children the period expected were not reached by Penta 1, " + pct(share) +
            " of the target of the " + counted_text + " " + en(counted) + " they are counted over (" + base_text +
            ").",
        std::string(to_validate ? "\u00c0 valider : " : "") + total_text +
            " enfants attendus sur la p\u00e9riode n'ont pas \u00e9t\u00e9 atteints par le Penta 1, soit " + pct(share) +
            " de la cible " + (counted == 1 ? "de " : "des ") + counted_text + " " + fr(counted) +
            " o\u00f9 ils sont compt\u00e9s (" + base_text + ").");
    const auto add = [&lines](const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); };

    if (!per_unit.empty()) {
        std::stable_sort(per_unit.begin(), per_unit.end(),
                         [](const Shortfall& a, const Shortfall& b) { return a.rounded > b.rounded; });
        const std::size_t top = std::min<std::size_t>(per_unit.size(), 4);
        // Shortfalls that together round to no child leave the concentration
        // without a share: it is not said.
        if (missed_total != 0) {
            long long held = 0;
            std::string named;
            for (std::size_t i = 0; i < top; ++i) {
                held += per_unit[i].rounded;
                named += (i ? ", " : "") + per_unit[i].unit + " (" +
                         num(static_cast<double>(per_unit[i].rounded)) + per_unit[i].missing + ")";
            }
            const double held_share = static_cast<double>(held) / static_cast<double>(missed_total) * 100.0;
            const double unit_share = static_cast<double>(top) / static_cast<double>(counted) * 100.0;
            const std::string concentration = pct(held_share);
            const std::string count = std::to_string(top);
            const std::string of = std::to_string(counted);
            // "in 4 of the 136 health areas", or "in 2 health areas" when
            // those named are all the units counted.
            const std::string among_en = count + (top == counted ? "" : " of the " + of) + " " + en(counted);
            const std::string among_fr = count + (top == counted ? "" : " des " + of) + " " + fr(counted);
            const Spread spread = spread_of(held_share, unit_share);
            if (spread == Spread::spread) {
                add(narrative::note(
                    "The " + count + " " + en(top) + " with the largest shortfalls hold only " + concentration +
                        " of them: " + named + ". The shortfall is spread across the " + of + " " + en(counted) +
                        " rather than held in a few.",
                    "Les " + count + " " + fr(top) + " aux plus grands d\u00e9ficits n'en regroupent que " +
                        concentration + " : " + named + ". Le d\u00e9ficit est r\u00e9parti sur les " + of + " " +
                        fr(counted) + " plut\u00f4t que concentr\u00e9 en quelques endroits."));
            } else {
                // Concentrated, or neither: where they are, and what a
                // concentrated shortfall means.
                const bool concentrated = spread == Spread::concentrated;
                add(narrative::note(
                    concentration + " of them are in " + among_en + ": " + named + "." +
                        (concentrated ? " A shortfall this concentrated is a smaller problem to work on than the "
                                        "total makes it look."
                                      : ""),
                    concentration + " d'entre eux se trouvent dans " + among_fr + " : " + named + "." +
                        (concentrated ? " Un d\u00e9ficit aussi concentr\u00e9 est un probl\u00e8me plus circonscrit "
                                        "que le total ne le laisse croire."
                                      : "")));
            }
        }

        std::vector<Shortfall> worst;
        for (const Shortfall& entry : per_unit)
            if (entry.percent > ZERO_DOSE_LIMIT) worst.push_back(entry);
        if (!worst.empty()) {
            std::stable_sort(worst.begin(), worst.end(),
                             [](const Shortfall& a, const Shortfall& b) { return a.percent > b.percent; });
            std::string listed;
            for (std::size_t i = 0; i < std::min<std::size_t>(worst.size(), 5); ++i)
                listed += (i ? ", " : "") + worst[i].unit + " (" + pct(worst[i].percent) + worst[i].missing + ")";
            listed += _remainder(worst.size(), 5, ", ");
            const std::string count = std::to_string(worst.size());
            const std::string limit = plain(ZERO_DOSE_LIMIT);
            const double n_worst = static_cast<double>(worst.size());
            add(narrative::note(
                count + " " + en(worst.size()) + " missed more than " + limit + "% of " +
                    narrative::agree(n_worst, "its", "their") +
                    " target, the line above which the cell is shaded red: " + listed + ".",
                count + " " + fr(worst.size()) + " " + narrative::agree(n_worst, "manque", "manquent") + " plus de " +
                    limit + " % de " + narrative::agree(n_worst, "sa", "leur") +
                    " cible, seuil au-del\u00e0 duquel la cellule est en rouge : " + listed + "."));
        }
    }

    if (!over.empty()) {
        std::sort(over.begin(), over.end());
        for (std::string& name : over) name = markdown::line_safe(name);
        const std::string names = _named(over);
        const std::string count = std::to_string(over.size());
        add(narrative::note(
            count + " " + en(over.size()) + " recorded more Penta 1 than " +
                narrative::agree(static_cast<double>(over.size()), "its target and is", "their target and are") +
                " left out of that count rather than subtracted from it: " +
                names + ". Letting a negative remainder cancel a real shortfall elsewhere would understate the total.",
            count + " " + fr(over.size()) + " " +
                narrative::agree(static_cast<double>(over.size()),
                                 "enregistre plus de Penta 1 que sa cible et est exclue du d\u00e9compte plut\u00f4t "
                                 "que soustraite : ",
                                 "enregistrent plus de Penta 1 que leur cible et sont exclues du d\u00e9compte "
                                 "plut\u00f4t que soustraites : ") +
                names + ". Laisser un reste n\u00e9gatif compenser un d\u00e9ficit r\u00e9el ailleurs sous-estimerait le total."));
    }
    add(unreported_note());
    return lines;
}

Lines hepb0_recorded_universally(const std::vector<BirthDoseRow>& rows, double share) {
    struct Flagged {
        std::string unit;
        double hepb0;
        double bcg;
        double percent;
    };
    std::vector<Flagged> flagged;
    for (const BirthDoseRow& row : rows) {
        if (!row.hepb0 || *row.hepb0 == 0 || !row.bcg || *row.bcg == 0) continue;
        const double percent = *row.hepb0 / *row.bcg * 100.0;
        if (percent >= share) flagged.push_back({markdown::line_safe(row.unit), *row.hepb0, *row.bcg, percent});
    }
    if (flagged.empty()) return {};
    std::stable_sort(flagged.begin(), flagged.end(),
                     [](const Flagged& a, const Flagged& b) { return a.percent > b.percent; });
    std::string listed;
    for (std::size_t i = 0; i < std::min<std::size_t>(flagged.size(), 5); ++i)
        listed += (i ? "; " : "") + flagged[i].unit + " (" + plain(flagged[i].hepb0) + i18n::T(" against ", " pour ") +
                  plain(flagged[i].bcg) + " BCG, " + plain(flagged[i].percent) + i18n::T("%)", "\u202f%)");
    listed += _remainder(flagged.size(), 5, "; ");
    const std::string count = std::to_string(flagged.size());
    const std::string at = plain(share);
    return narrative::note(
        count + " " +
            narrative::agree(static_cast<double>(flagged.size()), "unit records HepB 0 at " + at + "% of its",
                             "units record HepB 0 at " + at + "% of their") +
            " BCG or above: " + listed +
            ". The birth dose goes only to babies born to hepatitis B positive mothers, so a count this close to BCG "
            "would mean half or more of the mothers delivering there were positive. That may be so, and some "
            "facilities have recorded the dose for every newborn instead. Confirm which, because these doses are in "
            "every HepB 0 figure in this report.",
        count + " " +
            narrative::agree(static_cast<double>(flagged.size()), "unit\u00e9 enregistre HepB 0 \u00e0 " + at + " % de son",
                             "unit\u00e9s enregistrent HepB 0 \u00e0 " + at + " % de leur") +
            " BCG ou plus : " + listed +
            ". La dose de naissance n'est destin\u00e9e qu'aux enfants n\u00e9s de m\u00e8res porteuses de l'h\u00e9patite B : un tel "
            "niveau supposerait que la moiti\u00e9 au moins des m\u00e8res y accouchant soient positives. Cela se peut, et "
            "certaines formations ont aussi enregistr\u00e9 la dose pour tous les nouveau-n\u00e9s. Confirmer, car ces doses "
            "figurent dans tous les totaux HepB 0 du rapport.");
}

}  // namespace corvane::legacy::epi_report::findings
