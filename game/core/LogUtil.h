#pragma once

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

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
    // Built by appending: a stream for every line cost more than the rest of the line's way to the log.
    template <class Msg> static std::string Line(std::string_view tag, const Msg &msg)
    {
        std::string line(tag);
        line += ">>>>";
        if constexpr (std::is_same_v<Msg, bool>)
        {
            line += msg ? '1' : '0'; // as a stream writes it
        }
        else if constexpr (std::is_integral_v<Msg> && !std::is_same_v<Msg, char> && !std::is_same_v<Msg, signed char> &&
                           !std::is_same_v<Msg, unsigned char>)
        {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, msg).ptr;
            line.append(digits, end);
        }
        else if constexpr (std::is_convertible_v<const Msg &, std::string_view>)
        {
            line += std::string_view(msg);
        }
        else
        {
            std::ostringstream text;
            text << msg;
            line += text.str();
        }
        return line;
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
