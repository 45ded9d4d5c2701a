#pragma once

#include "engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine
{

struct MixerLibrary;

/// One playing sound on the mixer: its channel and the play that claimed it. A voice whose sound has
/// ended, or whose channel was taken by a later play, answers not playing.
struct AudioVoice
{
    int channel = -1;
    std::uint64_t serial = 0;
};

/// The engine's audio service: opens the audio device once (SDL_mixer) and plays decoded clips on
/// mixer channels. When no device opens, or when the dummy driver is forced (headless runs, tests),
/// it uses SDL's "dummy" driver: everything plays, silently.
class AudioSystem final : public EngineService
{
  public:
    explicit AudioSystem(Engine &engine);
    AudioSystem(const AudioSystem &) = delete;
    AudioSystem &operator=(const AudioSystem &) = delete;
    ~AudioSystem() override;

    /// The current engine's audio service, opening the device on first use.
    static AudioSystem &Get();
    /// Makes every audio service opened from now on use the silent dummy driver.
    static void ForceDummyDriver(bool dummy);

    /// The mixer is open and can decode and play.
    bool IsOpen() const
    {
        return m_open;
    }
    /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy"), empty when closed.
    const std::string &GetDriverName() const
    {
        return m_driver;
    }
    /// The device's sample rate, channel count and bytes per sample frame.
    int GetFrequency() const
    {
        return m_frequency;
    }
    int GetFrameBytes() const
    {
        return m_frameBytes;
    }

    /// Plays `chunk` on a free channel, `loops` extra times (-1: forever), at `volume` 0..1.
    /// An invalid voice when the mixer is closed.
    AudioVoice Play(Mix_Chunk &chunk, int loops, float volume);
    bool IsPlaying(const AudioVoice &voice) const;
    void Stop(const AudioVoice &voice);
    void SetVolume(const AudioVoice &voice, float volume);
    /// The voice's volume on the mixer, 0..1; 0 for a voice that is not playing.
    float GetVolume(const AudioVoice &voice) const;

  private:
    bool Open(bool dummy);
    void Close();
    bool Owns(const AudioVoice &voice) const;

    const MixerLibrary *m_mixer = nullptr; // set while open
    bool m_open = false;
    std::string m_driver;
    int m_frequency = 0;
    int m_frameBytes = 0;
    std::vector<std::uint64_t> m_channelSerials; // the play that last claimed each channel
    std::uint64_t m_nextSerial = 1;
};

} // namespace engine
