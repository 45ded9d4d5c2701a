#pragma once

#include "core/Singleton.h"
#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/audio/AudioSource.h"

#include <string_view>
#include <vector>

namespace engine
{
class Node;
}

/// The sound player: effects and background music on the audio sources of the "Main Camera" node
/// (source 0 the music, one source per effect, identified by its clip's name), honouring the mute
/// settings that the settings dialog stores.
class AudioMgr : public Singleton<AudioMgr>
{
  public:
    /// Preference keys: 1 mutes the effects; 1 mutes the music; a volume other than full.
    static constexpr const char *kIsMuteKey = "isMute";
    static constexpr const char *kBGMuteKey = "BGMute";
    static constexpr const char *kVolumeKey = "Vo";
    static constexpr const char *kCameraName = "Main Camera";

    /// The effect mute setting as last read.
    bool isMute = false;
    /// The camera's sources found at the last play request.
    std::vector<engine::Ref<engine::AudioSource>> m_AllAudio;
    /// Connecting and disconnecting are safe from any thread.
    engine::Signal<void(bool), AudioMgr> SetSound;
    static engine::Signal<void(bool), AudioMgr> SetMusic;

    /// Plays the effect whose clip is named `audio` ("02" … "07"), unless effects are muted.
    void PlayAudios(std::string_view audio, float vo = 1.0f);
    /// `isBGMute` true plays the music from the start (muted when the music is muted), false stops it.
    void PlayBGAudios(bool isBGMute, float vo = 1.0f);
    /// Plays the clip "Audio/" + `path` on `node`'s own source (added if missing), unless effects are muted.
    void GetAudioByName(engine::Node &node, std::string_view path, bool isloop = false);
    void SetStop(engine::Node &node);
    void SetAudioSound(bool isPlay);
    void SetAudioMusic(bool isPlay);
    /// Drops SetMusic's handlers: part of the game's teardown (Game).
    static void ResetRunState();

  private:
    void FindSources();
    static float VolumeFor(float vo);

    engine::Ref<engine::Node> m_camera;
};
