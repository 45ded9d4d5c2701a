#pragma once

#include "DialogFixture.h"
#include "ads/AdFixture.h"
#include "data/DataManager.h"
#include "engine/Device.h"
#include "engine/web/WebRequests.h"
#include "net/HttpClient.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "support/DevServer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <optional>

namespace panels_test
{

/// The dialogs where money moves: the desktop ad network, and the game signed in to the reference
/// server on loopback, so that every credit can be checked against the server's account.
class ServerDialogFixture : public DialogFixture
{
  protected:
    std::string SettingsJson() const override
    {
        nlohmann::json settings = nlohmann::json::parse(std::ifstream(testing_support::DevServer::SettingsFile()));
        settings["server"]["type"] = "DEBUG";
        settings["server"]["debug_url"] = server->BaseUrl();
        settings.merge_patch(nlohmann::json::parse("{" + ads_test::AdSettings(adMode) + "}"));
        // The ad network confirms every rewarded video to this server, as the server's rules need.
        settings["adnet"]["reward_callback_url"] = server->BaseUrl() + "/adnet/reward";
        return settings.dump();
    }
    void SetUp() override
    {
        DialogFixture::SetUp();
        client = &engine::Node::Create("HttpClient").AddComponent<HttpClient>();
        client->login();
        Settle();
    }
    void TearDown() override
    {
        // The game's connections close before the server stops.
        DialogFixture::TearDown();
        server.reset();
    }
    /// Runs frames until no request is on its way.
    void Settle(int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            Step(1);
            if (engine::WebRequests::Get().PendingCount() == 0 && client->QueuedAccountCalls() == 0)
            {
                return;
            }
        }
        FAIL() << "requests still running after " << maxFrames << " frames";
    }
    /// The server's account of this game's device.
    nlohmann::json Account() const
    {
        return server->Account(engine::Device::GetDeviceUniqueIdentifier(DataDir()));
    }
    /// Sets the balance on both sides, as a sign-in would leave it (the server's through its admin path: a
    /// client's word alone raises nothing).
    void SetBalance(float yuan)
    {
        server->SetAccount({{"device_id", engine::Device::GetDeviceUniqueIdentifier(DataDir())},
                            {"balance_cents", std::llround(yuan * 100.0)}});
        DataManager::setCurrentMoney(yuan);
        client->SynData();
        Settle();
    }
    bool Until(const std::function<bool()> &done, int frames = 900)
    {
        return ads_test::StepUntil([this] { Step(1); }, done, frames);
    }
    platform::DesktopAdScreen &AdScreen()
    {
        return dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current()).Screen();
    }
    void VideoReady()
    {
        ASSERT_TRUE(Until([] { return AdManager::Instance()->hasRewardAd(); }));
    }
    /// Waits for the full-screen ad's close button and closes it; the reward's work runs after.
    void CloseFullScreenAd()
    {
        ASSERT_TRUE(Until([&] { return AdScreen().ShownFullScreen() && AdScreen().ShownFullScreen()->closable; }));
        ASSERT_TRUE(AdScreen().PressClose());
        Step(4);
    }

    std::string adMode = "fill";
    std::optional<testing_support::DevServer> server{std::in_place};
    HttpClient *client = nullptr;
};

} // namespace panels_test
