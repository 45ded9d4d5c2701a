/*
 * Tables the short form of numbers: values are shown whole up to four digits, and longer ones are
 * scaled by thousands and given a unit.
 */
#include "core/StringAddUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace
{

TEST(StringAddUnitTest, ShortFormTable)
{
    // The unit follows from the digits before rounding. 999999 has six, so it is scaled to 999.999
    // and rounds to "1,000K", not "1M". 10500 becomes 10.5 and then "11K". Negative values stay
    // whole.
    const std::pair<float, const char *> cases[] = {
        {4096, "4096"},
        {9999, "9999"},
        {-50000, "-50000"},
        {0, "0"},
        {2.5f, "2"}, // halves go to the even neighbour, as fixed-point formatting rounds them
        {3.5f, "4"},
        {-0.4f, "0"},
        {4095.5f, "4096"},
        {12345, "12K"},
        {10000, "10K"},
        {10500, "11K"},
        {99999, "100K"},
        {100000, "100K"},
        {123456, "123K"},
        {999999, "1,000K"},
        {1234567, "1M"},
        {1500000, "2M"},
        {12345678, "12M"},
        {4097, "4097"},
        // Powers of two: exact in a float, and 13, 16, 25 and 28 digits long.
        {0x1p40f, "1T"},
        {0x1p50f, "1aa"},
        {0x1p80f, "1ad"},
        {0x1p90f, "1ae"},
        {std::numeric_limits<float>::max(), "340ah"}, // 39 digits
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const auto &[input, expected] : cases)
    {
        EXPECT_EQ(StringAddUnit::Numdispose(input), expected) << input;
    }
    EXPECT_EQ(StringAddUnit::addUnit(std::string_view("2048")), "2048");
    // Above the 32-bit range, so it needs the wide overload.
    EXPECT_EQ(StringAddUnit::addUnit(std::int64_t{3000000000}), "3B");
    EXPECT_EQ(StringAddUnit::addUnit(std::int32_t{65536}), "66K");
    // Text that is not a number comes back unchanged.
    EXPECT_EQ(StringAddUnit::addUnit(std::string_view("12x")), "12x");
}

} // namespace
