#pragma once

#include "engine/Clock.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine
{

class Component;
class Engine;
class Node;
class Object;
class Preferences;
class Resources;

/// The moments of a frame at which engine services (physics, input, tweens, rendering) plug in.
enum class Stage
{
    Physics, ///< after the fixed updates of each fixed step; contacts are delivered here
    Web,     ///< after the fixed steps, before pointer events: finished web requests call back
    Input,   ///< pointer events, before start
    Tweens,  ///< after routines and delayed calls
    Commit,  ///< after destruction: what the frame changed is handed on (the player record to its writer)
    Render,  ///< last
};

/// An engine-wide service (physics world, input, tweens, renderer, audio): created on first use by
/// Engine::GetService, owned by the engine, destroyed after the scene in reverse order of creation.
class EngineService
{
  public:
    virtual ~EngineService() = default;
};

struct EngineOptions
{
    /// Where packaged resources live.
    std::filesystem::path assetRoot;
    /// More resource folders, searched after assetRoot in order (the tests' own templates).
    std::vector<std::filesystem::path> extraAssetRoots;
    /// Where the preferences, the log and the player's files live; created if missing.
    std::filesystem::path dataDir;
    /// The source of real time; a VirtualClock is made when none is given.
    std::shared_ptr<Clock> clock;
    /// The application's name; the log file in the data directory is "<appName>.log".
    std::string appName;
    /// Also write the log to the log file in the data directory (when the application has a name).
    bool logToFile = true;
};

/// The game engine: one scene of nodes and components, driven frame by frame.
///
/// A frame runs, in this order: fixed steps of 0.02 s of game time (fixed update, physics, contacts)
/// → web-request callbacks → pointer events → start → update → routines and delayed calls → tweens → late update →
/// destruction → commit → render. Only one engine exists at a time; Get() reaches it.
class Engine
{
  public:
    explicit Engine(EngineOptions options);
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;
    /// Destroys every node (their components get OnDisable and OnDestroy) and closes the services.
    ~Engine();

    static Engine &Get();
    static bool Exists();

    Scene &GetScene()
    {
        return m_scene;
    }
    TimeState &GetTimeState()
    {
        return m_time;
    }
    Clock &GetClock()
    {
        return *m_clock;
    }
    Preferences &GetPreferences()
    {
        return *m_preferences;
    }
    Resources &GetResources()
    {
        return *m_resources;
    }
    const std::filesystem::path &GetDataDir() const
    {
        return m_options.dataDir;
    }

    /// The engine's `T` service, created on first use as `T(Engine&)`.
    template <class T> T &GetService()
    {
        const std::type_index key(typeid(T));
        for (auto &entry : m_services)
        {
            if (entry.first == key)
            {
                return static_cast<T &>(*entry.second);
            }
        }
        auto service = std::make_unique<T>(*this);
        T &ref = *service;
        m_services.emplace_back(key, std::move(service));
        return ref;
    }
    /// The `T` service if it was created, else null.
    template <class T> T *FindService()
    {
        const std::type_index key(typeid(T));
        for (auto &entry : m_services)
        {
            if (entry.first == key)
            {
                return static_cast<T *>(entry.second.get());
            }
        }
        return nullptr;
    }

    /// Runs one frame with the real time that passed on the clock since the last frame.
    void Frame();
    /// For a VirtualClock: advances it by `dt` and runs a frame, `frames` times.
    void StepFrames(int frames, double dt = 1.0 / 60.0);

    /// Requests destruction of a node (with its subtree) or a component at the end of this frame,
    /// or `delay` game seconds from now.
    void Destroy(Object &object, float delay = 0.0f);
    /// Destroys every top-level node not marked to survive, at once (between frames).
    void UnloadScene();

    /// Tells every component that the application was paused or resumed.
    void SetApplicationPaused(bool paused);
    /// Tells every component that the application quits and marks the engine as quitting.
    void Quit();
    bool IsQuitting() const
    {
        return m_quitting;
    }

    using StageId = std::uint64_t;
    /// Runs `step` at `stage` of every frame (the physics stage once per fixed step) until removed.
    StageId AddStage(Stage stage, std::function<void()> step);
    void RemoveStage(StageId id);

  private:
    friend class Component;
    friend class Node;

    struct RoutineEntry;
    struct InvokeEntry;
    struct StageEntry
    {
        StageId id;
        Stage stage;
        std::function<void()> step;
    };
    struct DelayedDestroy
    {
        ObjectId id;
        double due;
    };

    // Called by nodes and components.
    void OnComponentActivated(Component &component);
    void OnComponentDeactivated(Component &component);
    RoutineId StartRoutine(Component &owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component &owner);
    void AddInvoke(Component &owner, std::string name, float delay, float rate, std::function<void()> call);
    void CancelInvokes(const Component &owner, const std::string *name);
    bool IsInvoking(const Component &owner, std::string_view name) const;

    void RunStage(Stage stage);
    void RunFixedSteps();
    void RunStarts();
    void ForEachStarted(void (Component::*hook)(), std::uint8_t hookBit);
    void ResumeRoutines();
    void RunInvokes();
    void FlushDestruction();
    void DestroyNodeNow(Node &node);
    void DestroyComponentNow(Component &component);
    void ReleaseComponent(Component &component);
    void ScheduleRoutine(RoutineEntry &entry);

    static Engine *s_current;

    EngineOptions m_options;
    std::shared_ptr<Clock> m_clock;
    double m_lastClock = 0.0;
    TimeState m_time;
    Scene m_scene;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<Resources> m_resources;

    std::vector<Component *> m_frameComponents; // registration order; null slots are compacted after the frame
    std::vector<std::uint8_t> m_frameHooks;     // each one's Component::FrameHook mask, beside it
    bool m_frameComponentsDirty = false;
    std::vector<Ref<Component>> m_startQueue;
    std::vector<std::unique_ptr<RoutineEntry>> m_routines;
    RoutineId m_nextRoutineId = 1;
    bool m_resumingRoutines = false;
    std::vector<std::unique_ptr<InvokeEntry>> m_invokes;
    std::uint64_t m_nextInvokeSeq = 1;
    std::vector<ObjectId> m_destroyQueue;
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<StageEntry> m_stages;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> m_services;
    StageId m_nextStageId = 1;
    bool m_quitting = false;
};

/// Requests destruction of `object` at the end of the frame (see Engine::Destroy).
void Destroy(Object &object, float delay = 0.0f);
template <class T> void Destroy(const Ref<T> &ref, float delay = 0.0f)
{
    if (T *object = ref.Get())
    {
        Destroy(*object, delay);
    }
}

} // namespace engine
