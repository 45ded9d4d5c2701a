/*
 * Opens SDL audio and SDL_mixer, then hands out voices that each name one particular play on a
 * mixer channel. Unless the dummy driver is forced, the constructor tries the normal driver first
 * and the dummy one second; if no attempt succeeds the service stays closed and Play returns an
 * invalid voice. Play stamps the channel it gets with a fresh serial, and the later voice calls go
 * through Owns, which compares that stamp before the channel is touched. The destructor undoes a
 * successful Open.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/Log.h"
#include "engine/StaticReset.h"
#include "engine/audio/MixerLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr int kInitialChannels = 16;
constexpr int kMaximumChannels = 256;
constexpr int kDeviceBufferFrames = 1024;
constexpr int kDummyBufferFrames = 64;

bool &DummyForced()
{
    static bool forced = false;
    // Registers, once and on the first call, a callback that puts the flag back to false.
    static const bool registered = StaticReset::Register([] { forced = false; });
    (void)registered;
    return forced;
}

int ToMixerVolume(float volume)
{
    // Clamping comes first because Mix_Volume reads -1 as a query, not as a level. On the mixer's
    // 0..128 scale, 0.3 becomes 38.4 and rounds to 38, while 1.7 becomes 128.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

} // namespace

AudioSystem::AudioSystem(Engine & /*engine*/)
{
    const bool dummy = DummyForced();
    if (Open(dummy))
    {
        return;
    }
    // With the dummy driver already forced, a retry would only repeat the same attempt.
    if (!dummy)
    {
        Log::Warning("no audio device opened; falling back to the dummy audio driver");
        if (Open(true))
        {
            return;
        }
    }
    Log::Error("cannot open audio, even on the dummy driver: sounds are off");
}

AudioSystem::~AudioSystem()
{
    Close();
}

AudioSystem &AudioSystem::Get()
{
    return Engine::Get().GetService<AudioSystem>();
}

void AudioSystem::ForceDummyDriver(bool dummy)
{
    DummyForced() = dummy;
}

bool AudioSystem::Open(bool dummy)
{
    if (dummy)
    {
        // Overrides SDL_AUDIODRIVER from the environment too.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    // The hint must be set before this call, since SDL picks its driver when the audio subsystem
    // starts. Each later failure exit balances this start with a quit.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log::Warning(std::string("cannot start SDL audio: ") + SDL_GetError());
        if (dummy)
        {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
        return false;
    }
    // The dummy driver's thread sleeps a buffer's length (whole milliseconds) between mixes, and closing
    // waits two of them for the sound to drain: 64 frames sleep 1 ms, so a headless run waits 2 ms at its
    // end (256 waited 10 ms); a buffer under a millisecond would not sleep at all.
    const int bufferFrames = dummy ? kDummyBufferFrames : kDeviceBufferFrames;
    m_mixer = MixerLibrary::Get();
    // Get logs its own failure and caches it, so the dummy attempt ends here as well.
    if (m_mixer == nullptr)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (dummy)
        {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
        return false;
    }
    if (m_mixer->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, bufferFrames) != 0)
    {
        Log::Warning(std::string("cannot open the audio device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (dummy)
        {
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
        return false;
    }
    Uint16 format = 0;
    int channels = 0;
    // The device may settle on another rate or channel count than requested, so the real values
    // are read back.
    m_mixer->QuerySpec(&m_frequency, &format, &channels);
    // A 16-bit stereo format gives 16 / 8 * 2 = 4 bytes per frame.
    m_frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    m_mixer->AllocateChannels(kInitialChannels);
    // Must stay the same length as the mixer's channel list. Serial 0 means no play has claimed
    // the channel, as m_nextSerial starts at 1.
    m_channelSerials.assign(kInitialChannels, 0);
    const char *driver = SDL_GetCurrentAudioDriver();
    m_driver = driver != nullptr ? driver : "";
    m_open = true;
    Log::Info("audio open on the \"" + m_driver + "\" driver at " + std::to_string(m_frequency) + " Hz");
    return true;
}

void AudioSystem::Close()
{
    // A failed Open has already released what it started, so there is nothing to undo.
    if (!m_open)
    {
        return;
    }
    m_mixer->HaltChannel(-1);
    m_mixer->CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (m_driver == "dummy")
    {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    m_open = false;
    m_driver.clear();
    m_channelSerials.clear();
}

AudioVoice AudioSystem::Play(Mix_Chunk &chunk, int loops, float volume)
{
    if (!m_open)
    {
        return {};
    }
    int channel = m_mixer->PlayChannel(-1, &chunk, loops);
    const int allocated = static_cast<int>(m_channelSerials.size());
    if (channel < 0 && allocated < kMaximumChannels)
    {
        // Every channel busy: make room rather than drop the sound.
        const int more = std::min(allocated * 2, kMaximumChannels);
        // Doubling takes 16 channels through 32, 64 and 128 to the limit of 256; past that, a
        // sound that finds no free channel is refused.
        m_mixer->AllocateChannels(more);
        m_channelSerials.resize(static_cast<std::size_t>(more), 0);
        channel = m_mixer->PlayChannel(-1, &chunk, loops);
    }
    if (channel < 0 || channel >= static_cast<int>(m_channelSerials.size()))
    {
        Log::Warning(std::string("cannot play a sound: ") + Mix_GetError());
        return {};
    }
    m_mixer->Volume(channel, ToMixerVolume(volume));
    const AudioVoice voice{channel, m_nextSerial++};
    // Overwriting the serial retires older voices: if serial 7 held channel 3 and serial 12 takes
    // it, Owns turns false for voice 7.
    m_channelSerials[static_cast<std::size_t>(channel)] = voice.serial;
    return voice;
}

bool AudioSystem::Owns(const AudioVoice &voice) const
{
    return m_open && voice.channel >= 0 && voice.channel < static_cast<int>(m_channelSerials.size()) &&
           m_channelSerials[static_cast<std::size_t>(voice.channel)] == voice.serial;
}

bool AudioSystem::IsPlaying(const AudioVoice &voice) const
{
    return Owns(voice) && m_mixer->Playing(voice.channel) != 0;
}

void AudioSystem::Stop(const AudioVoice &voice)
{
    if (Owns(voice))
    {
        m_mixer->HaltChannel(voice.channel);
    }
}

void AudioSystem::SetVolume(const AudioVoice &voice, float volume)
{
    if (Owns(voice))
    {
        m_mixer->Volume(voice.channel, ToMixerVolume(volume));
    }
}

float AudioSystem::GetVolume(const AudioVoice &voice) const
{
    // A finished sound still owns its channel until the next play, hence IsPlaying and not just
    // Owns.
    if (!IsPlaying(voice))
    {
        return 0.0f;
    }
    // Passing -1 reads the level without changing it. Rounding shows: a volume set to 0.3 comes
    // back as 38 / 128, about 0.297.
    return static_cast<float>(m_mixer->Volume(voice.channel, -1)) / static_cast<float>(MIX_MAX_VOLUME);
}

} // namespace engine
