// The update from end to end against the reference server over loopback: the update information
// from the sign-in, the version dialog of the main scene, the download with its progress on the
// dialog, and the package handed to the desktop host, which only records it.
#include "../board/MainScene.h"
#include "core/ComponentEx.h"
#include "data/HttpDataManager.h"
#include "engine/AtomicFile.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequests.h"
#include "net/Download.h"
#include "net/HttpClient.h"
#include "platform/WebSettings.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/DevServer.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace
{

using testing::HasSubstr;
using testing::Not;

// 307200 bytes: over the 100000-byte cap of the OverTheCap case, and enough to be cut into pieces.
// At 32 KiB a piece that makes 10 of them, at 16 KiB it makes 19, the last one shorter.
constexpr std::size_t kPackageBytes = 300 * 1024;

// The order of calls matters: Offer first, then SignIn, which fetches the offer, then
// TakeTheUpdate, which needs both. The dialog and the host's record are read back through Progress
// and HostRecord.
class UpdateFlowTest : public board_test::MainSceneFixture
{
  protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        server.emplace();
    }
    void TearDown() override
    {
        MainSceneFixture::TearDown(); // the game goes first: it may hold a connection to the server
        server.reset();
    }
    /// The game pointed at the server, its update information fetched by the sign-in.
    void SignIn(const std::vector<std::pair<std::string, std::string>> &overrides = {})
    {
        base::Settings settings = server->Settings();
        std::string error;
        // The overrides are laid over the server's own settings before Install, so that everything
        // set up below from Current() already sees them.
        for (const auto &[field, value] : overrides)
        {
            ASSERT_TRUE(settings.Set(field, value, "test", error)) << error;
        }
        base::Settings::Install(settings);
        platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
        // Taken from the settings installed just above; this is how an override such as
        // web.timeout_seconds reaches the requests.
        engine::WebRequests::Get().SetLimits(platform::WebSettings::Limits(base::Settings::Current()));
        download = &engine::Node::Create("Download").AddComponent<Download>();
        client = &engine::Node::Create("HttpClient").AddComponent<HttpClient>();
        client->login();
        // Both counts must reach zero, since a queued account call need not be a pending request
        // yet. The limit of 600 frames lets a sign-in that gets no answer end in a failed
        // expectation instead of a hang.
        for (int i = 0; i < 600 && (engine::WebRequests::Get().PendingCount() > 0 || client->QueuedAccountCalls() > 0);
             ++i)
        {
            Step();
        }
    }
    /// Offers version 25 (the host has 19) with the package at `path`.
    void Offer(const std::string &path, const char *force = "0")
    {
        // To be called before SignIn, which is when the game fetches this. A `force` above the
        // host's 19, such as "20", makes the update required; the default "0" leaves it optional.
        server->SetUpdate({{"latest_version", "25"},
                           {"force_version", force},
                           {"path", path},
                           {"title", "新版本 1.0.25"},
                           {"des", "更顺滑的合成"}});
    }
    // Null while the dialog is not open; the tests use this to tell that an optional update has
    // closed it.
    PanelBase *Version()
    {
        return PanelMgr::GetInstance().GetPanel(PanelName::Panel_Version);
    }
    std::string Progress()
    {
        // Looked up afresh on each call, because the dialog may have closed since the last one. A
        // missing dialog gives a marker text that matches none of the expected lines, not a crash.
        PanelBase *panel = Version();
        auto *text = panel != nullptr ? ComponentEx::SeachTrs<engine::Text>(*panel->skin(), "m_Progress") : nullptr;
        return text != nullptr ? text->GetText() : "<no dialog>";
    }
    /// Opens the main scene, which offers the update, and taps "update now".
    void TakeTheUpdate()
    {
        Show();
        Step(40);
        ASSERT_NE(Version(), nullptr) << "the main scene offers the update";
        engine::Node *now = ComponentEx::SeachTrs<engine::Node>(*Version()->skin(), "Btn_Now");
        ASSERT_NE(now, nullptr);
        // The tap goes through the pointer at the button's place on the screen, so the button has
        // to be reachable there as it is for a player.
        pointer->Click(testing_support::PointerDriver::ScreenPointOf(*now));
    }
    std::string HostRecord() const
    {
        // A record that cannot be read counts as empty: a search for a hand-over then fails, and a
        // check that there was none passes.
        return engine::AtomicFile::Read(DataDir() / "host.jsonl").value_or("");
    }
    /// Files in the data directory whose name holds `part`.
    int FilesNamed(const std::string &part) const
    {
        // Looks in the data directory and in its parent, without going into subdirectories. The
        // tests pass ".part" to find what an unfinished download left behind.
        int count = 0;
        for (const auto &entry : std::filesystem::directory_iterator(DataDir().parent_path()))
        {
            count += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
        }
        for (const auto &entry : std::filesystem::directory_iterator(DataDir()))
        {
            count += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::optional<testing_support::DevServer> server;
    // Both components belong to nodes of the engine and are only borrowed here. They are null
    // until SignIn has run.
    Download *download = nullptr;
    HttpClient *client = nullptr;
};

TEST_F(UpdateFlowTest, ARequiredPackageDownloadsWithItsProgressOnTheDialogAndGoesToTheHostUnrun)
{
    // Force version 20 against the host's 19 makes this update required. The package comes in 32
    // KiB pieces, each a little over 10 percent of the whole, so that there are states between
    // start and end to show.
    Offer(server->SetPackage("morvessa-25.apk", kPackageBytes, 32 * 1024, 5), "20");
    SignIn();
    ASSERT_EQ(HttpDataManager::GetUpdateInfo().latest_version, "25");

    std::vector<std::string> shown;
    // Connected before the tap, so that the first progress signal is recorded too. Each signal
    // stores what the dialog says at that moment.
    const auto progress = download->onProgress.Connect([&] { shown.push_back(Progress()); });
    TakeTheUpdate();
    for (int i = 0; i < 60 && download->downType != Download::DownType::DownDone; ++i)
    {
        Step();
    }
    ASSERT_EQ(download->downType, Download::DownType::DownDone);
    ASSERT_FALSE(shown.empty());
    // One line strictly between 0% and 100% is enough. The prefix is checked as well, since
    // otherwise "<no dialog>" would pass as a line on the way.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string &line)
                            { return line != "已下载 0%" && line != "已下载 100%" && line.starts_with("已下载 "); }))
        << "the dialog showed the download on its way: " << testing::PrintToString(shown);
    Step(40);
    EXPECT_EQ(Progress(), "下载完成，请安装") << "a required update keeps its dialog";

    const std::filesystem::path package = Download::PackageFile();
    EXPECT_EQ(std::filesystem::file_size(package), kPackageBytes);
    // An APK is a ZIP archive, and these four bytes open the first entry of one.
    EXPECT_EQ(engine::AtomicFile::Read(package).value_or("").substr(0, 4), std::string("PK\x03\x04", 4));
    // The match runs from the method's name to the closing bracket, so the package's path has to
    // be the only argument.
    EXPECT_THAT(HostRecord(), HasSubstr(R"("method":"InstallApk","args":[")" + package.string() + R"("])"));
    // Handed over as data: nothing made it executable, and no part file is left.
    EXPECT_EQ(std::filesystem::status(package).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    EXPECT_EQ(FilesNamed(".part"), 0);
}

TEST_F(UpdateFlowTest, AnOptionalUpdateClosesItsDialogAndTheDownloadGoesOn)
{
    // With the default force version "0" the host's 19 is not too old, so the dialog may go as
    // soon as the player has tapped.
    Offer(server->SetPackage("morvessa-25.apk", kPackageBytes));
    SignIn();
    TakeTheUpdate();
    Step(40);
    EXPECT_EQ(Version(), nullptr);
    EXPECT_EQ(download->downType, Download::DownType::DownDone);
    EXPECT_EQ(std::filesystem::file_size(Download::PackageFile()), kPackageBytes);
    EXPECT_THAT(HostRecord(), HasSubstr(R"("method":"InstallApk")"));
}

TEST_F(UpdateFlowTest, APackageThatTakesLongerThanTheTimeOutArrivesWhileItKeepsMoving)
{
    // About two seconds on the way, in pieces, against a one-second time-out for the game's calls.
    Offer(server->SetPackage("morvessa-25.apk", kPackageBytes, 16 * 1024, 110));
    // 19 pieces at 110 ms take about 2.1 seconds, twice the time-out of one second, while the gap
    // between two pieces stays far below the five seconds allowed for a stall.
    SignIn({{"web.timeout_seconds", "1"}, {"web.stall_seconds", "5"}});
    TakeTheUpdate();
    // Also leaves on a failure, so that its reason is reported at once by the check that follows.
    for (int i = 0; i < 600 && download->downType != Download::DownType::DownDone && download->failure.empty(); ++i)
    {
        Step();
    }
    EXPECT_EQ(download->failure, "");
    ASSERT_EQ(download->downType, Download::DownType::DownDone);
    EXPECT_EQ(std::filesystem::file_size(Download::PackageFile()), kPackageBytes);
}

TEST_F(UpdateFlowTest, AFailedRequiredDownloadCanBeTriedAgainFromItsDialog)
{
    // An address the server has nothing for yet. SetPackage("late.apk") must later return this
    // same one, because the offer the game already holds is not fetched again.
    const std::string path = server->BaseUrl() + "/download/late.apk";
    Offer(path, "20");
    SignIn();
    TakeTheUpdate();
    Step(60);
    ASSERT_EQ(Progress(), "下载失败，请稍后重试");

    // The package is there now; "update now" on the same dialog fetches it.
    ASSERT_EQ(server->SetPackage("late.apk", kPackageBytes), path);
    // Version() is not null here: the Progress() check above has already stopped the test if the
    // dialog was gone.
    engine::Node *now = ComponentEx::SeachTrs<engine::Node>(*Version()->skin(), "Btn_Now");
    ASSERT_NE(now, nullptr);
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*now));
    for (int i = 0; i < 120 && download->downType != Download::DownType::DownDone; ++i)
    {
        Step();
    }
    ASSERT_EQ(download->downType, Download::DownType::DownDone);
    Step(2);
    EXPECT_EQ(Progress(), "下载完成，请安装");
    EXPECT_EQ(std::filesystem::file_size(Download::PackageFile()), kPackageBytes);
    EXPECT_THAT(HostRecord(), HasSubstr(R"("method":"InstallApk")"));

    // The player left the installer: the required update's dialog hands the package over again.
    const auto installs = [this]
    {
        const std::string record = HostRecord();
        int count = 0;
        // Counts the hand-overs in the whole record. A plain search would not do, as the first
        // entry stays in the file when the second is added.
        for (std::size_t at = record.find("InstallApk"); at != std::string::npos;
             at = record.find("InstallApk", at + 1))
        {
            ++count;
        }
        return count;
    };
    ASSERT_EQ(installs(), 1);
    // The same button node as before serves here, since a required update keeps its dialog open
    // after the download.
    pointer->Click(testing_support::PointerDriver::ScreenPointOf(*now));
    Step(2);
    EXPECT_EQ(installs(), 2);
    EXPECT_EQ(download->downType, Download::DownType::DownDone) << "not downloaded again";
}

// One way for a download to go wrong, and the text it is to leave behind.
struct Failure
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // characters that GoogleTest allows there.
    const char *name;
    /// The package's name on the server ("" for one it does not have).
    const char *package;
    bool killMidway;
    // One settings field and its value, laid over the server's settings at the sign-in; none
    // leaves them as they are.
    std::optional<std::pair<std::string, std::string>> setting;
    // Expected both in the download's `failure` and among the errors in the log.
    const char *logged;
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second testing::Test base
// beside the fixture's own.
class UpdateFailureTest : public UpdateFlowTest, public testing::WithParamInterface<Failure>
{
};

TEST_P(UpdateFailureTest, AFailedDownloadLeavesNoPackageAndSaysSo)
{
    const Failure &f = GetParam();
    const std::string path = *f.package != '\0' ? server->SetPackage(f.package, kPackageBytes, 16 * 1024, 20)
                                                : server->BaseUrl() + "/download/gone.apk";
    Offer(path, "20"); // required: the dialog stays to say what happened
    SignIn(f.setting ? std::vector{*f.setting} : std::vector<std::pair<std::string, std::string>>{});
    const auto kill = download->onProgress.Connect(
        [&]
        {
            // Kills the server only when some bytes, but not all 307200, have arrived, so that the
            // download breaks off with a part of the package already received.
            if (f.killMidway && server && download->received > 0 && download->received < kPackageBytes)
            {
                server->Kill();
            }
        });
    // Starts after the sign-in, so that an error logged there cannot be taken for the download's.
    testing_support::LogCapture log;
    TakeTheUpdate();
    Step(60);

    EXPECT_EQ(download->downType, Download::DownType::DownStart) << "a failed download may be tried again";
    EXPECT_FALSE(download->failure.empty());
    EXPECT_THAT(download->failure, HasSubstr(f.logged));
    EXPECT_THAT(testing::PrintToString(log.Texts(engine::LogLevel::Error)), HasSubstr(f.logged));
    EXPECT_EQ(Progress(), "下载失败，请稍后重试");
    EXPECT_FALSE(std::filesystem::exists(Download::PackageFile()));
    EXPECT_EQ(FilesNamed(".part"), 0);
    EXPECT_THAT(HostRecord(), Not(HasSubstr("InstallApk")));
}

// The cap of 100000 bytes is below the package's 307200, so that reply is refused though the
// server is willing to send all of it.
INSTANTIATE_TEST_SUITE_P(Failures, UpdateFailureTest,
                         testing::Values(Failure{"ServerStoppedMidway", "morvessa-25.apk", true, std::nullopt, ""},
                                         Failure{"NotFound", "", false, std::nullopt, "HTTP 404"},
                                         Failure{
                                             "OverTheCap", "morvessa-25.apk", false,
                                             std::pair<std::string, std::string>{"web.max_download_bytes", "100000"},
                                             "reply larger than 100000 bytes"}),
                         [](const testing::TestParamInfo<Failure> &param) { return std::string(param.param.name); });

} // namespace
