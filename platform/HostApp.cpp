/*
 * Holds the single current host in a function-local slot and renders host values as text for
 * display.
 */
#include "platform/HostApp.h"

#include "engine/StaticReset.h"

#include <nlohmann/json.hpp>

namespace platform
{

namespace
{

std::unique_ptr<HostApp> &Slot()
{
    static std::unique_ptr<HostApp> host;
    // Being a static, this registers the reset once, on the first use of the slot.
    static const bool registered = engine::StaticReset::Register([] { Slot().reset(); });
    (void)registered;
    return host;
}

} // namespace

HostApp *HostApp::Current()
{
    return Slot().get();
}

void HostApp::Install(std::unique_ptr<HostApp> host)
{
    // Destroys the previous host, so pointers obtained from Current() earlier must not be used
    // afterwards.
    Slot() = std::move(host);
}

std::string ToText(const HostValue &value)
{
    struct Visitor
    {
        std::string operator()(std::monostate) const
        {
            return "null";
        }
        std::string operator()(const std::string &text) const
        {
            // Quotes and escapes the text; invalid UTF-8 is replaced, where the default handler
            // would throw.
            return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        std::string operator()(std::int32_t number) const
        {
            return std::to_string(number);
        }
        std::string operator()(bool flag) const
        {
            return flag ? "true" : "false";
        }
    };
    return std::visit(Visitor{}, value);
}

} // namespace platform
