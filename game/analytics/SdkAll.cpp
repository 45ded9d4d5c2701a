#include "analytics/SdkAll.h"

#include "analytics/SdkAllAndroid.h"
#include "base/Settings.h"
#include "engine/Log.h"
#include "engine/TemplateReader.h"

namespace
{
engine::Ref<SdkAll> &InstanceSlot()
{
    // No reset: the handle answers absent once the engine that held the component is gone.
    static engine::Ref<SdkAll> instance;
    return instance;
}
} // namespace

SdkAll::SdkAll()
{
    const base::Settings &settings = base::Settings::Current();
    APP_ID = settings.GetOr("sdk.wx_app_id");
    UMENG_ID = settings.GetOr("sdk.umeng_id");
    CHANNEL = settings.GetOr("sdk.channel");
    IS_CHANNEL = settings.GetOr("sdk.is_channel");
    APPLICATION_ID = settings.GetOr("sdk.application_id");
    VERSION_CODE = settings.GetOr("sdk.version_code");
    VERSION_NAME = settings.GetOr("sdk.version_name");
    serverType = settings.GetOr("server.type") == "RELEASE" ? ServerType::RELEASE : ServerType::DEBUG;
}

SdkAll *SdkAll::Instance()
{
    return InstanceSlot().Get();
}

std::string SdkAll::VersionName()
{
    if (const SdkAll *sdk = Instance())
    {
        return sdk->VERSION_NAME;
    }
    return base::Settings::Current().GetOr("sdk.version_name");
}

std::string SdkAll::BaseUrl() const
{
    const char *path = serverType == ServerType::RELEASE ? "server.release_url" : "server.debug_url";
    return base::Settings::Current().GetOr(path);
}

void SdkAll::Deserialize(engine::TemplateReader &reader)
{
    // The ids and keys stay in the settings: a scene file is no place for them.
    reader.Read("CHANNEL", CHANNEL);
    reader.Read("IS_CHANNEL", IS_CHANNEL);
    reader.Read("APPLICATION_ID", APPLICATION_ID);
    reader.Read("VERSION_CODE", VERSION_CODE);
    reader.Read("VERSION_NAME", VERSION_NAME);
    // Starts from the current choice, so a reader that leaves `type` untouched keeps what the
    // settings selected.
    int type = static_cast<int>(serverType);
    reader.Read("ServerType", type);
    // 1 selects RELEASE and every other number, such as 7, becomes DEBUG, so the enum never holds
    // an undeclared value.
    serverType = type == static_cast<int>(ServerType::RELEASE) ? ServerType::RELEASE : ServerType::DEBUG;
}

void SdkAll::Awake()
{
    InstanceSlot() = this;
}

void SdkAll::OnDestroy()
{
    // A later instance may have taken the slot: if A wakes, then B, destroying A must leave B
    // published.
    if (InstanceSlot().Get() == this)
    {
        InstanceSlot() = nullptr;
    }
}

void SdkAll::Start()
{
    engine::Log::Info("SdkAll Start>>>>");
    // The host calls do not catch; the first failure ends the sequence and the game goes on
    // without the host's SDKs.
    try
    {
        engine::Log::Info("SdkAll setWxAppId>>>>1：" + APP_ID);
        SdkAllAndroid::setWxAppId(APP_ID);
        engine::Log::Info("SdkAll setWxAppId>>>>2：" + APP_ID);
        SdkAllAndroid::setUmengId(UMENG_ID);
        SdkAllAndroid::setChannel(CHANNEL);
        SdkAllAndroid::setIsChannel(IS_CHANNEL);
        SdkAllAndroid::setApplicationId(APPLICATION_ID);
        SdkAllAndroid::setVersionCode(VERSION_CODE);
        SdkAllAndroid::setVersionName(VERSION_NAME);
        // Has to stay last, because the host starts its SDKs with the parameters it has received
        // by then.
        SdkAllAndroid::initAllSdk();
    }
    catch (const std::exception &error)
    {
        engine::Log::Warning(std::string("SdkAll: the host's SDKs are not set up: ") + error.what());
    }
}
