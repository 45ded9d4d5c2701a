#pragma once

/// Told the new balance each time money is added. A listener leaves MoneyManager by itself when
/// it is destroyed.
class OnMoneyChangeListener
{
  public:
    OnMoneyChangeListener() = default;
    OnMoneyChangeListener(const OnMoneyChangeListener &) = delete;
    OnMoneyChangeListener &operator=(const OnMoneyChangeListener &) = delete;
    virtual ~OnMoneyChangeListener();

    /// `value`: the new balance in yuan, two decimals.
    virtual void onMoneyChange(float value) = 0;
};
