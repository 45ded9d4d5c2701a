#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace base
{

/// Maps plain records to and from JSON by field name. Writing prints every number in its shortest
/// round-trip form; reading takes missing or null fields as "leave the default" and accepts the
/// lenient forms a record mapper accepts (a number for a text field, a decimal text for a number).
class JsonMapper
{
  public:
    using Json = nlohmann::ordered_json;

    /// A field that is there but cannot become the field's type.
    class Error : public std::runtime_error
    {
      public:
        using std::runtime_error::runtime_error;
    };

    /// One line of JSON, numbers in shortest form (12.5, 100, 0.1), invalid UTF-8 replaced.
    static std::string Dump(const Json &json);
    /// `value` as the double with the same shortest decimal text, so 0.1f is written 0.1.
    static double Shortest(float value);
    /// The shortest text that reads back as `value`.
    static std::string Text(double value);
    static std::string Text(float value);

    static void Read(const Json &object, std::string_view key, std::int32_t &out);
    static void Read(const Json &object, std::string_view key, std::int64_t &out);
    static void Read(const Json &object, std::string_view key, double &out);
    static void Read(const Json &object, std::string_view key, bool &out);
    static void Read(const Json &object, std::string_view key, std::string &out);
    static void Read(const Json &object, std::string_view key, std::vector<std::string> &out);
    /// The field as an array, or null when missing or null; throws Error when it is something else.
    static const Json *Array(const Json &object, std::string_view key);
};

} // namespace base
