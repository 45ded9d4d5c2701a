// The host's lines on standard input: the byte stream split into lines, each parsed into a call.
// Input: byte 0 sets the size of the reads the stream arrives in, the rest is the stream.
#include "engine/Log.h"
#include "platform/HostInbox.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool quiet = (engine::Log::SetStderrEnabled(false), true); // refusals are expected here
    if (size == 0 || !quiet)
    {
        return 0;
    }
    const std::size_t chunk = std::size_t{data[0]} + 1;
    std::string_view stream(reinterpret_cast<const char *>(data + 1), size - 1);
    platform::HostLineReader reader;
    const auto onLine = [](std::string_view line)
    {
        platform::HostInbox::Call call;
        if (platform::HostInbox::ParseLine(line, call) && (call.object.empty() || call.method.empty()))
        {
            __builtin_trap(); // a call is always to a method of a named object
        }
    };
    while (!stream.empty())
    {
        reader.Feed(stream.substr(0, chunk), onLine);
        stream.remove_prefix(std::min(chunk, stream.size()));
        if (reader.Buffered() > platform::HostLineReader::kMaxLine)
        {
            __builtin_trap();
        }
    }
    return 0;
}
