#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace engine
{

/// Writes surfaces as 8-bit RGBA PNG files, tuned for speed over size: screenshots are written on the
/// way out of a run. Bands of rows are filtered and deflated at the fastest level on threads of their
/// own, and joined into the file's one compressed stream.
class PngWriter
{
  public:
    /// False with the reason in `error` when the file cannot be written.
    static bool Write(const SDL_Surface &surface, const std::filesystem::path &file, std::string &error);
};

} // namespace engine
