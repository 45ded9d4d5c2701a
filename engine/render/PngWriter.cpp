#include "engine/render/PngWriter.h"

#include <SDL.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace engine
{

namespace
{

// A strip shorter than this is not worth a thread of its own.
constexpr int kMinimumStripRows = 64;
constexpr unsigned kMaximumStrips = 8;

/// One band of rows, filtered and deflated on its own thread into a piece of the image's one zlib stream.
struct Strip
{
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::vector<unsigned char> deflated;
    uLong adler = 1;
    bool ok = false;
};

/// Each row as PNG stores it: a Sub filter byte, then R, G, B, A differences from the pixel to the left.
/// The surface's rows are B, G, R, A bytes.
void FilterRow(const unsigned char *bgra, int width, unsigned char *out)
{
    out[0] = 1; // Sub
    unsigned char left[4] = {0, 0, 0, 0};
    for (int x = 0; x < width; ++x, bgra += 4)
    {
        const unsigned char rgba[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
        for (int c = 0; c < 4; ++c)
        {
            out[1 + 4 * x + c] = static_cast<unsigned char>(rgba[c] - left[c]);
            left[c] = rgba[c];
        }
    }
}

/// Raw deflate of the strip's filtered rows, fed to zlib one row at a time; a strip that is not the last
/// ends on a byte boundary with a sync flush, so the strips join into one stream in order.
void DeflateStrip(const SDL_Surface &surface, Strip &strip)
{
    z_stream stream{};
    // The fastest level: screenshots are written on the way out of a run.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    {
        return;
    }
    const std::size_t rowBytes = 1 + 4 * static_cast<std::size_t>(surface.w);
    std::vector<unsigned char> filtered(rowBytes);
    std::array<unsigned char, 1 << 16> out;
    int result = Z_OK;
    for (int y = 0; y < strip.rows && result == Z_OK; ++y)
    {
        const auto *row = static_cast<const unsigned char *>(surface.pixels) +
                          static_cast<std::ptrdiff_t>(strip.firstRow + y) * surface.pitch;
        FilterRow(row, surface.w, filtered.data());
        strip.adler = adler32_z(strip.adler, filtered.data(), rowBytes);
        const bool lastRow = y + 1 == strip.rows;
        const int flush = !lastRow ? Z_NO_FLUSH : strip.last ? Z_FINISH : Z_SYNC_FLUSH;
        stream.next_in = filtered.data();
        stream.avail_in = static_cast<uInt>(rowBytes);
        do
        {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            strip.deflated.insert(strip.deflated.end(), out.data(), stream.next_out);
        } while (stream.avail_out == 0 && (result == Z_OK || result == Z_BUF_ERROR));
    }
    strip.ok = strip.last ? result == Z_STREAM_END : result == Z_OK;
    deflateEnd(&stream);
}

void PutBigEndian(std::uint32_t value, unsigned char *out)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

/// Writes one PNG chunk: length, type, `head` and `body` as its data, CRC.
bool WriteChunk(std::FILE *out, const char *type, const unsigned char *head, std::size_t headBytes,
                const unsigned char *body = nullptr, std::size_t bodyBytes = 0, const unsigned char *tail = nullptr,
                std::size_t tailBytes = 0)
{
    unsigned char prefix[8];
    PutBigEndian(static_cast<std::uint32_t>(headBytes + bodyBytes + tailBytes), prefix);
    std::memcpy(prefix + 4, type, 4);
    // crc32_z of a null buffer answers the initial value, not the running one.
    const auto add = [](uLong crc, const unsigned char *data, std::size_t n)
    { return n == 0 ? crc : crc32_z(crc, data, n); };
    const uLong crc = add(add(add(crc32_z(0, prefix + 4, 4), head, headBytes), body, bodyBytes), tail, tailBytes);
    unsigned char suffix[4];
    PutBigEndian(static_cast<std::uint32_t>(crc), suffix);
    const auto put = [out](const unsigned char *data, std::size_t n)
    { return n == 0 || std::fwrite(data, 1, n, out) == n; };
    return put(prefix, 8) && put(head, headBytes) && put(body, bodyBytes) && put(tail, tailBytes) && put(suffix, 4);
}

/// The whole file: signature, header, the image data (one chunk per strip), end.
bool Encode(std::FILE *out, const SDL_Surface &surface, std::string &error)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int byRows = std::max(1, surface.h / kMinimumStripRows);
    const int count = static_cast<int>(std::min({cores, kMaximumStrips, static_cast<unsigned>(byRows)}));
    std::vector<Strip> strips(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        Strip &strip = strips[static_cast<std::size_t>(i)];
        strip.firstRow = surface.h * i / count;
        strip.rows = surface.h * (i + 1) / count - strip.firstRow;
        strip.last = i == count - 1;
    }
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < strips.size(); ++i)
    {
        workers.emplace_back([&surface, &strip = strips[i]] { DeflateStrip(surface, strip); });
    }
    DeflateStrip(surface, strips.front());
    for (std::thread &worker : workers)
    {
        worker.join();
    }
    uLong adler = strips.front().adler;
    for (std::size_t i = 1; i < strips.size(); ++i)
    {
        const std::size_t rowBytes = 1 + 4 * static_cast<std::size_t>(surface.w);
        adler = adler32_combine(adler, strips[i].adler, static_cast<z_off_t>(rowBytes * strips[i].rows));
    }
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip &strip) { return strip.ok; }))
    {
        error = "cannot compress the image";
        return false;
    }

    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13];
    PutBigEndian(static_cast<std::uint32_t>(surface.w), header);
    PutBigEndian(static_cast<std::uint32_t>(surface.h), header + 4);
    header[8] = 8;                                    // bits per sample
    header[9] = 6;                                    // RGBA
    header[10] = 0;                                   // deflate
    header[11] = 0;                                   // adaptive filtering
    header[12] = 0;                                   // not interlaced
    const unsigned char zlibHeader[2] = {0x78, 0x01}; // deflate, 32 KiB window, fastest
    unsigned char checksum[4];
    PutBigEndian(static_cast<std::uint32_t>(adler), checksum);
    bool ok = std::fwrite(kSignature, 1, sizeof(kSignature), out) == sizeof(kSignature) &&
              WriteChunk(out, "IHDR", header, sizeof(header));
    for (std::size_t i = 0; ok && i < strips.size(); ++i)
    {
        const bool first = i == 0;
        const bool last = i + 1 == strips.size();
        ok = WriteChunk(out, "IDAT", zlibHeader, first ? sizeof(zlibHeader) : 0, strips[i].deflated.data(),
                        strips[i].deflated.size(), checksum, last ? sizeof(checksum) : 0);
    }
    ok = ok && WriteChunk(out, "IEND", nullptr, 0);
    if (!ok)
    {
        error = std::strerror(errno);
    }
    return ok;
}

} // namespace

bool PngWriter::Write(const SDL_Surface &surface, const std::filesystem::path &file, std::string &error)
{
    // ARGB8888 is B, G, R, A byte by byte on a little-endian machine, which is what the rows are read as.
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the PNG rows are taken as B, G, R, A bytes");
    SDL_Surface *converted = nullptr;
    const SDL_Surface *source = &surface;
    if (surface.format->format != SDL_PIXELFORMAT_ARGB8888)
    {
        converted = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface *>(&surface), SDL_PIXELFORMAT_ARGB8888, 0);
        if (converted == nullptr)
        {
            error = SDL_GetError();
            return false;
        }
        source = converted;
    }
    std::FILE *out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr)
    {
        error = std::strerror(errno);
        SDL_FreeSurface(converted);
        return false;
    }
    bool ok = Encode(out, *source, error);
    if (std::fclose(out) != 0 && ok)
    {
        error = std::strerror(errno);
        ok = false;
    }
    SDL_FreeSurface(converted);
    return ok;
}

} // namespace engine
