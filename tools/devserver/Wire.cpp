#include "Wire.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace devserver
{

std::optional<std::string> Request::Header(std::string_view name) const
{
    for (const auto &[key, value] : headers)
    {
        // Sizes are compared first because a string_view need not end in a zero; strncasecmp then
        // compares exactly that many bytes.
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
        {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Request::Query(std::string_view name) const
{
    if (auto it = query.find(name); it != query.end())
    {
        return it->second;
    }
    return std::nullopt;
}

bool Request::FromLoopback() const
{
    // Judges the address text alone. "::ffff:127." is how an IPv4 loopback peer appears on an IPv6
    // socket that also takes IPv4.
    return peer.empty() || peer == "::1" || peer.starts_with("127.") || peer.starts_with("::ffff:127.");
}

namespace field
{

namespace
{

constexpr int kMaxDepth = 32;

[[noreturn]] void Bad(std::string_view key, std::string_view expected)
{
    throw BadRequest(400, "field \"" + std::string(key) + "\" must be " + std::string(expected));
}

// The returned reference points into `object` and lives only as long as it does. `expected` serves
// just the absent key; the caller still checks the type.
const Json &Member(const Json &object, std::string_view key, std::string_view expected)
{
    if (!object.is_object())
    {
        throw BadRequest(400, "body must be a JSON object");
    }
    const auto it = object.find(key);
    if (it == object.end())
    {
        Bad(key, expected);
    }
    return *it;
}

bool DepthWithin(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and the brackets in it stay uncounted.
            if (c == '\\')
            {
                ++i;
            }
            else if (c == '"')
            {
                inString = false;
            }
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
            {
                return false;
            }
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> Parse(std::string_view text)
{
    // Runs before the parser, so text with a 33rd open level is refused before any value is built.
    if (!DepthWithin(text, kMaxDepth))
    {
        return std::nullopt;
    }
    // With exceptions turned off, the parser returns a discarded value for bad text.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
    {
        return std::nullopt;
    }
    return json;
}

const Json &Object(const Json &parent, std::string_view key)
{
    const Json &value = Member(parent, key, "an object");
    if (!value.is_object())
    {
        Bad(key, "an object");
    }
    return value;
}

std::string Text(const Json &object, std::string_view key)
{
    const Json &value = Member(object, key, "a string");
    if (!value.is_string())
    {
        Bad(key, "a string");
    }
    return value.get<std::string>();
}

std::string OptionalText(const Json &object, std::string_view key)
{
    // A key that is present with null still goes to Text, which throws.
    if (!object.is_object() || !object.contains(key))
    {
        return {};
    }
    return Text(object, key);
}

std::int64_t Integer(const Json &object, std::string_view key, std::int64_t min, std::int64_t max)
{
    const Json &value = Member(object, key, "an integer");
    const std::string range = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
    if (value.is_number_unsigned())
    {
        const auto n = value.get<std::uint64_t>();
        // The test against max comes first, so for a max of zero or more the cast to signed cannot
        // wrap.
        if (n > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(n) < min)
        {
            Bad(key, range);
        }
        return static_cast<std::int64_t>(n);
    }
    if (!value.is_number_integer())
    {
        Bad(key, range);
    }
    const auto n = value.get<std::int64_t>();
    if (n < min || n > max)
    {
        Bad(key, range);
    }
    return n;
}

bool Boolean(const Json &object, std::string_view key)
{
    const Json &value = Member(object, key, "true or false");
    if (!value.is_boolean())
    {
        Bad(key, "true or false");
    }
    return value.get<bool>();
}

std::int64_t IntegerText(const Json &object, std::string_view key, std::int64_t min, std::int64_t max)
{
    const std::string text = Text(object, key);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so "12x" fails the end test; a number
    // too big for 64 bits sets ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < min || n > max)
    {
        Bad(key, "a decimal integer text from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return n;
}

double NumberText(const Json &object, std::string_view key, double min, double max)
{
    const std::string text = Text(object, key);
    double n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, std::chars_format::fixed);
    // The fixed format leaves the "e3" of "1e3" unread, which fails the end test. NaN compares
    // false with both bounds, so it needs the isfinite test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(n) || n < min ||
        n > max)
    {
        Bad(key, "a decimal number text from " + Shortest(min) + " to " + Shortest(max));
    }
    return n;
}

std::int64_t YuanText(const Json &object, std::string_view key)
{
    // Rounds rather than truncates: "0.29" times 100 is 28.999999999999996 as a double and must
    // become 29 cents.
    return std::llround(NumberText(object, key, 0, 100000) * 100);
}

double Yuan(std::int64_t cents)
{
    return static_cast<double>(cents) / 100.0;
}

std::string Shortest(double value)
{
    return base::JsonMapper::Text(value);
}

bool IsIdentifier(std::string_view text)
{
    return !text.empty() && text.size() <= 128 &&
           std::all_of(text.begin(), text.end(),
                       [](char c)
                       {
                           // The ranges are spelled out so that the result does not depend on the
                           // locale.
                           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  c == '_' || c == '-' || c == '.' || c == ':';
                       });
}

} // namespace field

} // namespace devserver
