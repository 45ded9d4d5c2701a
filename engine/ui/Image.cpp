/*
 * Loads an image's look from a template and fits its node to the sprite's pixel size on request.
 * Enum fields are given as names and looked up in small constant tables, so a new enum value needs
 * a table entry before templates can use it. Bad names and malformed borders are logged, and the
 * field keeps the value it had.
 */
#include "engine/ui/Image.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateReader.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace engine
{

namespace
{
// Matches the whole name, case included, and leaves `out` untouched when nothing fits.
template <class E, std::size_t N>
bool ParseName(const std::array<std::pair<std::string_view, E>, N> &names, std::string_view text, E &out)
{
    for (const auto &[name, value] : names)
    {
        if (name == text)
        {
            out = value;
            return true;
        }
    }
    return false;
}

constexpr std::array<std::pair<std::string_view, ImageType>, 3> kTypes{{
    {"Simple", ImageType::Simple},
    {"Sliced", ImageType::Sliced},
    {"Filled", ImageType::Filled},
}};
constexpr std::array<std::pair<std::string_view, FillMethod>, 3> kFillMethods{{
    {"Horizontal", FillMethod::Horizontal},
    {"Vertical", FillMethod::Vertical},
    {"Radial360", FillMethod::Radial360},
}};
constexpr std::array<std::pair<std::string_view, FillOrigin>, 4> kFillOrigins{{
    {"Bottom", FillOrigin::Bottom},
    {"Right", FillOrigin::Right},
    {"Top", FillOrigin::Top},
    {"Left", FillOrigin::Left},
}};

// An empty text counts as not given and passes silently; only a non-empty unknown name is logged.
template <class E, std::size_t N>
void ReadName(TemplateReader &reader, std::string_view key, const std::array<std::pair<std::string_view, E>, N> &names,
              E &out)
{
    std::string text;
    reader.Read(key, text);
    if (!text.empty() && !ParseName(names, text, out))
    {
        Log::Warning("template " + reader.TemplatePath() + ": unknown " + std::string(key) + " \"" + text + "\"");
    }
}
} // namespace

// Does nothing without a sprite; a 64 × 32 sprite gives a size delta of {64, 32}.
void Image::SetNativeSize()
{
    if (m_sprite)
    {
        GetNode().SetSizeDelta({static_cast<float>(m_sprite->GetWidth()), static_cast<float>(m_sprite->GetHeight())});
    }
}

void Image::Deserialize(TemplateReader &reader)
{
    reader.ReadSprite("sprite", m_sprite);
    reader.Read("color", m_color);
    reader.Read("raycastTarget", m_raycastTarget);
    ReadName(reader, "imageType", kTypes, m_type);
    ReadName(reader, "fillMethod", kFillMethods, m_fillMethod);
    ReadName(reader, "fillOrigin", kFillOrigins, m_fillOrigin);
    // Read into a local so that SetFillAmount can clamp it: 1.5 in the template becomes 1.
    float amount = m_fillAmount;
    reader.Read("fillAmount", amount);
    SetFillAmount(amount);
    reader.Read("fillClockwise", m_fillClockwise);
    // "border": [left, bottom, right, top] in sprite pixels.
    if (reader.Has("border"))
    {
        const auto &border = reader.Json()["border"];
        // Each element is checked first, since converting a JSON string to float would throw.
        if (border.is_array() && border.size() == 4 &&
            std::all_of(border.begin(), border.end(), [](const auto &v) { return v.is_number(); }))
        {
            m_border = {border[0].get<float>(), border[1].get<float>(), border[2].get<float>(), border[3].get<float>()};
        }
        else
        {
            Log::Warning("template " + reader.TemplatePath() + ": \"border\" should be [left, bottom, right, top]");
        }
    }
    // Handled after the sprite has been read, because the size is taken from it.
    bool nativeSize = false;
    reader.Read("nativeSize", nativeSize);
    if (nativeSize)
    {
        SetNativeSize();
    }
}

} // namespace engine
