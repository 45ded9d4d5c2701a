#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The short form of large numbers on spheres and score labels: up to 4 digits in full, then the
/// leading digits rounded and a unit ("12K", "2M", "3B").
class StringAddUnit
{
  public:
    /// The text is read as a 32-bit integer; text that is not one comes back unchanged (and is logged).
    static std::string addUnit(std::string_view value);
    static std::string addUnit(std::int32_t value);
    static std::string addUnit(float value);
    static std::string addUnit(std::int64_t value);

    /// Numbers of 28 digits and more run past "ad": the two-letter units go on alphabetically ("ae",
    /// "af", …), so a float's largest value still gets one ("340ah"). Non-finite values are written
    /// as "NaN", "Infinity" and "-Infinity".
    static std::string Numdispose(float num);
};
