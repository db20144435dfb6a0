#pragma once
// Thin RAII layer over MariaDB Connector/C: a connection pool, prepared statements cached per
// connection, typed parameters (NULL included), buffered rows, rows read into records by column
// name, and transactions that roll back unless committed. Every value reaches the server as a
// bound parameter, never spliced into SQL.
#include <chrono>
#include <cmath>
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

#include <fmt/format.h>

#include "common/record.hpp"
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
    Arg(unsigned long long i) : v_(int64_t(i)) {}                   // NOLINT (size_t on Windows)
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

// The names of a result's columns, in order (a column's alias where the statement gives one).
using Columns = std::vector<std::string>;

class Row {
public:
    explicit Row(std::vector<Cell> cells = {}, std::shared_ptr<const Columns> columns = nullptr)
        : cells_(std::move(cells)), columns_(std::move(columns)) {}
    size_t size() const { return cells_.size(); }
    // The names of the row's columns (shared by every row of one result); empty for a row made by hand.
    const Columns& columns() const;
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
    std::shared_ptr<const Columns> columns_;
};
using Rows = std::vector<Row>;

// Told a result's column names before its first row is read (also when there is none); an error
// stops the reading.
using OnColumns = std::function<Result<void>(const Columns&)>;

// Rows read into records by column name. A statement names its columns with the record's JSON keys
// (`COALESCE(cara_bayar,'TUNAI') AS caraBayar`) and each column fills the field of its key, so a
// column added to a SELECT or moved in it can never shift another field. A column that matches no
// field, or a field a column cannot fill (a list, a record), or a field named twice is refused
// before the first row is read; a field that no column names keeps its default (for values worked
// out afterwards). A NULL gives the field its empty value ("" or 0) unless the field is optional; a
// fractional number read into a whole-number field is rounded to the nearest whole number. A DATE or
// DATETIME column read into a DateTime field keeps its parts as the server sent them.
//
//   KTRY_SET(auto sales, pool.query<SaleRow>("SELECT p.id, COUNT(i.id) AS itemCount FROM ..."));
template <Record T>
class RecordReader {
public:
    static Result<RecordReader> of(const Columns& columns);
    void read(const Row& r, T& out) const;
    T read(const Row& r) const {
        T out{};
        read(r, out);
        return out;
    }

private:
    std::vector<int> column_;  // for each field in declaration order: its column, or -1
};

// One row into a record, or into the fields of `out` that its columns name; the row's own column
// names say which field each cell fills.
template <Record T>
Result<void> fromRow(const Row& r, T& out) {
    if (r.columns().size() != r.size()) return fail(fmt::format("baris tanpa nama kolom untuk {}", T::kelName()));
    KTRY_SET(auto reader, RecordReader<T>::of(r.columns()));
    reader.read(r, out);
    return {};
}
template <Record T>
Result<T> fromRow(const Row& r) {
    T out{};
    KTRY(fromRow(r, out));
    return out;
}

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
    Result<void> each(std::string_view sql, const Args& args, const std::function<Result<void>(const Row&)>& fn,
                      const OnColumns& onColumns = {});
    // The same, read into records of type T by column name (RecordReader).
    template <Record T>
    Result<std::vector<T>> query(std::string_view sql, const Args& args = {});
    template <Record T>
    Result<std::optional<T>> queryRow(std::string_view sql, const Args& args = {});
    template <Record T>
    Result<void> each(std::string_view sql, const Args& args, const std::function<Result<void>(T&&)>& fn);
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
    // The statement's error, or the connection's when `stmt` is null, in the user's words
    // (explainError); `sql`: the statement that just ran, when it is the one that failed.
    Error lastError(st_mysql_stmt* stmt = nullptr, std::string_view sql = {});
    // What a server or client error means, in the user's words, with the code kept: a value the
    // server refused for its column (a text too long, a number out of range, a date it cannot read,
    // NULL, a reference to nothing) names the column as the page does, and the column's own limit
    // when `sql` is the statement that failed; a lost connection, locks and the server's limits are
    // said plainly. Errors without a translation come back unchanged.
    Error explainError(Error e, std::string_view sql);
    Result<st_mysql_stmt*> run(std::string_view sql, const Args& args);  // the executed statement
    // Runs the statement and hands each row to `fn`, after telling `onColumns` the column names and
    // `count` how many rows there are; without `count`, as the rows arrive (the connection takes no
    // other statement meanwhile).
    Result<void> fetch(std::string_view sql, const Args& args, const OnColumns& onColumns,
                       const std::function<void(size_t)>& count, const std::function<Result<void>(Row&)>& fn);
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
    template <Record T>
    Result<std::vector<T>> query(std::string_view sql, const Args& args = {}) {
        return lease_->query<T>(sql, args);
    }
    template <Record T>
    Result<std::optional<T>> queryRow(std::string_view sql, const Args& args = {}) {
        return lease_->queryRow<T>(sql, args);
    }
    bool mariadb() const { return lease_->mariadb(); }
    // The connection died under the transaction (until it is committed or rolled back).
    bool broken() const { return lease_ && lease_->broken(); }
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
    Result<void> each(std::string_view sql, const Args& args, const std::function<Result<void>(const Row&)>& fn,
                      const OnColumns& onColumns = {});
    template <Record T>
    Result<std::vector<T>> query(std::string_view sql, const Args& args = {}) {
        return withConn([&](Lease& c) { return c->query<T>(sql, args); });
    }
    template <Record T>
    Result<std::optional<T>> queryRow(std::string_view sql, const Args& args = {}) {
        return withConn([&](Lease& c) { return c->queryRow<T>(sql, args); });
    }
    template <Record T>
    Result<void> each(std::string_view sql, const Args& args, const std::function<Result<void>(T&&)>& fn);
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
    // Runs fn on a borrowed connection, once more on a fresh one when the connection turns out
    // dead (Retry::kStatement). `delivered`: set by fn once part of its answer has been handed on,
    // after which it is not run again.
    template <class F>
    auto withConn(F&& fn, const bool* delivered = nullptr) -> decltype(fn(std::declval<Lease&>()));

    ConnParams params_;
    PoolLimits limits_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::unique_ptr<Conn>> idle_;
    int open_ = 0;
    bool closed_ = false;
};

using PoolPtr = std::shared_ptr<Pool>;

// ---------------------------------------------------------------- rows into records

namespace detail {

template <class M>
inline constexpr bool fromCell = std::is_same_v<M, std::string> || std::is_arithmetic_v<M> || std::is_same_v<M, DateTime>;
template <class M>
inline constexpr bool fromCell<std::optional<M>> = fromCell<M>;

template <class M>
void readCell(const Row& r, size_t i, M& out) {
    if constexpr (is_optional<M>::value) {
        if (r.isNull(i)) {
            out.reset();
        } else {
            typename M::value_type v{};
            readCell(r, i, v);
            out = std::move(v);
        }
    } else if constexpr (std::is_same_v<M, std::string>) {
        out = r.str(i);
    } else if constexpr (std::is_same_v<M, DateTime>) {
        const DateTime* t = std::get_if<DateTime>(&r.cell(i));
        out = t ? *t : DateTime{};
    } else if constexpr (std::is_same_v<M, bool>) {
        out = r.i64(i) != 0;
    } else if constexpr (std::is_integral_v<M>) {
        const double* d = std::get_if<double>(&r.cell(i));
        out = static_cast<M>(d ? std::llround(*d) : r.i64(i));
    } else {
        out = static_cast<M>(r.f64(i));
    }
}

template <class F> struct FieldMember;
template <class C, class M> struct FieldMember<Field<C, M>> { using type = M; };
// Whether a cell can fill the field declared by F.
template <class F>
inline constexpr bool fillable = fromCell<typename FieldMember<std::remove_cvref_t<F>>::type>;

}  // namespace detail

template <Record T>
Result<RecordReader<T>> RecordReader<T>::of(const Columns& columns) {
    struct Key {
        const char* name;
        bool fillable;
    };
    std::vector<Key> keys;
    std::apply([&](const auto&... f) { (keys.push_back({f.key, detail::fillable<decltype(f)>}), ...); }, T::kelFields());
    RecordReader reader;
    reader.column_.assign(keys.size(), -1);
    for (size_t c = 0; c < columns.size(); ++c) {
        const std::string& name = columns[c];
        size_t k = 0;
        while (k < keys.size() && name != keys[k].name) ++k;
        if (k == keys.size()) return fail(fmt::format("kolom \"{}\" tidak cocok dengan kunci mana pun dari {}", name, T::kelName()));
        if (!keys[k].fillable) return fail(fmt::format("kolom \"{}\" tidak bisa mengisi {}.{}", name, T::kelName(), name));
        if (reader.column_[k] >= 0) return fail(fmt::format("kolom \"{}\" muncul dua kali untuk {}", name, T::kelName()));
        reader.column_[k] = static_cast<int>(c);
    }
    return reader;
}

template <Record T>
void RecordReader<T>::read(const Row& r, T& out) const {
    size_t k = 0;
    auto one = [&](const auto& f) {
        const int c = column_[k++];
        if constexpr (detail::fillable<decltype(f)>) {
            if (c >= 0) detail::readCell(r, static_cast<size_t>(c), out.*(f.ptr));
        }
    };
    std::apply([&](const auto&... f) { (one(f), ...); }, T::kelFields());
}

template <Record T>
Result<void> Conn::each(std::string_view sql, const Args& args, const std::function<Result<void>(T&&)>& fn) {
    std::optional<RecordReader<T>> reader;
    return fetch(
        sql, args,
        [&](const Columns& c) -> Result<void> {
            KTRY_SET(reader, RecordReader<T>::of(c));
            return {};
        },
        nullptr, [&](Row& r) { return fn(reader->read(r)); });
}

template <Record T>
Result<std::vector<T>> Conn::query(std::string_view sql, const Args& args) {
    std::vector<T> out;
    std::optional<RecordReader<T>> reader;
    KTRY(fetch(
        sql, args,
        [&](const Columns& c) -> Result<void> {
            KTRY_SET(reader, RecordReader<T>::of(c));
            return {};
        },
        [&](size_t n) { out.reserve(n); },
        [&](Row& r) -> Result<void> {
            out.push_back(reader->read(r));
            return {};
        }));
    return out;
}

template <Record T>
Result<std::optional<T>> Conn::queryRow(std::string_view sql, const Args& args) {
    KTRY_SET(auto all, query<T>(sql, args));
    if (all.empty()) return std::optional<T>{};
    return std::optional<T>{std::move(all.front())};
}

template <Record T>
Result<void> Pool::each(std::string_view sql, const Args& args, const std::function<Result<void>(T&&)>& fn) {
    std::optional<RecordReader<T>> reader;
    return each(
        sql, args, [&](const Row& r) { return fn(reader->read(r)); },
        [&](const Columns& c) -> Result<void> {
            KTRY_SET(reader, RecordReader<T>::of(c));
            return {};
        });
}

// A column's name read as a phrase: "cara_bayar" reads "Cara bayar".
std::string columnPhrase(std::string_view column);

// True for errors after which the same transaction may succeed when run again.
inline bool isRetryable(const Error& e) { return e.code == dberr::Deadlock || e.code == dberr::LockWaitTimeout; }

// How a failed attempt ended, beyond its error (told by the attempt itself).
struct Attempt {
    bool connectionDied = false;  // the connection it ran on died under it
    bool delivered = false;       // part of its answer was handed on already (rows read out)
};

// When failed work on the database is run again, and how often; the rule for the whole program is
// Retry::again:
// - A statement on its own, or the START TRANSACTION that opens a transaction (kStatement), whose
//   connection died (the server closed it while it lay idle in the pool, or restarted) runs once
//   more on a fresh connection. Any other error is its answer.
// - A whole transaction (the default) runs again when the server aborted it, a deadlock or a
//   lock-wait time-out having rolled all of it back, or when it failed with an error `alsoRetry`
//   names (a document number another till drew at the same moment).
// - Nothing runs again once part of its answer was handed on, nor a transaction whose connection
//   died under it: its COMMIT may have been applied with the answer lost (the checkout looks its
//   sale up by the request key instead). A statement inside a transaction is never run again on
//   its own (Tx runs each once).
struct Retry {
    enum class Work { Transaction, Statement };
    Work work = Work::Transaction;
    int attempts = 5;  // in all, the first included
    // Before the n-th further attempt, a random pause of 1 ms up to n times this, so that the
    // transactions that collided do not meet again in lockstep; none when zero.
    std::chrono::milliseconds pause{0};
    std::function<bool(const Error&)> alsoRetry;

    // Whether an attempt that failed with `e`, ending as `how` says, is worth another.
    bool again(const Error& e, const Attempt& how) const {
        if (how.delivered) return false;
        if (work == Work::Statement) return how.connectionDied;
        if (how.connectionDied) return false;
        return isRetryable(e) || (alsoRetry && alsoRetry(e));
    }
    static const Retry kStatement;
};
inline const Retry Retry::kStatement{.work = Retry::Work::Statement, .attempts = 2};

// Sleeps before further attempt `n` (1 for the second attempt) as `pause` says.
void pauseBeforeAttempt(std::chrono::milliseconds pause, int n);

// Runs `attempt` (which answers a Result, and may take an Attempt& to say how it ended) until it
// succeeds, fails in a way `policy` does not run again, or the attempts are spent; answers its last
// result.
template <class F>
auto retry(const Retry& policy, F&& attempt) {
    auto once = [&](Attempt& how) {
        if constexpr (std::is_invocable_v<F&, Attempt&>)
            return attempt(how);
        else
            return attempt();
    };
    using R = decltype(once(std::declval<Attempt&>()));
    Error last;
    for (int n = 0; n < policy.attempts; ++n) {
        if (n > 0 && policy.pause.count() > 0) pauseBeforeAttempt(policy.pause, n);
        Attempt how;
        R r = once(how);
        if (r) return r;
        if (!policy.again(r.error(), how)) return r;
        last = r.error();
    }
    return R(fail(last));
}

template <class F>
auto Pool::withConn(F&& fn, const bool* delivered) -> decltype(fn(std::declval<Lease&>())) {
    using R = decltype(fn(std::declval<Lease&>()));
    return retry(Retry::kStatement, [&](Attempt& how) -> R {
        auto lease = acquire();
        if (!lease) return fail(lease.error());
        R r = fn(*lease);
        // fn may have taken the connection (a transaction begun on it).
        if (!r && *lease) how.connectionDied = (*lease)->broken();
        how.delivered = delivered && *delivered;
        return r;
    });
}

// Runs fn inside one transaction and commits it; rolls back when fn or the commit fails. `how`:
// told whether the transaction's connection died under it.
template <class T>
Result<T> runTransaction(Pool& pool, const std::function<Result<T>(Tx&)>& fn, Attempt* how = nullptr) {
    auto tx = pool.begin();
    if (!tx) return fail(tx.error());
    auto r = fn(*tx);
    if (r) {
        auto c = tx->commit();
        if (c) return r;
        r = fail(c.error());
    }
    if (how) how->connectionDied = tx->broken();
    tx->rollback();
    return r;
}

// One transaction run again from the start as `policy` says.
template <class T>
Result<T> inTransaction(Pool& pool, const std::function<Result<T>(Tx&)>& fn, const Retry& policy = {}) {
    return retry(policy, [&](Attempt& how) { return runTransaction<T>(pool, fn, &how); });
}

}  // namespace kel::db
