#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine
{

namespace detail
{

/// What a connection points at: cleared when the connection or its signal goes.
struct SignalSlot
{
    std::atomic<bool> connected{true};
    virtual ~SignalSlot() = default;
};

/// The handler list of a signal, shared with its connections so that either may die first.
class SignalCore
{
  public:
    void Add(std::shared_ptr<SignalSlot> slot);
    void Remove(const SignalSlot *slot);
    void RemoveAll();
    std::size_t Count() const;
    std::vector<std::shared_ptr<SignalSlot>> Snapshot() const;

    std::atomic<bool> alive{true};

  private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SignalSlot>> m_slots;
};

} // namespace detail

/// A handler's place on a signal. It disconnects when it dies (or is assigned over); Release() lets
/// the handler stay for as long as the signal lives.
class [[nodiscard]] Connection
{
  public:
    Connection() = default;
    ~Connection();
    Connection(Connection &&other) noexcept;
    Connection &operator=(Connection &&other) noexcept;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    /// The handler does not run in any raise that reaches it after this returns.
    void Disconnect();
    /// Forgets the handler without disconnecting it.
    void Release();
    bool Connected() const;

  private:
    template <class Signature, class Owner> friend class Signal;
    Connection(std::weak_ptr<detail::SignalCore> core, std::shared_ptr<detail::SignalSlot> slot);

    std::weak_ptr<detail::SignalCore> m_core;
    std::shared_ptr<detail::SignalSlot> m_slot;
};

template <class Signature, class Owner> class Signal;

/// A list of handlers that anyone may connect to and only `Owner` may raise.
///
/// Handlers run in the order they were connected. While the signal is raised a handler may
/// disconnect itself or others, connect new ones, or destroy the signal's owner:
/// - a handler disconnected before its turn does not run;
/// - a handler connected during a raise runs from the next raise on;
/// - once the signal itself is destroyed, the raise stops.
/// Connecting and disconnecting are safe from any thread; raising is the owner's, on its thread.
template <class Owner, class... Args> class Signal<void(Args...), Owner>
{
  public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    ~Signal()
    {
        m_core->alive = false;
        m_core->RemoveAll();
    }
    Signal(const Signal &) = delete;
    Signal &operator=(const Signal &) = delete;

    /// Adds `handler` at the end; it stays connected while the returned connection lives.
    Connection Connect(Handler handler)
    {
        auto slot = std::make_shared<Slot>(std::move(handler));
        m_core->Add(slot);
        return Connection(m_core, std::move(slot));
    }
    std::size_t ConnectionCount() const
    {
        return m_core->Count();
    }
    bool HasConnections() const
    {
        return ConnectionCount() != 0;
    }

  private:
    friend Owner;

    struct Slot final : detail::SignalSlot
    {
        explicit Slot(Handler h) : handler(std::move(h))
        {
        }
        Handler handler;
    };

    /// Calls every handler connected when the raise began, in order, skipping the ones disconnected since.
    void Raise(Args... args) const
    {
        // Held here so that the list outlives an owner destroyed by one of the handlers.
        const std::shared_ptr<detail::SignalCore> core = m_core;
        for (const std::shared_ptr<detail::SignalSlot> &slot : core->Snapshot())
        {
            if (!core->alive)
            {
                return;
            }
            if (slot->connected)
            {
                static_cast<const Slot &>(*slot).handler(args...);
            }
        }
    }
    void DisconnectAll()
    {
        m_core->RemoveAll();
    }

    std::shared_ptr<detail::SignalCore> m_core = std::make_shared<detail::SignalCore>();
};

} // namespace engine
