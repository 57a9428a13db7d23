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
// - a wait of up to 10 s when another connection holds a lock, set first:
//   switching the journal to WAL takes a lock of its own.
constexpr const char* CONNECTION_PRAGMAS =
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

ValueWriter::ValueWriter(Connection& conn) : KeyedWriter(conn) {}

void ValueWriter::add(const DataValueRow& row) {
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
    write([&](Statement& st, bool is_insert) {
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

void RateWriter::add(const RateRow& row) {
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
    write([&](Statement& st, bool is_insert) {
        const Slots& slots = is_insert ? insert_slots_ : update_slots_;
        st.bind_static(slots.dataset_id, row.dataset_id)
            .bind_static(slots.metric, row.metric)
            .bind_static(slots.period, row.period)
            .bind_static(slots.orgunit_id, row.orgunit_id)
            .bind(slots.value, row.value);
    });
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
    // each month (data_value_month on month and org unit): the same rows as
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
// data_value_month from one distinct entry to the next (one index seek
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

// Org unit -> district, for the units of the tree that have one.
std::map<std::string, std::string, std::less<>> districts_of_units(Connection& conn) {
    std::map<std::string, std::string, std::less<>> out;
    Statement st = conn.prepare("SELECT id, district FROM orgunit WHERE district IS NOT NULL");
    while (st.step()) out.emplace(st.text(0), st.text(1));
    return out;
}

// Calls visit(orgunit_id) for every distinct org unit of the values of
// `month`, in order. Each step is one seek past all values of the unit
// before (month = ? AND orgunit_id > ?).
template <class Visit>
void walk_units_of_month(Statement& first, Statement& next, std::string_view month, Visit visit) {
    first.bind(1, month);
    const bool any = first.step();
    std::string unit = any ? first.text(0) : std::string();
    first.reset();
    if (!any) return;
    for (;;) {
        visit(unit);
        next.bind(1, month).bind(2, unit);
        if (!next.step()) break;
        unit = next.text(0);
        next.reset();
    }
    next.reset();
}

// Calls visit(month, orgunit_id) for every distinct pair of data_value with
// a month, in (month, orgunit_id) order; with `only_month`, for the pairs of
// that month.
template <class Visit>
void walk_month_units(Connection& conn, const std::optional<std::string_view>& only_month, Visit visit) {
    Statement first = conn.prepare("SELECT orgunit_id FROM data_value WHERE month = ? ORDER BY orgunit_id LIMIT 1");
    Statement next = conn.prepare(
        "SELECT orgunit_id FROM data_value WHERE month = ?1 AND orgunit_id > ?2 ORDER BY orgunit_id LIMIT 1");
    const std::vector<std::string> months =
        only_month ? std::vector<std::string>{std::string(*only_month)} : months_held(conn);
    for (const std::string& month : months) {
        walk_units_of_month(first, next, month, [&](const std::string& unit) { visit(month, unit); });
    }
}

}  // namespace

std::vector<std::string> districts_for_month(Connection& conn, std::string_view month) {
    const auto district_of = districts_of_units(conn);
    std::set<std::string> districts;
    walk_month_units(conn, month, [&](const std::string&, const std::string& unit) {
        const auto found = district_of.find(unit);
        if (found != district_of.end()) districts.insert(found->second);
    });
    return {districts.begin(), districts.end()};
}

CoverageMap coverage_map(Connection& conn) {
    const auto district_of = districts_of_units(conn);
    std::map<std::string, std::set<std::string>> pairs;
    walk_month_units(conn, std::nullopt, [&](const std::string& month, const std::string& unit) {
        const auto found = district_of.find(unit);
        if (found != district_of.end()) pairs[month].insert(found->second);
    });
    CoverageMap out;
    for (auto& [month, districts] : pairs) out.emplace(month, std::vector<std::string>(districts.begin(), districts.end()));
    return out;
}

StoreStats stats(Connection& conn) {
    StoreStats out;
    const std::vector<std::string> held = months_held(conn);
    out.values = count_rows(conn, "SELECT COUNT(*) FROM data_value");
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
