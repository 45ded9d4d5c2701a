#pragma once

#include <SDL_mixer.h>

namespace engine
{

/// The SDL_mixer functions the engine calls. SDL_mixer and the codec libraries it brings are opened
/// when audio first opens, not at process start.
struct MixerLibrary
{
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoadRaw = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;

    /// The functions, the library opened on the first call (waiting for a prefetch under way); null, with
    /// one error line, when it cannot be opened or lacks one of them.
    static const MixerLibrary *Get();
    /// Starts opening the library on a worker thread, for a run that is going to play sound.
    static void Prefetch();
};

} // namespace engine
