#include "engine/Device.h"

#include "engine/StaticReset.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>

namespace engine
{

namespace
{
std::optional<NetworkReachability> &Forced()
{
    static std::optional<NetworkReachability> forced;
    static const bool registered = StaticReset::Register([] { forced.reset(); });
    (void)registered;
    return forced;
}
} // namespace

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
    return reachable ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Device::ForceReachability(std::optional<NetworkReachability> reachability)
{
    Forced() = reachability;
}

std::filesystem::path Device::ResolveDataDir(const std::filesystem::path &overrideDir)
{
    if (!overrideDir.empty())
    {
        return overrideDir;
    }
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    {
        return std::filesystem::path(xdg) / "morvessa";
    }
    if (const char *home = std::getenv("HOME"); home != nullptr && *home != '\0')
    {
        return std::filesystem::path(home) / ".local" / "share" / "morvessa";
    }
    return std::filesystem::current_path() / "morvessa-data";
}

} // namespace engine
