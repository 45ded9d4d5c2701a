/*
 * Holds the switch and passes finished lines to the engine log; the header's templates test isLog
 * before building a line, so the writers here do not.
 */
#include "core/LogUtil.h"

#include "engine/Log.h"
#include "engine/StaticReset.h"

bool LogUtil::isLog = true;

namespace
{
[[maybe_unused]] const bool s_registered = engine::StaticReset::Register([] { LogUtil::isLog = true; });
}

void LogUtil::setLogDebug(bool log)
{
    isLog = log;
}

void LogUtil::WriteInfo(const std::string &line)
{
    engine::Log::Info(line);
}

void LogUtil::WriteError(const std::string &line)
{
    engine::Log::Error(line);
}
