// The review evaluation driver: one Dataset in, one Review out. Reads the
// dataset only; every record of the review is built here.
#include <algorithm>

#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

namespace {

const data::MonthCells EMPTY_MONTHS;
const std::map<std::string, data::RateCell> EMPTY_RATES;
const std::map<std::string, data::LineFields> EMPTY_FILLED;
const LineMap EMPTY_CELL;

// Returns a reference to the stored entry or to the fallback itself, never a copy, so the fallback
// must outlive the result; a temporary passed here would dangle.
template <class Map>
const auto& entry_or(const Map& map, const std::string& key, const typename Map::mapped_type& fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

// A month with no cell reads as a cell holding no line, so it adds blanks, not zeros, to what is
// built from it.
const LineMap& cell_of(const data::MonthCells& cells, const std::string& month) {
    auto it = cells.find(month);
    return it == cells.end() ? EMPTY_CELL : it->second;
}

std::vector<std::string> held_only(const std::vector<std::string>& months, const std::set<std::string>& held) {
    std::vector<std::string> out;
    for (const auto& m : months)
        if (held.count(m)) out.push_back(m);
    return out;
}

}  // namespace

// The steps depend on their order: the scope's line set comes before the facility loop, whose
// checks need it, and the totals, recurring problems and areas read the finished units. Units keep
// the dataset's order, which the later lookups by position rely on.
Review evaluate(const data::Dataset& dataset) {
    Review r;
    r.scope = dataset.scope;
    r.period = dataset.period;
    // 1. Period and scope line set.
    r.months = dataset.months;
    // Built from all facilities before any is judged, so that required lines and checks can tell a
    // line this facility left blank from one that nobody in the scope stored.
    const Present present = present_in(dataset.values, r.months);
    r.present = present_keys(present);
    // 2. Completeness inputs.
    const data::MonthFields* month_fields = dataset.month_fields.empty() ? nullptr : &dataset.month_fields;
    // The plans below point into these two lists, so they must stay alive and unchanged until the
    // facility loop ends.
    const auto [clinical_columns, logistics_columns] = completeness_columns(dataset);
    const bool several = r.months.size() > 1;
    // The plans keep the addresses of the sets this returns, so it has to outlive them. Its memo
    // is an unordered_map, whose elements keep their address when it grows.
    ExpectedFields expected(month_fields);
    const std::size_t n = r.months.size();

    // The fields each column expects in each month, worked out once (the
    // same for every facility). A logistics column is scored on its main
    // fields only.
    struct ColumnPlan {
        const ColumnFields* main = nullptr;
        const ColumnFields* rma = nullptr;
        std::vector<const FieldSet*> main_expected, rma_expected;  // by month position
    };
    auto plan = [&](const ColumnEntry& c, bool with_rma) {
        ColumnPlan p;
        // A column the store cannot fill gives a plan with a null main, which share_of turns into
        // an absent share and not into 0.
        if (!c) return p;
        p.main = &c->main;
        for (const auto& m : r.months) p.main_expected.push_back(&expected.of(c->main, m));
        if (with_rma && c->rma) {
            p.rma = &*c->rma;
            for (const auto& m : r.months) p.rma_expected.push_back(&expected.of(*c->rma, m));
        }
        return p;
    };
    std::vector<ColumnPlan> clinical_plans, logistics_plans;
    // The loop variable must be a reference: plan() keeps the address of the column's fields, and
    // a copy would be gone after its turn.
    for (const auto& c : clinical_columns) clinical_plans.push_back(plan(c, true));
    for (const auto& c : logistics_columns) logistics_plans.push_back(plan(c, false));

    // One facility's share of a column over the review's months and, when
    // asked, in each month: the counts of each month are taken once. Over
    // months, a column with an RMA alternative averages the better of the
    // two month by month; one without adds up the fields.
    std::vector<double> per_month(n);
    // With `months` set, this also leaves the monthly shares in per_month, which the next such
    // call overwrites, so the caller copies them out first. For a null main it returns before
    // touching per_month.
    auto share_of = [&](const std::vector<const data::LineFields*>& filled, const ColumnPlan& p, bool months) -> Number {
        if (!p.main) return std::nullopt;
        if (!p.rma) {
            // Fields are pooled, so a month expecting more fields weighs more: 2 of 4 and then 9
            // of 10 give 11/14, about 0.79, where the mean of the two shares would be 0.70. If no
            // field is expected at all the share is 0.
            FillCount total;
            for (std::size_t i = 0; i < n; ++i) {
                const FillCount c = fill_count(filled[i], *p.main, *p.main_expected[i]);
                total.want += c.want;
                total.got += c.got;
                if (months) per_month[i] = c.share();
            }
            return total.share();
        }
        // Avoids 0/0 below, and matches the 0 that the pooled branch gives for a period without
        // months.
        if (n == 0) return 0.0;
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // The choice is made anew for each month: main 0.5 against RMA 0.8, then main 1.0
            // against RMA 0, count as 0.8 and 1.0, a share of 0.9. Months weigh the same here,
            // however many fields they expect.
            const double best = std::max(fill_count(filled[i], *p.main, *p.main_expected[i]).share(),
                                         fill_count(filled[i], *p.rma, *p.rma_expected[i]).share());
            sum += best;
            if (months) per_month[i] = best;
        }
        return sum / static_cast<double>(n);
    };
    std::vector<const data::LineFields*> filled_months(n);

    std::vector<int> whole_ids;
    for (auto key : WHOLE_LINES) whole_ids.push_back(lines::key_id(key));
    // Runs parallel to whole_ids and WHOLE_LINES, and adds up over all facilities.
    std::vector<int> rebuilt(whole_ids.size(), 0);
    const int confirmed_ids[] = {lines::key_id("simple_confirmed"), lines::key_id("severe_confirmed")};

    // 3. Facility loop.
    for (const auto& unit : dataset.units) {
        const auto& monthly = entry_or(dataset.values, unit.id, EMPTY_MONTHS);
        const auto& monthly_u5 = entry_or(dataset.u5, unit.id, EMPTY_MONTHS);
        const auto& rates = entry_or(dataset.rates, unit.id, EMPTY_RATES);
        // Lines held in either the totals or the u5 cells, so that both period maps are built from
        // one list of ids.
        std::bitset<KEY_COUNT> known_bits;
        for (const auto& m : r.months) {
            known_bits |= cell_of(monthly, m).held();
            known_bits |= cell_of(monthly_u5, m).held();
        }
        std::vector<int> known;
        for (std::size_t i = 0; i < KEY_COUNT; ++i)
            if (known_bits[i]) known.push_back(static_cast<int>(i));
        UnitResult u;
        u.id = unit.id;
        u.name = unit.name;
        u.district = unit.district;
        u.values = period_map(monthly, r.months, known);
        u.u5 = period_map(monthly_u5, r.months, known);
        // A combined line the facility filled in some months only: the
        // other months count their parts (a facility-month never both).
        for (std::size_t k = 0; k < whole_ids.size(); ++k) {
            const int id = whole_ids[k];
            const Number figure = whole_months(monthly, r.months, id, &rebuilt[k]);
            // With 10 on the line in one month, and a second month blank but with parts 3 and 4,
            // period_map gives 10 and this replaces it with 17. A facility that never filled the
            // line keeps it blank here, so it can still be listed as blank, though its months read
            // from parts are counted in `rebuilt`. This must precede the status, blank lines and
            // checks, which read these values.
            if (u.values.has(id)) u.values.set(id, figure);
            // No counter is passed, so a month read from its parts is counted once, for the totals
            // only.
            if (u.u5.has(id)) u.u5.set(id, whole_months(monthly_u5, r.months, id));
        }
        for (const int id : confirmed_ids) add_beside_parts(monthly, r.months, id, r.beside_parts[std::string(lines::key_name(id))]);
        std::tie(u.expected, u.actual, u.on_time) = rate_sums(rates, r.months);
        u.status = report_status(u.expected, u.actual, u.values);
        // Under any other status `required` stays empty, so no line is listed as blank and the
        // priority gets a blank count of 0.
        if (u.status == "reported" || u.status == "unreceived") u.required = required_keys(u.values, present);
        for (const auto& k : u.required)
            if (!u.values.has(k)) u.blank.push_back(k);
        int impossible = 0, gaps = 0;
        u.checks.reserve(CHECKS().size());
        for (const auto& check : CHECKS()) {
            // Pushed in catalogue order, because results are looked up by their position in
            // CHECKS.
            u.checks.push_back(run_check(check, u.values, u.u5, &present));
            const auto& c = u.checks.back();
            // Results marked as repeats are left out of both counts, so one problem seen by two
            // checks does not weigh twice in the priority.
            if (c.impossible()) ++impossible;
            if (c.counted() && c.status == "gap") ++gaps;
        }
        std::tie(u.priority, u.issues) = priority_of(u.status, impossible, gaps, static_cast<int>(u.blank.size()));
        const auto& filled = entry_or(dataset.filled, unit.id, EMPTY_FILLED);
        for (std::size_t i = 0; i < n; ++i) {
            auto it = filled.find(r.months[i]);
            // Each slot is rewritten for each facility, so nothing carries over from the one
            // before; null means that nothing was filled that month.
            filled_months[i] = it == filled.end() ? nullptr : &it->second;
        }
        // 4. The months of a longer period, by position.
        if (several) {
            u.by_month.reserve(n);
            u.month_status.reserve(n);
            // Cells start absent, and stay so for a column without a plan.
            u.month_clinical.assign(n, std::vector<Number>(clinical_plans.size()));
            u.month_logistics.assign(n, std::vector<Number>(logistics_plans.size()));
        }
        u.clinical.reserve(clinical_plans.size());
        for (std::size_t k = 0; k < clinical_plans.size(); ++k) {
            u.clinical.push_back(share_of(filled_months, clinical_plans[k], several));
            // Without the test on main, per_month would still hold the shares of an earlier
            // column, and they would be stored under this one.
            if (several && clinical_plans[k].main)
                for (std::size_t i = 0; i < n; ++i) u.month_clinical[i][k] = per_month[i];
        }
        u.logistics.reserve(logistics_plans.size());
        for (std::size_t k = 0; k < logistics_plans.size(); ++k) {
            u.logistics.push_back(share_of(filled_months, logistics_plans[k], several));
            if (several && logistics_plans[k].main)
                for (std::size_t i = 0; i < n; ++i) u.month_logistics[i][k] = per_month[i];
        }
        if (several)
            for (const auto& m : r.months) {
                const std::vector<std::string> one{m};
                const LineMap& cell = cell_of(monthly, m);
                const LineMap& cell_u5 = cell_of(monthly_u5, m);
                auto [me, ma, mo] = rate_sums(rates, one);
                (void)mo;
                u.month_status.push_back(report_status(me, ma, cell));
                CheckResults checks;
                checks.reserve(CHECKS().size());
                // Uses the whole period's line set, not the month's own: a line stored in only one
                // month of the period still counts as present when the other months are checked.
                for (const auto& check : CHECKS()) checks.push_back(run_check(check, cell, cell_u5, &present));
                u.by_month.push_back(std::move(checks));
            }
        r.units.push_back(std::move(u));
    }

    // 5. Scope totals over the lines of present.
    for (std::size_t i = 0; i < KEY_COUNT; ++i) {
        // A line outside the set gets no total and keeps a facility count of 0.
        if (!present[i]) continue;
        const int id = static_cast<int>(i);
        const std::string_view key = lines::key_name(id);
        r.totals.set(id, sum_key(r.units, key));
        r.u5_totals.set(id, sum_key(r.units, key, "u5"));
        int with = 0;
        for (const auto& u : r.units)
            if (u.values.has(id)) ++with;
        r.with_line[i] = with;
    }

    // Only counts above 0 are entered, so a missing key means that no month was read from parts.
    for (std::size_t k = 0; k < whole_ids.size(); ++k)
        if (rebuilt[k] > 0) r.rebuilt[std::string(WHOLE_LINES[k])] = rebuilt[k];

    // 6. Look-back windows, each narrowed to the months the store holds.
    const std::set<std::string> held(dataset.held_months.begin(), dataset.held_months.end());
    std::vector<std::string> look_back = dataset.previous_window;
    // The single previous month serves only when no window is given.
    if (look_back.empty() && dataset.previous) look_back = {*dataset.previous};
    r.previous_months = held_only(look_back, held);
    r.trailing_months = held_only(dataset.trailing, held);
    // For a one-month period: the held trailing months less the month under review. Trailing
    // January to March with March reviewed leaves January and February.
    for (const auto& m : dataset.trailing)
        if (held.count(m) && std::find(r.months.begin(), r.months.end(), m) == r.months.end())
            r.earlier_months.push_back(m);
    // Replaces what the loop above gathered, so it has to come after it.
    if (several) r.earlier_months = r.previous_months;

    // 7. Scorecard rows, one per facility in facility order.
    auto rows_for = [&](const std::vector<std::string>& window) {
        std::vector<ScoreRow> rows;
        // No window gives no rows, not rows of blanks; step 8 then passes a null row for that
        // window.
        if (window.empty()) return rows;
        // No facility is skipped, even one without data, since a gap would shift the rows against
        // r.units.
        for (const auto& unit : dataset.units) {
            rows.push_back(score_unit(unit.name, unit.district, entry_or(dataset.values, unit.id, EMPTY_MONTHS),
                                      entry_or(dataset.rates, unit.id, EMPTY_RATES), window));
            rows.back().id = unit.id;
        }
        return rows;
    };
    r.previous_rows = rows_for(r.previous_months);
    r.trailing_rows = rows_for(r.trailing_months);
    r.earlier_rows = rows_for(r.earlier_months);
    r.period_rows = rows_for(r.months);

    // 8. Recurring problems. Each facility is judged on its own rows, taken
    // by position (rows_for makes one row per facility in units order), so
    // two facilities of one name keep their own histories.
    for (std::size_t i = 0; i < r.units.size(); ++i) {
        const ScoreRow* earlier = i < r.earlier_rows.size() ? &r.earlier_rows[i] : nullptr;
        const ScoreRow* previous = i < r.previous_rows.size() ? &r.previous_rows[i] : nullptr;
        auto f = flags(r.units[i], earlier, previous);
        // Only facilities with at least one flag are listed, and the id is kept so that namesakes
        // can be told apart.
        if (!f.empty()) r.persistent.push_back(Persistent{r.units[i].name, r.units[i].district, std::move(f), r.units[i].id});
    }

    // 9. Assembly.
    r.elements = dataset.elements;
    r.unused = dataset.unused;
    r.logistics = dataset.logistics;
    r.consultation_sources = dataset.consultation_sources;
    r.held_months = dataset.held_months;
    // Same positions as UnitResult::clinical: false marks a column whose share is absent for all
    // facilities because the store cannot fill it.
    for (const auto& c : clinical_columns) r.clinical_stored.push_back(c.has_value());
    for (const auto& c : logistics_columns) r.logistics_stored.push_back(c.has_value());
    r.areas = area_rows(dataset, r.units);
    r.population_source = dataset.population_source;
    r.population_year = dataset.population_year;
    return r;
}

}  // namespace corvane::products::malaria::engine
