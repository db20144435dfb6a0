#pragma once
// Thin RAII layer over MariaDB Connector/C: a connection pool, prepared statements cached per
// connection, typed parameters (NULL included), buffered rows, and transactions that roll back
// unless committed. Every value reaches the server as a bound parameter, never spliced into SQL.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

struct st_mysql_stmt;  // Connector/C's MYSQL_STMT

namespace kel::db {

struct ConnParams {
    std::string host = "127.0.0.1";
    int port = 3306;
    std::string user;
    std::string password;
    std::string database;  // empty: a server-level connection that selects no database
    std::string charset = "utf8mb4";
    int connectTimeoutSec = 10;
    int readTimeoutSec = 30;
    int writeTimeoutSec = 30;
    // The user's word for a column of the database's tables ("Telepon" for telp), for messages
    // about the values the server refuses; without one, the column's name read as a phrase.
    std::string (*columnLabel)(std::string_view column) = nullptr;
};

struct PoolLimits {
    int maxOpen = 12;
    int maxIdle = 4;
    std::chrono::seconds lifetime = std::chrono::minutes(30);
};

// A DATE or DATETIME value as the server sent it (local wall-clock time).
struct DateTime {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    bool hasTime = false;
    std::string rfc3339() const;  // local offset, no fraction; a date gives local midnight
    std::string text() const;     // YYYY-MM-DD or YYYY-MM-DD HH:MM:SS
};

// One bound parameter.
class Arg {
public:
    using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;
    Arg(std::nullptr_t) : v_(nullptr) {}                           // NOLINT
    Arg(bool b) : v_(int64_t(b ? 1 : 0)) {}                         // NOLINT
    Arg(int i) : v_(int64_t(i)) {}                                  // NOLINT
    Arg(long i) : v_(int64_t(i)) {}                                 // NOLINT
    Arg(long long i) : v_(int64_t(i)) {}                            // NOLINT
    Arg(unsigned i) : v_(int64_t(i)) {}                             // NOLINT
    Arg(unsigned long i) : v_(int64_t(i)) {}                        // NOLINT
    Arg(double d) : v_(d) {}                                        // NOLINT
    Arg(const char* s) : v_(std::string(s)) {}                      // NOLINT
    Arg(std::string s) : v_(std::move(s)) {}                        // NOLINT
    Arg(std::string_view s) : v_(std::string(s)) {}                 // NOLINT
    template <class T>
    Arg(const std::optional<T>& o) : v_(nullptr) {                  // NOLINT
        if (o) v_ = Arg(*o).v_;
    }
    const Value& value() const { return v_; }

private:
    Value v_;
};
using Args = std::vector<Arg>;

using Cell = std::variant<std::monostate, int64_t, double, std::string, DateTime>;

class Row {
public:
    explicit Row(std::vector<Cell> cells = {}) : cells_(std::move(cells)) {}
    size_t size() const { return cells_.size(); }
    const Cell& cell(size_t i) const { return cells_.at(i); }
    bool isNull(size_t i) const { return std::holds_alternative<std::monostate>(cells_.at(i)); }
    // Text of a cell: NULL gives "", numbers their decimal text, DATE/DATETIME RFC 3339 with the
    // local offset (the form a date column takes when no SQL formatting is applied).
    std::string str(size_t i) const;
    int64_t i64(size_t i) const;   // NULL gives 0; text is parsed
    double f64(size_t i) const;    // NULL gives 0; text is parsed
    bool boolean(size_t i) const { return i64(i) != 0; }
    std::optional<std::string> optStr(size_t i) const;
    std::optional<int64_t> optI64(size_t i) const;
    std::optional<double> optF64(size_t i) const;

private:
    std::vector<Cell> cells_;
};
using Rows = std::vector<Row>;

struct ExecResult {
    uint64_t affected = 0;
    uint64_t lastInsertId = 0;
};

class Conn;
class Pool;

// A connection borrowed from the pool; returned on destruction.
class Lease {
public:
    Lease() = default;
    Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Conn> conn);
    Lease(Lease&&) noexcept;
    Lease& operator=(Lease&&) noexcept;
    ~Lease();
    Conn* operator->() const { return conn_.get(); }
    Conn& operator*() const { return *conn_; }
    explicit operator bool() const { return conn_ != nullptr; }
    void markBad() { bad_ = true; }

private:
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Conn> conn_;
    bool bad_ = false;
};

// Statement runner shared by the pool (one borrowed connection per call) and transactions.
class Conn {
public:
    ~Conn();
    Result<ExecResult> exec(std::string_view sql, const Args& args = {});
    Result<Rows> query(std::string_view sql, const Args& args = {});
    Result<std::optional<Row>> queryRow(std::string_view sql, const Args& args = {});
    // The rows one at a time, for an answer too large to hold whole; an error from `fn` stops the
    // reading and is returned.
    Result<void> each(std::string_view sql, const Args& args, const std::function<Result<void>(const Row&)>& fn);
    // Text protocol, for statements the prepared protocol does not take (and for transaction control).
    Result<ExecResult> execText(std::string_view sql);
    Result<void> ping();
    // A MariaDB server (rather than MySQL): it takes `INSERT ... RETURNING`.
    bool mariadb() const;
    bool broken() const { return broken_; }
    std::chrono::steady_clock::time_point created() const { return created_; }

private:
    friend class Pool;
    struct Impl;
    explicit Conn(std::unique_ptr<Impl> impl);
    // The statement's error, or the connection's when `stmt` is null.
    Error lastError(st_mysql_stmt* stmt = nullptr);
    // A value the server refused for its column (a text too long, a number out of range), said in
    // the user's words with the column's own limit; other errors come back unchanged.
    Error explainColumnError(Error e, std::string_view sql);
    Result<st_mysql_stmt*> run(std::string_view sql, const Args& args);  // the executed statement
    // Runs the statement and hands each row to `fn`, after telling `count` how many there are;
    // without `count`, as the rows arrive (the connection takes no other statement meanwhile).
    Result<void> fetch(std::string_view sql, const Args& args, const std::function<void(size_t)>& count,
                       const std::function<Result<void>(Row&)>& fn);
    std::unique_ptr<Impl> impl_;
    bool broken_ = false;
    std::chrono::steady_clock::time_point created_;
};

class Tx {
public:
    Tx() = default;
    explicit Tx(Lease lease) : lease_(std::move(lease)) {}
    Tx(Tx&&) noexcept = default;
    Tx& operator=(Tx&&) noexcept = default;
    ~Tx();
    Result<ExecResult> exec(std::string_view sql, const Args& args = {}) { return lease_->exec(sql, args); }
    Result<Rows> query(std::string_view sql, const Args& args = {}) { return lease_->query(sql, args); }
    Result<std::optional<Row>> queryRow(std::string_view sql, const Args& args = {}) {
        return lease_->queryRow(sql, args);
    }
    bool mariadb() const { return lease_->mariadb(); }
    Result<void> commit();
    void rollback();

private:
    Lease lease_;
    bool done_ = false;
};

class Pool : public std::enable_shared_from_this<Pool> {
public:
    // Creates the pool; no connection is made until the first use (like database/sql).
    static std::shared_ptr<Pool> create(ConnParams params, PoolLimits limits = {});
    ~Pool();

    Result<ExecResult> exec(std::string_view sql, const Args& args = {});
    Result<Rows> query(std::string_view sql, const Args& args = {});
    Result<std::optional<Row>> queryRow(std::string_view sql, const Args& args = {});
    Result<void> each(std::string_view sql, const Args& args, const std::function<Result<void>(const Row&)>& fn);
    Result<ExecResult> execText(std::string_view sql);
    Result<void> ping();
    Result<Tx> begin();
    Result<Lease> acquire();
    void close();
    const PoolLimits& limits() const { return limits_; }
    int openCount();

private:
    friend class Lease;
    Pool(ConnParams params, PoolLimits limits);
    Result<std::unique_ptr<Conn>> connect();
    void release(std::unique_ptr<Conn> conn, bool bad);
    template <class F>
    auto withConn(F&& fn) -> decltype(fn(std::declval<Conn&>()));

    ConnParams params_;
    PoolLimits limits_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Conn>> idle_;
    int open_ = 0;
    bool closed_ = false;
};

using PoolPtr = std::shared_ptr<Pool>;

// A column's name read as a phrase: "cara_bayar" reads "Cara bayar".
std::string columnPhrase(std::string_view column);

// True for errors after which the same transaction may succeed when run again.
inline bool isRetryable(const Error& e) { return e.code == dberr::Deadlock || e.code == dberr::LockWaitTimeout; }

// Runs fn inside one transaction and commits it. A deadlock or lock-wait time-out aborts the whole
// transaction, so it is run again from the start (a few times) before the error is returned; so is
// any error for which `alsoRetry` answers true (for example a document number drawn at the same
// moment by another till).
template <class T>
Result<T> inTransaction(Pool& pool, const std::function<Result<T>(Tx&)>& fn, int attempts = 5,
                        const std::function<bool(const Error&)>& alsoRetry = {}) {
    Error last;
    for (int i = 0; i < attempts; ++i) {
        auto tx = pool.begin();
        if (!tx) return fail(tx.error());
        auto r = fn(*tx);
        if (r) {
            auto c = tx->commit();
            if (c) return r;
            last = c.error();
        } else {
            last = r.error();
        }
        tx->rollback();
        if (!(isRetryable(last) || (alsoRetry && alsoRetry(last)))) return fail(last);
    }
    return fail(last);
}

}  // namespace kel::db
