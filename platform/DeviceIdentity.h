#pragma once

#include <filesystem>
#include <string>

namespace platform
{

/// The device's stable unique identifier. On the desktop it is 32 random hexadecimal digits made
/// at the first request and kept in "device_id" in the data directory.
class DeviceIdentity
{
  public:
    /// The identifier of the device whose data lives in `dataDir`.
    static std::string Get(const std::filesystem::path &dataDir);
};

} // namespace platform
