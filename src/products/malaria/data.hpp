#pragma once
// The store reader of the malaria review: the records of one review's
// inputs (Unit, Dataset) and load(), which reads them from the local store.
//
// Rules every field keeps:
// - a blank cell is not in the store and is never filled with zero: a line,
//   month or facility without a stored cell has no entry; a stored zero is
//   an entry holding 0;
// - where two or more elements match one catalogue line, one is read (the
//   one filled in the most facility-months) and the others are named in
//   `unused`, never added;
// - the combined and the split form of a line stay on their own keys;
// - each line keeps which fields (category option combinations) a facility
//   filled, since completeness is scored on fields.
//
//   Dataset d = load(conn, "Dunor", "202511");   // reads only
//   d.values.at(unit_id).at("202511").get("simple_confirmed");
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "core/store/sqlite.hpp"
#include "products/malaria/values.hpp"

namespace corvane::products::malaria::data {

// One facility of the review.
struct Unit {
    std::string id;
    std::string name;
    std::optional<std::string> district;
    std::optional<std::string> area_id;
    std::optional<std::string> area;
};

// The RMA report counts of one facility-month; a count the store lacks
// stays absent.
struct RateCell {
    std::optional<double> expected;
    std::optional<double> actual;
    std::optional<double> on_time;
    bool empty() const { return !expected && !actual && !on_time; }
};

// Month (YYYYMM) -> line values of that month.
using MonthCells = std::map<std::string, LineMap>;
// Facility UID -> its months.
using Values = std::unordered_map<std::string, MonthCells>;
using Rates = std::unordered_map<std::string, std::map<std::string, RateCell>>;

// Line key id -> field set, sparse and sorted by id. The sets are shared
// (a review holds a few hundred distinct sets over a million cells) and
// never changed once stored; `owner` keeps the set alive as long as the
// entry that views it.
class LineFields {
public:
    const FieldSet* find(int id) const;
    // A set of its own.
    void set(int id, FieldSet fields);
    // A set that `owner` keeps alive (a pool shared by many cells).
    void set(int id, const FieldSet* fields, const std::shared_ptr<const void>& owner);
    // A set that `owner` keeps alive, for an id above every id held (the
    // load fills lines in key order); `own(owner)` first.
    void own(const std::shared_ptr<const void>& owner);
    void append(int id, const FieldSet* fields) {
        if (!entries_.empty() && entries_.back().first >= id) return set_viewed(id, fields);
        entries_.emplace_back(id, fields);
    }
    void reserve(std::size_t n) { entries_.reserve(n); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<int, const FieldSet*>>& entries() const { return entries_; }
    // Gives back the room the entries were grown with.
    void shrink() { entries_.shrink_to_fit(); }

private:
    void set_viewed(int id, const FieldSet* fields);
    std::vector<std::pair<int, const FieldSet*>> entries_;
    std::vector<std::shared_ptr<const void>> owners_;  // each owner once
};
// Facility -> month -> line -> fields filled.
using Filled = std::unordered_map<std::string, std::map<std::string, LineFields>>;
// Line -> month -> fields filled by any facility that month.
using MonthFields = std::map<int, std::map<std::string, FieldSet>>;

struct Dataset {
    std::string scope;
    std::string period;
    std::vector<std::string> months;
    std::vector<Unit> units;
    Values values;
    Values u5;
    Rates rates;
    std::map<std::string, std::string> elements;               // line key -> element name read
    std::map<std::string, std::vector<std::string>> unused;    // line key -> other names, sorted
    std::vector<std::string> logistics;                        // stock elements that are no line, sorted
    std::map<std::string, int> consultation_sources;
    std::vector<std::string> held_months;
    std::optional<std::string> previous;
    std::vector<std::string> trailing;
    std::vector<std::string> previous_window;
    base::OrderedMap<double> population;                      // health-area UID -> people
    std::string population_source;
    std::string population_year;
    Filled filled;
    LineFields fields;
    MonthFields month_fields;
};

// One element that matched a line, with its cells as read. Cells name
// their org unit and month by position in the load's tables (`unit` in the
// org units met, `month` in the months read), to keep a cell to 16 bytes.
struct Element {
    struct Cell {
        double value;
        std::uint32_t unit;
        std::uint16_t category;  // a FieldId
        std::uint16_t month;
    };
    std::string element_id;
    std::string name;
    std::vector<Cell> rows;
};
// The 21 LIKE patterns that narrow the store's elements to those that can
// belong to a malaria line.
extern const std::vector<std::string_view> LIKE_PATTERNS;
// (malaria-form key, RMA key standing in for it).
extern const std::vector<std::pair<std::string_view, std::string_view>> RMA_FALLBACKS;

// ---- element choice and aggregation ---------------------------------------

// (facility-months, total) over the cells of those months, every
// combination counted.
// `months` marks the month positions that count.
std::pair<int, double> score(const Element& element, const std::vector<bool>& months);

struct Candidate {
    std::string element_id;
    std::string name;
    int facility_months = 0;
    double total = 0;
};
// Most facility-months, then the larger total, then the smaller UID.
// ValueError "no element to choose" for an empty list.
std::pair<std::string, std::string> choose_element(const std::vector<Candidate>& candidates);

bool is_under_five(std::optional<std::string_view> category);
// The parents of AGE_PARENTS that the set also holds split by sex.
std::set<std::string> dropped_parents(const std::set<std::string>& categories);

struct Slot {
    double total = 0;
    std::optional<double> under_five;
    FieldSet fields;
};
// (unit position, month position) -> slot, in order of first sight.
std::vector<std::pair<std::pair<std::uint32_t, std::uint16_t>, Slot>> aggregate(const Element& element);

// ---- consultations and RMA fallbacks --------------------------------------

// Writes `consultations` from the malaria form's line, else the RMA's;
// returns "vuru", "rma" or none.
std::optional<std::string> apply_consultations(LineMap& total, LineMap& under_five);
// Fills admissions and deaths_all from the RMA lines where the malaria form
// left them blank; returns the keys filled.
std::vector<std::string> apply_rma_fallbacks(LineMap& total, LineMap& under_five);

// ---- month windows --------------------------------------------------------

// ValueError when the year or month does not read as a number.
std::string shift_month(std::string_view month, int steps);
std::string previous_month(const std::vector<std::string>& months);
std::vector<std::string> trailing_window(const std::vector<std::string>& months);

// ---- store reads ----------------------------------------------------------

using core::store::Connection;

std::vector<Unit> units(Connection& conn, std::string_view scope);
Rates rates(Connection& conn, const std::vector<std::string>& unit_ids, const std::vector<std::string>& months);
std::vector<std::string> held_months(Connection& conn);

// One candidate cell as the value query gives it.
struct ValueRow {
    std::string element_id;
    std::string element;
    std::string orgunit_id;
    std::optional<std::string> category;
    std::string month;
    double value;
};
// The cells of the months whose element name passes LIKE_PATTERNS, of the
// district when one is given (an empty text reads every org unit).
std::vector<ValueRow> value_rows(Connection& conn, const std::vector<std::string>& months,
                                 const std::optional<std::string>& district);
// The literal one-query form of value_rows (kept for comparison in tests).
std::vector<ValueRow> value_rows_query(Connection& conn, const std::vector<std::string>& months,
                                       const std::optional<std::string>& district);

// Reads one review. Only reads; errors of the store pass through. The
// store's rows are read on a few threads, each with a connection of its own
// to the store's file (see the reader notes in data.cpp); the second form
// names how many (0: everything on `conn`). The Dataset is the same either
// way.
Dataset load(Connection& conn, std::string_view scope, std::string_view period);
Dataset load(Connection& conn, std::string_view scope, std::string_view period, std::size_t reader_threads);

}  // namespace corvane::products::malaria::data
