/*
 * Holds one thread's id in an atomic static; the registered reset puts back the empty id, so the
 * answer is true everywhere until Mark runs again.
 */
#include "platform/MainThread.h"

#include "engine/StaticReset.h"

#include <atomic>
#include <thread>

namespace platform
{

namespace
{
std::atomic<std::thread::id> &Marked()
{
    static std::atomic<std::thread::id> id{};
    static const bool registered = engine::StaticReset::Register([] { Marked() = std::thread::id{}; });
    (void)registered;
    return id;
}
} // namespace

void MainThread::Mark()
{
    Marked() = std::this_thread::get_id();
}

bool MainThread::IsMain()
{
    // Loaded once, so both comparisons judge the same id.
    const std::thread::id id = Marked();
    return id == std::thread::id{} || id == std::this_thread::get_id();
}

} // namespace platform
