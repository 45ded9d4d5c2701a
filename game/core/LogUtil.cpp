/*
 * Holds the log switch and hands finished lines to the engine's log without testing it.
 */
#include "core/LogUtil.h"

#include "engine/Log.h"

bool LogUtil::isLog = true;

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
