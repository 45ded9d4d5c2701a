#include "net/BeijingTime.h"

#include "analytics/AndroidSend.h"
#include "analytics/SdkAll.h"
#include "base/Settings.h"
#include "data/DataManager.h"
#include "data/LocalTime.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Ref.h"
#include "net/HttpClient.h"
#include "net/LotteryResponse.h"
#include "platform/WallClock.h"

#include <chrono>
#include <optional>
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

// Tuples compare year, then month, then day: 31 December 2023 is (123, 11, 31) and sorts before 1
// January 2024, (124, 0, 1).
auto Date(const std::tm &time)
{
    return std::make_tuple(time.tm_year, time.tm_mon, time.tm_mday);
}

/// A server time the game takes: at most a day ahead of the device's clock, or on the day after the last
/// server time taken (a game not played for a while sees the next day at once; a device whose clock is
/// behind still gets its daily reset from one day to the next).
bool Plausible(std::int64_t httptime, std::time_t device, const std::optional<std::tm> &stored)
{
    constexpr std::int64_t kDay = 24 * 60 * 60;
    if (httptime <= static_cast<std::int64_t>(device) + kDay)
    {
        return true;
    }
    if (!stored)
    {
        return false;
    }
    std::tm nextDay = *stored;
    nextDay.tm_mday += 1;
    nextDay.tm_isdst = -1;
    const std::time_t next = std::mktime(&nextDay); // normalises the date
    const std::tm t = Local(static_cast<std::time_t>(httptime));
    return next != static_cast<std::time_t>(-1) && Date(t) <= Date(Local(next));
}

} // namespace

void BeijingTime::GetTime(std::int64_t httptime)
{
    auto &prefs = engine::Preferences::Get();
    // A stored time that does not parse says nothing about the last day: it counts as none.
    const auto stored = prefs.HasKey(kTimeKey) ? LocalTime::Parse(prefs.GetString(kTimeKey)) : std::nullopt;
    const std::time_t device = std::chrono::system_clock::to_time_t(platform::WallClock::Now());
    std::tm t = Local(static_cast<std::time_t>(httptime));
    if (!AgainstProduction())
    {
        t = Local(device);
    }
    else if (!Plausible(httptime, device, stored))
    {
        // Stored, a time far ahead would stop the daily reset at real times for good.
        engine::Log::Warning("server time " + std::to_string(httptime) + " (" + LocalTime::Text(t) +
                             ") is more than a day ahead of the device and of the last server time; not used");
        return;
    }
    time = t;
    engine::Log::Error(LocalTime::Text(t));
    if (!stored)
    {
        prefs.SetString(kTimeKey, LocalTime::Text(t));
        if (HttpClient *client = HttpClient::Instance())
        {
            // A new store (a reinstall) knows nothing of the lottery: the server's state comes down first and
            // the day's reset goes on top of it, so the upload never replaces the player's progress.
            // A blank state is an account new to the server: the new player's own state stands.
            client->POST<LotteryResponse>(
                HttpClient::URL_Lottery, std::string("{}"),
                [self = engine::Ref<BeijingTime>(*this)](bool success, std::optional<LotteryResponse> state)
                {
                    if (success && state && !state->IsBlank())
                    {
                        HttpClient::ApplyLottery(*state);
                    }
                    if (BeijingTime *clock = self.Get())
                    {
                        clock->updateDay();
                    }
                });
            return;
        }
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
    // The key's presence is the once-ever mark; its value is not read here.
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
    // Adds to what is left over instead of starting again: 2 unused chances become 3.
    DataManager::setCurrentLottery(DataManager::getCurrentLottery() + 1);
    if (HttpClient *client = HttpClient::Instance())
    {
        client->LotteryData();
    }
    auto &prefs = engine::Preferences::Get();
    prefs.SetInt("SkyCartRed", 0);
    prefs.DeleteKey("FlyCart");
}
