/*
 * Checks where LogicTips places new tips and how long they live. Tips added in the same frame
 * stack downwards, while a tip added after the last one has risen or gone starts at the centre.
 * The tests hold nodes through engine::Ref, which turns false once the node is destroyed, and move
 * time on with Advance.
 */
#include "ui/LogicTips.h"

#include "core/LogicMgr.h"
#include "engine/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

namespace
{

class LogicTipsTest : public ui_test::UiFixture
{
  protected:
    LogicTips &Tips()
    {
        return *LogicMgr::GetInstance()->GetLogic<LogicTips>();
    }
};

TEST_F(LogicTipsTest, TipsAddedTogetherStackOneAndAFifthSpriteHeightsApart)
{
    Tips().AddTips("一");
    // Taken at once, because LastTips() moves on to the newer tip with the next AddTips.
    const engine::Ref<engine::Node> first(Tips().LastTips());
    Tips().AddTips("二");
    const engine::Ref<engine::Node> second(Tips().LastTips());
    Tips().AddTips("三");
    const engine::Ref<engine::Node> third(Tips().LastTips());
    const float h = first->Find("TipsSprite")->GetRectSize().y;
    EXPECT_EQ(first->GetLocalPosition().y, 0.0f);
    // Each tip sits 1.2 sprite heights below the one before: with h = 50 the second is at -60 and
    // the third at -120.
    EXPECT_FLOAT_EQ(second->GetLocalPosition().y, -1.2f * h);
    EXPECT_FLOAT_EQ(third->GetLocalPosition().y, -2.4f * h);
    EXPECT_EQ(first->GetParent()->GetName(), "Tips");
    EXPECT_EQ(second->Find("TipsSprite/Label")->GetComponent<engine::Text>()->GetText(), "二");
}

TEST_F(LogicTipsTest, ATipAfterTheLastHasRisenOrGoneStartsAtTheCentre)
{
    Tips().AddTips("first");
    const engine::Ref<engine::Node> first(Tips().LastTips());
    Advance(0.8); // risen past its own height, not yet faded
    ASSERT_TRUE(first);
    Tips().AddTips("second");
    EXPECT_EQ(Tips().LastTips()->GetLocalPosition(), (engine::Vec3{0, 0, 0}));
    Advance(5.0);
    EXPECT_FALSE(first);
    // LastTips() must give null once the tip is destroyed, not a stale pointer; the next tip then
    // starts at the centre.
    EXPECT_EQ(Tips().LastTips(), nullptr);
    Tips().AddTips("third");
    EXPECT_EQ(Tips().LastTips()->GetLocalPosition(), (engine::Vec3{0, 0, 0}));
}

TEST_F(LogicTipsTest, ATipDestroysItselfWhenItsFadeEnds)
{
    Tips().AddTips("bye");
    const engine::Ref<engine::Node> tip(Tips().LastTips());
    Advance(1.0);
    ASSERT_TRUE(tip);
    // One second in, the tip is still fully opaque; the fade and the destruction both fall within
    // the second that follows.
    EXPECT_FLOAT_EQ(tip->GetComponent<engine::CanvasGroup>()->GetAlpha(), 1.0f);
    Advance(1.0);
    EXPECT_FALSE(tip);
}

} // namespace
