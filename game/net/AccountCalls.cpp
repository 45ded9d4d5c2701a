/*
 * Runs the calls as a queue whose front is the one in flight. Enqueue starts a call when nothing
 * is running; after that each answer removes the front and starts the next.
 */
#include "net/AccountCalls.h"

#include <algorithm>

AccountCalls::AccountCalls() : m_calls(std::make_shared<std::deque<Call>>())
{
}

void AccountCalls::Enqueue(Kind kind, Start start)
{
    if (kind == Kind::SynData)
    {
        for (Call &call : *m_calls)
        {
            if (!call.started && call.kind == kind)
            {
                // The newer sync takes over the waiting one's place. No start is needed, as a
                // waiting call means the front is still running.
                call.start = std::move(start);
                return;
            }
        }
    }
    m_calls->push_back({kind, std::move(start)});
    StartNext();
}

std::size_t AccountCalls::Size() const
{
    return m_calls->size();
}

bool AccountCalls::Has(Kind kind) const
{
    return std::any_of(m_calls->begin(), m_calls->end(), [kind](const Call &call) { return call.kind == kind; });
}

bool AccountCalls::Waiting(Kind kind) const
{
    return std::any_of(m_calls->begin(), m_calls->end(),
                       [kind](const Call &call) { return !call.started && call.kind == kind; });
}

bool AccountCalls::InFlight(Kind kind) const
{
    return !m_calls->empty() && m_calls->front().started && m_calls->front().kind == kind;
}

void AccountCalls::StartNext()
{
    if (m_calls->empty() || m_calls->front().started)
    {
        return;
    }
    Call &call = m_calls->front();
    call.started = true;
    // Copied because done may run inside start, and pop_front would destroy the function being
    // executed.
    const Start start = call.start;
    start(
        [this, weak = std::weak_ptr<std::deque<Call>>(m_calls)]
        {
            // Fails once the queue is gone, so a late answer does not touch this.
            const auto calls = weak.lock();
            if (calls && !calls->empty())
            {
                calls->pop_front();
                StartNext();
            }
        });
}
