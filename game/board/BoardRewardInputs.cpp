/*
 * Answers the reward rule straight from Config, so each call sees current values.
 */
#include "board/BoardRewardInputs.h"

#include "board/Config.h"

int BoardRewardInputs::CashCount() const
{
    return Config::CashCount;
}

bool BoardRewardInputs::RedOpen() const
{
    return Config::Redopen;
}

void BoardRewardInputs::SpendRedOpen()
{
    Config::Redopen = false;
}
