#pragma once
// The local store: one SQLite database file (corvane.db in the data home)
// holding the imported DHIS2 data values and reporting rates, the element,
// combination and org-unit catalogues, the import log and the store facts.
//
// Opening: open_store() hands a scoped connection to a block: it commits
// when the block ends normally and closes at every end (an error leaves the
// store as it was at the last commit). connect() returns a connection that
// its owner commits and closes. Either way every open runs the schema script
// schema.sql that ships beside the store (SCHEMA()), and the first write
// after an open or a commit begins a transaction that lasts until the next
// commit.
//
// Operations: every operation below takes the open connection first and
// never opens, commits or closes it, so its writes stand or fall with the
// caller's next commit. Readers with queries of their own use the same
// Connection / Statement types (sqlite.hpp): columns answer to their names
// and to their positions.
//
// Missing is never zero: a value DHIS2 did not carry is not a row.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/dhis2/rows.hpp"
#include "core/store/sqlite.hpp"

namespace corvane::core::store::db {

using store::Connection;
using store::SqliteError;
using store::Statement;

// ---- Rows ------------------------------------------------------------------

// The rows the store writes are the export readers' rows (their fields in
// the column orders of data_value, reporting_rate and orgunit):
// DataValueRow (key: element_id, orgunit_id, period, combo_id; month is not
// part of it), RateRow (key: dataset_id, metric, period, orgunit_id) and
// OrgUnitRow (id, name, level, parent_id, district, health_area).
using DataValueRow = dhis2::DataValueRow;
using RateRow = dhis2::RateRow;
using OrgUnitRow = dhis2::OrgUnitRow;

// An identifier-to-name catalogue in its own order (elements, combinations).
using Catalogue = std::vector<std::pair<std::string, std::string>>;

// What values() returns per data value, the catalogue names joined in.
struct ValueRow {
    std::string element_id;
    std::optional<std::string> element;   // element.name, none when not catalogued
    std::string combo_id;
    std::optional<std::string> category;  // combo.name, none when not catalogued
    std::string orgunit_id;
    std::optional<std::string> facility;  // orgunit.name, none when not in the tree
    std::optional<std::string> health_area;
    std::optional<std::string> district;
    std::string period;
    std::optional<std::string> month;
    double value = 0.0;
};

// The store at a glance, fields in the order the migration prints them.
struct StoreStats {
    std::int64_t values = 0;    // rows of data_value
    std::int64_t rates = 0;     // rows of reporting_rate
    std::int64_t elements = 0;  // rows of element
    std::int64_t orgunits = 0;  // rows of orgunit
    std::int64_t months = 0;    // months held
    std::optional<std::string> first_month;
    std::optional<std::string> last_month;
};

// Month (YYYYMM, ascending) -> districts with at least one data value in it
// (ascending, each once).
using CoverageMap = std::map<std::string, std::vector<std::string>>;

// Offered and new row counts of one batch write.
struct WriteCount {
    std::int64_t offered = 0;
    std::int64_t added = 0;
    bool operator==(const WriteCount&) const = default;
};

// ---- Opening ---------------------------------------------------------------

// Where schema.sql lies: core/store/schema.sql under the resource root.
const std::filesystem::path& SCHEMA();

// Opens the store at `path` (or at paths::store_file(), looked up now),
// creating its folder and file when absent, and runs the schema script.
// Throws (filesystem_error, SqliteError, std::system_error for a missing
// schema script) and hands no connection back on failure.
Connection connect(const std::optional<std::filesystem::path>& path = std::nullopt);

// Runs `block(conn)` on a fresh connection from connect(path): commits when
// the block returns normally, then closes; when the block throws, closes
// without committing (writes since the last commit are discarded) and the
// error goes on unchanged; when the commit fails, closes and throws the
// commit's error. Returns what the block returns.
template <class Block>
decltype(auto) open_store(const std::optional<std::filesystem::path>& path, Block&& block) {
    Connection conn = connect(path);
    if constexpr (std::is_void_v<std::invoke_result_t<Block&, Connection&>>) {
        block(conn);
        conn.commit();
        conn.close();
    } else {
        auto result = block(conn);
        conn.commit();
        conn.close();
        return result;
    }
}
template <class Block>
decltype(auto) open_store(Block&& block) {
    return open_store(std::nullopt, std::forward<Block>(block));
}

// ---- Writes ----------------------------------------------------------------

// Writes data values one at a time, for a reader that hands rows over as it
// reads them: each row replaces a held row of its key or is added (the
// newest write of a key wins). finish() returns (rows offered, rows the
// table did not hold before). Statements are prepared at the first row, so
// a writer given no row runs none.
namespace detail {
// What both writers share: the insert that leaves a held key alone, the
// update that follows it only when the key was held, and the counts.
class KeyedWriter {
public:
    explicit KeyedWriter(Connection& conn) : conn_(conn) {}
    WriteCount finish();

protected:
    // Rows added since the last finish().
    std::int64_t added() const { return added_; }
    // `bind(statement, is_insert)` binds one row to either statement;
    // true when the row's key was not held.
    template <class Bind>
    bool write(Bind&& bind) {
        bind(insert_, true);
        insert_.run();
        ++offered_;
        if (conn_.changes() > 0) {
            ++added_;
            return true;
        }
        bind(update_, false);
        update_.run();
        return false;
    }
    Connection& conn_;
    Statement insert_, update_;

private:
    std::int64_t offered_ = 0;
    std::int64_t added_ = 0;
};
}  // namespace detail

// A value writer also keeps the store's value count: finish() adds the
// rows it inserted, in the caller's transaction; a writer dropped unfinished
// (an error part way) adds those it had inserted while that transaction is
// still open.
class ValueWriter : public detail::KeyedWriter {
public:
    explicit ValueWriter(Connection& conn);
    ~ValueWriter();
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;
    // True when the table did not hold the row's key.
    bool add(const DataValueRow& row);
    WriteCount finish();

private:
    void add_to_count(std::int64_t added);
    struct Slots {
        int element_id = 0, orgunit_id = 0, period = 0, combo_id = 0, value = 0, month = 0;
    };
    Slots insert_slots_, update_slots_;
};

// The same for reporting rates.
class RateWriter : public detail::KeyedWriter {
public:
    explicit RateWriter(Connection& conn);
    bool add(const RateRow& row);

private:
    struct Slots {
        int dataset_id = 0, metric = 0, period = 0, orgunit_id = 0, value = 0;
    };
    Slots insert_slots_, update_slots_;
};

// The secondary indexes of data_value set aside while a long write fills an
// empty table (the first import into a store), and built again by finish()
// in one sorted pass each, which costs far less than keeping them in order
// row by row. Both happen in the caller's transaction (begun here when none
// is open): when it rolls back, the indexes are as they were. A store
// committed without them (finish() never called) gets them back from the
// schema script at its next open.
class DeferredIndexes {
public:
    explicit DeferredIndexes(Connection& conn);
    DeferredIndexes(const DeferredIndexes&) = delete;
    DeferredIndexes& operator=(const DeferredIndexes&) = delete;
    void finish();

private:
    Connection& conn_;
    std::vector<std::string> create_;  // the statements that made the dropped indexes
};

// Each row in order replaces the held row of its key or is added; returns
// (rows offered, rows the table did not hold before). Two rows of one key
// in one call: both offered, one new, the later held. No rows: (0, 0) and no
// statement run.
WriteCount put_values(Connection& conn, std::span<const DataValueRow> rows);
WriteCount put_rates(Connection& conn, std::span<const RateRow> rows);
// INSERT OR REPLACE of every entry in order; returns the entries offered.
std::int64_t put_elements(Connection& conn, const Catalogue& mapping);
std::int64_t put_combos(Connection& conn, const Catalogue& mapping);
std::int64_t put_orgunits(Connection& conn, std::span<const OrgUnitRow> units);
// Catalogues held in other map types (std::map, unordered maps of texts).
template <class Map>
    requires(!std::is_same_v<std::remove_cvref_t<Map>, Catalogue>)
std::int64_t put_elements(Connection& conn, const Map& mapping) {
    return put_elements(conn, Catalogue(mapping.begin(), mapping.end()));
}
template <class Map>
    requires(!std::is_same_v<std::remove_cvref_t<Map>, Catalogue>)
std::int64_t put_combos(Connection& conn, const Map& mapping) {
    return put_combos(conn, Catalogue(mapping.begin(), mapping.end()));
}

// Adds one import_log line: the months distinct, ascending and joined by
// ",", stamped with the local time (YYYY-MM-DDTHH:MM:SS).
void log_import(Connection& conn, std::string_view source, std::string_view kind,
                std::span<const std::string> months, std::int64_t rows_read, std::int64_t rows_new);

// ---- Store facts -----------------------------------------------------------

inline constexpr std::string_view FINGERPRINT_KEY = "registry_fingerprint";

void set_meta(Connection& conn, std::string_view key, std::string_view value);
std::optional<std::string> get_meta(Connection& conn, std::string_view key);
// True when the store holds no fingerprint or exactly `fingerprint`.
bool filter_is_current(Connection& conn, std::string_view fingerprint);

// ---- Queries ---------------------------------------------------------------

// Data values of the months (none given: empty list), of one district
// (none, empty, or "REGION" in any case: every district, units outside the
// tree included) and of elements whose name is LIKE `element_like`. Row
// order is not promised. A value stored as NULL gives no row (never 0).
std::vector<ValueRow> values(Connection& conn, std::span<const std::string> months,
                             const std::optional<std::string>& district = std::nullopt,
                             const std::optional<std::string>& element_like = std::nullopt);
// Distinct non-null months of data_value, ascending.
std::vector<std::string> months_held(Connection& conn);
// Districts with at least one data value in `month`, ascending.
std::vector<std::string> districts_for_month(Connection& conn, std::string_view month);
CoverageMap coverage_map(Connection& conn);
// Rows of data_value, as the store keeps the count (schema.sql): one row
// read, where COUNT(*) walks the whole table. The count follows the writes
// made through the writers above (put_values, ValueWriter); rows written by
// other statements are counted at the next open only when the store has no
// count yet.
std::int64_t value_count(Connection& conn);
StoreStats stats(Connection& conn);

}  // namespace corvane::core::store::db
