#pragma once

#include "engine/Signal.h"

/// The game's managers and hooks for one run. The constructor makes the managers in a fixed order,
/// lowest layer first, and connects the hooks between layers; the destructor undoes it in reverse and
/// brings the game's run state back to a fresh start's, so a new Game is a new game. One at a time:
/// made before the engine and destroyed after it (what dies with the engine may still reach a manager).
/// The component singletons (HttpClient, AdManager, ...) are made on first use on the engine's
/// shared root, and their handles answer absent once that engine is gone.
/// It registers the game's types first (GameTypes).
class Game
{
  public:
    Game();
    ~Game();
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

  private:
    /// The analytics reporter hears the player store's milestones.
    engine::Connection m_milestones;
};
