/*
 * Keeps one clock for the program behind a mutex, which tests can swap for a function, and builds
 * local date texts from it. The three fmt functions convert through localTm, which calls the
 * platform's reentrant localtime, and today() formats clock::now(). fromLocal and rfc3339Local go
 * the other way, turning local wall-clock fields into a time through mktime. isDateYMD checks text
 * only, with no time zone involved.
 */
#include "common/clock.hpp"

#include <mutex>

#include <fmt/format.h>

namespace kel {

namespace {
std::mutex clockMu;
std::function<TimePoint()> clockFn;
}  // namespace

namespace clock {
TimePoint now() {
    // The lock stays held while the test function runs, so a concurrent setForTest waits until
    // that call returns.
    std::lock_guard lk(clockMu);
    return clockFn ? clockFn() : std::chrono::system_clock::now();
}
void setForTest(std::function<TimePoint()> fn) {
    std::lock_guard lk(clockMu);
    clockFn = std::move(fn);
}
}  // namespace clock

namespace {
// The reentrant localtime: the C library of Windows names it localtime_s, arguments swapped.
void localTime(std::time_t t, std::tm& tm) {
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
}
}  // namespace

std::tm localTm(TimePoint tp) {
    std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localTime(t, tm);
    return tm;
}

std::string fmtDate(TimePoint tp) {
    auto tm = localTm(tp);
    return fmt::format("{:04d}-{:02d}-{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string fmtDateTime(TimePoint tp) {
    auto tm = localTm(tp);
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string fmtDateCompact(TimePoint tp) {
    auto tm = localTm(tp);
    return fmt::format("{:04d}{:02d}{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string today() { return fmtDate(clock::now()); }

bool isDateYMD(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return false;
    auto num = [&](size_t from, size_t len) {
        int v = 0;
        for (size_t i = from; i < from + len; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    // Each day is checked against its month's length, and February gets 29 only in leap years.
    // "2024-02-29" passes, but "1900-02-29" fails because 1900 is divisible by 100 but not by 400.
    if (m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

namespace {
std::time_t localToTimeT(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Setting -1 lets mktime decide whether daylight saving applies at that local time, instead of
    // assuming it does or does not.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}
}  // namespace

TimePoint fromLocal(int y, int mo, int d, int h, int mi, int s) {
    return std::chrono::system_clock::from_time_t(localToTimeT(y, mo, d, h, mi, s));
}

std::string rfc3339Local(int y, int mo, int d, int h, int mi, int s) {
    std::time_t t = localToTimeT(y, mo, d, h, mi, s);
    // Converting and then reading the time back gives the offset in force at that local time, not
    // the current one.
    std::tm back{};
    localTime(t, back);
#ifdef _WIN32
    // No tm_gmtoff there: the offset is the local time read as UTC, less the time itself.
    long off = static_cast<long>(_mkgmtime(&back) - t);
#else
    long off = back.tm_gmtoff;
#endif
    std::string zone;
    if (off == 0) {
        zone = "Z";
    } else {
        char sign = off < 0 ? '-' : '+';
        off = off < 0 ? -off : off;
        // The offset is in seconds east of UTC, so 25200 becomes "+07:00" and -12600 becomes
        // "-03:30".
        zone = fmt::format("{}{:02d}:{:02d}", sign, off / 3600, (off % 3600) / 60);
    }
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}{}", y, mo, d, h, mi, s, zone);
}

}  // namespace kel
