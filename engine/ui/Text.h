#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>

namespace engine
{

enum class TextAlignment
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text label in its node's UI rectangle. With rich text on, `<color=#RRGGBB>…</color>` (or #RRGGBBAA,
/// or a plain colour name) colours a span; spans nest. Wrapping breaks lines at the rectangle's width.
class Text : public Component
{
  public:
    const std::string &GetText() const
    {
        return m_text;
    }
    void SetText(std::string text)
    {
        m_text = std::move(text);
    }
    int GetFontSize() const
    {
        return m_fontSize;
    }
    void SetFontSize(int size)
    {
        m_fontSize = size;
    }
    Color GetColor() const
    {
        return m_color;
    }
    void SetColor(Color color)
    {
        m_color = color;
    }
    TextAlignment GetAlignment() const
    {
        return m_alignment;
    }
    void SetAlignment(TextAlignment alignment)
    {
        m_alignment = alignment;
    }
    bool IsRichText() const
    {
        return m_richText;
    }
    void SetRichText(bool rich)
    {
        m_richText = rich;
    }
    bool IsWrapping() const
    {
        return m_wrap;
    }
    void SetWrapping(bool wrap)
    {
        m_wrap = wrap;
    }

    void Deserialize(TemplateReader &reader) override;

  private:
    std::string m_text;
    int m_fontSize = 28;
    Color m_color{0.1f, 0.1f, 0.1f, 1.0f};
    TextAlignment m_alignment = TextAlignment::MiddleCenter;
    bool m_richText = true;
    bool m_wrap = true;
};

/// Parses an alignment name such as "MiddleCenter"; false for an unknown name.
bool ParseTextAlignment(std::string_view name, TextAlignment &out);

} // namespace engine
