/*
 * Checks AudioMgr against the audio sources on the camera of the UI fixture: one looping music
 * source followed by the effect sources. The tests find an effect by its clip name, play it
 * through AudioMgr and read the state back from the source. Mute and volume also pass through the
 * stored preferences, so the order of writing a preference and playing a clip matters.
 */
#include "ui/AudioMgr.h"

#include "engine/Preferences.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

namespace
{

class AudioMgrTest : public ui_test::UiFixture
{
  protected:
    std::vector<engine::AudioSource *> Sources()
    {
        return camera->GetComponents<engine::AudioSource>();
    }
    // Returns the first source whose clip has this name and skips sources without a clip. It
    // throws when none matches, since a reference can't stand for "not found".
    engine::AudioSource &Effect(const std::string &name)
    {
        for (engine::AudioSource *source : Sources())
        {
            if (source->GetClip() && source->GetClip()->GetName() == name)
            {
                return *source;
            }
        }
        throw std::runtime_error("no source for " + name);
    }
};

TEST_F(AudioMgrTest, TheCameraHasTheMusicFirstAndOneSourcePerEffect)
{
    const auto sources = Sources();
    ASSERT_EQ(sources.size(), 7u);
    EXPECT_EQ(sources[0]->GetClip()->GetName(), "BG");
    EXPECT_TRUE(sources[0]->GetLoop());
    for (int i = 1; i <= 6; ++i)
    {
        ASSERT_TRUE(sources[i]->GetClip());
        // Clip names run one ahead of the index: source 1 holds "02" and source 6 holds "07".
        EXPECT_EQ(sources[i]->GetClip()->GetName(), "0" + std::to_string(i + 1));
        EXPECT_FALSE(sources[i]->IsPlaying());
    }
}

TEST_F(AudioMgrTest, EffectsPlayByClipNameUnlessMuted)
{
    AudioMgr::Instance().PlayAudios("03", 1.0f);
    EXPECT_TRUE(Effect("03").IsPlaying());
    EXPECT_FALSE(Effect("04").IsPlaying());
    EXPECT_FALSE(AudioMgr::Instance().isMute);
    Effect("03").Stop();

    // The preference is written behind AudioMgr's back; the next PlayAudios call must pick it up
    // and set isMute.
    engine::Preferences::Get().SetInt(AudioMgr::kIsMuteKey, 1);
    AudioMgr::Instance().PlayAudios("04", 1.0f);
    EXPECT_TRUE(AudioMgr::Instance().isMute);
    EXPECT_FALSE(Effect("04").IsPlaying());
    for (std::size_t i = 1; i < Sources().size(); ++i)
    {
        EXPECT_TRUE(Sources()[i]->GetMute());
    }
    EXPECT_FALSE(Sources()[0]->GetMute()); // the music is not an effect

    engine::Preferences::Get().SetInt(AudioMgr::kIsMuteKey, 0);
    AudioMgr::Instance().PlayAudios("05", 1.0f);
    // Playing "05" has to unmute the whole row of effects, not just the source that plays.
    for (std::size_t i = 1; i < Sources().size(); ++i)
    {
        EXPECT_FALSE(Sources()[i]->GetMute());
    }
    EXPECT_TRUE(Effect("05").IsPlaying());
}

TEST_F(AudioMgrTest, AVolumeOtherThanFullIsStoredAndUsed)
{
    AudioMgr::Instance().PlayAudios("02", 0.4f);
    EXPECT_FLOAT_EQ(engine::Preferences::Get().GetFloat(AudioMgr::kVolumeKey), 0.4f);
    EXPECT_FLOAT_EQ(Effect("02").GetVolume(), 0.4f);
    AudioMgr::Instance().PlayBGAudios(true, 0.4f);
    EXPECT_FLOAT_EQ(Sources()[0]->GetVolume(), 0.4f);
}

TEST_F(AudioMgrTest, ClipsByNameOnAnyNodeAndStopping)
{
    engine::Node &node = engine::Node::Create("Speaker");
    // The new node has no audio source of its own, so this call must add one as well as choose the
    // clip and loop it.
    AudioMgr::Instance().GetAudioByName(node, "06", true);
    auto *source = node.GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->GetLoop());
    AudioMgr::Instance().SetStop(node);
    EXPECT_FALSE(source->IsPlaying());

    bool heard = false;
    engine::Connection music = AudioMgr::SetMusic.Connect([&](bool on) { heard = on; });
    AudioMgr::Instance().SetAudioMusic(true);
    EXPECT_TRUE(heard);
}

} // namespace
