#pragma once
// One clock for the whole program, settable by tests, and the date/time texts built from it.
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace kel {

using TimePoint = std::chrono::system_clock::time_point;

namespace clock {
TimePoint now();
// Tests only: replace the clock (an empty function restores the system clock).
void setForTest(std::function<TimePoint()> fn);
}  // namespace clock

std::tm localTm(TimePoint tp);
std::string fmtDate(TimePoint tp);          // YYYY-MM-DD
std::string fmtDateTime(TimePoint tp);      // YYYY-MM-DD HH:MM:SS
std::string fmtDateCompact(TimePoint tp);   // YYYYMMDD
std::string today();                        // fmtDate(clock::now())
// True for a real calendar date written exactly as YYYY-MM-DD.
bool isDateYMD(std::string_view s);
// A local wall-clock time as RFC 3339 with the local offset and no fraction,
// e.g. 2025-01-15T00:00:00+07:00.
std::string rfc3339Local(int y, int mo, int d, int h, int mi, int s);
// Local wall-clock time -> time point (mktime semantics).
TimePoint fromLocal(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);

}  // namespace kel
