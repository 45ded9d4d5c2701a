#include "net/Download.h"

#include "analytics/AndroidSend.h"
#include "core/LogUtil.h"
#include "data/HttpDataManager.h"
#include "engine/Log.h"
#include "engine/web/WebRequests.h"

#include <string>
#include <system_error>

void Download::Awake()
{
    SingletonGetMono::Awake();
    // Makes StayDow callable by name from outside the C++ code.
    ExposeOperation("StayDow", [this] { StayDow(); });
}

std::filesystem::path Download::PackageFile()
{
    std::error_code ec;
    std::string dir = std::filesystem::absolute(engine::Engine::Get().GetDataDir(), ec).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/')
    {
        dir.pop_back(); // a trailing "/"
    }
    // Beside the data directory, where the host's installer looks for it.
    return dir + "Tovaquin";
}

void Download::StayDow()
{
    if (downType == DownType::DownDone)
    {
        // The player may have left the installer: a required update is only left by installing.
        AndroidSend::InstallApk(PackageFile().string());
        return;
    }
    if (downType != DownType::DownStart)
    {
        return; // one download at a time
    }
    failure.clear();
    received = 0;
    total = 0;
    engine::WebRequest request;
    request.url = HttpDataManager::GetUpdateInfo().path;
    request.downloadTo = PackageFile();
    request.onProgress = [this](std::uint64_t got, std::uint64_t length)
    {
        received = got;
        total = length;
        onProgress.Raise();
    };
    LogUtil::D("Download", "开始下载");
    downType = DownType::DownIng;
    engine::WebRequests::Get().Send(*this, std::move(request),
                                    [this](const engine::WebReply &reply)
                                    {
                                        if (!reply.Ok())
                                        {
                                            // The part file is gone with the failed transfer.
                                            failure = reply.error.empty() ? "HTTP " + std::to_string(reply.status)
                                                                          : reply.error;
                                            engine::Log::Error(failure);
                                            // A required update locks the game until it is installed:
                                            // a failed download must be open to another try.
                                            downType = DownType::DownStart;
                                            onProgress.Raise();
                                            return;
                                        }
                                        LogUtil::D("Download", "下载结束");
                                        AndroidSend::InstallApk(reply.file.string());
                                        downType = DownType::DownDone;
                                        onProgress.Raise();
                                    });
}
