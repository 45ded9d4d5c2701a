/*
 * Raises the value event from a key and value or from ready arguments; only the first form tests
 * for subscribers, having arguments to build.
 */
#include "core/ModelBase.h"

void ModelBase::DispatchValueUpdateEvent(const std::string &key, const std::any &newValue)
{
    if (ValueUpdateEvent.HasConnections())
    {
        ValueUpdateEvent.Raise(*this, ValueUpdateEventArgs(key, newValue));
    }
}

void ModelBase::DispatchValueUpdateEvent(const ValueUpdateEventArgs &args)
{
    ValueUpdateEvent.Raise(*this, args);
}
