/*
 * Small helpers for report building: picking a facility by its figure, scaling a yearly target to
 * a period, joining sentences, placing figures and totalling rows. The pickers and totals are thin
 * wrappers over shared code, and add_figure ties a drawing callback to the numbering kept in
 * Figures.
 */
#include "legacy/halvern/builder_support.hpp"

#include "base/error.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// The comparisons passed in are strict, so the first of several equal facilities stays the pick.
// The key returned is a reference into the map, which must outlive it.
template <class Better>
const std::string& first_key_by(const FacilityMap& map, Better better) {
    if (map.empty()) throw base::ValueError("no facility to pick from an empty map");
    const auto* pick = &*map.begin();
    for (const auto& item : map)
        if (better(item.second, pick->second)) pick = &item;
    return pick->first;
}

}  // namespace

const std::string& first_largest_key(const FacilityMap& map) {
    return first_key_by(map, [](double v, double best) { return v > best; });
}

const std::string& first_smallest_key(const FacilityMap& map) {
    return first_key_by(map, [](double v, double best) { return v < best; });
}

// Takes the share of a yearly figure: 1200 over 3 months gives 300. A missing band, or a value
// that is not a number, gives 0.
double period_target(const Json& dpop, std::string_view band, int months) {
    if (!dpop.is_object()) return 0;
    const auto at = dpop.find(std::string(band));
    if (at == dpop.end() || !at->is_number()) return 0;
    return at->get<double>() * months / 12.0;
}

std::string paragraph(const std::vector<std::string>& sentences) {
    std::string out;
    for (std::size_t i = 0; i < sentences.size(); ++i) out += (i ? " " : "") + sentences[i];
    return out;
}

// The number is taken before drawing because the path depends on it, and given back when nothing
// was drawn, so the next figure can use it. The caption is added after a successful drawing.
bool add_figure(Figures& figs, std::vector<std::string>& out, std::string_view caption,
                const std::function<charts::Path(const std::filesystem::path&)>& draw) {
    const auto [n, png] = figs.next_path();
    if (!draw(png)) {
        figs.give_back();
        return false;
    }
    out.push_back(figs.md(caption));
    return true;
}

double rows_total(const Json& rows, const base::Regex& rx) { return sum(facility_totals_rx(rows, rx)); }

double rows_total_all(const Json& rows, const base::Regex& rx) { return sum(totals_rx_all(rows, rx)); }

}  // namespace corvane::legacy::halvern::report
