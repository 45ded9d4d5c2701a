#include "core/StringAddUnit.h"

#include "core/IEnumerableUtil.h"
#include "core/NetworkHelper.h"
#include "core/TimeUtils.h"
#include "engine/Device.h"
#include "engine/Node.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{

TEST(StringAddUnitTest, ShortFormTable)
{
    const std::pair<float, const char *> cases[] = {
        {4096, "4096"},
        {9999, "9999"},
        {-50000, "-50000"},
        {0, "0"},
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
    };
    for (const auto &[input, expected] : cases)
    {
        EXPECT_EQ(StringAddUnit::Numdispose(input), expected) << input;
    }
    EXPECT_EQ(StringAddUnit::addUnit(std::string_view("2048")), "2048");
    EXPECT_EQ(StringAddUnit::addUnit(std::int64_t{3000000000}), "3B");
    EXPECT_EQ(StringAddUnit::addUnit(std::int32_t{65536}), "66K");
    EXPECT_EQ(StringAddUnit::addUnit(std::string_view("12x")), "12x");
}

TEST(TimeUtilsTest, EpochRoundTripsInAnyZone)
{
    const char *old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    for (const char *zone : {"UTC", "Asia/Shanghai", "America/New_York"})
    {
        setenv("TZ", zone, 1);
        tzset();
        EXPECT_EQ(TimeUtils::DateTimeToLong(TimeUtils::LocalEpoch()), 0) << zone;
        EXPECT_EQ(TimeUtils::LongToDateTime(0), TimeUtils::LocalEpoch()) << zone;
        const auto later = TimeUtils::LongToDateTime(1'700'000'000'123);
        EXPECT_EQ(TimeUtils::DateTimeToLong(later), 1'700'000'000'123) << zone;
    }
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    EXPECT_EQ(TimeUtils::LocalEpoch().time_since_epoch(), std::chrono::hours(8));
    if (old != nullptr)
    {
        setenv("TZ", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TZ");
    }
    tzset();
}

using UtilTest = testing_support::EngineTest;

TEST_F(UtilTest, ListAndDictionaryJoining)
{
    const std::vector<std::any> texts{std::string("a"), std::string(" b "), std::string("c")};
    EXPECT_EQ(IEnumerableUtil::ListToString(&texts, ","), "a,b,c");
    EXPECT_EQ(IEnumerableUtil::ListToString(&texts, ", ", "[", "]"), "[a], [b], [c]");
    EXPECT_EQ(IEnumerableUtil::ListToString(nullptr, ","), "");
    const std::vector<std::any> empty;
    EXPECT_EQ(IEnumerableUtil::ListToString(&empty, ","), "");
    engine::Node &node = engine::Node::Create("Sphere_8");
    const std::vector<std::any> mixed{std::int32_t{8}, static_cast<engine::Object *>(&node)};
    EXPECT_EQ(IEnumerableUtil::ListToString(&mixed, "|"), "8|Sphere_8");
    const std::vector<std::any> odd{2.5};
    EXPECT_EQ(IEnumerableUtil::ListToString(&odd, ","), std::nullopt);
    EXPECT_EQ(IEnumerableUtil::TrimEnding(std::string("x\0", 2)), "x");

    const std::map<std::string, std::any> dict{{"a", std::int32_t{1}}, {"b", std::string("two")}};
    using T = IEnumerableUtil::dicType;
    EXPECT_EQ(IEnumerableUtil::DicToString(&dict, ";", T::key), "a;b");
    EXPECT_EQ(IEnumerableUtil::DicToString(&dict, ";", T::value, "<", ">"), "<1>;<two>");
    EXPECT_EQ(IEnumerableUtil::DicToString(&dict, ";", T::keyandvalue), "a = 1;b = two");
    const std::map<std::string, std::any> bad{{"a", 1.5f}};
    EXPECT_EQ(IEnumerableUtil::DicToString(&bad, ";", T::key), std::nullopt);
}

TEST_F(UtilTest, NetworkCheckFollowsReachability)
{
    using R = engine::NetworkReachability;
    engine::Device::ForceReachability(R::NotReachable);
    EXPECT_FALSE(NetworkHelper::checkNetwork());
    engine::Device::ForceReachability(R::ViaCarrierDataNetwork);
    EXPECT_TRUE(NetworkHelper::checkNetwork());
    engine::Device::ForceReachability(R::ViaLocalAreaNetwork);
    EXPECT_TRUE(NetworkHelper::checkNetwork());
}

} // namespace
