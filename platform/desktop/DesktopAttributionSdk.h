#pragma once

#include "platform/AttributionSdk.h"
#include "platform/desktop/JsonLines.h"

#include <filesystem>

namespace platform
{

/// The desktop's attribution SDK: every event becomes one JSON line in "attribution.jsonl" in the
/// data directory.
class DesktopAttributionSdk final : public AttributionSdk
{
  public:
    explicit DesktopAttributionSdk(const std::filesystem::path &dataDir);

    void TrackEvent(std::string_view event, const Values &values) override;

  private:
    JsonLines m_lines;
};

} // namespace platform
