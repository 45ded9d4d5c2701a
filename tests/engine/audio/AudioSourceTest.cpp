/*
 * Plays generated WAV files through SDL's dummy audio driver and checks what sources do on play,
 * stop, loop, mute, disable and destruction. The fixture writes the sounds and a camera template,
 * restarts the engine on that asset directory and forces the dummy driver before a test loads a
 * clip. Sound runs in real time there, so tests wait with SDL_Delay and not with engine frames.
 * Results are read both from the source and from the mixer's channels, which also shows sounds
 * left running. The last test covers when samples are decoded.
 */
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::Node;

namespace
{

/// Writes a mono WAV file of a 440 Hz tone: 16-bit PCM, or 32-bit float samples.
void WriteTone(const std::filesystem::path &file, float seconds, int rate = 22050, bool floatSamples = false)
{
    // 0.25 s at 22050 Hz is 5512.5, cut to 5512 samples, or 11024 bytes of 16-bit data; the length
    // checks allow for the lost half sample.
    const auto samples = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    const std::uint32_t sampleBytes = floatSamples ? 4 : 2;
    const std::uint32_t dataBytes = samples * sampleBytes;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&out](std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            // WAV numbers are little-endian, so bytes are written lowest first whatever the
            // machine's own order.
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    auto u16 = [&out](std::uint16_t v)
    {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk header make 36.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    u32(16);
    u16(floatSamples ? 3 : 1); // IEEE float or PCM
    u16(1);                    // mono
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * sampleBytes);
    u16(static_cast<std::uint16_t>(sampleBytes));
    u16(static_cast<std::uint16_t>(8 * sampleBytes));
    out << "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
    {
        const double wave = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        if (floatSamples)
        {
            // A quarter of full scale, about as loud as the 8000 of the PCM branch.
            const float value = static_cast<float>(0.25 * wave);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            u32(bits);
        }
        else
        {
            // Goes through the signed type first, since turning a negative double straight into an
            // unsigned integer is undefined: -8000 is stored as 57536.
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * wave)));
        }
    }
}

/// Whether any sample of the clip's sound is not silence.
bool Sounds(const AudioClip &clip)
{
    const Mix_Chunk *chunk = clip.GetChunk();
    // A clip without a chunk counts as silent. The check is on raw bytes, which suits signed or
    // float samples, where silence is 0.
    return chunk != nullptr && std::any_of(chunk->abuf, chunk->abuf + chunk->alen, [](Uint8 b) { return b != 0; });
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
        WriteTone(m_assets / "Audio" / "float.wav", 0.5f, 22050, true);
        std::ofstream(m_assets / "Audio" / "broken.wav") << "not a sound at all";
        std::ofstream(m_assets / "Camera.json") << R"({"name": "Main Camera", "components": [
            {"type": "AudioSource", "clip": "Audio/bgm", "loop": true, "volume": 0.5},
            {"type": "AudioSource", "clip": "Audio/02", "playOnAwake": false}]})";
        m_options.assetRoot = m_assets;
        // The base SetUp has already started an engine, so it must be restarted to use the new
        // asset root.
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
        // 500 turns of 10 ms; the condition is tried before each sleep and once more at the end.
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

    // The three loads below are expected to fail, so their log lines are kept off the error
    // output.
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
    // A voice stands for one started sound: after the second Play this one reports stopped
    // although the source is playing.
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
    // Two more lengths of the 0.05 s blip, so a source that did not loop would be silent by now.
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
    // The mute set before Play reaches the new voice; the volume of 0.5 is kept and comes back on
    // unmute.
    EXPECT_FLOAT_EQ(audio.GetVolume(source.GetVoice()), 0.0f);
    source.SetMute(false);
    EXPECT_NEAR(audio.GetVolume(source.GetVoice()), 0.5f, 0.01f);
    source.SetVolume(1.0f);
    EXPECT_FLOAT_EQ(audio.GetVolume(source.GetVoice()), 1.0f);

    source.PlayOneShot(Clip("Audio/bgm"), 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 2);
    source.SetMute(true);
    // With -1 both mixer calls just read: the number of channels here, a channel's volume below.
    // Going over the channels also reaches the one-shot sound.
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
    // Deactivation stops the sound at once, without a frame in between.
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
    // SDL_mixer starts with 8 channels by default, so more must be allocated; the 3 s clip keeps
    // the first sounds from ending while the rest start.
    for (int i = 0; i < 40; ++i)
    {
        source.PlayOneShot(clip);
    }
    EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(AudioSourceTest, ClipsDecodeWhenFirstPlayedAndTheDummyDriverPlaysPcmAsSilenceOfItsLength)
{
    Node *camera = Eng().GetResources().Instantiate("Camera");
    ASSERT_NE(camera, nullptr);
    const auto sources = camera->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->IsPlaying());
    // Loaded with the template, never played: no samples held.
    EXPECT_FALSE(sources[1]->GetClip()->HoldsSamples());
    // Well below the 11024 bytes of samples in the file.
    EXPECT_LT(sources[1]->GetClip()->GetMemoryBytes(), 1000u);

    // PCM on the dummy driver: silence as long as the sound, read from the header alone.
    sources[1]->Play();
    EXPECT_TRUE(sources[1]->IsPlaying());
    EXPECT_FALSE(Sounds(*sources[1]->GetClip()));
    EXPECT_NEAR(sources[1]->GetClip()->GetLength(), 0.25f, 0.01f);
    // A quarter second holds 0.25 * frequency sample frames of at least a byte each, so a larger
    // size shows that samples are now held.
    EXPECT_GT(sources[1]->GetClip()->GetMemoryBytes(), 0.25 * AudioSystem::Get().GetFrequency());

    // A format only the decoder knows the length of is decoded.
    auto &speaker = Node::Create("Speaker").AddComponent<AudioSource>();
    speaker.SetClip(Clip("Audio/float"));
    speaker.Play();
    EXPECT_TRUE(speaker.IsPlaying());
    // Nonzero bytes show a real decode, where the PCM clip above held silence.
    EXPECT_TRUE(Sounds(*speaker.GetClip()));
    EXPECT_NEAR(speaker.GetClip()->GetLength(), 0.5f, 0.01f);
}

} // namespace
