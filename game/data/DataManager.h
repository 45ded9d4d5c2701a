#pragma once

#include "data/ClassPlayerInfo.h"
#include "data/DataMilestone.h"
#include "engine/Signal.h"

#include <string>
#include <vector>

/// The player's progress and economy: the player record (PlayerRecord: in memory, saved to the player
/// file "Config.txt" at the end of each frame that changed it) and every other value under fixed
/// preference keys, written back at once. Main thread only.
///
/// A record property `getX` reads with getX() and is replaced with getX(value).
class DataManager
{
  public:
    static constexpr const char *kPlayerFile = "Config.txt";

    /// Raised as each milestone happens, after the change is stored; the analytics listen.
    static engine::Signal<void(const DataMilestone &), DataManager> &Milestones();
    /// Raised when the lottery state changed in a way the game server must hear.
    static engine::Signal<void(), DataManager> &LotteryChanged();
    /// Raised once the server's lottery state has been stored (lotteryStored).
    static engine::Signal<void(), DataManager> &LotteryStored();
    static void lotteryStored();

    // The player record.
    /// The record; read from the file the first time, a new one (saved at once) when there is none. A
    /// first line that is not a record is moved aside, logged, and a new record starts.
    static ClassPlayerInfo getInfo();
    static void saveInfo(const ClassPlayerInfo &info);
    static int getLevel();
    static void getLevel(int value);
    static void addLevel(int n);
    static int getExp();
    static void getExp(int value);
    static void addExp(int n);
    static int getLevelScore();
    static void getLevelScore(int value);
    static void addLevelScore(int n);
    static int getScore();
    static void getScore(int value);
    static int getMaxScore();
    static void getMaxScore(int value);
    static void addScore(int n);
    static std::vector<SphereInfo> getSphereInfo();
    static void getSphereInfo(const std::vector<SphereInfo> &value);
    static void addSphereInfo(const SphereInfo &info);

    // Money and fragments.
    // The money itself is the wallet's (data/Wallet.h); these are the game's names for it.
    /// The balance in yuan, two decimals; reports the 86.65 and 90 milestones the first time.
    static float getCurrentMoney();
    /// Stores `v` as it is.
    static void setCurrentMoney(float v);
    /// A credit of `v` yuan (a debit when negative), to the cent, through the wallet; then the analytics.
    static void addMoney(float v);
    static int getCurrentLottery();
    static void setCurrentLottery(int n);
    static void addLottery(int n);
    /// Phone fragments, one decimal.
    static float getCurrentDebris();
    static void setCurrentDebris(float v);
    static void addDebris(float v);

    // Daily counters.
    static int getMergaRedNum();
    static void setMergaRedNum(int n);
    static void addMergaRedNum(int n);
    static int getRedMergaLotteryNum();
    static void setRedMergaLotteryNum(int n);
    static void addRedMergaLotteryNum(int n);
    static int getShowVideoNum();
    static void setShowVideoNum(int n);
    static void addShowVideoNum(int n);
    static int getRedint();
    static void setRedint(int n);
    static int getShowAli();
    static void setShowAli(int n);
    static int getGravityNum();
    /// true: back to 3; false: one used.
    static void setGravityNum(bool reset);
    static int getUniversalNum();
    static void setUniversalNum(bool reset);
    static int getEveryRedNum();
    /// Stores today's red-packet count and counts an active day when it reaches the tier's threshold.
    static void setEveryRedNum(int n);
    static void resetGiveUpNum();
    static void addGiveUpNum();
    static int getGiveUpNum();
    static void addLevelNum();
    static int getLevelNum();

    // Bests, times and lifetime counters.
    static void setMaxLevel(int level);
    static int getMaxLevel();
    static void setMaxScore(int score);
    static int getMaxMaxScore();
    /// Stores the first start's time once.
    static void setCreateTime();
    static std::string getCreateTime();
    /// Stores this start's time and reports a start on the day after the first one, once.
    static void setLoginTime();
    static std::string getLoginTime();
    /// Rewarded videos that paid, for the attribution events at 3, 5 and 7.
    static std::int32_t RVNUM();
    static void setRVNUM(std::int32_t value);
    static void addRv();
    static int getRvCount();
    static void addInter();
    static int getInterCount();
    static void compositeBall();
    static int getCompositeBall();

    /// `v` as the balance is shown: two decimals ("F2").
    static std::string FormatMoney(float v);

  private:
    static void Announce(DataMilestone::Kind kind, int value = 0, float amount = 0.0f, bool firstTier = false);
};
