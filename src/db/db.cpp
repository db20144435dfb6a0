/*
 * Wraps the MySQL/MariaDB C client. Conn owns one connection and a per-connection cache of
 * prepared statements, runs text or prepared statements, and converts fetched columns into Row
 * cells. Its errors are rewritten into the user's language, naming the column and table where the
 * server's message shows them. Pool hands out Leases, reusing idle connections until their
 * lifetime passes and capping how many are open. Tx holds a lease from START TRANSACTION until
 * COMMIT or ROLLBACK. Pool's statement methods all run through withConn with a leased connection.
 */
#include "db/db.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>
#include <mysql.h>
#include <errmsg.h>

#include "common/clock.hpp"
#include "common/format.hpp"
#include "common/handle.hpp"
#include "common/text.hpp"

namespace kel::db {

namespace {

// Ensures the client library is initialised once per process, the first time a Pool is created.
std::once_flag libraryInit;

// Server errors look like "Error 1062 (23000): Duplicate entry ..."; client errors are the
// library's own text. (The user reads them translated: meaning and Conn::explainError.)
Error makeError(unsigned code, const char* sqlstate, const char* msg) {
    // Codes 1000–1999 and 3000 and above come from the server and are formatted with their
    // SQLSTATE; a client code in 2000–2999 keeps the library's text, or a generic text with the
    // code when that text is empty.
    if (code >= 1000 && code < 2000) return Error{fmt::format("Error {} ({}): {}", code, sqlstate, msg), code};
    if (code >= 3000) return Error{fmt::format("Error {} ({}): {}", code, sqlstate, msg), code};
    return Error{msg && *msg ? std::string(msg) : fmt::format("kesalahan koneksi {}", code), code};
}

// What an error means, in the user's words, for the errors whose meaning needs no column: the
// connection, the server's limits, locks. The code stays, so callers still tell errors apart by it;
// an error without a translation keeps its text.
Error meaning(Error e) {
    const char* text = nullptr;
    switch (e.code) {
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        case 1927:  // the connection was killed
        case 4031:  // disconnected by the server for inactivity
            text = "koneksi ke server database terputus";
            break;
        case CR_CONN_HOST_ERROR:
        case CR_CONNECTION_ERROR:
        case CR_UNKNOWN_HOST:
            text = "tidak bisa terhubung ke server database — pastikan server database berjalan";
            break;
        case CR_COMMANDS_OUT_OF_SYNC:
            text = "koneksi ke server database kacau (perintah tidak berurutan); coba lagi";
            break;
        case dberr::LockWaitTimeout:
            text = "database sibuk: data yang dibutuhkan terlalu lama dipakai pekerjaan lain; coba lagi";
            break;
        case dberr::Deadlock:
            text = "database sibuk: dua pekerjaan saling menunggu; coba lagi";
            break;
        case 1390:  // too many placeholders in one statement
            text = "permintaan terlalu besar untuk satu perintah database";
            break;
        case 1153:  // packet bigger than max_allowed_packet
            text = "permintaan terlalu besar untuk server database";
            break;
        case 1040:
            text = "server database sedang penuh (terlalu banyak koneksi); coba lagi sebentar lagi";
            break;
        case 1969:  // MariaDB's max_statement_time
        case 3024:  // MySQL's max_execution_time
            text = "perintah database terlalu lama dan dihentikan server";
            break;
        case 1317:
            text = "perintah database dihentikan";
            break;
        case 1045:
            text = "akses ke server database ditolak — periksa nama pengguna dan kata sandi";
            break;
        case 1049:
            text = "database yang dipilih tidak ada di server";
            break;
        default: break;
    }
    if (text) e.msg = text;
    return e;
}

// Only these codes mark the connection broken, which makes its Lease discard it instead of
// returning it to the pool.
bool connectionLost(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONN_HOST_ERROR ||
           code == CR_CONNECTION_ERROR || code == CR_COMMANDS_OUT_OF_SYNC;
}

// strtod takes the leading number and ignores the rest, so "12.5abc" gives 12.5; an empty or
// non-numeric text gives nullopt.
std::optional<double> parseNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return std::nullopt;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- values

std::string DateTime::rfc3339() const {
    // A value that has only a date is written at midnight.
    return rfc3339Local(y, mo, d, hasTime ? h : 0, hasTime ? mi : 0, hasTime ? s : 0);
}

std::string DateTime::text() const {
    if (!hasTime) return fmt::format("{:04d}-{:02d}-{:02d}", y, mo, d);
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", y, mo, d, h, mi, s);
}

const Columns& Row::columns() const {
    static const Columns none;
    // A row built without a column list answers with one shared empty list.
    return columns_ ? *columns_ : none;
}

// A cell holding none of these types, such as a NULL column that fetch leaves untouched, reads as
// empty text.
std::string Row::str(size_t i) const {
    const Cell& c = cells_.at(i);
    if (auto p = std::get_if<std::string>(&c)) return *p;
    if (auto p = std::get_if<int64_t>(&c)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&c)) return shortestDecimal(*p);
    if (auto p = std::get_if<DateTime>(&c)) return p->rfc3339();
    return {};
}

int64_t Row::i64(size_t i) const {
    const Cell& c = cells_.at(i);
    if (auto p = std::get_if<int64_t>(&c)) return *p;
    // Doubles are truncated toward zero, and text is read by strtoll, so text that is not a number
    // reads as 0.
    if (auto p = std::get_if<double>(&c)) return static_cast<int64_t>(*p);
    if (auto p = std::get_if<std::string>(&c)) return std::strtoll(p->c_str(), nullptr, 10);
    return 0;
}

double Row::f64(size_t i) const {
    const Cell& c = cells_.at(i);
    if (auto p = std::get_if<double>(&c)) return *p;
    if (auto p = std::get_if<int64_t>(&c)) return static_cast<double>(*p);
    if (auto p = std::get_if<std::string>(&c)) return parseNumber(*p).value_or(0);
    return 0;
}

std::optional<std::string> Row::optStr(size_t i) const {
    // isNull is checked first, so a NULL stays apart from a real 0 or empty text.
    if (isNull(i)) return std::nullopt;
    return str(i);
}
std::optional<int64_t> Row::optI64(size_t i) const {
    if (isNull(i)) return std::nullopt;
    return i64(i);
}
std::optional<double> Row::optF64(size_t i) const {
    if (isNull(i)) return std::nullopt;
    return f64(i);
}

// ---------------------------------------------------------------- connection

namespace {
using Connection = Handle<MYSQL*, [](MYSQL* m) { mysql_close(m); }>;
using Statement = Handle<MYSQL_STMT*, [](MYSQL_STMT* st) { mysql_stmt_close(st); }>;
using ResultSet = Handle<MYSQL_RES*, [](MYSQL_RES* r) { mysql_free_result(r); }>;
}  // namespace

struct Conn::Impl {
    Connection mysql;
    // Declared after the connection: closed before it.
    std::unordered_map<std::string, Statement> stmts;
    // Comes from ConnParams; when it is null, explainError falls back to columnPhrase.
    std::string (*columnLabel)(std::string_view) = nullptr;
};

Conn::Conn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), created_(std::chrono::steady_clock::now()) {}

Conn::~Conn() = default;

Error Conn::lastError(MYSQL_STMT* st, std::string_view sql) {
    Error e;
    // A connection lost while a statement's rows stream in is told on the connection only.
    if (st && mysql_stmt_errno(st) != 0) {
        e = makeError(mysql_stmt_errno(st), mysql_stmt_sqlstate(st), mysql_stmt_error(st));
    } else {
        e = makeError(mysql_errno(impl_->mysql.get()), mysql_sqlstate(impl_->mysql.get()), mysql_error(impl_->mysql.get()));
    }
    // The flag is set before the text is rewritten, because the rewrite keeps the code but not the
    // library's wording.
    if (connectionLost(e.code)) broken_ = true;
    return explainError(std::move(e), sql);
}

namespace {

// The table a writing statement names first: INSERT [IGNORE] INTO t, REPLACE INTO t, UPDATE t.
std::string writtenTable(std::string_view sql) {
    // "INSERT IGNORE INTO `barang` (..." gives "barang", and "UPDATE harga_level SET ..." gives
    // "harga_level"; any other statement gives "".
    static const std::regex re(R"(^\s*(?:INSERT\s+(?:IGNORE\s+)?INTO|REPLACE\s+INTO|UPDATE(?:\s+IGNORE)?)\s+`?(\w+))",
                               std::regex::icase);
    std::cmatch m;
    if (std::regex_search(sql.data(), sql.data() + sql.size(), m, re)) return m[1].str();
    return "";
}

// The column a server error names: "... for column 'nama' at row 1", "Column 'nama' cannot be null",
// or MariaDB's "... for column `db`.`table`.`nama` at row 1".
std::string namedColumn(const std::string& msg) {
    // The 7 skipped characters are "column " or "Column ". "Column 'nama' cannot be null" gives
    // "nama", and a quoted "t.nama" is cut after its last dot.
    auto at = msg.find("column ");
    if (at == std::string::npos) at = msg.find("Column ");
    if (at == std::string::npos) return "";
    size_t i = at + 7;
    if (i < msg.size() && msg[i] == '\'') {
        const auto end = msg.find('\'', i + 1);
        if (end == std::string::npos) return "";
        std::string col = msg.substr(i + 1, end - i - 1);
        if (auto dot = col.rfind('.'); dot != std::string::npos) col.erase(0, dot + 1);
        return col;
    }
    // `a`.`b`.`c`: the last name.
    std::string col;
    // For "`db`.`t`.`nama`" the loop reads db, then t, then nama, and keeps the last.
    while (i < msg.size() && msg[i] == '`') {
        const auto end = msg.find('`', i + 1);
        if (end == std::string::npos) return "";
        col = msg.substr(i + 1, end - i - 1);
        i = end + 1;
        if (i < msg.size() && msg[i] == '.') ++i;
    }
    return col;
}

// The text between `open` and the next `close` after it, or "".
std::string between(const std::string& msg, std::string_view open, std::string_view close) {
    // With the open text "FOREIGN KEY (`" and the close text "`)", "... FOREIGN KEY (`id_barang`)
    // REFERENCES ..." gives "id_barang".
    const auto a = msg.find(open);
    if (a == std::string::npos) return "";
    const auto b = msg.find(close, a + open.size());
    if (b == std::string::npos) return "";
    return msg.substr(a + open.size(), b - a - open.size());
}

// The value a server error quotes: "Incorrect datetime value: 'besok' for column ...".
std::string quotedValue(const std::string& msg) {
    // The search runs from the first ": '" to the last "' for column", so a value that itself
    // holds quotes comes out whole: "...value: 'besok' for column 'tgl'..." gives besok.
    const auto a = msg.find(": '");
    const auto b = msg.rfind("' for column");
    if (a == std::string::npos || b == std::string::npos || b < a + 3) return "";
    return msg.substr(a + 3, b - a - 3);
}

// A table's name as a word of the page: "harga_level" reads "harga level".
std::string tableWords(std::string t) {
    for (char& c : t)
        if (c == '_') c = ' ';
    return t;
}

// "-128 dan 127" for a whole-number column type; empty for other types.
std::string integerRange(const std::string& dataType, const std::string& columnType) {
    // A signed tinyint gives half = 128, so "-128 dan 127". An unsigned int gives "0 dan
    // 4294967295". An unsigned bigint uses ~0ULL because 1ULL << 64 cannot be computed.
    int bits = 0;
    if (dataType == "tinyint") bits = 8;
    else if (dataType == "smallint") bits = 16;
    else if (dataType == "mediumint") bits = 24;
    else if (dataType == "int") bits = 32;
    else if (dataType == "bigint") bits = 64;
    if (!bits) return "";
    if (columnType.find("unsigned") != std::string::npos)
        return fmt::format("0 dan {}", bits == 64 ? ~0ULL : (1ULL << bits) - 1);
    const unsigned long long half = 1ULL << (bits - 1);
    return fmt::format("-{} dan {}", half, half - 1);
}

}  // namespace

// Rewrites the errors that name a column, a referenced row or a duplicate value; every other error
// goes to meaning.
Error Conn::explainError(Error e, std::string_view sql) {
    const std::string column = namedColumn(e.msg);
    const std::string label = column.empty() ? std::string()
                              : impl_->columnLabel ? impl_->columnLabel(column)
                                                   : columnPhrase(column);
    switch (e.code) {
        case dberr::DataTooLong:
        case dberr::OutOfRange: {
            if (column.empty()) break;
            // The column as the database holds it now, preferring the table the statement writes;
            // only after a statement ran (the connection is free then).
            std::optional<Row> def;
            // ORDER BY TABLE_NAME = ? DESC puts the table the statement writes first, and another
            // table with a column of that name is the fallback. A failed lookup just leaves the
            // shorter message.
            if (!sql.empty()) {
                auto r = queryRow("SELECT DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                  "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = ? ORDER BY TABLE_NAME = ? DESC LIMIT 1",
                                  {column, writtenTable(sql)});
                if (r) def = std::move(*r);
            }
            if (e.code == dberr::DataTooLong) {
                // CHARACTER_MAXIMUM_LENGTH is NULL for columns that are not text, so such a column
                // gets the message without a maximum.
                if (def && !def->isNull(2))
                    return Error{fmt::format("{} terlalu panjang (maksimal {} karakter)", label, def->i64(2)), e.code};
                return Error{label + " terlalu panjang", e.code};
            }
            const std::string range = def ? integerRange(def->str(0), def->str(1)) : "";
            if (!range.empty()) return Error{fmt::format("{} harus antara {}", label, range), e.code};
            return Error{label + " di luar jangkauan", e.code};
        }
        case 1292:  // a date or time the server cannot read
            if (column.empty()) break;
            return Error{fmt::format("{} bukan tanggal/waktu yang sah: {}", label, kel::quoted(quotedValue(e.msg))), e.code};
        case 1366:  // a number the server cannot read
            if (column.empty()) break;
            return Error{fmt::format("{} harus angka: {}", label, kel::quoted(quotedValue(e.msg))), e.code};
        case 1048:  // NULL into a NOT NULL column
            if (column.empty()) break;
            return Error{label + " wajib diisi", e.code};
        case 1452: {  // a reference to a row that does not exist
            const std::string col = between(e.msg, "FOREIGN KEY (`", "`)");
            const std::string parent = between(e.msg, "REFERENCES `", "`");
            if (col.empty() || parent.empty()) return Error{"data yang dirujuk tidak ada", e.code};
            const std::string what = impl_->columnLabel ? impl_->columnLabel(col) : columnPhrase(col);
            return Error{fmt::format("{} tidak ada di data {}", what, tableWords(parent)), e.code};
        }
        case 1451: {  // a row others still refer to
            // "fails (`db`.`detail_jual`, CONSTRAINT ..." gives db`.`detail_jual`; the text after
            // the last "`.`" minus the final backtick is detail_jual, which reads "detail jual".
            std::string child = between(e.msg, "fails (`", ", CONSTRAINT");
            if (auto dot = child.rfind("`.`"); dot != std::string::npos) child = child.substr(dot + 3);
            if (!child.empty() && child.back() == '`') child.pop_back();
            return Error{child.empty() ? "data masih dipakai oleh data lain"
                                       : fmt::format("data masih dipakai di data {}", tableWords(child)),
                         e.code};
        }
        case dberr::DupEntry:
            // "Duplicate entry 'B01' for key ..." becomes B01 in double quotes, followed by the
            // "already exists" text.
            return Error{fmt::format("{} sudah ada (tidak boleh ganda)", kel::quoted(between(e.msg, "entry '", "' for key"))),
                         e.code};
        default: break;
    }
    return meaning(std::move(e));
}

Result<ExecResult> Conn::execText(std::string_view sql) {
    // The text is sent with its length. The loop stores and frees every result the query returns,
    // so the connection is free again, and the counts left are those of the last result.
    if (mysql_real_query(impl_->mysql.get(), sql.data(), sql.size()) != 0) return fail(lastError());
    ExecResult r;
    // Drain any result sets so the connection stays usable.
    do {
        // Null for a result without rows; the handle frees a stored result at the end of each
        // pass.
        ResultSet drained{mysql_store_result(impl_->mysql.get())};
        r.affected = mysql_affected_rows(impl_->mysql.get());
        r.lastInsertId = mysql_insert_id(impl_->mysql.get());
    } while (mysql_next_result(impl_->mysql.get()) == 0);
    // mysql_next_result stops the loop both when no results remain and on an error, so errno tells
    // the two apart.
    if (mysql_errno(impl_->mysql.get()) != 0) return fail(lastError());
    return r;
}

bool Conn::mariadb() const { return mariadb_connection(impl_->mysql.get()) != 0; }

Result<void> Conn::ping() {
    if (mysql_ping(impl_->mysql.get()) != 0) return fail(lastError());
    return {};
}

namespace {

struct BoundParams {
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> ints;
    std::vector<double> dbls;
    std::vector<unsigned long> lens;
    // The side vectors are sized once and never grow, so the pointers the binds hold stay valid.
    // Text binds point into the arguments' own strings, so args must outlive the execute.
    explicit BoundParams(const Args& args) : binds(args.size()), ints(args.size()), dbls(args.size()), lens(args.size()) {
        for (size_t i = 0; i < args.size(); ++i) {
            MYSQL_BIND& b = binds[i];
            std::memset(&b, 0, sizeof b);
            const auto& v = args[i].value();
            if (std::holds_alternative<std::nullptr_t>(v)) {
                b.buffer_type = MYSQL_TYPE_NULL;
            } else if (auto p = std::get_if<int64_t>(&v)) {
                ints[i] = *p;
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
            } else if (auto p = std::get_if<double>(&v)) {
                dbls[i] = *p;
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &dbls[i];
            } else {
                const auto& s = std::get<std::string>(v);
                lens[i] = s.size();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = const_cast<char*>(s.data());
                b.buffer_length = s.size();
                b.length = &lens[i];
            }
        }
    }
};

enum class Kind { Int, UInt, Double, Decimal, Time, Text };

}  // namespace

// Prepares the statement (or takes it from this connection's cache), binds the arguments and
// executes it; the statement is left with its results ready to fetch.
Result<MYSQL_STMT*> Conn::run(std::string_view sql, const Args& args) {
    // The cache key is the exact SQL text, so the same statement written differently is prepared
    // again.
    std::string key(sql);
    MYSQL_STMT* st = nullptr;
    if (auto it = impl_->stmts.find(key); it != impl_->stmts.end()) {
        st = it->second.get();
    } else {
        Statement fresh{mysql_stmt_init(impl_->mysql.get())};
        if (!fresh) return fail(lastError());
        if (mysql_stmt_prepare(fresh.get(), sql.data(), sql.size()) != 0) return fail(lastError(fresh.get()));
        // At 256 entries the whole cache is closed, before the new statement goes in, so the new
        // statement stays cached.
        if (impl_->stmts.size() >= 256) impl_->stmts.clear();
        st = fresh.get();
        impl_->stmts.emplace(std::move(key), std::move(fresh));
    }
    // A count mismatch is reported as a plain error with no server code.
    if (mysql_stmt_param_count(st) != args.size())
        return fail(fmt::format("sql: jumlah parameter {} tidak cocok dengan {}", args.size(), mysql_stmt_param_count(st)));
    BoundParams bp(args);
    // Binding is skipped when there are no arguments.
    if (!args.empty() && mysql_stmt_bind_param(st, bp.binds.data())) return fail(lastError(st));
    // Only the execute passes the SQL, so only this error can look up the column's definition in
    // explainError.
    if (mysql_stmt_execute(st) != 0) return fail(lastError(st, sql));
    return st;
}

Result<ExecResult> Conn::exec(std::string_view sql, const Args& args) {
    KTRY_SET(MYSQL_STMT* stmt, run(sql, args));
    ExecResult r;
    r.affected = mysql_stmt_affected_rows(stmt);
    r.lastInsertId = mysql_stmt_insert_id(stmt);
    // A statement that returns rows (rare via exec) must be drained.
    if (mysql_stmt_field_count(stmt) > 0) {
        mysql_stmt_store_result(stmt);
        mysql_stmt_free_result(stmt);
    }
    return r;
}

Result<Rows> Conn::query(std::string_view sql, const Args& args) {
    Rows rows;
    // Passing a count makes fetch store all rows first, so the vector is reserved to the exact row
    // count.
    KTRY(fetch(
        sql, args, nullptr, [&](size_t n) { rows.reserve(n); },
        [&](Row& r) -> Result<void> {
            rows.push_back(std::move(r));
            return {};
        }));
    return rows;
}

Result<void> Conn::each(std::string_view sql, const Args& args, const std::function<Result<void>(const Row&)>& fn,
                        const OnColumns& onColumns) {
    // No count is passed, so rows stream one by one to fn.
    return fetch(sql, args, onColumns, nullptr, [&](Row& r) { return fn(r); });
}

Result<void> Conn::fetch(std::string_view sql, const Args& args, const OnColumns& onColumns,
                         const std::function<void(size_t)>& count, const std::function<Result<void>(Row&)>& fn) {
    KTRY_SET(MYSQL_STMT* st, run(sql, args));

    const unsigned nf = mysql_stmt_field_count(st);
    // A statement without result columns, such as an UPDATE, has nothing to fetch.
    if (nf == 0) return {};
    const ResultSet meta{mysql_stmt_result_metadata(st)};
    if (!meta) return fail(lastError(st));
    MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());

    auto columns = std::make_shared<Columns>();
    columns->reserve(nf);
    // Names are copied with their lengths, not read up to a terminating NUL.
    for (unsigned i = 0; i < nf; ++i) columns->emplace_back(fields[i].name, fields[i].name_length);

    std::vector<Kind> kinds(nf);
    std::vector<MYSQL_BIND> out(nf);
    std::vector<long long> ints(nf);
    std::vector<double> dbls(nf);
    std::vector<MYSQL_TIME> times(nf);
    std::vector<std::vector<char>> bufs(nf);
    std::vector<unsigned long> lens(nf);
    // Every buffer the binds point into lives in these vectors, each sized once to the column
    // count, so the pointers stay valid across every fetch.
    std::vector<my_bool> nulls(nf), errs(nf);
    for (unsigned i = 0; i < nf; ++i) {
        MYSQL_BIND& b = out[i];
        std::memset(&b, 0, sizeof b);
        b.is_null = &nulls[i];
        b.length = &lens[i];
        b.error = &errs[i];
        switch (fields[i].type) {
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_INT24:
            case MYSQL_TYPE_LONGLONG:
            case MYSQL_TYPE_YEAR:
                // Every whole-number type, YEAR included, is fetched into one 64-bit slot; the
                // unsigned flag tells the client how to fill it.
                kinds[i] = (fields[i].flags & UNSIGNED_FLAG) ? Kind::UInt : Kind::Int;
                b.buffer_type = MYSQL_TYPE_LONGLONG;
                b.buffer = &ints[i];
                b.is_unsigned = (fields[i].flags & UNSIGNED_FLAG) ? 1 : 0;
                break;
            case MYSQL_TYPE_FLOAT:
            case MYSQL_TYPE_DOUBLE:
                kinds[i] = Kind::Double;
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &dbls[i];
                break;
            case MYSQL_TYPE_DATE:
            case MYSQL_TYPE_DATETIME:
            case MYSQL_TYPE_TIMESTAMP:
            case MYSQL_TYPE_NEWDATE:
                kinds[i] = Kind::Time;
                // NEWDATE is bound as a plain DATE.
                b.buffer_type = fields[i].type == MYSQL_TYPE_NEWDATE ? MYSQL_TYPE_DATE : fields[i].type;
                b.buffer = &times[i];
                break;
            case MYSQL_TYPE_DECIMAL:
            case MYSQL_TYPE_NEWDECIMAL:
                kinds[i] = Kind::Decimal;
                // Decimals arrive as text in an 80-byte buffer and are then parsed into a double.
                bufs[i].resize(80);
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = bufs[i].data();
                b.buffer_length = bufs[i].size();
                break;
            default:
                kinds[i] = Kind::Text;
                // Text starts with a 256-byte buffer; a longer value is fetched again at its full
                // length below.
                bufs[i].resize(256);
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = bufs[i].data();
                b.buffer_length = bufs[i].size();
                break;
        }
    }
    if (onColumns) {
        if (auto r = onColumns(*columns); !r) {
            mysql_stmt_free_result(st);
            return r;
        }
    }
    // Any failure in onColumns has already returned before the result binds are set.
    if (mysql_stmt_bind_result(st, out.data())) return fail(lastError(st));
    // Without a count wanted the rows are not stored first: each is handed over as it arrives,
    // so the reader's work overlaps the server's.
    if (count) {
        if (mysql_stmt_store_result(st)) return fail(lastError(st));
        count(mysql_stmt_num_rows(st));
    }
    for (;;) {
        // The fetch returns 1 on error and MYSQL_NO_DATA at the end. Any other value still holds a
        // row, including a truncated one, because lens carries the full length used for the second
        // fetch below.
        int rc = mysql_stmt_fetch(st);
        if (rc == MYSQL_NO_DATA) break;
        if (rc == 1) {
            Error e = lastError(st);
            mysql_stmt_free_result(st);
            return fail(e);
        }
        std::vector<Cell> cells(nf);
        for (unsigned i = 0; i < nf; ++i) {
            // A NULL column keeps its default-constructed cell.
            if (nulls[i]) continue;
            switch (kinds[i]) {
                case Kind::Int: cells[i] = int64_t(ints[i]); break;
                case Kind::UInt: cells[i] = int64_t(static_cast<unsigned long long>(ints[i])); break;
                case Kind::Double: cells[i] = dbls[i]; break;
                case Kind::Time: {
                    const MYSQL_TIME& t = times[i];
                    DateTime dt{int(t.year), int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second),
                                t.time_type != MYSQL_TIMESTAMP_DATE};
                    cells[i] = dt;
                    break;
                }
                case Kind::Decimal:
                case Kind::Text: {
                    std::string s;
                    // A 300-byte text gives lens = 300, which is more than 256, so the column is
                    // fetched again from offset 0 into a 300-byte string.
                    if (lens[i] > bufs[i].size()) {
                        s.resize(lens[i]);
                        MYSQL_BIND fb;
                        std::memset(&fb, 0, sizeof fb);
                        unsigned long got = 0;
                        fb.buffer_type = MYSQL_TYPE_STRING;
                        fb.buffer = s.data();
                        fb.buffer_length = s.size();
                        fb.length = &got;
                        if (mysql_stmt_fetch_column(st, &fb, i, 0) != 0) {
                            Error e = lastError(st);
                            mysql_stmt_free_result(st);
                            return fail(e);
                        }
                    } else {
                        s.assign(bufs[i].data(), lens[i]);
                    }
                    if (kinds[i] == Kind::Decimal) {
                        cells[i] = parseNumber(s).value_or(0);
                    } else {
                        cells[i] = std::move(s);
                    }
                    break;
                }
            }
        }
        // Every row of one result shares the same column list.
        Row row(std::move(cells), columns);
        // A failure from the callback stops the reading, frees the result and is returned
        // unchanged.
        if (auto r = fn(row); !r) {
            mysql_stmt_free_result(st);
            return r;
        }
    }
    mysql_stmt_free_result(st);
    return {};
}

Result<std::optional<Row>> Conn::queryRow(std::string_view sql, const Args& args) {
    auto rows = query(sql, args);
    if (!rows) return fail(rows.error());
    // All rows are read and only the first is kept, so this is meant for queries that return one
    // row.
    if (rows->empty()) return std::optional<Row>{};
    return std::optional<Row>{std::move(rows->front())};
}

// ---------------------------------------------------------------- lease and transaction

Lease::Lease(std::shared_ptr<Pool> pool, std::unique_ptr<Conn> conn) : pool_(std::move(pool)), conn_(std::move(conn)) {}
// The moved-from lease is left without a connection, so its destructor returns nothing to the
// pool.
Lease::Lease(Lease&& o) noexcept : pool_(std::move(o.pool_)), conn_(std::move(o.conn_)), bad_(o.bad_) {}
Lease& Lease::operator=(Lease&& o) noexcept {
    if (this != &o) {
        // The connection held before the assignment goes back to the pool first, carrying its own
        // bad flag.
        if (conn_ && pool_) pool_->release(std::move(conn_), bad_);
        pool_ = std::move(o.pool_);
        conn_ = std::move(o.conn_);
        bad_ = o.bad_;
    }
    return *this;
}
Lease::~Lease() {
    // A connection that was marked bad or lost is dropped rather than kept idle.
    if (conn_ && pool_) pool_->release(std::move(conn_), bad_ || conn_->broken());
}

// The rollback does nothing once a commit or rollback has run, or when the transaction holds no
// lease.
Tx::~Tx() { rollback(); }

Result<void> Tx::commit() {
    if (done_) return fail("sql: transaction has already been committed or rolled back");
    // done_ is set before COMMIT runs, so even a failed commit cannot be tried again or rolled
    // back later.
    done_ = true;
    auto r = lease_->execText("COMMIT");
    if (!r) {
        // After a failed COMMIT the lease is kept but marked bad, so it is discarded when the Tx
        // is destroyed.
        lease_.markBad();
        return fail(r.error());
    }
    // Assigning an empty lease returns the connection to the pool right away.
    lease_ = Lease();
    return {};
}

void Tx::rollback() {
    if (done_ || !lease_) return;
    done_ = true;
    // A failed ROLLBACK marks the connection bad, so it is not reused while a transaction may
    // still be open on it.
    if (!lease_->execText("ROLLBACK")) lease_.markBad();
    lease_ = Lease();
}

// ---------------------------------------------------------------- pool

std::shared_ptr<Pool> Pool::create(ConnParams params, PoolLimits limits) {
    std::call_once(libraryInit, [] { mysql_library_init(0, nullptr, nullptr); });
    // Created only as a shared_ptr, because acquire gives each Lease shared_from_this.
    return std::shared_ptr<Pool>(new Pool(std::move(params), limits));
}

Pool::Pool(ConnParams params, PoolLimits limits) : params_(std::move(params)), limits_(limits) {}

Pool::~Pool() { close(); }

int Pool::openCount() {
    std::lock_guard lk(mu_);
    return open_;
}

namespace {
// caching_sha2_password is not among them: over a connection without TLS its full authentication
// sends the password as it stands (Connector/C does so when the server asks for it).
constexpr const char* kAllowedAuth = "mysql_native_password,client_ed25519";
}  // namespace

Result<std::unique_ptr<Conn>> Pool::connect() {
    Connection conn{mysql_init(nullptr)};
    if (!conn) return fail("sql: tidak cukup memori untuk koneksi");
    MYSQL* m = conn.get();
    // The timeouts are copied into unsigned locals because mysql_options takes a pointer to the
    // value.
    unsigned ct = params_.connectTimeoutSec, rt = params_.readTimeoutSec, wt = params_.writeTimeoutSec;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &ct);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &rt);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &wt);
    unsigned proto = MYSQL_PROTOCOL_TCP;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &proto);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, params_.charset.empty() ? "utf8mb4" : params_.charset.c_str());
    // Only ways of logging in that never hand the password itself to the server: a server (or
    // whatever answers on its port) that asks for it in clear is refused.
    mysql_optionsv(m, MARIADB_OPT_RESTRICTED_AUTH, kAllowedAuth);
    const char* dbname = params_.database.empty() ? nullptr : params_.database.c_str();
    if (!mysql_real_connect(m, params_.host.c_str(), params_.user.c_str(), params_.password.c_str(), dbname,
                            static_cast<unsigned>(params_.port), nullptr, CLIENT_FOUND_ROWS & 0)) {
        // meaning translates the error first; the connect, access and missing-database cases are
        // then reworded with the host and port, user or database name.
        Error e = meaning(makeError(mysql_errno(m), mysql_sqlstate(m), mysql_error(m)));
        if (e.code == CR_CONN_HOST_ERROR || e.code == CR_CONNECTION_ERROR || e.code == CR_UNKNOWN_HOST)
            e.msg = fmt::format("tidak bisa terhubung ke server database di {}:{} — pastikan server database berjalan",
                                params_.host, params_.port);
        else if (e.code == 1045)
            e.msg = fmt::format("akses ke server database ditolak untuk pengguna {} — periksa nama pengguna dan kata sandi",
                                kel::quoted(params_.user));
        else if (e.code == 1049)
            e.msg = fmt::format("database {} tidak ada di server", kel::quoted(params_.database));
        return fail(e);
    }
    auto impl = std::make_unique<Conn::Impl>();
    impl->mysql = std::move(conn);
    impl->columnLabel = params_.columnLabel;
    return std::unique_ptr<Conn>(new Conn(std::move(impl)));
}

Result<Lease> Pool::acquire() {
    std::unique_lock lk(mu_);
    for (;;) {
        if (closed_) return fail("sql: database is closed");
        while (!idle_.empty()) {
            auto c = std::move(idle_.front());
            idle_.pop_front();
            // An expired idle connection is closed with the lock released and open_ already
            // lowered, so closing it holds up no other caller.
            if (std::chrono::steady_clock::now() - c->created() > limits_.lifetime) {
                --open_;
                lk.unlock();
                c.reset();
                lk.lock();
                continue;
            }
            return Lease(shared_from_this(), std::move(c));
        }
        // The slot is counted under the lock before connecting outside it, so concurrent acquires
        // never open more than maxOpen. On failure the slot is given back and one waiter is woken.
        if (open_ < limits_.maxOpen) {
            ++open_;
            lk.unlock();
            auto c = connect();
            if (!c) {
                lk.lock();
                --open_;
                cv_.notify_one();
                return fail(c.error());
            }
            return Lease(shared_from_this(), std::move(*c));
        }
        // Woken by a release or by close; the loop then checks closed_, the idle list and the
        // count again.
        cv_.wait(lk);
    }
}

void Pool::release(std::unique_ptr<Conn> conn, bool bad) {
    std::unique_lock lk(mu_);
    const bool expired = std::chrono::steady_clock::now() - conn->created() > limits_.lifetime;
    // The connection is closed when the pool is closed, the lease marked it bad, its lifetime has
    // passed or the idle list already holds maxIdle; otherwise it waits idle for reuse.
    if (closed_ || bad || expired || static_cast<int>(idle_.size()) >= limits_.maxIdle) {
        --open_;
        lk.unlock();
        conn.reset();
        lk.lock();
    } else {
        idle_.push_back(std::move(conn));
    }
    // One waiter is woken either way: an idle connection or a free slot is now there.
    cv_.notify_one();
}

void Pool::close() {
    // Only idle connections are dropped here; leased ones are closed as they are released, since
    // closed_ is set. The dropped ones close when drop goes out of scope, after the lock is
    // released.
    std::deque<std::unique_ptr<Conn>> drop;
    {
        std::lock_guard lk(mu_);
        closed_ = true;
        drop.swap(idle_);
        open_ -= static_cast<int>(drop.size());
    }
    cv_.notify_all();
}

Result<ExecResult> Pool::exec(std::string_view sql, const Args& args) {
    return withConn([&](Lease& c) { return c->exec(sql, args); });
}
Result<Rows> Pool::query(std::string_view sql, const Args& args) {
    return withConn([&](Lease& c) { return c->query(sql, args); });
}
Result<void> Pool::each(std::string_view sql, const Args& args, const std::function<Result<void>(const Row&)>& fn,
                        const OnColumns& onColumns) {
    // A connection lost before the first row is retried like any statement; once rows have been
    // handed over, reading again would hand them twice, so the loss is the answer.
    bool begun = false;
    return withConn(
        [&](Lease& c) {
            return c->each(
                sql, args,
                [&](const Row& r) {
                    begun = true;
                    return fn(r);
                },
                onColumns);
        },
        &begun);
}
Result<std::optional<Row>> Pool::queryRow(std::string_view sql, const Args& args) {
    return withConn([&](Lease& c) { return c->queryRow(sql, args); });
}
Result<ExecResult> Pool::execText(std::string_view sql) {
    return withConn([&](Lease& c) { return c->execText(sql); });
}
Result<void> Pool::ping() {
    return withConn([&](Lease& c) { return c->ping(); });
}

Result<Tx> Pool::begin() {
    return withConn([&](Lease& c) -> Result<Tx> {
        // The transaction opens on the leased connection, and the lease moves into the Tx.
        KTRY(c->execText("START TRANSACTION"));
        return Tx(std::move(c));
    });
}

void pauseBeforeAttempt(std::chrono::milliseconds pause, int n) {
    // Each thread has its own generator. With a pause of 100 ms and n = 3, the sleep is drawn from
    // 1 to 300 ms.
    thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<long long> ms(1, pause.count() * n);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
}

std::string columnPhrase(std::string_view column) {
    std::string out(column);
    for (char& c : out)
        if (c == '_') c = ' ';
    // "harga_jual" becomes "Harga jual"; only an ASCII lower-case first letter is capitalised.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

}  // namespace kel::db
