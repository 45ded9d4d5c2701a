#pragma once

#include "engine/Log.h"

#include <string>
#include <string_view>

/// The game's debug log: tag, ">>>>", message.
class LogUtil
{
  public:
    static void D(std::string_view tag, std::string_view msg)
    {
        engine::Log::Info(Line(tag, msg));
    }
    static void Error(std::string_view tag, std::string_view msg)
    {
        engine::Log::Error(Line(tag, msg));
    }

  private:
    static std::string Line(std::string_view tag, std::string_view msg)
    {
        std::string line(tag);
        line += ">>>>";
        line += msg;
        return line;
    }
};
