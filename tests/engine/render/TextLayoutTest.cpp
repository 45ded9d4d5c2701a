/*
 * Checks the two stages that turn marked-up text into drawable lines. ParseRichText splits a
 * string into coloured runs, and LayoutText breaks runs into lines of positioned pieces, measuring
 * text through a function the caller passes in. A fixed-width measure replaces a real font here,
 * so expected breaks and offsets can be counted by hand.
 */
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::Color;
using engine::TextRun;

constexpr Color kBase{0.1f, 0.1f, 0.1f, 1.0f};
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
// The last two digits of #0000FF80 are the alpha: 0x80 is 128, so 128 / 255.
constexpr Color kHalfBlue{0.0f, 0.0f, 1.0f, 128.0f / 255.0f};

TEST(TextLayoutTest, ParsesColourTags)
{
    struct Case
    {
        const char *text;
        // When false, tags are not interpreted and the whole text comes back as one run.
        bool rich;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"plain", true, {{"plain", kBase}}},
        {"a <color=#FF0000>red</color> b", true, {{"a ", kBase}, {"red", kRed}, {" b", kBase}}},
        {"<color=#FF0000>r<color=#0000FF80>b</color>r</color>", true, {{"r", kRed}, {"b", kHalfBlue}, {"r", kRed}}},
        {"<color=red>x</color>", true, {{"x", kRed}}},
        // Unknown tags and stray closers stay visible; an unclosed span runs to the end.
        {"<b>bold</b>", true, {{"<b>bold</b>", kBase}}},
        {"x</color>y", true, {{"x</color>y", kBase}}},
        {"<color=#XYZ>bad</color>", true, {{"<color=#XYZ>bad</color>", kBase}}},
        {"<color=#FF0000>open", true, {{"open", kRed}}},
        {"<color=#FF0000>off</color>", false, {{"<color=#FF0000>off</color>", kBase}}},
        {"提现 <color=#FF0000>100.00元</color>", true, {{"提现 ", kBase}, {"100.00元", kRed}}},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(engine::ParseRichText(c.text, kBase, c.rich), c.runs) << c.text;
    }
}

// Every character (code point) is 10 pixels wide.
int Measure(std::string_view text)
{
    int points = 0;
    for (unsigned char c : text)
    {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the three bytes
        // of "开" make one point, 10 pixels.
        points += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return points * 10;
}

std::vector<std::string> Lines(const std::string &text, int wrap)
{
    std::vector<std::string> out;
    // A wrap of 0 means no width limit: only "\n" breaks the line.
    for (const auto &line : engine::LayoutText({{text, kBase}}, wrap, Measure))
    {
        std::string joined;
        for (const auto &piece : line.pieces)
        {
            joined += piece.text;
        }
        out.push_back(joined);
    }
    return out;
}

TEST(TextLayoutTest, WrapsAtWordsAndBetweenChineseCharacters)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(Lines("hello world", 0), L{"hello world"});
    // "hello " takes 60 pixels and "world" 50 more, past the limit of 80.
    EXPECT_EQ(Lines("hello world", 80), (L{"hello ", "world"}));
    EXPECT_EQ(Lines("a\nb", 0), (L{"a", "b"}));
    EXPECT_EQ(Lines("开始游戏开始", 40), (L{"开始游戏", "开始"}));
    // "提现 " is 30 wide and "100.00" 60, so the number moves down whole and fills its line; "元" may
    // break away from it.
    EXPECT_EQ(Lines("提现 100.00元", 60), (L{"提现 ", "100.00", "元"}));
    // A word wider than the line is cut wherever the width runs out, here after four characters.
    EXPECT_EQ(Lines("abcdefghij", 40), (L{"abcd", "efgh", "ij"}));
    // Spaces after an explicit break stay; after a wrap they are dropped.
    EXPECT_EQ(Lines("ab\n  cd", 0), (L{"ab", "  cd"}));
    // Spaces may run past the edge (they draw nothing); the next word wraps.
    EXPECT_EQ(Lines("abcd   ef", 40), (L{"abcd   ", "ef"}));
}

TEST(TextLayoutTest, TrailingSpacesDoNotWidenALineAndPiecesKeepTheirOffsets)
{
    const auto lines = engine::LayoutText({{"ab ", kBase}, {"cd", kRed}, {" ef", kBase}}, 50, Measure);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].width, 50);
    // The pieces are "ab ", "cd" and the space before "ef". That space ends at 60 but is not
    // counted, so the width stays 50.
    ASSERT_EQ(lines[0].pieces.size(), 3u);
    EXPECT_EQ(lines[0].pieces[1].text, "cd");
    // "ab " before it is three characters wide, its space included.
    EXPECT_EQ(lines[0].pieces[1].x, 30);
    EXPECT_EQ(lines[0].pieces[1].color, kRed);
    EXPECT_EQ(lines[1].pieces[0].text, "ef");
    EXPECT_EQ(lines[1].width, 20);
}

} // namespace
