/*
 * Looks up every server constant in the current settings on each call, through the one helper
 * Setting, so no value is cached here between calls.
 */
#include "net/HttpConstant.h"

#include "base/Settings.h"

namespace
{
std::string Setting(const char *path)
{
    return base::Settings::Current().GetOr(path);
}
} // namespace

std::string HttpConstant::DEBUG_URL()
{
    return Setting("server.debug_url");
}

std::string HttpConstant::RELEASE_URL()
{
    return Setting("server.release_url");
}

std::string HttpConstant::BASE_KEY()
{
    return Setting("server.base_key");
}

std::string HttpConstant::APPLICATION_ID()
{
    return Setting("server.application_id");
}

std::string HttpConstant::OPPO_URL()
{
    return Setting("server.oppo_url");
}
