#pragma once

#include "engine/StaticReset.h"

#include <memory>

/// The plain shared instance of T: made with its parameterless constructor on first use and kept
/// for the whole run (tests reset it between runs).
template <class T> class Singleton
{
  public:
    static T &Instance()
    {
        std::unique_ptr<T> &slot = Slot();
        if (!slot)
        {
            slot = std::make_unique<T>();
        }
        return *slot;
    }

  private:
    static std::unique_ptr<T> &Slot()
    {
        static std::unique_ptr<T> instance;
        static const bool registered = engine::StaticReset::Register([] { instance.reset(); });
        (void)registered;
        return instance;
    }
};
