/*
 * Follows a particle burst through its states (playing, paused, stopped, run out), then checks
 * looping, fading and the fields read from a prefab. Time moves only through Step and Advance, so
 * particle counts, positions and ages can be compared between calls.
 */
#include "engine/ui/ParticleBurst.h"

#include "engine/Node.h"
#include "engine/Resources.h"
#include "support/EngineTest.h"

namespace
{

using engine::Node;
using engine::ParticleBurst;

class ParticleBurstTest : public testing_support::EngineTest
{
  protected:
    ParticleBurst &MakeBurst(bool loop)
    {
        Node &node = Node::CreateUi("Burst");
        auto &burst = node.AddComponent<ParticleBurst>();
        burst.SetLooping(loop);
        return burst;
    }
};

TEST_F(ParticleBurstTest, PlaysPausesStopsAndEndsOnItsOwn)
{
    ParticleBurst &burst = MakeBurst(false); // plays on enable
    EXPECT_TRUE(burst.IsPlaying());
    EXPECT_EQ(burst.GetParticles().size(), 24u);
    Step(6);
    // Kept as a copy, since the particle itself goes on changing and the pause check needs the old
    // position.
    const engine::Vec2 flown = burst.GetParticles().front().position;
    EXPECT_GT(flown.Length(), 1.0f);

    burst.Pause();
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_TRUE(burst.IsPaused());
    Step(10);
    EXPECT_EQ(burst.GetParticles().front().position, flown);

    burst.Play(); // resumes, no new burst
    EXPECT_TRUE(burst.IsPlaying());
    EXPECT_EQ(burst.GetParticles().size(), 24u);
    // Longer than the particles live. Without looping no new ones follow, so the burst ends by
    // itself.
    Advance(1.0);
    EXPECT_TRUE(burst.GetParticles().empty());
    EXPECT_FALSE(burst.IsPlaying());

    burst.Play();
    burst.Play(); // a second play while playing adds a second burst
    // The run before had ended, so the first Play starts from nothing: 24 + 24 = 48.
    EXPECT_EQ(burst.GetParticles().size(), 48u);
    burst.Stop();
    EXPECT_TRUE(burst.GetParticles().empty());
    EXPECT_FALSE(burst.IsPlaying());
    Step(3);
    EXPECT_TRUE(burst.GetParticles().empty());
}

TEST_F(ParticleBurstTest, LoopsKeepEmittingAndFade)
{
    ParticleBurst &burst = MakeBurst(true);
    // Adding the component already started a burst before MakeBurst turned looping on, so it is
    // restarted to run as a loop from its beginning.
    burst.Stop();
    burst.Play();
    Advance(3.0);
    EXPECT_TRUE(burst.IsPlaying());
    EXPECT_FALSE(burst.GetParticles().empty());
    // The argument runs from 0 at a particle's birth to 1 at its end, and the alpha falls from
    // opaque to clear along it.
    EXPECT_FLOAT_EQ(burst.ColorAt(0.0f).a, 1.0f);
    EXPECT_FLOAT_EQ(burst.ColorAt(1.0f).a, 0.0f);
}

TEST_F(ParticleBurstTest, ReadsItsTemplateFieldsAndPrewarms)
{
    const auto &gallery = *Eng().GetResources().Instantiate("Prefabs/WidgetGallery");
    const Node *node = gallery.Find("Effects/Burst");
    ASSERT_NE(node, nullptr);
    const auto *burst = node->GetComponent<ParticleBurst>();
    ASSERT_NE(burst, nullptr);
    EXPECT_NE(burst->GetSprite(), nullptr);
    EXPECT_TRUE(burst->IsLooping());
    EXPECT_EQ(burst->GetCount(), 36);
    // Prewarmed: the particles are already on their way before the first frame.
    EXPECT_GT(burst->GetParticles().front().age, 0.1f);
}

} // namespace
