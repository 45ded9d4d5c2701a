/*
 * Serves registered update packages with generated content, so no package file is needed on disk.
 * Handle copies the chunk size and pause into the Reply, leaving the pacing to whoever sends it.
 */
#include "PackageApi.h"

namespace devserver
{

std::optional<Reply> PackageApi::Handle(const Request &request)
{
    if (!request.path.starts_with(kPrefix))
    {
        return std::nullopt;
    }
    const std::string name = request.path.substr(kPrefix.size());
    // Any method but GET is treated like an unknown name and gets the 404.
    const auto package = request.method == "GET" ? m_service.FindPackage(name) : std::nullopt;
    Reply reply;
    if (!package)
    {
        m_service.Log("404 " + request.method + " " + request.path);
        reply.status = 404;
        reply.contentType = "text/plain;charset=utf-8";
        reply.body = "no such package";
        return reply;
    }
    reply.contentType = "application/vnd.android.package-archive";
    reply.body = Bytes(package->bytes);
    reply.chunkBytes = package->chunkBytes;
    reply.chunkDelayMs = package->chunkDelayMs;
    return reply;
}

std::string PackageApi::Bytes(std::size_t size)
{
    static constexpr char kMagic[] = {'P', 'K', '\x03', '\x04'};
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
    {
        // Byte 4 is 4 * 31 + 7 = 131, and byte 9 is 286 & 0xFF = 30. Sizes below 4 cut the magic
        // short.
        bytes[i] = i < sizeof kMagic ? kMagic[i] : static_cast<char>((i * 31 + 7) & 0xFF);
    }
    return bytes;
}

} // namespace devserver
