#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

/// The calls that change the account on the game server, sent one at a time in the order they were
/// made, so that the server never sees an older balance after a newer one. A balance sync still
/// waiting is replaced by a newer one: the newest balance is the one worth sending.
class AccountCalls
{
  public:
    enum class Kind
    {
        SynData,
        LotteryData,
        PutDays,
        requestCash,
        /// The reward position's read, behind the changes still on their way.
        getRedNum,
        /// The balance's read that settles a withdrawal of unknown outcome.
        SettleCash,
        /// The balance's read after a refused sync.
        ReadBalance,
    };
    /// Sends the call and calls its argument once the call is answered (or given up).
    using Start = std::function<void(std::function<void()> done)>;

    AccountCalls();

    void Enqueue(Kind kind, Start start);
    /// Calls made and not yet answered, the one in flight included.
    std::size_t Size() const;
    /// A call of `kind` is waiting or in flight.
    bool Has(Kind kind) const;
    /// A call of `kind` made after the one in flight is waiting.
    bool Waiting(Kind kind) const;
    /// The call in flight is of `kind`.
    bool InFlight(Kind kind) const;

  private:
    struct Call
    {
        Kind kind;
        Start start;
        bool started = false;
    };
    void StartNext();

    /// Shared with the calls' answers, which may come after the queue has gone.
    std::shared_ptr<std::deque<Call>> m_calls;
};
