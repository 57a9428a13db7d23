// The deck's reporting completeness: the reports DHIS2 expects of each
// expected facility, month by month, one received for each such month the
// facility carried data (epi_data::month_reports, counted_reports).
#include <set>
#include <string>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

// Turns the reports expected and received by each unit of the deck's scope into percentages, and
// words the note on how to read them. One helper builds the unit rows: districts on a regional
// deck, expected facilities on a district one. The pooled percentage and the per-unit map both
// derive from those rows, so they share one count and one treatment of repeated names. The note
// takes no figure from them; it reads the model's list of facilities awaiting confirmation.
std::string plain_count(std::size_t n) { return std::to_string(n); }

}  // namespace

std::vector<CompletenessUnit> _completeness_units(const Context& ctx) {
    const bool regional = is_regional(ctx);
    std::vector<CompletenessUnit> units;
    std::set<std::string> seen;  // folded names
    for (std::string& name : regional ? _districts(ctx) : ctx.model.expected_facilities(ctx.scope)) {
        CompletenessUnit unit{name, 0, 0};
        // Names differing only in case count as one unit. A repeat still gets its row, in its
        // place, but stays at 0 expected and 0 received, so sums over the rows count its reports
        // once.
        if (seen.insert(base::casefold(name)).second) {
            const epi_data::CountedReports counted = regional
                                                         ? epi_data::counted_reports(ctx.model, name)
                                                         : epi_data::counted(epi_data::month_reports(ctx.model, name));
            unit.expected = counted.expected;
            unit.received = counted.received;
        }
        units.push_back(std::move(unit));
    }
    return units;
}

// Pools the counts before dividing, so larger units weigh more: 9 of 10 and 1 of 2 give 10 of 12,
// or 83.3, not the 70 a mean of the two rates would give.
Value _period_completeness(const Context& ctx) {
    double expected = 0;
    double received = 0;
    for (const CompletenessUnit& unit : _completeness_units(ctx)) {
        expected += unit.expected;
        received += unit.received;
    }
    // With nothing expected there is no rate: the result is empty, not 0 percent.
    if (expected == 0) return std::nullopt;
    return received / expected * 100.0;
}

base::OrderedMap<double> _reporting_completeness(const Context& ctx) {
    base::OrderedMap<double> out;
    for (const CompletenessUnit& unit : _completeness_units(ctx)) {
        // Units with nothing expected, repeated names among them, get no entry, which also keeps
        // zero out of the divisor below. A caller must allow for a unit missing from the map.
        if (unit.expected == 0) continue;
        // Two units of one folded name: the second keeps no received report.
        out.set(unit.name, unit.received / unit.expected * 100.0);
    }
    return out;
}

std::string _completeness_note(const Context& ctx) {
    const std::string base_text = i18n::T(
        "One report is expected from a facility in each month DHIS2 expects one of it, whether it reported or not. "
        "The on-time count is capped at the reports that facility sent. The percentage beside it is that count over "
        "the reports the timeliness dataset expects, which can be a wider set than the facilities counted for "
        "completeness.",
        "Un rapport est attendu d'une formation chaque mois o\u00f9 DHIS2 en attend un, qu'elle ait rapport\u00e9 ou "
        "non. Le compte \u00e0 temps est plafonn\u00e9 aux rapports que la formation a envoy\u00e9s. Le pourcentage "
        "\u00e0 c\u00f4t\u00e9 est ce compte sur les rapports attendus par le jeu de donn\u00e9es de promptitude, qui "
        "peut \u00eatre plus large que les formations compt\u00e9es pour la compl\u00e9tude.");
    const std::vector<std::string> awaiting = ctx.model.facilities_awaiting_confirmation(ctx.scope);
    if (awaiting.empty()) return base_text;
    const std::size_t n = awaiting.size();
    std::string shown;
    // Names at most three facilities; with five, the text becomes "A, B, C and 2 more".
    for (std::size_t i = 0; i < n && i < 3; ++i) shown += (i ? ", " : "") + awaiting[i];
    std::string shown_en = shown;
    std::string shown_fr = shown;
    if (n > 3) {
        shown_en += " and " + plain_count(n - 3) + " more";
        shown_fr += " et " + plain_count(n - 3) + (n - 3 == 1 ? " autre" : " autres");
    }
    const double count = static_cast<double>(n);
    const std::string en = base_text + " " + plain_count(n) + " " +
                           narrative::agree(count, "facility carries", "facilities carry") + " no EPI data and " +
                           narrative::agree(count, "is", "are") + " excluded: " + shown_en +
                           ". [For the EPI Unit: confirm whether they vaccinate.]";
    // French switches the whole phrase, since noun, verb and participle all change with the
    // number.
    const std::string fr = base_text + " " + plain_count(n) + " " +
                           narrative::agree(count, "formation sans donn\u00e9e PEV est exclue",
                                            "formations sans donn\u00e9e PEV sont exclues") +
                           " : " + shown_fr + ". [Pour le Service PEV : confirmer si elles vaccinent.]";
    return i18n::T(en, fr);
}

}  // namespace corvane::legacy::epi_report::epi_pptx
