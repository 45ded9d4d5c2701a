/*
 * Brings the game up, runs its frame loop and turns the outcome into an exit code: 2 for unusable
 * settings, 1 for a scene that cannot be instantiated, 0 after a normal run. Settings are loaded
 * and installed before the engine is built, and the platform after it, since that needs both. The
 * scene is created last, just before the loop starts.
 */
#include "core/GameRunner.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "platform/DesktopPlatform.h"
#include "platform/Settings.h"

#include <cstdlib>
#include <iostream>

int GameRunner::Run(const Config &config)
{
    engine::EngineOptions options;
    options.assetRoot = config.assetDir;
    options.dataDir = engine::Device::ResolveDataDir(config.dataDir);
    std::string settingsError;
    // The environment comes in as a lookup function, next to the file, the data directory and the
    // command-line overrides.
    auto settings =
        platform::Settings::Load({config.settingsFile, options.dataDir,
                                  [](const char *name) { return std::getenv(name); }, config.settingOverrides},
                                 settingsError);
    if (!settings)
    {
        std::cerr << "morvessa: " << settingsError << "\n";
        return 2;
    }
    platform::Settings::Install(std::move(*settings));
    if (!config.headless)
    {
        // Only a run with a display gets the steady clock; a headless one keeps the options'
        // default and is stepped frame by frame.
        options.clock = std::make_shared<engine::SteadyClock>();
    }
    else
    {
        engine::AudioSystem::ForceDummyDriver(true); // headless runs are silent
    }
    engine::Engine engine(options);
    engine::Log::Info("Morvessa starting; data in " + options.dataDir.string());
    const platform::Settings &current = platform::Settings::Current();
    // Absent online fields do not stop the start: they are joined as "a, b" for one warning.
    if (const auto missing = current.MissingOnlineFields(); !missing.empty())
    {
        std::string fields;
        for (const std::string &field : missing)
        {
            fields += (fields.empty() ? "" : ", ") + field;
        }
        engine::Log::Warning("settings (" + current.Origin() + "): " + fields +
                             " not set; running offline, without the game server");
    }
    platform::DesktopPlatform::Install(engine, current, {.readStdin = config.hostInput});

    const std::string scene = config.scene.empty() ? kStartScene : config.scene;
    if (engine.GetResources().Instantiate(scene) == nullptr)
    {
        std::cerr << "morvessa: no scene template \"" << scene << "\" under " << config.assetDir << "\n";
        return 1;
    }

    engine::FrameLoop::InstallSignalHandlers();
    if (config.headless)
    {
        engine::FrameLoop::RunStepped(engine, config.frames);
    }
    else
    {
        engine::FrameLoop::RunRealtime(engine, config.frames);
    }
    engine.Quit();
    engine::Log::Info("Morvessa stopped after " + std::to_string(engine.GetTimeState().frameCount) + " frames");
    return 0;
}
