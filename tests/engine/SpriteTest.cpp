#include "engine/Sprite.h"

#include "engine/render/PngWriter.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

using engine::Sprite;

class SpriteTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_dir = testing_support::MakeTempDir("morvessa-sprite-");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
    }
    /// A `w` × `h` PNG whose pixel (x, y) is (x, y, 200, 255 - x) as R, G, B, A.
    std::filesystem::path WritePng(const std::string &name, int w, int h)
    {
        SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y)
        {
            auto *row =
                reinterpret_cast<std::uint32_t *>(static_cast<std::uint8_t *>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < w; ++x)
            {
                row[x] = SDL_MapRGBA(surface->format, static_cast<Uint8>(x), static_cast<Uint8>(y), 200,
                                     static_cast<Uint8>(255 - x));
            }
        }
        const auto file = m_dir / (name + ".png");
        std::string error;
        EXPECT_TRUE(engine::PngWriter::Write(*surface, file, error)) << error;
        SDL_FreeSurface(surface);
        return file;
    }
    static std::vector<char> Bytes(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const std::filesystem::path &file, const std::vector<char> &bytes)
    {
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_dir;
};

TEST_F(SpriteTest, TheSizeComesFromTheHeaderAndThePixelsOnlyWhenAskedFor)
{
    const auto file = WritePng("pic", 37, 21);
    const auto sprite = Sprite::LoadFile(file, "UI/pic");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetWidth(), 37);
    EXPECT_EQ(sprite->GetHeight(), 21);
    EXPECT_FALSE(sprite->IsDecoded());
    const std::size_t undecoded = sprite->GetMemoryBytes();
    EXPECT_LT(undecoded, 1000u);

    SDL_Surface *pixels = sprite->GetSurface();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(sprite->GetSurface(), pixels); // decoded once
    EXPECT_EQ(pixels->format->format, SDL_PIXELFORMAT_RGBA32);
    EXPECT_GE(sprite->GetMemoryBytes(), undecoded + 37u * 21u * 4u);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    const auto *row = static_cast<const std::uint8_t *>(pixels->pixels) + 20 * pixels->pitch;
    std::uint32_t value = 0;
    std::memcpy(&value, row + 36 * 4, 4);
    SDL_GetRGBA(value, pixels->format, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{36, 20, 200, 255 - 36}));
}

TEST_F(SpriteTest, FilesThatAreNoPngAreAbsentAndABrokenBodyWarnsOnceWhenDrawn)
{
    const std::vector<char> good = Bytes(WritePng("good", 8, 8));
    std::vector<char> zeroWide = good;
    std::fill(zeroWide.begin() + 16, zeroWide.begin() + 20, '\0');
    // A header declaring `w` x `h` over the good body: refused before any pixel is decoded.
    const auto declaring = [&good](std::uint32_t w, std::uint32_t h)
    {
        std::vector<char> bytes = good;
        for (int i = 0; i < 4; ++i)
        {
            bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i));
        }
        return bytes;
    };
    const struct
    {
        const char *what;
        std::vector<char> bytes;
    } absent[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut in the header", {good.begin(), good.begin() + 20}},
        {"zero width", zeroWide},
        {"60000 x 60000", declaring(60000, 60000)},
        {"one side over 8192", declaring(8193, 1)},
        {"each side fits, the area does not", declaring(8192, 2049)},
    };
    testing_support::LogCapture log;
    for (const auto &c : absent)
    {
        const auto file = m_dir / "bad.png";
        Put(file, c.bytes);
        EXPECT_EQ(Sprite::LoadFile(file, "UI/bad"), nullptr) << c.what;
    }
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), std::size(absent));

    // A sound header over a damaged body: sized at load, and absent pixels (one warning) when drawn.
    const auto file = m_dir / "cut.png";
    Put(file, {good.begin(), good.begin() + 40});
    const auto sprite = Sprite::LoadFile(file, "UI/cut");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetWidth(), 8);
    EXPECT_EQ(sprite->GetSurface(), nullptr);
    EXPECT_EQ(sprite->GetSurface(), nullptr);
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), std::size(absent) + 1);
}

} // namespace
