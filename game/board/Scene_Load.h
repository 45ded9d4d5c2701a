#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "ui/SceneBase.h"

namespace engine
{
class Slider;
}

/// The loading scene: fills its bar, reports the start, then enters the main scene when the network
/// is reachable; without a network it shows its notice and waits for the Play button.
class Scene_Load : public SceneBase
{
  public:
    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &sceneArgs) override;
    void OnClick(engine::Node &target) override;

    /// Ends loading: counts the start and enters the main scene, or shows the no-network notice.
    void StartGame();

    /// The bar's progress.
    float Value() const
    {
        return m_Value;
    }
    engine::Slider *LoadSlider() const
    {
        return m_LoadSliderl.Get();
    }
    engine::Node *Tip() const
    {
        return mTip.Get();
    }

  private:
    void InitData();
    engine::Routine ChangeValue();

    engine::Ref<engine::Slider> m_LoadSliderl;
    engine::Ref<engine::Node> m_Play;
    engine::Ref<engine::Node> m_LoadShow;
    engine::Ref<engine::Node> mTip;
    float m_Value = 0.0f;
};
