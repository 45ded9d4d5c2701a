/*
 * Starts from the engine's default limits and overwrites those for which the settings hold a
 * usable number.
 */
#include "platform/WebSettings.h"

#include "base/Settings.h"

#include <charconv>
#include <string>

namespace platform
{

engine::WebLimits WebSettings::Limits(const base::Settings &settings)
{
    engine::WebLimits limits;
    // Parses into a copy of the field's own type and accepts it only when the whole text was used,
    // so "30s" keeps the default instead of becoming 30.
    auto read = [&settings](std::string_view path, auto &out)
    {
        const std::string text = settings.GetOr(path);
        auto value = out;
        const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && rest == text.data() + text.size())
        {
            out = value; // a count too large for the machine keeps the default
        }
    };
    read("web.timeout_seconds", limits.timeoutSeconds);
    read("web.max_reply_bytes", limits.maxReplyBytes);
    read("web.max_download_bytes", limits.maxDownloadBytes);
    read("web.stall_seconds", limits.stallSeconds);
    limits.caFile = settings.GetOr("web.ca_file");
    return limits;
}

} // namespace platform
