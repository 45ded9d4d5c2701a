#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// How the device reaches the internet, as the phone engines report it.
enum class NetworkReachability
{
    NotReachable,
    ViaCarrierDataNetwork,
    ViaLocalAreaNetwork,
};

/// "NotReachable", "ViaCarrierDataNetwork" or "ViaLocalAreaNetwork" (a setting's value); none otherwise.
std::optional<NetworkReachability> ParseNetworkReachability(std::string_view text);

/// What became of a request to open an address.
enum class OpenUrlResult
{
    Launched, ///< handed to the system browser
    Logged,   ///< no display: the address was written to the log instead
    Refused,  ///< not an http, https or mailto address
    Failed,   ///< the browser launcher could not be started
};

/// Facts about the machine the game runs on, and the few things it can ask of it.
class Device
{
  public:
    /// The desktop's real connectivity: a network interface that is up and has an address other than
    /// loopback counts as a local network. A forced value (tests, the settings) wins.
    static NetworkReachability GetInternetReachability();
    static void ForceReachability(std::optional<NetworkReachability> reachability);

    /// The data directory of the application `appName`: `overrideDir` if given, else
    /// $XDG_DATA_HOME/<appName>, else ~/.local/share/<appName>.
    static std::filesystem::path ResolveDataDir(const std::string &appName, const std::filesystem::path &overrideDir);
    /// Creates `dir` if missing and proves that files can be made in it. Empty when it can be used;
    /// otherwise why not ("it is a file, not a directory", "Permission denied", ...).
    static std::string PrepareDataDir(const std::filesystem::path &dir);

    /// One short vibration: the first haptic device's rumble, else the info line "vibrate".
    static void Vibrate();

    /// A random 128-bit identifier as 32 lowercase hex digits, made on the first call and kept in
    /// "device-id" in `dataDir`, so it is the same on every start. Without a data directory it
    /// lasts for the process only.
    static std::string GetDeviceUniqueIdentifier(const std::filesystem::path &dataDir);
    /// The same for the current engine's data directory.
    static std::string GetDeviceUniqueIdentifier();

    /// Opens an http, https or mailto address in the system browser. The launcher gets the address
    /// as its one argument, never through a shell. Without a display ($DISPLAY and $WAYLAND_DISPLAY
    /// unset) the address is logged instead.
    static OpenUrlResult OpenUrl(std::string_view url);
    /// The program OpenUrl runs, "xdg-open" (looked up on PATH) unless changed.
    static void SetUrlOpener(std::filesystem::path program);
    /// The address is one OpenUrl hands on: an http, https or mailto scheme, no spaces or controls.
    static bool IsOpenableUrl(std::string_view url);
};

} // namespace engine
