#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform
{

/// A value passed to or returned by the host application.
using HostValue = std::variant<std::monostate, std::string, std::int32_t, bool>;

/// What the host throws when it cannot answer a call (no such method, an error inside the host).
class HostError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

/// The phone's host application that the game runs inside: named instance methods of its current
/// activity and static methods of its classes. Calls are synchronous, on the main thread. The host's
/// calls into the game go through HostInbox.
class HostApp
{
  public:
    virtual ~HostApp() = default;

    /// Calls `method` on the host's current activity; throws HostError when the host cannot.
    virtual HostValue CallActivity(std::string_view method, const std::vector<HostValue> &args) = 0;
    /// Calls the static `method` of the host class `hostClass`; throws HostError when the host cannot.
    virtual void CallStatic(std::string_view hostClass, std::string_view method,
                            const std::vector<HostValue> &args) = 0;

    /// The host the game runs inside, or null when there is none (a development machine without
    /// the desktop host).
    static HostApp *Current();
    static void Install(std::unique_ptr<HostApp> host);
};

/// A host value as text for records and log lines: texts quoted, numbers in decimal.
std::string ToText(const HostValue &value);

} // namespace platform
