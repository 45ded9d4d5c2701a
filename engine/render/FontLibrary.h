#pragma once

#include <filesystem>
#include <map>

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
    const std::filesystem::path &GetPath() const
    {
        return m_path;
    }

  private:
    std::filesystem::path m_path;
    bool m_ttfReady = false;
    bool m_failed = false;
    std::map<int, TTF_Font *> m_fonts;
};

} // namespace engine
