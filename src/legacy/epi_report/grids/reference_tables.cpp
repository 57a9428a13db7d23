/*
 * Turns per-unit vaccination figures into grids of ready-made text cells, with headers first, one
 * row per unit and a closing total row. The grid builders hold no data of their own: they pull
 * figures through the callables they are given, add them up while walking the units, and format
 * each cell as they go. A figure can be absent, a number, or NaN, and the cell rules in the first
 * half keep these apart as a dash, a text, or a to-validate cell. Graded cells are one string, the
 * grade followed by the figure. The only lasting state is two constant tables of vaccine groups
 * and pages, built on first use.
 */
#include "legacy/epi_report/grids/reference_tables.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/text_forms.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

using formatting::DASH;
using formatting::dash;
using formatting::num;

namespace {


// A figure added to a count that starts at 0: absent adds nothing.
double plus(double total, Value value) { return value ? total + *value : total; }

}  // namespace

// ---------------------------------------------------------------------------
// Fixed tables

std::optional<std::string_view> equity_band_of(Value coverage) {
    // Bands include their low end and exclude their high end, so a coverage equal to a band's high
    // belongs to the next band if that one starts there. NaN fails both comparisons and gets no
    // band, like a coverage outside every range.
    if (!coverage) return std::nullopt;
    for (const auto& band : EQUITY_BANDS)
        if (band.low <= *coverage && *coverage < band.high) return band.label;
    return std::nullopt;
}

// The label is matched by exact text against the English half of the pairs, so a band label
// changed elsewhere must change here too, or it comes back untranslated as given.
std::string equity_band_legend(std::string_view label) {
    // Health areas (AS) counted by vaccination coverage (CV).
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> french{{
        {"Nber HA 0-49 VC", "Nbre AS CV 0-49"},
        {"Nber HA 50-79 VC", "Nbre AS CV 50-79"},
        {"Nber HA 80-100 VC", "Nbre AS CV 80-100"},
        {"Nber HA >100 VC", "Nbre AS CV >100"},
    }};
    for (const auto& [en, fr] : french)
        if (en == label) return i18n::T(en, fr);
    return std::string(label);
}

// Built once on the first call and kept until the program ends, so references and views into the
// groups stay valid for callers. The order here is the order callers iterate in. The fourth field
// is a French label, set only where one is needed.
const std::vector<VaccineGroup>& STOCK_CARD_GROUPS() {
    static const std::vector<VaccineGroup> groups{
        {"BCG", "B.C.G.", {"BCG"}},
        {"OPV", "OPV", {"OPV0", "OPV1", "OPV2", "OPV3"}},
        {"Penta", "Penta", {"Penta1", "Penta2", "Penta3"}},
        {"PCV", "PCV", {"PCV1", "PCV2", "PCV3"}},
        {"Rota", "Rota", {"Rota1", "Rota2", "Rota3"}},
        {"IPV", "IPV", {"IPV1", "IPV2"}},
        {"MR", "MR", {"MR1", "MR2"}},
        {"YF", "YF", {"YF"}, "Fi\u00e8vre jaune"},
        {"HepB0", "HepB0", {"HepB0"}},
        {"Td", "Td", {"Td1", "Td2", "Td3", "Td4", "Td5"}},
        {"HPV", "HPV", {"HPV_girls", "HPV_boys"}},
        {"Malaria", "Malaria Vaccine (VAP)", {"RTSS1", "RTSS2", "RTSS3", "RTSS4"}, "Vaccin antipaludique (VAP)"},
    };
    return groups;
}

namespace {

// Lookup for keys written in the code: a key with no group is a programming error, hence the throw
// and not an empty result.
const VaccineGroup& stock_card_group(std::string_view key) {
    for (const auto& group : STOCK_CARD_GROUPS())
        if (group.key == key) return group;
    throw std::logic_error("no stock card group " + std::string(key));
}

}  // namespace

// Pages are put together from the stock card groups by key. Renaming or removing a group used here
// makes the first call throw, and later calls too, since a static whose initialisation threw is
// tried again.
const std::vector<ManagementPage>& MANAGEMENT_PAGES() {
    static const std::vector<ManagementPage> pages{
        {"BCG, OPV and Penta",
         {stock_card_group("BCG"), stock_card_group("OPV"), stock_card_group("Penta")},
         "BCG, OPV et Penta"},
        {"MR, HPV and VAP",
         {stock_card_group("MR"), stock_card_group("HPV"), stock_card_group("Malaria")},
         "MR, HPV et VAP"},
    };
    return pages;
}

// An empty result means either an unknown key or a group without its own French label; callers
// cannot tell the two apart. With the present table only YF and Malaria give a name.
std::optional<std::string_view> french_vaccine_name(std::string_view key) {
    for (const auto& group : STOCK_CARD_GROUPS())
        if (group.key == key && !group.label_fr.empty()) return group.label_fr;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Cell rules

std::string label_of(std::string_view antigen) { return epi_vocabulary::label_of(antigen); }

// The to-validate test must come before the grading, so that such a figure gets neither a colour
// band nor a percentage.
std::string _graded(Value value, double /*objective*/) {
    if (!value) return dash();
    if (formatting::is_to_validate(value)) return formatting::to_validate_cell();
    return std::string(formatting::rag_standard(value)) + formatting::pct(value);
}

// Running total that stays absent until a first figure arrives, unlike plus, which starts from 0.
// Absent then absent gives absent; absent then 5 gives 5; 5 then absent stays 5. A recorded 0
// makes the total 0, and a NaN carries through to the total.
Value _acc(Value total, Value value) {
    if (!value) return total;
    if (!total) return 0.0 + *value;
    return *total + *value;
}

// The limit itself still passes: with a limit of 7, a rate of 7.0 is green and 7.1 is red.
std::string_view dropout_grade(double rate, double limit) {
    return rate <= limit ? formatting::GREEN : formatting::RED;
}

// An unknown name takes the limit of the first entry, so DROPOUTS must never be empty and its
// order matters.
double dropout_limit(std::string_view name) {
    for (const auto& rate : DROPOUTS)
        if (rate.name == name) return rate.limit;
    return DROPOUTS.front().limit;
}

// Share of the first dose's recipients who did not get the last one. First 50 and last 45 give 5 *
// 100 / 50 = 10.0; first 50 and last 60 give -20, which becomes a to-validate cell. A first dose
// of 0 is a dash, which also keeps the division defined.
std::string _dropout(Value first, Value last, double limit) {
    if (!first || !last || *first == 0) return dash();
    // Scaled before the division, so that 7 of 100 is exactly 7.0 and sits
    // at its limit, as the findings read it.
    const double rate = (*first - *last) * 100 / *first;
    // More later doses than first doses is no dropout rate, nor is one
    // built on a dose to validate.
    if (rate < 0 || std::isnan(rate)) return formatting::to_validate_cell();
    return std::string(dropout_grade(rate, limit)) + formatting::pct(rate, 1);
}

std::string penta_dropout_cell(Value first, Value last) { return _dropout(first, last, dropout_limit("SDOR")); }

// A count of 0 shows as a dash, not as 0%. 3 out of 40 gives 7.5 and is green; exactly 10 is still
// green, since red needs a share above 10. A NaN count or base passes the first test, because its
// comparisons are false, and is caught after the division.
std::string _zero_share(Value count, Value base) {
    if (!count || !base || *base == 0 || *count <= 0) return dash();
    const double share = *count / *base * 100;
    if (std::isnan(share)) return formatting::to_validate_cell();
    return std::string(share > 10 ? formatting::RED : formatting::GREEN) + formatting::pct(share, 1);
}

// False when either figure is absent or NaN, and when nothing was used. A true result therefore
// always rests on two real numbers.
bool given_above_used(Value used, Value given) { return used && *used != 0 && given && *given > *used; }

// Same guards as _zero_share, but graded against the SDOR limit and multiplied before dividing, as
// in _dropout, so a share that falls on the limit is compared without a rounding error from the
// division.
std::string _under_share(Value count, Value base) {
    if (!count || !base || *base == 0 || *count <= 0) return dash();
    const double share = *count * 100 / *base;
    if (std::isnan(share)) return formatting::to_validate_cell();
    return std::string(dropout_grade(share, dropout_limit("SDOR"))) + formatting::pct(share, 1);
}

// Share of the used doses that were not given: 200 used and 150 given make 50 / 200 * 100 = 25.
// Nothing used is a dash even when doses were given. NaN needs its own tests because
// given_above_used is false for it.
std::string _wastage(Value used, Value given) {
    if (!used || *used == 0 || !given) return dash();
    // More doses given than used is no wastage rate but a stock or a dose
    // count to check with the unit: the cell says so, on the band's red.
    if (given_above_used(used, given) || std::isnan(*used) || std::isnan(*given))
        return formatting::to_validate_cell();
    const double rate = (*used - *given) / *used * 100;
    // The same exact rounding as fnum, without its grouping: one text in
    // both languages.
    return std::string(formatting::rag_wastage(rate)) + base::format_fixed(rate, 0);
}

// Works on a copy, so the caller's month order is kept. Dropping NaN also matters for the sort,
// which needs values that can be ordered. With 40, 10, 30, 20 the middle pair is 20 and 30 and the
// result is 25; with no usable value it is absent.
Value _median(const std::vector<Value>& values) {
    std::vector<double> present;
    // A figure to validate is no month of the unit's usual level.
    for (const auto& v : values)
        if (v && !std::isnan(*v)) present.push_back(*v);
    if (present.empty()) return std::nullopt;
    std::sort(present.begin(), present.end());
    const std::size_t middle = present.size() / 2;
    if (present.size() % 2 == 1) return present[middle];
    return (present[middle - 1] + present[middle]) / 2;
}

// ---------------------------------------------------------------------------
// Monthly trend

Grid trend_grid(const std::vector<std::string>& units, const std::vector<std::string>& months,
                const std::vector<std::string>& month_labels, const UnitMonthValue& monthly_of) {
    // months and month_labels must run in parallel: the labels make the header, the months make
    // the cells, and nothing here checks that their lengths agree.
    Grid grid;
    grid.headers.push_back("HD");
    grid.headers.insert(grid.headers.end(), month_labels.begin(), month_labels.end());
    // A month no unit recorded totals absent, not 0: missing is never zero.
    std::vector<Value> totals(months.size());
    for (const auto& unit : units) {
        std::vector<Value> values;
        values.reserve(months.size());
        for (std::size_t m = 0; m < months.size(); ++m) {
            // Each figure is fetched once and kept, because the outlier test below needs the
            // unit's median over all its months before the first cell can be written.
            values.push_back(monthly_of(unit, months[m]));
            totals[m] = _acc(totals[m], values.back());
        }
        const Value middle = _median(values);
        std::vector<std::string> row{unit};
        for (const auto& value : values) {
            // A month turns red when it lies further from the unit's own median than OUTLIER_AWAY
            // times that median, above or below. With an absent or zero median no month is marked,
            // and a NaN figure is not marked either, as its comparison is false.
            if (!value) {
                row.push_back(dash());
            } else if (middle && *middle != 0 && std::fabs(*value - *middle) > *middle * OUTLIER_AWAY) {
                row.push_back(std::string(formatting::RED) + num(value));
            } else {
                row.push_back(num(value));
            }
        }
        grid.rows.push_back(std::move(row));
    }
    // The totals are plain figures: they are not tested for outliers.
    std::vector<std::string> total_row{std::string(TOTAL_ROW)};
    for (const auto& total : totals) total_row.push_back(num(total));
    grid.rows.push_back(std::move(total_row));
    return grid;
}

// ---------------------------------------------------------------------------
// Reporting completeness

Grid completeness_grid(const std::vector<std::string>& districts, const UnitValue& expected_of,
                       const UnitValue& received_of, const UnitValue& on_time_of, const UnitValue& promptitude_of,
                       const UnitValue& basis_of) {
    Grid grid;
    // basis_of may be empty. When it is set, the on-time column shows two figures, the reports on
    // time and the basis they are measured against, and the header changes with it.
    grid.headers = {"DISTRICT",       "EXPECTED REPORTS", "RECEIVED",      basis_of ? "ON TIME / EXPECTED" : "ON TIME",
                    "MISSING REPORTS", "% COMPLETENESS",  "% PROMPTITUDE"};
    double expected_total = 0, received_total = 0, on_time_total = 0, basis_total = 0;
    bool any_on_time = false;
    const auto ratio = [](Value on_time, Value basis) { return num(on_time) + " / " + num(basis); };
    // Needs both figures, since a gap cannot be told from one alone. More reports received than
    // expected counts as none missing: 12 expected and 14 received give 0, not -2.
    const auto missing = [](Value expected, Value received) -> Value {
        if (!expected || !received) return std::nullopt;
        return std::max(0.0, *expected - *received);
    };
    for (const auto& unit : districts) {
        const Value expected = expected_of(unit);
        const Value received = received_of(unit);
        const Value on_time = on_time_of(unit);
        const Value basis = basis_of ? basis_of(unit) : std::nullopt;
        expected_total = plus(expected_total, expected);
        received_total = plus(received_total, received);
        if (on_time) {
            any_on_time = true;
            on_time_total += *on_time;
        }
        // A basis counts whether or not its unit has an on-time figure.
        if (basis && *basis != 0) basis_total += *basis;
        std::string on_time_cell;
        Value promptitude;
        // The promptitude has three sources, in this order: on time over the basis when both
        // exist, then the rate promptitude_of supplies, then on time over the reports expected. A
        // unit without an on-time figure takes the second or third path even when a basis is in
        // use.
        if (on_time && basis_of) {
            on_time_cell = ratio(on_time, basis);
            promptitude = formatting::coverage(on_time, basis);
        } else {
            on_time_cell = num(on_time);
            promptitude = promptitude_of ? promptitude_of(unit) : formatting::coverage(on_time, expected);
        }
        grid.rows.push_back({unit, num(expected), num(received), on_time_cell, num(missing(expected, received)),
                             formatting::rate_cell(formatting::coverage(received, expected), 0),
                             formatting::rate_cell(promptitude, 0)});
    }
    // The total stays a dash unless at least one unit gave an on-time figure, so that a column
    // nobody filled does not read as 0 reports on time.
    std::string on_time_cell = dash();
    std::string promptitude_cell = dash();
    if (any_on_time) {
        Value promptitude;
        // The total rate is worked out again from the sums and does not use promptitude_of,
        // because rates of single units cannot be added.
        if (basis_of) {
            // A basis that sums to 0 is passed on as absent, so the ratio does not show it as a
            // counted 0.
            on_time_cell = ratio(on_time_total, basis_total == 0 ? Value() : Value(basis_total));
            promptitude = formatting::coverage(on_time_total, basis_total);
        } else {
            on_time_cell = num(on_time_total);
            promptitude = formatting::coverage(on_time_total, expected_total);
        }
        promptitude_cell = formatting::rate_cell(promptitude, 0);
    }
    // Missing reports come from the two sums, not from adding the rows. With 10 expected each,
    // units that received 12 and 5 show 0 and 5 missing, while the total shows 20 - 17 = 3.
    grid.rows.push_back({std::string(TOTAL_ROW), num(expected_total), num(received_total), on_time_cell,
                         num(std::max(0.0, expected_total - received_total)),
                         formatting::rate_cell(formatting::coverage(received_total, expected_total), 0),
                         promptitude_cell});
    return grid;
}

Grid variable_completeness_grid(const std::vector<std::string>& units, const std::vector<std::string>& months,
                                const std::vector<std::string>& month_labels, const UnitMonthCount& filled_of,
                                const UnitMonthCount& reporting_of, ShareCell cell) {
    Grid grid;
    grid.headers.push_back("HD");
    grid.headers.insert(grid.headers.end(), month_labels.begin(), month_labels.end());
    std::vector<double> filled_total(months.size(), 0.0), seen_total(months.size(), 0.0);
    // The test on seen guards the division: a month in which nothing was reported is a dash, and
    // cell is called only with a share that has a base.
    const auto share = [cell](double filled, double seen) {
        return seen != 0 ? cell(filled / seen * 100, 0) : dash();
    };
    for (const auto& unit : units) {
        std::vector<std::string> row{unit};
        for (std::size_t m = 0; m < months.size(); ++m) {
            const double filled = filled_of(unit, months[m]);
            const double seen = reporting_of(unit, months[m]);
            filled_total[m] += filled;
            seen_total[m] += seen;
            row.push_back(share(filled, seen));
        }
        grid.rows.push_back(std::move(row));
    }
    std::vector<std::string> total_row{std::string(TOTAL_ROW)};
    // The total is the share of the sums, not the mean of the rows. Units with 5 of 10 and 90 of
    // 90 give 95 of 100, so 95%, where the mean of 50% and 100% would be 75%.
    for (std::size_t m = 0; m < months.size(); ++m) total_row.push_back(share(filled_total[m], seen_total[m]));
    grid.rows.push_back(std::move(total_row));
    return grid;
}

// ---------------------------------------------------------------------------
// Sessions and health talks

namespace {

// Keeps a figure that was never recorded (absent) apart from one recorded as 0.
Value field(const base::OrderedMap<double>& figures, std::string_view name) {
    const double* v = figures.find(name);
    return v ? Value(*v) : std::nullopt;
}

// A strategy's talks: those held, or the figure under no known option when
// none are recorded as held.
Value talks(const base::OrderedMap<double>& figures) {
    // The two figures are alternatives and are never added: 5 held with a total of 12 gives 5,
    // while 0 or nothing held with a total of 12 gives 12.
    const Value done = field(figures, "done");
    return done && *done != 0 ? done : field(figures, "total");
}

}  // namespace

Grid sessions_grid(const std::vector<std::string>& districts, const ActivityOf& activity_of) {
    Grid grid;
    grid.headers = {"District",         "Fixed planned", "Fixed held",   "Fixed rate",
                    "Outreach planned", "Outreach held", "Outreach rate"};
    // Same order as v below: fixed planned, fixed held, outreach planned, outreach held. The sums
    // start at 0, so a column with no figures totals 0 and not absent.
    std::array<double, 4> totals{};
    const auto rate = [](Value held, Value planned) {
        return formatting::rate_cell(formatting::coverage(held, planned));
    };
    for (const auto& unit : districts) {
        const auto fixed = activity_of(unit, "sessions_fixed");
        const auto outreach = activity_of(unit, "sessions_outreach");
        const std::array<Value, 4> v{field(fixed, "planned"), field(fixed, "done"), field(outreach, "planned"),
                                     field(outreach, "done")};
        for (std::size_t i = 0; i < v.size(); ++i) totals[i] = plus(totals[i], v[i]);
        // rate takes held before planned, while the cells show planned first, hence the swapped
        // indices.
        grid.rows.push_back({unit, num(v[0]), num(v[1]), rate(v[1], v[0]), num(v[2]), num(v[3]), rate(v[3], v[2])});
    }
    grid.rows.push_back({std::string(TOTAL_ROW), num(totals[0]), num(totals[1]), rate(totals[1], totals[0]),
                         num(totals[2]), num(totals[3]), rate(totals[3], totals[2])});
    return grid;
}

Grid talks_grid(const std::vector<std::string>& districts, const ActivityOf& activity_of) {
    Grid grid;
    grid.headers = {"District",          "Talks in fixed sessions",      "People sensitised (fixed)",
                    "Talks in outreach", "People sensitised (outreach)", "Total talks"};
    std::array<double, 4> totals{};
    for (const auto& unit : districts) {
        const auto fixed = activity_of(unit, "talks_fixed");
        const auto outreach = activity_of(unit, "talks_outreach");
        // People sensitised are another quantity: never counted as talks.
        const std::array<Value, 4> v{talks(fixed), field(fixed, "reached"), talks(outreach),
                                     field(outreach, "reached")};
        for (std::size_t i = 0; i < v.size(); ++i) totals[i] = plus(totals[i], v[i]);
        // Absent only if both strategies are absent; 3 fixed talks and no outreach figure give 3.
        const Value all = v[0] || v[2] ? Value(plus(plus(0, v[0]), v[2])) : std::nullopt;
        grid.rows.push_back({unit, num(v[0]), num(v[1]), num(v[2]), num(v[3]), num(all)});
    }
    // The overall total adds positions 0 and 2 only; positions 1 and 3 are people reached.
    grid.rows.push_back({std::string(TOTAL_ROW), num(totals[0]), num(totals[1]), num(totals[2]), num(totals[3]),
                         num(totals[0] + totals[2])});
    return grid;
}

// ---------------------------------------------------------------------------
// District coverage and malaria vaccine

Grid district_coverage_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                            const UnitAntigenValue& target_of, std::string_view total_label,
                            const ScopeTotal* scope) {
    Grid grid;
    grid.headers.push_back("HAs");
    // The objectives go in as the first row of the body, with an empty first cell under the area
    // header. Code reading the grid must not take rows[0] for a health area.
    std::vector<std::string> objectives{std::string()};
    for (const auto& c : DISTRICT_COVERAGE) {
        grid.headers.emplace_back(c.header);
        objectives.push_back(c.objective ? std::to_string(*c.objective) : std::string());
    }
    grid.rows.push_back(std::move(objectives));
    std::array<Value, DISTRICT_COVERAGE.size()> doses_total{}, target_total{};
    const auto cell = [](Value doses, Value target, const Column& c) {
        const Value cov = formatting::coverage(doses, target);
        return cov ? _graded(cov, c.objective.value_or(90)) : dash();
    };
    for (const auto& unit : areas) {
        std::vector<std::string> row{unit};
        // Headers, objectives, cells and both total arrays all follow the order of
        // DISTRICT_COVERAGE, so a column added there appears in each of them.
        for (std::size_t i = 0; i < DISTRICT_COVERAGE.size(); ++i) {
            const Column& c = DISTRICT_COVERAGE[i];
            const Value doses = value_of(unit, std::string(c.key));
            const auto field_name = targets::denominator_name(c.key);
            // An antigen with no denominator name has no target, so its coverage has nothing to be
            // measured against.
            const Value target = field_name ? target_of(unit, std::string(*field_name)) : std::nullopt;
            // Doses and targets are summed separately, and _acc keeps a column absent when no area
            // has a figure for it.
            doses_total[i] = _acc(doses_total[i], doses);
            target_total[i] = _acc(target_total[i], target);
            row.push_back(cell(doses, target, c));
        }
        grid.rows.push_back(std::move(row));
    }
    std::vector<std::string> total_row{std::string(total_label)};
    for (std::size_t i = 0; i < DISTRICT_COVERAGE.size(); ++i) {
        const Column& c = DISTRICT_COVERAGE[i];
        // With a scope, the total row uses the scope's own doses and targets in place of the sums
        // over the areas. Without one, it is the summed doses over the summed targets, not a mean
        // of the areas' percentages.
        if (scope) {
            const auto field_name = targets::denominator_name(c.key);
            const Value target = field_name ? scope->target(std::string(*field_name)) : std::nullopt;
            total_row.push_back(cell(scope->doses(std::string(c.key)), target, c));
        } else {
            total_row.push_back(cell(doses_total[i], target_total[i], c));
        }
    }
    grid.rows.push_back(std::move(total_row));
    return grid;
}

namespace {

// The order sets the VAP1 to VAP4 columns, and the deck's dropout reads the first and last
// positions.
constexpr std::array<std::string_view, 4> MALARIA_DOSES{"RTSS1", "RTSS2", "RTSS3", "RTSS4"};

// The two malaria grids: one rule, the deck with whole-number shares and
// the first-to-fourth dose dropout.
Grid malaria_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                  const UnitValue& yearly_target_of, std::string_view total_label, bool deck,
                  const std::optional<Value>& total_target) {
    Grid grid;
    grid.headers = {"HEALTH AREA", "YEARLY TARGET", "VAP1",   "VAP2",   "VAP3",
                    "VAP4",        "VAP1 %",        "VAP2 %", "VAP3 %", "VAP4 %"};
    if (deck) grid.headers.push_back("DOR VAP1-VAP4");
    // Shared by the area rows and the total row, so both follow the same rules and the total's
    // shares come from its own doses and target. The cells must match the header order: name,
    // target, four counts, four shares, then the dropout on the deck only.
    const auto row_of = [&](std::string name, Value target, const std::array<Value, 4>& doses) {
        std::vector<std::string> row{std::move(name), num(target, 0)};
        for (const auto& d : doses) row.push_back(num(d));
        for (const auto& d : doses)
            row.push_back(deck ? formatting::standard_cell(formatting::coverage(d, target), 0)
                               : formatting::coverage_cell(d, target));
        if (deck) row.push_back(formatting::dropout_cell(doses[0], doses[3], 0));
        return row;
    };
    Value target_total;
    std::array<Value, 4> doses_total{};
    for (const auto& unit : areas) {
        const Value target = yearly_target_of(unit);
        target_total = _acc(target_total, target);
        std::array<Value, 4> doses{};
        for (std::size_t i = 0; i < MALARIA_DOSES.size(); ++i) {
            doses[i] = value_of(unit, std::string(MALARIA_DOSES[i]));
            doses_total[i] = _acc(doses_total[i], doses[i]);
        }
        grid.rows.push_back(row_of(unit, target, doses));
    }
    // total_target has three states: not given, so the areas' targets are summed; given but
    // absent, so the total row has no target; or given with a figure, which replaces the sum. The
    // inner absent value must therefore not be flattened into the outer one.
    grid.rows.push_back(row_of(std::string(total_label), total_target ? *total_target : target_total, doses_total));
    return grid;
}

}  // namespace

// Ten columns, with shares made by coverage_cell and no dropout.
Grid district_malaria_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                           const UnitValue& yearly_target_of, std::string_view total_label,
                           std::optional<Value> total_target) {
    return malaria_grid(areas, value_of, yearly_target_of, total_label, false, total_target);
}

// Eleven columns: the same figures, with shares made by standard_cell and the dropout at the end.
Grid malaria_deck_grid(const std::vector<std::string>& areas, const UnitAntigenValue& value_of,
                       const UnitValue& yearly_target_of, std::string_view total_label,
                       std::optional<Value> total_target) {
    return malaria_grid(areas, value_of, yearly_target_of, total_label, true, total_target);
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
