#pragma once

#include <string_view>

/// Opens a page or a mail for the player (the system's browser or mail program) and, when that cannot be
/// done, says so with a tip instead of leaving the tap without an answer.
class PageOpener
{
  public:
    static constexpr const char *kCannotOpenTip = "无法打开页面，请稍后再试";

    /// Hands `address` to the system; false (with the tip) when it could not be opened. Without a display
    /// the address goes to the log, which counts as opened.
    static bool Open(std::string_view address);
    /// The tip alone, for a page that has no address to open.
    static void CannotOpen();
};
