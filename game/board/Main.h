#pragma once

#include "engine/Component.h"

/// Starts the game once its scene is created: prepares the player data and opens the loading scene.
/// It also saves the board whenever the game goes to the background or quits, and tells the player once
/// when the data directory stops taking saves (the stores keep trying).
class Main : public engine::Component
{
  public:
    static constexpr const char *kCannotSaveTip = "无法保存进度，请检查存储空间";

    /// The record a first start begins with: level 1, nothing scored, an empty board.
    static void CreateNewPlayer();

  protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};
