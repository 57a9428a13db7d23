// The district look-ups every section of the regional canvas shares.
#include <algorithm>
#include <exception>

#include "base/unicode.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::epi_regional {

// Answers the questions the regional sections share about districts: which ones exist, what their
// prorated denominators are, how completely they report and which health areas they hold. District
// names from different sources are matched through same_district, directly or by way of
// _district_values, so a difference in case alone never loses a figure. Missing data travels as an
// empty Value, an absent map entry or a null pointer, not as 0, and callers must test for it. No
// function here keeps state between calls.
bool same_district(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return base::casefold(a) == base::casefold(b);
}

// The set compares exact spellings, so "Alpha" and "ALPHA" both come out, side by side after the
// sort.
std::vector<std::string> _districts(const Context& ctx) {
    std::set<std::string> names;
    if (ctx.targets)
        for (const auto& [name, values] : ctx.targets->districts) names.insert(name);
    for (const auto& [name, doses] : ctx.model.districts) names.insert(name);
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (const auto& name : names) keyed.emplace_back(base::casefold(name), name);
    // Equal folded forms keep the code-point order of their spellings.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> out;
    out.reserve(keyed.size());
    for (auto& [folded, name] : keyed) out.push_back(std::move(name));
    return out;
}

Value _target(const Context& ctx, std::string_view district, std::string_view field) {
    if (!ctx.targets) return std::nullopt;
    const auto& values = _district_values(ctx.targets->districts, district);
    // Covers both a district that is not held, for which the look-up returns its shared empty
    // value, and one held without fields.
    if (values.empty()) return std::nullopt;
    const double* annual = values.find(field);
    if (!annual) return std::nullopt;
    // An annual 1200 over 3 months gives 1200 * 3 / 12.0 = 300.
    return *annual * ctx.month_count() / 12.0;
}

Value _cis_prorated(const Context& ctx, const targets::Targets& cis, std::string_view district, std::string_view field) {
    for (const auto& [name, values] : cis.districts) {
        if (!same_district(name, district)) continue;
        const double* held = values.find(field);
        // The first matching name decides: a field missing there ends the search, and later
        // spellings are not tried.
        if (!held) return std::nullopt;
        return *held * static_cast<double>(ctx.month_count()) / 12.0;
    }
    return std::nullopt;
}

Value _rate(const base::OrderedMap<epi_data::Percents>& mapping, std::string_view district) {
    const auto& held = _district_values(mapping, district);
    double sum = 0.0;
    int count = 0;
    for (const auto& [dataset, months] : held)
        for (const auto& [month, value] : months) {
            sum += value;
            ++count;
        }
    if (count == 0) return std::nullopt;
    // Each month weighs the same whatever its dataset: 90, 90, 90 in one and 50 in another give
    // 320 / 4 = 80, not 70.
    return sum / count;
}

Completeness _counted_completeness(const Context& ctx) {
    Completeness out;
    for (const auto& district : _districts(ctx))
        if (const Value share = epi_data::counted_reports(ctx.model, district).share()) out[district] = *share;
    return out;
}

std::vector<std::vector<std::string>> _blank(int rows, int columns) {
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned counts.
    return std::vector<std::vector<std::string>>(static_cast<std::size_t>(std::max(rows, 0)),
                                                 std::vector<std::string>(static_cast<std::size_t>(std::max(columns, 0)),
                                                                          formatting::dash()));
}

std::string _unit(std::string_view en, std::optional<std::string_view> fr) {
    return formatting::for_the_unit(en, fr);
}

ActivityTriple _activity(const epi_data::Model& model, std::string_view key) { return _activity(model.activities, key); }

ActivityTriple _activity(const epi_data::Activities& activities, std::string_view key) {
    ActivityTriple out;
    if (const auto* states = activities.find(key)) {
        if (const double* planned = states->find("planned")) out.planned = *planned;
        if (const double* done = states->find("done")) out.done = *done;
    }
    // Both figures must be held: 15 done of 20 planned gives 75, while a plan of 0 leaves the rate
    // empty instead of dividing by it.
    if (out.planned && *out.planned != 0 && out.done) out.rate = *out.done / *out.planned * 100.0;
    return out;
}

const targets::Targets* _cis_targets(const Context& ctx) {
    // Under the CIS source the run's own denominators already are that record, so there is nothing
    // to fall back on.
    if (ctx.targets && ctx.targets->source == targets::CIS) return nullptr;
    try {
        return ctx.regional_cis();
    } catch (const std::exception&) {
        // The record only fills gaps, so a failure to load it costs the fallback and not the
        // report.
        return nullptr;
    }
}

AreasByDistrict _areas_by_district(const epi_data::Model& model) {
    AreasByDistrict out;
    for (const auto& [facility, area] : model.facility_area) {
        const std::string* district = model.facility_district.find(facility);
        if (!district || district->empty()) continue;
        // Facilities sharing an area add it once per district, but an area whose facilities lie in
        // two districts is listed under both.
        out[*district].insert(area);
    }
    return out;
}

}  // namespace corvane::legacy::epi_report::epi_regional
