/*
 * Binds the SDL_mixer functions at run time into one shared table, which Get returns only if every
 * function was found.
 */
#include "engine/audio/MixerLibrary.h"

#include "engine/Log.h"
#include "engine/SharedLibrary.h"

namespace engine
{

namespace
{

SharedLibrary &Library()
{
    // Get and Prefetch must share this one object, so that a prefetch serves the later binding.
    static SharedLibrary library(MORVESSA_MIXER_LIBRARY);
    return library;
}

} // namespace

const MixerLibrary *MixerLibrary::Get()
{
    // The initializer runs once, so a failure is cached too: later calls return null without
    // another attempt or log line.
    static const MixerLibrary *bound = []() -> const MixerLibrary *
    {
        static MixerLibrary functions;
        SharedLibrary &library = Library();
        // The chain stops at the first function that fails to bind, leaving the rest null; such a
        // table is not handed out.
        const bool complete =
            library.Bind(functions.OpenAudio, "Mix_OpenAudio") &&
            library.Bind(functions.CloseAudio, "Mix_CloseAudio") &&
            library.Bind(functions.QuerySpec, "Mix_QuerySpec") &&
            library.Bind(functions.AllocateChannels, "Mix_AllocateChannels") &&
            library.Bind(functions.PlayChannel, "Mix_PlayChannel") &&
            library.Bind(functions.HaltChannel, "Mix_HaltChannel") && library.Bind(functions.Playing, "Mix_Playing") &&
            library.Bind(functions.Volume, "Mix_Volume") && library.Bind(functions.LoadWAV, "Mix_LoadWAV") &&
            library.Bind(functions.QuickLoadRaw, "Mix_QuickLoad_RAW") &&
            library.Bind(functions.FreeChunk, "Mix_FreeChunk");
        if (!complete)
        {
            Log::Error("cannot load the audio mixer: " + library.GetError());
            return nullptr;
        }
        return &functions;
    }();
    return bound;
}

void MixerLibrary::Prefetch()
{
    Library().Prefetch();
}

} // namespace engine
