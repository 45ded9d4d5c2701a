#include "engine/audio/AudioClip.h"

#include "engine/Log.h"
#include "engine/audio/AudioSystem.h"

#include <SDL_mixer.h>

namespace engine
{

AudioClip::AudioClip(std::string path, Mix_Chunk *chunk, float length)
    : Asset(std::move(path)), m_chunk(chunk), m_length(length)
{
}

AudioClip::~AudioClip()
{
    Mix_FreeChunk(m_chunk);
}

std::span<const char *const> AudioClip::Extensions()
{
    static const char *const extensions[] = {".wav", ".ogg", ".mp3"};
    return extensions;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    // Decoding converts to the device's format, so the mixer must be open first.
    const AudioSystem &audio = AudioSystem::Get();
    if (!audio.IsOpen())
    {
        Log::Warning("cannot load " + file.string() + ": audio is closed");
        return nullptr;
    }
    Mix_Chunk *chunk = Mix_LoadWAV(file.string().c_str());
    if (chunk == nullptr)
    {
        Log::Warning("cannot decode " + file.string() + ": " + Mix_GetError());
        return nullptr;
    }
    const float length =
        audio.GetFrameBytes() > 0 && audio.GetFrequency() > 0
            ? static_cast<float>(chunk->alen) / static_cast<float>(audio.GetFrameBytes() * audio.GetFrequency())
            : 0.0f;
    return std::make_shared<AudioClip>(path, chunk, length);
}

} // namespace engine
