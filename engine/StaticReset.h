#pragma once

#include <functional>

namespace engine
{

/// One registry of the reset functions of every static slot (singleton instances, static registries
/// of the game). The test harness calls ResetAll between tests so that no test leaks into the next.
class StaticReset
{
  public:
    /// Returns true so that it can initialise a function-local static: register once per process. Safe
    /// from any thread.
    static bool Register(std::function<void()> reset);
    static void ResetAll();
};

} // namespace engine
