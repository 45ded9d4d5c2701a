/*
 * Checks the error lines a component writes once it starts, read from the fixture's captured log.
 */
#include "ui/TestShow.h"

#include "engine/Node.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

namespace
{

class TestShowTest : public ui_test::UiFixture
{
};

TEST_F(TestShowTest, WritesThirtyNumberedErrorLinesAtItsStart)
{
    engine::Node::Create("Diag").AddComponent<TestShow>();
    // Drops what was logged so far, so the count covers the single step.
    logLines.clear();
    Step(1);
    ASSERT_EQ(logLines.size(), 30u);
    EXPECT_EQ(logLines[0], "error: 测试 1---False");
    EXPECT_EQ(logLines[9], "error: 测试 10---True");
    EXPECT_EQ(logLines[29], "error: 测试 30---True");
}

} // namespace
