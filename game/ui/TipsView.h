#pragma once

#include "engine/Component.h"

#include <string>

/// A floating tip ("PanelTips"): writes its text, rises and fades with the tweeners of its template,
/// and destroys itself when the fade ends.
class TipsView : public engine::Component
{
  public:
    void StartTips(const std::string &content);
    void ReturnPlayStop();
};
