/*
 * Checks that PNG sprites decoded ahead on a background thread match sprites decoded at first use.
 * Each test writes PNG files into its own temporary folder, loads them as sprites, hands them to a
 * SpriteDecoder and calls Wait before judging the outcome. GetSurface is where both sides meet: it
 * returns the surface, and decodes on the calling thread if that has not happened yet.
 */
#include "engine/render/SpriteDecoder.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "support/EngineTest.h"
#include "support/TestPng.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using engine::Sprite;
using engine::SpriteDecoder;

class SpriteDecoderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_dir = testing_support::MakeTempDir("morvessa-decoder-");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
    }
    /// A `w` × `h` PNG at `path` (under the test folder, without extension).
    std::filesystem::path WritePng(const std::string &path, int w, int h)
    {
        const auto file = m_dir / (path + ".png");
        // A path such as "Panel/Art/big" needs its folders first; for a bare name the parent is
        // m_dir, which exists already and is accepted.
        std::filesystem::create_directories(file.parent_path());
        testing_support::WriteTestPng(file, w, h);
        return file;
    }
    static std::vector<std::uint8_t> Pixels(const SDL_Surface *s)
    {
        std::vector<std::uint8_t> out;
        for (int y = 0; y < s->h; ++y)
        {
            // Rows start pitch bytes apart, which may exceed the pixel bytes, so padding is left
            // out. At 4 bytes a pixel, a 9 × 5 surface gives 5 rows of 36 bytes.
            const auto *row = static_cast<const std::uint8_t *>(s->pixels) + y * s->pitch;
            out.insert(out.end(), row, row + s->w * 4);
        }
        return out;
    }

    std::filesystem::path m_dir;
};

TEST_F(SpriteDecoderTest, EverySpriteUnderTheFoldersIsDecodedAheadToThePixelsADrawWouldDecode)
{
    const auto big = WritePng("Panel/Art/big", 300, 200);
    WritePng("Main/small", 9, 5);
    WritePng("top", 4, 4);
    // Neither of these two files is a PNG, so the count of 3 below shows they are passed over.
    std::ofstream(m_dir / "Panel" / "Panel_X.json") << "{}";
    std::ofstream(m_dir / "Main" / "notes.txt") << "not art";
    engine::Resources resources(m_dir);

    SpriteDecoder decoder;
    EXPECT_EQ(decoder.AddAll(resources), 3u);
    decoder.Wait();
    for (const char *path : {"Panel/Art/big", "Main/small", "top"})
    {
        const auto sprite = resources.Load<Sprite>(path);
        ASSERT_NE(sprite, nullptr) << path;
        // Asked before any GetSurface call, which would decode the sprite itself and hide one that
        // was missed.
        EXPECT_TRUE(sprite->IsDecoded()) << path;
    }
    // The same pixels as the sprite decoded where it is first drawn.
    const auto lazy = Sprite::LoadFile(big, "Panel/Art/big");
    ASSERT_NE(lazy->GetSurface(), nullptr);
    EXPECT_EQ(Pixels(resources.Load<Sprite>("Panel/Art/big")->GetSurface()), Pixels(lazy->GetSurface()));
}

TEST_F(SpriteDecoderTest, ABrokenBodyIsToldOnceOnTheDrawingThreadAndAnUnloadedSpriteIsSkipped)
{
    const auto good = WritePng("good", 40, 40);
    std::vector<char> bytes(std::filesystem::file_size(good));
    std::ifstream(good, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The PNG signature (8 bytes) and the IHDR chunk (25) fit in the first 60 bytes, so the size
    // can be read.
    std::ofstream(m_dir / "cut.png", std::ios::binary).write(bytes.data(), 60); // a sound header, a cut body

    // Log messages may arrive on the decoding thread, so the list is guarded.
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, std::string>> warnings;
    const auto id = engine::Log::Subscribe(
        [&](engine::LogLevel level, const std::string &text)
        {
            const std::lock_guard lock(mutex);
            if (level == engine::LogLevel::Warning)
            {
                warnings.emplace_back(std::this_thread::get_id(), text);
            }
        });
    auto cut = Sprite::LoadFile(m_dir / "cut.png", "cut");
    auto gone = Sprite::LoadFile(good, "good");
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(gone, nullptr);
    {
        SpriteDecoder decoder;
        decoder.Add({cut, gone});
        gone.reset(); // unloaded before (or while) its turn comes: nothing is kept alive for it
        decoder.Wait();
    }
    {
        // The failed decode must stay quiet on the worker; the warning is due when the surface is
        // asked for.
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(warnings.empty());
    }
    EXPECT_EQ(cut->GetSurface(), nullptr);
    // The second request fails as well but must not add another warning.
    EXPECT_EQ(cut->GetSurface(), nullptr);
    // The handler refers to locals of this test, so the subscription must end before they do.
    engine::Log::Unsubscribe(id);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, std::this_thread::get_id());
    EXPECT_NE(warnings[0].second.find("cut.png"), std::string::npos);
}

TEST_F(SpriteDecoderTest, ADrawThatComesFirstDecodesOnceWhileTheThreadWorks)
{
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 12; ++i)
    {
        sprites.push_back(Sprite::LoadFile(WritePng("s" + std::to_string(i), 200, 200), "s" + std::to_string(i)));
    }
    SpriteDecoder decoder;
    decoder.Add(sprites);
    // The renderer asks for them meanwhile, last first: each decodes exactly once, on whichever thread.
    std::vector<SDL_Surface *> first;
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it)
    {
        first.push_back((*it)->GetSurface());
    }
    decoder.Wait();
    for (std::size_t i = 0; i < sprites.size(); ++i)
    {
        ASSERT_NE(first[i], nullptr);
        // The surfaces were collected in reverse: first[0] belongs to sprites[11]. A second decode
        // would show up as a different pointer.
        EXPECT_EQ(sprites[sprites.size() - 1 - i]->GetSurface(), first[i]);
    }
}

} // namespace
