/*
 * Exercises the client that reports to outside services and exchanges a sign-in code, along with
 * the JSON bodies of two reports. The fixture points the service addresses at a local server,
 * fixes the clock and puts the client on a node. A test then triggers a send, advances the engine
 * with Step so the request can go out and be answered, and reads the outcome from the server's
 * verdicts and the captured log. The log is also searched for the access token and the secret,
 * which must not appear in it.
 */
#include "net/OtherHttpClient.h"

#include "analytics/AndroidSend.h"
#include "base/Crypto.h"
#include "base/JsonMapper.h"
#include "base/Settings.h"
#include "engine/Node.h"
#include "engine/web/WebRequests.h"
#include "net/OppoRequest.h"
#include "net/OtherRequest.h"
#include "platform/HostApp.h"
#include "platform/HostInbox.h"
#include "platform/WallClock.h"
#include "platform/desktop/DesktopHost.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using base::JsonMapper;
using testing::HasSubstr;
using testing::Not;

namespace
{

// 2024-03-10 12:00:00.250 UTC
constexpr std::int64_t kNowMs = 1710072000250;

// Compares the dumped text rather than parsed JSON, since equality of parsed objects could
// overlook a changed field order. The first body takes its time in seconds and holds the IMEI as
// an MD5 hash; the second takes milliseconds and holds it encrypted.
TEST(OtherRequestTest, BodiesKeepTheirFieldOrderAndForms)
{
    const OtherRequest cl = OtherRequest::Create("1234567890", "2345678901", "860000000000000", 1710072000);
    EXPECT_EQ(JsonMapper::Dump(cl.ToJson()),
              R"({"account_id":"1234567890","user_action_set_id":"2345678901","actions":[{"action_time":1710072000,)"
              R"("user_id":{"hash_imei":")" +
                  base::Crypto::Md5Hex("860000000000000") +
                  R"("},"action_type":"START_APP","action_param":{"length_of_stay":1}}]})");

    const auto oppo = OppoRequest::Create("", "morvessa-oppo-k1", "com.quendrix.play", "morvessa-salt-16", kNowMs);
    // Create returns an empty result for an unusable key, so this must pass before the value is
    // dereferenced.
    ASSERT_TRUE(oppo);
    // An empty IMEI is encrypted as the empty text: one block of padding.
    const std::string emptyImei = base::Crypto::Base64Encode(*base::Crypto::AesEcbEncrypt("", "morvessa-oppo-k1"));
    EXPECT_EQ(JsonMapper::Dump(oppo->ToJson()),
              R"({"appType":0,"dataType":1,"channerl":1,"imei":")" + emptyImei +
                  R"(","android":null,"oaid":null,"pkg":"com.quendrix.play","timestamp":1710072000250,)"
                  R"("salt":"morvessa-salt-16"})");
    EXPECT_FALSE(OppoRequest::Create("x", "short", "p", "s", 1)) << "a key that is not 16 bytes";
}

/// The client in a scene against the reference server, whose fake outside services check what
/// they receive; the desktop host answers the IMEI.
class OtherHttpClientTest : public testing_support::EngineTest
{
  protected:
    // The order matters: the engine comes up first, then the settings are adjusted and installed,
    // then the host is built from those current settings, and the client is created last, with
    // host and clock in place.
    void SetUp() override
    {
        EngineTest::SetUp();
        base::Settings settings = server.Settings();
        std::string error;
        for (const auto &[path, value] : {std::pair<std::string, std::string>{"wechat.oauth_url", server.BaseUrl()},
                                          {"reports.tencent_url", server.BaseUrl()},
                                          {"server.oppo_url", server.BaseUrl() + "/api/uploadActiveData"}})
        {
            ASSERT_TRUE(settings.Set(path, value, "test", error)) << error;
        }
        base::Settings::Install(std::move(settings));
        platform::HostApp::Install(std::make_unique<platform::DesktopHost>(base::Settings::Current(), DataDir()));
        // The clock stands 250 ms past a full second, so a time in seconds must come out as
        // 1710072000, with the fraction dropped.
        platform::WallClock::Force(platform::WallClock::TimePoint(std::chrono::milliseconds(kNowMs)));
        client = &engine::Node::Create("OtherHttpClient").AddComponent<OtherHttpClient>();
    }
    void TearDown() override
    {
        // Undone in reverse order: the host is removed while the engine still exists.
        platform::HostApp::Install(nullptr);
        EngineTest::TearDown();
    }

    /// The server's verdicts on the reports of `kind`: "accepted" or what was wrong.
    std::vector<std::string> Verdicts(const std::string &kind) const
    {
        std::vector<std::string> out;
        // An empty result means that no report of this kind reached the server, which the refusal
        // and failure tests rely on.
        for (const auto &report : server.Reports())
        {
            if (report["kind"] == kind)
            {
                out.push_back(report["detail"].get<std::string>());
            }
        }
        return out;
    }

    // Constructed before SetUp runs and destroyed after TearDown, so its address is valid for the
    // whole test.
    testing_support::DevServer server;
    testing_support::LogCapture log;
    // Not owned here: the component belongs to the node created in SetUp.
    OtherHttpClient *client = nullptr;
};

TEST_F(OtherHttpClientTest, TheOppoReportIsSignedOverTheExactBodyWithOneTimestamp)
{
    client->sendOppo();
    Step();
    // ElementsAre also fixes the count, so a second report would fail the test even if it were
    // accepted.
    EXPECT_THAT(Verdicts("oppo"), testing::ElementsAre("accepted"));
    EXPECT_EQ(log.Count("OtherHttpClient http>>>>返回数据>>>>{\"ret\":0,\"msg\":\"success\"}"), 1u);
}

TEST_F(OtherHttpClientTest, TheTencentAddressCarriesTheSameSecondsTwiceAndHidesItsToken)
{
    client->sendCL();
    Step();
    EXPECT_THAT(Verdicts("tencent"), testing::ElementsAre("accepted"));
    EXPECT_EQ(log.Count("time>>>>1710072000"), 1u);
    const std::string token = base::Settings::Current().GetOr("reports.access_token");
    // Without this flag the loop would pass when the address was not logged at all, and the
    // masking would go unchecked.
    bool sawUrl = false;
    for (const std::string &line : log.Texts(engine::LogLevel::Info))
    {
        EXPECT_THAT(line, Not(HasSubstr(token)));
        if (line.find("/v1.1/user_actions/add") != std::string::npos)
        {
            sawUrl = true;
            EXPECT_THAT(line, HasSubstr("access_token=***&timestamp=1710072000&nonce=1710072000"));
        }
    }
    EXPECT_TRUE(sawUrl);
}

TEST_F(OtherHttpClientTest, TheHostsWeChatSignInReachesTheCodeExchange)
{
    // The desktop host answers "loginWx" with the code from the settings, through the inbox.
    AndroidSend::WxLogin();
    Step(); // the inbox delivers the code: getToken sends
    Step(); // WeChat answers
    EXPECT_THAT(Verdicts("wechat"), testing::ElementsAre("accepted"));
    const std::string secret = base::Settings::Current().GetOr("wechat.secret");
    bool sawUrl = false;
    for (const std::string &line : log.Texts(engine::LogLevel::Info))
    {
        EXPECT_THAT(line, Not(HasSubstr(secret)));
        sawUrl = sawUrl || line.find("&secret=***&code=desktop-wx-code-1&") != std::string::npos;
    }
    EXPECT_TRUE(sawUrl);
}

TEST_F(OtherHttpClientTest, ACodeThatCouldChangeTheAddressIsRefused)
{
    // Each character here could alter the request address: "&" begins another parameter, "#" cuts
    // off the rest as a fragment, and "%" starts an escape. The empty code is refused as well.
    for (const char *code : {"", "abc&appid=wx0", "abc def", "abc#", "abc/../x", "c%26d", "código"})
    {
        platform::HostInbox::Deliver({"OtherHttpClient", "getToken", code});
    }
    // The successful sign-in needs two steps, so a request wrongly sent here would have had time
    // to reach the server.
    Step(2);
    EXPECT_TRUE(Verdicts("wechat").empty());
    EXPECT_EQ(engine::WebRequests::Get().PendingCount(), 0u);
}

TEST_F(OtherHttpClientTest, AFailedReportIsLoggedAndNotRetried)
{
    std::string error;
    base::Settings settings = base::Settings::Current();
    // Nothing listens on port 1: the connection is refused.
    ASSERT_TRUE(settings.Set("server.oppo_url", "http://127.0.0.1:1/api/uploadActiveData", "test", error));
    // The client already exists at this point, so the test also depends on it looking up the
    // address when it sends, not when it is created.
    base::Settings::Install(std::move(settings));
    client->sendOppo();
    // More steps than a single report needs, so that a retry would show up as a second error line
    // or a pending request.
    Step(3);
    EXPECT_TRUE(Verdicts("oppo").empty());
    std::size_t errors = 0;
    for (const std::string &line : log.Texts(engine::LogLevel::Info))
    {
        // The failure is logged at Info level, hence the search there. Only the start is matched,
        // as the text after it may vary.
        errors += line.starts_with("OtherHttpClient http>>>>http>>>res>>>error") ? 1 : 0;
    }
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(engine::WebRequests::Get().PendingCount(), 0u);
}

} // namespace
