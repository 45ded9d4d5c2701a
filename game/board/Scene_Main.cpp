/*
 * Connects the board to the player and to the game's signals. InitData finds the nodes, adds the
 * HUD, rewards and play-loop components, binds them and subscribes their handlers; OnShowed then
 * creates the level and restores a saved board. During play OnDrag stores the pointer position and
 * the angle, which the begin, down and release handlers read through SetSphere to show the aim
 * line or to launch. A launch moves the sphere from the drag area to the board and starts the wait
 * for the next one. RetryEvent resets the run and empties the board.
 */
#include "board/Scene_Main.h"

#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "board/MainHud.h"
#include "board/MainPlayLoop.h"
#include "board/MainRewards.h"
#include "board/ObjectPool.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "core/LogicMgr.h"
#include "core/NetworkHelper.h"
#include "data/DataManager.h"
#include "engine/Engine.h"
#include "engine/input/PointerEventData.h"
#include "engine/input/RectUtility.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui/AudioMgr.h"
#include "ui/LogicTips.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace
{

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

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
    m_Btn_DragArea = node("Btn_DragArea");
    m_SphereParent = node("SphereParent");
    m_SphereResultParent = node("SphereResultParent");
    Image_DSS = node("Image_DSS");
    m_Center = node("Center");
    m_DownBorder = node("DownBoder");
}

void Scene_Main::InitData()
{
    FindNodes();
    // The three components must exist and their references be set before SubscribeHooks, which
    // reaches them through Hud() and Rewards().
    MainHud &hud = GetNode().AddComponent<MainHud>();
    MainRewards &rewards = GetNode().AddComponent<MainRewards>();
    MainPlayLoop &playLoop = GetNode().AddComponent<MainPlayLoop>();
    m_hud = engine::Ref<MainHud>(hud);
    m_rewards = engine::Ref<MainRewards>(rewards);
    m_playLoop = engine::Ref<MainPlayLoop>(playLoop);
    if (engine::Node *root = skin())
    {
        hud.Bind(*root);
        rewards.Bind(*root);
        playLoop.Bind(*root);
    }

    SubscribeHooks();

    // Shares the parents through Config: SetSphere and RetryEvent read Config::SphereParent to
    // find the board.
    Config::SphereCreateParent = m_Btn_DragArea;
    Config::SphereParent = m_SphereParent;
    Config::SphereResultParent = m_SphereResultParent;

    DataManager::resetGiveUpNum();
    hud.LevelUp();
    hud.SetInfo();
    hud.SetFunctionNum("Btn_gravity", DataManager::getGravityNum());
    hud.SetFunctionNum("Btn_universal", DataManager::getUniversalNum());
    Config::isCanSave = true;

    ExposeOperation("shuaxin", [this] { Hud().updateMoney(); });
    rewards.WithDraw();
    // The finger hint stays until SetSphere closes it on a launch.
    PlayLoop().OpenFinger(true);

    StatisticUtil::sendEvent("home_show");
    if (Config::m_First())
    {
        StatisticUtil::sendEvent("home_show_first");
    }
    AudioMgr::Instance().PlayBGAudios(true, 1.0f);

    if (m_DownBorder && m_Center)
    {
        // Half of the height left over around the centre area, with 1920 standing in when there is
        // no canvas: a canvas of 1920 and a centre of 1500 give a border 210 high.
        const float canvasHeight = M_Canvas() != nullptr ? M_Canvas()->GetRectSize().y : 1920.0f;
        m_DownBorder->SetSizeDelta({438.0f, (canvasHeight - m_Center->GetRectSize().y) / 2.0f});
    }
    hud.StartRoutine(hud.OpenNetwork());

    const int update = Config::isUpdate();
    if (update == Config::kUpdateOptional || update == Config::kUpdateRequired)
    {
        // true: the player may put the update off.
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Version, {update == Config::kUpdateOptional});
    }
}

// Needs InitData to have run, since the reference is set there and is not tested here. The same
// holds for Rewards() and PlayLoop().
MainHud &Scene_Main::Hud() const
{
    return *m_hud;
}

MainRewards &Scene_Main::Rewards() const
{
    return *m_rewards;
}

MainPlayLoop &Scene_Main::PlayLoop() const
{
    return *m_playLoop;
}

namespace
{

/// A handler that calls `handler` on `target` while the target exists.
template <class Target, class Owner, class... Args>
engine::Connection Call(engine::Signal<void(Args...), Owner> &signal, Target &target, void (Target::*handler)(Args...))
{
    // The reference is tested on each call, so a signal raised after the target is gone does
    // nothing. Args is deduced from both the signal and the handler, so their parameter types must
    // match exactly.
    return signal.Connect(
        [self = engine::Ref<Target>(target), handler](Args... args)
        {
            if (self)
            {
                (self.Get()->*handler)(args...);
            }
        });
}

} // namespace

void Scene_Main::SubscribeHooks()
{
    // A second call while the scene is connected adds nothing, so no handler runs twice for one
    // signal. After OnHiding the list is empty and a call connects again; m_kept is cleared first
    // because its handlers were still connected.
    if (!m_connections.empty())
    {
        return;
    }
    m_kept.clear();
    MainHud &hud = Hud();
    MainRewards &rewards = Rewards();
    m_connections.push_back(Call(Config::QQMergaFront, hud, &MainHud::QQMergaFront));
    // The rewards go first, and their result decides whether the HUD judges a level-up. MergeQueue
    // raises this signal when an ordinary merge's effects are over; a checkpoint merge ends in
    // AddLevel without it.
    m_connections.push_back(Config::QQMergaDone.Connect(
        [hudRef = engine::Ref<MainHud>(hud), rewardsRef = engine::Ref<MainRewards>(rewards)]
        {
            if (rewardsRef && rewardsRef->QQMergaDone() && hudRef)
            {
                hudRef->JudgeLevelUp();
            }
        }));
    m_connections.push_back(Call(Config::LevelUp, hud, &MainHud::LevelUp));
    m_connections.push_back(Call(Config::JudgeLevelUp, hud, &MainHud::JudgeLevelUp));
    m_connections.push_back(Call(Config::SetInfo, hud, &MainHud::SetInfo));
    m_connections.push_back(Call(Config::RefreshMoney, rewards, &MainRewards::RefreshMoney));
    m_connections.push_back(Call(Config::RetryEvent, *this, &Scene_Main::RetryEvent));
    m_connections.push_back(Call(Config::isWipes, rewards, &MainRewards::Isopen));
    m_connections.push_back(Call(Config::updateMoney, hud, &MainHud::updateMoney));
    // These stay when the scene is hidden; the envelope and the combo display have one handler each.
    m_kept.push_back(Call(Config::QQMergaSkyCart, rewards, &MainRewards::ShowAliRead));
    m_kept.push_back(Call(Config::CreatRed, rewards, &MainRewards::CreatRed));
    // The node passed along belongs to the absorbed sphere, whose removal has already been
    // requested, so the handler can use it only for the moment.
    m_kept.push_back(Call(Config::CreatBattels, hud, &MainHud::CreacBatter));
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
        PlayLoop().GetSaveValue();
    }
    else
    {
        DataManager::addLevel(1);
    }
}

void Scene_Main::OnHiding()
{
    SceneBase::OnHiding();
    // Dropping the connections ends these subscriptions; those in m_kept go on.
    m_connections.clear();
}

// ---------------------------------------------------------------------------------------------
// Aiming and launching

engine::Node *Scene_Main::WaitingSphere() const
{
    // The first child of the drag area is the sphere to launch. A launch moves it to another
    // parent, so this returns null while the slot is empty, and aiming and launching then do
    // nothing.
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
    if (Hud().isNetwork || sphere == nullptr)
    {
        return;
    }
    const engine::Node *plane = GetNode().GetParent() != nullptr ? GetNode().GetParent() : &GetNode();
    engine::Vec3 world{};
    // When the pointer cannot be projected onto the plane, the event's own world position is used
    // instead.
    pos = engine::RectUtility::ScreenPointToWorldPointInRectangle(*plane, data.position, world) ? world
                                                                                                : data.worldPosition;
    const engine::Vec3 from = sphere->GetPosition();
    const float dx = pos.x - from.x;
    const float dy = pos.y - from.y;
    // Degrees counted counter-clockwise, with straight up at 360: a pointer straight to the right
    // gives 270, up and to the right at equal distances 315, straight to the left 450. The added
    // 360 keeps the upward directions in one unbroken range around 360, so a simple minimum and
    // maximum can test them.
    angle = std::atan2(dx, dy) * -57.29578f + 360.0f;
    // Outside the range the line keeps its last state, but angle is already updated, so a release
    // is judged by the newest direction.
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
    if (Hud().isNetwork)
    {
        return;
    }
    // Reads angle and pos as the last OnDrag left them. Image_DSS acts as an upper limit for the
    // pointer; without that node the height is not checked.
    if (AimShowsLine() && (!Image_DSS || pos.y <= Image_DSS->GetPosition().y))
    {
        SetSphere(true);
    }
}

void Scene_Main::OnEndDrag(engine::PointerEventData & /*data*/)
{
    if (Hud().isNetwork)
    {
        return;
    }
    Release();
}

void Scene_Main::Release()
{
    // The launch itself, when SetSphere allows it. The sphere has then left the slot, so the
    // lookup below finds one only if nothing was launched or another is waiting.
    SetSphere(false);
    // A release where no launch is allowed leaves the sphere waiting: its aim line goes all the same.
    if (engine::Node *sphere = WaitingSphere())
    {
        if (engine::Node *line = sphere->Find("Line"))
        {
            line->SetActive(false);
        }
    }
}

void Scene_Main::SetSphere(bool isShow)
{
    engine::Node *sphereNode = WaitingSphere();
    // Config::isDown is set by a checkpoint merge and refuses launches until AddLevel ends it or
    // the merging sphere leaves the board. The upper bound for launching is a constant of its own,
    // apart from the one for the aim line.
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
        // Showing the line ends here; everything below is the launch.
        return;
    }
    PlayLoop().CloseFinger();
    auto *body = sphereNode->GetComponent<engine::Rigidbody2D>();
    if (body != nullptr)
    {
        // Only the rotation stays frozen, so that the velocity set below can move the body.
        body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
    }
    PlayLoop().Launched();
    const float a = angle * kDegToRad;
    // Turns the angle from OnDrag back into a direction: 360 gives (0, 1), straight up, and 270
    // gives (1, 0), to the right, each times kLaunchSpeed.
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
    StartRoutine(create());
}

engine::Routine Scene_Main::create()
{
    // The pause between a launch and the request for the next waiting sphere.
    co_await engine::WaitForSeconds(1.0);
    if (Config *config = Config::Instance())
    {
        config->CreateDefute();
    }
}

// ---------------------------------------------------------------------------------------------
// Restore and restart

void Scene_Main::RetryEvent()
{
    DataManager::getLevelScore(0);
    DataManager::getScore(0);
    DataManager::getSphereInfo(std::vector<SphereInfo>{});
    Config::isCanSave = true; // a board that could not be restored is given up by the restart
    Hud().SetInfo();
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
        // By now the run's data and the merge queue are reset; without a board or a pool only the
        // removal of spheres is skipped.
        return;
    }
    // Clears the children of the board parent alone; a sphere waiting under the drag area is not
    // touched.
    pool->UnspawnChildren(*board);
}

// ---------------------------------------------------------------------------------------------
// HUD, money and buttons

void Scene_Main::OnClick(engine::Node &target)
{
    if (target.GetName() == "Btn_DragArea")
    {
        // A click on the drag area launches just as the end of a drag does. If both arrive for one
        // gesture, the second finds the slot empty and launches nothing.
        Release();
        return;
    }
    Hud().OnClick(target);
}

void Scene_Main::OnDown(engine::Node &target)
{
    if (target.GetName() != "Btn_DragArea")
    {
        return;
    }
    // The same test as in OnBeginDrag, so a press shows the line for the direction last aimed at,
    // before any new movement.
    if (AimShowsLine() && (!Image_DSS || pos.y <= Image_DSS->GetPosition().y))
    {
        SetSphere(true);
    }
}

void Scene_Main::OnUp(engine::Node & /*target*/)
{
}
