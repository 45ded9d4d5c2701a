/*
 * Tests the conversion between local date-times and milliseconds since the Unix epoch. Each test
 * picks a time zone through the TZ variable, which is state of the whole process, so the fixture
 * saves it first and puts it back at the end. The local epoch is the anchor of both directions: it
 * is what a local clock showed at the epoch.
 */
#include "core/TimeUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{

using namespace std::chrono_literals;

// Runs the test in a given time zone and restores the process's zone afterwards.
class TimeUtilsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (const char *tz = std::getenv("TZ"))
        {
            // Copied into a string, since the memory behind getenv may change once setenv is
            // called.
            m_saved = tz;
        }
    }
    void TearDown() override
    {
        if (m_saved)
        {
            setenv("TZ", m_saved->c_str(), 1);
        }
        else
        {
            // An unset variable is not the same as an empty one, hence the optional and this
            // separate branch.
            unsetenv("TZ");
        }
        // Makes the C library read TZ again.
        tzset();
    }
    static void Zone(const char *zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

  private:
    std::optional<std::string> m_saved;
};

TEST_F(TimeUtilsTest, EpochRoundTripsInAnyZone)
{
    for (const char *zone : {"UTC", "Asia/Shanghai", "America/New_York"})
    {
        Zone(zone);
        EXPECT_EQ(TimeUtils::DateTimeToLong(TimeUtils::LocalEpoch()), 0) << zone;
        EXPECT_EQ(TimeUtils::LongToDateTime(0), TimeUtils::LocalEpoch()) << zone;
        const auto later = TimeUtils::LongToDateTime(1'700'000'000'123);
        EXPECT_EQ(TimeUtils::DateTimeToLong(later), 1'700'000'000'123) << zone;
    }
}

TEST_F(TimeUtilsTest, TheEpochIsTakenInLocalTime)
{
    Zone("Asia/Shanghai");
    EXPECT_EQ(TimeUtils::LocalEpoch().time_since_epoch(), 8h);
    // 1970-01-01 08:00:01 in Shanghai is one second after the epoch.
    EXPECT_EQ(TimeUtils::DateTimeToLong(TimeUtils::DateTime(8h + 1s)), 1000);
    Zone("America/New_York");
    // New York was five hours behind UTC, so its clock still showed 19:00 of the day before.
    EXPECT_EQ(TimeUtils::LocalEpoch().time_since_epoch(), -5h);
}

TEST_F(TimeUtilsTest, SubMillisecondTicksAreTruncatedTowardZero)
{
    Zone("UTC");
    const TimeUtils::DateTime epoch = TimeUtils::LocalEpoch();
    EXPECT_EQ(TimeUtils::DateTimeToLong(epoch + TimeUtils::Ticks(15'000)), 1);  // +1.5 ms
    // Truncation gives -1 where rounding down would give -2. A tick is 100 ns, so 15,000 ticks are
    // 1.5 ms.
    EXPECT_EQ(TimeUtils::DateTimeToLong(epoch - TimeUtils::Ticks(15'000)), -1); // -1.5 ms
    EXPECT_EQ(TimeUtils::DateTimeToLong(epoch + TimeUtils::Ticks(9'999)), 0);
}

TEST_F(TimeUtilsTest, NowMatchesTheSystemClockInLocalTime)
{
    Zone("Asia/Shanghai");
    const auto before = std::chrono::system_clock::now();
    const std::int64_t now = TimeUtils::DateTimeToLong(TimeUtils::Now());
    const auto after = std::chrono::system_clock::now();
    // Cuts both bounds to whole milliseconds, the resolution of the value between them; a finer
    // lower bound could exceed it.
    const auto ms = [](auto t)
    { return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(); };
    EXPECT_GE(now, ms(before));
    EXPECT_LE(now, ms(after));
}

} // namespace
