#pragma once

#include <ctime>
#include <optional>
#include <string>

/// The device's local date and time as the player store keeps it ("2024/05/01 09:30:00").
class LocalTime
{
  public:
    /// The current local time (platform::WallClock) in the stored pattern.
    static std::string NowText();
    /// `time` in the stored pattern.
    static std::string Text(const std::tm &time);
    /// `text` in the stored pattern as calendar fields, or nothing when it does not parse.
    static std::optional<std::tm> Parse(const std::string &text);
    /// A date-time as the analytics service takes it ("2024-05-01 09:30:00.000").
    static std::string ToAnalytics(const std::tm &time);
    /// Whole calendar days from `from` to `to` (dates only; the time of day does not count).
    static int DaysBetween(const std::tm &from, const std::tm &to);
};
