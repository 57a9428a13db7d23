/*
 * Wraps SQLite's C handles in objects that release them, and turns failing result codes into
 * SqliteError. A Connection opens the file and hands out statements through prepare; it and its
 * statements hold one shared record with the database pointer and the implicit-transaction flag,
 * so a close reaches each statement still alive. Values are bound, then step moves to the next
 * row, first beginning a transaction when a write needs one. That transaction stays open until
 * commit or rollback, and close discards whatever is still uncommitted.
 */
#include "core/store/sqlite.hpp"

#include "base/files.hpp"

#include <sqlite3.h>

#include <utility>

namespace corvane::core::store {

namespace {

// The connection's own message is used only while its last error code still equals rc; otherwise
// it would describe some other call, so the general text for rc is taken instead. A null db gets
// the general text too.
[[noreturn]] void throw_error(sqlite3* db, int rc, std::string_view context) {
    std::string message;
    if (!context.empty()) {
        message.append(context);
        message += ": ";
    }
    if (db != nullptr && sqlite3_errcode(db) == rc) {
        message += sqlite3_errmsg(db);
    } else {
        message += sqlite3_errstr(rc);
    }
    throw SqliteError(rc, message);
}

}  // namespace

// ---- Statement -------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      column_names_(std::move(other.column_names_)) {}

// The statement held so far is finalized first, or its handle would leak. The self-check matters:
// a self-move would finalize the handle and then store it back as a dangling pointer.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
        owner_ = std::exchange(other.owner_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        column_names_ = std::move(other.column_names_);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

// The database handle is taken from the statement, not from owner_, whose pointer is null once the
// connection is closed.
void Statement::fail(int rc) const {
    throw_error(stmt_ != nullptr ? sqlite3_db_handle(stmt_) : nullptr, rc, {});
}

Statement& Statement::bind(int position, std::nullopt_t) {
    int rc = sqlite3_bind_null(stmt_, position);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int position, std::int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, position, value);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind(int position, double value) {
    int rc = sqlite3_bind_double(stmt_, position, value);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

// SQLITE_TRANSIENT makes the engine copy the text before the call returns, so a temporary may be
// passed.
Statement& Statement::bind(int position, std::string_view text) {
    int rc = sqlite3_bind_text64(stmt_, position, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

Statement& Statement::bind_static(int position, std::string_view text) {
    // An empty view may carry a null pointer, which the engine would take as
    // NULL rather than as empty text.
    const char* data = text.data() != nullptr ? text.data() : "";
    int rc = sqlite3_bind_text64(stmt_, position, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) fail(rc);
    return *this;
}

// The copy supplies the terminating zero that the engine's lookup needs and a view may lack.
// Positions start at 1, so 0 can only mean that the name is unknown.
int Statement::parameter_index(std::string_view name) const {
    std::string key(name);
    int index = sqlite3_bind_parameter_index(stmt_, key.c_str());
    if (index == 0) throw SqliteError(SQLITE_RANGE, "no parameter named " + key);
    return index;
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

// A closed connection leaves stmt_ set but clears the shared db pointer, hence the test of both.
// With implicit transactions on, a first INSERT finds autocommit on and sends BEGIN; a second
// finds it off and joins the same transaction; a SELECT is read-only and begins none.
bool Statement::step() {
    if (stmt_ == nullptr || !owner_ || owner_->db == nullptr) {
        throw SqliteError(SQLITE_MISUSE, "statement used after its connection was closed");
    }
    if (owner_->implicit && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(owner_->db)) {
        int rc = sqlite3_exec(owner_->db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throw_error(owner_->db, rc, "BEGIN");
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Read the message before the reset can replace it.
    std::string message = sqlite3_errmsg(sqlite3_db_handle(stmt_));
    int code = sqlite3_extended_errcode(sqlite3_db_handle(stmt_));
    // Ends the failed run before the throw, so the statement can be stepped again with its
    // bindings kept.
    sqlite3_reset(stmt_);
    throw SqliteError(code, message);
}

// Rows the statement yields are passed over. When step throws it has already reset the statement,
// so the reset below is needed only after a normal end.
void Statement::run() {
    while (step()) {
    }
    sqlite3_reset(stmt_);
}

void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::clear_bindings() { sqlite3_clear_bindings(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::column_name(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return name != nullptr ? std::string(name) : std::string();
}

// Names are compared exactly, letter case included, and the first of two equal names wins. The
// list is read from the engine once, so lookups in later rows only scan it.
int Statement::column_index(std::string_view name) const {
    if (column_names_.empty()) {
        int n = column_count();
        column_names_.reserve(n);
        for (int i = 0; i < n; ++i) column_names_.push_back(column_name(i));
    }
    for (std::size_t i = 0; i < column_names_.size(); ++i) {
        if (column_names_[i] == name) return static_cast<int>(i);
    }
    throw SqliteError(SQLITE_RANGE, "no column named " + std::string(name));
}

bool Statement::is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

std::int64_t Statement::integer(int index) const { return sqlite3_column_int64(stmt_, index); }

double Statement::real(int index) const { return sqlite3_column_double(stmt_, index); }

// The text is fetched before its length because the fetch may convert the value, and the byte
// count must be that of the converted text. Using the count keeps text with embedded zero bytes
// whole.
std::string_view Statement::text_view(int index) const {
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}

// NULL is tested before the value is read, since the engine leaves the column type undefined after
// a conversion. The test also keeps NULL apart from empty text and, in the two numeric readers
// below, from a stored 0.
std::optional<std::string> Statement::optional_text(int index) const {
    if (is_null(index)) return std::nullopt;
    return text(index);
}

std::optional<double> Statement::optional_real(int index) const {
    if (is_null(index)) return std::nullopt;
    return real(index);
}

std::optional<std::int64_t> Statement::optional_integer(int index) const {
    if (is_null(index)) return std::nullopt;
    return integer(index);
}

// ---- Connection ------------------------------------------------------------

// A connection is used by the thread that opened it only, so the engine's
// own per-call locking is left out (multi-thread mode).
Connection::Connection(const std::filesystem::path& file) : shared_(std::make_shared<detail::SqliteShared>()) {
    sqlite3* db = nullptr;
    // SQLite names its files in UTF-8 on every system.
    int rc = sqlite3_open_v2(base::path_text(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still yields a handle, which must be closed here because the
    // destructor does not run for a constructor that throws. The message is copied first, as it
    // belongs to that handle.
    if (rc != SQLITE_OK) {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw SqliteError(rc, "cannot open " + base::path_text(file) + ": " + message);
    }
    // From here on calls return extended codes, for example 2067 for a broken UNIQUE constraint
    // instead of the plain 19.
    sqlite3_extended_result_codes(db, 1);
    shared_->db = db;
}

Connection::Connection(Connection&& other) noexcept : shared_(std::move(other.shared_)) {}

// The database held so far is closed first, with its open transaction rolled back; statements
// prepared on it then fail when stepped.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

Connection::~Connection() { close(); }

sqlite3* Connection::db() const {
    if (!shared_ || shared_->db == nullptr) throw SqliteError(SQLITE_MISUSE, "the store connection is closed");
    return shared_->db;
}

void Connection::fail(int rc, std::string_view context) const {
    throw_error(shared_ ? shared_->db : nullptr, rc, context);
}

// The engine stops at the first failing statement; what ran before it in the script is not undone
// here. The error text is allocated by the engine, so it is copied and then released with
// sqlite3_free.
void Connection::exec(std::string_view sql) {
    std::string script(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db(), script.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(db()), message);
    }
}

Statement Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                &tail);
    if (rc != SQLITE_OK) fail(rc, sql);
    // Text holding only blanks or comments compiles without an error but gives no statement.
    if (stmt == nullptr) throw SqliteError(SQLITE_MISUSE, "empty statement: " + std::string(sql));
    return Statement(shared_, stmt);
}

void Connection::set_implicit_transactions(bool on) {
    // Called only for its throw on a closed connection. Switching the flag off does not end a
    // transaction already begun.
    db();
    shared_->implicit = on;
}

std::optional<std::filesystem::path> Connection::file() const {
    const char* name = sqlite3_db_filename(db(), "main");
    if (name == nullptr || *name == '\0') return std::nullopt;
    return base::path_from(name);
}

// A closed connection reports false, which makes commit and rollback do nothing on it instead of
// throwing.
bool Connection::in_transaction() const { return is_open() && !sqlite3_get_autocommit(shared_->db); }

void Connection::commit() {
    if (in_transaction()) exec("COMMIT");
}

void Connection::rollback() {
    if (in_transaction()) exec("ROLLBACK");
}

// May be called repeatedly. The rollback bypasses exec and ignores its result because the
// destructor comes through here and must not throw. It is sent explicitly since sqlite3_close_v2
// puts off the real close while statements remain, which would keep the transaction open too.
void Connection::close() {
    if (!shared_ || shared_->db == nullptr) return;
    sqlite3* db = shared_->db;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Statements still alive are finalized when they go; the engine closes
    // the file then.
    sqlite3_close_v2(db);
    // Clearing the pointer in the shared record is what makes surviving statements refuse to step.
    shared_->db = nullptr;
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db()); }

int Connection::changes() const { return sqlite3_changes(db()); }

}  // namespace corvane::core::store
