#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/input/EventHandlers.h"
#include "ui/SceneBase.h"

#include <cstdint>
#include <string_view>
#include <vector>

class MainHud;
class MainPlayLoop;
class MainRewards;

namespace engine
{
class Node;
} // namespace engine

/// The main game scene and its play loop: the board start (new or restored), aiming with a drag,
/// launching and the restart. The HUD and its buttons (MainHud), the reward effects (MainRewards) and the
/// hand guide, game-over line and board restore (MainPlayLoop) sit on the same node; the scene connects
/// them to the board's hooks.
class Scene_Main : public SceneBase,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler
{
  public:
    static constexpr const char *kSkinPath = "Scene/Scene_Main";
    /// Aim limits in degrees (360 is straight up): the line shows strictly inside (285, 436), a
    /// launch happens strictly inside (285, 434).
    static constexpr float kAngleMin = 285.0f;
    static constexpr float kAngleLineMax = 436.0f;
    static constexpr float kAngleLaunchMax = 434.0f;
    /// Launch speed in physics world units per second.
    static constexpr float kLaunchSpeed = 10.0f;
    static constexpr const char *kNoNetworkTip = "网络连接失败，请检查网络设置";

    /// Aim angle in degrees, kept between drags so that a tap relaunches in the same direction.
    float angle = 0.0f;
    /// The last pointer position seen during a drag, as a world point.
    engine::Vec3 pos{};

    /// true shows the aim line; false launches the waiting sphere.
    void SetSphere(bool isShow);
    void RetryEvent();

    /// The HUD, the reward effects and the play-loop helpers of this scene, once it has initialised.
    MainHud &Hud() const;
    MainRewards &Rewards() const;
    MainPlayLoop &PlayLoop() const;

    // View hooks.
    void OnInitSkinFront() override;
    void OnInitFront() override;
    void OnInit(const ViewArgs &sceneArgs) override;
    void OnShowed() override;
    void OnHiding() override;
    void OnClick(engine::Node &target) override;
    void OnDown(engine::Node &target) override;
    void OnUp(engine::Node &target) override;

    void OnBeginDrag(engine::PointerEventData &data) override;
    void OnDrag(engine::PointerEventData &data) override;
    void OnEndDrag(engine::PointerEventData &data) override;

  private:
    void InitData();
    void FindNodes();
    void SubscribeHooks();
    /// The pointer let go: a launch when the aim allows one, and the aim line goes either way.
    void Release();
    engine::Node *WaitingSphere() const;
    bool AimShowsLine() const;
    engine::Routine create();

    engine::Ref<engine::Node> m_Btn_DragArea;
    engine::Ref<engine::Node> m_SphereParent;
    engine::Ref<engine::Node> m_SphereResultParent;
    engine::Ref<engine::Node> Image_DSS;
    engine::Ref<engine::Node> m_Center;
    engine::Ref<engine::Node> m_DownBorder;
    engine::Ref<MainHud> m_hud;
    engine::Ref<MainRewards> m_rewards;
    engine::Ref<MainPlayLoop> m_playLoop;

    /// The hooks' handlers while the scene shows, and the ones that stay when it is hidden.
    std::vector<engine::Connection> m_connections;
    std::vector<engine::Connection> m_kept;
};
