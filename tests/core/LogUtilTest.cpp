/*
 * Pins the text and the on/off switch of the logging helper. A LogCapture collects what is logged,
 * and the tests compare its lines by level: D arrives at Info and Error at Error, both with ">>>>"
 * between tag and message. The switch is static state shared by both calls, and an engine restart
 * puts it back on.
 */
#include "core/LogUtil.h"

#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

using engine::LogLevel;

namespace
{

using LogUtilTest = testing_support::EngineTest;

TEST_F(LogUtilTest, WritesTagArrowsAndMessageAsOneLine)
{
    testing_support::LogCapture log;
    LogUtil::D("tag", 5);
    LogUtil::D("Http", std::string("sign-in ok"));
    LogUtil::D("Tag", static_cast<const char *>(nullptr)); // an absent message is empty text
    LogUtil::D("vir", true);                               // flags and numbers as a stream writes them
    LogUtil::D("off", false);
    // The smallest int is spelled as a subtraction, since 2147483648 itself does not fit an int.
    LogUtil::D("n", -2147483647 - 1);
    LogUtil::D("big", std::uint64_t{18446744073709551615u});
    LogUtil::D("c", 'x');
    LogUtil::D("y", -0.1f);
    LogUtil::Error("Tag", "bad");
    LogUtil::Error("Money", 1.5f);
    EXPECT_EQ(log.Texts(LogLevel::Info),
              (std::vector<std::string>{"tag>>>>5", "Http>>>>sign-in ok", "Tag>>>>", "vir>>>>1", "off>>>>0",
                                        "n>>>>-2147483648", "big>>>>18446744073709551615", "c>>>>x", "y>>>>-0.1"}));
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Tag>>>>bad", "Money>>>>1.5"}));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST_F(LogUtilTest, OneSwitchSilencesBothLevelsAndIsOnAgainInTheNextRun)
{
    EXPECT_TRUE(LogUtil::isLog);
    testing_support::LogCapture log;
    LogUtil::setLogDebug(false);
    LogUtil::D("tag", 5);
    LogUtil::Error("tag", 7);
    EXPECT_TRUE(log.Texts(LogLevel::Info).empty());
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    LogUtil::setLogDebug(true);
    LogUtil::D("tag", 6);
    EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"tag>>>>6"});

    // Left off on purpose, so that nothing but the restart can explain the value read next.
    LogUtil::setLogDebug(false);
    RestartEngine(); // the harness resets every static slot
    EXPECT_TRUE(LogUtil::isLog);
}

} // namespace
