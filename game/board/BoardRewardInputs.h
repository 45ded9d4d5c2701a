#pragma once

#include "data/IRewardInputs.h"

/// The board's side of the reward rule's inputs: they live in the board's run state. The game hands
/// it to RewardManager at start-up (Game).
class BoardRewardInputs final : public IRewardInputs
{
  public:
    int CashCount() const override;
    bool RedOpen() const override;
    void SpendRedOpen() override;
};
