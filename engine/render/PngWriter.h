#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace engine
{

/// Writes surfaces as 8-bit RGBA PNG files, tuned for speed over size: screenshots are written on the
/// way out of a run, and deflate's fastest level is several times faster than its default.
class PngWriter
{
  public:
    /// False with the reason in `error` when the file cannot be written.
    static bool Write(const SDL_Surface &surface, const std::filesystem::path &file, std::string &error);
};

} // namespace engine
