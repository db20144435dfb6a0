#pragma once
// Errors are values: every fallible operation answers Result<T>. An Error carries the exact text
// the user sees; `code` keeps the database error number where there is one (duplicate key,
// deadlock) so callers can react to it without parsing text.
#include <expected>
#include <string>
#include <utility>

namespace kel {

struct Error {
    std::string msg;
    unsigned code = 0;  // MySQL/MariaDB error number, 0 when not a database error

    Error() = default;
    Error(std::string m, unsigned c = 0) : msg(std::move(m)), code(c) {}  // NOLINT implicit on purpose
    Error(const char* m) : msg(m) {}                                       // NOLINT
    const std::string& what() const { return msg; }
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string msg, unsigned code = 0) {
    return std::unexpected<Error>(Error{std::move(msg), code});
}
inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(std::move(e)); }
inline std::unexpected<Error> fail(const char* msg) { return std::unexpected<Error>(Error{std::string(msg)}); }

// "message: inner" wrapping; the database error number travels along.
inline Error wrap(const std::string& msg, const Error& inner) { return Error{msg + ": " + inner.msg, inner.code}; }

// Common MySQL error numbers the code reacts to.
namespace dberr {
constexpr unsigned DupEntry = 1062;
constexpr unsigned OutOfRange = 1264;
constexpr unsigned LockWaitTimeout = 1205;
constexpr unsigned Deadlock = 1213;
constexpr unsigned DataTooLong = 1406;
}  // namespace dberr

}  // namespace kel

#define KEL_CAT2(a, b) a##b
#define KEL_CAT(a, b) KEL_CAT2(a, b)

// KTRY(expr): evaluate a Result<...>; on error return it from the enclosing function.
#define KTRY(expr)                                                                   \
    do {                                                                             \
        auto&& KEL_CAT(_kr_, __LINE__) = (expr);                                     \
        if (!KEL_CAT(_kr_, __LINE__)) return ::kel::fail(KEL_CAT(_kr_, __LINE__).error()); \
    } while (0)

// KTRY_SET(decl, expr): `decl` becomes the value of a successful Result; errors return early.
//   KTRY_SET(auto rows, tx.query(...));
#define KTRY_SET(decl, expr)                                                   \
    auto KEL_CAT(_ks_, __LINE__) = (expr);                                     \
    if (!KEL_CAT(_ks_, __LINE__)) return ::kel::fail(KEL_CAT(_ks_, __LINE__).error()); \
    decl = std::move(*KEL_CAT(_ks_, __LINE__))

// KTRY_WRAP(expr, msg): like KTRY but wraps the error as "msg: inner".
#define KTRY_WRAP(expr, msg)                                                                       \
    do {                                                                                           \
        auto&& KEL_CAT(_kw_, __LINE__) = (expr);                                                   \
        if (!KEL_CAT(_kw_, __LINE__)) return ::kel::fail(::kel::wrap((msg), KEL_CAT(_kw_, __LINE__).error())); \
    } while (0)
