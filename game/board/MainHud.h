#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

#include <cstdint>
#include <string_view>

namespace engine
{
class InputField;
class Node;
class Slider;
class Text;
} // namespace engine

/// The main scene's HUD: the level labels and bar, the score labels, the balance label, the buttons
/// of the home screen, the no-network banner and the combo display.
class MainHud : public engine::Component
{
  public:
    /// Finds the HUD's nodes under the scene's skin and shows the balance as the cash setting says.
    void Bind(engine::Node &skin);

    /// A merge started: feedback, 2 experience and 10 points.
    void QQMergaFront();
    /// Opens the level-up dialog when the bar is full and no lottery, red-packet or checkpoint dialog waits.
    void JudgeLevelUp();
    /// Level labels, the bar's maximum and value.
    void LevelUp();
    /// The bar's value and the score labels.
    void SetInfo();
    /// The balance label.
    void updateMoney();
    /// The uses-left label of a special-sphere button, or its video icon when none are left.
    void SetFunctionNum(std::string_view name, std::int32_t num);
    /// The combo display: nothing starts its countdown, so it stays hidden.
    void CreacBatter(engine::Node &obj);
    /// The home screen's buttons other than the drag area.
    void OnClick(engine::Node &target);
    /// Every 20 s: whether the network is reachable, with the banner and a tip when it is not.
    engine::Routine OpenNetwork();

    /// True while the network is unreachable: drags on the board are ignored.
    bool isNetwork = false;

    /// The bar's maximum: the configuration's experience per level; 50 when it gives none (0 or less).
    static float LevelMax();

  protected:
    void Update() override;

  private:
    void SpecialSphereButton(std::string_view name, std::string_view event, bool universal);

    engine::Ref<engine::Node> m_Level;
    engine::Ref<engine::Text> m_LevelLeft;
    engine::Ref<engine::Text> m_LevelRight;
    engine::Ref<engine::Slider> m_LevelSlider;
    engine::Ref<engine::Text> m_MaxScore;
    engine::Ref<engine::Text> m_Score;
    engine::Ref<engine::Node> m_FlyEND;
    engine::Ref<engine::Node> m_Phone;
    engine::Ref<engine::Node> m_DownBorder;
    engine::Ref<engine::Node> AllBatter;
    engine::Ref<engine::Node> m_NONetwork;
    engine::Ref<engine::InputField> m_InputField;
    // Combo display.
    float time = 0.0f;
    bool isOpen = false;
    std::int32_t Battel = 0;
};
