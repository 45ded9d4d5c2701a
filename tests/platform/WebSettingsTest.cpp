/*
 * Checks that web limits are read from the settings: a missing key gives the default, a set value
 * is used, and a number too large to hold falls back to the default.
 */
#include "platform/WebSettings.h"

#include "base/Settings.h"

#include <gtest/gtest.h>

TEST(WebSettingsTest, LimitsComeFromTheWebSection)
{
    std::string error;
    auto settings = base::Settings::Parse("{}", "none", error);
    ASSERT_TRUE(settings);
    EXPECT_EQ(platform::WebSettings::Limits(*settings).timeoutSeconds, 20.0);
    ASSERT_TRUE(settings->Set("web.timeout_seconds", "2.5", "test", error));
    // Set accepts this text; the fallback shows only in Limits.
    ASSERT_TRUE(settings->Set("web.max_download_bytes", "99999999999999999999999", "test", error));
    const engine::WebLimits limits = platform::WebSettings::Limits(*settings);
    EXPECT_EQ(limits.timeoutSeconds, 2.5);
    EXPECT_EQ(limits.maxReplyBytes, engine::WebLimits{}.maxReplyBytes);
    EXPECT_EQ(limits.maxDownloadBytes, engine::WebLimits{}.maxDownloadBytes) << "too large for the machine";
}
