#pragma once

/// The game's component, scene and dialog types, joined to their registries under the names that
/// templates and the managers use.
class GameTypes
{
  public:
    /// Registers them all, the first time it is called (every Game calls it when it starts): the tables
    /// hold the program's classes, not a game's state, and a test's stand-in for a dialog stays in
    /// place over a restart.
    static void Register();
};
