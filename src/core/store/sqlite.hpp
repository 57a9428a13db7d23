#pragma once
// A thin owner of an SQLite connection and its prepared statements.
//
// Connection: one open database, closed (its open transaction rolled back)
// when the object goes away. A connection and its statements belong to the
// thread that opened it; it is never handed to another thread. With implicit transactions switched on, the
// first statement that writes begins a transaction which lasts until
// commit(); reads never begin one.
//
// Statement: one prepared statement; parameters bound by position (1-based)
// or by name (":name", "?NNN", "@name"), columns read by position (0-based)
// or by name. A statement that outlives its connection fails when used.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane::core::store {

// An error reported by the database engine; `code` is the extended result
// code.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

namespace detail {
struct SqliteShared {
    sqlite3* db = nullptr;
    bool implicit = false;
};
}  // namespace detail

class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters. Texts are copied by the engine unless bound with
    // bind_static, whose text must stay alive until the next reset or bind.
    Statement& bind(int position, std::nullopt_t);
    Statement& bind(int position, std::int64_t value);
    Statement& bind(int position, int value) { return bind(position, static_cast<std::int64_t>(value)); }
    Statement& bind(int position, double value);
    Statement& bind(int position, std::string_view text);
    Statement& bind(int position, const std::string& text) { return bind(position, std::string_view(text)); }
    Statement& bind(int position, const char* text) { return bind(position, std::string_view(text)); }
    template <class T>
    Statement& bind(int position, const std::optional<T>& value) {
        return value ? bind(position, *value) : bind(position, std::nullopt);
    }
    Statement& bind_static(int position, std::string_view text);
    Statement& bind_static(int position, const std::string& text) { return bind_static(position, std::string_view(text)); }
    Statement& bind_static(int position, const std::optional<std::string>& text) {
        return text ? bind_static(position, std::string_view(*text)) : bind(position, std::nullopt);
    }
    template <class T>
    Statement& bind(std::string_view name, const T& value) { return bind(parameter_index(name), value); }
    Statement& bind(std::string_view name, const char* value) { return bind(parameter_index(name), value); }
    // Position of a named parameter (with its prefix, as in ":month");
    // throws SqliteError when the statement has no such parameter.
    int parameter_index(std::string_view name) const;
    int parameter_count() const;

    // Runs the statement one step: true when a row is ready to be read,
    // false when the statement has finished.
    bool step();
    // Steps to the end and resets, keeping the bindings: for statements that
    // return no rows, run once per row of a batch.
    void run();
    // Makes the statement ready to run again; bindings stay.
    void reset();
    void clear_bindings();

    // Columns of the current row.
    int column_count() const;
    std::string column_name(int index) const;
    // Position of a column by its name; throws SqliteError for an unknown
    // name.
    int column_index(std::string_view name) const;
    bool is_null(int index) const;
    std::int64_t integer(int index) const;
    double real(int index) const;
    // The column as text (NULL gives empty text); the view lasts until the
    // next step, reset or column conversion.
    std::string_view text_view(int index) const;
    std::string text(int index) const { return std::string(text_view(index)); }
    std::optional<std::string> optional_text(int index) const;
    std::optional<double> optional_real(int index) const;
    std::optional<std::int64_t> optional_integer(int index) const;
    bool is_null(std::string_view name) const { return is_null(column_index(name)); }
    std::int64_t integer(std::string_view name) const { return integer(column_index(name)); }
    double real(std::string_view name) const { return real(column_index(name)); }
    std::string_view text_view(std::string_view name) const { return text_view(column_index(name)); }
    std::string text(std::string_view name) const { return text(column_index(name)); }
    std::optional<std::string> optional_text(std::string_view name) const { return optional_text(column_index(name)); }
    std::optional<double> optional_real(std::string_view name) const { return optional_real(column_index(name)); }
    std::optional<std::int64_t> optional_integer(std::string_view name) const {
        return optional_integer(column_index(name));
    }

    bool valid() const { return stmt_ != nullptr; }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Connection;
    Statement(std::shared_ptr<detail::SqliteShared> owner, sqlite3_stmt* stmt) : owner_(std::move(owner)), stmt_(stmt) {}
    [[noreturn]] void fail(int rc) const;

    std::shared_ptr<detail::SqliteShared> owner_;
    sqlite3_stmt* stmt_ = nullptr;
    mutable std::vector<std::string> column_names_;  // filled on first lookup by name
};

class Connection {
public:
    Connection() = default;
    // Opens (creating when absent) the database file; throws SqliteError.
    explicit Connection(const std::filesystem::path& file);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Rolls back an open transaction and closes.
    ~Connection();

    // Runs a script of one or more statements as they stand, outside the
    // implicit transaction rules.
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);

    // When on, the first writing statement stepped outside a transaction
    // begins one (BEGIN), held until commit() or rollback().
    void set_implicit_transactions(bool on);
    bool implicit_transactions() const { return shared_ && shared_->implicit; }
    bool in_transaction() const;
    // Commits the open transaction, if any.
    void commit();
    // Discards the open transaction, if any.
    void rollback();
    // Rolls back what is open and closes; further use fails.
    void close();
    bool is_open() const { return shared_ && shared_->db; }
    // The database file as the engine resolved it; none for an in-memory or
    // temporary database. Other connections to it see what is committed.
    std::optional<std::filesystem::path> file() const;

    std::int64_t last_insert_rowid() const;
    int changes() const;
    [[noreturn]] void fail(int rc, std::string_view context = {}) const;
    sqlite3* handle() const { return shared_ ? shared_->db : nullptr; }

private:
    friend class Statement;
    sqlite3* db() const;

    // Kept on the heap so statements stay bound to it when the connection
    // object moves.
    std::shared_ptr<detail::SqliteShared> shared_;
};



}  // namespace corvane::core::store
