/*
 * Sets up the desktop side of a run: analytics and attribution first, then the ad network on the
 * engine, and last the host application if the settings enable it. The engine must already have
 * its data directory and clock, since both are read here. Standard input is read only when a host
 * is installed.
 */
#include "platform/desktop/DesktopPlatform.h"

#include "base/Settings.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/HostInbox.h"
#include "platform/MainThread.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "platform/desktop/DesktopAnalyticsSdk.h"
#include "platform/desktop/DesktopAttributionSdk.h"
#include "platform/desktop/DesktopHost.h"

namespace platform
{

void DesktopPlatform::Install(engine::Engine &engine, const base::Settings &settings, Options options)
{
    MainThread::Mark();
    const auto &dataDir = engine.GetDataDir();
    AnalyticsSdk::Install(std::make_shared<DesktopAnalyticsSdk>(dataDir));
    AttributionSdk::Install(std::make_shared<DesktopAttributionSdk>(dataDir));
    // On a stepped clock the network keeps step with the frames, so a seed replays the same ads.
    const bool stepped = dynamic_cast<engine::VirtualClock *>(&engine.GetClock()) != nullptr;
    DesktopAdNetwork::InstallOn(engine, DesktopAdNetwork::OptionsFrom(settings, options.seed, stepped));
    if (settings.HostEnabled())
    {
        HostApp::Install(std::make_unique<DesktopHost>(settings, dataDir));
        HostInbox &inbox = engine.GetService<HostInbox>();
        if (options.readStdin)
        {
            inbox.StartReadingStdin();
        }
    }
    else
    {
        // Null is passed explicitly, rather than leaving in place whatever an earlier Install call
        // had set.
        HostApp::Install(nullptr);
        engine::Log::Info("no host application: host calls fail and are skipped");
    }
}

} // namespace platform
