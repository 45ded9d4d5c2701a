/*
 * Shortens large numbers for display. Text and integers are converted to float and, like floats,
 * end in Numdispose. It writes the whole value as digits and cuts the leading part out of that
 * text, so the number of digits decides the unit.
 */
#include "core/StringAddUnit.h"

#include "engine/Log.h"

#include <array>
#include <charconv>
#include <cmath>

namespace
{

constexpr std::array<const char *, 8> kUnits{"K", "M", "B", "T", "aa", "ab", "ac", "ad"};

// Past "ad" the two-letter units go on alphabetically ("ae", "af", …), so even a float's largest
// value has a unit.
std::string Unit(std::size_t k)
{
    if (k < kUnits.size())
    {
        return kUnits[k];
    }
    // For 28 digits k is 8, which gives index 4 and "ae".
    const std::size_t index = k - 4; // "aa" is k = 4
    std::string unit;
    unit += static_cast<char>('a' + static_cast<int>(index / 26 % 26));
    unit += static_cast<char>('a' + static_cast<int>(index % 26));
    return unit;
}

} // namespace

std::string StringAddUnit::addUnit(std::string_view value)
{
    std::int32_t parsed = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // The whole text must be consumed: "12a", " 12", "+12", empty text and values beyond 32 bits
    // all fail here.
    if (result.ec != std::errc{} || result.ptr != value.data() + value.size())
    {
        engine::Log::Warning("addUnit: not a whole number: " + std::string(value));
        return std::string(value);
    }
    return Numdispose(static_cast<float>(parsed));
}

std::string StringAddUnit::addUnit(std::int32_t value)
{
    return Numdispose(static_cast<float>(value));
}

std::string StringAddUnit::addUnit(float value)
{
    return Numdispose(value);
}

std::string StringAddUnit::addUnit(std::int64_t value)
{
    // A float holds about seven digits, so rounding can reach the next unit: 999999999 becomes
    // 1000000000 and shows as "1B".
    return Numdispose(static_cast<float>(value));
}

std::string StringAddUnit::Numdispose(float num)
{
    if (std::isnan(num))
    {
        return "NaN";
    }
    if (std::isinf(num))
    {
        return num > 0 ? "Infinity" : "-Infinity";
    }
    // The plain digits of the whole value, as the engine's fixed-point formatting writes them.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(num),
                                       std::chars_format::fixed, 0); // what "%.0f" writes, without the printf machinery
    std::string s(buffer, written.ptr);
    // Small negative values such as -0.4 round to "-0".
    if (s == "-0")
    {
        s = "0";
    }
    const std::size_t n = s.size();
    // Positive values with five digits or more always pass 4096, so the second test really keeps
    // negative numbers in full: -12345 stays "-12345".
    if (n <= 4 || !(num > 4096.0f))
    {
        return s;
    }
    // Leaves one to three leading digits. "12345" has n = 5, so k = 0 and leadLength = 2, giving
    // "12K"; "1234567" has k = 1 and leadLength = 1, giving "1M".
    const std::size_t k = (n - 4) / 3;
    const std::size_t leadLength = (n - 4) % 3 + 1;
    long long lead = std::stoll(s.substr(0, leadLength));
    if (s[leadLength] >= '5')
    {
        ++lead;
    }
    std::string leading = std::to_string(lead);
    // Rounding up can add a fourth digit without moving to the next unit: 999500 becomes "1,000K".
    if (leading.size() > 3)
    {
        leading.insert(leading.size() - 3, ",");
    }
    return leading + Unit(k);
}
