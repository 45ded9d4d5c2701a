/*
 * Loads PNG files in two steps: LoadFile reads just the header for the size, and the pixels are
 * decoded when GetSurface first needs them or when DecodeAll prepares a batch on several threads.
 * Both ways end in Decode, which runs under m_decoding and at most once per sprite, whether it
 * succeeds or not. A failure is kept as text in m_decodeError until GetSurface logs it. ReadRgba
 * does the libpng work and writes straight into the surface's rows.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"

#include <SDL.h>

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace engine
{

namespace
{

// Past these the header is refused before anything is decoded: the game's largest art is under
// 1000 pixels a side, and one image must not take more than the whole asset budget (64 MiB).
constexpr std::uint32_t kMaxSide = 8192;
// At 4 bytes a pixel this is exactly 64 MiB. An image of 8192 x 2048 just fits, while 8192 x 2049
// is refused although both sides are allowed.
constexpr std::uint64_t kMaxPixels = std::uint64_t{4096} * 4096;

// PNG stores its numbers high byte first: 00 00 01 00 gives 256. Each byte is widened before its
// shift, because a shift by 24 could overflow a signed int.
std::uint32_t BigEndian32(const unsigned char *bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// Decoding threads for a frame that shows many new sprites at once.
constexpr std::size_t kMaxDecodeThreads = 8;

// A fixed array rather than a string, so the text can be written just before a longjmp without
// allocating.
struct PngReadError
{
    char message[256] = "";
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// ReadRgba. A message longer than 255 characters is cut.
void OnPngError(png_structp png, png_const_charp message)
{
    auto *error = static_cast<PngReadError *>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof(error->message), "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/)
{
}

/// Reads the PNG in `in` as 8-bit R, G, B, A into `rows`: palettes and grey expanded, a transparent
/// colour made alpha, 16-bit samples cut to their high byte, no gamma applied. Only plain data lives in
/// this frame: libpng reports errors by longjmp.
bool ReadRgba(std::FILE *in, png_uint_32 width, png_uint_32 height, png_bytep *rows, PngReadError &error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (png == nullptr)
    {
        std::snprintf(error.message, sizeof(error.message), "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below lands here with a nonzero value, and this branch frees
    // both structs. The message is already in `error` by then.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    const int colour = png_get_color_type(png, info);
    // The rows were sized from the header LoadFile read earlier. If the file has changed since,
    // libpng would write past them.
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height)
    {
        std::snprintf(error.message, sizeof(error.message), "its pixels do not match its header");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_strip_16(png);
    png_set_packing(png);
    // Turns palette entries into RGB, widens grey below 8 bits and makes a tRNS colour into alpha.
    png_set_expand(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(png);
    }
    // Applies to images that still have no alpha channel, giving them opaque pixels; existing
    // alpha is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Must come before png_read_update_info; png_read_image then runs all the passes of an
    // interlaced file.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Last check before writing: a row 100 pixels wide must take exactly 400 bytes.
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4)
    {
        std::snprintf(error.message, sizeof(error.message), "not convertible to 8-bit RGBA");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_image(png, rows);
    // Reads on to the end chunk, so an error after the pixels still fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

Sprite::Sprite(std::string path, std::filesystem::path file, int width, int height)
    : Asset(std::move(path)), m_file(std::move(file)), m_width(width), m_height(height)
{
}

Sprite::~Sprite()
{
    SDL_FreeSurface(m_surface);
}

SDL_Surface *Sprite::GetSurface() const
{
    const std::lock_guard lock(m_decoding);
    if (!m_decodeTried)
    {
        Decode();
    }
    // The error may come from an earlier DecodeAhead, which stores it without logging; the first
    // GetSurface afterwards reports it. Later calls return null silently.
    if (m_surface == nullptr && !m_decodeError.empty())
    {
        Log::Warning("cannot decode " + m_file.string() + ": " + m_decodeError);
        m_decodeError.clear(); // said once
    }
    return m_surface;
}

void Sprite::DecodeAhead() const
{
    const std::lock_guard lock(m_decoding);
    if (!m_decodeTried)
    {
        Decode();
    }
}

bool Sprite::IsDecoded() const
{
    const std::lock_guard lock(m_decoding);
    return m_surface != nullptr;
}

bool Sprite::DecodeTried() const
{
    const std::lock_guard lock(m_decoding);
    return m_decodeTried;
}

void Sprite::DecodeAll(std::span<const Sprite *const> sprites)
{
    std::vector<const Sprite *> waiting;
    for (const Sprite *sprite : sprites)
    {
        // Duplicates are dropped because a second worker on the same sprite would only wait for
        // its lock.
        if (sprite != nullptr && !sprite->DecodeTried() &&
            std::find(waiting.begin(), waiting.end(), sprite) == waiting.end())
        {
            waiting.push_back(sprite);
        }
    }
    if (waiting.size() < 2)
    {
        return; // the first GetSurface decodes a lone one
    }
    // hardware_concurrency may answer 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>({waiting.size(), cores, kMaxDecodeThreads});
    std::atomic<std::size_t> next = 0;
    const auto work = [&]
    {
        // The atomic increment gives each index to one worker, so a slow image does not hold up
        // the rest.
        for (std::size_t i = next++; i < waiting.size(); i = next++)
        {
            waiting[i]->DecodeAhead();
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is a worker too: 5 sprites on 4 cores make 3 threads
    // plus the caller.
    for (std::size_t i = 1; i < workers; ++i)
    {
        threads.emplace_back(work);
    }
    work();
    // The threads use `waiting` and `next` by reference, so they must finish before this frame
    // goes.
    for (std::thread &thread : threads)
    {
        thread.join();
    }
}

void Sprite::Decode() const
{
    // Set before anything can fail, so that each early return below counts as the one try. The
    // caller holds m_decoding.
    m_decodeTried = true;
    std::FILE *in = std::fopen(m_file.string().c_str(), "rb");
    if (in == nullptr)
    {
        m_decodeError = std::strerror(errno);
        return;
    }
    // RGBA32 means the bytes R, G, B, A in memory on either endianness, which is the order
    // ReadRgba writes.
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
    {
        m_decodeError = SDL_GetError();
        std::fclose(in);
        return;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y)
    {
        // Steps by pitch, not by width * 4, since SDL may pad its rows.
        rows[static_cast<std::size_t>(y)] =
            static_cast<png_bytep>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    }
    PngReadError error;
    const bool ok =
        ReadRgba(in, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), rows.data(), error);
    std::fclose(in);
    if (!ok)
    {
        m_decodeError = error.message[0] != '\0' ? error.message : "unreadable";
        SDL_FreeSurface(surface);
        return;
    }
    // Stored only after a full decode, so a partly filled surface is never handed out. Totals
    // summed earlier are now out of date, hence the MemoryChanged call after it.
    m_surface = surface;
    MemoryChanged();
}

std::size_t Sprite::GetMemoryBytes() const
{
    const std::size_t header = sizeof(Sprite) + GetPath().size() + m_file.native().size();
    const std::lock_guard lock(m_decoding);
    // Before decoding only the object and its path texts count; afterwards a surface with a pitch
    // of 400 and 50 rows adds 20,000 bytes.
    return m_surface != nullptr ? header + static_cast<std::size_t>(m_surface->pitch) * m_surface->h : header;
}

std::span<const char *const> Sprite::Extensions()
{
    static const char *const extensions[] = {".png"};
    return extensions;
}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    // The signature, then the IHDR chunk (length 13, type, width, height): all that a size needs.
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 8 bytes of signature, then 4 each for length, type, width and height, which puts them at
    // offsets 8, 12, 16 and 20.
    std::array<unsigned char, 24> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than 24 bytes sets the stream's fail state, so `!in` refuses it before the
    // bytes are compared.
    if (!in || std::memcmp(head.data(), kSignature, sizeof(kSignature)) != 0 || BigEndian32(&head[8]) != 13 ||
        std::memcmp(&head[12], "IHDR", 4) != 0)
    {
        Log::Warning("cannot decode " + file.string() + ": not a PNG image");
        return nullptr;
    }
    const std::uint32_t width = BigEndian32(&head[16]);
    const std::uint32_t height = BigEndian32(&head[20]);
    // The product is taken in 64 bits, and the side limit also keeps the later casts to int in
    // range.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        std::uint64_t{width} * height > kMaxPixels)
    {
        Log::Warning("cannot decode " + file.string() + ": an image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
        return nullptr;
    }
    // Damaged pixel data goes unnoticed here: such a file still loads as a sprite, and its
    // GetSurface returns null.
    return std::make_shared<Sprite>(path, file, static_cast<int>(width), static_cast<int>(height));
}

} // namespace engine
