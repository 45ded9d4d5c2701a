/*
 * Keeps one shared list of raw listener pointers and passes each new balance to them. The list
 * owns nothing: a listener's destructor takes it off. Nothing here locks, so calls must not
 * overlap between threads.
 */
#include "data/MoneyManager.h"

#include "data/OnMoneyChangeListener.h"

#include <algorithm>
#include <vector>

namespace
{

std::vector<OnMoneyChangeListener *> &Listeners()
{
    static std::vector<OnMoneyChangeListener *> listeners;
    return listeners;
}

bool IsRegistered(OnMoneyChangeListener *listener)
{
    const auto &listeners = Listeners();
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

} // namespace

OnMoneyChangeListener::~OnMoneyChangeListener()
{
    MoneyManager::removeListener(this);
}

void MoneyManager::addListener(OnMoneyChangeListener *listener)
{
    if (listener != nullptr && !IsRegistered(listener))
    {
        Listeners().push_back(listener);
    }
}

void MoneyManager::removeListener(OnMoneyChangeListener *listener)
{
    auto &listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void MoneyManager::sendChange(float value)
{
    // Walks a copy because a callback may change the live list and invalidate its iterators. The
    // check below skips a listener that an earlier callback removed or destroyed.
    const std::vector<OnMoneyChangeListener *> snapshot = Listeners();
    for (OnMoneyChangeListener *listener : snapshot)
    {
        if (IsRegistered(listener))
        {
            listener->onMoneyChange(value);
        }
    }
}

void MoneyManager::ResetRunState()
{
    Listeners().clear();
}
