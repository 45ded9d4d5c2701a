/*
 * Checks the player's saved state against real files: the record in Config.txt, the preferences
 * database, and the logs of analytics, attribution and host calls. A test sets values through
 * DataManager, then reads them back or looks at what was written or reported. Changes reach the
 * disk at the end of a frame or through an explicit save, so tests that open the file or kill the
 * process save first. Tests that run several cases clear the stored keys and logs in between,
 * because one-time reports are remembered there.
 */
#include "data/DataManager.h"

#include "data/HttpDataManager.h"
#include "data/MoneyManager.h"
#include "data/OnMoneyChangeListener.h"
#include "data/PlayerRecord.h"
#include "data/Wallet.h"
#include "engine/Preferences.h"
#include "platform/WallClock.h"
#include "support/Spawn.h"
#include "support/StoreTest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <thread>

using testing_support::StoreTest;

namespace
{

// Gives a moment in the machine's own time zone, so calendar days and printed times come out the
// same wherever the test runs. std::tm counts years from 1900 and months from 0: 2024, 5, 1 is
// stored as 124, 4, 1. With tm_isdst at -1, mktime works out itself whether summer time applies.
platform::WallClock::TimePoint LocalDate(int year, int month, int day, int hour = 12)
{
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&time));
}

class DataManagerTest : public StoreTest
{
  protected:
    std::filesystem::path PlayerFile() const
    {
        return DataDir() / "Config.txt";
    }
};

TEST_F(DataManagerTest, CleanFirstStartGivesTheNewPlayerDefaults)
{
    const ClassPlayerInfo info = DataManager::getInfo();
    EXPECT_EQ(info, ClassPlayerInfo{});
    EXPECT_EQ(info.level, 1);
    EXPECT_TRUE(info.listSphereInfo.empty());
    // No save is called in this test, yet the file must be there: the defaults are written without
    // one.
    EXPECT_TRUE(std::filesystem::exists(PlayerFile()));

    EXPECT_EQ(DataManager::FormatMoney(DataManager::getCurrentMoney()), "0.00");
    EXPECT_EQ(DataManager::getCurrentLottery(), 1);
    EXPECT_EQ(DataManager::getGravityNum(), 3);
    EXPECT_EQ(DataManager::getUniversalNum(), 3);
    EXPECT_EQ(DataManager::getMergaRedNum(), 1);
    EXPECT_EQ(DataManager::getCurrentDebris(), 0.0f);
    EXPECT_EQ(Wallet::ActiveDays(), 0);
}

TEST_F(DataManagerTest, RecordReadsBackIntoTheSameValues)
{
    ClassPlayerInfo info;
    info.level = 7;
    info.exp = 13;
    info.maxScore = 500;
    info.levelScore = 2;
    info.score = 120;
    // The numbers are picked for their written form: 0.1 and 1e-3 must come out as 0.1 and 0.001
    // without stray digits, and 2048.0 and 960.0 without a fraction.
    info.listSphereInfo = {{4, {0.1, -352.25}, 2048.0}, {5, {1e-3, 960.0}, 2.0}};
    DataManager::saveInfo(info);
    Step(1); // the end of the frame hands the record to its writer
    PlayerRecord::Get().SaveNow();

    std::ifstream in(PlayerFile());
    std::string line;
    std::getline(in, line);
    // The whole line is compared as text, so the order of the keys, the number format and the null
    // `rig` are all part of the file format.
    EXPECT_EQ(line,
              R"({"level":7,"exp":13,"maxScore":500,"levelScore":2,"score":120,"listSphereInfo":[)"
              R"({"id":4,"pos":[0.1,-352.25],"num":2048,"rig":null},{"id":5,"pos":[0.001,960],"num":2,"rig":null}]})");
    EXPECT_EQ(DataManager::getInfo(), info);
}

TEST_F(DataManagerTest, ScoreRaisesTheBestOnlyWhenPassed)
{
    // With an argument these getters store the value, without one they read it. Here 95 + 10 = 105
    // passes the best of 100, so the best follows to 105; further down 0 + 10 stays under 500 and
    // leaves it alone.
    DataManager::getScore(95);
    DataManager::getMaxScore(100);
    DataManager::addScore(10);
    EXPECT_EQ(DataManager::getScore(), 105);
    EXPECT_EQ(DataManager::getMaxScore(), 105);
    EXPECT_EQ(DataManager::getMaxMaxScore(), 105);

    // A new game after a best of 500.
    DataManager::getMaxScore(500);
    DataManager::getScore(0);
    DataManager::addScore(10);
    EXPECT_EQ(DataManager::getScore(), 10);
    EXPECT_EQ(DataManager::getMaxScore(), 500);
}

TEST_F(DataManagerTest, GravityCountGoesBelowZeroWhenTheCallerDoesNotCheck)
{
    for (int i = 0; i < 4; ++i)
    {
        // False takes one away with no floor: 3, 2, 1, 0, -1. True then puts the count at 3,
        // however low it had gone.
        DataManager::setGravityNum(false);
    }
    EXPECT_EQ(DataManager::getGravityNum(), -1);
    DataManager::setGravityNum(true);
    EXPECT_EQ(DataManager::getGravityNum(), 3);
}

TEST_F(DataManagerTest, BalanceMilestonesAreReportedOnceEach)
{
    // 86.64 is just short of the first milestone and 86.65 reaches it. Each amount is followed by
    // a read, and the second read at 86.65 must not report again.
    DataManager::setCurrentMoney(86.64f);
    DataManager::getCurrentMoney();
    EXPECT_EQ(CountAttribution("Dollar_num_reach_86"), 0);

    DataManager::setCurrentMoney(86.65f);
    DataManager::getCurrentMoney();
    DataManager::getCurrentMoney();
    EXPECT_EQ(CountAttribution("Dollar_num_reach_86"), 1);
    EXPECT_EQ(engine::Preferences::Get().GetFloat("86"), 1.0f);
    EXPECT_FALSE(engine::Preferences::Get().HasKey("90"));

    DataManager::setCurrentMoney(90.0f);
    DataManager::getCurrentMoney();
    DataManager::setCurrentMoney(120.0f);
    DataManager::getCurrentMoney();
    // Reaching 90 is reported under the same event name, which makes two. The later read at 120
    // adds nothing, as both milestones are already recorded in the preferences.
    EXPECT_EQ(CountAttribution("Dollar_num_reach_86"), 2);
    EXPECT_EQ(engine::Preferences::Get().GetFloat("90"), 1.0f);
}

TEST_F(DataManagerTest, AddMoneyKeepsTwoDecimalsWhileTheServerBalanceKeepsMore)
{
    // Setting stores the value as given and only the read rounds it, to 12.35. Adding rounds what
    // it stores: the sum is 12.6786 from the stored value or 12.683 from the rounded one, and
    // 12.68 either way.
    DataManager::setCurrentMoney(12.3456f);
    EXPECT_EQ(engine::Preferences::Get().GetFloat("key_current_money"), 12.3456f);
    EXPECT_EQ(DataManager::getCurrentMoney(), 12.35f);

    DataManager::addMoney(0.333f);
    EXPECT_EQ(engine::Preferences::Get().GetFloat("key_current_money"), 12.68f);
    DataManager::addMoney(-12.68f);
    EXPECT_EQ(DataManager::FormatMoney(DataManager::getCurrentMoney()), "0.00");
    // The balance has no floor: taking 5 from zero leaves -5.
    DataManager::addMoney(-5.0f);
    EXPECT_EQ(DataManager::getCurrentMoney(), -5.0f);

    // The amount added, not the balance, goes to the user property.
    const auto lines = Analytics();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["call"], "user_set");
    EXPECT_EQ(lines.back()["properties"]["money_number"], -5.0);
}

TEST_F(DataManagerTest, FixedDecimalsRoundHalvesAwayFromZero)
{
    // 0.125 and 0.375 are exact in binary, so they are true halves. Rounding to even would give
    // 0.12 for the first, and rounding upward would give -0.12 for the negative one.
    EXPECT_EQ(DataManager::FormatMoney(0.125f), "0.13");
    EXPECT_EQ(DataManager::FormatMoney(-0.125f), "-0.13");
    EXPECT_EQ(DataManager::FormatMoney(0.375f), "0.38");
    EXPECT_EQ(DataManager::FormatMoney(1.005f), "1.00"); // 1.00499999... as a float
    EXPECT_EQ(DataManager::FormatMoney(99.99f), "99.99");
    DataManager::setCurrentDebris(0.25f);
    // Fragments keep one decimal, and 0.25 is again an exact half: 0.3, not 0.2.
    EXPECT_EQ(DataManager::getCurrentDebris(), 0.3f);
}

// Keeps every value it is told, in order, so a test can check both how often it was called and
// with what.
struct Recorder : OnMoneyChangeListener
{
    std::vector<float> values;
    void onMoneyChange(float value) override
    {
        values.push_back(value);
    }
};

TEST_F(DataManagerTest, MoneyListenersHearTheNewBalanceOnce)
{
    Recorder first;
    MoneyManager::addListener(&first);
    // Adding the same listener twice must not register it twice, or each balance would appear
    // double in `values`.
    MoneyManager::addListener(&first);
    {
        Recorder gone;
        MoneyManager::addListener(&gone);
    } // leaves by itself
    DataManager::addMoney(0.3f);
    DataManager::addMoney(0.3f);
    EXPECT_EQ(first.values, (std::vector<float>{0.3f, 0.6f}));
    MoneyManager::removeListener(&first);
    DataManager::addMoney(1.0f);
    EXPECT_EQ(first.values.size(), 2u);
}

TEST_F(DataManagerTest, ActiveDayCountsOnceWhenTheDaysCountReachesTheTierThreshold)
{
    // Gives the two tiers different thresholds, 5 and 8, so that the count at which a day is
    // credited shows which tier was applied.
    ConfigInfo config = HttpDataManager::DefaultConfig();
    config.tixian_everyday_time_100 = 5;
    config.tixian_everyday_time_200 = 8;
    HttpDataManager::saveConfig(config);

    // `counts` are set one after another, and `daysAfter` holds the active days expected after
    // each, so the two must be equally long. The last entry of `daysAfter` is also the number of
    // user_active_days events expected.
    struct Case
    {
        float balance;
        std::vector<int> counts;
        std::vector<int> daysAfter;
        int dialogEvents;
    };
    // 99.99 is under the lowest tier, so no count earns a day. 150 falls under the 100 tier: 4 is
    // too few, 5 earns the day, 6 adds no second one. 250 falls under the 200 tier, so 5 is not
    // enough and 8 is; the dialog event is expected in the 100 tier only. A count of 0 earns
    // nothing.
    const Case cases[] = {
        {99.99f, {4, 5, 6}, {0, 0, 0}, 0},
        {150.0f, {4, 5, 6}, {0, 1, 1}, 1},
        {250.0f, {5, 8, 9}, {0, 1, 1}, 0},
        {150.0f, {0}, {0}, 0},
    };
    for (const Case &c : cases)
    {
        // Without this reset, a day credited in one case would carry over into the next.
        Wallet::SetActiveDays(0);
        engine::Preferences::Get().DeleteKey("key_days");
        std::filesystem::remove(DataDir() / "analytics.jsonl");
        InstallPlatform(); // a fresh analytics file per case
        DataManager::setCurrentMoney(c.balance);
        for (std::size_t i = 0; i < c.counts.size(); ++i)
        {
            DataManager::setEveryRedNum(c.counts[i]);
            EXPECT_EQ(DataManager::getEveryRedNum(), c.counts[i]);
            EXPECT_EQ(Wallet::ActiveDays(), c.daysAfter[i]) << "balance " << c.balance << " count " << c.counts[i];
        }
        EXPECT_EQ(Tracked("red_cash_dialog_show").size(), static_cast<std::size_t>(c.dialogEvents));
        const auto active = Tracked("user_active_days");
        ASSERT_EQ(active.size(), static_cast<std::size_t>(c.daysAfter.back()));
        if (!active.empty())
        {
            EXPECT_EQ(active[0]["properties"]["Day"], 1);
            EXPECT_TRUE(active[0]["properties"]["Time"].is_string());
        }
    }
}

TEST_F(DataManagerTest, SecondDayStartIsReportedOnTheNextCalendarDayOnly)
{
    struct Case
    {
        platform::WallClock::TimePoint created;
        platform::WallClock::TimePoint login;
        bool reported;
    };
    // Calendar days decide, not hours: one hour across midnight counts, eight hours within a day
    // do not. The turn of the year counts as the next day, while the last row, 1 May to 2 May a
    // year later, catches a comparison that looks at the day and month alone.
    const Case cases[] = {
        {LocalDate(2024, 5, 1, 23), LocalDate(2024, 5, 2, 0), true},
        {LocalDate(2024, 5, 1), LocalDate(2024, 5, 1, 20), false},
        {LocalDate(2024, 5, 1), LocalDate(2024, 5, 3), false},
        {LocalDate(2024, 12, 31), LocalDate(2025, 1, 1), true},
        {LocalDate(2024, 5, 1), LocalDate(2025, 5, 2), false},
    };
    for (const Case &c : cases)
    {
        // The creation time is kept once stored, and the report leaves a mark in the preferences,
        // so both have to go before the next case.
        engine::Preferences::Get().DeleteAll();
        std::filesystem::remove(DataDir() / "analytics.jsonl");
        std::filesystem::remove(DataDir() / "attribution.jsonl");
        InstallPlatform();
        platform::WallClock::Force(c.created);
        DataManager::setCreateTime();
        platform::WallClock::Force(c.login);
        DataManager::setLoginTime();
        // A second login on the same day must not report again; the counts below stay at 1.
        DataManager::setLoginTime();
        EXPECT_EQ(CountAttribution("day2open"), c.reported ? 1 : 0);
        EXPECT_EQ(Tracked("day2open").size(), c.reported ? 1u : 0u);
        EXPECT_EQ(engine::Preferences::Get().GetInt("KEY_TWO_OPEN"), c.reported ? 1 : 0);
    }
}

TEST_F(DataManagerTest, UnparsableStoredTimesSkipTheSecondDayCheck)
{
    // With no date to be read from this text, the login must go through without an error and
    // without the event.
    engine::Preferences::Get().SetString("key_create_time", "yesterday-ish");
    DataManager::setLoginTime();
    EXPECT_EQ(CountAttribution("day2open"), 0);
    DataManager::setCreateTime(); // kept: not empty
    EXPECT_EQ(DataManager::getCreateTime(), "yesterday-ish");
    const auto lines = Analytics();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["call"], "user_set_once");
    EXPECT_EQ(lines.back()["properties"]["create_time"], "yesterday-ish");
}

TEST_F(DataManagerTest, MilestoneCountersReportTheirSpelledCounts)
{
    // Both loops go one past their last milestone, to 11 and 31, so a counter that kept reporting
    // beyond it would lengthen the list.
    for (int i = 0; i < 11; ++i)
    {
        DataManager::compositeBall();
    }
    for (int i = 0; i < 31; ++i)
    {
        DataManager::addRv();
        DataManager::addInter();
    }
    std::vector<std::string> events;
    for (const auto &line : Attribution())
    {
        events.push_back(line["event"]);
    }
    // Compares names and order exactly. Videos and interstitials alternate because each pass adds
    // one of both, and their names differ in the underscore before the number.
    EXPECT_EQ(events,
              (std::vector<std::string>{"newuser_merge_1", "newuser_merge_3", "newuser_merge_5", "newuser_merge_7",
                                        "newuser_merge_10", "adRVshow_over10", "adFSVshow_over_10", "adRVshow_over20",
                                        "adFSVshow_over_20", "adRVshow_over30", "adFSVshow_over_30"}));
    EXPECT_EQ(DataManager::getCompositeBall(), 11);
    EXPECT_EQ(DataManager::getRvCount(), 31);
    EXPECT_EQ(DataManager::getInterCount(), 31);
}

TEST_F(DataManagerTest, CheckpointTellsTheHostAndAnalytics)
{
    DataManager::addLevelScore(1);
    DataManager::addLevelScore(1);
    EXPECT_EQ(DataManager::getLevelScore(), 2);
    const auto calls = HostCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["method"], "sendMsg");
    // The message carries the running total, not the amount added: the second call of 1 says 2.
    EXPECT_EQ(calls[1]["args"][0], "highlevel_over2");
    const auto events = Tracked("level_up");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["properties"]["level_up"], 2);

    DataManager::addLevel(2);
    EXPECT_EQ(DataManager::getLevel(), 3);
    EXPECT_EQ(DataManager::getMaxLevel(), 3);
}

TEST_F(DataManagerTest, DamagedPlayerFileIsSetAsideAndANewRecordStarts)
{
    ClassPlayerInfo info;
    info.level = 9;
    const std::string line = info.ToLine();
    {
        std::ofstream out(PlayerFile(), std::ios::trunc);
        // Half a line is cut off within the JSON, so it cannot be parsed. The level of 9 would
        // give away a record that was partly taken over.
        out << line.substr(0, line.size() / 2);
    }
    const ClassPlayerInfo read = DataManager::getInfo();
    EXPECT_EQ(read, ClassPlayerInfo{});

    std::vector<std::string> aside;
    for (const auto &entry : std::filesystem::directory_iterator(DataDir()))
    {
        // The rest of the name is not fixed, so the file is found by its prefix.
        if (entry.path().filename().string().starts_with("Config.txt.damaged-"))
        {
            aside.push_back(entry.path().string());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0]);
    std::string keptLine;
    std::getline(kept, keptLine);
    EXPECT_EQ(keptLine, line.substr(0, line.size() / 2));
    EXPECT_EQ(DataManager::getLevel(), 1); // the new record is on disk
}

TEST_F(DataManagerTest, ProgressSurvivesAKillOnceSaved)
{
    // The saving side runs in a new process of this test program on this test's data directory, so that it
    // owns every thread it needs (a forked child would inherit the locks of threads it does not have).
    if (testing_support::IsTestChild())
    {
        // Remembers the child's own directory before the restart moves it to the parent's. It is
        // removed here because the killed child never reaches its tear-down.
        const std::filesystem::path own = DataDir();
        m_options.dataDir = std::getenv("MORVESSA_TEST_DATA_DIR");
        RestartEngine();
        InstallPlatform();
        std::filesystem::remove_all(own);
        DataManager::addMoney(12.5f);
        DataManager::addExp(7);
        // The record and the preferences wait for the end of the frame, or for a save as a pause makes it.
        PlayerRecord::Get().SaveNow();
        engine::Preferences::Get().Flush();
        // Created only after both saves, so the parent can take the file's existence as proof that
        // they are done.
        std::ofstream(std::getenv("MORVESSA_TEST_READY")).close();
        for (;;)
        {
            pause(); // wait for the kill: no destructor, no save at exit
        }
    }
    // Lies beside the data directory, not in it, so the signal does not mix with the saved data
    // under test.
    const std::filesystem::path ready = DataDir().parent_path() / (DataDir().filename().string() + ".ready");
    const pid_t child = testing_support::SpawnThisTest(
        {"MORVESSA_TEST_DATA_DIR=" + DataDir().string(), "MORVESSA_TEST_READY=" + ready.string()});
    ASSERT_GT(child, 0);
    // A loaded sanitizer build can take a while to start a process: wait for the child rather than a fixed pause.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    // Ends when the file appears, when the time is up, or when the child has ended by itself: with
    // WNOHANG, waitpid returns 0 only while the child still runs.
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < giveUp &&
           waitpid(child, &status, WNOHANG) == 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool saved = std::filesystem::exists(ready);
    std::filesystem::remove(ready);
    // SIGKILL cannot be caught, so nothing more is saved on the way out. The child is killed and
    // waited for before the asserts, since a failing one returns at once and would leave it
    // running.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ASSERT_TRUE(saved) << "the child did not report its save";
    ASSERT_TRUE(WIFSIGNALED(status));

    // The parent's engine was started before the child wrote anything; a new one has to read the
    // values from disk.
    RestartEngine();
    EXPECT_EQ(DataManager::getCurrentMoney(), 12.5f);
    EXPECT_EQ(DataManager::getExp(), 7);
}

TEST_F(DataManagerTest, FirstStartThroughTheRealStores)
{
    platform::WallClock::Force(LocalDate(2024, 5, 1, 9));
    DataManager::setCreateTime();
    DataManager::setLoginTime();
    DataManager::getInfo();

    EXPECT_TRUE(std::filesystem::exists(DataDir() / "Config.txt"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "preferences.sqlite3"));
    // The stored time uses slashes and whole seconds, while the analytics properties below use
    // dashes and milliseconds.
    EXPECT_EQ(DataManager::getCreateTime(), "2024/05/01 09:00:00");

    const auto lines = Analytics();
    // One line for each of the two time calls, in their order; reading the record adds none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["call"], "user_set_once");
    EXPECT_EQ(lines[0]["properties"]["create_time_new"], "2024-05-01 09:00:00.000");
    EXPECT_EQ(lines[0]["properties"]["channel"], "qlm");
    EXPECT_EQ(lines[1]["call"], "user_set");
    EXPECT_EQ(lines[1]["properties"]["last_login_time_new"], "2024-05-01 09:00:00.000");
    EXPECT_EQ(lines[1]["properties"]["last_login_time"], "2024-05-01 09:00:00.000");

    // After a restart the time can only come from the store, not from memory.
    RestartEngine();
    InstallPlatform();
    EXPECT_EQ(DataManager::getCreateTime(), "2024/05/01 09:00:00");
}

} // namespace
