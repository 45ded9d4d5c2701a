#include "core/GameRunner.h"

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSystem.h"

#include <iostream>

int GameRunner::Run(const Config &config)
{
    engine::EngineOptions options;
    options.assetRoot = config.assetDir;
    options.dataDir = engine::Device::ResolveDataDir(config.dataDir);
    if (!config.headless)
    {
        options.clock = std::make_shared<engine::SteadyClock>();
    }
    else
    {
        engine::AudioSystem::ForceDummyDriver(true); // headless runs are silent
    }
    engine::Engine engine(options);
    engine::Log::Info("Morvessa starting; data in " + options.dataDir.string());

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
