/*
 * Implements the shared handler list and the connection that takes a handler off it. A raise walks
 * a Snapshot and checks each slot's connected flag, so removal has to clear the flag as well as
 * shorten the list. Connection holds the list weakly, which lets the signal die first.
 */
#include "engine/Signal.h"

#include <algorithm>

namespace engine
{

namespace detail
{

void SignalCore::Add(std::shared_ptr<SignalSlot> slot)
{
    std::lock_guard lock(m_mutex);
    m_slots.push_back(std::move(slot));
}

void SignalCore::Remove(const SignalSlot *slot)
{
    std::shared_ptr<SignalSlot> removed; // its handler is destroyed outside the lock
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_slots.begin(), m_slots.end(), [slot](const auto &s) { return s.get() == slot; });
    if (it != m_slots.end())
    {
        (*it)->connected = false;
        // Moved out first, so that erase destroys an empty pointer. The handler's destructor may
        // call back into this signal, and the mutex is not recursive.
        removed = std::move(*it);
        m_slots.erase(it);
    }
}

void SignalCore::RemoveAll()
{
    std::vector<std::shared_ptr<SignalSlot>> removed;
    {
        std::lock_guard lock(m_mutex);
        removed.swap(m_slots);
    }
    for (const auto &slot : removed)
    {
        slot->connected = false;
    }
}

std::size_t SignalCore::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_slots.size();
}

std::vector<std::shared_ptr<SignalSlot>> SignalCore::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_slots;
}

} // namespace detail

Connection::Connection(std::weak_ptr<detail::SignalCore> core, std::shared_ptr<detail::SignalSlot> slot)
    : m_core(std::move(core)), m_slot(std::move(slot))
{
}

Connection::~Connection()
{
    Disconnect();
}

Connection::Connection(Connection &&other) noexcept : m_core(std::move(other.m_core)), m_slot(std::move(other.m_slot))
{
}

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other)
    {
        Disconnect();
        m_core = std::move(other.m_core);
        m_slot = std::move(other.m_slot);
    }
    return *this;
}

void Connection::Disconnect()
{
    if (!m_slot)
    {
        return;
    }
    // Cleared even when the list is gone, since a running raise may still hold this slot in its
    // snapshot.
    m_slot->connected = false;
    if (const auto core = m_core.lock())
    {
        core->Remove(m_slot.get());
    }
    m_slot.reset();
    m_core.reset();
}

void Connection::Release()
{
    // The list keeps its own pointer to the slot; with m_slot null the destructor leaves the
    // handler connected.
    m_slot.reset();
    m_core.reset();
}

bool Connection::Connected() const
{
    return m_slot && m_slot->connected;
}

} // namespace engine
