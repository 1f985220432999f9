#include "datetime/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

using namespace std::chrono;

constexpr long long MsPerDay = 86'400'000;
// 1899-12-30, day 0 of a date-time value.
constexpr sys_days DayZero = year{1899} / December / 30;
// 0001-01-01 and 9999-12-31 as day counts.
constexpr long long MinDay = (sys_days{year{1} / January / 1} - DayZero).count();
constexpr long long MaxDay = (sys_days{year{9999} / December / 31} - DayZero).count();

// Before day 0 the time of day counts away from zero too: -1.25 is 1899-12-29 06:00.
double WithTimeOfDay(long long day, double time) {
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

} // namespace

long long DaysFromDate(int y, int m, int d) {
    // A day past the end of its month counts on into the next, as sys_days defines it.
    const sys_days date = year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
    return (date - DayZero).count();
}

double EncodeDateTime(const DateTimeParts& parts) {
    const milliseconds time = hours{parts.Hour} + minutes{parts.Minute} + seconds{parts.Second} +
                              milliseconds{parts.Millisecond};
    return WithTimeOfDay(DaysFromDate(parts.Year, parts.Month, parts.Day),
                         static_cast<double>(time.count()) / static_cast<double>(MsPerDay));
}

bool DecodeDateTime(double value, DateTimeParts& parts) {
    if (!std::isfinite(value) || value < static_cast<double>(MinDay) - 1.0 ||
        value > static_cast<double>(MaxDay) + 1.0)
        return false;
    // Round the whole value to milliseconds first, so 23:59:59.9996 becomes the next midnight.
    const long long total = std::llround(value * static_cast<double>(MsPerDay));
    const long long dayCount = total / MsPerDay; // toward zero
    if (dayCount < MinDay || dayCount > MaxDay)
        return false;
    const year_month_day date{DayZero + days{dayCount}};
    const hh_mm_ss time{milliseconds{(total < 0 ? -total : total) % MsPerDay}};
    parts.Year = static_cast<int>(date.year());
    parts.Month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.Day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.Hour = static_cast<int>(time.hours().count());
    parts.Minute = static_cast<int>(time.minutes().count());
    parts.Second = static_cast<int>(time.seconds().count());
    parts.Millisecond = static_cast<int>(time.subseconds().count());
    return true;
}

double ReplaceDate(double timeOf, long long day) {
    // The time of day is kept as the exact fraction, not rounded through milliseconds.
    return WithTimeOfDay(day, std::fabs(timeOf - std::trunc(timeOf)));
}

double NowDateTime() {
    // The local time of day comes from the C library: GCC 12's <chrono> has no time zones yet.
    const auto now = system_clock::now();
    const std::time_t wholeSeconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &wholeSeconds); // the same, under Windows' name and order
#else
    localtime_r(&wholeSeconds, &local);
#endif
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    DateTimeParts parts;
    parts.Year = local.tm_year + 1900;
    parts.Month = local.tm_mon + 1;
    parts.Day = local.tm_mday;
    parts.Hour = local.tm_hour;
    parts.Minute = local.tm_min;
    parts.Second = local.tm_sec;
    parts.Millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return EncodeDateTime(parts);
}
