// The SWOT slide: strengths and weaknesses counted off the run's Penta 3
// coverage and reporting completeness, opportunities and threats worded as
// what those figures suggest, for the EPI Unit to confirm.
#include <optional>
#include <string>
#include <vector>

#include "base/text_forms.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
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
    if (names.empty()) return T("none", "aucun");
    std::string shown;
    for (std::size_t i = 0; i < names.size() && i < limit; ++i) shown += (i ? ", " : "") + names[i];
    if (names.size() <= limit) return shown;
    const std::string rest = swot_count(names.size() - limit);
    return T(shown + " and " + rest + " more", shown + " et " + rest + " autres");
}

struct SwotTexts {
    std::string strengths, weaknesses, opportunities, threats;
};

SwotTexts swot_texts(const Context& ctx) {
    const std::vector<std::string> units = _districts(ctx);
    const GridHelpers grid = _grid_helpers(ctx);
    const auto coverage = [&grid](const std::string& unit) {
        return formatting::coverage(grid.value_of(unit, "Penta3"), grid.target_of(unit, "surviving_infants"));
    };
    const double objective = _penta3_objective();
    std::vector<std::string> strong, weak, over;
    for (const std::string& unit : units) {
        const std::optional<double> value = coverage(unit);
        if (value && *value >= objective && *value <= formatting::IMPLAUSIBLE_ABOVE) strong.push_back(unit);
        if (value && *value < formatting::FAIR_FROM) weak.push_back(unit);
        if (value.value_or(0.0) > formatting::IMPLAUSIBLE_ABOVE) over.push_back(unit);
    }
    const base::OrderedMap<double> rates = _reporting_completeness(ctx);
    std::vector<std::string> reporting, thin;
    for (const auto& [unit, rate] : rates) {
        if (rate >= 90.0) reporting.push_back(unit);
        if (rate < 80.0) thin.push_back(unit);
    }
    const std::vector<std::string> silent = ctx.model.facilities_awaiting_confirmation(ctx.scope);

    // The nouns of the English texts; the French ones name no unit.
    const auto words = unit_words(ctx);
    const bool regional = is_regional(ctx);
    const auto unit_noun = [&words](std::size_t n) { return agree(static_cast<double>(n), words[0], words[2]); };
    const auto report_noun = [regional](std::size_t n) {
        return regional ? agree(static_cast<double>(n), "district", "districts")
                        : agree(static_cast<double>(n), "health facility", "health facilities");
    };
    const double silent_n = static_cast<double>(silent.size());
    const std::string objective_text = swot_limit(objective);
    const std::string high = swot_limit(formatting::IMPLAUSIBLE_ABOVE);
    const std::string fair = swot_limit(formatting::FAIR_FROM);

    SwotTexts texts;
    texts.strengths =
        T(swot_count(strong.size()) + " of " + swot_count(units.size()) + " " + unit_noun(units.size()) +
              " had Penta 3 between " + objective_text + "% and " + high + "%: " + swot_joined(strong) + ". " +
              swot_count(reporting.size()) + " of " + swot_count(rates.size()) + " " + report_noun(rates.size()) +
              " reported at 90% or better.",
          swot_count(strong.size()) + " sur " + swot_count(units.size()) + " ont un Penta 3 entre " + objective_text +
              " % et " + high + " % : " + swot_joined(strong) + ". " + swot_count(reporting.size()) + " sur " +
              swot_count(rates.size()) + " rapportent \u00e0 90 % ou mieux.");
    std::string silent_en = ".";
    std::string silent_fr = ".";
    if (!silent.empty()) {
        silent_en = ". " + swot_count(silent.size()) + " " + agree(silent_n, "facility carries", "facilities carry") +
                    " no EPI data and await confirmation: " + swot_joined(silent) + ".";
        silent_fr = ". " + swot_count(silent.size()) + " " +
                    agree(silent_n, "formation sans donn\u00e9e PEV \u00e0 confirmer", "formations sans donn\u00e9e PEV \u00e0 confirmer") +
                    " : " + swot_joined(silent) + ".";
    }
    texts.weaknesses = T(swot_count(weak.size()) + " " + unit_noun(weak.size()) + " below " + fair +
                             "% coverage: " + swot_joined(weak) + ". " + swot_count(thin.size()) + " " +
                             report_noun(thin.size()) + " reported under 80% of expected reports" + silent_en,
                         swot_count(weak.size()) + " en de\u00e7\u00e0 de " + fair + " % de couverture : " + swot_joined(weak) +
                             ". " + swot_count(thin.size()) + " sous 80 % des rapports attendus" + silent_fr);
    texts.opportunities =
        T("The " + swot_count(thin.size()) + " " + report_noun(thin.size()) +
              " with thin reporting are where coverage is most likely understated; completing their returns may "
              "recover doses already given. [For the EPI Unit: confirm.]",
          "Les " + swot_count(thin.size()) +
              " unit\u00e9s \u00e0 faible compl\u00e9tude sont celles o\u00f9 la couverture est probablement sous-estim\u00e9e ; compl\u00e9ter "
              "leurs rapports peut r\u00e9cup\u00e9rer des doses d\u00e9j\u00e0 administr\u00e9es. [Pour le Service PEV : confirmer.]");
    texts.threats =
        over.empty()
            ? T("No unit exceeds " + high + "%: on that count doses and denominators agree.",
                "Aucune unit\u00e9 ne d\u00e9passe " + high + " % : sur ce point, doses et d\u00e9nominateurs concordent.")
            : T(swot_count(over.size()) + " " + unit_noun(over.size()) + " exceed " + high + "%: " + swot_joined(over) +
              ". Doses and denominators there do not describe the same children, so planning on those figures "
              "carries risk. [For the EPI Unit: validate.]",
          swot_count(over.size()) + " d\u00e9passent " + high + " % : " + swot_joined(over) +
              ". Les doses et les d\u00e9nominateurs n'y d\u00e9crivent pas les m\u00eames enfants. [Pour le Service PEV : "
              "valider.]");
    return texts;
}

}  // namespace

void _swot(Deck& deck, const Context& ctx) {
    const SwotTexts texts = swot_texts(ctx);
    Slide& slide = deck._slide();
    deck._heading(slide, T("SWOT analysis", "Analyse SWOT"));

    std::vector<std::vector<office::TableCellText>> cells(5, std::vector<office::TableCellText>(2));
    deck._cell(cells[0][0], T("", ""), 12, true, true);
    deck._cell(cells[0][1], T("What this period shows", "Ce que montre cette p\u00e9riode"), 12, true, true);
    const std::vector<std::pair<std::string, const std::string*>> quadrants = {
        {T("Strengths", "Forces"), &texts.strengths},
        {T("Weaknesses", "Faiblesses"), &texts.weaknesses},
        {T("Opportunities", "Opportunit\u00e9s"), &texts.opportunities},
        {T("Threats", "Menaces"), &texts.threats},
    };
    for (std::size_t r = 0; r < quadrants.size(); ++r) {
        deck._cell(cells[r + 1][0], quadrants[r].first, 12, true);
        deck._cell(cells[r + 1][1], *quadrants[r].second, 11);
    }
    const Emu first = office::inches(2.2);
    slide.table(MARGIN, office::inches(1.35), {first, FULL_WIDTH - first}, equal_parts(office::inches(4.6), 5),
                cells);
    deck._note(slide,
               T("Suggested from this run. Replace or extend before release.",
                 "Sugg\u00e9r\u00e9 \u00e0 partir de cette ex\u00e9cution. \u00c0 remplacer ou compl\u00e9ter avant diffusion."),
               office::inches(6.3), MUTED, 11);
}

}  // namespace corvane::legacy::epi_report::epi_pptx
