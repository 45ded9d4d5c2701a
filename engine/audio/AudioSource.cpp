/*
 * Plays one main sound and any number of overlapping one-shots for a component, through the
 * engine's audio service. The main sound has a single voice, so playing it again restarts it,
 * while each one-shot keeps its own voice and volume scale. Volume and mute changes reach all of
 * these voices at once, and disabling or destroying the component silences them.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/TemplateReader.h"
#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace engine
{

AudioSystem *AudioSource::Audio() const
{
    return Engine::Exists() ? Engine::Get().FindService<AudioSystem>() : nullptr;
}

void AudioSource::SetVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute)
{
    m_mute = mute;
    ApplyVolume();
}

void AudioSource::ApplyVolume()
{
    if (AudioSystem *audio = Audio())
    {
        audio->SetVolume(m_voice, EffectiveVolume());
        for (const OneShot &shot : m_oneShots)
        {
            audio->SetVolume(shot.voice, EffectiveVolume(shot.volumeScale));
        }
    }
}

void AudioSource::Play()
{
    AudioSystem &audio = AudioSystem::Get();
    // The old voice stops before its clip is let go, since the clip owns the samples being played.
    audio.Stop(m_voice);
    m_voice = {};
    m_playingClip.reset();
    Mix_Chunk *chunk = m_clip ? m_clip->GetChunk() : nullptr;
    if (chunk == nullptr)
    {
        return;
    }
    m_voice = audio.Play(*chunk, m_loop ? -1 : 0, EffectiveVolume());
    // Held apart from m_clip, so the playing samples outlive a change of clip.
    m_playingClip = m_clip;
}

void AudioSource::Stop()
{
    if (AudioSystem *audio = Audio())
    {
        audio->Stop(m_voice);
        for (const OneShot &shot : m_oneShots)
        {
            audio->Stop(shot.voice);
        }
    }
    m_voice = {};
    m_playingClip.reset();
    m_oneShots.clear();
}

bool AudioSource::IsPlaying() const
{
    const AudioSystem *audio = Audio();
    return audio != nullptr && audio->IsPlaying(m_voice);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip> &clip, float volumeScale)
{
    Mix_Chunk *chunk = clip ? clip->GetChunk() : nullptr;
    if (chunk == nullptr)
    {
        return;
    }
    AudioSystem &audio = AudioSystem::Get();
    // Finished one-shots are dropped here, which keeps the list from growing and releases their
    // clips.
    std::erase_if(m_oneShots, [&audio](const OneShot &shot) { return !audio.IsPlaying(shot.voice); });
    // Only negative scales are cut: -0.5 becomes 0, 1.5 stays 1.5.
    const float scale = std::max(volumeScale, 0.0f);
    const AudioVoice voice = audio.Play(*chunk, 0, EffectiveVolume(scale));
    if (voice.channel >= 0)
    {
        m_oneShots.push_back({voice, scale, clip});
    }
}

void AudioSource::Deserialize(TemplateReader &reader)
{
    std::string clip;
    reader.Read("clip", clip);
    if (!clip.empty())
    {
        m_clip = Resources::Get().Load<AudioClip>(clip);
        if (!m_clip)
        {
            Log::Warning("template " + reader.TemplatePath() + ": no audio clip \"" + clip + "\"");
        }
    }
    reader.Read("volume", m_volume);
    // Read writes the field directly, bypassing SetVolume's clamp; a template's 1.5 becomes 1.
    m_volume = std::clamp(m_volume, 0.0f, 1.0f);
    reader.Read("mute", m_mute);
    reader.Read("loop", m_loop);
    reader.Read("playOnAwake", m_playOnAwake);
}

void AudioSource::OnEnable()
{
    // Runs at every enable, so re-enabling starts the clip afresh.
    if (m_playOnAwake && m_clip)
    {
        Play();
    }
}

void AudioSource::OnDisable()
{
    Stop();
}

void AudioSource::OnDestroy()
{
    Stop();
}

} // namespace engine
