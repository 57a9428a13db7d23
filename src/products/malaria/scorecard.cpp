// Surveillance scorecard rows: each indicator keeps its numerator and
// denominator apart, so a district row adds its facilities' parts and
// divides afterwards, never averaging percentages. Inside one side the
// stored parts are added; a month in which either side is blank is left out
// of that indicator entirely. The figures of the combined case lines and
// their parts, month by month, are here too.
#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

namespace {

// A month missing from the map reads as this empty cell, so callers need no separate case for it:
// every get() on it gives none.
const LineMap EMPTY_CELL;
const data::RateCell EMPTY_RATE;

// The reference points into `monthly` or to EMPTY_CELL, so it is good only while the map lives and
// keeps that entry.
const LineMap& cell_of(const data::MonthCells& monthly, const std::string& month) {
    auto it = monthly.find(month);
    return it == monthly.end() ? EMPTY_CELL : it->second;
}

}  // namespace

// Adds the numbers held among `keys` and skips the blanks: 4, blank and 0 give 4, and a lone
// stored zero gives 0. The result is absent only when no key holds a number, which is how
// month_sums tells an unreported side from a zero one.
Number parts(const LineMap& cell, const std::vector<int>& keys) {
    bool found = false;
    double sum = 0;
    for (int id : keys)
        if (auto v = cell.get(id)) {
            sum += *v;
            found = true;
        }
    if (!found) return std::nullopt;
    return sum;
}

namespace {

// The sums over the months in which both sides of an indicator have a
// value; absent when no month has both.
template <class Num, class Den>
std::pair<Number, Number> month_sums(const data::MonthCells& monthly, const std::vector<std::string>& months,
                                     Num num_of, Den den_of) {
    double num = 0, den = 0;
    bool used = false;
    for (const auto& m : months) {
        const LineMap& cell = cell_of(monthly, m);
        Number top = num_of(cell), bottom = den_of(cell);
        // Both sums must cover the same months. With 12 of 40, blank of 30 and 3 of 10, the result
        // is 15 of 50; keeping the blank month's 30 would give 15 of 80. A zero denominator is
        // still a value and passes, as nothing is divided here.
        if (!top || !bottom) continue;
        num += *top;
        den += *bottom;
        used = true;
    }
    // The flag is kept apart from the sums because months of 0 over 0 are a known result, not an
    // absent one.
    if (!used) return {std::nullopt, std::nullopt};
    return {num, den};
}

}  // namespace

// Each side is a list of line ids added by parts(), so a side counts as known in a month once one
// of its ids holds a number.
std::pair<Number, Number> indicator(const data::MonthCells& monthly, const std::vector<std::string>& months,
                                    const std::vector<int>& num_ids, const std::vector<int>& den_ids) {
    return month_sums(monthly, months, [&](const LineMap& cell) { return parts(cell, num_ids); },
                      [&](const LineMap& cell) { return parts(cell, den_ids); });
}

// For sides worked out by a function of the whole cell, such as confirmed_of, instead of a plain
// list of ids.
std::pair<Number, Number> indicator(const data::MonthCells& monthly, const std::vector<std::string>& months,
                                    Figure num_of, Figure den_of) {
    return month_sums(monthly, months, num_of, den_of);
}

std::pair<Number, Number> positivity_parts(const data::MonthCells& monthly, const std::vector<std::string>& months) {
    return indicator(monthly, months, confirmed_of, tested_of);
}

// confirmed_of includes the severe line, so the numerator is a share of its own denominator.
std::pair<Number, Number> severe_parts(const data::MonthCells& monthly, const std::vector<std::string>& months) {
    return indicator(monthly, months, severe_of, confirmed_of);
}

// ---- one figure per quantity --------------------------------------------------

Number whole(const LineMap& values, int id) { return value_of(values, id).first; }

// Adds value_of's figure for each month and stays absent when no month has one. `rebuilt` may be
// null; otherwise it rises by one for each month whose figure came from parts. It is never reset
// here, so a caller can count over several calls.
Number whole_months(const data::MonthCells& monthly, const std::vector<std::string>& months, int id, int* rebuilt) {
    Number sum;
    for (const auto& m : months) {
        const auto [v, from_parts] = value_of(cell_of(monthly, m), id);
        if (!v) continue;
        sum = sum.value_or(0) + *v;
        if (from_parts && rebuilt) ++*rebuilt;
    }
    return sum;
}

// Compares a line with the sum of its parts, month by month, and adds to what `into` already
// holds. A line of 10 beside parts of 7 puts 3 into `excess`, and the difference is signed. A line
// of 5 with no part stored goes to `line_only` instead, so missing parts are not read as zero.
void add_beside_parts(const data::MonthCells& monthly, const std::vector<std::string>& months, int id,
                      BesideParts& into) {
    for (const auto& m : months) {
        const LineMap& cell = cell_of(monthly, m);
        const Number line = cell.get(id);
        if (!line) continue;
        if (const Number sum = parts(cell, parts_of(id))) into.excess += *line - *sum;
        else into.line_only += *line;
    }
}

namespace {
// An absent side is neutral, so the sum is absent only when both sides are; treating absent as
// zero would turn "not reported" into a reported 0.
Number plus(Number a, Number b) {
    if (!a) return b;
    if (!b) return a;
    return *a + *b;
}
}  // namespace

// One known line is enough: simple 20 with severe blank gives 20. The ids are looked up once, on
// the first call, because this runs for every month and unit.
Number confirmed_of(const LineMap& values) {
    static const int simple = lines::key_id("simple_confirmed"), severe = lines::key_id("severe_confirmed");
    return plus(whole(values, simple), whole(values, severe));
}

Number tested_of(const LineMap& values) {
    static const int id = lines::key_id("tested_combined");
    return whole(values, id);
}

Number severe_of(const LineMap& values) {
    static const int id = lines::key_id("severe_confirmed");
    return whole(values, id);
}

// Takes each unit's figure through whole(), that is through value_of, whereas sum_key reads only
// the number held for the line itself.
Number whole_total(const std::vector<UnitResult>& units, std::string_view key) {
    const int id = lines::key_id(key);
    Number sum;
    for (const auto& u : units) sum = plus(sum, whole(u.values, id));
    return sum;
}

Number confirmed_total(const std::vector<UnitResult>& units) {
    Number sum;
    for (const auto& u : units) sum = plus(sum, confirmed_of(u.values));
    return sum;
}

// Expected, actual and on-time reports summed over the same months. A month counts only with both
// expected and actual known and expected above zero. Expected 4 and 4, actual 4 and 3, on time 3
// and unknown give 8, 7 and absent.
std::tuple<Number, Number, Number> rate_sums(const std::map<std::string, data::RateCell>& rates,
                                             const std::vector<std::string>& months) {
    double expected = 0, actual = 0, on_time = 0;
    bool any = false, on_time_known = true;
    for (const auto& m : months) {
        auto it = rates.find(m);
        const data::RateCell& cell = it == rates.end() ? EMPTY_RATE : it->second;
        if (!cell.expected || !cell.actual) continue;
        if (*cell.expected <= 0) continue;
        expected += *cell.expected;
        actual += *cell.actual;
        // One counted month without an on-time figure makes the whole on-time sum absent, since a
        // partial sum set against the full expected count would read too low.
        if (cell.on_time) on_time += *cell.on_time;
        else on_time_known = false;
        any = true;
    }
    if (!any) return {std::nullopt, std::nullopt, std::nullopt};
    return {expected, actual, on_time_known ? Number(on_time) : std::nullopt};
}

// Reads only the numbers stored for the line itself; whole_months is the one that accepts figures
// rebuilt from parts.
Number sum_months(const data::MonthCells& monthly, const std::vector<std::string>& months, int id) {
    bool found = false;
    double sum = 0;
    for (const auto& m : months)
        if (auto v = cell_of(monthly, m).get(id)) {
            sum += *v;
            found = true;
        }
    if (!found) return std::nullopt;
    return sum;
}

LineMap period_map(const data::MonthCells& monthly, const std::vector<std::string>& months, const std::vector<int>& keys) {
    // Each month's cell is found once; the keys are summed month by month
    // in month order, as sum_months adds them.
    std::vector<const LineMap*> cells;
    // The addresses stay good because `monthly` is not changed during the call and EMPTY_CELL
    // lasts for the program.
    for (const auto& m : months) cells.push_back(&cell_of(monthly, m));
    LineMap out;
    for (int id : keys) {
        bool found = false;
        double sum = 0;
        for (const LineMap* cell : cells)
            if (auto v = cell->get(id)) {
                sum += *v;
                found = true;
            }
        // A key without any number is still set, so it is held without one: contains() is true and
        // get() gives none. Every requested key is therefore in the result.
        out.set(id, found ? Number(sum) : std::nullopt);
    }
    return out;
}

ScoreRow score_unit(std::string name, std::optional<std::string> district, const data::MonthCells& monthly,
                    const std::map<std::string, data::RateCell>& rates, const std::vector<std::string>& months) {
    static const std::vector<int> malaria_deaths{lines::key_id("malaria_deaths")};
    static const std::vector<int> deaths_all{lines::key_id("deaths_all")};
    static const Figure consultations = [](const LineMap& cell) { return cell.get(lines::CONSULTATIONS); };
    ScoreRow row;
    row.name = std::move(name);
    row.district = std::move(district);
    // True once any month holds a key, even one held without a number; a period with nothing
    // stored leaves it false.
    for (const auto& m : months) row.stored = row.stored || !cell_of(monthly, m).empty();
    auto [expected, actual, on_time] = rate_sums(rates, months);
    std::tie(row.pos_num, row.pos_den) = positivity_parts(monthly, months);
    std::tie(row.morb_num, row.morb_den) = indicator(monthly, months, confirmed_of, consultations);
    std::tie(row.sev_num, row.sev_den) = severe_parts(monthly, months);
    std::tie(row.mort_num, row.mort_den) = indicator(monthly, months, malaria_deaths, deaths_all);
    row.comp_num = expected ? actual : std::nullopt;
    row.prompt_num = expected ? on_time : std::nullopt;
    row.comp_den = expected;
    row.prompt_den = expected;
    return row;
}

// Adds each part over the rows on its own and leaves it absent when no row has it. Rows of 10 of
// 20 and 10 of 80 give 20 of 100, or 20%, where the mean of their percentages would be 31.25%.
ScoreRow combine_rows(const std::string& name, const std::vector<ScoreRow>& rows) {
    ScoreRow out;
    out.name = name;
    out.district = name;
    // A numerator or denominator missing from this list would stay absent in every combined row,
    // so a part added to ScoreRow for an indicator belongs here too.
    Number ScoreRow::*fields[] = {&ScoreRow::comp_num, &ScoreRow::comp_den, &ScoreRow::prompt_num,
                                  &ScoreRow::prompt_den, &ScoreRow::pos_num,  &ScoreRow::pos_den,
                                  &ScoreRow::morb_num, &ScoreRow::morb_den, &ScoreRow::sev_num,
                                  &ScoreRow::sev_den,  &ScoreRow::mort_num, &ScoreRow::mort_den};
    for (auto field : fields) {
        bool found = false;
        double sum = 0;
        for (const auto& r : rows)
            if (r.*field) {
                sum += *(r.*field);
                found = true;
            }
        if (found) out.*field = sum;
    }
    for (const auto& r : rows) out.stored = out.stored || r.stored;
    return out;
}

// Only the exact text "u5" selects the under-five map; any other `ages` reads the all-ages values.
// Absent when no unit holds a number.
Number sum_key(const std::vector<UnitResult>& units, std::string_view key, std::string_view ages) {
    const int id = lines::key_id(key);
    bool found = false;
    double sum = 0;
    for (const auto& u : units)
        if (auto v = (ages == "u5" ? u.u5 : u.values).get(id)) {
            sum += *v;
            found = true;
        }
    if (!found) return std::nullopt;
    return sum;
}

}  // namespace corvane::products::malaria::engine
