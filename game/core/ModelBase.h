#pragma once

#include "core/ValueUpdateEventArgs.h"
#include "engine/Signal.h"

#include <any>
#include <string>

/// A model that announces changes of its values.
class ModelBase
{
  public:
    virtual ~ModelBase() = default;

    /// Connecting and disconnecting are safe from any thread at any time; raising is the model's.
    engine::Signal<void(ModelBase &model, const ValueUpdateEventArgs &args), ModelBase> ValueUpdateEvent;

    /// Raises the event when it has subscribers; otherwise does nothing (no arguments are made).
    void DispatchValueUpdateEvent(const std::string &key, const std::any &newValue);
    void DispatchValueUpdateEvent(const ValueUpdateEventArgs &args);
};
