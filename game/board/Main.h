#pragma once

#include "engine/Component.h"

/// Starts the game once its scene is created: prepares the player data and opens the loading scene.
/// It also saves the board whenever the game goes to the background or quits.
class Main : public engine::Component
{
  public:
    /// The record a first start begins with: level 1, nothing scored, an empty board.
    static void CreateNewPlayer();

  protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};
