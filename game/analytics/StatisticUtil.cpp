/*
 * Turns the game's milestones and direct calls into reports for the analytics service. Events run
 * through Track, which refreshes the super properties from the player's data before it sends; user
 * properties run through userAdd, userSet and UserSetOnce. Each call into the analytics SDK is
 * made inside WithSdk, so with no SDK installed the report is dropped quietly and an exception
 * from the SDK ends in the log. Some milestones go to the attribution side through
 * AfStatisticUtil, while sendILRD builds one revenue record and sends it to both services.
 */
#include "analytics/StatisticUtil.h"

#include "analytics/AfStatisticUtil.h"
#include "analytics/AndroidSend.h"
#include "base/JsonMapper.h"
#include "base/Settings.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "data/LocalTime.h"
#include "data/Wallet.h"
#include "engine/Log.h"
#include "platform/AnalyticsSdk.h"
#include "platform/AttributionSdk.h"
#include "platform/MainThread.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

namespace
{

/// Runs `report` against the installed SDK; an error of the SDK ends in the log.
template <class F> void WithSdk(const char *what, F &&report)
{
    // The lookup of the SDK sits inside the try as well, so an error while fetching it is logged
    // just like one thrown by the report.
    try
    {
        if (auto sdk = platform::AnalyticsSdk::Current())
        {
            report(*sdk);
        }
    }
    catch (const std::exception &error)
    {
        engine::Log::Error(std::string("analytics: ") + what + ": " + error.what());
    }
    catch (...)
    {
        engine::Log::Error(std::string("analytics: ") + what + ": the SDK failed");
    }
}

// The order matters: the super properties are replaced first, so the event is sent with the
// current money, level and score. The two steps use separate WithSdk calls, so an SDK error while
// setting the super properties does not hold back the event.
void Track(const std::string &msg, const StatisticUtil::Properties &properties)
{
    LogUtil::D("razure", msg);
    StatisticUtil::setSuperProperties();
    WithSdk("track", [&](platform::AnalyticsSdk &sdk) { sdk.Track(msg, properties); });
}

} // namespace

// Integer milestones arrive in value and the money and debris ones in amount. LevelScoreAdded with
// value 12, for example, sends "highlevel_over12" to the host and the event "level_up" with
// {"level_up": 12}.
void StatisticUtil::OnDataMilestone(const DataMilestone &milestone)
{
    using Kind = DataMilestone::Kind;
    switch (milestone.kind)
    {
    case Kind::LevelScoreAdded:
        AndroidSend::send("highlevel_over" + std::to_string(milestone.value));
        sendEvent("level_up", Properties{{"level_up", milestone.value}});
        break;
    case Kind::ScoreSet:
        scoreSet(milestone.value);
        break;
    case Kind::MaxScoreRaised:
        maxScoreSet(milestone.value);
        break;
    case Kind::MaxLevelRaised:
        maxLevelSet(milestone.value);
        break;
    case Kind::MoneyAdded:
        moneyAdd(milestone.amount);
        break;
    case Kind::DebrisAdded:
        addDebris(milestone.amount);
        break;
    case Kind::MoneyReached:
        // The 90 mark goes out under the 86 event's name too: the dashboards count it that way.
        AfStatisticUtil::senEvent("Dollar_num_reach_86");
        break;
    case Kind::RewardedVideoCount:
        AfStatisticUtil::senEvent("adRVshow_over" + std::to_string(milestone.value));
        break;
    case Kind::InterstitialCount:
        AfStatisticUtil::senEvent("adFSVshow_over_" + std::to_string(milestone.value));
        break;
    case Kind::MergeCount:
        AfStatisticUtil::senEvent("newuser_merge_" + std::to_string(milestone.value));
        break;
    case Kind::ActiveDay:
    {
        // The first tier adds an event of its own; the active-day event and the user property
        // below follow in either case.
        if (milestone.firstTier)
        {
            sendEvent("red_cash_dialog_show");
        }
        const auto now = LocalTime::Parse(LocalTime::NowText());
        // When the current time's text cannot be parsed, the raw text is sent, so the event still
        // has a "Time".
        sendEvent("user_active_days", Properties{{"Time", now ? LocalTime::ToAnalytics(*now) : LocalTime::NowText()},
                                                 {"Day", milestone.value}});
        UserSetOnce("user_active_days", milestone.value);
        break;
    }
    case Kind::CreateTimeSet:
        sendCreateTime();
        break;
    case Kind::LoginTimeSet:
        sendLoginTime();
        break;
    case Kind::SecondDayOpen:
        AfStatisticUtil::senEvent("day2open");
        sendEvent("day2open");
        break;
    }
}

std::string StatisticUtil::APP_ID()
{
    return base::Settings::Current().GetOr("analytics.app_id");
}

void StatisticUtil::sendEvent(const std::string &msg)
{
    sendEvent(msg, Properties::object());
}

void StatisticUtil::sendEvent(const std::string &msg, const Properties &dic)
{
    // A value that is not a JSON object, such as a default-constructed null, is replaced by an
    // empty object, so Track is handed an object whatever the caller passed.
    Track(msg, dic.is_object() ? dic : Properties::object());
}

void StatisticUtil::sendEventWithLevel(const std::string &msg)
{
    Properties properties;
    properties["level"] = DataManager::getLevel();
    Track(msg, properties);
}

void StatisticUtil::sendEventWithChannel(const std::string &msg)
{
    // The braces hold a list of pairs that start with a string, which the JSON library turns into
    // an object and not an array; the other one-line property sets here rely on the same rule.
    Track("channel", Properties{{"channel", msg}});
}

void StatisticUtil::sendEventWithTabao(const std::string &msg)
{
    Track("tabao", Properties{{"tabao", msg}});
}

void StatisticUtil::setSuperProperties()
{
    // Returning here does not stop Track, which still sends its event from the other thread.
    if (!platform::MainThread::IsMain())
    {
        return;
    }
    Properties properties;
    std::string distinctId;
    std::string deviceId;
    // The ids are copied out so the rest can be gathered outside the SDK call. Without an SDK both
    // stay empty and are still written below; if only the second getter throws, the distinct id
    // already read is kept.
    WithSdk("super properties",
            [&](platform::AnalyticsSdk &sdk)
            {
                distinctId = sdk.GetDistinctId();
                deviceId = sdk.GetDeviceId();
            });
    properties["distinct_id"] = distinctId;
    properties["device_id"] = deviceId;
    const float money = DataManager::getCurrentMoney();
    const ClassPlayerInfo info = DataManager::getInfo();
    properties["Dollar_number"] = JsonMapper::Shortest(money);
    properties["Level_number"] = info.level;
    properties["Score_number"] = info.score;
    properties["channel"] = AndroidSend::getNative("channel");
    // The bound is inclusive: a balance of exactly 100 carries the active days, 99.9 does not. The
    // count goes as text.
    if (money >= 100.0f)
    {
        properties["Active_days_100"] = std::to_string(Wallet::ActiveDays());
    }
    const std::string created = DataManager::getCreateTime();
    // Exactly one of the two keys is written: "regtime_new" holds the converted time, "regtime"
    // the stored text when it does not parse, so the two formats never share a key.
    if (const auto time = LocalTime::Parse(created))
    {
        properties["regtime_new"] = LocalTime::ToAnalytics(*time);
    }
    else
    {
        properties["regtime"] = created;
    }
    WithSdk("super properties", [&](platform::AnalyticsSdk &sdk) { sdk.SetSuperProperties(properties); });
}

void StatisticUtil::UserSetOnce(const std::string &key, const Properties &value)
{
    Properties properties;
    // Wraps the value under its key: "user_active_days" with 3 becomes {"user_active_days": 3}.
    // Indexing turns the default null into an object.
    properties[key] = value;
    WithSdk("user set once", [&](platform::AnalyticsSdk &sdk) { sdk.UserSetOnce(properties); });
}

void StatisticUtil::userAdd(const Properties &properties)
{
    const std::string appId = APP_ID();
    WithSdk("user add", [&](platform::AnalyticsSdk &sdk) { sdk.UserAdd(properties, appId); });
}

void StatisticUtil::login(const std::string &accountId)
{
    WithSdk("login", [&](platform::AnalyticsSdk &sdk) { sdk.Login(accountId); });
}

void StatisticUtil::userSet(const Properties &properties)
{
    WithSdk("user set", [&](platform::AnalyticsSdk &sdk) { sdk.UserSet(properties); });
}

// Sent as an increment through userAdd, so the argument must be the amount gained and not the new
// total.
void StatisticUtil::addDebris(float debris)
{
    userAdd(Properties{{"phone_number", JsonMapper::Shortest(debris)}});
}

void StatisticUtil::levelAdd()
{
    userAdd(Properties{{"grade_number", 1}});
}

// The counter and the event are two separate reports, so an SDK error in the first does not stop
// the second.
void StatisticUtil::adAdd()
{
    userAdd(Properties{{"ad_count", 1}});
    sendEvent("ad_count");
}

void StatisticUtil::gradeAdd()
{
    userAdd(Properties{{"grade_time", 1}});
}

void StatisticUtil::failAdd()
{
    userAdd(Properties{{"fail_time", 1}});
}

// Goes through userSet, unlike addDebris: the amount passed is sent as the value of "money_number"
// and not as an increment to it.
void StatisticUtil::moneyAdd(float money)
{
    userSet(Properties{{"money_number", JsonMapper::Shortest(money)}});
}

void StatisticUtil::scoreSet(int score)
{
    userSet(Properties{{"jifen_time", score}});
}

void StatisticUtil::maxScoreSet(int score)
{
    userSet(Properties{{"high_grade", score}});
}

void StatisticUtil::maxLevelSet(int level)
{
    userSet(Properties{{"high_jifen", level}});
}

void StatisticUtil::sendCreateTime()
{
    const std::string created = DataManager::getCreateTime();
    Properties properties;
    // A parsed time goes out together with the channel; an unparsable one goes alone, as raw text
    // under the older key.
    if (const auto time = LocalTime::Parse(created))
    {
        properties["create_time_new"] = LocalTime::ToAnalytics(*time);
        properties["channel"] = AndroidSend::getNative("channel");
    }
    else
    {
        properties["create_time"] = created;
    }
    WithSdk("user set once", [&](platform::AnalyticsSdk &sdk) { sdk.UserSetOnce(properties); });
}

void StatisticUtil::sendLoginTime()
{
    const std::string login = DataManager::getLoginTime();
    LogUtil::D("time<<<", login);
    const auto time = LocalTime::Parse(login);
    // An unparsable stored time goes as its raw text rather than as nothing.
    const std::string value = time ? LocalTime::ToAnalytics(*time) : login;
    userSet(Properties{{"last_login_time_new", value}, {"last_login_time", value}});
}

void StatisticUtil::sendILRD(const platform::AdCallbackInfo &info)
{
    // For the fixed network both services get 0.0114 as "publisher_revenue", while "af_revenue"
    // keeps the reported figure. With firm 100050 and a revenue of 0.02, the record says 0.0114
    // and "af_revenue" carries 0.02; for another firm both carry 0.02.
    const bool fixed = info.networkFirmId == kFixedRevenueFirm;
    Properties properties;
    properties["adunit_id"] = info.adunitId;
    properties["adunit_name"] = "";
    properties["adunit_format"] = info.adunitFormat;
    properties["currency"] = info.currency;
    properties["publisher_revenue"] = fixed ? 0.0114 : info.publisherRevenue;
    properties["network_name"] = info.networkFirmId;
    properties["network_placement_id"] = info.networkPlacementId;
    properties["adgroup_name"] = "";
    properties["adgroup_type"] = "";
    properties["adgroup_priority"] = info.adsourceIndex;
    properties["precision"] = info.precision;
    properties["adgroup_id"] = info.adsourceId;
    properties["id"] = info.showId;
    properties["segment_id"] = info.segmentId;
    sendEvent("topon_ilrd", properties);

    const std::string revenue = JsonMapper::Text(info.publisherRevenue);
    platform::AttributionSdk::Values values;
    // The attribution SDK takes text values only. Strings are copied as they are, because dumping
    // them as JSON would add quotes; numbers become their JSON text.
    for (const auto &[key, value] : properties.items())
    {
        values[key] = value.is_string() ? value.get<std::string>() : JsonMapper::Dump(value);
    }
    // Must come after the loop, which has already filled "publisher_revenue" from the JSON number;
    // this replaces it with the chosen text.
    values["publisher_revenue"] = fixed ? "0.0114" : revenue;
    values["af_revenue"] = revenue;
    try
    {
        if (auto sdk = platform::AttributionSdk::Current())
        {
            sdk->TrackEvent("Topon_ilrd", values);
        }
    }
    catch (const std::exception &error)
    {
        engine::Log::Error(std::string("attribution: Topon_ilrd: ") + error.what());
    }
}

void StatisticUtil::openUser()
{
    userAdd(Properties{{"open_time", 1}, {"log_times", 1}});
}

void StatisticUtil::autoTrack()
{
    // The SDK's automatic events stay off: every event the dashboards count is sent by hand.
}
