// The completeness dashboards: which columns the extract holds, which
// fields each scores, and one facility's fill share of a column. A field
// (one category combination, one box of the form) is the unit: a line with
// some boxes blank scores below 1.
#include <algorithm>

#include "base/regex.hpp"
#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

namespace {

// month_set returns a reference, so its empty answer needs an object that outlives the call.
const FieldSet EMPTY;

// A missing table, line or month all give the same empty set, which ExpectedFields::of reads as no
// information for that month.
const FieldSet& month_set(const data::MonthFields* month_fields, int id, const std::string& month) {
    if (!month_fields) return EMPTY;
    auto line = month_fields->find(id);
    if (line == month_fields->end()) return EMPTY;
    auto m = line->second.find(month);
    return m == line->second.end() ? EMPTY : m->second;
}

// Returns a pointer into the table itself, or null if the key is not listed, so the table must
// outlive the result.
const std::vector<std::string>* lookup(const std::vector<std::pair<std::string, std::vector<std::string>>>& table,
                                       std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace

// Merges all units and the given months: one unit holding a line in one of these months is enough
// to make it present.
Present present_in(const data::Values& values, const std::vector<std::string>& months) {
    Present p;
    for (const auto& [unit, cells] : values)
        for (const auto& m : months) {
            auto it = cells.find(m);
            if (it != cells.end()) p |= it->second.held();
        }
    return p;
}

// All or nothing: if one key has no fields, the whole column is missing, so a column is never
// scored on only some of its lines. The pattern narrows each line to the fields whose names match
// it, without regard to case; an empty pattern counts as none.
std::optional<ColumnFields> column_fields(const data::LineFields& fields, const std::vector<std::string>& keys,
                                          std::optional<std::string_view> pattern, bool fallback_all) {
    ColumnFields out;
    std::optional<base::Regex> rx;
    if (pattern && !pattern->empty()) rx.emplace(*pattern, base::Regex::IGNORECASE);
    for (const auto& k : keys) {
        const int id = lines::key_id(k);
        const FieldSet* set = fields.find(id);
        if (!set || set->empty()) return std::nullopt;
        FieldSet chosen;
        if (rx) {
            // Walking the set in order keeps the chosen fields sorted, which the set operations
            // further down depend on.
            for (FieldId f : *set)
                if (rx->contains(field_name(f))) chosen.push_back(f);
            if (chosen.empty()) {
                // With fallback_all, a pattern that matches nothing widens to the full line
                // instead of dropping the column.
                if (!fallback_all) return std::nullopt;
                chosen = *set;
            }
        } else {
            chosen = *set;
        }
        out.emplace_back(id, std::move(chosen));
    }
    return out;
}

// Gives one entry for each row of the two column tables, in table order. A column the extract
// cannot fill stays as an empty entry, so positions still line up with the tables.
std::pair<std::vector<ColumnEntry>, std::vector<ColumnEntry>> completeness_columns(const data::Dataset& dataset) {
    const data::LineFields& fields = dataset.fields;
    std::vector<ColumnEntry> clinical;
    for (const auto& row : lines::CLINICAL_COLUMNS()) {
        std::vector<std::string> keys(row.keys.begin(), row.keys.end());
        auto column = column_fields(fields, keys, std::nullopt, true);
        ColumnEntry entry;
        if (!column) {
            std::vector<std::string> substitute;
            for (const auto& k : keys) {
                const auto* lines_for = lookup(COMPLETENESS_ELSEWHERE, k);
                // COMPLETENESS_ELSEWHERE goes first and PARTS_OF is the second choice. A key found
                // in neither adds nothing, and the column then rests on the replacements of its
                // other keys.
                if (!lines_for) lines_for = lookup(PARTS_OF(), k);
                if (!lines_for) continue;
                for (const auto& l : *lines_for)
                    if (std::find(substitute.begin(), substitute.end(), l) == substitute.end()) substitute.push_back(l);
            }
            if (!substitute.empty())
                if (auto c = column_fields(fields, substitute, std::nullopt, true)) entry = Column{std::move(*c), {}};
        } else {
            entry = Column{std::move(*column), {}};
            bool all = true;
            std::vector<std::string> rma_lines;
            for (const auto& k : keys) {
                const auto* instead = lookup(RMA_INSTEAD, k);
                if (!instead) {
                    // One key without a replacement rules out the alternative, since it would
                    // cover less than the main column.
                    all = false;
                    break;
                }
                rma_lines.insert(rma_lines.end(), instead->begin(), instead->end());
            }
            if (all)
                if (auto rma = column_fields(fields, rma_lines, std::nullopt, true)) entry->rma = std::move(*rma);
        }
        clinical.push_back(std::move(entry));
    }
    std::vector<ColumnEntry> logistics;
    std::set<std::string_view> seen_keys;
    for (const auto& row : lines::LOGISTICS_COLUMNS()) {
        // Several rows may share a key and differ by pattern. Only the first may fall back on all
        // the fields of the line; later ones stay empty if nothing matches, so the same full line
        // is not shown repeatedly. The key must be recorded after this test, or even the first row
        // would lose its fallback.
        const bool fallback = seen_keys.count(row.key) == 0;
        auto c = column_fields(fields, {std::string(row.key)}, row.pattern, fallback);
        seen_keys.insert(row.key);
        ColumnEntry& entry = logistics.emplace_back();
        if (c) entry.emplace(Column{std::move(*c), std::nullopt});
    }
    return {std::move(clinical), std::move(logistics)};
}

// Works out which fields a column should have filled in a month, and remembers the answer. The
// memo key is the address of the column, not its content, so columns must stay in place and
// unchanged while this object is in use.
const FieldSet& ExpectedFields::of(const ColumnFields& column, const std::string& month) {
    Key key{&column, month};
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    FieldSet expected, kept;
    for (const auto& [id, set] : column) {
        const FieldSet& in_month = month_set(month_fields_, id, month);
        kept.clear();
        std::set_intersection(in_month.begin(), in_month.end(), set.begin(), set.end(), std::back_inserter(kept));
        // A line with none of its fields in that month is expected in full, so its absence lowers
        // the score. For a line of {4, 7, 9}, a month holding {7, 9, 12} expects {7, 9}, while a
        // month holding {1, 2} expects all three.
        merge_fields(expected, kept.empty() ? set : kept);
    }
    return memo_.emplace(std::move(key), std::move(expected)).first->second;
}

FillCount fill_count(const data::LineFields* filled_month, const ColumnFields& column, const FieldSet& expected) {
    FillCount out;
    // Set before the early returns, so a facility with no data scores 0 out of the expected count
    // instead of dropping out of the total.
    out.want = static_cast<long>(expected.size());
    if (!filled_month || expected.empty()) return out;
    // A field counts once however many of the column's lines hold it. Most
    // columns are one line: its set is read as it stands.
    const FieldSet* holds = nullptr;
    // A scratch set kept between calls: the engine scores every facility on
    // every column month by month, and a fresh set each time would cost
    // more than the counting.
    thread_local FieldSet merged;
    if (column.size() == 1) {
        holds = filled_month->find(column.front().first);
    } else {
        merged.clear();
        for (const auto& [id, set] : column)
            if (const FieldSet* f = filled_month->find(id)) merge_fields(merged, *f);
        holds = &merged;
    }
    if (!holds || holds->empty()) return out;
    // Both sets are sorted: one walk counts what they share.
    auto h = holds->begin();
    // The iterator h never moves back, which works only because both sets rise. Expected {2, 5, 9}
    // against held {5, 9, 11} gives got = 2 of want = 3.
    for (FieldId f : expected) {
        while (h != holds->end() && *h < f) ++h;
        if (h == holds->end()) break;
        if (*h == f) ++out.got;
    }
    return out;
}

// Pools the counts over the months before dividing, so a month with more expected fields weighs
// more: 10 of 10 and 0 of 30 add up to 10 of 40. A month without data passes null and still adds
// to want.
double fill_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                  const ColumnFields& column, ExpectedFields& expected_fields) {
    FillCount total;
    for (const auto& month : months) {
        auto m = filled.find(month);
        const auto c = fill_count(m == filled.end() ? nullptr : &m->second, column, expected_fields.of(column, month));
        total.want += c.want;
        total.got += c.got;
    }
    return total.share();
}

double fill_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                  const ColumnFields& column, const data::MonthFields* month_fields) {
    // This memo lasts for one call only; to score many facilities, pass a shared ExpectedFields to
    // the other overload.
    ExpectedFields expected(month_fields);
    return fill_share(filled, months, column, expected);
}

// Without an alternative, this is the pooled share. With one, each month takes the better of the
// two sets of lines and the months are averaged with equal weight. Shares of 0.8 and 0.2 in one
// month, then 0 and 0.6 in the next, give (0.8 + 0.6) / 2 = 0.7.
double column_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                    const Column& column, ExpectedFields& expected) {
    if (!column.rma) return fill_share(filled, months, column.main, expected);
    // Avoids dividing by zero months below.
    if (months.empty()) return 0.0;
    double sum = 0;
    std::vector<std::string> one(1);
    for (const auto& m : months) {
        one.front() = m;
        sum += std::max(fill_share(filled, one, column.main, expected), fill_share(filled, one, *column.rma, expected));
    }
    return sum / static_cast<double>(months.size());
}

double column_share(const std::map<std::string, data::LineFields>& filled, const std::vector<std::string>& months,
                    const Column& column, const data::MonthFields* month_fields) {
    ExpectedFields expected(month_fields);
    return column_share(filled, months, column, expected);
}

}  // namespace corvane::products::malaria::engine
