#pragma once

/// What the reward rule reads from the board, which owns it: how many cash spheres are in play, and
/// the flag that opening a red packet sets and the row paying it spends.
class IRewardInputs
{
  public:
    virtual ~IRewardInputs() = default;

    virtual int CashCount() const = 0;
    virtual bool RedOpen() const = 0;
    virtual void SpendRedOpen() = 0;
};
