/*
 * Checks the traffic between the game and its host application in both directions. Outgoing calls
 * are made through AndroidSend and SdkAll and read back from the host's record, where method,
 * argument order and JSON type all count. Incoming calls are posted to an inbox from another
 * thread and reach named components in the next frame. One fixture switches the host off and
 * expects neutral answers instead of errors.
 */
#include "analytics/AndroidSend.h"

#include "analytics/SdkAll.h"
#include "engine/Device.h"
#include "engine/Node.h"
#include "platform/AnalyticsSdk.h"
#include "platform/HostApp.h"
#include "platform/HostInbox.h"
#include "support/StoreTest.h"

namespace
{

using AndroidSendTest = testing_support::StoreTest;

// Disables the host but still supplies an SDK identifier, so the SDK set-up has a value to hand
// over and no host to take it.
class NoHostTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        return R"({"host": {"enabled": false}, "sdk": {"umeng_id": "0123456789abcdef01234567"}})";
    }
};

// Queries answer with an empty string or false and sends do nothing. The missing record file shows
// that no message was written on the way.
TEST_F(NoHostTest, EveryCallFailsQuietlyWithTheNeutralAnswer)
{
    ASSERT_EQ(platform::HostApp::Current(), nullptr);
    EXPECT_EQ(AndroidSend::getNative("channel"), "");
    EXPECT_FALSE(AndroidSend::IsAliRead());
    EXPECT_FALSE(AndroidSend::isTaoBao());
    EXPECT_NO_THROW(AndroidSend::send("user_login"));
    EXPECT_NO_THROW(AndroidSend::sendWithUserId("Start"));
    EXPECT_NO_THROW(AndroidSend::sendToutiao("Levelup", 3));
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "host.jsonl"));

    // The SDK set-up stops at its first host call and the game goes on.
    engine::Node &node = engine::Node::Create("SdkAll");
    node.AddComponent<SdkAll>();
    EXPECT_NO_THROW(Step(2));
    EXPECT_NE(SdkAll::Instance(), nullptr);
}

// Asks first and sends afterwards, then compares the whole record by position. sendToutiao arrives
// under the method name Day2Open, and its level must stay a number: 4, not "4".
TEST_F(AndroidSendTest, DesktopHostAnswersParametersAndRecordsMessages)
{
    EXPECT_EQ(AndroidSend::getNative("channel"), "qlm");
    EXPECT_EQ(AndroidSend::getNative("Code"), "19");
    EXPECT_EQ(AndroidSend::getNative("imei"), "");
    EXPECT_FALSE(AndroidSend::IsAliRead());
    AndroidSend::send("user_login");
    AndroidSend::sendToutiao("Levelup", 4);
    AndroidSend::onEventRegister("OTHER", true);

    const auto calls = HostCalls();
    ASSERT_EQ(calls.size(), 4u); // getNativeValue is answered, not recorded
    EXPECT_EQ(calls[0]["method"], "isAliRead");
    EXPECT_EQ(calls[1]["method"], "sendMsg");
    EXPECT_EQ(calls[1]["args"], nlohmann::json::array({"user_login"}));
    EXPECT_EQ(calls[2]["method"], "Day2Open");
    EXPECT_EQ(calls[2]["args"], nlohmann::json::array({"Levelup", 4}));
    EXPECT_EQ(calls[3]["args"], nlohmann::json::array({"OTHER", true}));
}

// The identifier is looked up for each send, not kept from the first: the same call carries the
// device identifier before the login and "4711" after it.
TEST_F(AndroidSendTest, UserIdIsTheDeviceIdUntilTheAnalyticsServiceHasADistinctId)
{
    AndroidSend::sendWithUserId("Start");
    platform::AnalyticsSdk::Current()->Login("4711");
    AndroidSend::sendWithUserId("ad_rv_show");
    const auto calls = HostCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "sendMsgWithUserId");
    EXPECT_EQ(calls[0]["args"][0], engine::Device::GetDeviceUniqueIdentifier(DataDir()));
    EXPECT_EQ(calls[0]["args"][1], "Start");
    EXPECT_EQ(calls[1]["args"][0], "4711");
}

// Gives the SDK identifiers but leaves the host section empty; the channel "qlm" and the code "19"
// are still expected in the record.
class SdkParametersTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        return R"({"sdk": {"wx_app_id": "wx0123456789abcdef", "umeng_id": "0123456789abcdef01234567"},
                   "host": {}})";
    }
};

// One frame is enough for the component to make its calls. Their order is part of the check, with
// initAllSdk last, after the parameters it is to work with. The positions used below follow that
// list, so index 5 is setVersionCode.
TEST_F(SdkParametersTest, StartHandsTheParametersToTheHostInOrderWithTheKeyMasked)
{
    engine::Node &node = engine::Node::Create("SdkAll");
    node.AddComponent<SdkAll>();
    Step(1);
    std::vector<std::string> methods;
    for (const auto &call : HostCalls())
    {
        EXPECT_EQ(call["class"], "sdkall.Constant");
        methods.push_back(call["method"]);
    }
    EXPECT_EQ(methods,
              (std::vector<std::string>{"setWxAppId", "setUmengId", "setChannel", "setIsChannel", "setApplicationId",
                                        "setVersionCode", "setVersionName", "initAllSdk"}));
    const auto calls = HostCalls();
    EXPECT_EQ(calls[0]["args"][0], "wx0123456789abcdef");
    // The call reaches the host, but its record holds a mask in place of the identifier.
    EXPECT_EQ(calls[1]["args"][0], "***");
    EXPECT_EQ(calls[2]["args"][0], "qlm");
    EXPECT_EQ(calls[5]["args"][0], "19");
}

// A receiver with one operation that takes a string and one that takes nothing, the two forms a
// host call can have. It stores what arrives, so a test can tell when and how often it was called.
struct EntryPoints : engine::Component
{
    std::vector<std::string> codes;
    int closed = 0;
    void Awake() override
    {
        ExposeOperation("getToken", [this](const std::string &code) { codes.push_back(code); });
        ExposeOperation("onClose", [this] { ++closed; });
    }
};

TEST_F(AndroidSendTest, HostCallsReachTheGameOnTheMainThreadOncePerFrame)
{
    engine::Node &node = engine::Node::Create("OtherHttpClient");
    EntryPoints &points = node.AddComponent<EntryPoints>();

    platform::HostInbox::Call call;
    // The first two words name the node and the method; everything after them is one argument that
    // keeps its inner spaces and loses the line end. A blank line is refused.
    ASSERT_TRUE(platform::HostInbox::ParseLine("OtherHttpClient getToken code with spaces\n", call));
    EXPECT_EQ(call.argument, "code with spaces");
    EXPECT_FALSE(platform::HostInbox::ParseLine("   \n", call));

    auto &inbox = Eng().GetService<platform::HostInbox>();
    std::thread poster(
        [&inbox]
        {
            inbox.Post({"OtherHttpClient", "getToken", "abc"});
            inbox.Post({"OtherHttpClient", "onClose", ""});
            inbox.Post({"Nobody", "getToken", "x"});
        });
    // Joining first proves that all three calls are in the inbox, so the empty list below means
    // that they wait for a frame.
    poster.join();
    EXPECT_TRUE(points.codes.empty());
    Step(1);
    // One frame delivers both calls, and the one for a node that does not exist does not disturb
    // them.
    EXPECT_EQ(points.codes, std::vector<std::string>{"abc"});
    EXPECT_EQ(points.closed, 1);
    // Deliver skips the queue: it runs the operation at once and tells by its result whether one
    // was found.
    EXPECT_FALSE(platform::HostInbox::Deliver({"OtherHttpClient", "missing", ""}));
    EXPECT_TRUE(platform::HostInbox::Deliver({"OtherHttpClient", "getToken", "direct"}));
    EXPECT_EQ(points.codes.back(), "direct");
    // A method without an argument takes the call with one too, as the host sends it.
    EXPECT_TRUE(platform::HostInbox::Deliver({"OtherHttpClient", "onClose", "1"}));
    EXPECT_EQ(points.closed, 2);
}

} // namespace
