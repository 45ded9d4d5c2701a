#pragma once

namespace engine
{

/// Whether the data directory still takes writes. Every store that writes there (preferences, the
/// player file, the event files) reports how its writes went, from any thread; the game polls it on
/// the main thread to tell the player once when saving stops working, while the stores keep trying.
class StorageStatus
{
  public:
    /// A write to the data directory failed (the caller logs which and why).
    static void ReportFailure();
    /// A write to the data directory succeeded: a failure after this one is news again.
    static void ReportSuccess();
    /// True once for each run of failures: on the first call after writing started to fail.
    static bool TakeNewFailure();
    static bool IsFailing();
};

} // namespace engine
