#pragma once

#include "core/SingletonMono.h"
#include "data/RewardInfo.h"
#include "engine/Component.h"
#include "engine/Ref.h"

#include <optional>
#include <string>
#include <vector>

/// The reward table and the rule that picks what the next red packet pays.
class RewardManager : public SingletonMono<RewardManager>
{
  public:
    /// The table, loaded at the first getNextReward and kept for the rest of the run.
    static std::optional<std::vector<RewardInfo>> mCurrentList;

    /// The text of the resource "File/number"; empty when it is missing.
    std::string readFile();
    /// The rows of the table; none when the text is not a table.
    std::vector<RewardInfo> getAllReward();
    /// The row the next red packet pays for a balance of `currentMoney` yuan; never absent.
    RewardInfo getNextReward(float currentMoney);
    /// The row getNextReward would give, moving nothing: for asking whether a red packet is due.
    RewardInfo peekNextReward(float currentMoney);

    /// Forgets the reward table read so far: part of the game's teardown (Game).
    static void ResetRunState();

  private:
    /// The index of the row for `currentMoney`, or none for the fallback row.
    std::optional<std::size_t> FindRow(float currentMoney);
    static bool Withdrawn();
};
