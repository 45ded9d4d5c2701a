#pragma once

#include "core/StaticRef.h"
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Ref.h"

/// A component singleton that the first `T` to be created claims: later ones are neither registered
/// nor destroyed. The slot reads absent once that component's node is destroyed, and is claimed again
/// by the next `T` created. It never creates anything itself.
template <class T> class SingletonGetMono : public engine::Component
{
  public:
    /// The registered instance, or null.
    static T *Instance()
    {
        return Slot().Get();
    }

  protected:
    /// Subclasses that override it call it first.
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
        return StaticRef<T, SingletonGetMono>();
    }
};
