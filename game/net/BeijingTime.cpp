#include "net/BeijingTime.h"

#include "analytics/AndroidSend.h"
#include "analytics/SdkAll.h"
#include "base/Settings.h"
#include "data/DataManager.h"
#include "data/LocalTime.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "net/HttpClient.h"
#include "platform/WallClock.h"

#include <chrono>
#include <tuple>

namespace
{

constexpr const char *kTimeKey = "Time";

bool AgainstProduction()
{
    if (const SdkAll *sdk = SdkAll::Instance())
    {
        return sdk->serverType == ServerType::RELEASE;
    }
    return base::Settings::Current().GetOr("server.type") == "RELEASE";
}

std::tm Local(std::time_t seconds)
{
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

auto Date(const std::tm &time)
{
    return std::make_tuple(time.tm_year, time.tm_mon, time.tm_mday);
}

} // namespace

void BeijingTime::GetTime(std::int64_t httptime)
{
    std::tm t = Local(static_cast<std::time_t>(httptime));
    if (!AgainstProduction())
    {
        t = Local(std::chrono::system_clock::to_time_t(platform::WallClock::Now()));
    }
    time = t;
    engine::Log::Error(LocalTime::Text(t));
    auto &prefs = engine::Preferences::Get();
    // A stored time that does not parse says nothing about the last day: it counts as none.
    const auto stored = prefs.HasKey(kTimeKey) ? LocalTime::Parse(prefs.GetString(kTimeKey)) : std::nullopt;
    if (!stored)
    {
        prefs.SetString(kTimeKey, LocalTime::Text(t));
        updateDay();
        return;
    }
    if (Date(t) <= Date(*stored))
    {
        return;
    }
    // Only the day of month counts (with the month not earlier): 31 January to 1 February is no
    // second day, 10 March to 11 April is.
    if (t.tm_mon >= stored->tm_mon && t.tm_mday - stored->tm_mday == 1)
    {
        Day2open();
    }
    prefs.SetString(kTimeKey, LocalTime::Text(t));
    updateDay();
}

void BeijingTime::Day2open()
{
    auto &prefs = engine::Preferences::Get();
    if (prefs.HasKey("Day2"))
    {
        return;
    }
    AndroidSend::sendGDT();
    AndroidSend::sendToutiao("Day2open", 0);
    prefs.SetString("Day2", "2");
}

void BeijingTime::updateDay()
{
    DataManager::setMergaRedNum(0);
    DataManager::setShowVideoNum(0);
    DataManager::setRedMergaLotteryNum(0);
    DataManager::setEveryRedNum(0);
    DataManager::setCurrentLottery(DataManager::getCurrentLottery() + 1);
    if (HttpClient *client = HttpClient::Instance())
    {
        client->LotteryData();
    }
    auto &prefs = engine::Preferences::Get();
    prefs.SetInt("SkyCartRed", 0);
    prefs.DeleteKey("FlyCart");
}
