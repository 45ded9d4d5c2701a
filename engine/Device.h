#pragma once

#include <filesystem>
#include <optional>

namespace engine
{

/// How the device reaches the internet, as the phone engines report it.
enum class NetworkReachability
{
    NotReachable,
    ViaCarrierDataNetwork,
    ViaLocalAreaNetwork,
};

/// Facts about the machine the game runs on.
class Device
{
  public:
    /// The desktop's real connectivity: a network interface that is up and has an address other than
    /// loopback counts as a local network. A forced value (tests, the settings) wins.
    static NetworkReachability GetInternetReachability();
    static void ForceReachability(std::optional<NetworkReachability> reachability);

    /// The data directory: `overrideDir` if given, else $XDG_DATA_HOME/morvessa, else
    /// ~/.local/share/morvessa.
    static std::filesystem::path ResolveDataDir(const std::filesystem::path &overrideDir);
};

} // namespace engine
