#pragma once

#include "data/RewardInfo.h"
#include "engine/Component.h"
#include "engine/Ref.h"

#include <optional>
#include <string>
#include <vector>

/// The reward table and the rule that picks what the next red packet pays.
class RewardManager : public engine::Component
{
  public:
    /// The shared instance, on the node "MonoSingletionRoot" (found, or made and kept across scenes).
    static RewardManager *Instance();
    /// The table, loaded at the first getNextReward and kept for the rest of the run.
    static std::optional<std::vector<RewardInfo>> mCurrentList;

    /// The text of the resource "File/number"; empty when it is missing.
    std::string readFile();
    /// The rows of the table; none when the text is not a table.
    std::vector<RewardInfo> getAllReward();
    /// The row the next red packet pays for a balance of `currentMoney` yuan; never absent.
    RewardInfo getNextReward(float currentMoney);
};
