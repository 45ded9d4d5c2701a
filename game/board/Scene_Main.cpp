#include "board/Scene_Main.h"

#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "core/LogicMgr.h"
#include "core/NetworkHelper.h"
#include "core/ResourceMgr.h"
#include "core/StringAddUnit.h"
#include "data/DataManager.h"
#include "data/RewardManager.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Sprite.h"
#include "engine/Time.h"
#include "engine/input/PointerEventData.h"
#include "engine/input/RectUtility.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "net/HttpDataManager.h"
#include "ui/AudioMgr.h"
#include "ui/ButtonEx.h"
#include "ui/LogicTips.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

REGISTER_SCENE(Scene_Main)

namespace
{

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kFingerX = 243.0f;
/// Merges today while the balance is not zero.
constexpr const char *kSkyCartRedKey = "SkyCartRed";

/// `v` with two decimals, as every yuan amount is shown.
std::string F2(double v)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

/// A whole decimal number, or nothing for any other text.
std::optional<std::int32_t> ParseInt(std::string_view text)
{
    std::int32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
    {
        return std::nullopt;
    }
    return value;
}

/// The label's text read as a number; 0 when it is not one.
float LabelNumber(const engine::Text &label)
{
    const std::string &text = label.GetText();
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)ptr;
    return ec == std::errc{} ? value : 0.0f;
}

double NextReward()
{
    return RewardManager::Instance().getNextReward(DataManager::getCurrentMoney()).reward;
}

/// Spheres sort above the layer they are in; a node with its own sorting canvas (the envelope, the
/// flying amount) is lifted by its parent's order too, so that it shows over the pile.
void LiftSorting(engine::Node &node, const engine::Node &parent)
{
    auto *canvas = node.GetComponent<engine::Canvas>();
    const auto *outer = parent.GetComponentInParent<engine::Canvas>();
    if (canvas != nullptr && canvas->GetOverrideSorting() && outer != nullptr)
    {
        canvas->SetSortingOrder(canvas->GetSortingOrder() + outer->GetEffectiveSortingOrder());
    }
}

void SetText(const engine::Ref<engine::Text> &label, std::string text)
{
    if (label)
    {
        label->SetText(std::move(text));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// View hooks and initialisation

void Scene_Main::OnInitSkinFront()
{
    SceneBase::OnInitSkinFront();
    mainSkinPath = kSkinPath;
}

void Scene_Main::OnInitFront()
{
    SceneBase::OnInitFront();
    _type = SceneType::Scene_Main;
}

void Scene_Main::OnInit(const ViewArgs &sceneArgs)
{
    SceneBase::OnInit(sceneArgs);
    InitData();
}

void Scene_Main::FindNodes()
{
    engine::Node *root = skin();
    if (root == nullptr)
    {
        return;
    }
    const auto node = [root](std::string_view name)
    { return engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(*root, name)); };
    Finger = node("Finger");
    m_Btn_DragArea = node("Btn_DragArea");
    m_SphereParent = node("SphereParent");
    m_SphereResultParent = node("SphereResultParent");
    m_Level = node("Level");
    Image_DSS = node("Image_DSS");
    m_LevelLeft = engine::Ref<engine::Text>(ComponentEx::SeachTrs<engine::Text>(*root, "Txt_LevelLeft"));
    m_LevelRight = engine::Ref<engine::Text>(ComponentEx::SeachTrs<engine::Text>(*root, "Txt_LevelRight"));
    m_LevelSlider = engine::Ref<engine::Slider>(ComponentEx::SeachTrs<engine::Slider>(*root, "LevelSlider"));
    m_MaxScore = engine::Ref<engine::Text>(ComponentEx::SeachTrs<engine::Text>(*root, "Txt_MaxScore"));
    m_Score = engine::Ref<engine::Text>(ComponentEx::SeachTrs<engine::Text>(*root, "Txt_Score"));
    m_FlyEND = node("WithDraw_Text");
    m_CoinEffect = node("CoinEffect");
    m_AllRed = node("AllRedEnvelope");
    m_Center = node("Center");
    m_Phone = node("Btn_Phone");
    m_DownBorder = node("DownBoder");
    AllBatter = node("AllBatter");
    if (engine::Node *death = ComponentEx::SeachTrs<engine::Node>(*root, "BorderDeath"))
    {
        BorderDeath = engine::Ref<engine::Node>(death->Find("Borde"));
    }
    // A direct child of the skin only.
    m_NONetwork = engine::Ref<engine::Node>(root->Find("NONetwork"));
}

void Scene_Main::InitData()
{
    FindNodes();
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    if (m_FlyEND)
    {
        m_FlyEND->SetActive(config.cash_out);
        if (auto *label = m_FlyEND->GetComponent<engine::Text>())
        {
            label->SetText(DataManager::FormatMoney(DataManager::getCurrentMoney()));
        }
    }
    if (!config.cash_out)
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

    SubscribeHooks();
    Config::CreatRed.Set(
        [self = engine::Ref<Scene_Main>(this)]
        {
            if (self)
                self->CreatRed();
        });
    Config::CreatBattels.Set(
        [self = engine::Ref<Scene_Main>(this)](engine::Node &obj)
        {
            if (self)
                self->CreacBatter(obj);
        });

    Config::SphereCreateParent = m_Btn_DragArea;
    Config::SphereParent = m_SphereParent;
    Config::SphereResultParent = m_SphereResultParent;

    DataManager::resetGiveUpNum();
    LevelUp();
    SetInfo();
    SetFunctionNum("Btn_gravity", DataManager::getGravityNum());
    SetFunctionNum("Btn_universal", DataManager::getUniversalNum());
    Config::isCanSave = true;

    ExposeOperation("WithDraw", [this] { WithDraw(); });
    ExposeOperation("shuaxin", [this] { shuaxin(); });
    WithDraw();
    OpenFinger(true);

    StatisticUtil::sendEvent("home_show");
    if (Config::m_First())
    {
        StatisticUtil::sendEvent("home_show_first");
    }
    AudioMgr::Instance().PlayBGAudios(true, 1.0f);

    if (m_DownBorder && m_Center)
    {
        const float canvasHeight = M_Canvas() != nullptr ? M_Canvas()->GetRectSize().y : 1920.0f;
        m_DownBorder->SetSizeDelta({438.0f, (canvasHeight - m_Center->GetRectSize().y) / 2.0f});
    }
    StartRoutine(OpenNetwork());
}

void Scene_Main::SubscribeHooks()
{
    if (m_subscribed)
    {
        return;
    }
    m_subscribed = true;
    const engine::Ref<Scene_Main> self(this);
    m_hooks.QQMergaFront = Config::QQMergaFront.Add(
        [self]
        {
            if (self)
                self->QQMergaFront();
        });
    m_hooks.QQMergaDone = Config::QQMergaDone.Add(
        [self]
        {
            if (self)
                self->QQMergaDone();
        });
    m_hooks.LevelUp = Config::LevelUp.Add(
        [self]
        {
            if (self)
                self->LevelUp();
        });
    m_hooks.JudgeLevelUp = Config::JudgeLevelUp.Add(
        [self]
        {
            if (self)
                self->JudgeLevelUp();
        });
    m_hooks.SetInfo = Config::SetInfo.Add(
        [self]
        {
            if (self)
                self->SetInfo();
        });
    m_hooks.RefreshMoney = Config::RefreshMoney.Add(
        [self](double v)
        {
            if (self)
                self->RefreshMoney(v);
        });
    m_hooks.RetryEvent = Config::RetryEvent.Add(
        [self]
        {
            if (self)
                self->RetryEvent();
        });
    m_hooks.Isopen = Config::isWipes.Add(
        [self](bool open)
        {
            if (self)
                self->Isopen(open);
        });
    m_hooks.updateMoney = Config::updateMoney.Add(
        [self]
        {
            if (self)
                self->updateMoney();
        });
    m_hooks.ShowAliRead = Config::QQMergaSkyCart.Add(
        [self](std::int32_t n)
        {
            if (self)
                self->ShowAliRead(n);
        });
}

void Scene_Main::UnsubscribeHooks()
{
    if (!m_subscribed)
    {
        return;
    }
    m_subscribed = false;
    Config::QQMergaFront.Remove(m_hooks.QQMergaFront);
    Config::QQMergaDone.Remove(m_hooks.QQMergaDone);
    Config::LevelUp.Remove(m_hooks.LevelUp);
    Config::JudgeLevelUp.Remove(m_hooks.JudgeLevelUp);
    Config::SetInfo.Remove(m_hooks.SetInfo);
    Config::RefreshMoney.Remove(m_hooks.RefreshMoney);
    Config::RetryEvent.Remove(m_hooks.RetryEvent);
    Config::isWipes.Remove(m_hooks.Isopen);
    Config::updateMoney.Remove(m_hooks.updateMoney);
    // The sky-cart handler stays, as do the single-handler hooks CreatRed and CreatBattels.
}

void Scene_Main::OnShowed()
{
    SceneBase::OnShowed();
    Config *config = Config::Instance();
    if (config == nullptr)
    {
        LogUtil::Error("Scene_Main", "no Config in the scene: the board cannot start");
        return;
    }
    config->CreateDefute();
    config->CreateLevel();
    if (Config::isExistsFile())
    {
        GetSaveValue();
    }
    else
    {
        DataManager::addLevel(1);
    }
}

void Scene_Main::OnHiding()
{
    SceneBase::OnHiding();
    UnsubscribeHooks();
}

void Scene_Main::Update()
{
    // The combo countdown: nothing raises it, so the combo display stays hidden.
    time -= engine::Time::DeltaTime();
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

// ---------------------------------------------------------------------------------------------
// Aiming and launching

engine::Node *Scene_Main::WaitingSphere() const
{
    engine::Node *slot = m_Btn_DragArea.Get();
    return slot != nullptr && slot->ChildCount() > 0 ? slot->GetChild(0) : nullptr;
}

bool Scene_Main::AimShowsLine() const
{
    return angle > kAngleMin && angle < kAngleLineMax;
}

void Scene_Main::OnDrag(engine::PointerEventData &data)
{
    engine::Node *sphere = WaitingSphere();
    if (isNetwork || sphere == nullptr)
    {
        return;
    }
    const engine::Node *plane = GetNode().GetParent() != nullptr ? GetNode().GetParent() : &GetNode();
    engine::Vec3 world{};
    pos = engine::RectUtility::ScreenPointToWorldPointInRectangle(*plane, data.position, world) ? world
                                                                                                : data.worldPosition;
    const engine::Vec3 from = sphere->GetPosition();
    const float dx = pos.x - from.x;
    const float dy = pos.y - from.y;
    angle = std::atan2(dx, dy) * -57.29578f + 360.0f;
    if (AimShowsLine())
    {
        if (engine::Node *line = sphere->Find("Line"))
        {
            line->SetActive(true);
            line->SetLocalEulerAngles({0.0f, 0.0f, angle + 180.0f});
        }
    }
}

void Scene_Main::OnBeginDrag(engine::PointerEventData & /*data*/)
{
    if (isNetwork)
    {
        return;
    }
    if (AimShowsLine() && (!Image_DSS || pos.y <= Image_DSS->GetPosition().y))
    {
        SetSphere(true);
    }
}

void Scene_Main::OnEndDrag(engine::PointerEventData & /*data*/)
{
    if (isNetwork)
    {
        return;
    }
    SetSphere(false);
}

void Scene_Main::SetSphere(bool isShow)
{
    engine::Node *sphereNode = WaitingSphere();
    if (sphereNode == nullptr || Config::isDown || !(angle > kAngleMin && angle < kAngleLaunchMax))
    {
        return;
    }
    if (engine::Node *line = sphereNode->Find("Line"))
    {
        line->SetActive(isShow);
    }
    if (isShow)
    {
        return;
    }
    CloseFinger();
    auto *body = sphereNode->GetComponent<engine::Rigidbody2D>();
    if (body != nullptr)
    {
        body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
    }
    if (BorderDeath)
    {
        BorderDeath->SetActive(false);
    }
    const float a = angle * kDegToRad;
    const engine::Vec2 velocity{-std::sin(a) * kLaunchSpeed, std::cos(a) * kLaunchSpeed};
    if (body != nullptr)
    {
        body->SetVelocity(velocity);
    }
    Config::QQMove = velocity;
    sphereNode->SetParent(Config::SphereParent.Get() != nullptr ? Config::SphereParent.Get() : m_SphereParent.Get(),
                          true);
    if (auto *circle = sphereNode->GetComponent<engine::CircleCollider2D>())
    {
        circle->SetEnabled(true);
    }
    // Every launch queues its own border step, so a quick second launch does not cancel the first.
    Invoke("OpenBorderDeath", 2.0f, [this] { StartRoutine(OpenBorderDeath()); });
    StartRoutine(create());
}

engine::Routine Scene_Main::create()
{
    co_await engine::WaitForSeconds(1.0);
    if (Config *config = Config::Instance())
    {
        config->CreateDefute();
    }
}

engine::Routine Scene_Main::OpenBorderDeath()
{
    co_await engine::WaitForSeconds(1.0);
    if (BorderDeath)
    {
        BorderDeath->SetActive(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Restore, restart and the hand guide

void Scene_Main::GetSaveValue()
{
    Config *config = Config::Instance();
    engine::Node *board = Config::SphereParent.Get();
    if (config == nullptr || board == nullptr)
    {
        return;
    }
    const std::vector<SphereInfo> saved = DataManager::getSphereInfo();
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        const SphereInfo &info = saved[i];
        const engine::Vec2 at{static_cast<float>(info.pos[0]), static_cast<float>(info.pos[1])};
        ClassSphere *sphere = config->CreateSphere(*board, info.num, at, ClassSphere::Type::nomal);
        if (sphere == nullptr)
        {
            continue;
        }
        sphere->id = info.id != 0 ? -info.id : -static_cast<std::int32_t>(i);
        sphere->restored = true;
        if (auto *body = sphere->Rigidbody())
        {
            body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        }
    }
}

void Scene_Main::RetryEvent()
{
    DataManager::getLevelScore(0);
    DataManager::getScore(0);
    DataManager::getSphereInfo(std::vector<SphereInfo>{});
    SetInfo();
    if (Config *config = Config::Instance())
    {
        config->CreateLevel();
        config->CreateDefute();
    }
    // A new game from here: no merge waits or runs, and the checkpoint block of a sphere removed
    // below in the middle of its checkpoint merge goes with it.
    Config::NewGame();
    engine::Node *board = Config::SphereParent.Get();
    ObjectPool *pool = ObjectPool::Instance();
    if (board == nullptr || pool == nullptr)
    {
        return;
    }
    std::vector<engine::Node *> spheres;
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        spheres.push_back(board->GetChild(i));
    }
    for (engine::Node *sphere : spheres)
    {
        pool->Unspawn(*sphere);
    }
}

void Scene_Main::OpenFinger(bool isShow)
{
    LogUtil::D("isSHow", isShow);
    engine::Node *finger = Finger.Get();
    if (finger == nullptr)
    {
        return;
    }
    finger->SetActive(isShow);
    const engine::Vec3 at = finger->GetLocalPosition();
    const engine::Ref<Scene_Main> self(this);
    const engine::Ref<engine::Node> hand(finger);
    engine::Tween::LocalMove(*finger, {-kFingerX, at.y, at.z}, 2.0f)
        .SetId("Finger")
        .OnComplete(
            [self, hand, isShow]
            {
                if (!self || !hand)
                {
                    return;
                }
                const engine::Vec3 p = hand->GetLocalPosition();
                engine::Tween::LocalMove(*hand, {kFingerX, p.y, p.z}, 2.0f)
                    .SetId("Finger2")
                    .OnComplete(
                        [self, isShow]
                        {
                            if (self)
                            {
                                self->OpenFinger(isShow);
                            }
                        });
            });
}

void Scene_Main::CloseFinger()
{
    OpenFinger(false);
    engine::Tween::KillById("Finger");
    engine::Tween::KillById("Finger2");
}

// ---------------------------------------------------------------------------------------------
// Merge results

void Scene_Main::QQMergaFront()
{
    LogUtil::D("vir", Config::isVIbrate);
    if (Config::isVIbrate)
    {
        engine::Device::Vibrate();
    }
    AudioMgr::Instance().PlayAudios("02", 1.0f);
    DataManager::addExp(2);
    DataManager::addScore(10);
    SetInfo();
}

void Scene_Main::SetInfo()
{
    if (m_LevelSlider)
    {
        m_LevelSlider->SetValue(static_cast<float>(DataManager::getExp()));
    }
    SetText(m_MaxScore, StringAddUnit::Numdispose(static_cast<float>(DataManager::getMaxScore())));
    SetText(m_Score, StringAddUnit::Numdispose(static_cast<float>(DataManager::getScore())));
}

void Scene_Main::LevelUp()
{
    const int level = DataManager::getLevel();
    SetText(m_LevelLeft, std::to_string(level));
    SetText(m_LevelRight, std::to_string(level + 1));
    if (m_LevelSlider)
    {
        m_LevelSlider->SetMaxValue(static_cast<float>(HttpDataManager::GetConfigInfo().lvmax));
        m_LevelSlider->SetValue(static_cast<float>(DataManager::getExp()));
    }
}

std::string Scene_Main::RedPacketThreshold()
{
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    std::string threshold = config.composite_ball_number;
    const std::string channel = AndroidSend::getNative("channel");
    if (AndroidSend::getNative("is_channel") == "1" && !config.app_channel.empty())
    {
        for (const Channel &entry : config.app_channel)
        {
            LogUtil::D("配置渠道=" + entry.channel,
                       ">>>>composite_ball_number:" + std::to_string(entry.composite_ball_number));
            if (entry.channel == channel)
            {
                threshold = std::to_string(entry.composite_ball_number);
            }
        }
    }
    if (threshold.empty())
    {
        threshold = "5";
    }
    LogUtil::D("渠道=" + channel, ">>>>composite_ball_number:" + threshold);
    return threshold;
}

void Scene_Main::QQMergaDone()
{
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    if (DataManager::getCurrentMoney() == 0.0f)
    {
        // The first, locked red packet would be offered here: its dialog is not part of the game yet.
        JudgeLevelUp();
        return;
    }
    composite_ball_number += 1;
    auto &prefs = engine::Preferences::Get();
    prefs.SetInt(kSkyCartRedKey, prefs.GetInt(kSkyCartRedKey, 0) + 1);
    const std::optional<std::int32_t> threshold = ParseInt(RedPacketThreshold());
    Config::QQMergaSkyCart.Raise(prefs.GetInt(kSkyCartRedKey, 0));
    if (!threshold)
    {
        return; // a threshold that is not a number abandons the rest of this merge's results
    }
    if (composite_ball_number >= *threshold)
    {
        const double reward = NextReward();
        if (Config::isLevelShow)
        {
            if (reward > 0.0 && m_showRedBagId == 0)
            {
                const engine::Ref<Scene_Main> self(this);
                m_showRedBagId = Config::showRedBag.Add(
                    [self]
                    {
                        if (self)
                            self->showRedBag();
                    });
            }
        }
        // Otherwise the red packet would open now (reward above 0, the server has answered, cash on):
        // its dialog is not part of the game yet.
        composite_ball_number = 0;
    }
    JudgeLevelUp();
}

void Scene_Main::JudgeLevelUp()
{
    if (!m_LevelSlider)
    {
        return;
    }
    if (m_LevelSlider->GetValue() >= m_LevelSlider->GetMaxValue() && !Config::isOpenLottery &&
        !Config::isOpenCheckpoint)
    {
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
    }
}

void Scene_Main::showRedBag()
{
    // The deferred red packet would open here when a reward is due and cash is on; its dialog is
    // not part of the game yet. It runs once either way.
    Config::showRedBag.Remove(m_showRedBagId);
    m_showRedBagId = 0;
}

void Scene_Main::CreatRed()
{
    engine::Node *holder = m_AllRed.Get();
    ObjectPool *pool = ObjectPool::Instance();
    if (holder == nullptr || pool == nullptr || holder->ChildCount() > 0 || !(NextReward() > 0.0))
    {
        return;
    }
    auto *button = pool->Spawn<ButtonEx>("RedEnvelope", holder);
    if (button == nullptr)
    {
        return;
    }
    StatisticUtil::sendEvent("Suspended_red_envelope_show");
    engine::Node &envelope = button->GetNode();
    envelope.SetLocalPosition({0.0f, 0.0f, 0.0f});
    envelope.SetLocalScale({1.0f, 1.0f, 1.0f});
    LiftSorting(envelope, *holder);
    // Without a rewarded video ready the click changes nothing: the envelope stays.
    button->onLeftClick = [](engine::Node &) { StatisticUtil::sendEvent("Suspended_red_envelope_click"); };
    StartRoutine(RemoveEnvelopeLater(engine::Ref<engine::Node>(&envelope)));
}

engine::Routine Scene_Main::RemoveEnvelopeLater(engine::Ref<engine::Node> envelope)
{
    co_await engine::WaitForSeconds(10.0);
    if (envelope && !envelope->IsDestroyRequested())
    {
        if (ObjectPool *pool = ObjectPool::Instance())
        {
            pool->DestorySpawn(*envelope);
        }
    }
}

void Scene_Main::WithDraw()
{
    engine::Node *holder = m_AllRed.Get();
    if (holder == nullptr)
    {
        return;
    }
    const engine::Ref<Scene_Main> self(this);
    engine::Sequence::Create()
        .Append(engine::Tween::RotateZ(*holder, 20.0f, 0.1f))
        .Append(engine::Tween::RotateZ(*holder, -20.0f, 0.2f))
        .Append(engine::Tween::RotateZ(*holder, 0.0f, 0.1f))
        .AppendCallback(
            [self]
            {
                if (self)
                {
                    self->Invoke("WithDraw", 1.5f);
                }
            });
}

void Scene_Main::CreacBatter(engine::Node & /*obj*/)
{
}

void Scene_Main::ShowAliRead(std::int32_t /*num*/)
{
    // The sky-cart host query belongs to the sky-cart timer, which is not part of the game yet.
}

// ---------------------------------------------------------------------------------------------
// HUD, money and buttons

void Scene_Main::SetFunctionNum(std::string_view name, std::int32_t num)
{
    engine::Node *bar = m_DownBorder.Get();
    engine::Node *button = bar != nullptr ? bar->Find(name) : nullptr;
    if (button == nullptr)
    {
        return;
    }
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

void Scene_Main::SpecialSphereButton(std::string_view name, std::string_view event, bool universal)
{
    StatisticUtil::sendEvent(std::string(event));
    const auto left = [universal] { return universal ? DataManager::getUniversalNum() : DataManager::getGravityNum(); };
    if (left() <= 0)
    {
        // The uses come back with a rewarded video, and none is ever ready yet.
        return;
    }
    engine::Node *sphereNode = WaitingSphere();
    ClassSphere *sphere = sphereNode != nullptr ? sphereNode->GetComponent<ClassSphere>() : nullptr;
    if (sphere == nullptr)
    {
        return; // between a launch and the next sphere: nothing to turn special
    }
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

void Scene_Main::OnClick(engine::Node &target)
{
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
    }
    else if (name == "Btn_Retry")
    {
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Restart);
    }
    else if (name == "Btn_WithDraw")
    {
        StatisticUtil::sendEvent("home_money_cash_click");
    }
    else if (name == "Btn_DragArea")
    {
        SetSphere(false);
    }
    else if (name == "Btn_Gm")
    {
        engine::Node *root = skin();
        engine::Node *field = root != nullptr ? ComponentEx::SeachTrs<engine::Node>(*root, "InputField_") : nullptr;
        if (auto *input = field != nullptr ? field->GetComponent<engine::InputField>() : nullptr)
        {
            float amount = 0.0f;
            const std::string &typed = input->GetText();
            if (std::from_chars(typed.data(), typed.data() + typed.size(), amount).ec == std::errc{})
            {
                DataManager::addMoney(amount);
                updateMoney();
            }
        }
    }
}

void Scene_Main::OnDown(engine::Node &target)
{
    if (target.GetName() != "Btn_DragArea")
    {
        return;
    }
    if (AimShowsLine() && (!Image_DSS || pos.y <= Image_DSS->GetPosition().y))
    {
        SetSphere(true);
    }
}

void Scene_Main::OnUp(engine::Node & /*target*/)
{
}

void Scene_Main::updateMoney()
{
    if (auto *label = m_FlyEND ? m_FlyEND->GetComponent<engine::Text>() : nullptr)
    {
        label->SetText(DataManager::FormatMoney(DataManager::getCurrentMoney()));
    }
}

void Scene_Main::shuaxin()
{
    updateMoney();
}

void Scene_Main::Isopen(bool obj)
{
    if (m_CoinEffect)
    {
        m_CoinEffect->SetActive(obj);
    }
}

void Scene_Main::RefreshMoney(double value)
{
    AudioMgr::Instance().PlayAudios("07", 1.0f);
    engine::Node *copy = ResourceMgr::GetInstance().CreateGameObject("Prefabs/FlyNumber", false);
    if (copy == nullptr)
    {
        return;
    }
    copy->SetParent(&GetNode(), false);
    copy->SetAnchoredPosition3D({0.0f, 100.0f, 0.0f});
    copy->SetLocalScale({1.0f, 1.0f, 1.0f});
    LiftSorting(*copy, GetNode());
    engine::Node *num = copy->Find("num");
    if (num == nullptr)
    {
        engine::Destroy(*copy);
        return;
    }
    if (auto *text = num->GetComponent<engine::Text>())
    {
        text->SetText(F2(value));
    }
    const engine::Ref<engine::Node> fly(copy);
    const engine::Ref<engine::Text> label(m_FlyEND ? m_FlyEND->GetComponent<engine::Text>() : nullptr);
    const engine::Vec3 target = m_FlyEND ? m_FlyEND->GetPosition() : num->GetPosition();
    engine::Tween::Move(*num, target, 1.0f)
        .SetDelay(1.0f)
        .OnStart(
            [fly]
            {
                if (!fly)
                {
                    return;
                }
                for (const char *child : {"Image1", "Image", "xing", "xing2"})
                {
                    if (engine::Node *n = fly->Find(child))
                    {
                        n->SetActive(false);
                    }
                }
            })
        .OnComplete(
            [fly, label]
            {
                if (label)
                {
                    const float from = LabelNumber(*label);
                    const float to = DataManager::getCurrentMoney();
                    engine::Tween::To(
                        [label](float v)
                        {
                            if (label)
                            {
                                label->SetText(F2(v));
                            }
                        },
                        from, to, 1.0f);
                }
                if (fly)
                {
                    engine::Destroy(*fly);
                }
            });
}

engine::Routine Scene_Main::OpenNetwork()
{
    for (;;)
    {
        isNetwork = !NetworkHelper::checkNetwork();
        if (isNetwork)
        {
            if (LogicMgr *logic = LogicMgr::GetInstance())
            {
                if (LogicTips *tips = logic->GetLogic<LogicTips>())
                {
                    tips->AddTips(kNoNetworkTip);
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
