/*
 * Moves a node frame by frame and checks which points its trail records, how long they last, and
 * that clearing or switching off emission leaves none behind.
 */
#include "engine/ui/Trail.h"

#include "engine/Node.h"
#include "support/EngineTest.h"

namespace
{

using engine::Node;
using engine::Trail;

class TrailTest : public testing_support::EngineTest
{
};

TEST_F(TrailTest, RecordsMovementForItsTimeAndClears)
{
    Node &node = Node::CreateUi("Mover");
    auto &trail = node.AddComponent<Trail>();
    trail.SetTime(0.5f);
    for (int i = 1; i <= 10; ++i)
    {
        node.SetLocalPosition({static_cast<float>(i) * 20.0f, 0.0f, 0.0f});
        Step(1);
    }
    // Ten moves of 20 end at x = 200, with at least one point for each moved frame.
    ASSERT_GE(trail.GetPoints().size(), 10u);
    EXPECT_FLOAT_EQ(trail.GetPoints().back().position.x, 200.0f);

    // Standing still: no new points, the old ones age out, leaving the node's own spot.
    const std::size_t before = trail.GetPoints().size();
    Step(2);
    EXPECT_EQ(trail.GetPoints().size(), before);
    // Longer than the trail's 0.5 s, so the points recorded on the way have expired.
    Advance(0.6);
    ASSERT_EQ(trail.GetPoints().size(), 1u);
    EXPECT_FLOAT_EQ(trail.GetPoints().front().position.x, 200.0f);

    trail.Clear();
    EXPECT_TRUE(trail.GetPoints().empty());
    node.SetLocalPosition({0.0f, 0.0f, 0.0f});
    Step(1);
    node.SetLocalPosition({0.0f, 100.0f, 0.0f});
    Step(1);
    // One point for each of the two moved frames, and nothing left from the stretch before Clear.
    EXPECT_EQ(trail.GetPoints().size(), 2u);
    trail.Clear();

    trail.SetEmitting(false);
    node.SetLocalPosition({0.0f, 300.0f, 0.0f});
    Step(1);
    EXPECT_TRUE(trail.GetPoints().empty());
}

} // namespace
