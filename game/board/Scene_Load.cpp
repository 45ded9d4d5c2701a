/*
 * Runs the loading screen from the first step of the bar to the switch into the main scene. OnInit
 * finds the nodes and starts ChangeValue, which fills the bar, reports a first start and then
 * calls StartGame. StartGame either switches the scene or shows the notice and returns; after that
 * the Play button, handled in OnClick, calls it again.
 */
#include "board/Scene_Load.h"

#include "analytics/AfStatisticUtil.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "core/NetworkHelper.h"
#include "data/Constant.h"
#include "data/DataManager.h"
#include "engine/Preferences.h"
#include "engine/ui/Slider.h"
#include "ui/PageOpener.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

void Scene_Load::OnInitFront()
{
    SceneBase::OnInitFront();
    _type = SceneType::Scene_Load;
}

void Scene_Load::OnInitSkinFront()
{
    SceneBase::OnInitSkinFront();
    mainSkinPath = "Scene/Scene_Load";
}

void Scene_Load::OnInit(const ViewArgs &sceneArgs)
{
    SceneBase::OnInit(sceneArgs);
    InitData();
}

void Scene_Load::InitData()
{
    m_LoadSliderl = engine::Ref<engine::Slider>(ComponentEx::SeachTrs<engine::Slider>(*this, "LoadSlider"));
    m_Play = engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(*this, "Btn_Play"));
    m_LoadShow = engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(*this, "LoadShow"));
    mTip = engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(*this, "load_tip"));
    StartRoutine(ChangeValue());
    StatisticUtil::sendEvent("Start");
    AndroidSend::send("user_login");
    AndroidSend::sendWithUserId("Start");
    // With no stored "Shock" value the default 1 counts as on.
    Config::isVIbrate = engine::Preferences::Get().GetInt("Shock", 1) == 1;
}

engine::Routine Scene_Load::ChangeValue()
{
    // One step of the bar per run, at least a frame and 0.01 s apart.
    while (m_LoadSliderl && m_Value < m_LoadSliderl->GetMaxValue())
    {
        // The slider gets the plain step count: with a maximum of 100 the bar takes 100 steps, so
        // at least one second in all.
        m_Value += 1.0f;
        m_LoadSliderl->SetValue(m_Value);
        co_await engine::WaitForSeconds(0.01);
    }
    // Without a slider the loop above ends at once, so loading still goes on from here.
    if (Config::m_First())
    {
        AfStatisticUtil::senEvent("first_open_app");
        StatisticUtil::sendEvent("open_app_first");
        if (m_LoadSliderl)
        {
            m_LoadSliderl->GetNode().SetActive(false);
        }
        AndroidSend::send("user_reg");
        AndroidSend::sendWithUserId("open_app_first");
    }
    StartGame();
}

void Scene_Load::StartGame()
{
    AndroidSend::GetQX();
    auto &prefs = engine::Preferences::Get();
    // Counted before the network check: a start refused for lack of a network counts too, and a
    // further press of Play adds one more.
    prefs.SetInt("open_", prefs.GetInt("open_", 0) + 1);
    AndroidSend::send("open_time");
    DataManager::setLoginTime();
    if (!NetworkHelper::checkNetwork())
    {
        if (mTip)
        {
            mTip->SetActive(true);
        }
        return;
    }
    SceneMgr::GetInstance().SwitchingScene(SceneType::Scene_Main, {});
}

void Scene_Load::OnClick(engine::Node &target)
{
    (void)AndroidSend::getNative(Constant::ChannelTag);
    const std::string &name = target.GetName();
    if (name == "Btn_Play")
    {
        StartGame();
    }
    else if (name == "Btn_Policy")
    {
        PageOpener::Open(Constant::POLICY());
    }
    else if (name == "Btn_Servic")
    {
        PageOpener::Open(Constant::SERVIC());
    }
}
