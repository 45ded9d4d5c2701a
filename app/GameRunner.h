#pragma once

#include "AppOptions.h"

/// Starts the engine on the game's start scene and runs it until it quits.
class GameRunner
{
  public:
    /// The application's name: its data directory and log file are named after it.
    static constexpr const char *kAppName = "morvessa";
    /// The start scene's template.
    static constexpr const char *kStartScene = "Start";

    /// Runs the game as `options` say (an empty asset directory: this checkout's assets); returns the
    /// process exit code.
    static int Run(const AppOptions &options);
};
