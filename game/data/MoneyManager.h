#pragma once

class OnMoneyChangeListener;

/// The listeners that are told the new balance each time money is added.
class MoneyManager
{
  public:
    /// Adds `listener` unless it is already registered.
    static void addListener(OnMoneyChangeListener *listener);
    static void removeListener(OnMoneyChangeListener *listener);
    /// Calls onMoneyChange(value) on every listener in registration order. A listener removed by an
    /// earlier one is skipped; one added meanwhile hears the next change.
    static void sendChange(float value);
    /// Forgets every listener: part of the game's teardown (Game).
    static void ResetRunState();
};
