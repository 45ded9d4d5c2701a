#pragma once

#include "data/DataMilestone.h"
#include "platform/AdCallbackInfo.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

/// Reports to the analytics service: events with the super properties refreshed first, and user
/// properties. Safe from any thread (ad callbacks report from the ad SDK's thread); a failure of the
/// SDK is logged and never reaches the caller.
class StatisticUtil
{
  public:
    using Properties = nlohmann::ordered_json;

    /// The analytics project id ("analytics.app_id"), passed with every user-property add.
    static std::string APP_ID();

    /// `msg` without properties of its own.
    static void sendEvent(const std::string &msg);
    static void sendEvent(const std::string &msg, const Properties &dic);
    /// `msg` with {"level": the player level}.
    static void sendEventWithLevel(const std::string &msg);
    /// Event "channel" with {"channel": msg}.
    static void sendEventWithChannel(const std::string &msg);
    /// Event "tabao" with {"tabao": msg}.
    static void sendEventWithTabao(const std::string &msg);
    /// Replaces the super properties. Off the main thread the last ones stay: the player store
    /// belongs to the main thread.
    static void setSuperProperties();
    static void UserSetOnce(const std::string &key, const Properties &value);
    static void userAdd(const Properties &properties);
    /// Logs the analytics account in as `accountId` (the game server's user id).
    static void login(const std::string &accountId);

    static void addDebris(float debris);
    static void levelAdd();
    /// Also sends the event "ad_count".
    static void adAdd();
    static void gradeAdd();
    static void failAdd();
    static void moneyAdd(float money);
    static void scoreSet(int score);
    static void maxScoreSet(int score);
    static void maxLevelSet(int level);
    static void sendCreateTime();
    static void sendLoginTime();
    /// The impression's revenue record to both services.
    static void sendILRD(const platform::AdCallbackInfo &info);
    static void openUser();
    static void autoTrack();

    /// The network whose revenue is reported as a fixed 0.0114.
    static constexpr int kFixedRevenueFirm = 100050;

    /// Reports what DataManager announces; the game connects it at start-up (Game).
    static void OnDataMilestone(const DataMilestone &milestone);

  private:
    static void userSet(const Properties &properties);
};
