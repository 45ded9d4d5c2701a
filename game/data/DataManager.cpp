/*
 * Gives the game one static interface to the player's stored progress, spread over three stores:
 * PlayerRecord holds level, scores and spheres, Wallet holds money and the reward position, and
 * Preferences holds the remaining counters and times. Changes worth reporting go through Announce
 * to the Milestones signal, while two further signals concern the lottery. Several methods named
 * get take a value and are the setters. Setters mostly just store; the add methods are where
 * maxima, limits and announcements are handled.
 */
#include "data/DataManager.h"

#include "core/LogUtil.h"
#include "data/HttpDataManager.h"
#include "data/LocalTime.h"
#include "data/MoneyManager.h"
#include "data/MoneyText.h"
#include "data/PlayerRecord.h"
#include "data/Wallet.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Preferences.h"
#include "platform/WallClock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace
{

engine::Preferences &Prefs()
{
    return engine::Preferences::Get();
}

PlayerRecord &Record()
{
    return PlayerRecord::Get();
}

int GetInt(const char *key, int fallback = 0)
{
    return Prefs().GetInt(key, fallback);
}

void SetInt(const char *key, int value)
{
    Prefs().SetInt(key, value);
}

/// Adds one to `key`; the count when it is one of `milestones`.
std::optional<int> CountMilestone(const char *key, std::initializer_list<int> milestones)
{
    // With milestones 10, 20 and 30, the tenth call stores and returns 10, and the eleventh stores
    // 11 and returns nothing. The count moves by one, so no milestone is skipped.
    SetInt(key, GetInt(key) + 1);
    const int count = GetInt(key);
    if (std::find(milestones.begin(), milestones.end(), count) != milestones.end())
    {
        return count;
    }
    return std::nullopt;
}

} // namespace

engine::Signal<void(const DataMilestone &), DataManager> &DataManager::Milestones()
{
    // Never reset between tests: the analytics connect once, when the program starts.
    static engine::Signal<void(const DataMilestone &), DataManager> milestones;
    return milestones;
}

engine::Signal<void(), DataManager> &DataManager::LotteryChanged()
{
    static engine::Signal<void(), DataManager> changed;
    return changed;
}

engine::Signal<void(), DataManager> &DataManager::LotteryStored()
{
    static engine::Signal<void(), DataManager> stored;
    return stored;
}

// Only raises the signal; it stores nothing itself.
void DataManager::lotteryStored()
{
    LotteryStored().Raise();
}

// Counts, levels and scores travel in value, changes of money and debris in amount, so a listener
// has to look at kind before it reads either.
void DataManager::Announce(DataMilestone::Kind kind, int value, float amount, bool firstTier)
{
    Milestones().Raise(DataMilestone{kind, value, amount, firstTier});
}

ClassPlayerInfo DataManager::getInfo()
{
    return Record().Info();
}

void DataManager::saveInfo(const ClassPlayerInfo &info)
{
    Record().Change() = info;
}

int DataManager::getLevel()
{
    return Record().Info().level;
}

// Sets the level alone. The highest level in Preferences follows only through addLevel or
// setMaxLevel.
void DataManager::getLevel(int value)
{
    Record().Change().level = value;
}

void DataManager::addLevel(int n)
{
    ClassPlayerInfo &info = Record().Change();
    const int level = info.level = engine::SaturatingAdd(info.level, n);
    setMaxLevel(level);
}

int DataManager::getExp()
{
    return Record().Info().exp;
}

void DataManager::getExp(int value)
{
    Record().Change().exp = value;
}

void DataManager::addExp(int n)
{
    ClassPlayerInfo &info = Record().Change();
    info.exp = engine::SaturatingAdd(info.exp, n);
}

int DataManager::getLevelScore()
{
    return Record().Info().levelScore;
}

void DataManager::getLevelScore(int value)
{
    Record().Change().levelScore = value;
}

// A negative n cannot take the count below 0. The upper limit matches the range KeepInRange
// accepts, so a stored count is not reset on the next load.
void DataManager::addLevelScore(int n)
{
    // Announced before it is stored: the listeners read the number passed, not the store. Held at
    // the last checkpoint whose number the board holds.
    const int levelScore =
        std::clamp(engine::SaturatingAdd(Record().Info().levelScore, n), 0, ClassPlayerInfo::kMaxLevelScore);
    Announce(DataMilestone::Kind::LevelScoreAdded, levelScore);
    Record().Change().levelScore = levelScore;
}

int DataManager::getScore()
{
    return Record().Info().score;
}

void DataManager::getScore(int value)
{
    Record().Change().score = value;
}

int DataManager::getMaxScore()
{
    return Record().Info().maxScore;
}

void DataManager::getMaxScore(int value)
{
    Record().Change().maxScore = value;
}

// Two maxima are kept: maxScore in the record, raised here, and "key_max_score" in Preferences,
// raised by setMaxScore with its own announcement. The record is already up to date when ScoreSet
// goes out.
void DataManager::addScore(int n)
{
    ClassPlayerInfo &info = Record().Change();
    info.score = engine::SaturatingAdd(info.score, n);
    if (info.score > info.maxScore)
    {
        info.maxScore = info.score;
    }
    const int score = info.score;
    Announce(DataMilestone::Kind::ScoreSet, score);
    setMaxScore(score);
}

std::vector<SphereInfo> DataManager::getSphereInfo()
{
    return Record().Info().listSphereInfo;
}

void DataManager::getSphereInfo(const std::vector<SphereInfo> &value)
{
    // An unchanged board is left alone, so Change() is called only when there is something to
    // write.
    if (Record().Info().listSphereInfo != value)
    {
        Record().Change().listSphereInfo = value;
    }
}

void DataManager::addSphereInfo(const SphereInfo &sphere)
{
    Record().Change().listSphereInfo.push_back(sphere);
}

// Reading the money can also announce. The keys "86" and "90" mark thresholds already reported, so
// each is announced once even if the balance falls and rises again. A first read at 95 reports
// both in one call.
float DataManager::getCurrentMoney()
{
    const auto read = [] { return Wallet::ToYuan(Wallet::Balance()); };
    if (read() >= 86.65f && !Prefs().HasKey("86"))
    {
        Announce(DataMilestone::Kind::MoneyReached, 86);
        Prefs().SetFloat("86", 1.0f);
    }
    if (read() >= 90.0f && !Prefs().HasKey("90"))
    {
        Announce(DataMilestone::Kind::MoneyReached, 90);
        Prefs().SetFloat("90", 1.0f);
    }
    return read();
}

void DataManager::setCurrentMoney(float v)
{
    Wallet::SetBalanceYuan(v);
}

void DataManager::addMoney(float v)
{
    const Wallet::Cents amount = Wallet::ToCents(v);
    // The sign is tested after conversion to cents, and Debit gets the positive size: -50 cents
    // becomes Debit(50). The announcement carries v as it was given, sign included.
    if (amount >= 0)
    {
        Wallet::Credit(amount);
    }
    else
    {
        Wallet::Debit(-amount);
    }
    Announce(DataMilestone::Kind::MoneyAdded, 0, v);
}

int DataManager::getCurrentLottery()
{
    // Reads 1 until something is stored, so a new player's addLottery(1) stores 2.
    return GetInt("key_current_lottery", 1);
}

void DataManager::setCurrentLottery(int n)
{
    SetInt("key_current_lottery", n);
}

void DataManager::addLottery(int n)
{
    SetInt("key_current_lottery", getCurrentLottery() + n);
}

float DataManager::getCurrentDebris()
{
    return MoneyText::Round(Prefs().GetFloat("key_current_Debris", 0.0f), 1);
}

void DataManager::setCurrentDebris(float v)
{
    Prefs().SetFloat("key_current_Debris", v);
}

void DataManager::addDebris(float v)
{
    // Rounding on reading and again after adding keeps the small errors of float sums from piling
    // up. setCurrentDebris stores its value as given.
    Prefs().SetFloat("key_current_Debris", MoneyText::Round(getCurrentDebris() + v, 1));
    Announce(DataMilestone::Kind::DebrisAdded, 0, v);
}

int DataManager::getMergaRedNum()
{
    return GetInt("key_Merga_RedNum", 1);
}

void DataManager::setMergaRedNum(int n)
{
    SetInt("key_Merga_RedNum", n);
}

void DataManager::addMergaRedNum(int n)
{
    SetInt("key_Merga_RedNum", getMergaRedNum() + n);
}

int DataManager::getRedMergaLotteryNum()
{
    return GetInt("key_Merga_Lottery_RedNum");
}

void DataManager::setRedMergaLotteryNum(int n)
{
    SetInt("key_Merga_Lottery_RedNum", n);
}

void DataManager::addRedMergaLotteryNum(int n)
{
    SetInt("key_Merga_Lottery_RedNum", getRedMergaLotteryNum() + n);
}

int DataManager::getShowVideoNum()
{
    return GetInt("KEY_ShowVideo");
}

void DataManager::setShowVideoNum(int n)
{
    SetInt("KEY_ShowVideo", n);
}

void DataManager::addShowVideoNum(int n)
{
    SetInt("KEY_ShowVideo", getShowVideoNum() + n);
    // Raised after the count is stored, so a listener that calls getShowVideoNum gets the new
    // number.
    LotteryChanged().Raise();
}

int DataManager::getRedint()
{
    return Wallet::RewardPosition();
}

void DataManager::setRedint(int n)
{
    Wallet::SetRewardPosition(n);
}

int DataManager::getShowAli()
{
    return GetInt("key_show_ali");
}

void DataManager::setShowAli(int n)
{
    SetInt("key_show_ali", n);
}

int DataManager::getGravityNum()
{
    return GetInt("GravityNum", 3);
}

// True refills the count to 3, false uses one up: 3 becomes 2. The count is not held at 0 here.
// setUniversalNum works the same way on its own key.
void DataManager::setGravityNum(bool reset)
{
    SetInt("GravityNum", reset ? 3 : getGravityNum() - 1);
}

int DataManager::getUniversalNum()
{
    return GetInt("UniversalNum", 3);
}

void DataManager::setUniversalNum(bool reset)
{
    SetInt("UniversalNum", reset ? 3 : getUniversalNum() - 1);
}

int DataManager::getEveryRedNum()
{
    return GetInt("EVERY_DAY_RED");
}

// Stores today's count and decides whether it makes the day an active one. The balance picks one
// tier, 200 and up or 100 up to 200, and the count must equal that tier's threshold. Equality
// makes a climbing count match once: with a threshold of 5, the fifth packet counts the day and
// the sixth does not.
void DataManager::setEveryRedNum(int n)
{
    SetInt("EVERY_DAY_RED", n);
    const int count = getEveryRedNum();
    // No red packet opened is never an active day, also while the thresholds are still unset (0).
    if (count <= 0)
    {
        return;
    }
    const float money = getCurrentMoney();
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    bool firstTier = false;
    if (money >= 200.0f)
    {
        if (count != config.tixian_everyday_time_200)
        {
            return;
        }
        Wallet::CountActiveDay();
    }
    else if (money >= 100.0f)
    {
        if (count != config.tixian_everyday_time_100)
        {
            return;
        }
        Wallet::CountActiveDay();
        firstTier = true;
    }
    else
    {
        return;
    }
    // ActiveDays is read after CountActiveDay, so the announcement carries the total with today in
    // it.
    Announce(DataMilestone::Kind::ActiveDay, Wallet::ActiveDays(), 0.0f, firstTier);
}

void DataManager::resetGiveUpNum()
{
    SetInt("key_red_bag_give_up", 0);
    // The give-up count and the level count start over together. The key's spelling is the one
    // getLevelNum and addLevelNum use, so it must stay the same in all three.
    SetInt("key_level_nun", 0);
}

void DataManager::addGiveUpNum()
{
    SetInt("key_red_bag_give_up", getGiveUpNum() + 1);
}

int DataManager::getGiveUpNum()
{
    return GetInt("key_red_bag_give_up");
}

void DataManager::addLevelNum()
{
    SetInt("key_level_nun", getLevelNum() + 1);
}

int DataManager::getLevelNum()
{
    return GetInt("key_level_nun");
}

void DataManager::setMaxLevel(int level)
{
    // Only a strictly higher level is stored and announced; reaching the same level again is
    // silent. setMaxScore follows the same rule.
    if (level > getMaxLevel())
    {
        SetInt("key_max_level", level);
        Announce(DataMilestone::Kind::MaxLevelRaised, level);
    }
}

int DataManager::getMaxLevel()
{
    return GetInt("key_max_level");
}

void DataManager::setMaxScore(int score)
{
    if (score > getMaxMaxScore())
    {
        SetInt("key_max_score", score);
        Announce(DataMilestone::Kind::MaxScoreRaised, score);
    }
}

int DataManager::getMaxMaxScore()
{
    return GetInt("key_max_score");
}

void DataManager::setCreateTime()
{
    // The first time stored is kept for good, but the announcement goes out on every call.
    if (Prefs().GetString("key_create_time").empty())
    {
        Prefs().SetString("key_create_time", LocalTime::NowText());
    }
    Announce(DataMilestone::Kind::CreateTimeSet);
}

std::string DataManager::getCreateTime()
{
    // The fallback is the present time and is not stored. Until setCreateTime has run, creation
    // and login fall on the same day and setLoginTime finds no second day.
    return Prefs().HasKey("key_create_time") ? Prefs().GetString("key_create_time") : LocalTime::NowText();
}

void DataManager::setLoginTime()
{
    Prefs().SetString("key_login_time", LocalTime::NowText());
    Announce(DataMilestone::Kind::LoginTimeSet);
    // KEY_TWO_OPEN is 1 once the second-day opening has been announced, which keeps it to one
    // announcement.
    if (GetInt("KEY_TWO_OPEN") == 1)
    {
        return;
    }
    const auto login = LocalTime::Parse(getLoginTime());
    const auto created = LocalTime::Parse(getCreateTime());
    // If either text cannot be parsed, only the day check is skipped; the login time is already
    // stored and announced.
    if (!login || !created)
    {
        return;
    }
    // Calendar days, so that 31 December to 1 January counts as the next day too.
    if (LocalTime::DaysBetween(*created, *login) == 1)
    {
        Announce(DataMilestone::Kind::SecondDayOpen);
        LogUtil::Error("Day2Open", "Day2Open");
        SetInt("KEY_TWO_OPEN", 1);
    }
}

std::string DataManager::getLoginTime()
{
    return Prefs().HasKey("key_login_time") ? Prefs().GetString("key_login_time") : LocalTime::NowText();
}

std::int32_t DataManager::RVNUM()
{
    // A counter apart from getRvCount: addRv does not change it.
    return GetInt("RVNUM");
}

void DataManager::setRVNUM(std::int32_t value)
{
    SetInt("RVNUM", value);
}

void DataManager::addRv()
{
    if (const auto count = CountMilestone("key_rv_count", {10, 20, 30}))
    {
        Announce(DataMilestone::Kind::RewardedVideoCount, *count);
    }
}

int DataManager::getRvCount()
{
    return GetInt("key_rv_count");
}

void DataManager::addInter()
{
    if (const auto count = CountMilestone("key_inter_count", {10, 20, 30}))
    {
        Announce(DataMilestone::Kind::InterstitialCount, *count);
    }
}

int DataManager::getInterCount()
{
    return GetInt("key_inter_count");
}

void DataManager::compositeBall()
{
    // The early merges are reported more closely: the third is announced, the fourth only counted,
    // and after the tenth none is announced.
    if (const auto count = CountMilestone("key_composite_count", {1, 3, 5, 7, 10}))
    {
        Announce(DataMilestone::Kind::MergeCount, *count);
    }
}

int DataManager::getCompositeBall()
{
    return GetInt("key_composite_count");
}

std::string DataManager::FormatMoney(float v)
{
    return MoneyText::Fixed(v, 2);
}
