#include "ui/AudioMgr.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"

#include <string>

engine::Signal<void(bool), AudioMgr> AudioMgr::SetMusic;

void AudioMgr::ResetRunState()
{
    // Nobody in the game subscribes; tests may, and must not leak subscribers into the next game.
    SetMusic.DisconnectAll();
}

void AudioMgr::FindSources()
{
    m_AllAudio.clear();
    // A search of the whole scene by name on every effect was most of a merge's sound: the camera
    // is searched for again only once the one found is gone, renamed or inactive.
    engine::Node *camera = m_camera.Get();
    if (camera == nullptr || !camera->ActiveInHierarchy() || camera->GetName() != kCameraName)
    {
        camera = engine::Engine::Get().GetScene().Find(kCameraName);
        m_camera = engine::Ref<engine::Node>(camera);
    }
    if (camera == nullptr)
    {
        return;
    }
    for (engine::AudioSource *source : camera->GetComponents<engine::AudioSource>())
    {
        m_AllAudio.emplace_back(source);
    }
}

float AudioMgr::VolumeFor(float vo)
{
    return vo == 1.0f ? 1.0f : engine::Preferences::Get().GetFloat(kVolumeKey);
}

void AudioMgr::PlayAudios(std::string_view audio, float vo)
{
    FindSources();
    auto &prefs = engine::Preferences::Get();
    if (vo != 1.0f)
    {
        prefs.SetFloat(kVolumeKey, vo);
    }
    isMute = prefs.GetInt(kIsMuteKey) == 1;
    for (std::size_t i = 1; i < m_AllAudio.size(); ++i)
    {
        engine::AudioSource *source = m_AllAudio[i].Get();
        if (source == nullptr)
        {
            continue;
        }
        if (isMute)
        {
            source->SetMute(true);
            continue;
        }
        source->SetMute(false);
        if (source->GetClip() && source->GetClip()->GetName() == audio)
        {
            source->SetVolume(VolumeFor(vo));
            source->Play();
        }
    }
}

void AudioMgr::PlayBGAudios(bool isBGMute, float vo)
{
    FindSources();
    if (m_AllAudio.empty() || !m_AllAudio[0])
    {
        return;
    }
    engine::AudioSource &music = *m_AllAudio[0];
    if (!isBGMute)
    {
        music.Stop();
        return;
    }
    music.SetMute(engine::Preferences::Get().GetInt(kBGMuteKey) == 1);
    music.SetVolume(VolumeFor(vo));
    music.Play();
}

void AudioMgr::GetAudioByName(engine::Node &node, std::string_view path, bool isloop)
{
    auto *source = node.GetComponent<engine::AudioSource>();
    if (source == nullptr)
    {
        source = &node.AddComponent<engine::AudioSource>();
    }
    if (isMute)
    {
        source->Stop();
        return;
    }
    source->SetClip(engine::Resources::Get().Load<engine::AudioClip>("Audio/" + std::string(path)));
    // Looping takes effect at the next play, so it is set before playing.
    source->SetLoop(isloop);
    source->Play();
}

void AudioMgr::SetStop(engine::Node &node)
{
    if (auto *source = node.GetComponent<engine::AudioSource>())
    {
        source->Stop();
    }
}

void AudioMgr::SetAudioSound(bool isPlay)
{
    SetSound.Raise(isPlay);
}

void AudioMgr::SetAudioMusic(bool isPlay)
{
    SetMusic.Raise(isPlay);
}
