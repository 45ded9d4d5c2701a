/*
 * Loads a label's settings from a template and turns alignment names into enum values through a
 * fixed table. Text only stores these settings; no layout or drawing happens here.
 */
#include "engine/ui/Text.h"

#include "engine/Log.h"
#include "engine/TemplateReader.h"

#include <array>
#include <utility>

namespace engine
{

namespace
{
constexpr std::array<std::pair<std::string_view, TextAlignment>, 9> kAlignments{{
    {"UpperLeft", TextAlignment::UpperLeft},
    {"UpperCenter", TextAlignment::UpperCenter},
    {"UpperRight", TextAlignment::UpperRight},
    {"MiddleLeft", TextAlignment::MiddleLeft},
    {"MiddleCenter", TextAlignment::MiddleCenter},
    {"MiddleRight", TextAlignment::MiddleRight},
    {"LowerLeft", TextAlignment::LowerLeft},
    {"LowerCenter", TextAlignment::LowerCenter},
    {"LowerRight", TextAlignment::LowerRight},
}};
} // namespace

bool ParseTextAlignment(std::string_view name, TextAlignment &out)
{
    for (const auto &[text, value] : kAlignments)
    {
        // The match is exact, including case: "MiddleCenter" is found, "middlecenter" is not.
        if (text == name)
        {
            out = value;
            return true;
        }
    }
    // The output is left untouched on failure, which lets Deserialize pass its member directly and
    // keep the old alignment.
    return false;
}

void Text::Deserialize(TemplateReader &reader)
{
    reader.Read("text", m_text);
    reader.Read("fontSize", m_fontSize);
    reader.Read("color", m_color);
    reader.Read("richText", m_richText);
    reader.Read("wrap", m_wrap);
    std::string alignment;
    reader.Read("alignment", alignment);
    // An empty name is skipped without a warning; an unknown one is logged and loading goes on.
    if (!alignment.empty() && !ParseTextAlignment(alignment, m_alignment))
    {
        Log::Warning("template " + reader.TemplatePath() + ": unknown text alignment \"" + alignment + "\"");
    }
}

} // namespace engine
