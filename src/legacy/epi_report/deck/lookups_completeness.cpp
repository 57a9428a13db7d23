// The deck's reporting completeness: one report expected per vaccinating
// facility per month, one received for each month a facility carried data.
#include <string>
#include <unordered_map>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

// A deck's units with the reports each expects and receives.
struct CompletenessUnit {
    std::string name;
    double expected = 0;
    double received = 0;
};

// The deck's units in order, each unit's received count that of the first
// unit (in order) its facilities fold to; a facility of no unit counts
// nowhere.
std::vector<CompletenessUnit> completeness_units(const Context& ctx) {
    const bool regional = is_regional(ctx);
    std::vector<CompletenessUnit> units;
    std::unordered_map<std::string, std::size_t> home_of;  // folded name -> first unit
    for (std::string& name : regional ? _districts(ctx) : _facility_units(ctx)) {
        const double expected =
            regional ? static_cast<double>(_vaccinating_of(ctx, name)) * ctx.month_count() : ctx.month_count();
        home_of.emplace(base::casefold(name), units.size());
        units.push_back({std::move(name), expected, 0});
    }
    // A facility's home, folded once however many months it reported.
    std::unordered_map<std::string_view, std::optional<std::size_t>> facility_home;
    const auto home_for = [&](std::string_view facility) -> std::optional<std::size_t> {
        if (auto known = facility_home.find(facility); known != facility_home.end()) return known->second;
        std::string belongs;
        if (!regional) {
            belongs = std::string(facility);
        } else if (const std::string* district = ctx.model.facility_district.find(facility)) {
            belongs = *district;
        }
        std::optional<std::size_t> home;
        if (auto found = home_of.find(base::casefold(belongs)); found != home_of.end()) home = found->second;
        facility_home.emplace(facility, home);
        return home;
    };
    for (const auto& [month, reporting] : ctx.model.reporting_facilities)
        for (const auto facility : reporting)
            if (const auto home = home_for(facility)) units[*home].received += 1;
    return units;
}

std::string plain_count(std::size_t n) { return std::to_string(n); }

}  // namespace

Value _period_completeness(const Context& ctx) {
    double expected = 0;
    double received = 0;
    for (const CompletenessUnit& unit : completeness_units(ctx)) {
        expected += unit.expected;
        received += unit.received;
    }
    if (expected == 0) return std::nullopt;
    return received / expected * 100.0;
}

base::OrderedMap<double> _reporting_completeness(const Context& ctx) {
    base::OrderedMap<double> out;
    for (const CompletenessUnit& unit : completeness_units(ctx)) {
        if (unit.expected == 0) continue;
        // Two units of one folded name: the second keeps no received report.
        out.set(unit.name, unit.received / unit.expected * 100.0);
    }
    return out;
}

std::string _completeness_note(const Context& ctx) {
    const std::string base_text = i18n::T(
        "One report is expected per vaccinating facility per month. The on-time count is capped at the reports "
        "that facility sent. The percentage beside it is that count over the reports the timeliness dataset "
        "expects, which can be a wider set than the vaccinating facilities counted for completeness.",
        "Un rapport est attendu par formation vaccinante et par mois. Le compte \u00e0 temps est plafonn\u00e9 aux "
        "rapports que la formation a envoy\u00e9s. Le pourcentage \u00e0 c\u00f4t\u00e9 est ce compte sur les rapports attendus par "
        "le jeu de donn\u00e9es de promptitude, qui peut \u00eatre plus large que les formations vaccinantes compt\u00e9es pour "
        "la compl\u00e9tude.");
    const std::vector<std::string> awaiting = ctx.model.facilities_awaiting_confirmation(ctx.scope);
    if (awaiting.empty()) return base_text;
    const std::size_t n = awaiting.size();
    std::string shown;
    for (std::size_t i = 0; i < n && i < 3; ++i) shown += (i ? ", " : "") + awaiting[i];
    std::string shown_en = shown;
    std::string shown_fr = shown;
    if (n > 3) {
        shown_en += " and " + plain_count(n - 3) + " more";
        shown_fr += " et " + plain_count(n - 3) + " autres";
    }
    const double count = static_cast<double>(n);
    const std::string en = base_text + " " + plain_count(n) + " " +
                           narrative::agree(count, "facility carries", "facilities carry") + " no EPI data and " +
                           narrative::agree(count, "is", "are") + " excluded: " + shown_en +
                           ". [For the EPI Unit: confirm whether they vaccinate.]";
    const std::string fr = base_text + " " + plain_count(n) + " " +
                           narrative::agree(count, "formation sans donn\u00e9e PEV est exclue",
                                            "formations sans donn\u00e9e PEV sont exclues") +
                           " : " + shown_fr + ". [Pour le Service PEV : confirmer si elles vaccinent.]";
    return i18n::T(en, fr);
}

}  // namespace corvane::legacy::epi_report::epi_pptx
