#pragma once

#include "Service.h"

namespace devserver
{

/// The game's legal and support pages under /pages/NAME.html (privacy, agreement and support, and their
/// "-vivo" variants): short HTML texts of the reference server's own, so that the links of the example
/// settings open a page. HTTP 404 for any other name under /pages/.
class PageApi
{
  public:
    static constexpr std::string_view kPrefix = "/pages/";

    /// Nothing for a path outside /pages/.
    static std::optional<Reply> Handle(const Request &request);
};

} // namespace devserver
