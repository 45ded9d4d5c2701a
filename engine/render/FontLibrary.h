#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace engine
{

/// The text font at every pixel size in use. One font covers Latin and Chinese text.
class FontLibrary
{
  public:
    /// Where the font is looked for unless told otherwise: Debian's fonts-wqy-microhei.
    static std::filesystem::path DefaultPath();

    explicit FontLibrary(std::filesystem::path path = DefaultPath());
    ~FontLibrary();
    FontLibrary(const FontLibrary &) = delete;
    FontLibrary &operator=(const FontLibrary &) = delete;

    /// The font at `pixelSize`, opened on first use; null when the font file cannot be opened
    /// (warned about once), so text is left out rather than failing the frame.
    TTF_Font *Get(int pixelSize);
    /// The width in pixels of `text` at `pixelSize`, as TTF_SizeUTF8 gives it; remembered, since laying
    /// text out measures every word and every Chinese character, and the same ones come back.
    int Width(int pixelSize, std::string_view text);
    const std::filesystem::path &GetPath() const
    {
        return m_path;
    }

  private:
    std::filesystem::path m_path;
    bool m_ttfReady = false;
    bool m_failed = false;
    struct Face
    {
        TTF_Font *font = nullptr;
        std::unordered_map<std::string, int> widths;
    };
    std::map<int, Face> m_fonts;
};

} // namespace engine
