// The performance deck's service offer by ownership and its session tables
// per vaccination strategy.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

using formatting::num;

namespace {

// The order fixes the column groups after "all" and must follow the headers of service_offer_grid.
// The same words are the keys sought in the ownership map and among the unlisted facilities.
inline constexpr std::array<std::string_view, 3> OWNERSHIPS{"public", "private", "confessional"};

// The second count can exceed the first, because a vaccinating facility absent from the lists is
// added to it alone.
struct Counted {
    long long held = 0;
    long long vaccinating = 0;
};

// Adds the three cells each group has in the header. With no facility held the share is empty,
// which avoids a division by zero; 3 vaccinating of 4 held gives 75.
void append_group(std::vector<std::string>& row, const Counted& group) {
    const Value share = group.held == 0
                            ? Value()
                            : Value(static_cast<double>(group.vaccinating) / static_cast<double>(group.held) * 100);
    row.push_back(num(static_cast<double>(group.held)));
    row.push_back(num(static_cast<double>(group.vaccinating)));
    row.push_back(formatting::standard_cell(share, 0));
}

}  // namespace

Grid service_offer_grid(const std::vector<std::string>& districts, const OwnershipOf& ownership_of,
                        const NamesOf& vaccinating_names_of) {
    Grid grid;
    grid.headers = {"District",
                    "HF",
                    "Vaccinating HF",
                    "%Vaccinating HF",
                    "PUBLIC HF",
                    "PUBLIC Vaccinating",
                    "PUBLIC %",
                    "PRIVATE LAY HF",
                    "PRIVATE Vaccinating",
                    "PRIVATE %",
                    "CONFESSIONAL HF",
                    "CONFESSIONAL Vaccinating",
                    "CONFESSIONAL %"};
    // "all", then the three ownerships.
    std::array<Counted, 1 + OWNERSHIPS.size()> sums{};
    for (const auto& district : districts) {
        const auto ownership = ownership_of(district);
        const auto names = vaccinating_names_of(district);
        // A name reported twice is counted once, and the set serves the lookups below.
        const std::set<std::string> vaccinating(names.begin(), names.end());
        // A vaccinating facility the lists lack (one the tree marks closed
        // that still reported) counts all the same, under the ownership its
        // name gives: the vaccinating count is the deck's one count.
        std::set<std::string> listed;
        // Names are gathered from every list before any is judged unlisted, so a facility filed
        // under another ownership is not counted a second time.
        for (const auto& [key, list] : ownership) listed.insert(list.begin(), list.end());
        std::map<std::string, long long, std::less<>> unlisted;
        for (const auto& name : vaccinating)
            if (!listed.contains(name)) ++unlisted[epi_config::facility_ownership(name)];
        // For a public list of 4 names with 3 of them vaccinating, and 1 unlisted facility whose
        // name reads as public, this gives 4 held and 4 vaccinating.
        const auto count = [&](const std::vector<std::string>& list, std::string_view key) {
            Counted c;
            c.held = static_cast<long long>(list.size());
            for (const auto& name : list) c.vaccinating += vaccinating.contains(name) ? 1 : 0;
            if (const auto found = unlisted.find(key); found != unlisted.end()) c.vaccinating += found->second;
            return c;
        };

        std::vector<std::string> row{district};
        // Every list of the map, in the map's order, makes "all".
        Counted all;
        // A list under a key outside OWNERSHIPS enters "all" but has no columns of its own, so the
        // three groups can add up to less than "all".
        for (const auto& [key, list] : ownership) {
            const Counted c = count(list, key);
            all.held += c.held;
            all.vaccinating += c.vaccinating;
        }
        // Place 0 is "all" and the ownerships follow from place 1, hence the g + 1 below. The
        // array sums keeps the same places.
        std::array<Counted, 1 + OWNERSHIPS.size()> groups{all};
        for (std::size_t g = 0; g < OWNERSHIPS.size(); ++g) {
            // An ownership the district has no list for counts as an empty list, which still takes
            // in its unlisted facilities.
            const auto* list = ownership.find(OWNERSHIPS[g]);
            groups[g + 1] = count(list ? *list : std::vector<std::string>{}, OWNERSHIPS[g]);
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            sums[g].held += groups[g].held;
            sums[g].vaccinating += groups[g].vaccinating;
            append_group(row, groups[g]);
        }
        grid.rows.push_back(std::move(row));
    }
    std::vector<std::string> total{std::string(TOTAL_ROW)};
    // The total's shares are worked out from the summed counts, not averaged over districts: 1 of
    // 2 and 8 of 8 make 9 of 10, so 90 and not 75.
    for (const auto& group : sums) append_group(total, group);
    grid.rows.push_back(std::move(total));
    return grid;
}

// Gives one row per district and a total for the single strategy named by key. The two labels only
// fill headers and play no part in the lookup.
Grid strategy_grid(const std::vector<std::string>& districts, const ActivityOf& activity_of,
                   const CountOf& vaccinating_of, std::string_view key, std::string_view plan_label,
                   std::string_view done_label) {
    Grid grid;
    grid.headers = {"DISTRICTS",     "Number of vaccinating HF",     std::string(plan_label), std::string(done_label),
                    "% Realization", "Average number of sessions/HF"};
    double facility_sum = 0;
    double planned_sum = 0.0;
    double done_sum = 0.0;
    const std::string activity(key);
    for (const auto& unit : districts) {
        const double facilities = vaccinating_of(unit);
        const auto figures = activity_of(unit, activity);
        // These pointers lead into figures, which lives for one turn of the loop, so the numbers
        // are copied out at once. A figure not held stays empty in its row but adds zero to the
        // sums.
        const double* planned_held = figures.find("planned");
        const double* done_held = figures.find("done");
        const Value planned = planned_held ? Value(*planned_held) : std::nullopt;
        const Value done = done_held ? Value(*done_held) : std::nullopt;
        facility_sum += facilities;
        planned_sum += planned.value_or(0.0);
        done_sum += done.value_or(0.0);
        // Needs at least one facility and a number of sessions other than zero: 45 sessions in 9
        // facilities give 5, while 0 sessions leave the average empty.
        const Value average = facilities != 0 && done && *done != 0 ? Value(*done / facilities) : std::nullopt;
        grid.rows.push_back({unit, num(facilities), num(planned), num(done),
                             formatting::rate_cell(formatting::coverage(done, planned), 1), num(average, 1)});
    }
    // Divides by the facilities of all the districts, including those without a figure for
    // sessions held: 30 sessions over 10 and 5 facilities give 2.
    const Value average = facility_sum != 0 ? Value(done_sum / facility_sum) : std::nullopt;
    grid.rows.push_back({std::string(TOTAL_ROW), num(facility_sum), num(planned_sum), num(done_sum),
                         formatting::rate_cell(formatting::coverage(done_sum, planned_sum), 1), num(average, 1)});
    return grid;
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
