#pragma once

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/StaticReset.h"

/// The board's component singletons: the first `T` created registers itself; a later one is
/// neither registered nor destroyed; the slot is absent again once that component is destroyed.
template <class T> class BoardSingleton : public engine::Component
{
  public:
    /// The registered instance, or null.
    static T *Instance()
    {
        return Slot().Get();
    }

  protected:
    void Awake() override
    {
        if (!Slot())
        {
            Slot() = engine::Ref<T>(GetNode().template GetComponent<T>());
        }
    }

  private:
    static engine::Ref<T> &Slot()
    {
        static engine::Ref<T> slot;
        static const bool registered = engine::StaticReset::Register([] { slot.Reset(); });
        (void)registered;
        return slot;
    }
};
