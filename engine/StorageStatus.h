#pragma once

namespace engine
{

/// Whether the data directory still takes writes. The stores of the player's progress (preferences,
/// whole-file writes such as the player file) report how their writes went, from any thread; the game
/// polls it on the main thread to tell the player once when saving stops working, while the stores keep
/// trying.
class StorageStatus
{
  public:
    /// A write to the data directory failed (the caller logs which and why).
    static void ReportFailure();
    static void ReportSuccess();
    /// True on the first call after the first failure of the run, false ever after: a disk that comes and
    /// goes does not repeat the news.
    static bool TakeNewFailure();
    static bool IsFailing();
};

} // namespace engine
