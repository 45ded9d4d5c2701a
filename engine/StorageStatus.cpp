/*
 * Keeps process-wide atomic flags that writers set from any thread and a poller reads. The first
 * failure also raises the news, which a later success leaves standing, so a failure that has
 * already healed is still told once.
 */
#include "engine/StorageStatus.h"

#include "engine/StaticReset.h"

#include <atomic>

namespace engine
{

namespace
{

struct Status
{
    std::atomic<bool> failing{false};
    std::atomic<bool> failedOnce{false};
    std::atomic<bool> news{false};
};

Status &Current()
{
    static Status status;
    // Registered on the first use of Current. The lambda may call Current itself because it runs
    // later, from ResetAll, when `status` exists.
    static const bool registered = StaticReset::Register(
        []
        {
            Current().failing = false;
            Current().failedOnce = false;
            Current().news = false;
        });
    (void)registered;
    return status;
}

} // namespace

void StorageStatus::ReportFailure()
{
    Status &status = Current();
    status.failing = true;
    // Of several threads failing together, exchange gives false to just one, and that one raises
    // the news.
    if (!status.failedOnce.exchange(true))
    {
        status.news = true;
    }
}

void StorageStatus::ReportSuccess()
{
    Status &status = Current();
    if (status.failing.load(std::memory_order_relaxed))
    {
        status.failing = false;
    }
}

bool StorageStatus::TakeNewFailure()
{
    Status &status = Current();
    // Polled every frame: a plain load unless there is news.
    return status.news.load(std::memory_order_relaxed) && status.news.exchange(false);
}

bool StorageStatus::IsFailing()
{
    return Current().failing;
}

} // namespace engine
