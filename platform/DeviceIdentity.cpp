/*
 * Reads the stored identifier and checks its form, or draws a new random one and writes it back.
 */
#include "platform/DeviceIdentity.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <random>

namespace platform
{

std::string DeviceIdentity::Get(const std::filesystem::path &dataDir)
{
    // Held across read and write; otherwise two first callers could each make and return a
    // different id.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::filesystem::path file = dataDir / "device_id";
    if (auto stored = engine::AtomicFile::Read(file))
    {
        std::string id = *stored;
        // A trailing newline would make the text 33 characters long and fail the length check
        // below.
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
        {
            id.pop_back();
        }
        if (id.size() == 32 &&
            std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        {
            return id;
        }
        engine::Log::Warning("device id in " + file.string() + " is damaged; making a new one");
    }
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i)
    {
        // 16 divides the generator's range evenly, so digits are equally likely; a draw of 27
        // gives index 11, 'b'.
        id += kHex[random() % 16];
    }
    // When it cannot be kept, the id still serves this call; the next start makes another.
    engine::AtomicFile::Write(file, id);
    return id;
}

} // namespace platform
