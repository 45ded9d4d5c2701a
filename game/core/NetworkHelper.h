#pragma once

/// Whether the device can reach the internet.
class NetworkHelper
{
  public:
    /// True over the mobile data network or a local network (Wi-Fi); false when there is none.
    static bool checkNetwork();
};
