#pragma once

#include "engine/StaticReset.h"

#include <memory>
#include <mutex>

namespace platform
{

/// The one installed `T` of the process, for services that any thread may reach: read and replaced
/// under a lock, and handed out as a shared pointer that outlives a replacement. Tests reset it.
template <class T> class SharedSlot
{
  public:
    static std::shared_ptr<T> Get()
    {
        State &state = Slot();
        std::lock_guard lock(state.mutex);
        return state.value;
    }
    static void Set(std::shared_ptr<T> value)
    {
        State &state = Slot();
        std::lock_guard lock(state.mutex);
        state.value = std::move(value);
    }

  private:
    struct State
    {
        std::mutex mutex;
        std::shared_ptr<T> value;
    };
    static State &Slot()
    {
        static State state;
        static const bool registered = engine::StaticReset::Register([] { Set(nullptr); });
        (void)registered;
        return state;
    }
};

} // namespace platform
