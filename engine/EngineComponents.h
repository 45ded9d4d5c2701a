#pragma once

namespace engine
{

/// The engine's own component types, joined to the component registry under the names templates use.
class EngineComponents
{
  public:
    /// Registers them all, the first time it is called (every engine calls it when it starts).
    static void Register();
};

} // namespace engine
