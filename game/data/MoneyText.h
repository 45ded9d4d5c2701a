#pragma once

#include <string>

/// Money as the game shows and stores it: a float rounded through fixed-decimal text, halves away
/// from zero ("F2" for yuan, "F1" for phone fragments).
class MoneyText
{
  public:
    /// `value` with `decimals` fixed decimals ("0.10", "86.65").
    static std::string Fixed(float value, int decimals);
    /// `value` rounded through Fixed and read back.
    static float Round(float value, int decimals);
};
