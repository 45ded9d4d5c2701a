/*
 * Hands server times to BeijingTime::GetTime and checks when one is taken as a new day. A case
 * stores a last time and moves two counters off their reset values, then reads the counters, the
 * stored time and the host's recorded calls to see what GetTime did. Stored values and recorded
 * calls last through a whole test, so the loops clear keys or compare counts before and after.
 * Dates are built in local time, to match the stored strings.
 */
#include "net/BeijingTime.h"

#include "data/DataManager.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "platform/WallClock.h"
#include "support/LogCapture.h"
#include "support/StoreTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace
{

/// The Unix time of a local date and time.
std::int64_t LocalSeconds(int year, int month, int day, int hour = 12, int minute = 0)
{
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // Lets mktime work out whether daylight saving applies; the 0 left by `tm{}` would say it does
    // not and could shift the result by an hour.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

class BeijingTimeTest : public testing_support::StoreTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        clock = &engine::Node::Create("BeijingTime").AddComponent<BeijingTime>();
    }
    void TearDown() override
    {
        // A forced time is not tied to the fixture, so it is dropped here, also after a test that
        // an ASSERT ended early. Otherwise it would carry over into the next test.
        platform::WallClock::Force(std::nullopt);
        StoreTest::TearDown();
    }
    std::string SettingsJson() const override
    {
        // With RELEASE, GetTime goes by the server's time; one test below installs DEBUG settings
        // to have the device clock used.
        return R"({"server": {"type": "RELEASE"}, "host": {"Code": "19"}})";
    }
    /// Stores `time` as the last server time and puts the day's counters at known values.
    void LastSeen(const std::string &time)
    {
        engine::Preferences::Get().SetString("Time", time);
        // Neither value is the one Reset looks for (0 and 3), so Reset can turn true only through
        // the day change.
        DataManager::setMergaRedNum(4);
        DataManager::setCurrentLottery(2);
    }
    bool Reset() const
    {
        return DataManager::getMergaRedNum() == 0 && DataManager::getCurrentLottery() == 3;
    }
    int SecondDayReports() const
    {
        int count = 0;
        for (const auto &call : HostCalls())
        {
            count += call["method"] == "senGDT" ? 1 : 0;
        }
        return count;
    }

    BeijingTime *clock = nullptr;
};

TEST_F(BeijingTimeTest, TheServerDateDecidesTheDayChange)
{
    struct Case
    {
        const char *stored;
        std::int64_t server;
        bool reset;
        bool secondDay;
    };
    // From 31 January to 1 February the counters reset but no second day is reported, since 1 is
    // not 31 + 1. From 10 March to 11 April one is, since 11 is 10 + 1.
    const Case cases[] = {
        {"2024/03/10 08:00:00", LocalSeconds(2024, 3, 10, 23, 59), false, false},
        {"2024/03/10 08:00:00", LocalSeconds(2024, 3, 11, 0, 1), true, true},
        // The day of month alone decides the second day, with the month not earlier.
        {"2024/03/10 08:00:00", LocalSeconds(2024, 4, 11), true, true},
        {"2024/01/31 08:00:00", LocalSeconds(2024, 2, 1), true, false},
        {"2024/03/10 08:00:00", LocalSeconds(2024, 3, 13), true, false},
        // The clock moved back: nothing happens and the stored time stays.
        {"2024/03/10 08:00:00", LocalSeconds(2024, 3, 9), false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.stored + std::string(" then ") + std::to_string(c.server));
        // The report is made once and leaves "2" here. Cleared so that each case starts as if none
        // had been made; otherwise the second row would use up the report the third expects.
        engine::Preferences::Get().DeleteKey("Day2");
        const int reportsBefore = SecondDayReports();
        LastSeen(c.stored);
        clock->GetTime(c.server);
        EXPECT_EQ(Reset(), c.reset);
        EXPECT_EQ(SecondDayReports() - reportsBefore, c.secondDay ? 1 : 0);
        EXPECT_EQ(engine::Preferences::Get().GetString("Day2"), c.secondDay ? "2" : "");
        const std::string stored = engine::Preferences::Get().GetString("Time");
        EXPECT_EQ(stored == c.stored, !c.reset);
    }
}

TEST_F(BeijingTimeTest, TheSecondDayIsReportedOnceEver)
{
    LastSeen("2024/03/10 08:00:00");
    clock->GetTime(LocalSeconds(2024, 3, 11));
    // Moves the counters off their reset values again, so the Reset below speaks for the second
    // call. 11 to 12 March is also a step of one day, so the dates alone would call for another
    // report.
    LastSeen("2024/03/11 08:00:00");
    clock->GetTime(LocalSeconds(2024, 3, 12));
    EXPECT_TRUE(Reset());
    EXPECT_EQ(SecondDayReports(), 1);
}

TEST_F(BeijingTimeTest, NoOrUnreadableStoredTimeCountsAsANewDay)
{
    for (const char *stored : {"", "not a time", "2024/02/31 08:00:00"})
    {
        SCOPED_TRACE(stored);
        LastSeen(stored);
        if (*stored == '\0')
        {
            // LastSeen has just stored an empty string; removing the key makes this the case of no
            // stored time at all.
            engine::Preferences::Get().DeleteKey("Time");
        }
        // Set again on each pass, because the day change deletes it and the HasKey check would
        // otherwise prove nothing.
        engine::Preferences::Get().SetString("FlyCart", "1");
        clock->GetTime(LocalSeconds(2024, 3, 10, 9, 30));
        EXPECT_TRUE(Reset());
        EXPECT_EQ(engine::Preferences::Get().GetString("Time"), "2024/03/10 09:30:00");
        EXPECT_FALSE(engine::Preferences::Get().HasKey("FlyCart"));
    }
}

TEST_F(BeijingTimeTest, TheDeviceClockCountsOnlyAgainstTheTestServer)
{
    // A device clock set a day ahead.
    platform::WallClock::Force(std::chrono::system_clock::from_time_t(LocalSeconds(2024, 3, 11)));
    LastSeen("2024/03/10 08:00:00");
    clock->GetTime(LocalSeconds(2024, 3, 10, 20));
    EXPECT_FALSE(Reset());

    std::string error;
    auto settings = base::Settings::Parse(R"({"server": {"type": "DEBUG"}})", "debug", error);
    ASSERT_TRUE(settings) << error;
    base::Settings::Install(*settings);
    // The same server time as before, so the reset can come only from the new settings, which
    // bring in the forced clock's 11 March, 12:00.
    clock->GetTime(LocalSeconds(2024, 3, 10, 20));
    EXPECT_TRUE(Reset());
    EXPECT_EQ(engine::Preferences::Get().GetString("Time"), "2024/03/11 12:00:00");
}

TEST_F(BeijingTimeTest, AServerTimeFarAheadIsRefusedAndTheDailyResetRunsOnAtRealTimes)
{
    // The device stands at noon on 10 March. 11 March 11:59 is 23 h 59 min ahead and is taken;
    // 23:30 is 35 h 30 min ahead, yet taken as the day after the stored one.
    platform::WallClock::Force(std::chrono::system_clock::from_time_t(LocalSeconds(2024, 3, 10)));
    struct Case
    {
        const char *what;
        const char *stored; // "": none
        std::int64_t server;
        bool taken;
    };
    const Case cases[] = {
        {"the last second a 32-bit clock holds", "2024/03/10 08:00:00", 2147483000, false},
        {"the same on a new store", "", 2147483000, false},
        {"three days ahead", "2024/03/10 08:00:00", LocalSeconds(2024, 3, 13), false},
        {"a day ahead of the device", "2024/03/10 08:00:00", LocalSeconds(2024, 3, 11, 11, 59), true},
        // A device clock that is behind: the day after the last server time still counts.
        {"late on the day after the last one", "2024/03/10 08:00:00", LocalSeconds(2024, 3, 11, 23, 30), true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the single warning expected below is this case's own.
        testing_support::LogCapture log;
        LastSeen(c.stored);
        if (*c.stored == '\0')
        {
            engine::Preferences::Get().DeleteKey("Time");
        }
        clock->GetTime(c.server);
        EXPECT_EQ(Reset(), c.taken);
        if (!c.taken)
        {
            EXPECT_EQ(engine::Preferences::Get().GetString("Time"), c.stored);
            const auto warnings = log.Texts(engine::LogLevel::Warning);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_TRUE(warnings[0].starts_with("server time " + std::to_string(c.server))) << warnings[0];
        }
    }
    // After a refused time the next real day still resets the counters.
    LastSeen("2024/03/10 08:00:00");
    // Had this time been stored, 11 March would look like a clock moved back and the counters
    // would stay as they are.
    clock->GetTime(2147483000);
    platform::WallClock::Force(std::chrono::system_clock::from_time_t(LocalSeconds(2024, 3, 11)));
    clock->GetTime(LocalSeconds(2024, 3, 11, 9));
    EXPECT_TRUE(Reset());
    EXPECT_EQ(engine::Preferences::Get().GetString("Time"), "2024/03/11 09:00:00");
}

} // namespace
