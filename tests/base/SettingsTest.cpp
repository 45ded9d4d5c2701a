/*
 * Checks how settings are built from a JSON file, environment variables and command-line
 * overrides, and which input is refused. Load takes a named file, a directory to look in for
 * settings.json, an environment lookup and a list of name=value overrides; Parse takes JSON text
 * and the label its messages use. Both return an empty optional on failure and explain it in the
 * caller's error string, so each test asserts the result before dereferencing it. Tests that need
 * files make their own temporary directory and remove it at the end.
 */
#include "base/Settings.h"

#include "support/EngineTest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>

namespace
{

// The example lies beside the asset directory. The macro must not end in a slash: parent_path
// would then strip only the slash and the file would be looked for inside the assets.
const std::filesystem::path kExample =
    std::filesystem::path(MORVESSA_ASSET_DIR).parent_path() / "settings.example.json";

TEST(SettingsTest, ExampleFileHasEveryValueForLocalPlay)
{
    std::string error;
    // The example file must load as it stands, so a field whose accepted form changes has to be
    // changed there as well.
    const auto settings = base::Settings::Load({kExample, {}, nullptr, {}}, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_TRUE(settings->MissingOnlineFields().empty());
    EXPECT_EQ(settings->GetOr("server.debug_url"), "http://127.0.0.1:8787");
    EXPECT_TRUE(settings->HostEnabled());
    // key, IV, statistics key, ad application key, WeChat secret, report token, OPPO key, salt, the ad
    // network's reward-callback secret, the server's admin key
    EXPECT_EQ(settings->SecretValues().size(), 10u);
}

TEST(SettingsTest, NoFileRunsOfflineWithoutSecrets)
{
    const auto dir = testing_support::MakeTempDir("morvessa-settings-");
    std::string error;
    // Only a directory is given and it is empty. That is a valid offline start, whereas a file
    // named outright must exist, as a later test shows.
    const auto settings = base::Settings::Load({{}, dir, nullptr, {}}, error);
    ASSERT_TRUE(settings) << error;
    // The vectors compare in order, so the order in which missing fields are reported is fixed
    // too.
    EXPECT_EQ(settings->MissingOnlineFields(),
              (std::vector<std::string>{"server.debug_url", "cipher.key", "cipher.iv"}));
    EXPECT_FALSE(settings->Has("sdk.umeng_id"));
    EXPECT_FALSE(settings->Has("ads.app_key"));       // a secret: no default
    EXPECT_EQ(settings->GetOr("sdk.channel"), "qlm"); // not a secret: it has a default
    EXPECT_FALSE(settings->HostEnabled());
    std::filesystem::remove_all(dir);
}

TEST(SettingsTest, UnknownFieldIsIgnoredAndReportedForTheLog)
{
    std::string error;
    // One known and one unknown field share a section, which shows that the unknown one does not
    // cost its neighbour its value.
    const auto settings =
        base::Settings::Parse(R"({"sdk": {"channel": "vivo", "colour": "red"}})", "settings file x.json", error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->GetOr("sdk.channel"), "vivo");
    EXPECT_FALSE(settings->Has("sdk.colour"));
    // Comparing the whole list also proves that the known field raised no warning, and that the
    // label given to Parse appears in the text.
    EXPECT_EQ(settings->Warnings(),
              std::vector<std::string>{"settings: settings file x.json: unknown field \"sdk.colour\" ignored"});
}

TEST(SettingsTest, EnvironmentBeatsTheFileAndTheCommandLineBeatsBoth)
{
    // A variable's name is the prefix MORVESSA_ followed by section and field in capitals, joined
    // by an underscore: MORVESSA_SDK_CHANNEL sets sdk.channel. That field is also overridden on
    // the command line, so "vivo" must lose to "oppo", while server.type has no override and keeps
    // the environment's RELEASE.
    const std::map<std::string, std::string> env = {{"MORVESSA_SERVER_TYPE", "RELEASE"},
                                                    {"MORVESSA_SDK_CHANNEL", "vivo"}};
    std::string error;
    const auto settings = base::Settings::Load({kExample,
                                                {},
                                                [&env](const char *name)
                                                {
                                                    auto it = env.find(name);
                                                    // A null pointer means the variable is not set, as
                                                    // with getenv. The returned text belongs to the map,
                                                    // which outlives the call to Load.
                                                    return it == env.end() ? nullptr : it->second.c_str();
                                                },
                                                {"sdk.channel=oppo", "host.enabled=false"}},
                                               error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->GetOr("server.type"), "RELEASE");
    EXPECT_EQ(settings->GetOr("sdk.channel"), "oppo");
    // The example file enables the host, so a false here can only come from the override.
    EXPECT_FALSE(settings->HostEnabled());
}

TEST(SettingsTest, WrongFormsNameTheFieldAndNeverTheValue)
{
    struct Case
    {
        const char *json;
        const char *field;
    };
    // Each row holds one bad value, so the field named in the error can only be that one. The rows
    // cover wrong length (a key of 12 characters instead of 16), wrong letter case, numbers out of
    // range, trailing text after a number, a trailing slash on an address, and a section that is
    // not an object, where the name has no dot.
    const Case cases[] = {
        {R"({"cipher": {"iv": "12345"}})", "cipher.iv"},
        {R"({"cipher": {"key": "short-secret"}})", "cipher.key"},
        {R"({"server": {"debug_url": "http://127.0.0.1:8787/"}})", "server.debug_url"},
        {R"({"server": {"debug_url": "ftp://x"}})", "server.debug_url"},
        {R"({"server": {"type": "PROD"}})", "server.type"},
        {R"({"sdk": {"wx_app_id": "wx12"}})", "sdk.wx_app_id"},
        {R"({"analytics": {"app_id": "0123456789ABCDEF0123456789ABCDEF"}})", "analytics.app_id"},
        {R"({"support": {"mail": "nobody"}})", "support.mail"},
        {R"({"ads": {"reward_id": "b0123456789ab"}})", "ads.reward_id"},
        {R"({"ads": {"app_id": "00123456789abc"}})", "ads.app_id"},
        {R"({"ads": {"banner_id": "b0123456789ABC"}})", "ads.banner_id"},
        {R"({"ads": {"app_key": "short-secret"}})", "ads.app_key"},
        {R"({"sdk": {"version_code": 19}})", "sdk.version_code"},
        {R"({"host": {"enabled": "yes"}})", "host.enabled"},
        {R"({"pages": []})", "pages"},
        {R"({"adnet": {"fill_rate": "1.5"}})", "adnet.fill_rate"},
        {R"({"adnet": {"load_delay": "-1"}})", "adnet.load_delay"},
        {R"({"adnet": {"video_seconds": "ten"}})", "adnet.video_seconds"},
        {R"({"adnet": {"mode": "sometimes"}})", "adnet.mode"},
        {R"({"wechat": {"secret": "short-secret"}})", "wechat.secret"},
        {R"({"reports": {"oppo_key": "c2hvcnQtc2VjcmV0"}})", "reports.oppo_key"}, // 12 bytes
        {R"({"reports": {"account_id": "12345"}})", "reports.account_id"},
        {R"({"web": {"timeout_seconds": "0"}})", "web.timeout_seconds"},
        {R"({"web": {"timeout_seconds": "20s"}})", "web.timeout_seconds"},
        {R"({"web": {"max_reply_bytes": "-1"}})", "web.max_reply_bytes"},
    };
    for (const Case &c : cases)
    {
        std::string error;
        EXPECT_FALSE(base::Settings::Parse(c.json, "settings file x.json", error)) << c.json;
        // The name is searched for with its quotes, so a longer field name that merely contains it
        // does not count.
        EXPECT_NE(error.find(std::string("\"") + c.field + "\""), std::string::npos) << error;
        EXPECT_NE(error.find("x.json"), std::string::npos) << error;
        // The rows for cipher.key, ads.app_key and wechat.secret use this text as their value. A
        // message that quoted the value would carry a secret to wherever errors are shown.
        EXPECT_EQ(error.find("short-secret"), std::string::npos) << error;
    }
}

TEST(SettingsTest, NamedFileThatIsMissingOrMalformedIsAnError)
{
    const auto dir = testing_support::MakeTempDir("morvessa-settings-");
    std::string error;
    EXPECT_FALSE(base::Settings::Load({dir / "absent.json", {}, nullptr, {}}, error));
    EXPECT_NE(error.find("absent.json"), std::string::npos);

    // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
    // before Load reads it.
    std::ofstream(dir / "settings.json") << "{\"server\": ";
    EXPECT_FALSE(base::Settings::Load({{}, dir, nullptr, {}}, error));
    EXPECT_NE(error.find((dir / "settings.json").string()), std::string::npos) << error;

    // An override without an equals sign is refused.
    EXPECT_FALSE(base::Settings::Load({kExample, {}, nullptr, {"cipher.iv"}}, error));
    // An unknown name is an error on the command line, although in a file it only gives a warning.
    EXPECT_FALSE(base::Settings::Load({kExample, {}, nullptr, {"no.such=1"}}, error));
    EXPECT_NE(error.find("no.such"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(SettingsTest, OnlyARegularFileUnderTheCapIsRead)
{
    const auto dir = testing_support::MakeTempDir("morvessa-settings-");
    const auto fifo = dir / "fifo.json";
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the start.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link leads to a device that never reports an end, so reading until end of file would not
    // finish.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
    {
        // Valid settings, padded past the cap: refused for its size, not its contents.
        std::ofstream big(dir / "big.json");
        // Trailing spaces are legal JSON, so 2 MiB of them (2,097,152 bytes) change the size but
        // not the validity. The enclosing block closes the stream before the file is loaded.
        big << "{\"server\": {\"type\": \"DEBUG\"}}" << std::string(2 * 1024 * 1024, ' ');
    }
    for (const char *name : {"fifo.json", "zero.json", "big.json"})
    {
        SCOPED_TRACE(name);
        const auto file = dir / name;
        // The load runs on its own thread so that a hang becomes a failure after 30 seconds. The
        // async policy matters: a deferred task would not start until get, and wait_for would
        // never report it ready.
        auto load = std::async(std::launch::async,
                               [file]
                               {
                                   std::string error;
                                   const bool loaded = base::Settings::Load({file, {}, nullptr, {}}, error).has_value();
                                   return std::make_pair(loaded, error);
                               });
        if (load.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the start waits on " << name;
            // Let a reader stuck on the FIFO see its end, so the test can finish.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            ::close(writer);
        }
        const auto [loaded, error] = load.get();
        EXPECT_FALSE(loaded);
        // All three files give the same message, which names the file but not the reason.
        EXPECT_EQ(error, "settings file " + file.string() + " cannot be read");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
