#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"

#include <cstdint>
#include <string>

namespace engine
{
class Node;
} // namespace engine

/// The main scene's reward effects: red-packet offers after merges, the floating red envelope and its
/// wobble, the amount that flies to the balance when a dialog pays out, and the coin effect.
class MainRewards : public engine::Component
{
  public:
    /// Finds the effects' nodes under the scene's skin.
    void Bind(engine::Node &skin);

    /// A merge's effects ended: counts it toward the next red-packet offer and the sky cart. False
    /// when the rest of the merge's results are abandoned (a threshold that is not a number).
    bool QQMergaDone();
    /// Opens the red packet deferred while the level-up dialog was open.
    void showRedBag();
    /// Puts up the floating red envelope, one at a time, for ten seconds.
    void CreatRed();
    /// The amount a dialog paid out flies to the balance label, which then counts up to the balance.
    void RefreshMoney(double value);
    /// The coin effect shows while no dialog is open.
    void Isopen(bool obj);
    /// The sky-cart host query after a merge.
    void ShowAliRead(std::int32_t num);
    /// One wobble of the envelope holder, then the next one 1.5 s later.
    void WithDraw();
    /// The merges per red-packet offer: the configuration's text, or the host channel's own count.
    static std::string RedPacketThreshold();

    /// Merges with a non-zero balance since the last red-packet offer in this scene.
    std::int32_t composite_ball_number = 0;

  private:
    engine::Routine RemoveEnvelopeLater(engine::Ref<engine::Node> envelope);

    engine::Ref<engine::Node> m_FlyEND;
    engine::Ref<engine::Node> m_CoinEffect;
    engine::Ref<engine::Node> m_AllRed;
    /// The deferred red packet's handler on Config.showRedBag, connected while one waits.
    engine::Connection m_showRedBag;
};
