#pragma once

#include "analytics/ServerType.h"
#include "engine/Component.h"

#include <string>

/// The application's SDK parameters; when the component starts it hands them to the host. The
/// values come from the settings ("sdk.*", "server.type"); the scene may override the ones that
/// are not secrets.
class SdkAll : public engine::Component
{
  public:
    SdkAll();

    /// The running instance, or null.
    static SdkAll *Instance();

    /// The production server root for RELEASE, the test server root otherwise; "" when unset.
    std::string BaseUrl() const;
    /// The running instance's version name, else the settings' ("sdk.version_name").
    static std::string VersionName();

    std::string APP_ID;
    std::string UMENG_ID;
    std::string CHANNEL;
    std::string IS_CHANNEL;
    std::string APPLICATION_ID;
    std::string VERSION_CODE;
    std::string VERSION_NAME;
    ServerType serverType = ServerType::DEBUG;

    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
