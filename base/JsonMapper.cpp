/*
 * Writes JSON trees as compact text and reads named fields into C++ variables. Dump walks the tree
 * recursively, prints floating-point numbers itself through Text and leaves the other scalars to
 * the library. The Read overloads all find their value through one lookup, which returns null for
 * a missing or null field, so the caller's variable keeps the default it was given beforehand. A
 * field of an unusable kind, or a parent that is not an object, throws Error.
 */
#include "base/JsonMapper.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace base
{

namespace
{

// Appends to one shared string while it recurses, so the nesting depth of the tree is also the
// depth of the call stack. Object fields keep their insertion order.
void DumpTo(const JsonMapper::Json &json, std::string &out)
{
    switch (json.type())
    {
    case nlohmann::json::value_t::object:
    {
        out += '{';
        bool first = true;
        for (const auto &[key, value] : json.items())
        {
            out += first ? "" : ",";
            first = false;
            // Wrapping the key as a JSON value gives it quotes and escapes; invalid UTF-8 is
            // replaced, where the library's default would throw.
            out += JsonMapper::Json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out += ':';
            DumpTo(value, out);
        }
        out += '}';
        break;
    }
    case nlohmann::json::value_t::array:
    {
        out += '[';
        bool first = true;
        for (const auto &value : json)
        {
            out += first ? "" : ",";
            first = false;
            DumpTo(value, out);
        }
        out += ']';
        break;
    }
    case nlohmann::json::value_t::number_float:
    {
        const double value = json.get<double>();
        // JSON has no infinity or NaN, so these become null. A whole value loses its fraction,
        // 100.0 being written as 100, and therefore parses back as an integer.
        out += std::isfinite(value) ? JsonMapper::Text(value) : "null";
        break;
    }
    default:
        out += json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        break;
    }
}

// Names the field and the expected kind but not the value found. It does not return, so readers
// can end with a call to it.
[[noreturn]] void Wrong(std::string_view key, const char *expected)
{
    throw JsonMapper::Error("field \"" + std::string(key) + "\" is not " + expected);
}

// The pointer leads into `object` and is good only while that object lives unchanged.
const JsonMapper::Json *Field(const JsonMapper::Json &object, std::string_view key)
{
    if (!object.is_object())
    {
        throw JsonMapper::Error("not a JSON object");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
    {
        return nullptr;
    }
    return &*it;
}

// The whole text must be used up: "12" passes, while "12a", " 12" and an empty text fail.
template <class T> bool ParseNumber(const std::string &text, T &out)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// Accepts an integer, a floating-point number without a fraction, or a decimal text, in that
// order.
template <class T> void ReadInteger(const JsonMapper::Json &object, std::string_view key, T &out)
{
    const JsonMapper::Json *field = Field(object, key);
    if (field == nullptr)
    {
        return;
    }
    if (field->is_number_integer())
    {
        // One wide type avoids comparing signed with unsigned. For a 32-bit field 3000000000 is
        // above 2147483647 and throws instead of wrapping.
        const auto wide = field->is_number_unsigned() ? static_cast<long double>(field->get<std::uint64_t>())
                                                      : static_cast<long double>(field->get<std::int64_t>());
        if (wide < static_cast<long double>(std::numeric_limits<T>::min()) ||
            wide > static_cast<long double>(std::numeric_limits<T>::max()))
        {
            Wrong(key, "a whole number in range");
        }
        out = static_cast<T>(wide);
        return;
    }
    if (field->is_number_float())
    {
        const double value = field->get<double>();
        // A number such as 5.0 is read as 5, while 5.5 differs from its truncated value and
        // throws.
        if (std::trunc(value) != value || value < static_cast<double>(std::numeric_limits<T>::min()) ||
            value > static_cast<double>(std::numeric_limits<T>::max()))
        {
            Wrong(key, "a whole number in range");
        }
        out = static_cast<T>(value);
        return;
    }
    // The text is parsed straight as T, so "3000000000" for a 32-bit field fails to parse and ends
    // in the error below.
    if (field->is_string() && ParseNumber(field->get<std::string>(), out))
    {
        return;
    }
    Wrong(key, "a whole number");
}

} // namespace

std::string JsonMapper::Dump(const Json &json)
{
    std::string out;
    DumpTo(json, out);
    return out;
}

std::string JsonMapper::Text(double value)
{
    // The shortest form of a double fits easily in 64 characters, so the result code needs no
    // test.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Needs its own overload: 0.1f prints as 0.1 here, but widened to double first it would print as
// 0.10000000149011612.
std::string JsonMapper::Text(float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Goes through text: 0.1f becomes "0.1", which is parsed as the double 0.1. Plain widening would
// keep the float's rounding error. Infinity and NaN skip the detour.
double JsonMapper::Shortest(float value)
{
    if (!std::isfinite(value))
    {
        return static_cast<double>(value);
    }
    const std::string text = Text(value);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

void JsonMapper::Read(const Json &object, std::string_view key, std::int32_t &out)
{
    ReadInteger(object, key, out);
}

void JsonMapper::Read(const Json &object, std::string_view key, std::int64_t &out)
{
    ReadInteger(object, key, out);
}

void JsonMapper::Read(const Json &object, std::string_view key, double &out)
{
    const Json *field = Field(object, key);
    if (field == nullptr)
    {
        return;
    }
    // Integers count as well, which matters because Dump writes 100.0 as 100.
    if (field->is_number())
    {
        out = field->get<double>();
        return;
    }
    if (field->is_string() && ParseNumber(field->get<std::string>(), out))
    {
        return;
    }
    Wrong(key, "a number");
}

void JsonMapper::Read(const Json &object, std::string_view key, bool &out)
{
    const Json *field = Field(object, key);
    if (field == nullptr)
    {
        return;
    }
    if (field->is_boolean())
    {
        out = field->get<bool>();
        return;
    }
    // Just these two spellings are taken; "True", "1" and the number 1 end in the error.
    if (field->is_string() && (field->get<std::string>() == "true" || field->get<std::string>() == "false"))
    {
        out = field->get<std::string>() == "true";
        return;
    }
    Wrong(key, "true or false");
}

void JsonMapper::Read(const Json &object, std::string_view key, std::string &out)
{
    const Json *field = Field(object, key);
    if (field == nullptr)
    {
        return;
    }
    if (field->is_string())
    {
        out = field->get<std::string>();
        return;
    }
    // Dump gives the field's JSON text, so 12.5 becomes "12.5" and true becomes "true".
    if (field->is_number() || field->is_boolean())
    {
        out = Dump(*field);
        return;
    }
    Wrong(key, "a text");
}

void JsonMapper::Read(const Json &object, std::string_view key, std::vector<std::string> &out)
{
    const Json *array = Array(object, key);
    if (array == nullptr)
    {
        return;
    }
    // Collected aside, so a wrong item throws with `out` still unchanged. A present but empty list
    // does replace `out` with an empty one.
    std::vector<std::string> values;
    for (const Json &item : *array)
    {
        if (!item.is_string())
        {
            Wrong(key, "a list of texts");
        }
        values.push_back(item.get<std::string>());
    }
    out = std::move(values);
}

const JsonMapper::Json *JsonMapper::Array(const Json &object, std::string_view key)
{
    const Json *field = Field(object, key);
    if (field != nullptr && !field->is_array())
    {
        Wrong(key, "a list");
    }
    return field;
}

} // namespace base
