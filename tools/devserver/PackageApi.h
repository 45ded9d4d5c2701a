#pragma once

#include "Service.h"

namespace devserver
{

/// The update packages under /download/NAME: the bytes of a package registered through the admin
/// path, sent in chunks with an optional pause between them (to try a download that is cut off
/// midway), or HTTP 404 for a name that is not registered.
class PackageApi
{
  public:
    explicit PackageApi(Service &service) : m_service(service)
    {
    }

    static constexpr std::string_view kPrefix = "/download/";

    /// Nothing for a path outside /download/.
    std::optional<Reply> Handle(const Request &request);

    /// The content of a package of `size` bytes: "PK\x03\x04", then a fixed pattern.
    static std::string Bytes(std::size_t size);

  private:
    Service &m_service;
};

} // namespace devserver
