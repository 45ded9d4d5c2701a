#pragma once

#include "engine/Asset.h"

#include <filesystem>
#include <memory>
#include <span>

struct Mix_Chunk;

namespace engine
{

/// A sound (".wav", ".ogg" or ".mp3"), decoded in full to the audio device's format on load.
class AudioClip final : public Asset
{
  public:
    AudioClip(std::string path, Mix_Chunk *chunk, float length);
    ~AudioClip() override;

    /// Seconds of sound.
    float GetLength() const
    {
        return m_length;
    }
    Mix_Chunk &GetChunk() const
    {
        return *m_chunk;
    }

    static std::span<const char *const> Extensions();
    /// Opens the engine's audio service if needed; null (and a warning) when the file does not decode.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path &file, const std::string &path);

  private:
    Mix_Chunk *m_chunk = nullptr;
    float m_length = 0.0f;
};

} // namespace engine
