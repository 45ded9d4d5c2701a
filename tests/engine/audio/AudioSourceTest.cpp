#include "engine/audio/AudioSource.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "support/EngineTest.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Node;

namespace
{

/// Writes a 16-bit mono PCM WAV file of a 440 Hz tone.
void WriteTone(const std::filesystem::path &file, float seconds, int rate = 22050)
{
    const auto samples = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&out](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&out](std::uint16_t v)
    {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
    {
        const double phase = 2.0 * 3.14159265358979 * 440.0 * i / rate;
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * std::sin(phase))));
    }
}

class AudioSourceTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_assets = testing_support::MakeTempDir("morvessa-audio-");
        std::filesystem::create_directories(m_assets / "Audio");
        WriteTone(m_assets / "Audio" / "02.wav", 0.25f);
        WriteTone(m_assets / "Audio" / "blip.wav", 0.05f);
        WriteTone(m_assets / "Audio" / "bgm.wav", 3.0f);
        std::ofstream(m_assets / "Audio" / "broken.wav") << "not a sound at all";
        std::ofstream(m_assets / "Camera.json") << R"({"name": "Main Camera", "components": [
            {"type": "AudioSource", "clip": "Audio/bgm", "loop": true, "volume": 0.5},
            {"type": "AudioSource", "clip": "Audio/02", "playOnAwake": false}]})";
        m_options.assetRoot = m_assets;
        RestartEngine();
        AudioSystem::ForceDummyDriver(true);
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_assets, ec);
    }
    std::shared_ptr<AudioClip> Clip(std::string_view path)
    {
        return Eng().GetResources().Load<AudioClip>(path);
    }
    /// Waits up to five real seconds for `done`: the dummy driver plays in real time.
    static bool WaitFor(const std::function<bool()> &done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
        {
            SDL_Delay(10);
        }
        return done();
    }

    std::filesystem::path m_assets;
};

TEST_F(AudioSourceTest, ClipLoadsByPathWithoutExtensionOnTheDummyDriver)
{
    const auto clip = Clip("Audio/02");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(AudioSystem::Get().GetDriverName(), "dummy");
    EXPECT_EQ(clip->GetName(), "02");
    EXPECT_NEAR(clip->GetLength(), 0.25f, 0.01f);
    EXPECT_NEAR(Clip("Audio/bgm")->GetLength(), 3.0f, 0.01f);

    engine::Log::SetStderrEnabled(false);
    EXPECT_EQ(Clip("Audio/broken"), nullptr);
    EXPECT_EQ(Clip("Audio/missing"), nullptr);
    EXPECT_EQ(Clip("../Audio/02"), nullptr);
    engine::Log::SetStderrEnabled(true);
}

TEST_F(AudioSourceTest, PlaysFromTheStartAndStops)
{
    auto &source = Node::Create("Speaker").AddComponent<AudioSource>();
    EXPECT_FALSE(source.IsPlaying());
    source.Play(); // no clip: nothing to play
    EXPECT_FALSE(source.IsPlaying());

    source.SetClip(Clip("Audio/bgm"));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    const engine::AudioVoice first = source.GetVoice();
    source.Play(); // replaces the sound rather than stacking a second one
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_FALSE(AudioSystem::Get().IsPlaying(first));
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSourceTest, LoopingClipOutlivesItsLength)
{
    auto &once = Node::Create("Once").AddComponent<AudioSource>();
    auto &looping = Node::Create("Looping").AddComponent<AudioSource>();
    once.SetClip(Clip("Audio/blip"));
    looping.SetClip(Clip("Audio/blip"));
    looping.SetLoop(true);
    once.Play();
    looping.Play();
    ASSERT_TRUE(WaitFor([&] { return !once.IsPlaying(); }));
    EXPECT_TRUE(looping.IsPlaying());
    SDL_Delay(100);
    EXPECT_TRUE(looping.IsPlaying());
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStopping)
{
    auto &source = Node::Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(Clip("Audio/bgm"));
    source.SetVolume(0.5f);
    source.SetMute(true);
    source.Play();
    auto &audio = AudioSystem::Get();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(audio.GetVolume(source.GetVoice()), 0.0f);
    source.SetMute(false);
    EXPECT_NEAR(audio.GetVolume(source.GetVoice()), 0.5f, 0.01f);
    source.SetVolume(1.0f);
    EXPECT_FLOAT_EQ(audio.GetVolume(source.GetVoice()), 1.0f);

    source.PlayOneShot(Clip("Audio/bgm"), 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 2);
    source.SetMute(true);
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    {
        if (Mix_Playing(channel) != 0)
        {
            EXPECT_EQ(Mix_Volume(channel, -1), 0) << "channel " << channel;
        }
    }
    source.Stop(); // the one-shot sound too
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSourceTest, TemplateSourcesPlayOnAwakeAndStopWithTheirNode)
{
    Node *camera = Eng().GetResources().Instantiate("Camera");
    ASSERT_NE(camera, nullptr);
    const auto sources = camera->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->GetLoop());
    EXPECT_FLOAT_EQ(sources[0]->GetVolume(), 0.5f);
    EXPECT_TRUE(sources[0]->IsPlaying());
    EXPECT_EQ(sources[1]->GetClip()->GetName(), "02");
    EXPECT_FALSE(sources[1]->IsPlaying());

    camera->SetActive(false);
    EXPECT_EQ(Mix_Playing(-1), 0);
    camera->SetActive(true); // play-on-awake plays again on enable
    EXPECT_TRUE(sources[0]->IsPlaying());
    engine::Destroy(*camera);
    Step();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSourceTest, ManyOverlappingSoundsAllPlay)
{
    auto &source = Node::Create("Speaker").AddComponent<AudioSource>();
    const auto clip = Clip("Audio/bgm");
    for (int i = 0; i < 40; ++i)
    {
        source.PlayOneShot(clip);
    }
    EXPECT_EQ(Mix_Playing(-1), 40);
}

} // namespace
