// The SWOT slide: strengths and weaknesses counted off the run's Penta 3
// coverage and reporting completeness, opportunities and threats worded as
// what those figures suggest, for the EPI Unit to confirm.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;
using narrative::agree;

// Names spelled out in a sentence before the rest is only counted.
constexpr std::size_t SWOT_NAMED = 4;

std::string swot_count(std::size_t n) { return std::to_string(n); }

// A limit as the sentences print it: no decimals.
std::string swot_limit(double value) { return base::format_fixed(value, 0); }

// The list as a sentence names it: "none", or the first names and how many
// more.
std::string swot_joined(const std::vector<std::string>& names, std::size_t limit = SWOT_NAMED) {
    // The sentences put this after a colon, so an empty list needs a word. With the default limit,
    // six names show the first four and leave the other two to _remainder.
    if (names.empty()) return T("none", "aucun");
    std::string shown;
    for (std::size_t i = 0; i < names.size() && i < limit; ++i) shown += (i ? ", " : "") + names[i];
    return shown + findings::_remainder(names.size(), limit, " ");
}

// The unit named with its antigen furthest above IMPLAUSIBLE_ABOVE on the
// routine performance table ("Dunor (MR 1, 127.1%)"), or none when no
// antigen of it is above.
std::optional<std::string> highest_over(const GridHelpers& grid, const std::string& unit) {
    // The highest value and its column header are updated together. Both comparisons are strict: a
    // coverage equal to the limit is not over it, and on a tie the earlier column stays. An
    // antigen without a coverage is passed over.
    std::optional<double> highest;
    std::string_view header;
    for (const auto& column : epi_reference_tables::ROUTINE_ANTIGENS) {
        const std::optional<double> value =
            epi_reference_tables::routine_coverage(grid.value_of, grid.target_of, unit, column.key);
        if (value && *value > formatting::IMPLAUSIBLE_ABOVE && (!highest || *value > *highest)) {
            highest = value;
            header = column.header;
        }
    }
    if (!highest) return std::nullopt;
    return unit + " (" + std::string(header) + ", " + formatting::pct(highest) + ")";
}

// The finished text of each quadrant. _swot keeps pointers into this object while it fills the
// table.
struct SwotTexts {
    std::string strengths, weaknesses, opportunities, threats;
};

// Sorts the units by coverage and the reporting rates by level into lists, then words those lists
// in English and French side by side. Both languages draw on the same lists, so a change to a
// condition or a count has to be carried into both wordings.
SwotTexts swot_texts(const Context& ctx) {
    const std::vector<std::string> units = _districts(ctx);
    const GridHelpers grid = _grid_helpers(ctx);
    // Penta 3 against surviving infants, the one coverage that decides `strong` and `weak`. The
    // other lists look at every column of ROUTINE_ANTIGENS through routine_coverage.
    const auto coverage = [&grid](const std::string& unit) {
        return formatting::coverage(grid.value_of(unit, "Penta3"), grid.target_of(unit, "surviving_infants"));
    };
    const double objective = _penta3_objective();
    // The lists can overlap: a unit with Penta 3 in range and MR 1 above the limit is in both
    // `strong` and `over`. `over` holds the phrases made by highest_over, the others bare unit
    // names.
    std::vector<std::string> strong, weak, over, to_validate;
    for (const std::string& unit : units) {
        const std::optional<double> value = coverage(unit);
        // A unit with a coverage to validate is judged on no antigen's
        // limit: it is named apart.
        if (std::any_of(epi_reference_tables::ROUTINE_ANTIGENS.begin(), epi_reference_tables::ROUTINE_ANTIGENS.end(),
                        [&](const auto& column) {
                            return formatting::is_to_validate(
                                epi_reference_tables::routine_coverage(grid.value_of, grid.target_of, unit, column.key));
                        }))
            to_validate.push_back(unit);
        // Both ends count as in range, while a coverage above the upper one is no strength. A unit
        // without a Penta 3 coverage enters neither this list nor `weak`, so the two counts need
        // not add up to units.size().
        if (value && *value >= objective && *value <= formatting::IMPLAUSIBLE_ABOVE) strong.push_back(unit);
        if (value && *value < formatting::FAIR_FROM) weak.push_back(unit);
        // Any antigen of the performance table, not Penta 3 alone: a unit
        // whose MR 1 passes the limit has a denominator to validate too.
        if (const auto highest = highest_over(grid, unit)) over.push_back(*highest);
    }
    const base::OrderedMap<double> rates = _reporting_completeness(ctx);
    std::vector<std::string> reporting, thin;
    for (const auto& [unit, rate] : rates) {
        // The middle band goes in neither list: 79.9 is thin, 80 and 85 are neither, 90 is
        // reporting. The sentences below spell out 90 and 80 as fixed text, so a limit changed
        // here must be changed there as well.
        if (rate >= 90.0) reporting.push_back(unit);
        if (rate < 80.0) thin.push_back(unit);
    }
    const std::vector<std::string> silent = ctx.model.facilities_awaiting_confirmation(ctx.scope);

    // The nouns of the English texts; the French ones name no unit.
    const auto words = unit_words(ctx);
    const bool regional = is_regional(ctx);
    // Words 0 and 2 serve as the singular and the plural.
    const auto unit_noun = [&words](std::size_t n) { return agree(static_cast<double>(n), words[0], words[2]); };
    // The rates are counted in districts for a regional report and in health facilities otherwise,
    // which need not be what `units` holds. That is why their sentences use this noun with
    // rates.size() as the total.
    const auto report_noun = [regional](std::size_t n) {
        return regional ? agree(static_cast<double>(n), "district", "districts")
                        : agree(static_cast<double>(n), "health facility", "health facilities");
    };
    const double silent_n = static_cast<double>(silent.size());
    // The limits are printed without decimals while the tests above use the full values, so a
    // limit with a fraction would be shown rounded but applied exactly.
    const std::string objective_text = swot_limit(objective);
    const std::string high = swot_limit(formatting::IMPLAUSIBLE_ABOVE);
    const std::string fair = swot_limit(formatting::FAIR_FROM);

    SwotTexts texts;
    // A count of none is no strength: it is said under the weaknesses.
    std::string strengths_en, strengths_fr;
    // The noun follows the total and not the number found: 1 strong unit out of 10 reads "1 of 10"
    // with the plural after it.
    if (!strong.empty()) {
        strengths_en = swot_count(strong.size()) + " of " + swot_count(units.size()) + " " + unit_noun(units.size()) +
                       " had Penta 3 between " + objective_text + "% and " + high + "%: " + swot_joined(strong) + ".";
        strengths_fr = swot_count(strong.size()) + " sur " + swot_count(units.size()) + " ont un Penta 3 entre " +
                       objective_text + " % et " + high + " % : " + swot_joined(strong) + ".";
    }
    if (!reporting.empty()) {
        // The joining space is added only when the Penta 3 sentence is already there, so the text
        // does not start with a blank.
        strengths_en += (strengths_en.empty() ? "" : " ") + swot_count(reporting.size()) + " of " +
                        swot_count(rates.size()) + " " + report_noun(rates.size()) + " reported at 90% or better.";
        strengths_fr += (strengths_fr.empty() ? "" : " ") + swot_count(reporting.size()) + " sur " +
                        swot_count(rates.size()) + " rapportent \u00e0 90 % ou mieux.";
    }
    // The English text stands for both here. The French one is filled in the same branches, so the
    // two are empty together.
    if (strengths_en.empty()) {
        strengths_en = "None counted this period: no " + unit_noun(1) + " had Penta 3 between " + objective_text +
                       "% and " + high + "%, and no " + report_noun(1) + " reported at 90% or better.";
        strengths_fr = "Aucune cette p\u00e9riode : aucun Penta 3 entre " + objective_text + " % et " + high +
                       " %, et aucune unit\u00e9 ne rapporte \u00e0 90 % ou mieux.";
    }
    texts.strengths = T(strengths_en, strengths_fr);
    // The objective missed everywhere, said where a reader looks for it.
    std::string unreached_en, unreached_fr;
    // Left out when there are no units at all, as nothing was then measured that could have missed
    // the objective. The space at the end joins it to the count that follows.
    if (strong.empty() && !units.empty()) {
        unreached_en = "No " + unit_noun(1) + " had Penta 3 between " + objective_text + "% and " + high + "%. ";
        unreached_fr = "Aucun Penta 3 entre " + objective_text + " % et " + high + " %. ";
    }
    // The weaknesses text is built without its last full stop, and these supply it: alone when no
    // facility awaits confirmation, otherwise followed by one more sentence.
    std::string silent_en = ".";
    std::string silent_fr = ".";
    if (!silent.empty()) {
        silent_en = ". " + swot_count(silent.size()) + " " + agree(silent_n, "facility carries", "facilities carry") +
                    " no EPI data and " + agree(silent_n, "awaits", "await") + " confirmation: " +
                    swot_joined(silent) + ".";
        silent_fr = ". " + swot_count(silent.size()) + " " +
                    agree(silent_n, "formation sans donn\u00e9e PEV \u00e0 confirmer", "formations sans donn\u00e9e PEV \u00e0 confirmer") +
                    " : " + swot_joined(silent) + ".";
    }
    // The counts are printed even at zero, where swot_joined completes the phrase: "0 districts
    // below" the limit, then "none".
    texts.weaknesses = T(unreached_en + swot_count(weak.size()) + " " + unit_noun(weak.size()) + " below " + fair +
                             "% coverage: " + swot_joined(weak) + ". " + swot_count(thin.size()) + " " +
                             report_noun(thin.size()) + " reported under 80% of expected reports" + silent_en,
                         unreached_fr + swot_count(weak.size()) + " en de\u00e7\u00e0 de " + fair + " % de couverture : " +
                             swot_joined(weak) + ". " + swot_count(thin.size()) + " sous 80 % des rapports attendus" +
                             silent_fr);
    // Drives the agreement of verb and possessive: "is" and "its" for one, "are" and "their" for
    // three. The French singular is a phrase of its own without the number, since its article and
    // noun change too.
    const double thin_n = static_cast<double>(thin.size());
    texts.opportunities =
        T("The " + swot_count(thin.size()) + " " + report_noun(thin.size()) + " with thin reporting " +
              agree(thin_n, "is", "are") + " where coverage is most likely understated; completing " +
              agree(thin_n, "its", "their") +
              " returns may recover doses already given. [For the EPI Unit: confirm.]",
          agree(thin_n,
                "L'unit\u00e9 \u00e0 faible compl\u00e9tude est celle o\u00f9 la couverture est probablement "
                "sous-estim\u00e9e ; compl\u00e9ter ses rapports",
                "Les " + swot_count(thin.size()) +
                    " unit\u00e9s \u00e0 faible compl\u00e9tude sont celles o\u00f9 la couverture est probablement "
                    "sous-estim\u00e9e ; compl\u00e9ter leurs rapports") +
              " peut r\u00e9cup\u00e9rer des doses d\u00e9j\u00e0 administr\u00e9es. [Pour le Service PEV : confirmer.]");
    // Only what was counted is said: the antigens of the performance table
    // at this level, never that doses and denominators agree.
    texts.threats =
        over.empty()
            ? T("No " + std::string(words[0]) + " exceeds " + high + "% on any antigen of the performance table.",
                "Aucune unit\u00e9 ne d\u00e9passe " + high + " % sur un antig\u00e8ne du tableau de performance.")
            : T(swot_count(over.size()) + " " + unit_noun(over.size()) + " " +
                    agree(static_cast<double>(over.size()), "exceeds ", "exceed ") + high +
                    "% on at least one antigen: " + swot_joined(over) +
                    ". Doses and denominators there do not describe the same children, so planning on those figures "
                    "carries risk. [For the EPI Unit: validate.]",
                swot_count(over.size()) + " " +
                    agree(static_cast<double>(over.size()), "d\u00e9passe ", "d\u00e9passent ") + high +
                    " % sur au moins un antig\u00e8ne : " + swot_joined(over) +
                    ". Les doses et les d\u00e9nominateurs n'y d\u00e9crivent pas les m\u00eames enfants. [Pour le "
                    "Service PEV : valider.]");
    // Added after the sentence on the limit, which is present in either case, hence the leading
    // space. It covers coverages that cannot be read as high or low, so it is said whether or not
    // `over` is empty.
    if (!to_validate.empty())
        texts.threats += T(" To validate: " + swot_joined(to_validate) +
                               ", a coverage built on a dose cell below zero or holding no number.",
                           " \u00c0 valider : " + swot_joined(to_validate) +
                               ", une couverture calcul\u00e9e sur une case de doses n\u00e9gative ou sans nombre.");
    return texts;
}

}  // namespace

void _swot(Deck& deck, const Context& ctx) {
    // Worked out before the slide is added, so an exception here leaves no half-made slide in the
    // deck.
    const SwotTexts texts = swot_texts(ctx);
    Slide& slide = deck._slide();
    deck._heading(slide, T("SWOT analysis", "Analyse SWOT"));

    // One heading row and four quadrant rows, sized in full at once because the cells are filled
    // by index.
    std::vector<std::vector<office::TableCellText>> cells(5, std::vector<office::TableCellText>(2));
    deck._cell(cells[0][0], T("", ""), 12, true, true);
    deck._cell(cells[0][1], T("What this period shows", "Ce que montre cette p\u00e9riode"), 12, true, true);
    // The order here is the order of the rows. The texts are pointed to and not copied, so `texts`
    // must stay in scope until the loop has run.
    const std::vector<std::pair<std::string, const std::string*>> quadrants = {
        {T("Strengths", "Forces"), &texts.strengths},
        {T("Weaknesses", "Faiblesses"), &texts.weaknesses},
        {T("Opportunities", "Opportunit\u00e9s"), &texts.opportunities},
        {T("Threats", "Menaces"), &texts.threats},
    };
    for (std::size_t r = 0; r < quadrants.size(); ++r) {
        // Row 0 is the heading, so quadrant r lands in row r + 1, up to 4. A further quadrant
        // would need a larger `cells` and one more part in the row heights.
        deck._cell(cells[r + 1][0], quadrants[r].first, 12, true);
        deck._cell(cells[r + 1][1], *quadrants[r].second, 11);
    }
    // The second column takes what the first leaves, so together they fill FULL_WIDTH. The five
    // rows share 4.6 inches, 0.92 each; starting at 1.35, the table ends at 5.95, above the note
    // at 6.3. Moving one of these means checking the others.
    const Emu first = office::inches(2.2);
    slide.table(MARGIN, office::inches(1.35), {first, FULL_WIDTH - first}, equal_parts(office::inches(4.6), 5),
                cells);
    deck._note(slide,
               T("Suggested from this run. Replace or extend before release.",
                 "Sugg\u00e9r\u00e9 \u00e0 partir de cette ex\u00e9cution. \u00c0 remplacer ou compl\u00e9ter avant diffusion."),
               office::inches(6.3), MUTED, 11);
}

}  // namespace corvane::legacy::epi_report::epi_pptx
