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

    static std::string Numdispose(float num);
};
