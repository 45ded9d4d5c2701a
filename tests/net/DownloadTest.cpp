/*
 * Runs Download against a loopback HTTP server and a desktop host that records its calls in a
 * file. A test puts a package address into the stored update info, calls StayDow to begin and Step
 * to let the transfer finish. The state, the package file and the host's record then show how it
 * ended.
 */
#include "net/Download.h"

#include "base/Settings.h"
#include "data/HttpDataManager.h"
#include "engine/AtomicFile.h"
#include "engine/Node.h"
#include "platform/HostApp.h"
#include "platform/desktop/DesktopHost.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;
using testing::Not;
using testing_support::LoopbackServer;

namespace
{

class DownloadTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        platform::HostApp::Install(std::make_unique<platform::DesktopHost>(base::Settings::Current(), DataDir()));
        download = &engine::Node::Create("Download").AddComponent<Download>();
    }
    void TearDown() override
    {
        platform::HostApp::Install(nullptr);
        EngineTest::TearDown();
    }
    void OfferUpdate(const std::string &path)
    {
        // Starts from the stored update info, so only the path changes.
        UpdateConfig update = HttpDataManager::GetUpdateInfo();
        update.path = path;
        HttpDataManager::saveUpdateConfig(update);
    }
    std::string HostRecord() const
    {
        return engine::AtomicFile::Read(DataDir() / "host.jsonl").value_or("");
    }

    LoopbackServer server{[](const LoopbackServer::Request &request)
                          {
                              return request.target == "/game.apk" ? LoopbackServer::Answer(200, "APK bytes")
                                                                   : LoopbackServer::Answer(404, "gone");
                          }};
    Download *download = nullptr;
};

TEST_F(DownloadTest, ThePackageLandsBesideTheDataDirectoryAndGoesToTheInstallerOnce)
{
    OfferUpdate(server.Url("/game.apk"));
    download->StayDow();
    EXPECT_EQ(download->downType, Download::DownType::DownIng);
    Step();

    const auto file = Download::PackageFile();
    // Beside the data directory: its path with the package's suffix.
    EXPECT_EQ(file.string(), DataDir().string() + "Tovaquin");
    // The suffix is joined without a separator: a data directory /tmp/x gives /tmp/xTovaquin, a
    // sibling of the directory and not a file inside it.
    EXPECT_EQ(file.parent_path(), DataDir().parent_path());
    EXPECT_EQ(engine::AtomicFile::Read(file), "APK bytes");
    EXPECT_EQ(download->downType, Download::DownType::DownDone);
    // The desktop host records the call and runs nothing.
    EXPECT_THAT(HostRecord(), HasSubstr(R"("method":"InstallApk","args":[")" + file.string() + R"("])"));

    download->StayDow(); // once per run
    Step();
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(DownloadTest, AFailedDownloadEndsAndInstallsNothing)
{
    // Two ways to fail: a 404 from the server, and a file: address, which must not be copied as if
    // it were a package.
    for (const std::string &path : {server.Url("/missing.apk"), std::string("file:///etc/passwd")})
    {
        // A download is made once per run, so the second address needs a restarted engine, with
        // the host and the component set up again as in SetUp.
        RestartEngine();
        platform::HostApp::Install(std::make_unique<platform::DesktopHost>(base::Settings::Current(), DataDir()));
        download = &engine::Node::Create("Download").AddComponent<Download>();
        OfferUpdate(path);
        download->StayDow();
        Step();
        // A failure puts the state back to DownStart, so `failure` is what tells it from a
        // download not yet begun.
        EXPECT_EQ(download->downType, Download::DownType::DownStart) << path;
        EXPECT_FALSE(download->failure.empty()) << path;
        EXPECT_FALSE(std::filesystem::exists(Download::PackageFile())) << path;
        EXPECT_THAT(HostRecord(), Not(HasSubstr("InstallApk"))) << path;
    }
}

} // namespace
