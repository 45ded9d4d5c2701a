#include "engine/render/PngWriter.h"

#include <SDL.h>

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine
{

namespace
{

struct PngError
{
    char message[256] = "";
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto *error = static_cast<PngError *>(png_get_error_ptr(png));
    std::snprintf(error->message, sizeof(error->message), "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/)
{
}

/// Only plain data lives in this frame: libpng reports errors by longjmp.
bool Encode(std::FILE *out, const SDL_Surface &surface, png_bytep *rows, PngError &error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (png == nullptr)
    {
        std::snprintf(error.message, sizeof(error.message), "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.w), static_cast<png_uint_32>(surface.h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fastest deflate with the one filter that pays for itself on flat UI art.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_set_bgr(png); // the rows are B, G, R, A in memory
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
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
    std::vector<png_bytep> rows(static_cast<std::size_t>(source->h));
    for (int y = 0; y < source->h; ++y)
    {
        rows[static_cast<std::size_t>(y)] =
            static_cast<png_bytep>(source->pixels) + static_cast<std::ptrdiff_t>(y) * source->pitch;
    }
    std::FILE *out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr)
    {
        error = std::strerror(errno);
        SDL_FreeSurface(converted);
        return false;
    }
    PngError pngError;
    bool ok = Encode(out, *source, rows.data(), pngError);
    ok = std::fclose(out) == 0 && ok;
    SDL_FreeSurface(converted);
    if (!ok)
    {
        error = pngError.message[0] != '\0' ? pngError.message : "write failed";
    }
    return ok;
}

} // namespace engine
