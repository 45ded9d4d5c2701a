#pragma once

/// A change of the player's data worth reporting, announced by DataManager when it happens.
struct DataMilestone
{
    enum class Kind
    {
        LevelScoreAdded,    ///< value: the new level score
        ScoreSet,           ///< value: the new score
        MaxScoreRaised,     ///< value: the new best score of all runs
        MaxLevelRaised,     ///< value: the new best level
        MoneyAdded,         ///< amount: yuan added
        DebrisAdded,        ///< amount: debris added
        MoneyReached,       ///< value: the balance mark passed for the first time (86 or 90)
        RewardedVideoCount, ///< value: rewarded videos watched, at 10, 20, 30
        InterstitialCount,  ///< value: interstitials shown, at 10, 20, 30
        MergeCount,         ///< value: merges made, at 1, 3, 5, 7, 10
        ActiveDay,          ///< value: active days so far; firstTier: counted at the 100-yuan tier
        CreateTimeSet,      ///< the first start's time is stored
        LoginTimeSet,       ///< this start's time is stored
        SecondDayOpen,      ///< started on the calendar day after the first start
    };

    Kind kind;
    int value = 0;
    float amount = 0.0f;
    bool firstTier = false;
};
