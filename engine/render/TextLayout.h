#pragma once

#include "engine/Math.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// A stretch of text in one colour.
struct TextRun
{
    std::string text;
    Color color;

    bool operator==(const TextRun &) const = default;
};

/// One laid-out line: its pieces, each at an x offset in pixels from the line's start.
struct TextLine
{
    struct Piece
    {
        std::string text;
        Color color;
        int x = 0;
    };
    std::vector<Piece> pieces;
    int width = 0;
};

/// Splits `text` into coloured runs. With `rich`, `<color=#RRGGBB>`, `<color=#RRGGBBAA>` and a few
/// colour names open a span closed by `</color>`; spans nest. A tag that is not understood, or a
/// stray `</color>`, stays in the text as written, so a typo shows on screen rather than eating text.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, bool rich);

/// Measures the width in pixels of a piece of text in the label's font.
using TextMeasure = std::function<int(std::string_view)>;

/// Breaks runs into lines at "\n" and, when `wrapWidth` > 0, where the next word would pass it.
/// Words break at spaces; CJK characters break anywhere; a word wider than the whole line breaks
/// between characters. Spaces at the end of a wrapped line do not count towards its width.
std::vector<TextLine> LayoutText(const std::vector<TextRun> &runs, int wrapWidth, const TextMeasure &measure);

} // namespace engine
