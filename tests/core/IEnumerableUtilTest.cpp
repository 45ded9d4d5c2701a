/*
 * Turns lists and maps of std::any into one separated text and checks how items are converted,
 * trimmed and wrapped. Two outcomes are kept apart: a null or empty container gives an empty
 * string, while an item of an unknown kind gives no result and a log line. Trimming also covers a
 * NUL at the end of a text.
 */
#include "core/IEnumerableUtil.h"

#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/Resources.h"
#include "engine/ui/Text.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using IEnumerableUtilTest = testing_support::EngineTest;
using T = IEnumerableUtil::dicType;

TEST_F(IEnumerableUtilTest, ListToStringJoinsTrimmedItemsWithoutATrailingSeparator)
{
    const std::vector<std::any> texts{std::string("a"), std::string(" b "), std::string("c")};
    EXPECT_EQ(IEnumerableUtil::ListToString(&texts, ","), "a,b,c");
    // Items are trimmed before they are wrapped, so " b " becomes "[b]"; the space in the
    // separator stays.
    EXPECT_EQ(IEnumerableUtil::ListToString(&texts, ", ", "[", "]"), "[a], [b], [c]");
    EXPECT_EQ(IEnumerableUtil::ListToString(nullptr, ","), "");
    const std::vector<std::any> empty;
    EXPECT_EQ(IEnumerableUtil::ListToString(&empty, ","), "");
}

TEST_F(IEnumerableUtilTest, ItemsAreTextsNumbersOrEngineObjectsByName)
{
    engine::Node &node = engine::Node::Create("Sphere_8");
    engine::Text &text = node.AddComponent<engine::Text>();
    auto prefab = Eng().GetResources().Load<engine::NodeTemplate>("Prefabs/debugBats");
    ASSERT_TRUE(prefab);
    // std::any remembers the exact type put in. The cast therefore stores the Text as a Component
    // pointer; without it the item would be a Text pointer, which is a different type to any_cast.
    const std::vector<std::any> mixed{std::int32_t{8},
                                      "lit",
                                      &node,
                                      static_cast<engine::Component *>(&text),
                                      engine::Ref<engine::Node>(node),
                                      prefab,
                                      std::string("tail\0", 5)};
    EXPECT_EQ(IEnumerableUtil::ListToString(&mixed, "|"), "8|lit|Sphere_8|Sphere_8|Sphere_8|debugBats|tail");
}

TEST_F(IEnumerableUtilTest, AnUnknownItemKindIsLoggedAndMakesTheResultAbsent)
{
    testing_support::LogCapture log;
    // The valid "a" before the double is given up too: there is no partial result.
    const std::vector<std::any> odd{std::string("a"), 2.5};
    EXPECT_EQ(IEnumerableUtil::ListToString(&odd, ","), std::nullopt);
    EXPECT_EQ(log.Count("item的类型=double"), 1u);

    const std::map<std::string, std::any> bad{{"a", 1.5f}};
    // Only keys are asked for, yet the float value still makes the call fail, so values are
    // checked in this mode as well.
    EXPECT_EQ(IEnumerableUtil::DicToString(&bad, ";", T::key), std::nullopt);
    EXPECT_EQ(log.Count("item.value的类型不存在"), 1u);
}

TEST_F(IEnumerableUtilTest, DicToStringWritesKeysValuesOrBoth)
{
    // std::map walks its keys in sorted order, which fixes the order of the output. The spaces in
    // "b " and " two" show that keys and values are both trimmed.
    const std::map<std::string, std::any> dict{{"a", std::int32_t{1}}, {"b ", std::string(" two")}};
    EXPECT_EQ(IEnumerableUtil::DicToString(&dict, ";", T::key), "a;b");
    EXPECT_EQ(IEnumerableUtil::DicToString(&dict, ";", T::value, "<", ">"), "<1>;<two>");
    // The wrapping goes around the values and leaves the keys bare.
    EXPECT_EQ(IEnumerableUtil::DicToString(&dict, ";", T::keyandvalue, "'", "'"), "a = '1';b = 'two'");
    EXPECT_EQ(IEnumerableUtil::DicToString(nullptr, ";", T::key), "");
}

TEST_F(IEnumerableUtilTest, TrimEndingTurnsAFinalNulIntoSpaceAndTrims)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {std::string("x\0", 2), "x"}, {"  y \t", "y"}, {std::string("a\0b", 3), std::string("a\0b", 3)}};
    for (const auto &[input, expected] : cases)
    {
        EXPECT_EQ(IEnumerableUtil::TrimEnding(input), expected);
    }
}

} // namespace
