/*
 * Connects a component to its node and the engine. Enabling and disabling change a flag here and
 * run hooks only while the node is active. Routines and delayed calls go to Engine together with
 * `*this`, which lets them be stopped or cancelled per component. Named operations stay here in
 * two tables, one for calls without an argument and one for calls with a text.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine
{

Component::~Component() = default;

const std::string &Component::GetName() const
{
    return m_node->GetName();
}

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
    {
        return;
    }
    // Set before any hook runs, so a hook that calls SetEnabled with the same value returns at
    // once.
    m_enabled = enabled;
    TouchState();
    if (m_node == nullptr || !m_node->ActiveInHierarchy())
    {
        return;
    }
    if (enabled)
    {
        Engine::Get().OnComponentActivated(*this);
    }
    else if (m_enabledCalled)
    {
        // Skipped when OnEnable has not run. Cleared first, so code reached from OnDisable finds
        // the pair already closed.
        m_enabledCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const
{
    return m_enabled && m_node != nullptr && m_node->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine)
{
    if (m_node == nullptr || !m_node->ActiveInHierarchy())
    {
        Log::Warning("routine not started: node \"" + GetName() + "\" is inactive");
        return 0;
    }
    return Engine::Get().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id)
{
    Engine::Get().StopRoutine(id);
}

void Component::StopAllRoutines()
{
    Engine::Get().StopRoutines(*this);
}

void Component::ExposeOperation(std::string name, std::function<void()> operation)
{
    // A second operation under one name replaces the first. The text overload has its own table,
    // so one name may exist in both.
    m_operations[std::move(name)] = std::move(operation);
}

bool Component::CallOperation(std::string_view name)
{
    auto it = m_operations.find(std::string(name));
    if (it == m_operations.end())
    {
        return false;
    }
    // Copy: the operation may expose or replace operations while it runs.
    auto operation = it->second;
    operation();
    return true;
}

void Component::ExposeOperation(std::string name, std::function<void(const std::string &)> operation)
{
    m_textOperations[std::move(name)] = std::move(operation);
}

bool Component::CallOperation(std::string_view name, const std::string &argument)
{
    auto it = m_textOperations.find(std::string(name));
    if (it == m_textOperations.end())
    {
        return false;
    }
    auto operation = it->second;
    operation(argument);
    return true;
}

void Component::Invoke(std::string name, float delay)
{
    auto it = m_operations.find(name);
    if (it == m_operations.end())
    {
        Log::Warning("Invoke: no operation \"" + name + "\" on \"" + GetName() + "\"");
        return;
    }
    // The name is resolved now, not when the delay ends; an operation exposed later is not found.
    // Rate 0 marks a single call.
    Engine::Get().AddInvoke(*this, std::move(name), delay, 0.0f, it->second);
}

void Component::Invoke(std::string name, float delay, std::function<void()> call)
{
    Engine::Get().AddInvoke(*this, std::move(name), delay, 0.0f, std::move(call));
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call)
{
    Engine::Get().AddInvoke(*this, std::move(name), delay, rate, std::move(call));
}

void Component::CancelInvoke(std::string_view name)
{
    // The engine takes a pointer to a string: a key selects one name, null selects none in
    // particular.
    const std::string key(name);
    Engine::Get().CancelInvokes(*this, &key);
}

void Component::CancelInvoke()
{
    Engine::Get().CancelInvokes(*this, nullptr);
}

bool Component::IsInvoking(std::string_view name) const
{
    return Engine::Get().IsInvoking(*this, name);
}

void Component::Deserialize(TemplateReader & /*reader*/)
{
}

} // namespace engine
