/*
 * Shows the player's stored progress and turns taps into dialogs or special spheres. Bind must run
 * first, because the other methods work on the references it fills and skip those that are empty.
 * The numbers live in DataManager: a merge or a purchase changes them there, and the labels are
 * then read back from it. The level bar is the exception, as JudgeLevelUp reads the bar itself and
 * so depends on SetInfo and LevelUp having filled it. OpenNetwork runs beside all this as an
 * endless routine.
 */
#include "board/MainHud.h"

#include "ads/AdManager.h"
#include "analytics/StatisticUtil.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/Scene_Main.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "core/LogicMgr.h"
#include "core/NetworkHelper.h"
#include "core/ResourceMgr.h"
#include "core/StringAddUnit.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "engine/Device.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "net/HttpClient.h"
#include "ui/AudioMgr.h"
#include "ui/LogicTips.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <charconv>
#include <string>

namespace
{

template <class T> engine::Ref<T> Lookup(engine::Node &skin, std::string_view name)
{
    // The result is held as a reference that can be tested, so a skin without a given node loses
    // that one display and the rest of the HUD still works.
    return engine::Ref<T>(ComponentEx::SeachTrs<T>(skin, name));
}

void SetText(const engine::Ref<engine::Text> &label, std::string text)
{
    if (label)
    {
        label->SetText(std::move(text));
    }
}

} // namespace

void MainHud::Bind(engine::Node &skin)
{
    m_Level = Lookup<engine::Node>(skin, "Level");
    m_LevelLeft = Lookup<engine::Text>(skin, "Txt_LevelLeft");
    m_LevelRight = Lookup<engine::Text>(skin, "Txt_LevelRight");
    m_LevelSlider = Lookup<engine::Slider>(skin, "LevelSlider");
    m_MaxScore = Lookup<engine::Text>(skin, "Txt_MaxScore");
    m_Score = Lookup<engine::Text>(skin, "Txt_Score");
    m_FlyEND = Lookup<engine::Node>(skin, "WithDraw_Text");
    m_Phone = Lookup<engine::Node>(skin, "Btn_Phone");
    m_DownBorder = Lookup<engine::Node>(skin, "DownBoder");
    AllBatter = Lookup<engine::Node>(skin, "AllBatter");
    m_InputField = Lookup<engine::InputField>(skin, "InputField_");
    // A direct child of the skin only.
    m_NONetwork = engine::Ref<engine::Node>(skin.Find("NONetwork"));

    // With cash-out off, the balance label and the phone button are hidden and the level node gets
    // another picture. The label stays bound, so updateMoney still writes to it while it is
    // hidden.
    const bool cashOut = HttpDataManager::GetConfigInfo().cash_out;
    if (m_FlyEND)
    {
        m_FlyEND->SetActive(cashOut);
    }
    updateMoney();
    if (!cashOut)
    {
        if (engine::Image *image = m_Level ? m_Level->GetComponent<engine::Image>() : nullptr)
        {
            image->SetSprite(ResourceMgr::GetInstance().Load<engine::Sprite>("Main/ic_home_bt_nowithdraw", true));
        }
        if (m_Phone)
        {
            m_Phone->SetActive(false);
        }
    }
}

void MainHud::QQMergaFront()
{
    LogUtil::D("vir", Config::isVIbrate);
    if (Config::isVIbrate)
    {
        engine::Device::Vibrate();
    }
    AudioMgr::Instance().PlayAudios("02", 1.0f);
    // Experience and score must change before SetInfo, which reads both back from DataManager.
    // This method does not test for a level-up; JudgeLevelUp does that separately, from the bar
    // set here.
    DataManager::addExp(2);
    DataManager::addScore(10);
    SetInfo();
}

void MainHud::SetInfo()
{
    if (m_LevelSlider)
    {
        // Only the value moves here. The bar's maximum is set in LevelUp, which therefore has to
        // run before a full bar means anything.
        m_LevelSlider->SetValue(static_cast<float>(DataManager::getExp()));
    }
    SetText(m_MaxScore, StringAddUnit::Numdispose(static_cast<float>(DataManager::getMaxScore())));
    SetText(m_Score, StringAddUnit::Numdispose(static_cast<float>(DataManager::getScore())));
}

float MainHud::LevelMax()
{
    // The built-in configuration's 0 (no server configuration yet) would open the level-up dialog
    // after every merge: no maximum counts as the fallback.
    constexpr int kFallbackLevelMax = 50;
    // A configured 80 gives 80, while 0 or -3 gives 50.
    const int lvmax = HttpDataManager::GetConfigInfo().lvmax;
    return static_cast<float>(lvmax > 0 ? lvmax : kFallbackLevelMax);
}

void MainHud::LevelUp()
{
    const int level = DataManager::getLevel();
    SetText(m_LevelLeft, std::to_string(level));
    // Level 7 shows 7 on the left and 8 on the right. At the largest integer the addition stays
    // there instead of overflowing.
    SetText(m_LevelRight, std::to_string(engine::SaturatingAdd(level, 1)));
    if (m_LevelSlider)
    {
        // The maximum goes in before the value, so the new experience is measured against the new
        // range and not the previous one.
        m_LevelSlider->SetMaxValue(LevelMax());
        m_LevelSlider->SetValue(static_cast<float>(DataManager::getExp()));
    }
}

void MainHud::JudgeLevelUp()
{
    if (!m_LevelSlider)
    {
        return;
    }
    // The comparison accepts a value past the maximum as well as an exact hit, since experience
    // comes in steps of 2 and can jump over an odd maximum. A full bar that either flag holds back
    // is not remembered here: a later call has to ask again.
    if (m_LevelSlider->GetValue() >= m_LevelSlider->GetMaxValue() && !Config::isOpenLottery &&
        !Config::isOpenCheckpoint)
    {
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
    }
}

void MainHud::updateMoney()
{
    // m_FlyEND is kept as a node because Bind also switches it on and off, so its text component
    // is looked up on each call.
    if (auto *label = m_FlyEND ? m_FlyEND->GetComponent<engine::Text>() : nullptr)
    {
        label->SetText(DataManager::FormatMoney(DataManager::getCurrentMoney()));
    }
}

void MainHud::SetFunctionNum(std::string_view name, std::int32_t num)
{
    engine::Node *bar = m_DownBorder.Get();
    engine::Node *button = bar != nullptr ? bar->Find(name) : nullptr;
    if (button == nullptr)
    {
        return;
    }
    // The label and the video icon are opposites: 3 uses show "3" without the icon, and 0 hides
    // the label and shows the icon. Either child may be absent without affecting the other.
    if (engine::Node *label = button->Find("Num"))
    {
        if (auto *text = label->GetComponent<engine::Text>())
        {
            text->SetText(std::to_string(num));
        }
        label->SetActive(num > 0);
    }
    if (engine::Node *video = button->Find("Video"))
    {
        video->SetActive(num <= 0);
    }
}

void MainHud::CreacBatter(engine::Node & /*obj*/)
{
}

void MainHud::Update()
{
    time -= engine::Time::DeltaTime();
    // This also runs on frames after the countdown has passed zero, so AllBatter is switched off
    // again if something activates it without raising time.
    if (time <= 0.0f)
    {
        if (AllBatter)
        {
            AllBatter->SetActive(false);
        }
        isOpen = false;
        Battel = 0;
    }
}

// Spends one use to turn the waiting sphere into a special one, or offers a video when no use is
// left. The flag picks the universal or the gravity counter throughout, and the name is both the
// tapped button and the one whose label is refreshed.
void MainHud::SpecialSphereButton(std::string_view name, std::string_view event, bool universal)
{
    StatisticUtil::sendEvent(std::string(event));
    // A function rather than a stored number, because the count is read again after a use is spent
    // and the label must show the new value.
    const auto left = [universal] { return universal ? DataManager::getUniversalNum() : DataManager::getGravityNum(); };
    if (left() <= 0)
    {
        // The uses come back with a rewarded video; without one ready the tap only starts a load.
        if (AdManager *ads = AdManager::Instance())
        {
            // The HUD may be gone by the time the video has paid. The uses are granted before this
            // reference is tested, so the player gets them anyway, and only the label update is
            // skipped. The name is copied into the callback because the view it came from may no
            // longer be valid then.
            const engine::Ref<MainHud> self(this);
            ads->showRewardAd(AdManager::OnMainThread(
                [self, universal, button = std::string(name)]
                {
                    if (universal)
                    {
                        DataManager::setUniversalNum(true);
                    }
                    else
                    {
                        DataManager::setGravityNum(true);
                    }
                    if (self)
                    {
                        self->SetFunctionNum(button,
                                             universal ? DataManager::getUniversalNum() : DataManager::getGravityNum());
                    }
                }));
        }
        SetFunctionNum(name, left());
        return;
    }
    engine::Node *slot = Config::SphereCreateParent.Get();
    engine::Node *sphereNode = slot != nullptr && slot->ChildCount() > 0 ? slot->GetChild(0) : nullptr;
    ClassSphere *sphere = sphereNode != nullptr ? sphereNode->GetComponent<ClassSphere>() : nullptr;
    if (sphere == nullptr)
    {
        return; // between a launch and the next sphere: nothing to turn special
    }
    // Only a plain sphere can be converted. This return and the one above come before the counter
    // is touched, so a tap that changes nothing costs no use.
    if (sphere->SphereType() != ClassSphere::Type::nomal)
    {
        return;
    }
    if (universal)
    {
        DataManager::setUniversalNum(false);
    }
    else
    {
        DataManager::setGravityNum(false);
    }
    if (Config *config = Config::Instance())
    {
        config->CreateTypeSphere(universal ? ClassSphere::Type::universal : ClassSphere::Type::gravity);
    }
    SetFunctionNum(name, left());
}

void MainHud::OnClick(engine::Node &target)
{
    // Buttons are told apart by node name, so renaming one in the skin disconnects it. For the two
    // sphere buttons the name is also used to find the node under m_DownBorder that carries the
    // count.
    const std::string &name = target.GetName();
    if (name == "Btn_universal")
    {
        SpecialSphereButton(name, "universal_ball_click", true);
    }
    else if (name == "Btn_gravity")
    {
        SpecialSphereButton(name, "gravity_ball_click", false);
    }
    else if (name == "Btn_Phone")
    {
        StatisticUtil::sendEvent("phone_click_home");
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Phone);
    }
    else if (name == "Btn_Setting")
    {
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_GameSite);
    }
    else if (name == "Btn_Retry")
    {
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Restart);
    }
    else if (name == "Btn_FlyCart")
    {
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_SkyCart);
    }
    else if (name == "Btn_WithDraw")
    {
        StatisticUtil::sendEvent("home_money_cash_click");
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Withdraw);
    }
    else if (name == "Btn_Gm")
    {
        if (engine::InputField *input = m_InputField.Get())
        {
            float amount = 0.0f;
            const std::string &typed = input->GetText();
            // Only the start of the text has to be a number: "12.5x" adds 12.5, while empty text
            // or "abc" adds nothing.
            if (std::from_chars(typed.data(), typed.data() + typed.size(), amount).ec == std::errc{})
            {
                DataManager::addMoney(amount);
                updateMoney();
            }
        }
    }
    else if (name == "Btn_Gm2")
    {
        if (HttpClient *client = HttpClient::Instance())
        {
            client->PutDays();
        }
    }
}

engine::Routine MainHud::OpenNetwork()
{
    // The check comes before the wait, so the state is set as soon as the routine first runs, and
    // afterwards it can lag behind the real network by up to 20 seconds. The flag is inverted:
    // true means unreachable. The tip is repeated on each round until the network is back.
    for (;;)
    {
        isNetwork = !NetworkHelper::checkNetwork();
        if (isNetwork)
        {
            if (LogicMgr *logic = LogicMgr::GetInstance())
            {
                if (LogicTips *tips = logic->GetLogic<LogicTips>())
                {
                    tips->AddTips(Scene_Main::kNoNetworkTip);
                }
            }
        }
        if (m_NONetwork)
        {
            m_NONetwork->SetActive(isNetwork);
        }
        co_await engine::WaitForSeconds(20.0);
    }
}
