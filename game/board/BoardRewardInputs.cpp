// The board's side of the reward rule's inputs: they live in the board's run state.
#include "board/Config.h"
#include "data/IRewardInputs.h"
#include "data/RewardManager.h"

namespace
{

class BoardRewardInputs final : public IRewardInputs
{
  public:
    int CashCount() const override
    {
        return Config::CashCount;
    }
    bool RedOpen() const override
    {
        return Config::Redopen;
    }
    void SpendRedOpen() override
    {
        Config::Redopen = false;
    }
};

BoardRewardInputs s_inputs;
[[maybe_unused]] const bool s_registered = (RewardManager::SetInputs(&s_inputs), true);

} // namespace
