/*
 * Turns local time into the stored text and back, formats it for analytics, and counts the days
 * between two dates. One pattern constant serves both writing and parsing, so the two directions
 * stay in step. The day count works on plain calendar arithmetic, so time zones and daylight
 * saving do not enter into it.
 */
#include "data/LocalTime.h"

#include "platform/WallClock.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

namespace
{
constexpr const char *kPattern = "%Y/%m/%d %H:%M:%S";

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
long DaysFromCivil(long y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The year is counted from March, which puts a leap day at its very end. For 2024-02-29 y
    // becomes 2023, doy is 337 + 28 = 365, doe is 8765 and the result 19782; 2024-03-01 gives
    // 19783.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}
} // namespace

std::string LocalTime::NowText()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(platform::WallClock::Now());
    std::tm local{};
    localtime_r(&now, &local);
    return Text(local);
}

std::string LocalTime::Text(const std::tm &time)
{
    char text[64];
    std::strftime(text, sizeof text, kPattern, &time);
    return text;
}

std::optional<std::tm> LocalTime::Parse(const std::string &text)
{
    std::tm time{};
    std::istringstream in(text);
    in >> std::get_time(&time, kPattern);
    if (in.fail())
    {
        return std::nullopt;
    }
    in >> std::ws;
    // White space after the seconds is accepted, other trailing text is not.
    if (!in.eof())
    {
        return std::nullopt;
    }
    // Normalise and range-check: a 31st of February is not a date.
    std::tm check = time;
    // -1 makes mktime work out for itself whether daylight saving applies.
    check.tm_isdst = -1;
    if (std::mktime(&check) == -1)
    {
        return std::nullopt;
    }
    // mktime rolls an impossible date over: 2024-02-31 becomes 2024-03-02, so day and month no
    // longer match.
    if (check.tm_mday != time.tm_mday || check.tm_mon != time.tm_mon)
    {
        return std::nullopt;
    }
    time.tm_yday = check.tm_yday;
    time.tm_wday = check.tm_wday;
    return time;
}

std::string LocalTime::ToAnalytics(const std::tm &time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.000", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

int LocalTime::DaysBetween(const std::tm &from, const std::tm &to)
{
    const long a = DaysFromCivil(from.tm_year + 1900L, static_cast<unsigned>(from.tm_mon + 1),
                                 static_cast<unsigned>(from.tm_mday));
    const long b =
        DaysFromCivil(to.tm_year + 1900L, static_cast<unsigned>(to.tm_mon + 1), static_cast<unsigned>(to.tm_mday));
    return static_cast<int>(b - a);
}
