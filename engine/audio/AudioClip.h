#pragma once

#include "engine/Asset.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

struct Mix_Chunk;

namespace engine
{

class AudioSystem;

/// A sound (".wav", ".ogg" or ".mp3"). Loading only checks that the file looks like one; it is
/// decoded in full to the audio device's format when first played, so sounds that a run never plays
/// cost nothing. On the silent dummy driver a PCM WAV sound is never decoded at all.
class AudioClip final : public Asset
{
  public:
    AudioClip(std::string path, std::filesystem::path file);
    ~AudioClip() override;

    /// Seconds of sound (decodes the clip); 0 when it does not decode.
    float GetLength() const;
    /// The decoded sound, decoded on the first call (opening the engine's audio service if needed);
    /// null, with one warning, when audio is closed or the file does not decode. On the dummy driver,
    /// silence of the sound's length.
    Mix_Chunk *GetChunk() const;
    /// Holds its samples: decoded, or the dummy driver's silence.
    bool HoldsSamples() const
    {
        return m_chunk != nullptr;
    }
    std::size_t GetMemoryBytes() const override;

    static std::span<const char *const> Extensions();
    /// Null (and a warning) when the file does not start like a sound.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path &file, const std::string &path);

  private:
    bool PlaySilently(const AudioSystem &audio) const;

    std::filesystem::path m_file;
    mutable void *m_silence = nullptr; // the dummy driver's stand-in samples, owned here
    mutable Mix_Chunk *m_chunk = nullptr;
    mutable float m_length = 0.0f;
    mutable bool m_decodeFailed = false;
};

} // namespace engine
