// The facility-by-facility rules of the district sections 1 to 4.1.3: who
// reported in which month, the on-time count and its basis, session plans,
// which communication activities were reported, and a health area's dropout.
#include <algorithm>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::epi_sections {

namespace {

// Section 3's activities: key, English label, French label.
constexpr Activity WANTED_ACTIVITIES[] = {
    {"talks_fixed", "Health talks at fixed sessions", "Causeries \u00e9ducatives en strat\u00e9gie fixe"},
    {"talks_outreach", "Health talks at outreach sessions",
     "Causeries \u00e9ducatives en strat\u00e9gie avanc\u00e9e/mobile"},
    {"village_meetings", "Awareness meetings in villages and quarters",
     "R\u00e9unions de sensibilisation dans les villages/quartiers"},
    {"school_sessions", "Awareness sessions in schools", "S\u00e9ances de sensibilisation dans les \u00e9coles"},
    {"home_visits", "Home visits including vaccination", "Visites \u00e0 domicile int\u00e9grant la vaccination"},
    {"advocacy_visits", "Advocacy visits", "Visites de plaidoyer"},
    {"advocacy_meetings", "Advocacy meetings", "R\u00e9unions de plaidoyer"},
};

}  // namespace

// The block arrives by value, so its strings can be moved out one by one without touching the
// caller's copy. A temporary passed in costs no string copies, and an empty block leaves the lines
// as they were.
void append_lines(Lines& lines, Lines block) {
    for (auto& line : block) lines.push_back(std::move(line));
}

// Joins the first names up to the limit, then hands the remainder helper the full count and the
// shown count. With 5 names and a limit of 3, it receives 5 and 3. The smaller of the two sizes is
// passed, so the shown count cannot exceed the list. Each name goes through line_safe because it
// lands inside running report text.
std::string sentence_names(const std::vector<std::string>& names, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < limit; ++i) {
        if (i) text += ", ";
        text += core::render::markdown::line_safe(names[i]);
    }
    return text + findings::_remainder(names.size(), std::min(names.size(), limit), ", ");
}

// Counts over the model's own scope, so the same call gives a different number for a model built
// on another scope.
int facilities_reporting(const epi_data::Model& model) {
    return static_cast<int>(model.vaccinating_facilities(model.scope).size());
}

std::vector<Activity> wanted_activities() { return {std::begin(WANTED_ACTIVITIES), std::end(WANTED_ACTIVITIES)}; }

// Slot i of the result belongs to wanted[i], and an activity the model lacks leaves a null there
// instead of shortening the list. The pointers refer into the model and must not outlive it.
std::vector<const epi_data::States*> activity_entries(const epi_data::Model& model,
                                                      const std::vector<Activity>& wanted) {
    std::vector<const epi_data::States*> entries;
    entries.reserve(wanted.size());
    for (const Activity& activity : wanted) entries.push_back(model.activities.find(activity.key));
    return entries;
}

// A null slot and an empty entry both count as not reported. An entry that holds a value counts as
// reported even if that value is zero.
bool communication_reported(const epi_data::Model& model, const std::vector<Activity>& wanted) {
    const auto entries = activity_entries(model, wanted);
    return std::any_of(entries.begin(), entries.end(),
                       [](const epi_data::States* entry) { return entry && !entry->empty(); });
}

// Works on its own copy, so sorting leaves the caller's order alone. The lowest rate comes first,
// and equal rates keep the order they came in.
std::string shortfall_names(std::vector<std::pair<std::string, double>> shortfalls) {
    std::stable_sort(shortfalls.begin(), shortfalls.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::string names;
    for (const auto& [label, rate] : shortfalls) {
        if (!names.empty()) names += ", ";
        names += label + " (" + formatting::pct(rate) + ")";
    }
    return names;
}

// Gives 0 both when the month has no set of names and when the set lacks the facility.
int reported_in(const epi_data::Model& model, std::string_view facility, std::string_view month) {
    const epi_data::NameSet* names = model.reporting_facilities.find(month);
    return names && names->contains(facility) ? 1 : 0;
}

// Adds a 1 for each month reported, not the month itself, so the size and the sum of the result
// both equal the number of months reported.
std::vector<int> reported_months(const epi_data::Model& model, std::string_view facility) {
    std::vector<int> months;
    for (const auto& month : model.months)
        if (reported_in(model, facility, month) == 1) months.push_back(1);
    return months;
}

// Received and expected come from the same counted month reports, so the two figures of a facility
// rest on one basis.
int _received(const epi_data::Model& model, std::string_view facility) {
    return static_cast<int>(epi_data::counted(epi_data::month_reports(model, facility)).received);
}

int _expected(const epi_data::Model& model, std::string_view facility) {
    return static_cast<int>(epi_data::counted(epi_data::month_reports(model, facility)).expected);
}

// Compares case-folded names, so a difference in letter case does not lose the counts. The first
// match in the model's order wins. The pointer refers into the model and is null when no name
// matches.
const epi_data::UnitCounts* _held(const epi_data::Model& model, std::string_view facility) {
    const std::string wanted = base::casefold(facility);
    for (const auto& [name, counts] : model.facility_reporting_counts)
        if (base::casefold(name) == wanted) return &counts;
    return nullptr;
}

// Uses the facility's own received count. The overload below takes that count from a caller that
// already has one.
std::optional<double> _on_time(const epi_data::Model& model, std::string_view facility) {
    return _on_time(model, facility, _received(model, facility));
}

std::optional<double> _on_time(const epi_data::Model& model, std::string_view facility, double received) {
    return epi_data::shown_on_time(epi_data::on_time_pair(_held(model, facility)).first, received);
}

// Reads the same held counts as the on-time figure, so the basis and the figure describe one
// entry.
std::optional<double> _basis(const epi_data::Model& model, std::string_view facility) {
    return epi_data::on_time_basis(_held(model, facility));
}

// Returns a copy, and an unknown facility, an unknown activity and an empty entry all come back as
// empty states.
epi_data::States activity_of(const epi_data::Model& model, std::string_view facility, std::string_view key) {
    const epi_data::Activities* activities = model.facility_activities.find(facility);
    if (!activities) return {};
    const epi_data::States* states = activities->find(key);
    return states ? *states : epi_data::States{};
}

// A first dose of zero would divide by zero, so it gives no rate, as does a missing dose. Doses of
// 200 and 150 give 25 percent; 200 and 210 give -5, and the negative value is kept.
std::optional<double> area_dropout(std::optional<double> one, std::optional<double> three) {
    if (!one || *one == 0 || !three) return std::nullopt;
    return (*one - *three) / *one * 100.0;
}

double sdor_limit() {
    for (const auto& dropout : epi_reference_tables::DROPOUTS)
        if (dropout.name == "SDOR") return dropout.limit;
    // The list is fixed and holds one.
    return epi_reference_tables::DROPOUTS.front().limit;
}

}  // namespace corvane::legacy::epi_report::epi_sections
