/*
 * Turns marked-up text into positioned, coloured lines in two stages. ParseRichText keeps a stack
 * of colours and cuts the text into runs wherever a colour tag is understood. LayoutText has
 * SplitAtoms cut those runs into words, spaces and newlines, measures them with the caller's
 * function, and feeds them to a LineBuilder that is finished at each newline or wrap. Text is
 * handled as UTF-8 bytes, stepped by whole sequences so that a break does not split a valid
 * character.
 */
#include "engine/render/TextLayout.h"

#include "engine/TemplateReader.h"

#include <array>
#include <utility>

namespace engine
{

namespace
{
constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";

constexpr std::array<std::pair<std::string_view, Color>, 9> kNamedColors{{
    {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
    {"green", {0.0f, 0.5f, 0.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
    {"yellow", {1.0f, 0.92f, 0.016f, 1.0f}},
    {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
    {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
    {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
}};

// Accepts a value bare or in matching quotes, so red, 'red' and "red" are the same. Names must
// match the table exactly, including case; a false result makes ParseRichText leave the tag in the
// text.
bool ParseTagColor(std::string_view value, Color &out)
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value.front() == '#')
    {
        return ParseHexColor(value, out);
    }
    for (const auto &[name, color] : kNamedColors)
    {
        if (name == value)
        {
            out = color;
            return true;
        }
    }
    return false;
}

// Drops empty text and joins neighbours of equal colour, so an empty span between two plain
// stretches still yields a single run.
void Append(std::vector<TextRun> &runs, std::string_view text, Color color)
{
    if (text.empty())
    {
        return;
    }
    if (!runs.empty() && runs.back().color == color)
    {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), color});
}

// Length in bytes of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
    {
        return 4;
    }
    if (lead >= 0xE0)
    {
        // Bytes from 0xF8 up also reach this test and count as single stray bytes.
        return lead < 0xF0 ? 3 : 1;
    }
    if (lead >= 0xC0)
    {
        return 2;
    }
    return 1;
}

// Joins the payload bits of a sequence without checking the continuation bytes. For E4 B8 AD the
// parts are 0x4000, 0xE00 and 0x2D, giving U+4E2D. The caller must keep at + length within the
// text.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t length)
{
    // The step through unsigned char matters where char is signed: 0xE4 would otherwise turn into
    // a huge value.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
    switch (length)
    {
    case 2:
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
        return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default:
        return byte(0);
    }
}

// Scripts written without spaces between words: a line may break before any of their characters.
bool BreaksAnywhere(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

enum class AtomKind
{
    Word,
    Space,
    Newline,
};

// The text is a view into a run's string, so the runs must outlive the atoms and stay unchanged.
struct Atom
{
    std::string_view text;
    AtomKind kind;
    Color color;
};

// Gives "go 中a" as the words "go", "中" and "a", with a space atom after "go". Each run is split on
// its own, so a word that changes colour midway becomes two atoms.
std::vector<Atom> SplitAtoms(const std::vector<TextRun> &runs)
{
    std::vector<Atom> atoms;
    for (const TextRun &run : runs)
    {
        const std::string_view text = run.text;
        std::size_t start = 0;
        std::size_t i = 0;
        // Emits the pending word, if there is one, and moves the start of the next.
        auto flush = [&](std::size_t end, AtomKind kind)
        {
            if (end > start)
            {
                atoms.push_back({text.substr(start, end - start), kind, run.color});
            }
            start = end;
        };
        while (i < text.size())
        {
            const char c = text[i];
            // Clamped so that a sequence cut off at the end of the text is not read past it.
            const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(c)), text.size() - i);
            if (c == '\n')
            {
                flush(i, AtomKind::Word);
                atoms.push_back({text.substr(i, 1), AtomKind::Newline, run.color});
                start = i + 1;
            }
            else if (c == ' ' || c == '\t')
            {
                flush(i, AtomKind::Word);
                std::size_t end = i;
                while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
                {
                    ++end;
                }
                atoms.push_back({text.substr(i, end - i), AtomKind::Space, run.color});
                start = end;
                i = end;
                continue;
            }
            else if (BreaksAnywhere(DecodeAt(text, i, length)))
            {
                flush(i, AtomKind::Word);
                atoms.push_back({text.substr(i, length), AtomKind::Word, run.color});
                start = i + length;
            }
            i += length;
        }
        flush(text.size(), AtomKind::Word);
    }
    return atoms;
}

// Collects one line at a time. The running x is both the width so far and the offset of the next
// piece, and the width of spaces since the last word is tracked apart so that Finish can leave it
// out.
class LineBuilder
{
  public:
    int Width() const
    {
        return m_x;
    }
    bool Empty() const
    {
        return m_line.pieces.empty();
    }
    void Add(std::string_view text, Color color, int width)
    {
        // Text of the same colour extends the last piece, which keeps its own x; only a colour
        // change starts a new one.
        if (!m_line.pieces.empty() && m_line.pieces.back().color == color)
        {
            m_line.pieces.back().text.append(text);
        }
        else
        {
            m_line.pieces.push_back({std::string(text), color, m_x});
        }
        m_x += width;
    }
    void AddSpace(std::string_view text, Color color, int width)
    {
        Add(text, color, width);
        m_trailingSpace += width;
    }
    void AddWord(std::string_view text, Color color, int width)
    {
        Add(text, color, width);
        m_trailingSpace = 0;
    }
    // With a word of 20 pixels and then a space of 8, x is 28 but the line's width is 20. An empty
    // line is pushed too, which is how two newlines in a row give a blank line. Everything is
    // reset for the next line.
    void Finish(std::vector<TextLine> &lines)
    {
        m_line.width = m_x - m_trailingSpace;
        lines.push_back(std::move(m_line));
        m_line = {};
        m_x = 0;
        m_trailingSpace = 0;
    }

  private:
    TextLine m_line;
    int m_x = 0;
    int m_trailingSpace = 0;
};
} // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, bool rich)
{
    std::vector<TextRun> runs;
    if (!rich)
    {
        Append(runs, text, baseColor);
        return runs;
    }
    // The base colour stays at the bottom: a closing tag pops only when something lies above it,
    // so back() is always valid. A span left open lasts to the end of the text.
    std::vector<Color> stack{baseColor};
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        std::size_t tagLength = 0;
        if (rest.starts_with(kOpen))
        {
            const std::size_t end = rest.find('>');
            Color color;
            if (end != std::string_view::npos && ParseTagColor(rest.substr(kOpen.size(), end - kOpen.size()), color))
            {
                Append(runs, text.substr(plainStart, i - plainStart), stack.back());
                stack.push_back(color);
                tagLength = end + 1;
            }
        }
        else if (rest.starts_with(kClose) && stack.size() > 1)
        {
            Append(runs, text.substr(plainStart, i - plainStart), stack.back());
            stack.pop_back();
            tagLength = kClose.size();
        }
        // No tag was understood here, so the "<" stays in the plain stretch and the scan goes on
        // after it.
        if (tagLength == 0)
        {
            ++i;
            continue;
        }
        i += tagLength;
        plainStart = i;
    }
    Append(runs, text.substr(plainStart), stack.back());
    return runs;
}

std::vector<TextLine> LayoutText(const std::vector<TextRun> &runs, int wrapWidth, const TextMeasure &measure)
{
    std::vector<TextLine> lines;
    LineBuilder line;
    bool wrapped = false; // the current line began where the previous one wrapped
    for (const Atom &atom : SplitAtoms(runs))
    {
        if (atom.kind == AtomKind::Newline)
        {
            line.Finish(lines);
            wrapped = false;
            continue;
        }
        const int width = measure(atom.text);
        if (atom.kind == AtomKind::Space)
        {
            // Spaces never start a wrapped line; they may run past the edge at the end of one.
            if (!line.Empty() || !wrapped)
            {
                line.AddSpace(atom.text, atom.color, width);
            }
            continue;
        }
        // Spaces already on the line count here. At a wrap width of 100 with 70 used, a word of 30
        // still fits and one of 40 moves to the next line.
        if (wrapWidth > 0 && !line.Empty() && line.Width() + width > wrapWidth)
        {
            line.Finish(lines);
            wrapped = true;
        }
        if (wrapWidth > 0 && width > wrapWidth)
        {
            // A word longer than the line: break it between characters.
            std::size_t start = 0;
            std::size_t i = 0;
            while (i < atom.text.size())
            {
                const std::size_t length =
                    std::min(SequenceLength(static_cast<unsigned char>(atom.text[i])), atom.text.size() - i);
                const std::string_view candidate = atom.text.substr(start, i + length - start);
                // The piece up to i is closed once the character at i would overflow. At a wrap
                // width of 50 and 20 per character, "abcde" becomes "ab", "cd" and "e". Requiring
                // i > start puts at least one character on each line, even one wider than the wrap
                // width.
                if (i > start && line.Width() + measure(candidate) > wrapWidth)
                {
                    const std::string_view piece = atom.text.substr(start, i - start);
                    line.AddWord(piece, atom.color, measure(piece));
                    line.Finish(lines);
                    wrapped = true;
                    start = i;
                }
                i += length;
            }
            const std::string_view tail = atom.text.substr(start);
            // The tail leaves its line open, so the atoms that follow can share it.
            line.AddWord(tail, atom.color, measure(tail));
            continue;
        }
        line.AddWord(atom.text, atom.color, width);
    }
    // Runs even when nothing is pending, so empty text gives one empty line.
    line.Finish(lines);
    return lines;
}

} // namespace engine
