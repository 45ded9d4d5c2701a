/*
 * Runs the game frame by frame: Frame advances the clocks, then calls fixed steps, stages,
 * component hooks, routines and delayed calls in a fixed order. Nodes report activation through
 * OnComponentActivated, which enters a component in the frame list and queues its Start; the hook
 * loops then visit that list. Game code may start, stop or destroy things from within these loops,
 * so removals are mostly marked first and swept later. Destruction requests wait for
 * FlushDestruction near the end of the frame. One engine exists at a time, and the Time functions
 * and the free Destroy reach it through s_current.
 */
#include "engine/Engine.h"

#include "engine/Component.h"
#include "engine/EngineComponents.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace engine
{

namespace
{
// Game time accumulates in doubles; a wait due within this much counts as due.
constexpr double kTimeEpsilon = 1e-9;
// The value a component's m_frameSlot starts with: it is not in the frame list.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
} // namespace

// Held by pointer, so an entry keeps its address while m_routines grows. `owner` tells whether the
// component still lives; `ownerAddress` is only compared, never followed. `running` keeps an entry
// from being freed while its own code is on the stack.
struct Engine::RoutineEntry
{
    RoutineId id = 0;
    Ref<Component> owner;
    const Component *ownerAddress = nullptr;
    Routine routine;
    double resumeAtGame = 0.0;
    double resumeAtReal = 0.0;
    std::uint64_t lastRunFrame = 0;
    bool running = false;
    bool stopped = false;
};

// `due` is in game time. `rate` above 0 repeats the call, otherwise it runs once; `seq` settles
// the order of calls due at the same time.
struct Engine::InvokeEntry
{
    Ref<Component> owner;
    const Component *ownerAddress = nullptr;
    std::string name;
    double due = 0.0;
    float rate = 0.0f;
    std::uint64_t seq = 0;
    std::function<void()> call;
    bool cancelled = false;
};

Engine *Engine::s_current = nullptr;

Engine::Engine(EngineOptions options) : m_options(std::move(options))
{
    assert(s_current == nullptr && "only one engine at a time");
    // Set before the members are built, so that code run by the rest of the constructor can
    // already use Get().
    s_current = this;
    EngineComponents::Register();
    m_clock = m_options.clock ? m_options.clock : std::make_shared<VirtualClock>();
    m_lastClock = m_clock->Now();
    std::error_code ec;
    if (!m_options.dataDir.empty())
    {
        std::filesystem::create_directories(m_options.dataDir, ec);
        // A missing data directory does not stop the engine: the error is logged and construction
        // goes on.
        if (ec)
        {
            Log::Error("cannot create the data directory " + m_options.dataDir.string() + ": " + ec.message());
        }
        if (m_options.logToFile && !m_options.appName.empty() &&
            !Log::OpenFile(m_options.dataDir / (m_options.appName + ".log")))
        {
            Log::Warning("cannot open the log file in " + m_options.dataDir.string());
        }
    }
    m_preferences = std::make_unique<Preferences>(
        m_options.dataDir.empty() ? std::filesystem::path{} : m_options.dataDir / "preferences.sqlite3");
    std::vector<std::filesystem::path> roots{m_options.assetRoot};
    roots.insert(roots.end(), m_options.extraAssetRoots.begin(), m_options.extraAssetRoots.end());
    m_resources = std::make_unique<Resources>(std::move(roots));
}

// The order matters: routines go while the objects their locals may refer to still exist, then the
// scene, the services from last to first, the stages, and the resources and preferences that all
// of these may use. s_current is cleared last, so Get() works throughout.
Engine::~Engine()
{
    m_routines.clear();
    m_invokes.clear();
    // Destroy the scene while the engine still answers: OnDisable and OnDestroy may reach it.
    while (!m_scene.m_roots.empty())
    {
        DestroyNodeNow(*m_scene.m_roots.back());
    }
    // OnDisable and OnDestroy may have started routines or scheduled calls since the first
    // clearing.
    m_routines.clear();
    m_invokes.clear();
    while (!m_services.empty())
    {
        m_services.pop_back();
    }
    m_stages.clear();
    m_resources.reset();
    m_preferences.reset();
    if (m_options.logToFile && !m_options.appName.empty() && !m_options.dataDir.empty())
    {
        Log::CloseFile();
    }
    s_current = nullptr;
}

Engine &Engine::Get()
{
    assert(s_current != nullptr && "no engine");
    return *s_current;
}

bool Engine::Exists()
{
    return s_current != nullptr;
}

// Quit() called during a frame lets that frame finish and drops the remaining ones.
void Engine::StepFrames(int frames, double dt)
{
    auto *virtualClock = dynamic_cast<VirtualClock *>(m_clock.get());
    assert(virtualClock != nullptr && "StepFrames needs a virtual clock");
    for (int i = 0; i < frames && !m_quitting; ++i)
    {
        virtualClock->Advance(dt);
        Frame();
    }
}

void Engine::Frame()
{
    const double now = m_clock->Now();
    // A long stall is cut to the maximum and a clock that went back counts as 0. Since m_lastClock
    // still moves to `now`, the time cut off is not made up later.
    const double realDelta = std::clamp(now - m_lastClock, 0.0, static_cast<double>(Time::kMaximumDeltaTime));
    m_lastClock = now;

    m_time.frameCount++;
    m_time.unscaledDeltaTime = static_cast<float>(realDelta);
    m_time.deltaTime = static_cast<float>(realDelta * m_time.timeScale);
    m_time.realTime += realDelta;

    // Fixed steps run before game time advances and before RunStarts, so a component started in
    // this frame gets its first FixedUpdate in a later one, but its first Update right away.
    RunFixedSteps();
    m_time.gameTime += realDelta * m_time.timeScale;

    RunStage(Stage::Web);
    RunStage(Stage::Input);
    RunStarts();
    ForEachStarted(&Component::Update, Component::kUpdateHook);
    ResumeRoutines();
    RunInvokes();
    RunStage(Stage::Tweens);
    ForEachStarted(&Component::LateUpdate, Component::kLateUpdateHook);
    // Objects destroyed during the frame stay usable up to here, through the last LateUpdate; the
    // Commit and Render stages run after they are gone.
    FlushDestruction();
    RunStage(Stage::Commit);
    m_preferences->Commit();
    RunStage(Stage::Render);
    Log::FlushIfDue();
}

// Spends the frame's scaled time in steps of equal length and carries the rest over. If the step
// were 0.02 s, a frame of 0.05 s would run two steps and leave 0.01 s. deltaTime holds the step
// length meanwhile, so Time::DeltaTime() is right inside FixedUpdate, and is put back afterwards.
void Engine::RunFixedSteps()
{
    m_time.fixedAccumulator += m_time.deltaTime;
    const double step = Time::kFixedDeltaTime;
    const float frameDelta = m_time.deltaTime;
    m_time.inFixedStep = true;
    while (m_time.fixedAccumulator + kTimeEpsilon >= step)
    {
        m_time.fixedAccumulator -= step;
        m_time.deltaTime = Time::kFixedDeltaTime;
        ForEachStarted(&Component::FixedUpdate, Component::kFixedUpdateHook);
        RunStage(Stage::Physics);
    }
    m_time.inFixedStep = false;
    m_time.deltaTime = frameDelta;
    // The tolerance in the loop can let a step start a hair too early, which leaves a tiny
    // negative rest.
    if (m_time.fixedAccumulator < 0.0)
    {
        m_time.fixedAccumulator = 0.0;
    }
}

void Engine::RunStage(Stage stage)
{
    // Walks by index, because a step that adds a stage may reallocate the vector.
    for (std::size_t i = 0; i < m_stages.size(); ++i)
    {
        if (m_stages[i].stage == stage)
        {
            auto step = m_stages[i].step; // a step may add or remove stages
            step();
        }
    }
}

Engine::StageId Engine::AddStage(Stage stage, std::function<void()> step)
{
    const StageId id = m_nextStageId++;
    m_stages.push_back({id, stage, std::move(step)});
    return id;
}

void Engine::RemoveStage(StageId id)
{
    std::erase_if(m_stages, [id](const StageEntry &e) { return e.id == id; });
}

// May be called again and again: the flags make Awake run once, OnEnable once per enabling, and
// Start be queued only until it has run. Each flag is set before its hook, so a hook that leads
// back here does not run twice.
void Engine::OnComponentActivated(Component &c)
{
    if (c.m_destroyRequested || c.m_node == nullptr || !c.m_node->ActiveInHierarchy())
    {
        return;
    }
    if (!c.m_awoken)
    {
        c.m_awoken = true;
        // The slot lets ReleaseComponent find the entry without a search. m_frameComponents and
        // m_frameHooks are parallel and must change together.
        c.m_frameSlot = m_frameComponents.size();
        m_frameComponents.push_back(&c);
        m_frameHooks.push_back(c.m_frameHooks);
        c.Awake();
        // Awake may have destroyed the component or deactivated its node; OnEnable then waits for
        // the next activation.
        if (c.m_destroyRequested || !c.m_node->ActiveInHierarchy())
        {
            return;
        }
    }
    if (c.m_enabled && !c.m_enabledCalled)
    {
        c.m_enabledCalled = true;
        c.OnEnable();
        if (!c.m_started && !c.m_startQueued)
        {
            c.m_startQueued = true;
            m_startQueue.emplace_back(c);
        }
    }
}

void Engine::OnComponentDeactivated(Component &c)
{
    StopRoutines(c);
    if (c.m_enabledCalled)
    {
        c.m_enabledCalled = false;
        c.OnDisable();
    }
}

void Engine::RunStarts()
{
    // Components that become ready during this stage start on the next frame.
    std::vector<Ref<Component>> queue;
    // Swapping empties the member first, so what Start() activates lands in a fresh queue.
    queue.swap(m_startQueue);
    for (const Ref<Component> &ref : queue)
    {
        Component *c = ref.Get();
        if (c == nullptr)
        {
            continue;
        }
        // Cleared even when Start is not due: a component disabled since it was queued can be
        // queued again by its next OnEnable.
        c->m_startQueued = false;
        if (!c->m_started && !c->m_destroyRequested && c->IsActiveAndEnabled())
        {
            c->m_started = true;
            c->Start();
        }
    }
}

void Engine::ForEachStarted(void (Component::*hook)(), std::uint8_t hookBit)
{
    // Components that hooks add during the pass lie beyond `count` and are not visited. A null
    // entry is a component released since the list was last compacted.
    const std::size_t count = m_frameComponents.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // The masks lie side by side: passing a component without the hook does not touch it.
        if ((m_frameHooks[i] & hookBit) == 0)
        {
            continue;
        }
        Component *c = m_frameComponents[i];
        if (c != nullptr && c->m_started && c->m_enabled && c->m_node->ActiveInHierarchy())
        {
            (c->*hook)();
        }
    }
}

// Returns 0 for an invalid routine. One that finishes in its first run still gets an id, but its
// entry is already marked stopped.
RoutineId Engine::StartRoutine(Component &owner, Routine routine)
{
    if (!routine.IsValid())
    {
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = m_nextRoutineId++;
    entry->owner = Ref<Component>(owner);
    entry->ownerAddress = &owner;
    entry->routine = std::move(routine);
    // Keeps ResumeRoutines from resuming the routine a second time in the frame that started it.
    entry->lastRunFrame = m_time.frameCount;
    RoutineEntry &e = *entry;
    m_routines.push_back(std::move(entry));
    // Like the component engines: the routine runs up to its first wait at once.
    e.running = true;
    e.routine.Resume();
    e.running = false;
    ScheduleRoutine(e);
    return e.id;
}

// Called after each run. A finished routine is marked stopped and its exception, if any, is logged
// here and goes no further. A timed wait becomes an absolute time: waiting 0.5 s from game time
// 2.0 is due in the first frame that reaches 2.5. The other kinds of wait need no time.
void Engine::ScheduleRoutine(RoutineEntry &e)
{
    if (e.routine.IsDone())
    {
        if (auto error = e.routine.Error())
        {
            try
            {
                std::rethrow_exception(error);
            }
            catch (const std::exception &ex)
            {
                Log::Error(std::string("routine failed: ") + ex.what());
            }
            catch (...)
            {
                Log::Error("routine failed");
            }
        }
        e.stopped = true;
        return;
    }
    const RoutineWait &wait = e.routine.Wait();
    if (wait.kind == RoutineWait::Kind::GameSeconds)
    {
        e.resumeAtGame = m_time.gameTime + wait.seconds;
    }
    else if (wait.kind == RoutineWait::Kind::RealSeconds)
    {
        e.resumeAtReal = m_time.realTime + wait.seconds;
    }
}

// Only marks the entry, so a routine may stop itself; a later sweep frees it.
void Engine::StopRoutine(RoutineId id)
{
    for (auto &e : m_routines)
    {
        if (e->id == id)
        {
            e->stopped = true;
        }
    }
}

void Engine::StopRoutines(const Component &owner)
{
    for (auto &e : m_routines)
    {
        if (e->ownerAddress == &owner)
        {
            e->stopped = true;
        }
    }
    // During ResumeRoutines the entries must stay in place, because that loop walks them by index
    // up to a count taken at its start. Its own sweep frees them afterwards.
    if (!m_resumingRoutines)
    {
        // Free the frames now: their locals may refer to the owner, which is about to go.
        std::erase_if(m_routines, [](const auto &e) { return e->stopped && !e->running; });
    }
}

void Engine::ResumeRoutines()
{
    m_resumingRoutines = true;
    // Routines started from here on have had their first run already and are left for the next
    // frame.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        RoutineEntry &e = *m_routines[i];
        if (e.stopped || e.lastRunFrame == m_time.frameCount || !e.owner)
        {
            continue;
        }
        const RoutineWait &wait = e.routine.Wait();
        bool due = false;
        switch (wait.kind)
        {
        case RoutineWait::Kind::NextFrame:
            due = true;
            break;
        case RoutineWait::Kind::GameSeconds:
            due = m_time.gameTime + kTimeEpsilon >= e.resumeAtGame;
            break;
        case RoutineWait::Kind::RealSeconds:
            due = m_time.realTime + kTimeEpsilon >= e.resumeAtReal;
            break;
        case RoutineWait::Kind::Until:
            // The condition is asked once a frame; a wait without one is due at once.
            due = !wait.condition || wait.condition();
            break;
        }
        // The condition is game code and may itself have stopped this routine.
        if (!due || e.stopped)
        {
            continue;
        }
        e.lastRunFrame = m_time.frameCount;
        e.running = true;
        e.routine.Resume();
        e.running = false;
        if (!e.stopped)
        {
            ScheduleRoutine(e);
        }
    }
    m_resumingRoutines = false;
    // Drop finished and stopped routines; their frames are destroyed here, never while running.
    std::erase_if(m_routines, [](const auto &e) { return (e->stopped || !e->owner) && !e->running; });
}

// A negative delay counts as 0. Such a call runs in this frame when scheduled from Update, but in
// the next when scheduled by another delayed call.
void Engine::AddInvoke(Component &owner, std::string name, float delay, float rate, std::function<void()> call)
{
    auto entry = std::make_unique<InvokeEntry>();
    entry->owner = Ref<Component>(owner);
    entry->ownerAddress = &owner;
    entry->name = std::move(name);
    entry->due = m_time.gameTime + std::max(0.0f, delay);
    entry->rate = rate;
    entry->seq = m_nextInvokeSeq++;
    entry->call = std::move(call);
    m_invokes.push_back(std::move(entry));
}

// A null `name` cancels all of the owner's calls. Entries are only marked, since RunInvokes may be
// holding pointers to them.
void Engine::CancelInvokes(const Component &owner, const std::string *name)
{
    for (auto &e : m_invokes)
    {
        if (e->ownerAddress == &owner && (name == nullptr || e->name == *name))
        {
            e->cancelled = true;
        }
    }
}

bool Engine::IsInvoking(const Component &owner, std::string_view name) const
{
    return std::any_of(m_invokes.begin(), m_invokes.end(),
                       [&](const auto &e)
                       { return !e->cancelled && e->ownerAddress == &owner && e->owner && e->name == name; });
}

void Engine::RunInvokes()
{
    // Due calls run in order of due time, then of scheduling; calls scheduled meanwhile wait a frame.
    std::vector<InvokeEntry *> due;
    for (auto &e : m_invokes)
    {
        if (!e->cancelled && e->due <= m_time.gameTime + kTimeEpsilon)
        {
            due.push_back(e.get());
        }
    }
    std::sort(due.begin(), due.end(),
              [](const InvokeEntry *a, const InvokeEntry *b)
              { return a->due != b->due ? a->due < b->due : a->seq < b->seq; });
    for (InvokeEntry *e : due)
    {
        // Checked again here, because an earlier call in this pass may have cancelled this one or
        // destroyed its owner.
        if (e->cancelled || !e->owner)
        {
            continue;
        }
        // Adding to the due time instead of the current time keeps the rhythm: with a rate of 0.5,
        // a call due at 1.0 but run at 1.2 is next due at 1.5. It runs at most once a frame, so a
        // late one catches up over several frames. A single call is marked done before it runs, so
        // IsInvoking no longer reports it from inside.
        if (e->rate > 0.0f)
        {
            e->due += e->rate;
        }
        else
        {
            e->cancelled = true;
        }
        auto call = e->call;
        call();
    }
    std::erase_if(m_invokes, [](const auto &e) { return e->cancelled || !e->owner; });
}

// Nothing is freed here. A delayed request keeps only the id and leaves the object unmarked until
// it is due; an immediate one marks it and queues it once, however often it is asked for.
void Engine::Destroy(Object &object, float delay)
{
    if (delay > 0.0f)
    {
        m_delayedDestroys.push_back({object.Id(), m_time.gameTime + delay});
        return;
    }
    if (object.m_destroyRequested)
    {
        return;
    }
    object.m_destroyRequested = true;
    Object::TouchState();
    m_destroyQueue.push_back(object.Id());
}

void Engine::FlushDestruction()
{
    for (auto it = m_delayedDestroys.begin(); it != m_delayedDestroys.end();)
    {
        if (it->due <= m_time.gameTime + kTimeEpsilon)
        {
            // The object may have gone in the meantime, in which case the id resolves to null.
            if (Object *object = ObjectRegistry::Resolve(it->id))
            {
                Destroy(*object);
            }
            it = m_delayedDestroys.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // OnDestroy may request more destruction; it is carried out in this same flush.
    while (!m_destroyQueue.empty())
    {
        std::vector<ObjectId> queue;
        queue.swap(m_destroyQueue);
        for (ObjectId id : queue)
        {
            Object *object = ObjectRegistry::Resolve(id);
            if (object == nullptr)
            {
                continue; // already gone with an ancestor
            }
            if (auto *node = dynamic_cast<Node *>(object))
            {
                DestroyNodeNow(*node);
            }
            else if (auto *component = dynamic_cast<Component *>(object))
            {
                DestroyComponentNow(*component);
            }
        }
    }
    // Closes the gaps in both parallel vectors and keeps the order: [A, null, B] becomes [A, B],
    // and B's slot changes from 2 to 1.
    if (m_frameComponentsDirty)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_frameComponents.size(); ++i)
        {
            if (Component *c = m_frameComponents[i])
            {
                c->m_frameSlot = kept;
                m_frameComponents[kept] = c;
                m_frameHooks[kept] = m_frameHooks[i];
                ++kept;
            }
        }
        m_frameComponents.resize(kept);
        m_frameHooks.resize(kept);
        m_frameComponentsDirty = false;
    }
}

// Ends a component's part in the engine without freeing it. OnDisable runs only if OnEnable did,
// and OnDestroy only if Awake did.
void Engine::ReleaseComponent(Component &c)
{
    c.m_destroyRequested = true;
    Object::TouchState();
    StopRoutines(c);
    CancelInvokes(c, nullptr);
    if (c.m_enabledCalled)
    {
        c.m_enabledCalled = false;
        c.OnDisable();
    }
    if (c.m_awoken)
    {
        c.OnDestroy();
    }
    if (c.m_frameSlot != kNoSlot)
    {
        // The entry is nulled, not erased, so loops over the list keep their indexes;
        // FlushDestruction compacts it later.
        m_frameComponents[c.m_frameSlot] = nullptr;
        c.m_frameSlot = kNoSlot;
        m_frameComponentsDirty = true;
    }
}

void Engine::DestroyComponentNow(Component &component)
{
    Node &node = *component.m_node;
    ReleaseComponent(component);
    auto &list = node.m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &c) { return c.get() == &component; });
    if (it != list.end())
    {
        // Holds the component until the node has been told of its removal, so the pointer passed
        // on is still valid.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        node.ComponentsChanged(owned.get());
    }
}

void Engine::DestroyNodeNow(Node &node)
{
    node.m_destroyRequested = true;
    Object::TouchState();
    // Hooks first, parent before children, while the whole subtree still answers.
    node.VisitDepthFirst(true,
                         [this](const Node &n)
                         {
                             auto &self = const_cast<Node &>(n);
                             self.m_destroyRequested = true;
                             // The size is read anew each round, so a component that a hook adds
                             // to this node is released too.
                             for (std::size_t i = 0; i < self.m_components.size(); ++i)
                             {
                                 ReleaseComponent(*self.m_components[i]);
                             }
                             return true;
                         });
    std::unique_ptr<Node> owned = node.DetachFromParent();
    // `owned` frees the subtree here; a detached node (never attached) is freed by its owner.
}

// Roots marked m_dontDestroyOnLoad stay. The others are gathered first, because destroying a root
// changes the list being walked. The flush then carries out what their OnDestroy hooks asked for.
void Engine::UnloadScene()
{
    std::vector<Node *> doomed;
    for (const auto &root : m_scene.m_roots)
    {
        if (!root->m_dontDestroyOnLoad)
        {
            doomed.push_back(root.get());
        }
    }
    for (Node *node : doomed)
    {
        DestroyNodeNow(*node);
    }
    FlushDestruction();
}

// Reaches components that have been awoken, even if their Start has not run yet.
void Engine::SetApplicationPaused(bool paused)
{
    const std::size_t count = m_frameComponents.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (Component *c = m_frameComponents[i]; c != nullptr && c->IsActiveAndEnabled())
        {
            c->OnApplicationPause(paused);
        }
    }
    if (paused)
    {
        m_preferences->Flush(); // the process may not come back
    }
}

void Engine::Quit()
{
    if (m_quitting)
    {
        return;
    }
    // Set before the hooks, so a Quit() from OnApplicationQuit returns at once.
    m_quitting = true;
    const std::size_t count = m_frameComponents.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (Component *c = m_frameComponents[i]; c != nullptr && c->IsActiveAndEnabled())
        {
            c->OnApplicationQuit();
        }
    }
}

void Destroy(Object &object, float delay)
{
    Engine::Get().Destroy(object, delay);
}

float Time::DeltaTime()
{
    return Engine::Get().GetTimeState().deltaTime;
}

float Time::UnscaledDeltaTime()
{
    return Engine::Get().GetTimeState().unscaledDeltaTime;
}

double Time::GameTime()
{
    return Engine::Get().GetTimeState().gameTime;
}

double Time::RealTime()
{
    return Engine::Get().GetTimeState().realTime;
}

float Time::TimeScale()
{
    return Engine::Get().GetTimeState().timeScale;
}

// A negative scale becomes 0, which halts game time and waits in game seconds, while real time and
// waits in real seconds go on. The current frame's deltaTime is not recomputed.
void Time::SetTimeScale(float scale)
{
    Engine::Get().GetTimeState().timeScale = std::max(0.0f, scale);
}

std::uint64_t Time::FrameCount()
{
    return Engine::Get().GetTimeState().frameCount;
}

} // namespace engine
