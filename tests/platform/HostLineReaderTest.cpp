/*
 * Checks how bytes cut at arbitrary points become lines again, with one warning per overlong line
 * and a buffer that stays within the limit. A helper feeds a string piece by piece and gathers
 * lines, warnings and buffer size; a table of cases states what each input must yield.
 */
#include "platform/HostInbox.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using platform::HostLineReader;

struct Fed
{
    std::vector<std::string> lines;
    std::size_t warnings = 0;
    std::size_t longestWarning = 0;
    std::size_t mostBuffered = 0;
};

// Feeds `input` in chunks of `chunk` bytes, as the reader thread would.
Fed FeedInChunks(const std::string &input, std::size_t chunk)
{
    testing_support::LogCapture log;
    HostLineReader reader;
    Fed fed;
    // substr shortens the last piece: 29 bytes in chunks of 3 make ten calls, the last with 2
    // bytes. Empty input makes no call.
    for (std::size_t at = 0; at < input.size(); at += chunk)
    {
        reader.Feed(std::string_view(input).substr(at, chunk),
                    [&fed](std::string_view line) { fed.lines.emplace_back(line); });
        fed.mostBuffered = std::max(fed.mostBuffered, reader.Buffered());
    }
    for (const std::string &text : log.Texts(engine::LogLevel::Warning))
    {
        ++fed.warnings;
        fed.longestWarning = std::max(fed.longestWarning, text.size());
    }
    return fed;
}

TEST(HostLineReaderTest, SplitsLinesAndRefusesEachOverlongLineOnce)
{
    const std::size_t max = HostLineReader::kMaxLine;
    // The prefix takes 4 bytes, so this is exactly max bytes without its newline; the "y" added in
    // a case below makes max + 1.
    const std::string atLimit = "A b " + std::string(max - 4, 'x');
    struct Case
    {
        const char *name;
        std::string input;
        std::size_t chunk;
        std::vector<std::string> lines;
        std::size_t warnings;
    };
    // Refusal must outlast a Feed call: the 10 MB line fills 2560 reads of 4096 bytes, yet warns
    // once, and the line after its newline still arrives.
    const std::vector<Case> cases = {
        {"empty", "", 7, {}, 0},
        {"split across reads", "Obj getToken abc\nObj onClose\n", 3, {"Obj getToken abc", "Obj onClose"}, 0},
        {"blank lines kept for the parser", "\n\r\nA b\n", 1, {"", "\r", "A b"}, 0},
        {"unterminated tail waits", "A b\nA c", 4096, {"A b"}, 0},
        {"exactly the limit", atLimit + "\n", 4096, {atLimit}, 0},
        {"one over the limit", atLimit + "y\nA b\n", 4096, {"A b"}, 1},
        {"10 MB line", std::string(10 << 20, 'x') + "\nA b\n", 4096, {"A b"}, 1},
        {"two long lines in one read",
         std::string(max + 1, 'x') + "\n" + std::string(max + 1, 'y') + "\nA b\n",
         1 << 20,
         {"A b"},
         2},
        {"40 MB without a newline", std::string(40 << 20, 'x'), 1 << 16, {}, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const Fed fed = FeedInChunks(c.input, c.chunk);
        EXPECT_EQ(fed.lines, c.lines);
        EXPECT_EQ(fed.warnings, c.warnings);
        EXPECT_LE(fed.longestWarning, 200u); // never the line itself
        EXPECT_LE(fed.mostBuffered, max);
    }
}

} // namespace
