/*
 * Brings calls that arrive as text or from other threads onto the main thread and hands them to
 * components of the scene. The optional reader thread polls standard input, lets HostLineReader
 * cut the bytes into lines, parses each and posts the resulting call. Post and Drain share the
 * queue under the mutex; Drain runs at the input stage and passes the calls to Deliver in the
 * order they were posted. The destructor stops and joins the reader before the queue goes away.
 */
#include "platform/HostInbox.h"

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform
{

namespace
{

// A name from the host, short enough for a log line.
std::string Clip(const std::string &name)
{
    constexpr std::size_t kShown = 80;
    return name.size() <= kShown ? name : name.substr(0, kShown) + "...";
}

} // namespace

void HostLineReader::Feed(std::string_view bytes, const std::function<void(std::string_view)> &line)
{
    // Each pass handles the bytes up to one newline. With "ab\ncd" the first pass reports "ab" and
    // the second leaves "cd" in m_pending until a later Feed brings its newline.
    while (!bytes.empty())
    {
        const auto eol = bytes.find('\n');
        const std::string_view part = bytes.substr(0, eol);
        bytes = eol == std::string_view::npos ? std::string_view() : bytes.substr(eol + 1);
        // Tested before appending, so m_pending stays within the cap: a line of exactly 65536
        // bytes passes, one byte more is refused.
        if (!m_skipping && m_pending.size() + part.size() > kMaxLine)
        {
            engine::Log::Warning("host input: a line over " + std::to_string(kMaxLine) + " bytes refused");
            m_pending.clear();
            m_pending.shrink_to_fit();
            m_skipping = true;
        }
        if (!m_skipping)
        {
            m_pending.append(part);
        }
        if (eol == std::string_view::npos)
        {
            return;
        }
        if (!m_skipping)
        {
            line(m_pending);
        }
        m_pending.clear();
        m_skipping = false;
    }
}

HostInbox::HostInbox(engine::Engine &engine) : m_engine(engine)
{
    m_stage = m_engine.AddStage(engine::Stage::Input, [this] { Drain(); });
}

HostInbox::~HostInbox()
{
    m_stop = true;
    if (m_reader.joinable())
    {
        // An idle reader looks at m_stop about every 100 ms, so the join waits roughly that long.
        // It must end before the members it posts to are destroyed.
        m_reader.join();
    }
    m_engine.RemoveStage(m_stage);
}

void HostInbox::Post(Call call)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

void HostInbox::Drain()
{
    // Delivery works on a local queue with the mutex released: a called component may Post without
    // a deadlock, and its call waits for the next frame.
    std::deque<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        calls.swap(m_calls);
    }
    for (const Call &call : calls)
    {
        Deliver(call);
    }
}

bool HostInbox::Deliver(const Call &call)
{
    engine::Node *node = engine::Engine::Exists() ? engine::Engine::Get().GetScene().Find(call.object) : nullptr;
    if (node == nullptr)
    {
        engine::Log::Warning("host call " + Clip(call.object) + "." + Clip(call.method) + ": no active node \"" +
                             Clip(call.object) + "\"");
        return false;
    }
    // Handles, not pointers: a call may destroy components of the node.
    std::vector<engine::Ref<engine::Component>> components;
    for (std::size_t i = 0; i < node->ComponentCount(); ++i)
    {
        components.emplace_back(node->GetComponentAt(i));
    }
    // The first component that accepts the call ends the search. Each handle is tested again,
    // since an earlier attempt may have destroyed its component.
    for (const auto &component : components)
    {
        if (component && component->CallOperation(call.method, call.argument))
        {
            return true;
        }
    }
    // A method that takes no argument ignores one: the host may send every call with its text argument.
    for (const auto &component : components)
    {
        if (component && component->CallOperation(call.method))
        {
            return true;
        }
    }
    engine::Log::Warning("host call " + Clip(call.object) + "." + Clip(call.method) + ": no such method");
    return false;
}

bool HostInbox::ParseLine(std::string_view line, Call &call)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    {
        line.remove_suffix(1);
    }
    // Takes one word and one space after it. For "Shop OnPaid a b" the two calls give "Shop" and
    // "OnPaid" and leave "a b", so spaces inside the argument survive.
    auto next = [&line]()
    {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos)
        {
            line = {};
            return std::string();
        }
        line.remove_prefix(start);
        const auto end = line.find(' ');
        std::string word(line.substr(0, end));
        line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
        return word;
    };
    call.object = next();
    call.method = next();
    call.argument = std::string(line);
    return !call.object.empty() && !call.method.empty();
}

void HostInbox::StartReadingStdin()
{
    if (!m_reader.joinable())
    {
        m_reader = std::thread([this] { ReadLoop(); });
    }
}

void HostInbox::ReadLoop()
{
    HostLineReader reader;
    char buffer[4096];
    const auto onLine = [this](std::string_view line)
    {
        Call call;
        if (ParseLine(line, call))
        {
            Post(std::move(call));
        }
        else if (line.find_first_not_of(" \r") != std::string_view::npos)
        {
            engine::Log::Warning("host input: expected \"object method [argument]\"");
        }
    };
    while (!m_stop)
    {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // The time-out brings the loop back to m_stop; a plain blocking read would hold up the
        // destructor until input came.
        const int ready = ::poll(&fd, 1, 100);
        if (ready < 0 && errno != EINTR)
        {
            return;
        }
        if (ready <= 0)
        {
            continue;
        }
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
        {
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            return; // end of input
        }
        reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), onLine);
    }
}

} // namespace platform
