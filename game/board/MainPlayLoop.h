#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine
{
class Node;
} // namespace engine

/// The main scene's play-loop pieces around a launch: the hand guide that sways until the first launch,
/// the game-over line that is off for a while after each launch, and the restore of a saved board.
class MainPlayLoop : public engine::Component
{
  public:
    /// Finds the hand and the game-over line under the scene's skin.
    void Bind(engine::Node &skin);

    /// Puts the spheres of the saved board back on it, older than every new one.
    void GetSaveValue();
    void OpenFinger(bool isShow);
    void CloseFinger();
    /// A sphere was launched: the game-over line goes off and comes back 3 s later.
    void Launched();

  private:
    engine::Routine OpenBorderDeath();
    static void WakeSpheresOnLine(const engine::Node &line);

    engine::Ref<engine::Node> Finger;
    engine::Ref<engine::Node> BorderDeath;
};
