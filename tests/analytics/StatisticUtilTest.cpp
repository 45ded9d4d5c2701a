/*
 * Sends reports through the statistics layer and reads back what landed in two logs: analytics
 * lines, picked by event name with Tracked, and attribution lines, read with Attribution or
 * counted with CountAttribution. Events pick up game state by themselves, so a test sets the
 * level, balance or active days before it sends. The checks pin value types too: analytics keeps
 * numbers as JSON numbers, while the attribution values compared here are text. The closing test
 * installs an SDK that throws and expects the game's calls to finish regardless.
 */
#include "analytics/StatisticUtil.h"

#include "analytics/AfStatisticUtil.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/Wallet.h"
#include "platform/desktop/DesktopAnalyticsSdk.h"
#include "platform/desktop/DesktopAttributionSdk.h"
#include "support/StoreTest.h"

#include <thread>

namespace
{

using StatisticUtilTest = testing_support::StoreTest;

TEST_F(StatisticUtilTest, SuperPropertiesCarryActiveDaysFromAHundredYuanOn)
{
    Wallet::SetActiveDays(4);
    // Despite its name, this call puts the level at 3, which Level_number reports below.
    DataManager::getLevel(3);
    DataManager::setCreateTime();
    // The two balances stand on either side of the limit: 99.99 must leave Active_days_100 out,
    // and exactly 100 must bring it in.
    for (float balance : {99.99f, 100.0f})
    {
        DataManager::setCurrentMoney(balance);
        StatisticUtil::sendEvent("home_show");
        // The log keeps the earlier pass's event too, so the one just sent is the last of the
        // list.
        const auto events = Tracked("home_show");
        const auto &properties = events.back()["properties"];
        // The balance must go out as the short decimal. Plain widening of the float 99.99f to
        // double gives about 99.989998, which would not equal 99.99.
        EXPECT_EQ(properties["Dollar_number"], balance == 100.0f ? 100.0 : 99.99);
        EXPECT_EQ(properties["Level_number"], 3);
        EXPECT_EQ(properties["Score_number"], 0);
        EXPECT_EQ(properties["channel"], "qlm");
        EXPECT_EQ(properties["distinct_id"], "");
        EXPECT_EQ(properties["device_id"].get<std::string>().size(), 32u);
        EXPECT_TRUE(properties.contains("regtime_new"));
        EXPECT_EQ(properties.contains("Active_days_100"), balance >= 100.0f) << balance;
        if (balance >= 100.0f)
        {
            // The day count was set as the number 4 but is sent as text.
            EXPECT_EQ(properties["Active_days_100"], "4");
        }
    }
    // Building the super properties read the balance, which crossed both milestones.
    EXPECT_EQ(CountAttribution("Dollar_num_reach_86"), 2);
}

TEST_F(StatisticUtilTest, VariantsSendTheirOwnProperties)
{
    DataManager::getLevel(6);
    StatisticUtil::sendEventWithLevel("pass_fail_dialog_show");
    StatisticUtil::sendEventWithChannel("vivo");
    StatisticUtil::sendEventWithTabao("2");
    // An empty event name must leave no record, which the last check reads back.
    StatisticUtil::sendEvent("");
    EXPECT_EQ(Tracked("pass_fail_dialog_show")[0]["properties"]["level"], 6);
    EXPECT_EQ(Tracked("channel")[0]["properties"]["channel"], "vivo");
    EXPECT_EQ(Tracked("tabao")[0]["properties"]["tabao"], "2");
    EXPECT_TRUE(Tracked("").empty());
}

TEST_F(StatisticUtilTest, AdCountIsBothAUserAddAndAnEvent)
{
    StatisticUtil::adAdd();
    StatisticUtil::addDebris(0.1f);
    // Without this flag the test would pass even if no ad_count line were found.
    bool added = false;
    for (const auto &line : Analytics())
    {
        // Different counters share the user_add call, so a line is recognised by the property it
        // carries, not by its position.
        if (line["call"] == "user_add" && line["properties"].contains("ad_count"))
        {
            added = true;
            EXPECT_EQ(line["app_id"], "0123456789abcdef0123456789abcdef");
        }
        if (line["call"] == "user_add" && line["properties"].contains("phone_number"))
        {
            EXPECT_EQ(line["properties"]["phone_number"], 0.1); // not 0.10000000149
        }
    }
    EXPECT_TRUE(added);
    EXPECT_EQ(Tracked("ad_count").size(), 1u);
}

TEST_F(StatisticUtilTest, ImpressionFromTheFixedRevenueNetworkKeepsTheRealRevenueForAttribution)
{
    platform::AdCallbackInfo info;
    info.adunitId = "b1";
    info.adunitFormat = "RewardedVideo";
    info.currency = "CNY";
    info.publisherRevenue = 0.0372;
    info.networkFirmId = 100050;
    info.adsourceIndex = 2;
    info.segmentId = 7;
    info.showId = "imp-1";
    StatisticUtil::sendILRD(info);

    const auto events = Tracked("topon_ilrd");
    ASSERT_EQ(events.size(), 1u);
    // For firm 100050 both logs report 0.0114 as publisher_revenue in place of the 0.0372 passed
    // in; the real amount survives only in the attribution value af_revenue.
    EXPECT_EQ(events[0]["properties"]["publisher_revenue"], 0.0114);
    // Some values change name on the way: networkFirmId becomes network_name, adsourceIndex
    // becomes adgroup_priority and showId becomes id.
    EXPECT_EQ(events[0]["properties"]["network_name"], 100050);
    EXPECT_EQ(events[0]["properties"]["adgroup_priority"], 2);
    // This field was never set on the info, and it is sent as empty text rather than left out.
    EXPECT_EQ(events[0]["properties"]["adunit_name"], "");

    const auto lines = Attribution();
    ASSERT_EQ(lines.size(), 1u);
    const auto &values = lines[0]["values"];
    EXPECT_EQ(lines[0]["event"], "Topon_ilrd");
    EXPECT_EQ(values["publisher_revenue"], "0.0114");
    EXPECT_EQ(values["af_revenue"], "0.0372");
    EXPECT_EQ(values["network_name"], "100050");
    EXPECT_EQ(values["segment_id"], "7");
    EXPECT_EQ(values["id"], "imp-1");

    // The same impression from another firm keeps its 0.0372 in both logs, so the replacement
    // depends on the firm alone.
    info.networkFirmId = 8;
    StatisticUtil::sendILRD(info);
    EXPECT_EQ(Attribution()[1]["values"]["publisher_revenue"], "0.0372");
    EXPECT_EQ(Tracked("topon_ilrd")[1]["properties"]["publisher_revenue"], 0.0372);
}

TEST_F(StatisticUtilTest, ReportsFromFourThreadsAllArriveAsJsonLines)
{
    constexpr int kThreads = 4;
    // No more than the event files keep (they rotate at a size); the analytics lines cross a rotation.
    constexpr int kEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    StatisticUtil::sendEvent("ad_rv_show", StatisticUtil::Properties{{"t", t}, {"i", i}});
                    AfStatisticUtil::senEvent("ad_rv_show");
                }
            });
    }
    for (auto &thread : threads)
    {
        // Both logs are read only after every thread has ended; a count taken earlier could miss
        // reports still being written.
        thread.join();
    }
    // An exact 4 * 1000 = 4000 in each log fails on a lost report as well as on a doubled one.
    EXPECT_EQ(Tracked("ad_rv_show").size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(CountAttribution("ad_rv_show"), kThreads * kEach);
}

// Stands in for a collector that is down. Track, SetSuperProperties, UserSet and GetDistinctId
// throw, which covers both sending an event and gathering its properties; the remaining calls do
// nothing or return empty text.
class ThrowingSdk final : public platform::AnalyticsSdk
{
  public:
    void Track(std::string_view, const Properties &) override
    {
        throw std::runtime_error("collector down");
    }
    void SetSuperProperties(const Properties &) override
    {
        throw std::runtime_error("collector down");
    }
    void UserSet(const Properties &) override
    {
        throw std::runtime_error("collector down");
    }
    void UserSetOnce(const Properties &) override
    {
    }
    void UserAdd(const Properties &, std::string_view) override
    {
    }
    void Login(std::string_view) override
    {
    }
    std::string GetDistinctId() override
    {
        throw std::runtime_error("collector down");
    }
    std::string GetDeviceId() override
    {
        return "";
    }
};

TEST_F(StatisticUtilTest, AnSdkFailureNeverReachesTheGame)
{
    platform::AnalyticsSdk::Install(std::make_shared<ThrowingSdk>());
    EXPECT_NO_THROW(StatisticUtil::sendEvent("home_show"));
    EXPECT_NO_THROW(DataManager::addMoney(1.0f));
    // The money must be booked even though reporting it failed.
    EXPECT_EQ(DataManager::getCurrentMoney(), 1.0f);
}

} // namespace
