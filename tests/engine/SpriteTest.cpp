/*
 * Loads PNG files as sprites and checks sizes, pixels, memory counts and warnings. Loading reads
 * the size from the header; the pixels are decoded at the first GetSurface or by DecodeAll, and a
 * body that cannot be decoded gives a null surface and one warning. The fixture makes files in its
 * own temporary directory, some cut short or given another header, and removes it afterwards. The
 * generated pictures encode a pixel's position in its colour, so a wrong row or a mixed-up sprite
 * shows. Another group compares the decoding with SDL_image, byte for byte.
 */
#include "engine/Sprite.h"

#include "engine/Resources.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"
#include "support/TestPng.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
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
        const auto file = m_dir / (name + ".png");
        testing_support::WriteTestPng(file, w, h);
        return file;
    }
    static std::vector<char> Bytes(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const std::filesystem::path &file, const std::vector<char> &bytes)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before it is loaded.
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
    // The pixels alone would take 37 * 21 * 4 = 3108 bytes, so a size below 1000 shows they are
    // not held.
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

TEST_F(SpriteTest, TheResourceCacheCountsTheDecodedPixelsOfASpriteItAlreadyHeld)
{
    WritePng("pic", 64, 64);
    engine::Resources resources(m_dir);
    // A weak pointer watches the sprite without keeping it in use, so the unload below can free
    // it.
    std::weak_ptr<Sprite> kept;
    std::size_t undecoded = 0;
    {
        const auto sprite = resources.Load<Sprite>("pic");
        ASSERT_NE(sprite, nullptr);
        kept = sprite;
        undecoded = resources.LoadedBytes(); // the total, taken before the pixels exist
        ASSERT_NE(sprite->GetSurface(), nullptr);
        EXPECT_GE(resources.LoadedBytes(), undecoded + 64u * 64u * 4u);
    }
    // The 64 x 64 pixels add 16384 bytes, far over the spare 100, so the sprite is dropped only if
    // the cache counts its size after decoding.
    resources.SetMemoryBudget(undecoded + 100); // held the undecoded sprite, not the decoded one
    resources.UnloadUnusedAssets();
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(resources.LoadedBytes(), 0u);
}

TEST_F(SpriteTest, FilesThatAreNoPngAreAbsentAndABrokenBodyWarnsOnceWhenDrawn)
{
    const std::vector<char> good = Bytes(WritePng("good", 8, 8));
    std::vector<char> zeroWide = good;
    // Width is the big-endian number at bytes 16 to 19 of a PNG, after the 8-byte signature and
    // the 8 bytes of length and type that open the first chunk; height follows at 20.
    std::fill(zeroWide.begin() + 16, zeroWide.begin() + 20, '\0');
    // A header declaring `w` x `h` over the good body: refused before any pixel is decoded.
    const auto declaring = [&good](std::uint32_t w, std::uint32_t h)
    {
        std::vector<char> bytes = good;
        for (int i = 0; i < 4; ++i)
        {
            // Highest byte first: 60000 is 0xEA60, so the four bytes become 00 00 EA 60.
            bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i));
        }
        return bytes;
    };
    // The last entries sit just past the limits: 8193 is one over the longest side, and 8192 x
    // 2049 is 16785408 pixels, too large an area although neither side is too long.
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
    // The signature and the header chunk take 33 bytes, so the first 40 keep the size whole and
    // lose the pixel data.
    Put(file, {good.begin(), good.begin() + 40});
    const auto sprite = Sprite::LoadFile(file, "UI/cut");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetWidth(), 8);
    EXPECT_EQ(sprite->GetSurface(), nullptr);
    // Asked again, the sprite stays null without a second warning, so a broken file does not fill
    // the log when drawn repeatedly.
    EXPECT_EQ(sprite->GetSurface(), nullptr);
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), std::size(absent) + 1);
}

} // namespace

namespace
{

/// The sprite's pixels and SDL_image's reading of the same file, both as RGBA32.
void ExpectSamePixelsAsSdlImage(const std::filesystem::path &file)
{
    const auto sprite = Sprite::LoadFile(file, "any");
    ASSERT_NE(sprite, nullptr) << file;
    SDL_Surface *ours = sprite->GetSurface();
    ASSERT_NE(ours, nullptr) << file;
    SDL_Surface *loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface *theirs = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(ours->w, theirs->w);
    ASSERT_EQ(ours->h, theirs->h);
    for (int y = 0; y < ours->h; ++y)
    {
        const auto *a = static_cast<const std::uint8_t *>(ours->pixels) + y * ours->pitch;
        const auto *b = static_cast<const std::uint8_t *>(theirs->pixels) + y * theirs->pitch;
        // Just width * 4 bytes of a row are compared, as the two surfaces may have different
        // padding after them.
        ASSERT_EQ(std::memcmp(a, b, static_cast<std::size_t>(ours->w) * 4), 0) << file << " row " << y;
    }
    SDL_FreeSurface(theirs);
}

} // namespace

TEST_F(SpriteTest, DecodesEveryPngKindAsSdlImageDoes)
{
    // Every sprite of the game, then the other kinds a PNG can be (grey, grey with alpha, RGB, palettes).
    std::size_t art = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(MORVESSA_ASSET_DIR))
    {
        if (entry.path().extension() == ".png")
        {
            ExpectSamePixelsAsSdlImage(entry.path());
            ++art;
        }
    }
    // Guards against an empty or wrong asset directory, with which the loop would compare nothing
    // and still pass.
    EXPECT_GT(art, 50u);
    for (const png_uint_32 format :
         std::initializer_list<png_uint_32>{PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA,
                                            PNG_FORMAT_RGB_COLORMAP, PNG_FORMAT_RGBA_COLORMAP, PNG_FORMAT_LINEAR_Y})
    {
        // libpng needs the struct zeroed and the version set before it is used.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 29;
        image.height = 17;
        image.format = format;
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
        for (std::size_t i = 0; i < pixels.size(); ++i)
        {
            pixels[i] = static_cast<png_byte>((i * 37) ^ (i >> 3));
        }
        // Colour-mapped kinds: a palette of 12, some entries partly transparent.
        const bool mapped = (format & PNG_FORMAT_FLAG_COLORMAP) != 0;
        image.colormap_entries = mapped ? 12 : 0;
        // Kinds without a palette need 0 bytes here; the minimum of one keeps the vector from
        // being empty.
        std::vector<png_byte> colourMap(std::max<std::size_t>(1, PNG_IMAGE_COLORMAP_SIZE(image)));
        for (std::size_t i = 0; i < colourMap.size(); ++i)
        {
            colourMap[i] = static_cast<png_byte>(i * 11);
        }
        for (png_byte &value : pixels)
        {
            // Pixels of a mapped kind are indices into the palette and must stay below its 12
            // entries.
            value = mapped ? static_cast<png_byte>(value % 12) : value;
        }
        const auto file = m_dir / ("kind" + std::to_string(format) + ".png");
        // The first 0 keeps 16-bit samples as they are, the second means rows without gaps.
        ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, colourMap.data()))
            << image.message;
        ExpectSamePixelsAsSdlImage(file);
    }
}

TEST_F(SpriteTest, SpritesDecodedTogetherHoldTheirOwnPixelsAndABrokenOneStillWarnsOnce)
{
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 12; ++i)
    {
        // Sizes run from 3 x 40 to 14 x 29, so no two of these sprites are alike and swapped
        // results would show.
        sprites.push_back(Sprite::LoadFile(WritePng("many" + std::to_string(i), 3 + i, 40 - i), "UI/many"));
    }
    const std::vector<char> good = Bytes(WritePng("good", 8, 8));
    Put(m_dir / "cut.png", {good.begin(), good.begin() + 40});
    sprites.push_back(Sprite::LoadFile(m_dir / "cut.png", "UI/cut"));
    std::vector<const Sprite *> all;
    for (const auto &sprite : sprites)
    {
        ASSERT_NE(sprite, nullptr);
        all.push_back(sprite.get());
    }
    all.push_back(all.front()); // named twice, decoded once

    testing_support::LogCapture log;
    Sprite::DecodeAll(all);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty()) << "warnings wait for the main thread's use";
    for (int i = 0; i < 12; ++i)
    {
        const Sprite &sprite = *sprites[static_cast<std::size_t>(i)];
        ASSERT_TRUE(sprite.IsDecoded()) << i;
        const SDL_Surface *pixels = sprite.GetSurface();
        // The last pixel, (w - 1, h - 1) = (x, y, 200, 255 - x).
        const auto *last =
            static_cast<const std::uint8_t *>(pixels->pixels) + (pixels->h - 1) * pixels->pitch + (pixels->w - 1) * 4;
        // For i = 4 the picture is 7 x 36, so the last pixel is (6, 35) with alpha 249.
        EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}),
                  (std::vector<int>{2 + i, 39 - i, 200, 255 - (2 + i)}))
            << i;
    }
    // The first use of the broken sprite gives the warning that DecodeAll held back; the second
    // adds none.
    EXPECT_EQ(sprites.back()->GetSurface(), nullptr);
    EXPECT_EQ(sprites.back()->GetSurface(), nullptr);
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}
