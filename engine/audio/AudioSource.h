#pragma once

#include "engine/Component.h"
#include "engine/audio/AudioSystem.h"

#include <memory>
#include <vector>

namespace engine
{

class AudioClip;

/// Plays a clip from its node: volume, mute, looping and play-on-enable, plus one-shot sounds that
/// overlap it. A muted source keeps playing silently, so unmuting resumes where the sound is.
/// Sounds stop when the source is disabled or destroyed.
class AudioSource : public Component
{
  public:
    const std::shared_ptr<AudioClip> &GetClip() const
    {
        return m_clip;
    }
    /// Takes effect at the next Play.
    void SetClip(std::shared_ptr<AudioClip> clip)
    {
        m_clip = std::move(clip);
    }
    float GetVolume() const
    {
        return m_volume;
    }
    /// 0..1; applies to the sounds playing now as well.
    void SetVolume(float volume);
    bool GetMute() const
    {
        return m_mute;
    }
    void SetMute(bool mute);
    bool GetLoop() const
    {
        return m_loop;
    }
    /// Takes effect at the next Play.
    void SetLoop(bool loop)
    {
        m_loop = loop;
    }
    bool GetPlayOnAwake() const
    {
        return m_playOnAwake;
    }
    void SetPlayOnAwake(bool playOnAwake)
    {
        m_playOnAwake = playOnAwake;
    }

    /// Plays the clip from the start, replacing its sound if it is playing.
    void Play();
    /// Stops the clip and the one-shot sounds.
    void Stop();
    /// The clip (not a one-shot sound) is playing.
    bool IsPlaying() const;
    /// Plays `clip` once over whatever plays, at the source's volume times `volumeScale`.
    void PlayOneShot(const std::shared_ptr<AudioClip> &clip, float volumeScale = 1.0f);

    /// The mixer voice of the clip, for diagnostics.
    const AudioVoice &GetVoice() const
    {
        return m_voice;
    }

    /// Fields: "clip" (resource path), "volume", "mute", "loop", "playOnAwake".
    void Deserialize(TemplateReader &reader) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct OneShot
    {
        AudioVoice voice;
        float volumeScale;
        std::shared_ptr<AudioClip> clip; // kept loaded while it plays
    };

    float EffectiveVolume(float scale = 1.0f) const
    {
        return m_mute ? 0.0f : m_volume * scale;
    }
    void ApplyVolume();
    AudioSystem *Audio() const;

    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1.0f;
    bool m_mute = false;
    bool m_loop = false;
    bool m_playOnAwake = true;
    AudioVoice m_voice;
    std::shared_ptr<AudioClip> m_playingClip;
    std::vector<OneShot> m_oneShots;
};

} // namespace engine
