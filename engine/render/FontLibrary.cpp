#include "engine/render/FontLibrary.h"

#include "engine/Log.h"

#include <SDL_ttf.h>

#include <cstdlib>
#include <mutex>

namespace engine
{

namespace
{
constexpr const char *kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Each size opens the font file again; a label animating its size must not open hundreds.
constexpr std::size_t kMaxSizes = 48;
// Widths remembered per size: far more than the words and characters of every text of the game.
constexpr std::size_t kMaxWidths = 8192;
// FreeType's library is shared by every font: faces are opened and closed one at a time, while drawing
// with different faces may go on at once on different threads.
std::mutex g_faces;
} // namespace

std::filesystem::path FontLibrary::DefaultPath()
{
    return kDefaultFont;
}

FontLibrary::FontLibrary(std::filesystem::path path) : m_path(std::move(path))
{
    if (TTF_Init() != 0)
    {
        Log::Error(std::string("cannot start the font library: ") + TTF_GetError());
        return;
    }
    m_ttfReady = true;
}

FontLibrary::~FontLibrary()
{
    const std::lock_guard lock(g_faces);
    for (auto &[size, face] : m_fonts)
    {
        TTF_CloseFont(face.font);
    }
    if (m_ttfReady)
    {
        TTF_Quit();
    }
}

TTF_Font *FontLibrary::Get(int pixelSize)
{
    if (!m_ttfReady || m_failed || pixelSize <= 0)
    {
        return nullptr;
    }
    if (auto it = m_fonts.find(pixelSize); it != m_fonts.end())
    {
        return it->second.font;
    }
    if (m_fonts.size() >= kMaxSizes)
    {
        // Drop the size furthest from the one wanted; its labels reopen it if they come back.
        auto victim = m_fonts.begin();
        if (std::abs(std::prev(m_fonts.end())->first - pixelSize) > std::abs(victim->first - pixelSize))
        {
            victim = std::prev(m_fonts.end());
        }
        {
            const std::lock_guard lock(g_faces);
            TTF_CloseFont(victim->second.font);
        }
        m_fonts.erase(victim);
    }
    // The font may be a collection (.ttc): its first face is the regular one.
    TTF_Font *font = nullptr;
    {
        const std::lock_guard lock(g_faces);
        font = TTF_OpenFontIndex(m_path.string().c_str(), pixelSize, 0);
    }
    if (font == nullptr)
    {
        Log::Error("cannot open the font " + m_path.string() + ": " + TTF_GetError());
        m_failed = true;
        return nullptr;
    }
    m_fonts.emplace(pixelSize, Face{font, {}});
    return font;
}

int FontLibrary::Width(int pixelSize, std::string_view text)
{
    TTF_Font *font = Get(pixelSize);
    if (font == nullptr)
    {
        return 0;
    }
    Face &face = m_fonts.at(pixelSize);
    std::string key(text);
    if (auto it = face.widths.find(key); it != face.widths.end())
    {
        return it->second;
    }
    int width = 0;
    TTF_SizeUTF8(font, key.c_str(), &width, nullptr);
    if (face.widths.size() >= kMaxWidths)
    {
        face.widths.clear();
    }
    face.widths.emplace(std::move(key), width);
    return width;
}

} // namespace engine
