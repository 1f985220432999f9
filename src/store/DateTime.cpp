#include "store/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr long long MsPerDay = 86'400'000;
// Day count of 1970-01-01 from 1899-12-30.
constexpr long long UnixEpochDay = 25'569;
// 0001-01-01 and 9999-12-31 as day counts.
constexpr long long MinDay = -693'593;
constexpr long long MaxDay = 2'958'465;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

double TimeFraction(long long msOfDay) {
    return static_cast<double>(msOfDay) / static_cast<double>(MsPerDay);
}

double Combine(long long day, long long msOfDay) {
    const double time = TimeFraction(msOfDay);
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

} // namespace

long long DaysFromDate(int year, int month, int day) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
           UnixEpochDay;
}

double EncodeDateTime(const DateTimeParts& parts) {
    const long long ms =
        ((parts.Hour * 60LL + parts.Minute) * 60LL + parts.Second) * 1000LL + parts.Millisecond;
    return Combine(DaysFromDate(parts.Year, parts.Month, parts.Day), ms);
}

bool DecodeDateTime(double value, DateTimeParts& parts) {
    if (!std::isfinite(value) || value < static_cast<double>(MinDay) - 1.0 ||
        value > static_cast<double>(MaxDay) + 1.0)
        return false;
    // Round the whole value to milliseconds first, so 23:59:59.9996 becomes the next midnight.
    const long long total = std::llround(value * static_cast<double>(MsPerDay));
    const long long day = total / MsPerDay; // toward zero
    const long long ms = (total < 0 ? -total : total) % MsPerDay;
    if (day < MinDay || day > MaxDay)
        return false;
    CivilFromDays(day - UnixEpochDay, parts.Year, parts.Month, parts.Day);
    parts.Hour = static_cast<int>(ms / 3'600'000);
    parts.Minute = static_cast<int>(ms / 60'000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.Millisecond = static_cast<int>(ms % 1000);
    return true;
}

double ReplaceDate(double timeOf, long long day) {
    // The time of day is kept as the exact fraction, not rounded through milliseconds.
    const double time = std::fabs(timeOf - std::trunc(timeOf));
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

double NowDateTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds); // the same, under Windows' name and order
#else
    localtime_r(&seconds, &local);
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
