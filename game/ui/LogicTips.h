#pragma once

#include "core/LogicBase.h"
#include "engine/Node.h"
#include "engine/Ref.h"

#include <string>

/// Floating tip messages over everything else, in the tips layer; a tip added while the last one
/// has not yet risen its own height starts below it.
class LogicTips : public LogicBase
{
  public:
    static constexpr const char *kTemplate = "PanelTips";
    /// Spacing of stacked tips, in heights of the tip's "TipsSprite".
    static constexpr float kStackSpacing = 1.2f;

    /// Shows one floating tip with the text `content`.
    void AddTips(const std::string &content);
    /// AddTips on the running tips service; nothing when it is not running.
    static void Show(const std::string &content);
    /// The tip created last; null once it has been destroyed.
    engine::Node *LastTips() const
    {
        return m_LastTips.Get();
    }

  private:
    engine::Ref<engine::Node> m_LastTips;
};
