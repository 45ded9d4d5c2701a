/*
 * Plays the phone's host application on a desktop. CallActivity answers "getNativeValue" directly
 * from a map filled once at construction; its other calls, and those to CallStatic, go through
 * Record, which masks the arguments and writes the call both to the JSON lines file and to the
 * log. An answer that a phone would give later, such as the sign-in code, is posted to the
 * HostInbox instead of being returned.
 */
#include "platform/desktop/DesktopHost.h"

#include "base/Settings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/HostInbox.h"

namespace platform
{

DesktopHost::DesktopHost(const base::Settings &settings, const std::filesystem::path &dataDir)
    : m_secrets(settings.SecretValues()), m_wxCode(settings.GetOr("host.wx_code")), m_lines(dataDir / "host.jsonl")
{
    // A key the settings lack gets no entry, and CallActivity later answers it with empty text.
    for (const char *key : kNativeKeys)
    {
        if (auto value = settings.Get(std::string("host.") + key))
        {
            m_native[key] = *value;
        }
    }
}

// Compares the whole text with each secret and returns a masked copy, so the caller's arguments
// stay as they were.
HostValue DesktopHost::Masked(const HostValue &value) const
{
    if (const auto *text = std::get_if<std::string>(&value))
    {
        for (const std::string &secret : m_secrets)
        {
            if (*text == secret)
            {
                return std::string("***");
            }
        }
    }
    return value;
}

void DesktopHost::Record(const char *call, std::string_view hostClass, std::string_view method,
                         const std::vector<HostValue> &args)
{
    nlohmann::ordered_json record;
    record["call"] = call;
    // Activity calls pass an empty class: their record has no "class" field and their log line no
    // "Class." prefix, as in "host: isTaoBao()".
    if (!hostClass.empty())
    {
        record["class"] = hostClass;
    }
    record["method"] = method;
    record["args"] = nlohmann::ordered_json::array();
    std::string line = "host: ";
    line += hostClass.empty() ? "" : std::string(hostClass) + ".";
    line += std::string(method) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const HostValue value = Masked(args[i]);
        std::visit(
            [&record](const auto &v)
            {
                // An empty HostValue has no JSON form of its own, so it is stored as null and
                // keeps its position in "args".
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                {
                    record["args"].push_back(nullptr);
                }
                else
                {
                    record["args"].push_back(v);
                }
            },
            value);
        line += (i == 0 ? "" : ", ") + ToText(value);
    }
    line += ")";
    m_lines.Append(std::move(record));
    engine::Log::Info(line);
}

HostValue DesktopHost::CallActivity(std::string_view method, const std::vector<HostValue> &args)
{
    if (method == "getNativeValue")
    {
        const auto *key = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
        if (key == nullptr)
        {
            throw HostError("getNativeValue takes one text argument");
        }
        auto it = m_native.find(*key);
        return it != m_native.end() ? it->second : std::string();
    }
    Record("activity", {}, method, args);
    // The call is already recorded here, so a sign-in without a code still shows in the file.
    if (method == "loginWx" && !m_wxCode.empty() && engine::Engine::Exists())
    {
        // As a phone's host does: the answer comes later, as a call into the game.
        engine::Engine::Get().GetService<HostInbox>().Post({"OtherHttpClient", "getToken", m_wxCode});
    }
    // Questions the desktop cannot answer get the answer of a host where nothing has happened yet.
    if (method == "isTaoBao" || method == "isAliRead")
    {
        return false;
    }
    return std::monostate{};
}

void DesktopHost::CallStatic(std::string_view hostClass, std::string_view method, const std::vector<HostValue> &args)
{
    Record("static", hostClass, method, args);
}

} // namespace platform
