#pragma once

#include "board/BoardHook.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/input/EventHandlers.h"
#include "ui/SceneBase.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine
{
class Node;
class Slider;
class Text;
} // namespace engine

/// The main game scene: the play loop (aiming, launching, the game-over line, restore and restart),
/// what merges earn (score, experience, level bar, red-packet offers) and the HUD around the board.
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

    // Nodes of the skin.
    engine::Ref<engine::Node> Finger;
    engine::Ref<engine::Node> m_Btn_DragArea;
    engine::Ref<engine::Node> m_SphereParent;
    engine::Ref<engine::Node> m_SphereResultParent;
    engine::Ref<engine::Node> m_Level;
    engine::Ref<engine::Node> Image_DSS;
    engine::Ref<engine::Text> m_LevelLeft;
    engine::Ref<engine::Text> m_LevelRight;
    engine::Ref<engine::Slider> m_LevelSlider;
    engine::Ref<engine::Text> m_MaxScore;
    engine::Ref<engine::Text> m_Score;
    engine::Ref<engine::Node> m_FlyEND;
    engine::Ref<engine::Node> m_CoinEffect;
    engine::Ref<engine::Node> m_AllRed;
    engine::Ref<engine::Node> m_Center;
    engine::Ref<engine::Node> m_Phone;
    engine::Ref<engine::Node> BorderDeath;
    engine::Ref<engine::Node> m_DownBorder;
    engine::Ref<engine::Node> m_NONetwork;
    engine::Ref<engine::Node> AllBatter;

    /// True while the network is unreachable: drags on the board are ignored.
    bool isNetwork = false;
    /// Aim angle in degrees, kept between drags so that a tap relaunches in the same direction.
    float angle = 0.0f;
    /// The last pointer position seen during a drag, as a world point.
    engine::Vec3 pos{};
    /// Merges with a non-zero balance since the last red-packet offer in this scene.
    std::int32_t composite_ball_number = 0;
    // Combo display (nothing raises the countdown, so it stays hidden).
    float time = 0.0f;
    bool isOpen = false;
    std::int32_t Battel = 0;

    // The play loop.
    /// true shows the aim line; false launches the waiting sphere.
    void SetSphere(bool isShow);
    void RetryEvent();
    void GetSaveValue();
    void OpenFinger(bool isShow);
    void CloseFinger();

    // Merge results.
    void QQMergaFront();
    void QQMergaDone();
    void JudgeLevelUp();
    void LevelUp();
    void SetInfo();
    void showRedBag();
    void CreatRed();
    void CreacBatter(engine::Node &obj);
    void ShowAliRead(std::int32_t num);
    void WithDraw();
    /// The merges per red-packet offer: the configuration's text, or the host channel's own count.
    static std::string RedPacketThreshold();

    // HUD.
    void RefreshMoney(double value);
    void updateMoney();
    void Isopen(bool obj);
    void SetFunctionNum(std::string_view name, std::int32_t num);
    /// Refreshes the balance label; for a control to bind to.
    void shuaxin();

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

  protected:
    void Update() override;

  private:
    void InitData();
    void FindNodes();
    void SubscribeHooks();
    void UnsubscribeHooks();
    engine::Node *WaitingSphere() const;
    bool AimShowsLine() const;
    void SpecialSphereButton(std::string_view name, std::string_view event, bool universal);
    engine::Routine create();
    engine::Routine OpenBorderDeath();
    engine::Routine OpenNetwork();
    engine::Routine RemoveEnvelopeLater(engine::Ref<engine::Node> envelope);

    struct HookIds
    {
        BoardHook<>::HandlerId QQMergaFront = 0;
        BoardHook<>::HandlerId QQMergaDone = 0;
        BoardHook<>::HandlerId LevelUp = 0;
        BoardHook<>::HandlerId JudgeLevelUp = 0;
        BoardHook<>::HandlerId SetInfo = 0;
        BoardHook<double>::HandlerId RefreshMoney = 0;
        BoardHook<>::HandlerId RetryEvent = 0;
        BoardHook<bool>::HandlerId Isopen = 0;
        BoardHook<>::HandlerId updateMoney = 0;
        BoardHook<std::int32_t>::HandlerId ShowAliRead = 0;
    };
    HookIds m_hooks;
    bool m_subscribed = false;
    /// The deferred red packet's handler on Config.showRedBag; 0 while none is queued.
    BoardHook<>::HandlerId m_showRedBagId = 0;
};
