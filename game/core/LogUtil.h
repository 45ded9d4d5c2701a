#pragma once

#include <sstream>
#include <string>
#include <string_view>

/// The game's debug log: tag, ">>>>", message, at information or error level, behind one switch.
class LogUtil
{
  public:
    template <class Msg> static void D(std::string_view tag, const Msg &msg)
    {
        if (isLog)
        {
            WriteInfo(Line(tag, msg));
        }
    }
    template <class Msg> static void Error(std::string_view tag, const Msg &msg)
    {
        if (isLog)
        {
            WriteError(Line(tag, msg));
        }
    }
    static void setLogDebug(bool log);

    static bool isLog;

  private:
    template <class Msg> static std::string Line(std::string_view tag, const Msg &msg)
    {
        std::ostringstream line;
        line << tag << ">>>>" << msg;
        return line.str();
    }
    static std::string Line(std::string_view tag, const char *msg)
    {
        std::string line(tag);
        line += ">>>>";
        if (msg != nullptr) // an absent message writes as empty text
        {
            line += msg;
        }
        return line;
    }
    static void WriteInfo(const std::string &line);
    static void WriteError(const std::string &line);
};
