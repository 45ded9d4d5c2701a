#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace engine
{

class Node;
class TemplateReader;

/// A behaviour attached to a node. The engine calls the hooks below at fixed moments of the frame
/// (see Engine); derived classes override what they need.
class Component : public Object
{
  public:
    Component() = default;
    ~Component() override;

    Node &GetNode() const
    {
        return *m_node;
    }
    /// The node's name.
    const std::string &GetName() const override;
    bool IsEnabled() const
    {
        return m_enabled;
    }
    /// Enabling calls OnEnable when the node is active; disabling calls OnDisable.
    void SetEnabled(bool enabled);
    /// Enabled and on an active node: the component takes part in the frame.
    bool IsActiveAndEnabled() const;

    /// Runs `routine` up to its first wait now, then each frame as its waits say. It stops when this
    /// component is destroyed or its node is deactivated. Returns an id for StopRoutine, or 0 when the
    /// node is inactive (the routine is not started).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    /// Makes `operation` callable by name: by delayed calls and by the host application.
    void ExposeOperation(std::string name, std::function<void()> operation);
    /// Calls the exposed operation `name`; false when there is none.
    bool CallOperation(std::string_view name);
    /// Makes `operation`, which takes one text, callable by name (the host application's calls).
    void ExposeOperation(std::string name, std::function<void(const std::string &)> operation);
    /// Calls the exposed text operation `name` with `argument`; false when there is none.
    bool CallOperation(std::string_view name, const std::string &argument);
    /// Calls the exposed operation `name` after `delay` seconds of game time.
    void Invoke(std::string name, float delay);
    /// Calls `call` under `name` after `delay` seconds of game time.
    void Invoke(std::string name, float delay, std::function<void()> call);
    /// Calls every `rate` seconds of game time from `delay` on, until cancelled.
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    /// Reads the component's fields from a template; unknown fields are ignored.
    virtual void Deserialize(TemplateReader &reader);

    /// The per-frame hooks, as bits of a mask.
    enum FrameHook : std::uint8_t
    {
        kFixedUpdateHook = 1,
        kUpdateHook = 2,
        kLateUpdateHook = 4,
        kAllFrameHooks = 7,
    };
    /// The per-frame hooks that `T` or a base between it and Component overrides. Most components
    /// (images, texts, colliders) override none, and the frame then passes them by without a call.
    template <class T> static constexpr std::uint8_t FrameHooksOf()
    {
        using Hook = void (Component::*)();
        std::uint8_t hooks = 0;
        // Named through `T`, a hook that `T` leaves alone is Component's own; anything else (an
        // override, one that cannot be named from here) counts as overridden.
        if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Hook>; })
        {
            hooks |= kFixedUpdateHook;
        }
        if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Hook>; })
        {
            hooks |= kUpdateHook;
        }
        if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Hook>; })
        {
            hooks |= kLateUpdateHook;
        }
        return hooks;
    }
    /// A new `T` that knows its per-frame hooks; every way of making a component goes through here.
    template <class T, class... Args> static std::unique_ptr<T> Make(Args &&...args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->m_frameHooks = FrameHooksOf<T>();
        return component;
    }

  protected:
    friend class Engine;
    friend class Node;
    friend class TemplateInstantiator;

    // Lifecycle hooks, in the order the engine calls them.
    virtual void Awake()
    {
    }
    virtual void OnEnable()
    {
    }
    virtual void Start()
    {
    }
    virtual void FixedUpdate()
    {
    }
    virtual void Update()
    {
    }
    virtual void LateUpdate()
    {
    }
    virtual void OnDisable()
    {
    }
    virtual void OnDestroy()
    {
    }
    virtual void OnApplicationPause(bool /*paused*/)
    {
    }
    virtual void OnApplicationQuit()
    {
    }

  private:
    Node *m_node = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // OnEnable ran without a matching OnDisable
    bool m_startQueued = false;
    std::uint8_t m_frameHooks = kAllFrameHooks; // made elsewhere than Make: every hook is called
    std::size_t m_frameSlot = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::function<void()>> m_operations;
    std::unordered_map<std::string, std::function<void(const std::string &)>> m_textOperations;
};

} // namespace engine
