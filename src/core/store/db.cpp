#include "core/store/db.hpp"
#include "base/platform.hpp"

#include <algorithm>
#include <ctime>
#include <set>

#include "base/files.hpp"
#include "core/paths.hpp"

namespace corvane::core::store::db {

namespace fs = std::filesystem;

namespace {

// Connection settings, applied on every open before the schema script.
// - WAL journal: readers (the window's store summary) never block an import
//   and an import never blocks them; a commit is one append to the log.
// - synchronous=FULL: the log is synced at every commit, so a committed
//   import survives a power cut, not only a crash of the program.
// - a larger page cache for the one long transaction of an import.
// - pages of 16 KiB for a new store (an existing one keeps its own): a
//   store of the region's size writes and reads fewer, larger pages, and
//   its files are a tenth smaller. Set before the journal mode: the switch
//   to WAL writes the first page, and the page size with it.
// - a wait of up to 10 s when another connection holds a lock, set before
//   the journal mode: switching the journal to WAL takes a lock of its own.
constexpr const char* CONNECTION_PRAGMAS =
    "PRAGMA page_size=16384;"
    "PRAGMA busy_timeout=10000;"
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "PRAGMA cache_size=-65536;";

std::int64_t count_rows(Connection& conn, const char* sql) {
    Statement st = conn.prepare(sql);
    st.step();
    return st.integer(0);
}

std::string local_timestamp() { return base::format_time(base::local_time_now(), "%Y-%m-%dT%H:%M:%S"); }

std::int64_t put_catalogue(Connection& conn, const char* sql, const Catalogue& mapping) {
    if (mapping.empty()) return 0;
    Statement st = conn.prepare(sql);
    for (const auto& [id, name] : mapping) {
        st.bind_static(1, id).bind_static(2, name);
        st.run();
    }
    return static_cast<std::int64_t>(mapping.size());
}

}  // namespace

const fs::path& SCHEMA() {
    static const fs::path schema = paths::res("core", "store", "schema.sql");
    return schema;
}

Connection connect(const std::optional<fs::path>& path) {
    const fs::path target = path ? *path : paths::store_file();
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    Connection conn(target);
    conn.exec(CONNECTION_PRAGMAS);
    // Run outside any transaction: the tables exist before the first write.
    conn.exec(base::read_file(SCHEMA()));
    // A new store, one made before the value count was kept or one filled
    // by hand: count once.
    // Looked at first, so that an open of a store that has its count (the
    // window's, while an import writes) only reads. The insert checks again
    // under the write lock, and its count sees every committed row: a
    // second opener that raced here adds nothing.
    if (!count_rows(conn, "SELECT EXISTS (SELECT 1 FROM data_value_count)"))
        conn.exec("INSERT INTO data_value_count (n) SELECT COUNT(*) FROM data_value "
                  "WHERE NOT EXISTS (SELECT 1 FROM data_value_count)");
    conn.set_implicit_transactions(true);
    return conn;
}

// A row is written with an insert that leaves a held key alone; when the
// key was held (no row inserted), the held row's other columns are replaced
// by an update on the key, which writes nothing when they are the same
// (a re-import of data already held then only reads). The outcome is that of an insert-or-replace,
// and the insert's own change count says whether the row was new, so no
// whole-table count is needed: a count costs a pass over the table, and
// the migration and the re-import write thousands of files into a store of
// millions of values.

// The kept value count (schema.sql) follows the rows a writer inserted: an
// update of a held key leaves the count as it is, so the rows the inserts
// added are the whole change. They are added in one statement when the
// writer finishes, inside the transaction that holds the rows, so the count
// stands or falls with them.

ValueWriter::ValueWriter(Connection& conn) : KeyedWriter(conn) {}

ValueWriter::~ValueWriter() {
    // Left unfinished by an error: the rows it wrote so far are still part
    // of the open transaction (a failed statement takes back only its own
    // row), and whoever holds it may yet commit or roll back to a savepoint
    // taken before them, so they are counted too. When the engine has
    // already ended the transaction there is nothing left to count.
    if (!insert_.valid() || !conn_.in_transaction()) return;
    try {
        add_to_count(added());
    } catch (...) {
        // The error that stopped the writer is the one that goes on.
    }
}

WriteCount ValueWriter::finish() {
    const WriteCount out = KeyedWriter::finish();
    add_to_count(out.added);
    return out;
}

void ValueWriter::add_to_count(std::int64_t added) {
    if (added == 0) return;
    Statement st = conn_.prepare("UPDATE data_value_count SET n = n + ?");
    st.bind(1, added);
    st.run();
}

bool ValueWriter::add(const DataValueRow& row) {
    if (!insert_.valid()) {
        // The first row: prepare once and resolve the parameter names; each
        // row then binds its fields in place (the texts are not copied).
        insert_ = conn_.prepare(
            "INSERT OR IGNORE INTO data_value (element_id, orgunit_id, period, combo_id, value, month) "
            "VALUES (:element_id, :orgunit_id, :period, :combo_id, :value, :month)");
        update_ = conn_.prepare(
            "UPDATE data_value SET value = :value, month = :month "
            "WHERE element_id = :element_id AND orgunit_id = :orgunit_id AND period = :period AND combo_id = :combo_id "
            "AND (value IS NOT :value OR month IS NOT :month)");
        for (Statement* st : {&insert_, &update_}) {
            Slots& slots = st == &insert_ ? insert_slots_ : update_slots_;
            slots = {st->parameter_index(":element_id"), st->parameter_index(":orgunit_id"),
                     st->parameter_index(":period"),     st->parameter_index(":combo_id"),
                     st->parameter_index(":value"),      st->parameter_index(":month")};
        }
    }
    return write([&](Statement& st, bool is_insert) {
        const Slots& slots = is_insert ? insert_slots_ : update_slots_;
        st.bind_static(slots.element_id, row.element_id)
            .bind_static(slots.orgunit_id, row.orgunit_id)
            .bind_static(slots.period, row.period)
            .bind_static(slots.combo_id, row.combo_id)
            .bind(slots.value, row.value)
            .bind_static(slots.month, row.month);
    });
}

WriteCount detail::KeyedWriter::finish() {
    insert_ = Statement();
    update_ = Statement();
    WriteCount out{offered_, added_};
    offered_ = 0;
    added_ = 0;
    return out;
}

RateWriter::RateWriter(Connection& conn) : KeyedWriter(conn) {}

bool RateWriter::add(const RateRow& row) {
    if (!insert_.valid()) {
        insert_ = conn_.prepare(
            "INSERT OR IGNORE INTO reporting_rate (dataset_id, metric, period, orgunit_id, value) "
            "VALUES (:dataset_id, :metric, :period, :orgunit_id, :value)");
        update_ = conn_.prepare(
            "UPDATE reporting_rate SET value = :value "
            "WHERE dataset_id = :dataset_id AND metric = :metric AND period = :period AND orgunit_id = :orgunit_id "
            "AND value IS NOT :value");
        for (Statement* st : {&insert_, &update_}) {
            Slots& slots = st == &insert_ ? insert_slots_ : update_slots_;
            slots = {st->parameter_index(":dataset_id"), st->parameter_index(":metric"),
                     st->parameter_index(":period"), st->parameter_index(":orgunit_id"),
                     st->parameter_index(":value")};
        }
    }
    return write([&](Statement& st, bool is_insert) {
        const Slots& slots = is_insert ? insert_slots_ : update_slots_;
        st.bind_static(slots.dataset_id, row.dataset_id)
            .bind_static(slots.metric, row.metric)
            .bind_static(slots.period, row.period)
            .bind_static(slots.orgunit_id, row.orgunit_id)
            .bind(slots.value, row.value);
    });
}


DeferredIndexes::DeferredIndexes(Connection& conn) : conn_(conn) {
    if (!conn_.in_transaction()) conn_.exec("BEGIN");
    if (count_rows(conn_, "SELECT EXISTS (SELECT 1 FROM data_value)")) return;
    std::vector<std::string> names;
    {
        Statement st = conn_.prepare(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'data_value' AND sql IS NOT NULL");
        while (st.step()) {
            names.push_back(st.text(0));
            create_.push_back(st.text(1));
        }
    }
    for (const std::string& name : names) {
        std::string quoted;
        for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        conn_.exec("DROP INDEX \"" + quoted + "\"");
    }
}

void DeferredIndexes::finish() {
    if (create_.empty()) return;
    // The sorter of an index build may share its work with helper threads.
    conn_.exec("PRAGMA threads=4");
    for (const std::string& sql : create_) conn_.exec(sql);
    conn_.exec("PRAGMA threads=0");
    create_.clear();
}

WriteCount put_values(Connection& conn, std::span<const DataValueRow> rows) {
    ValueWriter writer(conn);
    for (const DataValueRow& row : rows) writer.add(row);
    return writer.finish();
}

WriteCount put_rates(Connection& conn, std::span<const RateRow> rows) {
    RateWriter writer(conn);
    for (const RateRow& row : rows) writer.add(row);
    return writer.finish();
}

std::int64_t put_elements(Connection& conn, const Catalogue& mapping) {
    return put_catalogue(conn, "INSERT OR REPLACE INTO element (id, name) VALUES (?, ?)", mapping);
}

std::int64_t put_combos(Connection& conn, const Catalogue& mapping) {
    return put_catalogue(conn, "INSERT OR REPLACE INTO combo (id, name) VALUES (?, ?)", mapping);
}

std::int64_t put_orgunits(Connection& conn, std::span<const OrgUnitRow> units) {
    if (units.empty()) return 0;
    Statement st = conn.prepare(
        "INSERT OR REPLACE INTO orgunit (id, name, level, parent_id, district, health_area) "
        "VALUES (:id, :name, :level, :parent_id, :district, :health_area)");
    const int id = st.parameter_index(":id");
    const int name = st.parameter_index(":name");
    const int level = st.parameter_index(":level");
    const int parent_id = st.parameter_index(":parent_id");
    const int district = st.parameter_index(":district");
    const int health_area = st.parameter_index(":health_area");
    for (const OrgUnitRow& unit : units) {
        st.bind_static(id, unit.id)
            .bind_static(name, unit.name)
            .bind(level, unit.level)
            .bind_static(parent_id, unit.parent_id)
            .bind_static(district, unit.district)
            .bind_static(health_area, unit.health_area);
        st.run();
    }
    return static_cast<std::int64_t>(units.size());
}

void log_import(Connection& conn, std::string_view source, std::string_view kind,
                std::span<const std::string> months, std::int64_t rows_read, std::int64_t rows_new) {
    const std::set<std::string> distinct(months.begin(), months.end());
    std::string joined;
    for (const std::string& month : distinct) {
        if (!joined.empty()) joined += ',';
        joined += month;
    }
    Statement st = conn.prepare(
        "INSERT INTO import_log (source, kind, months, rows_read, rows_new, imported_at) VALUES (?, ?, ?, ?, ?, ?)");
    st.bind(1, source).bind(2, kind).bind(3, joined).bind(4, rows_read).bind(5, rows_new).bind(6, local_timestamp());
    st.run();
}

void set_meta(Connection& conn, std::string_view key, std::string_view value) {
    Statement st = conn.prepare("INSERT OR REPLACE INTO store_meta (key, value) VALUES (?, ?)");
    st.bind(1, key).bind(2, value);
    st.run();
}

std::optional<std::string> get_meta(Connection& conn, std::string_view key) {
    Statement st = conn.prepare("SELECT value FROM store_meta WHERE key = ?");
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    return st.optional_text(0);
}

bool filter_is_current(Connection& conn, std::string_view fingerprint) {
    const std::optional<std::string> held = get_meta(conn, FINGERPRINT_KEY);
    return !held || *held == fingerprint;
}

std::vector<ValueRow> values(Connection& conn, std::span<const std::string> months,
                             const std::optional<std::string>& district,
                             const std::optional<std::string>& element_like) {
    std::vector<ValueRow> out;
    if (months.empty()) return out;
    std::string sql =
        "SELECT v.element_id, e.name AS element, v.combo_id, c.name AS category, v.orgunit_id, "
        "o.name AS facility, o.health_area, o.district, v.period, v.month, v.value "
        "FROM data_value v "
        "LEFT JOIN element e ON e.id = v.element_id "
        "LEFT JOIN combo c ON c.id = v.combo_id "
        "LEFT JOIN orgunit o ON o.id = v.orgunit_id "
        "WHERE v.month IN (";
    for (std::size_t i = 0; i < months.size(); ++i) sql += i == 0 ? "?" : ",?";
    // A stored NULL is a blank (the importer writes none, but fixture and
    // self-test stores may): no row at all, never a 0.
    sql += ") AND v.value IS NOT NULL";
    bool by_district = false;
    if (district && !district->empty()) {
        std::string upper = *district;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
        by_district = upper != "REGION";
    }
    // The units of the district (orgunit_district), then their values of
    // each month (data_value_month_value on month and org unit): the same rows as
    // "o.district = ?" on the joined unit, read without a scan of the months.
    if (by_district) sql += " AND v.orgunit_id IN (SELECT id FROM orgunit WHERE district = ?)";
    const bool by_element = element_like && !element_like->empty();
    if (by_element) sql += " AND e.name LIKE ?";

    Statement st = conn.prepare(sql);
    int position = 1;
    for (const std::string& month : months) st.bind(position++, month);
    if (by_district) st.bind(position++, *district);
    if (by_element) st.bind(position++, *element_like);
    while (st.step()) {
        ValueRow row;
        row.element_id = st.text(0);
        row.element = st.optional_text(1);
        row.combo_id = st.text(2);
        row.category = st.optional_text(3);
        row.orgunit_id = st.text(4);
        row.facility = st.optional_text(5);
        row.health_area = st.optional_text(6);
        row.district = st.optional_text(7);
        row.period = st.text(8);
        row.month = st.optional_text(9);
        row.value = st.real(10);
        out.push_back(std::move(row));
    }
    return out;
}

// The distinct months and (month, org unit) pairs are read by walking
// data_value_month_value from one distinct entry to the next (one index seek
// each) instead of scanning every value: a store of years of region data
// holds millions of values but only thousands of pairs, and the window asks
// for them at every refresh.

std::vector<std::string> months_held(Connection& conn) {
    std::vector<std::string> out;
    Statement first = conn.prepare("SELECT month FROM data_value WHERE month IS NOT NULL ORDER BY month LIMIT 1");
    if (!first.step()) return out;
    out.push_back(first.text(0));
    Statement next = conn.prepare("SELECT month FROM data_value WHERE month > ? ORDER BY month LIMIT 1");
    for (;;) {
        next.bind(1, out.back());
        if (!next.step()) break;
        std::string month = next.text(0);
        next.reset();
        out.push_back(std::move(month));
    }
    return out;
}

namespace {

// A month's districts are found one of two ways, each cheap where the other
// is dear:
// - the walk: one seek per distinct unit with values in the month, through
//   data_value_month (a district team's store: a few dozen units, though the
//   tree holds the whole region's);
// - the probe: per district of the tree, its units (orgunit_district) until
//   one has a value in the month: about one seek for a district that
//   reported, one per unit for a district that did not (a regional store:
//   a few seeks per district, where the walk takes a thousand).
// The walk costs about the units of the districts present, the probe those
// of the districts absent. coverage_map guesses each month's districts from
// the month before and takes the cheaper way; both give the same districts.
class MonthDistricts {
public:
    explicit MonthDistricts(Connection& conn)
        : first_(conn.prepare("SELECT orgunit_id FROM data_value WHERE month = ? ORDER BY orgunit_id LIMIT 1")),
          next_(conn.prepare(
              "SELECT orgunit_id FROM data_value WHERE month = ?1 AND orgunit_id > ?2 ORDER BY orgunit_id LIMIT 1")),
          probe_(conn.prepare("SELECT EXISTS (SELECT 1 FROM orgunit o WHERE o.district = ?2 AND EXISTS "
                              "(SELECT 1 FROM data_value v WHERE v.month = ?1 AND v.orgunit_id = o.id))")) {
        Statement st = conn.prepare("SELECT id, district FROM orgunit WHERE district IS NOT NULL");
        while (st.step()) {
            std::string district = st.text(1);
            ++units_[district];
            district_of_.emplace(st.text(0), std::move(district));
        }
    }

    // Districts with at least one value in `month`, ascending; `guess` the
    // districts expected (the month before).
    std::set<std::string> of(std::string_view month, const std::set<std::string>& guess) {
        std::int64_t present = 0, absent = 0;
        for (const auto& [district, units] : units_) (guess.contains(district) ? present : absent) += units;
        return absent < present ? probe(month) : walk(month);
    }

private:
    std::set<std::string> walk(std::string_view month) {
        std::set<std::string> out;
        first_.bind(1, month);
        const bool any = first_.step();
        std::string unit = any ? first_.text(0) : std::string();
        first_.reset();
        while (any) {
            if (const auto found = district_of_.find(unit); found != district_of_.end()) out.insert(found->second);
            next_.bind(1, month).bind(2, unit);
            if (!next_.step()) break;
            unit = next_.text(0);
            next_.reset();
        }
        next_.reset();
        return out;
    }

    std::set<std::string> probe(std::string_view month) {
        std::set<std::string> out;
        for (const auto& [district, units] : units_) {
            probe_.bind(1, month).bind(2, district);
            probe_.step();
            if (probe_.integer(0) != 0) out.insert(district);
            probe_.reset();
        }
        return out;
    }

    Statement first_, next_, probe_;
    std::map<std::string, std::string, std::less<>> district_of_;  // unit -> district, units with one
    std::map<std::string, std::int64_t> units_;                    // district -> its units
};

}  // namespace

std::vector<std::string> districts_for_month(Connection& conn, std::string_view month) {
    const std::set<std::string> districts = MonthDistricts(conn).of(month, {});
    return {districts.begin(), districts.end()};
}

CoverageMap coverage_map(Connection& conn) {
    MonthDistricts finder(conn);
    CoverageMap out;
    std::set<std::string> before;
    for (const std::string& month : months_held(conn)) {
        before = finder.of(month, before);
        // A month held only by units outside the tree has no entry.
        if (!before.empty()) out.emplace(month, std::vector<std::string>(before.begin(), before.end()));
    }
    return out;
}

std::int64_t value_count(Connection& conn) {
    Statement st = conn.prepare("SELECT n FROM data_value_count");
    return st.step() ? st.integer(0) : count_rows(conn, "SELECT COUNT(*) FROM data_value");
}

StoreStats stats(Connection& conn) {
    StoreStats out;
    const std::vector<std::string> held = months_held(conn);
    out.values = value_count(conn);
    out.rates = count_rows(conn, "SELECT COUNT(*) FROM reporting_rate");
    out.elements = count_rows(conn, "SELECT COUNT(*) FROM element");
    out.orgunits = count_rows(conn, "SELECT COUNT(*) FROM orgunit");
    out.months = static_cast<std::int64_t>(held.size());
    if (!held.empty()) {
        out.first_month = held.front();
        out.last_month = held.back();
    }
    return out;
}

}  // namespace corvane::core::store::db
