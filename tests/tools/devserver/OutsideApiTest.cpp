#include "base/Crypto.h"
#include "support/DevServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using nlohmann::json;
using testing_support::DevServer;

/// A value of the example settings file by its dotted path.
std::string Example(const std::string &path)
{
    std::ifstream in(DevServer::SettingsFile());
    const json settings = json::parse(in);
    // The first dot splits section from key, so "reports.salt" reads settings["reports"]["salt"].
    // at() throws on a missing name, which fails the test at once instead of sending a request
    // with an empty value.
    const auto dot = path.find('.');
    return settings.at(path.substr(0, dot)).at(path.substr(dot + 1)).get<std::string>();
}

struct Oppo
{
    std::string body;
    std::string timestamp;
    std::string signature;
};

/// An OPPO activation upload as the game builds it, with one part changed by `tamper`.
Oppo OppoReport(const std::function<void(json &, std::string &key, std::string &salt)> &tamper)
{
    std::string key = *base::Crypto::Base64Decode(Example("reports.oppo_key"));
    std::string salt = Example("reports.salt");
    const std::int64_t ms = 1766500000123;
    json body = {{"appType", 0},
                 {"dataType", 1},
                 {"channerl", 1},
                 {"imei", ""},
                 {"android", nullptr},
                 {"oaid", nullptr},
                 {"pkg", Example("server.application_id")},
                 {"timestamp", ms},
                 {"salt", salt}};
    tamper(body, key, salt);
    body["imei"] = base::Crypto::Base64Encode(*base::Crypto::AesEcbEncrypt(Example("host.imei"), key));
    Oppo report;
    report.body = body.dump();
    report.timestamp = std::to_string(ms);
    report.signature = base::Crypto::Md5Hex(report.body + report.timestamp + salt);
    return report;
}

TEST(OutsideApiTest, OppoUploadChecksSignatureTimestampsAndTheImei)
{
    DevServer server;
    // The header timestamp is a separate argument so that a report can be sent with a time other
    // than the one it was signed with.
    const auto send = [&](const Oppo &r, const std::string &timestamp)
    {
        return server
            .Raw("POST", "/oppo/api/uploadActiveData", {{"signature", r.signature}, {"timestamp", timestamp}}, r.body)
            .json;
    };
    const Oppo good = OppoReport([](json &, std::string &, std::string &) {});
    EXPECT_EQ(send(good, good.timestamp), (json{{"ret", 0}, {"msg", "success"}}));

    // Each case breaks one check, and the reply must name it. For "body timestamp" the body says
    // ...124 while the header says ...123; the signature covers the changed body and still
    // matches, so the timestamp comparison has to catch it.
    const struct
    {
        const char *name;
        std::function<void(json &, std::string &, std::string &)> tamper;
        const char *problem;
    } cases[] = {
        {"body timestamp", [](json &b, std::string &, std::string &) { b["timestamp"] = 1766500000124; }, "timestamp"},
        {"another key", [](json &, std::string &k, std::string &) { k = "another-key-0123"; }, "imei"},
        {"another salt", [](json &, std::string &, std::string &s) { s = "another-salt-016"; }, "signature"},
        {"package", [](json &b, std::string &, std::string &) { b["pkg"] = "com.other"; }, "pkg"},
    };
    for (const auto &c : cases)
    {
        const json reply = send(OppoReport(c.tamper), good.timestamp);
        EXPECT_EQ(reply["ret"], 1) << c.name;
        EXPECT_NE(reply["msg"].get<std::string>().find(c.problem), std::string::npos) << c.name << ": " << reply;
    }
    Oppo unsigned_ = good;
    // Replaces the first character with one that surely differs ('a' becomes 'b', anything else
    // becomes 'a') and keeps the length.
    unsigned_.signature[0] = unsigned_.signature[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(send(unsigned_, good.timestamp)["ret"], 1);
    EXPECT_EQ(send(good, "1766500000999")["ret"], 1) << "header and body timestamps differ";

    const json reports = server.Reports();
    // One good upload, four tampered ones, the altered signature and the changed header make 7.
    // Refused uploads are recorded too, in the order sent.
    ASSERT_EQ(reports.size(), 7u);
    EXPECT_EQ(reports[0]["accepted"], true);
    EXPECT_EQ(reports[1]["accepted"], false);
}

TEST(OutsideApiTest, TencentUploadNeedsTheSameSecondsTwiceAndTheImeiHash)
{
    DevServer server;
    const std::string token = Example("reports.access_token");
    const json body = {{"account_id", Example("reports.account_id")},
                       {"user_action_set_id", Example("reports.user_action_set_id")},
                       {"actions",
                        {{{"action_time", 1766500000},
                          {"user_id", {{"hash_imei", base::Crypto::Md5Hex(Example("host.imei"))}}},
                          {"action_type", "START_APP"},
                          {"action_param", {{"length_of_stay", 1}}}}}}};
    const auto send = [&](const std::string &query, const json &b)
    { return server.Raw("POST", "/tencent/v1.1/user_actions/add?" + query, {}, b.dump()).json; };
    const std::string good = "access_token=" + token + "&timestamp=1766500000&nonce=1766500000";
    EXPECT_EQ(send(good, body)["code"], 0);
    EXPECT_NE(send("access_token=" + token + "&timestamp=1766500000&nonce=1766500001", body)["code"], 0);
    EXPECT_NE(send("access_token=0000&timestamp=1766500000&nonce=1766500000", body)["code"], 0);
    json wrongHash = body;
    wrongHash["actions"][0]["user_id"]["hash_imei"] = base::Crypto::Md5Hex("860000000000001");
    EXPECT_NE(send(good, wrongHash)["message"].get<std::string>().find("hash_imei"), std::string::npos);
}

TEST(OutsideApiTest, WeChatCodeExchangeIssuesTheTokenThatBindingNeeds)
{
    DevServer server;
    const std::string cookie = server.SignIn("device-a");
    const std::string query = "/wx/sns/oauth2/access_token?appid=" + Example("sdk.wx_app_id") +
                              "&secret=" + Example("wechat.secret") + "&code=code-1&grant_type=authorization_code";
    const json wx = server.Call("GET", query).json;
    ASSERT_TRUE(wx.contains("openid")) << wx;
    EXPECT_EQ(server.Call("GET", query).json["openid"], wx["openid"]) << "one code, one WeChat user";

    const auto bind = [&](const std::string &openId, const std::string &token)
    {
        const json request = {{"platform", 1}, {"openid", openId}, {"device_id", "device-a"}, {"token", token}};
        return server.Call("POST", "/lw/auth2", request.dump(), cookie).json;
    };
    // The refused attempts come before the good one, so the account check after them proves that
    // neither bound the account.
    EXPECT_EQ(bind(wx["openid"], "made-up-token")["code"], 403);
    EXPECT_EQ(bind("", "")["code"], 400);
    EXPECT_EQ(server.Account("device-a")["is_bind_wechat"], false);
    // Uses the token of the first exchange although the same code was exchanged again since, so
    // the repeat must leave that token usable.
    const json bound = bind(wx["openid"], wx["access_token"]);
    EXPECT_EQ(bound["code"], 200);
    // The reply gives the flag as the number 1, while the account record holds a boolean.
    EXPECT_EQ(bound["data"]["is_bind_wechat"], 1);
    EXPECT_EQ(server.Account("device-a")["is_bind_wechat"], true);

    const std::string wrongSecret = "/wx/sns/oauth2/access_token?appid=" + Example("sdk.wx_app_id") +
                                    "&secret=00000000000000000000000000000000&code=c&grant_type=authorization_code";
    EXPECT_EQ(server.Call("GET", wrongSecret).json["errcode"], 40125);
}

} // namespace

namespace
{

TEST(PageApiTest, EveryPageTheExampleSettingsNameIsServed)
{
    DevServer server;
    std::ifstream in(DevServer::SettingsFile());
    const json pages = json::parse(in).at("pages");
    ASSERT_FALSE(pages.empty());
    for (const auto &[field, address] : pages.items())
    {
        SCOPED_TRACE(field);
        const std::string url = address.get<std::string>();
        const std::string root = "http://127.0.0.1:8787";
        ASSERT_TRUE(url.starts_with(root)) << url;
        const auto reply = server.Raw("GET", url.substr(root.size()), {}, "");
        EXPECT_EQ(reply.status, 200);
        EXPECT_NE(reply.body.find("<h1>"), std::string::npos) << reply.body;
    }
    EXPECT_EQ(server.Raw("GET", "/pages/none.html", {}, "").status, 404);
    EXPECT_EQ(server.Raw("GET", "/pages/../config.json", {}, "").status, 404);
}

} // namespace
