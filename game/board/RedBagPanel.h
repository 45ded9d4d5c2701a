#pragma once

/// How the board asks for the red-packet dialog (panels/Panel_red_bag), which sits above it: by the
/// dialog's name and state through the panel manager.
class RedBagPanel
{
  public:
    static constexpr int INDEX_LOCK = 1;
    static constexpr int INDEX_OPEN = 2;
    static constexpr int INDEX_FLY = 3;

    /// Asks the panel manager for the red packet in `state`. A paid packet (INDEX_FLY) is never lost
    /// to one that is already open or waiting: it waits behind an open one, and a waiting locked one
    /// becomes it.
    static void Show(int state);
};
