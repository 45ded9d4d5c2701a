/*
 * Answers questions about the machine and carries out small requests to it: connectivity, the data
 * directory, vibration, a stored identifier and opening addresses. Device has no instance state;
 * what lasts between calls sits in function-local statics, and each of those accessors registers a
 * StaticReset hook that restores its starting value. OpenUrl runs in stages: check the address,
 * look for a display, then start the launcher through a double fork.
 */
#include "engine/Device.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticReset.h"

#include <SDL.h>

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace engine
{

namespace
{
std::optional<NetworkReachability> &Forced()
{
    static std::optional<NetworkReachability> forced;
    // Initialising this static registers the hook once, on the first call, after the value it
    // resets exists.
    static const bool registered = StaticReset::Register([] { forced.reset(); });
    (void)registered;
    return forced;
}

struct Haptics
{
    // Set before the first attempt, so a machine without a usable device is not probed again on
    // each vibration.
    bool tried = false;
    bool subsystem = false;
    SDL_Haptic *device = nullptr;
};

Haptics &HapticState()
{
    static Haptics haptics;
    static const bool registered = StaticReset::Register(
        []
        {
            // The device is closed before its subsystem quits. Clearing the whole state also
            // clears `tried`, so the next Vibrate looks for a device again.
            if (haptics.device != nullptr)
            {
                SDL_HapticClose(haptics.device);
            }
            if (haptics.subsystem)
            {
                SDL_QuitSubSystem(SDL_INIT_HAPTIC);
            }
            haptics = {};
        });
    (void)registered;
    return haptics;
}

// The directory is kept beside the id, so a call with another directory misses the cache and reads
// or makes the id there.
struct DeviceIdCache
{
    std::filesystem::path dataDir;
    std::string id;
};

std::optional<DeviceIdCache> &CachedDeviceId()
{
    static std::optional<DeviceIdCache> cached;
    static const bool registered = StaticReset::Register([] { cached.reset(); });
    (void)registered;
    return cached;
}

std::filesystem::path &UrlOpener()
{
    static std::filesystem::path opener = "xdg-open";
    static const bool registered = StaticReset::Register([] { opener = "xdg-open"; });
    (void)registered;
    return opener;
}

constexpr const char *kDeviceIdFile = "device-id";
constexpr std::size_t kDeviceIdBytes = 16;

bool IsDeviceId(std::string_view text)
{
    // 16 bytes make 32 digits. Uppercase digits pass too, though NewDeviceId writes lowercase.
    return text.size() == kDeviceIdBytes * 2 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string NewDeviceId()
{
    std::array<unsigned char, kDeviceIdBytes> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size())
    {
        // getrandom may deliver fewer bytes than asked, so each round requests only the rest. An
        // interrupted call is repeated; another error leaves the loop with `filled` short.
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // The fallback overwrites the whole array, including bytes already filled.
    if (filled < bytes.size())
    {
        std::random_device random;
        for (auto &b : bytes)
        {
            b = static_cast<unsigned char>(random());
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char b : bytes)
    {
        // High half first: the byte 0xAF becomes "af", and 0x05 becomes "05", so the length stays
        // fixed.
        id += kHex[b >> 4];
        id += kHex[b & 0x0F];
    }
    return id;
}

bool HasDisplay()
{
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

/// Runs `program url` detached from the game: a grandchild that init reaps, so no zombie is left
/// and the game never waits for the browser. No shell takes part. False when the program could not
/// be started: a close-on-exec pipe carries the grandchild's exec error back.
bool Launch(const std::filesystem::path &program, const std::string &url)
{
    // Everything the children need is prepared before fork: only async-signal-safe calls follow it.
    const std::string file = program.string();
    // execvp wants pointers to non-const char; the casts only satisfy that signature. The null
    // entry ends the list.
    std::vector<char *> argv = {const_cast<char *>(file.c_str()), const_cast<char *>(url.c_str()), nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
    {
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0)
    {
        ::close(report[0]);
        ::setsid();
        // The middle process exits right after this fork, which orphans the grandchild and lets
        // the parent's waitpid return without waiting for the launcher to finish.
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
        {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0)
            {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
            }
            ::execvp(argv[0], argv.data());
            // Reached only when execvp failed, as a successful exec does not return.
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // The read returns 0 once no process holds the write end. That is why the parent closed its
    // own copy above; otherwise it would wait for ever after a successful exec, which closes the
    // grandchild's copy.
    int execError = 0;
    ssize_t got = 0;
    do
    {
        got = ::read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // Exit status 0 says the second fork worked, and end of file says the exec did. With a missing
    // program the pipe delivers an errno, `got` is sizeof(int), and the result is false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

} // namespace

std::optional<NetworkReachability> ParseNetworkReachability(std::string_view text)
{
    if (text == "NotReachable")
    {
        return NetworkReachability::NotReachable;
    }
    if (text == "ViaCarrierDataNetwork")
    {
        return NetworkReachability::ViaCarrierDataNetwork;
    }
    if (text == "ViaLocalAreaNetwork")
    {
        return NetworkReachability::ViaLocalAreaNetwork;
    }
    return std::nullopt;
}

NetworkReachability Device::GetInternetReachability()
{
    if (Forced())
    {
        return *Forced();
    }
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
    {
        return NetworkReachability::NotReachable;
    }
    bool reachable = false;
    for (ifaddrs *it = list; it != nullptr; it = it->ifa_next)
    {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (it->ifa_addr == nullptr || (it->ifa_flags & IFF_LOOPBACK) != 0 || (it->ifa_flags & IFF_UP) == 0 ||
            (it->ifa_flags & IFF_RUNNING) == 0)
        {
            continue;
        }
        const int family = it->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6)
        {
            reachable = true;
            break;
        }
    }
    ::freeifaddrs(list);
    // Detection never yields ViaCarrierDataNetwork; that value comes only from ForceReachability.
    return reachable ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Device::ForceReachability(std::optional<NetworkReachability> reachability)
{
    Forced() = reachability;
}

std::filesystem::path Device::ResolveDataDir(const std::string &appName, const std::filesystem::path &overrideDir)
{
    if (!overrideDir.empty())
    {
        return overrideDir;
    }
    // Empty variables are treated like unset ones. For the name "demo" and HOME=/home/user the
    // result is /home/user/.local/share/demo; with neither variable set it is demo-data under the
    // current directory.
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    {
        return std::filesystem::path(xdg) / appName;
    }
    if (const char *home = std::getenv("HOME"); home != nullptr && *home != '\0')
    {
        return std::filesystem::path(home) / ".local" / "share" / appName;
    }
    return std::filesystem::current_path() / (appName + "-data");
}

std::string Device::PrepareDataDir(const std::filesystem::path &dir)
{
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    // A missing path passes this test and is created below. status follows symbolic links, so a
    // link to a directory passes as well.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
    {
        return "it is a file, not a directory";
    }
    std::filesystem::create_directories(dir, ec);
    if (ec)
    {
        return ec.message();
    }
    // Only a file actually made there tells: permissions, a read-only mount or a full disk.
    std::string probe = (dir / ".write-test-XXXXXX").string();
    // mkstemp replaces the X characters in place, so `probe` then holds the real name that unlink
    // needs.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
    {
        return std::strerror(errno);
    }
    const bool written = ::write(fd, "ok", 2) == 2;
    // Kept before close and unlink, which may overwrite errno.
    const int writeErrno = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return written ? std::string() : std::strerror(writeErrno);
}

void Device::Vibrate()
{
    Haptics &haptics = HapticState();
    if (!haptics.tried)
    {
        haptics.tried = true;
        haptics.subsystem = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (haptics.subsystem && SDL_NumHaptics() > 0)
        {
            haptics.device = SDL_HapticOpen(0);
            // A device that cannot rumble is closed and treated as absent, which leaves the log
            // line as the result.
            if (haptics.device != nullptr && SDL_HapticRumbleInit(haptics.device) != 0)
            {
                SDL_HapticClose(haptics.device);
                haptics.device = nullptr;
            }
        }
    }
    // Three quarters strength for 200 milliseconds. A failed play falls through to the log line
    // too.
    if (haptics.device != nullptr && SDL_HapticRumblePlay(haptics.device, 0.75f, 200) == 0)
    {
        return;
    }
    Log::Info("vibrate");
}

std::string Device::GetDeviceUniqueIdentifier(const std::filesystem::path &dataDir)
{
    // Reporters ask for it from any thread.
    static std::mutex mutex;
    // Held for the whole call, so two threads asking for the first time cannot each make an id and
    // store different ones.
    std::lock_guard lock(mutex);
    auto &cached = CachedDeviceId();
    if (cached && cached->dataDir == dataDir)
    {
        return cached->id;
    }
    std::string id;
    if (!dataDir.empty())
    {
        const std::filesystem::path file = dataDir / kDeviceIdFile;
        if (auto stored = AtomicFile::Read(file))
        {
            std::string text = *stored;
            // The file is written with a newline after the id, so 33 characters are read and 32
            // remain for the check.
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
            {
                text.pop_back();
            }
            if (IsDeviceId(text))
            {
                id = text;
            }
            else
            {
                Log::Warning("the stored device id in " + file.string() + " is damaged; making a new one");
            }
        }
        // Covers a file that could not be read as well as a damaged one; the new id replaces the
        // old contents.
        if (id.empty())
        {
            id = NewDeviceId();
            if (!AtomicFile::Write(file, id + "\n"))
            {
                Log::Warning("cannot keep the device id in " + file.string() + "; it lasts until the game quits");
            }
        }
    }
    else
    {
        id = NewDeviceId();
    }
    // Cached even when the write failed, so repeated calls for this directory return the same id.
    cached = DeviceIdCache{dataDir, id};
    return id;
}

std::string Device::GetDeviceUniqueIdentifier()
{
    return GetDeviceUniqueIdentifier(Engine::Get().GetDataDir());
}

bool Device::IsOpenableUrl(std::string_view url)
{
    std::string lower;
    for (const char c : url.substr(0, 8))
    {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::size_t schemeLength = 0;
    for (const std::string_view scheme : {"http://", "https://", "mailto:"})
    {
        if (lower.starts_with(scheme))
        {
            schemeLength = scheme.size();
        }
    }
    // A scheme with nothing after it is refused: "mailto:" has 7 characters, the same as its
    // scheme length.
    if (schemeLength == 0 || url.size() <= schemeLength)
    {
        return false;
    }
    // Spaces and control characters have no place in an address and could confuse the launcher.
    return std::none_of(url.begin(), url.end(),
                        [](char c)
                        {
                            // Without the cast, bytes of 0x80 and above could be negative and
                            // count as control characters; this way UTF-8 text passes.
                            const auto u = static_cast<unsigned char>(c);
                            return u <= 0x20 || u == 0x7F;
                        });
}

OpenUrlResult Device::OpenUrl(std::string_view url)
{
    // Checked before the display, so a refused address is refused on every machine and its text
    // stays out of the log.
    if (!IsOpenableUrl(url))
    {
        Log::Warning("refused to open an address that is not http, https or mailto");
        return OpenUrlResult::Refused;
    }
    // An owned copy, because a string_view need not end in a null character and Launch passes a C
    // string to the program.
    const std::string address(url);
    if (!HasDisplay())
    {
        Log::Info("open url " + address);
        return OpenUrlResult::Logged;
    }
    if (!Launch(UrlOpener(), address))
    {
        Log::Warning("cannot start " + UrlOpener().string() + " to open " + address);
        return OpenUrlResult::Failed;
    }
    return OpenUrlResult::Launched;
}

void Device::SetUrlOpener(std::filesystem::path program)
{
    // Holds for later OpenUrl calls until changed again or until the reset hook restores
    // "xdg-open".
    UrlOpener() = std::move(program);
}

} // namespace engine
