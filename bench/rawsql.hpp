#pragma once
// A bare Connector/C connection: text protocol, one round trip per statement, rows read as plain
// C strings. The data generator uses it for bulk loading (LOAD DATA LOCAL INFILE fed from memory)
// and the benchmark uses it as the floor every figure is compared with.
#include <mysql.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelbench {

struct ServerAddr {
    std::string host = "127.0.0.1";
    int port = 3306;
    std::string user = "root";
    std::string password;
    std::string database;
};

// Takes one "--host/--port/--user/--password/--db VALUE" option of the server address; `value`
// yields the option's value. False for any other option.
template <class Value>
bool takeAddrOption(const std::string& opt, Value value, ServerAddr& addr) {
    if (opt == "--host") addr.host = value();
    else if (opt == "--port") addr.port = std::atoi(value().c_str());
    else if (opt == "--user") addr.user = value();
    else if (opt == "--password") addr.password = value();
    else if (opt == "--db") addr.database = value();
    else return false;
    return true;
}

struct SqlError : std::runtime_error {
    unsigned code;
    SqlError(unsigned c, const std::string& m) : std::runtime_error(m), code(c) {}
};

// One result set, fully read.
struct RawRows {
    std::vector<std::vector<std::string>> rows;
    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    const std::string& at(size_t r, size_t c) const { return rows.at(r).at(c); }
    double f64(size_t r, size_t c) const { return std::strtod(rows.at(r).at(c).c_str(), nullptr); }
    long long i64(size_t r, size_t c) const { return std::strtoll(rows.at(r).at(c).c_str(), nullptr, 10); }
};

class RawConn {
public:
    RawConn() = default;
    // readTimeoutSec: how long a statement may take before the client gives up (0: no limit); the
    // floor uses the program's own 30 seconds.
    explicit RawConn(const ServerAddr& a, bool localInfile = false, unsigned readTimeoutSec = 30) {
        open(a, localInfile, readTimeoutSec);
    }
    RawConn(const RawConn&) = delete;
    RawConn& operator=(const RawConn&) = delete;
    RawConn(RawConn&& o) noexcept : m_(o.m_) { o.m_ = nullptr; }
    ~RawConn() {
        if (m_) mysql_close(m_);
    }

    void open(const ServerAddr& a, bool localInfile = false, unsigned readTimeoutSec = 30) {
        m_ = mysql_init(nullptr);
        if (!m_) throw SqlError(0, "mysql_init gagal");
        unsigned int on = 1;
        if (localInfile) mysql_options(m_, MYSQL_OPT_LOCAL_INFILE, &on);
        if (readTimeoutSec > 0) {
            mysql_options(m_, MYSQL_OPT_READ_TIMEOUT, &readTimeoutSec);
            mysql_options(m_, MYSQL_OPT_WRITE_TIMEOUT, &readTimeoutSec);
        }
        mysql_options(m_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (!mysql_real_connect(m_, a.host.c_str(), a.user.c_str(), a.password.c_str(),
                                a.database.empty() ? nullptr : a.database.c_str(), unsigned(a.port), nullptr, 0)) {
            SqlError e(mysql_errno(m_), mysql_error(m_));
            mysql_close(m_);
            m_ = nullptr;
            throw e;
        }
    }

    MYSQL* handle() { return m_; }

    // Runs a statement that returns no rows; the number of affected rows.
    uint64_t exec(std::string_view sql) {
        send(sql);
        if (MYSQL_RES* r = mysql_store_result(m_)) mysql_free_result(r);
        return mysql_affected_rows(m_);
    }

    // Runs a statement and reads every row of its result.
    RawRows query(std::string_view sql) {
        send(sql);
        RawRows out;
        MYSQL_RES* r = mysql_store_result(m_);
        if (!r) {
            if (mysql_field_count(m_) != 0) throw SqlError(mysql_errno(m_), mysql_error(m_));
            return out;
        }
        unsigned n = mysql_num_fields(r);
        out.rows.reserve(mysql_num_rows(r));
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            unsigned long* len = mysql_fetch_lengths(r);
            std::vector<std::string> cells(n);
            for (unsigned i = 0; i < n; ++i)
                if (row[i]) cells[i].assign(row[i], len[i]);
            out.rows.push_back(std::move(cells));
        }
        mysql_free_result(r);
        return out;
    }

    // A text value as a quoted SQL literal.
    std::string lit(std::string_view s) {
        std::string out(s.size() * 2 + 3, '\0');
        out[0] = '\'';
        unsigned long n = mysql_real_escape_string(m_, out.data() + 1, s.data(), s.size());
        out.resize(n + 1);
        out.push_back('\'');
        return out;
    }

private:
    void send(std::string_view sql) {
        if (mysql_real_query(m_, sql.data(), sql.size()) != 0) throw SqlError(mysql_errno(m_), mysql_error(m_));
    }

    MYSQL* m_ = nullptr;
};

}  // namespace kelbench
