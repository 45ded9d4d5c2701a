#pragma once

#include "base/JsonMapper.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver
{

using Json = base::JsonMapper::Json;

/// One HTTP request as the server sees it, without the socket: what the fuzz target builds directly.
struct Request
{
    std::string method;
    /// The path without the query, starting with "/".
    std::string path;
    /// Query parameters, already percent-decoded.
    std::map<std::string, std::string, std::less<>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// The peer's address; "" for an in-process caller, which counts as loopback.
    std::string peer;

    /// The first header of that name, case-insensitive.
    std::optional<std::string> Header(std::string_view name) const;
    std::optional<std::string> Query(std::string_view name) const;
    bool FromLoopback() const;
};

struct Reply
{
    int status = 200;
    std::string contentType = "application/json;charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    /// Set: the body goes out in pieces of this many bytes, with `chunkDelayMs` between them.
    std::size_t chunkBytes = 0;
    int chunkDelayMs = 0;
    /// Seconds the transport waits before sending the reply: an answer a client gives up on.
    std::int64_t holdSeconds = 0;
};

/// What a client sent that cannot be served: becomes the envelope's code and message, and a log line.
class BadRequest : public std::runtime_error
{
  public:
    BadRequest(int code, const std::string &message) : std::runtime_error(message), m_code(code)
    {
    }
    /// A refusal whose reply still carries `data` (the server's own state).
    BadRequest(int code, const std::string &message, Json data)
        : std::runtime_error(message), m_code(code), m_data(std::move(data))
    {
    }
    int Code() const
    {
        return m_code;
    }
    const Json &Data() const
    {
        return m_data;
    }

  private:
    int m_code;
    Json m_data;
};

/// Readers of request fields that throw BadRequest(400) naming the field when it is missing or
/// has the wrong form.
namespace field
{
/// Parses a JSON text of bounded nesting; nothing when it is not JSON.
std::optional<Json> Parse(std::string_view text);
const Json &Object(const Json &parent, std::string_view key);
std::string Text(const Json &object, std::string_view key);
/// A text field that may be missing (then ""), but is a string when present.
std::string OptionalText(const Json &object, std::string_view key);
std::int64_t Integer(const Json &object, std::string_view key, std::int64_t min, std::int64_t max);
bool Boolean(const Json &object, std::string_view key);
/// A decimal integer written as text ("12").
std::int64_t IntegerText(const Json &object, std::string_view key, std::int64_t min, std::int64_t max);
/// A decimal number written as text ("12.5"), finite, within [min, max].
double NumberText(const Json &object, std::string_view key, double min, double max);
/// An amount of yuan written as text, in whole cents, within [0, 100000] yuan.
std::int64_t YuanText(const Json &object, std::string_view key);
/// Cents as yuan, for replies (written in shortest form: 12.5).
double Yuan(std::int64_t cents);
/// A number in shortest text form: 12.5, 100, 0.3.
std::string Shortest(double value);
/// True when `text` is 1 to 128 of letters, digits and "_-.:".
bool IsIdentifier(std::string_view text);
} // namespace field

} // namespace devserver
