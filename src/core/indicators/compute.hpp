#pragma once
// Indicator series: one indicator over one period (a list of months) and one
// scope (a district, or the whole region), at every level a report needs —
// scope total, district, health area, facility, month, facility-month — all
// from one reading of the store.
//
// Two rules:
// - One element per indicator. The same register line exists as several
//   elements across datasets and form versions, so a series reads exactly
//   one: the element filled in the most facility-months (then the larger
//   total, then the smaller id). Every element that matched is listed in
//   `candidates`. Indicators that declare register-line patterns
//   (`same_line`) read, per facility-month, the most preferred form filled.
// - Missing is never zero: a figure nobody reported has no key anywhere and
//   every accessor gives nullopt for it; a reported 0 is a figure.
// - A facility's value over the period follows what the indicator measures
//   (its `period_value`): the sum of its months for a count, the highest or
//   lowest month's for a temperature, the last month held for equipment or
//   a month-end stock. A health area's, a district's and the scope's total
//   follow its `total_value`: the sum of their facilities' values, or for a
//   reading the highest or lowest facility's (a sum of temperatures is no
//   temperature); by_month and facility_months hold each month's own value
//   whatever the rules.
// - A facility is one org unit, never a name: it is keyed by its name, or,
//   where the reading holds two facilities of that name (the whole region
//   holds one name in two districts), by "name (district)", and by
//   "name (org-unit id)" where the district does not part them. The keys
//   come from every unit of the reading, so they are the same in every
//   series and window built from it.
//
// The store is read once per period and scope, for the elements the
// indicators can match (build_many shares the reading between them); the
// rows come in key order (element, org unit, period, combination) whichever
// way the reading goes into the table, and are kept compact, their texts
// interned.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/ordered_map.hpp"
#include "core/indicators/registry.hpp"
#include "core/store/sqlite.hpp"

namespace corvane::core::indicators::compute {

using store::Connection;
using registry::Indicator;

class Rows;

namespace detail {
// The two ways into the stored values: along the primary key, element by
// element (every stored month of each element is passed over), or through
// the month index (each value kept is then looked up in the table).
// `automatic` takes the cheaper for the months and elements asked.
enum class Access { automatic, by_element, by_month };
// One of `count` runs of about as many elements each, in id order: the
// runs of a reading, appended in order, are the reading in one.
struct Part {
    std::size_t index = 0, count = 1;
};
// The rows of the months and scope for every catalogued element (`readers`
// null) or for the elements whose catalogue name one of `readers` matches
// (with `part`, its run of those elements).
Rows read_values(Connection& conn, std::span<const std::string> months, const std::optional<std::string>& district,
                 const std::vector<const Indicator*>* readers, Access access, Part part = {});
}  // namespace detail

// One value row of the store with its names joined in.
struct RowInput {
    std::string element_id;
    std::optional<std::string> element;   // element name; absent: not in the catalogue
    std::optional<std::string> category;  // combination name; absent: not in the catalogue
    std::optional<std::string> facility;  // org unit name
    std::optional<std::string> health_area;
    std::optional<std::string> district;
    std::optional<std::string> month;     // YYYYMM
    double value = 0.0;
    std::optional<std::string> orgunit_id = std::nullopt;  // absent: rows built without one
};

// A view of one held row; the texts live as long as the Rows.
struct RowView {
    std::string_view element_id;
    std::optional<std::string_view> element;
    std::optional<std::string_view> category;
    std::optional<std::string_view> facility;
    std::optional<std::string_view> health_area;
    std::optional<std::string_view> district;
    std::optional<std::string_view> month;
    double value = 0.0;
    std::optional<std::string_view> orgunit_id;
};

// The value rows of one period and scope, in the order read. Texts are held
// once each; rows refer to them by number.
class Rows {
public:
    Rows();
    Rows(std::initializer_list<RowInput> rows);
    Rows(Rows&&) noexcept = default;
    Rows& operator=(Rows&&) noexcept = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    void add(const RowInput& row);
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    RowView operator[](std::size_t index) const;
    // The rows of some of the months, in the same order, with the same text
    // numbers: what a reading of only those months gives.
    Rows only_months(std::span<const std::string> months) const;
    // Adds the rows of another reading after these, its texts numbered
    // among these: the runs of a reading in parts, appended in order, give
    // the rows of the reading in one.
    void append(const Rows& other);

    // ---- for the engine ----
    static constexpr std::uint32_t ABSENT = 0;
    struct Element {
        std::uint32_t id;    // text number of the element id
        std::uint32_t name;  // text number of the name, ABSENT when none
        std::vector<std::uint32_t> rows;  // its rows, in order
    };
    struct Unit {
        std::uint32_t facility, health_area, district;
        std::uint32_t id;  // text number of the org-unit id, ABSENT when none
    };
    struct Row {
        std::uint32_t element;   // index into elements()
        std::uint32_t category;  // text number
        std::uint32_t unit;      // index into units()
        std::uint32_t month;     // text number
        double value;
    };
    const std::vector<Element>& elements() const { return elements_; }
    const std::vector<Unit>& units() const { return units_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::string& text(std::uint32_t number) const { return texts_[number]; }
    std::size_t text_count() const { return texts_.size(); }
    // The number of a text the rows hold; nullopt when they hold none such.
    std::optional<std::uint32_t> number_of(std::string_view text) const;

private:
    friend Rows detail::read_values(Connection&, std::span<const std::string>, const std::optional<std::string>&,
                                    const std::vector<const Indicator*>*, detail::Access, detail::Part);
    std::uint32_t intern(std::optional<std::string_view> text);
    std::uint32_t element_index(std::uint32_t id, std::uint32_t name);
    std::uint32_t unit_index(std::uint32_t facility, std::uint32_t area, std::uint32_t district,
                             std::uint32_t id = ABSENT);
    void push(std::uint32_t element, std::uint32_t category, std::uint32_t unit, std::uint32_t month, double value);

    std::deque<std::string> texts_;  // stable addresses: texts_[0] stands for "absent"
    std::unordered_map<std::string_view, std::uint32_t> text_numbers_;
    std::vector<Element> elements_;
    std::unordered_map<std::uint64_t, std::uint32_t> element_numbers_;
    std::vector<Unit> units_;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> unit_numbers_;
    std::vector<Row> rows_;
};

// An element that matched: id, name, facility-months filled, total.
struct Candidate {
    std::string element_id;
    std::string element_name;
    std::int64_t facility_months = 0;
    double total = 0.0;
    bool operator==(const Candidate&) const = default;
};

// The element one indicator reads from some rows (or its register line),
// and the rows it reads, in the order read: what a Series adds up, for a
// caller that wants the figures per row rather than at every level.
struct Selection {
    std::optional<std::string> element_id;    // as in Series
    std::optional<std::string> element_name;
    std::vector<Candidate> candidates;
    std::vector<std::uint32_t> rows;  // indices into the Rows
    bool reported() const { return !rows.empty(); }
};

// One indicator over one period and scope, at every level.
struct Series {
    Indicator indicator;
    std::optional<std::string> element_id;    // element read, or "line:<programme>.<key>"
    std::optional<std::string> element_name;  // its name (a line: member names joined by " / ")
    std::vector<Candidate> candidates;        // best first
    base::OrderedMap<double> by_facility;     // facility key (see above) -> value over the period
    base::OrderedMap<double> by_area;
    base::OrderedMap<double> by_district;
    base::OrderedMap<double> by_month;
    base::OrderedMap<base::OrderedMap<double>> facility_months;
    base::OrderedMap<std::string> facility_area;
    base::OrderedMap<std::string> facility_district;

    explicit Series(Indicator ind) : indicator(std::move(ind)) {}

    // nullopt when nothing was read, else the facilities' values taken
    // together by the indicator's total_value (their sum for a count).
    std::optional<double> total() const;
    bool reported() const { return !by_facility.empty(); }
    std::optional<double> facility(std::string_view name) const;
    std::optional<double> area(std::string_view name) const;
    std::optional<double> district(std::string_view name) const;
    std::optional<double> month(std::string_view month) const;
    std::optional<double> facility_month(std::string_view facility, std::string_view month) const;
    // Keys of by_facility / by_area by case-folded name; names that fold
    // alike keep the order they were first read in.
    std::vector<std::string> facility_names() const;
    std::vector<std::string> area_names() const;
};

// The value rows of the months and scope (district nullopt, empty or
// "REGION" in any case: the whole region; otherwise the units whose district
// is exactly that text), for every element whose id is in the element
// catalogue and org unit in the tree; a combination missing from its
// catalogue gives no category. The values are read in one pass (parameters
// bound); the three catalogues are read beside it and joined here. Rows come
// in key order: element id, org unit id, period, combination id.
Rows rows_for(Connection& conn, std::span<const std::string> months,
              const std::optional<std::string>& district = std::nullopt);

// The rows of rows_for restricted to the elements whose catalogue name one
// of the indicators matches (their name pattern and exclusion), and to the
// combinations one of the indicators matching the element counts: what
// build_many reads for them. Elements no indicator can read are never
// fetched, and a row no indicator would add up is not kept. Rows of an
// element come as in rows_for.
Rows rows_read_by(Connection& conn, const std::vector<const Indicator*>& indicators,
                  std::span<const std::string> months, const std::optional<std::string>& district = std::nullopt);

// The rows of rows_read_by, the elements read in two halves at once along
// the store's key, the second on a connection of its own in a thread of its
// own: for a reading of many months of a store file (a store in memory, or
// a connection inside a transaction, is read in one go).
Rows rows_read_by_halves(Connection& conn, const std::vector<const Indicator*>& indicators,
                         std::span<const std::string> months, const std::optional<std::string>& district = std::nullopt);

// One indicator. `rows`, when given, are the rows of the same months and
// scope, already read (else the store is read for this indicator's
// elements); `element_id` pins the element (or line id) to read.
Series build(Connection& conn, const Indicator& indicator, std::span<const std::string> months,
             const std::optional<std::string>& district = std::nullopt, const Rows* rows = nullptr,
             const std::optional<std::string>& element_id = std::nullopt);

// The element build would read for the indicator from the rows (pinned by
// `element_id`), with its rows; nothing is added up.
Selection selection(const Indicator& indicator, const Rows& rows,
                    const std::optional<std::string>& element_id = std::nullopt);

// Indicator key -> element id to read (nullopt: nothing to compare with).
using ElementPins = std::map<std::string, std::optional<std::string>>;

// Many indicators from one reading of the store (rows_read_by of the
// indicators built), keyed by indicator key in the order given. With
// `elements`, only the indicators pinned to an element are built (and read
// for), each on its pinned element.
base::OrderedMap<Series> build_many(Connection& conn, const std::vector<const Indicator*>& indicators,
                                    std::span<const std::string> months,
                                    const std::optional<std::string>& district = std::nullopt,
                                    const ElementPins* elements = nullptr);
base::OrderedMap<Series> build_many(Connection& conn, std::span<const Indicator> indicators,
                                    std::span<const std::string> months,
                                    const std::optional<std::string>& district = std::nullopt,
                                    const ElementPins* elements = nullptr);
// Every indicator of a programme, in file order.
base::OrderedMap<Series> build_many(Connection& conn, const registry::Programme& programme,
                                    std::span<const std::string> months,
                                    const std::optional<std::string>& district = std::nullopt,
                                    const ElementPins* elements = nullptr);
// Every indicator of a programme, as above, from rows read beforehand (at
// least those of the elements the indicators match; for instance one
// window that Rows::only_months picks from a reading of several).
base::OrderedMap<Series> build_many(const Rows& rows, const registry::Programme& programme,
                                    std::span<const std::string> months, const ElementPins* elements = nullptr);

// One unit's value over a period from its monthly values (month code ->
// the month's value; a month that holds none is no key, never a 0), by the
// indicator's rule: their sum, the largest, the smallest, or the value of the
// latest month code. nullopt when no month holds a value.
std::optional<double> period_value(registry::PeriodValue rule, const base::OrderedMap<double>& months);

// Units' values (unit -> value) taken together by an indicator's rule over
// its facilities: their sum, the largest or the smallest. nullopt when there
// are none.
std::optional<double> total_value(registry::TotalValue rule, const base::OrderedMap<double>& values);

// numerator / denominator; nullopt when either is absent or the
// denominator is zero (never 0 for an absent numerator).
std::optional<double> ratio(std::optional<double> numerator, std::optional<double> denominator);
// 100 * ratio(numerator, target), nullopt whenever the ratio is.
std::optional<double> coverage(std::optional<double> numerator, std::optional<double> target);

}  // namespace corvane::core::indicators::compute
