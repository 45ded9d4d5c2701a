#include "bot/AutoPlay.h"

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/Wallet.h"
#include "engine/Engine.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/web/WebRequests.h"
#include "net/BeijingTime.h"
#include "net/HttpClient.h"
#include "panels/Panel_Phone.h"
#include "panels/Panel_Withdraw.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "platform/desktop/DesktopAdScreen.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string_view>

namespace
{

// Moves between the press and the release: enough for the drag to start and follow the finger.
constexpr int kDragMoves = 4;
// A finger's reach from the waiting sphere, in canvas units: well inside the board.
constexpr float kAimReach = 420.0f;
// The widest aim the bot takes either side of straight up, in degrees (the game allows about 75).
constexpr int kMaxAimDegrees = 70;
// Dialogs open over half a second; a player waits for them to settle before tapping.
constexpr int kPanelSettleFrames = 45;
// A player takes a moment to find an ad's close button once it shows.
constexpr int kAdCloseFrames = 20;
// One waiting sphere in this many is made special (when it is normal and the bot can).
constexpr unsigned kSpecialEvery = 6;
// The bot visits the wheel, when it has chances, once every so many launches: a player plays a while first.
constexpr int kWheelEvery = 20;
// Without a launch for this long (stepped seconds) something is wrong with the game.
constexpr double kStallSeconds = 120.0;

// Taps on a locked red packet's open button (a few seconds apart) before the bot takes it that no
// video will come and gives the packet up.
constexpr int kRedOpenTaps = 4;

// The buttons that move the game on, in the order a player would choose them: the lost game's
// restart, a dialog's continue, an offered update, then its close. A required update stays up after
// "Btn_Now"; the bot then stops as stalled rather than tapping on for ever.
constexpr std::array<std::string_view, 4> kPanelButtons{"Btn_Lose_Continue", "Btn_Continue", "Btn_Now", "Btn_Close"};

enum Kind
{
    kDown,
    kMove,
    kUp
};

engine::Vec2 ScreenPointOf(const engine::Node &node)
{
    const engine::Vec2 min = node.GetRectMin();
    const engine::Vec2 size = node.GetRectSize();
    return engine::Screen::CanvasToScreen(node.LocalToWorld(min + size * 0.5f));
}

/// A point just inside the top edge of a node: what still shows of a bottom-row button when the
/// banner covers its lower part.
engine::Vec2 ScreenPointNearTop(const engine::Node &node)
{
    const engine::Vec2 min = node.GetRectMin();
    const engine::Vec2 size = node.GetRectSize();
    return engine::Screen::CanvasToScreen(node.LocalToWorld({min.x + size.x * 0.5f, min.y + size.y - 20.0f}));
}

/// Whether a press at `screenPoint` reaches the drag area (nothing, an ad for one, lies over it).
bool ReachesDragArea(engine::Vec2 screenPoint)
{
    const engine::Node *hit = engine::Engine::Get().GetService<engine::EventSystem>().Raycast(screenPoint);
    for (; hit != nullptr; hit = hit->GetParent())
    {
        if (hit->GetName() == "Btn_DragArea")
        {
            return true;
        }
    }
    return false;
}

/// Where to press for a shot: `preferred`, or else the first point up the sphere's column from its
/// centre (`step` apart) that reaches the drag area, so that an ad over the slot's lower part does
/// not take the press. `preferred` when none does.
engine::Vec2 PressPoint(engine::Vec2 preferred, engine::Vec2 centre, float step)
{
    if (ReachesDragArea(preferred))
    {
        return preferred;
    }
    for (int i = 0; i <= 8; ++i)
    {
        const engine::Vec2 candidate{centre.x, centre.y - step * static_cast<float>(i)};
        if (ReachesDragArea(candidate))
        {
            return candidate;
        }
    }
    return preferred;
}

engine::Node *FindActiveButton(engine::Node &root, std::string_view name)
{
    engine::Node *found = nullptr;
    root.VisitDepthFirst(false,
                         [&](const engine::Node &node)
                         {
                             if (node.GetName() == name && node.ActiveInHierarchy())
                             {
                                 found = const_cast<engine::Node *>(&node);
                             }
                             return found == nullptr;
                         });
    return found;
}

} // namespace

std::string AutoPlay::Summary::Line() const
{
    std::ostringstream out;
    out << "autoplay: launches " << launches << ", merges " << merges << ", best number " << bestNumber << ", score "
        << score << ", level " << level << ", checkpoints " << checkpoints << ", game overs " << gameOvers
        << ", videos " << videos << ", interstitials " << interstitials << ", refills " << refills;
    // The economy's figures; each dialog's count joins them as ", name N".
    out << ", balance " << DataManager::FormatMoney(balance) << ", red packets " << redPackets << ", withdrawals "
        << withdrawals << ", spins " << spins;
    return out.str();
}

void AutoPlay::Configure(int launches, std::uint32_t seed)
{
    m_target = launches;
    m_random.seed(seed);
}

void AutoPlay::Start()
{
    m_mergeHook = Config::QQMergaFront.Connect([this] { ++m_counts.merges; });
    m_lastProgress = engine::Engine::Get().GetTimeState().realTime;
    if (m_target <= 0)
    {
        Finish(false);
    }
}

AutoPlay::Summary AutoPlay::Result() const
{
    Summary out = m_counts;
    out.score = DataManager::getScore();
    out.level = DataManager::getLevel();
    out.balance = DataManager::getCurrentMoney();
    return out;
}

void AutoPlay::Inject(int kind, engine::Vec2 point)
{
    auto &events = engine::Engine::Get().GetService<engine::EventSystem>();
    switch (kind)
    {
    case kDown:
        events.InjectPointerDown(point);
        break;
    case kMove:
        events.InjectPointerMove(point);
        break;
    default:
        events.InjectPointerUp(point);
        break;
    }
}

void AutoPlay::Finish(bool stalled)
{
    m_done = true;
    m_stalled = stalled;
    QuitWhenServerQuiet();
}

void AutoPlay::QuitWhenServerQuiet()
{
    // The game's last changes reach the server before it goes, so its account ends as the
    // client's: up to a few seconds of frames for the calls still on their way.
    constexpr int kMaxWaitFrames = 600;
    const HttpClient *client = HttpClient::Instance();
    const auto *web = engine::Engine::Get().FindService<engine::WebRequests>();
    const bool quiet =
        (client == nullptr || client->QueuedAccountCalls() == 0) && (web == nullptr || web->PendingCount() == 0);
    if (quiet || ++m_quitWaitFrames > kMaxWaitFrames)
    {
        // Done playing is a player leaving the game: the quit saves the board and ends the frame loop.
        engine::Engine::Get().Quit();
    }
}

void AutoPlay::TrackBoard()
{
    // Uses only come back through a rewarded video.
    const int gravity = DataManager::getGravityNum();
    const int universal = DataManager::getUniversalNum();
    m_counts.refills += (m_gravityLeft >= 0 && gravity > m_gravityLeft ? 1 : 0) +
                        (m_universalLeft >= 0 && universal > m_universalLeft ? 1 : 0);
    m_gravityLeft = gravity;
    m_universalLeft = universal;

    engine::Node *board = Config::SphereParent.Get();
    if (board == nullptr)
    {
        return;
    }
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        if (const auto *sphere = board->GetChild(i)->GetComponent<ClassSphere>())
        {
            m_counts.bestNumber =
                std::max(m_counts.bestNumber, static_cast<std::int64_t>(std::llround(sphere->SphereNum())));
        }
    }
}

bool AutoPlay::HandleLoading()
{
    SceneBase *scene = SceneMgr::hasInstance() ? SceneMgr::GetInstance().current() : nullptr;
    if (scene == nullptr || scene->type() != SceneType::Scene_Load || scene->skin() == nullptr)
    {
        return false;
    }
    // Loading ended without a network: tap Play again, as the notice asks, once a second.
    engine::Node *play = FindActiveButton(*scene->skin(), "Btn_Play");
    if (play != nullptr && ++m_waitFrames >= 60)
    {
        m_waitFrames = 0;
        Tap(*play);
    }
    return true;
}

void AutoPlay::Tap(engine::Node &button, bool nearTop)
{
    const engine::Vec2 at = nearTop ? ScreenPointNearTop(button) : ScreenPointOf(button);
    Inject(kDown, at);
    m_to = at;
    m_step = Step::Released; // the up goes out on the next frame
}

bool AutoPlay::HandleAd()
{
    engine::Node *ad = engine::Engine::Get().GetScene().Find(platform::DesktopAdScreen::kFullScreenNode);
    if (ad == nullptr)
    {
        m_seenAd.Reset();
        return false;
    }
    if (m_seenAd.Get() != ad)
    {
        m_seenAd = engine::Ref<engine::Node>(ad);
        m_adFrames = 0;
        const auto network = std::dynamic_pointer_cast<platform::DesktopAdNetwork>(platform::AdNetwork::Current());
        const auto shown = network != nullptr ? network->Screen().ShownFullScreen() : std::nullopt;
        if (shown && shown->format == platform::AdFormat::RewardedVideo)
        {
            ++m_counts.videos;
        }
        else
        {
            ++m_counts.interstitials;
        }
    }
    // The close button appears when the countdown ends; a player then finds it and taps it.
    engine::Node *close = FindActiveButton(*ad, platform::DesktopAdScreen::kCloseButton);
    if (close == nullptr || ++m_adFrames < kAdCloseFrames)
    {
        return true;
    }
    m_adFrames = 0;
    Tap(*close);
    return true;
}

bool AutoPlay::HandleExtras(engine::Node &sphere)
{
    SceneBase *scene = SceneMgr::hasInstance() ? SceneMgr::GetInstance().current() : nullptr;
    engine::Node *skin = scene != nullptr ? scene->skin() : nullptr;
    if (skin == nullptr)
    {
        return false;
    }
    if (engine::Node *balance = FindActiveButton(*skin, "Btn_WithDraw"); balance != nullptr && WithdrawAllowed())
    {
        Tap(*balance);
        return true;
    }
    // Chances of the wheel are all spun at the next visit.
    if (engine::Node *phone = FindActiveButton(*skin, "Btn_Phone");
        phone != nullptr && m_counts.launches - m_wheelVisitLaunch >= kWheelEvery &&
        (DataManager::getCurrentLottery() > 0 || Panel_Phone::RedPacketChanceClaimable()))
    {
        m_wheelVisitLaunch = m_counts.launches;
        // The bottom banner covers most of the button; its top edge shows above it.
        Tap(*phone, true);
        return true;
    }
    // A floating envelope pays with a video: take it, once per envelope.
    if (engine::Node *envelope = FindActiveButton(*skin, "RedEnvelope");
        envelope != nullptr && m_tappedEnvelope.Get() != envelope)
    {
        m_tappedEnvelope = engine::Ref<engine::Node>(envelope);
        Tap(*envelope);
        return true;
    }
    if (m_decided.Get() == &sphere)
    {
        return false;
    }
    m_decided = engine::Ref<engine::Node>(&sphere);
    const auto *waiting = sphere.GetComponent<ClassSphere>();
    if (waiting == nullptr || waiting->SphereType() != ClassSphere::Type::nomal || m_random() % kSpecialEvery != 0)
    {
        return false;
    }
    // With uses left the sphere turns special; with none the button offers a video that refills them.
    engine::Node *button = FindActiveButton(*skin, m_random() % 2 == 0 ? "Btn_gravity" : "Btn_universal");
    if (button == nullptr)
    {
        return false;
    }
    Tap(*button, true);
    return true;
}

bool AutoPlay::HandlePanel()
{
    if (!PanelMgr::hasInstance())
    {
        return false;
    }
    const std::vector<PanelBase *> open = PanelMgr::GetInstance().panelsDethList();
    if (open.empty())
    {
        m_seenPanel.Reset();
        return false;
    }
    PanelBase *top = open.back();
    engine::Node *skin = top->skin();
    if (skin == nullptr)
    {
        return true;
    }
    if (m_seenPanel.Get() != &top->GetNode())
    {
        m_seenPanel = engine::Ref<engine::Node>(&top->GetNode());
        m_panelFrames = 0;
        m_redOpenTaps = 0;
        m_redCounted = false;
        m_withdrawAmount = 0.0f;
        m_withdrawVisitDone = false;
        if (top->type() == PanelName::Panel_PassCheckpoint)
        {
            // The result dialog tells its two forms apart by their buttons.
            if (FindActiveButton(*skin, "Btn_Lose_Continue") != nullptr)
            {
                ++m_counts.gameOvers;
            }
            else
            {
                ++m_counts.checkpoints;
            }
        }
    }
    if (++m_panelFrames < kPanelSettleFrames)
    {
        return true;
    }
    if (top->type() == PanelName::Panel_red_bag)
    {
        if (HandleRedBag(*skin))
        {
            m_panelFrames = 0;
        }
        return true;
    }
    if (top->type() == PanelName::Panel_Withdraw)
    {
        HandleWithdraw(*top, *skin);
        return true;
    }
    if (top->type() == PanelName::Panel_Phone)
    {
        HandlePhone(*top, *skin);
        return true;
    }
    for (const std::string_view name : kPanelButtons)
    {
        if (engine::Node *button = FindActiveButton(*skin, name))
        {
            Tap(*button);
            m_panelFrames = 0; // if the tap did not close it, try again after another wait
            return true;
        }
    }
    return true;
}

bool AutoPlay::HandleRedBag(engine::Node &skin)
{
    if (FindActiveButton(skin, "open") != nullptr)
    {
        if (!m_redCounted)
        {
            m_redCounted = true;
            ++m_counts.redPackets;
        }
        if (engine::Node *next = FindActiveButton(skin, "Btn_continue"))
        {
            Tap(*next);
            return true;
        }
        return false;
    }
    if (engine::Node *take = FindActiveButton(skin, "Btn_fly_save"))
    {
        if (!m_redCounted)
        {
            m_redCounted = true;
            ++m_counts.redPackets;
        }
        Tap(*take);
        return true;
    }
    engine::Node *open = FindActiveButton(skin, "Btn_open");
    if (open != nullptr && m_redOpenTaps < kRedOpenTaps)
    {
        ++m_redOpenTaps;
        Tap(*open);
        return true;
    }
    // No video came: give it up once its close button shows.
    if (engine::Node *close = FindActiveButton(skin, "Btn_close"))
    {
        Tap(*close);
        return true;
    }
    return false;
}

float AutoPlay::ChooseAim(const engine::Node &waiting, engine::Vec2 centre)
{
    // Mostly the bot plays as a player would: at the nearest sphere of the same number that it can
    // reach. Now and then, and when there is none, it shoots anywhere.
    const bool anywhere = m_random() % 4 == 0;
    const int jitter = static_cast<int>(m_random() % 5) - 2;
    const int wild = static_cast<int>(m_random() % (2 * kMaxAimDegrees + 1)) - kMaxAimDegrees;
    const auto *mine = waiting.GetComponent<ClassSphere>();
    engine::Node *board = Config::SphereParent.Get();
    if (anywhere || mine == nullptr || board == nullptr)
    {
        return static_cast<float>(wild);
    }
    std::optional<float> best;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        const engine::Node *child = board->GetChild(i);
        const auto *other = child->GetComponent<ClassSphere>();
        if (other == nullptr || child->IsDestroyRequested() || other->SphereNum() != mine->SphereNum())
        {
            continue;
        }
        const engine::Vec2 at = ScreenPointOf(*child);
        const float dx = at.x - centre.x;
        const float up = centre.y - at.y; // screen y grows downward
        const float degrees = std::atan2(dx, up) * 57.29578f;
        const float distance = std::hypot(dx, up);
        if (std::abs(degrees) <= static_cast<float>(kMaxAimDegrees) && (!best || distance < bestDistance))
        {
            best = degrees;
            bestDistance = distance;
        }
    }
    if (!best)
    {
        return static_cast<float>(wild);
    }
    return std::clamp(*best + static_cast<float>(jitter), -static_cast<float>(kMaxAimDegrees),
                      static_cast<float>(kMaxAimDegrees));
}

void AutoPlay::StartDrag(engine::Node &slot, engine::Node &sphere)
{
    const engine::Vec2 centre = ScreenPointOf(sphere);
    const float theta = ChooseAim(sphere, centre) * 3.14159265f / 180.0f;
    // Press in the drag area just below the sphere, then pull toward the aim point above it.
    const engine::Vec2 slotCentre = ScreenPointOf(slot);
    // Reaches are canvas units, so the bot aims alike in a window of any size.
    const float scale = engine::Screen::GetScale();
    m_from = PressPoint({centre.x, std::max(centre.y, slotCentre.y) + 20.0f * scale}, centre, 20.0f * scale);
    m_to = {centre.x + std::sin(theta) * kAimReach * scale, centre.y - std::cos(theta) * kAimReach * scale};
    m_aimed = engine::Ref<engine::Node>(&sphere);
    m_dragFrame = 0;
    Inject(kDown, m_from);
    m_step = Step::Dragging;
}

void AutoPlay::Update()
{
    if (m_done)
    {
        if (!engine::Engine::Get().IsQuitting())
        {
            QuitWhenServerQuiet();
        }
        return;
    }
    const double now = engine::Engine::Get().GetTimeState().realTime;
    TrackBoard();

    switch (m_step)
    {
    case Step::Dragging:
        if (++m_dragFrame <= kDragMoves)
        {
            const float t = static_cast<float>(m_dragFrame) / static_cast<float>(kDragMoves);
            Inject(kMove, m_from + (m_to - m_from) * t);
        }
        else
        {
            Inject(kUp, m_to);
            m_step = Step::Released;
        }
        return;
    case Step::Released:
        if (m_aimed)
        {
            // The up was handled this frame: the sphere left the slot if the shot went off.
            if (m_aimed->GetParent() == Config::SphereParent.Get())
            {
                ++m_counts.launches;
                m_lastProgress = now;
                if (m_counts.launches >= m_target)
                {
                    m_aimed.Reset();
                    m_step = Step::Idle;
                    Finish(false);
                    return;
                }
            }
            m_aimed.Reset();
            m_step = Step::Idle;
            return;
        }
        // A tap on a button: let it go where it was pressed.
        Inject(kUp, m_to);
        m_aimed.Reset();
        m_step = Step::Idle;
        return;
    case Step::Idle:
        break;
    }

    if (now - m_lastProgress > kStallSeconds)
    {
        Finish(true);
        return;
    }
    if (HandleAd() || HandleLoading() || HandlePanel())
    {
        return;
    }
    engine::Node *slot = Config::SphereCreateParent.Get();
    if (slot == nullptr || slot->ChildCount() == 0 || Config::isDown)
    {
        return;
    }
    engine::Node *sphere = slot->GetChild(0);
    if (sphere->GetComponent<ClassSphere>() == nullptr || sphere->IsDestroyRequested())
    {
        return;
    }
    if (HandleExtras(*sphere))
    {
        return;
    }
    StartDrag(*slot, *sphere);
}

// ---------------------------------------------------------------------------------------------
// The wheel

void AutoPlay::HandlePhone(PanelBase &panel, engine::Node &skin)
{
    const auto *wheel = dynamic_cast<const Panel_Phone *>(&panel);
    if (wheel == nullptr || !wheel->playOpen())
    {
        return; // the highlight is still running
    }
    m_panelFrames = 0; // every step below is one tap, then a wait
    if (engine::Node *prize = FindActiveButton(skin, "Btn_Prize_Continue"))
    {
        Tap(*prize);
        return;
    }
    if (engine::Node *claim = FindActiveButton(skin, "Btn_Synthesis");
        claim != nullptr && Panel_Phone::RedPacketChanceClaimable())
    {
        Tap(*claim);
        return;
    }
    if (engine::Node *play = FindActiveButton(skin, "Btn_Play");
        play != nullptr && DataManager::getCurrentLottery() > 0)
    {
        ++m_counts.spins;
        Tap(*play);
        return;
    }
    if (engine::Node *close = FindActiveButton(skin, "Btn_Close"))
    {
        Tap(*close);
    }
}

// ---------------------------------------------------------------------------------------------
// Withdrawals

namespace
{

/// The calendar day of the server's clock, or nothing before it has answered.
std::optional<int> ServerDay()
{
    const BeijingTime *clock = BeijingTime::Instance();
    if (clock == nullptr || clock->time.tm_year == 0)
    {
        return std::nullopt;
    }
    return clock->time.tm_year * 400 + clock->time.tm_yday;
}

} // namespace

bool AutoPlay::WithdrawAllowed() const
{
    if (HttpClient::Instance() == nullptr || Wallet::IsWithdrawalPending() || Panel_Withdraw::RequestInFlight() ||
        (m_withdrawDay && m_withdrawDay == ServerDay()))
    {
        return false;
    }
    const int days = Panel_Withdraw::CurrentTier().Day;
    const Panel_Withdraw::Verdict first = Panel_Withdraw::Check(100.0f, days);
    if (first == Panel_Withdraw::Verdict::BindWeChat)
    {
        return !m_wechatTried;
    }
    return first == Panel_Withdraw::Verdict::Newcomer ||
           Panel_Withdraw::Check(200.0f, days) == Panel_Withdraw::Verdict::Later;
}

void AutoPlay::HandleWithdraw(PanelBase &panel, engine::Node &skin)
{
    if (Panel_Withdraw::RequestInFlight())
    {
        return;
    }
    m_panelFrames = 0; // every step below is one tap, then a wait
    const auto *dialog = dynamic_cast<const Panel_Withdraw *>(&panel);
    if (m_withdrawAmount > 0.0f)
    {
        // Answered: a paid withdrawal took its amount off the balance.
        if (DataManager::getCurrentMoney() <= m_withdrawBefore - m_withdrawAmount + 0.005f)
        {
            ++m_counts.withdrawals;
        }
        m_withdrawAmount = 0.0f;
        m_withdrawVisitDone = true;
        m_withdrawDay = ServerDay();
    }
    engine::Node *request = FindActiveButton(skin, "Btn_Withdraw");
    if (!m_withdrawVisitDone && dialog != nullptr && request != nullptr)
    {
        const int days = Panel_Withdraw::CurrentTier().Day;
        if (Panel_Withdraw::Check(dialog->getMoney(), days) == Panel_Withdraw::Verdict::BindWeChat && !m_wechatTried)
        {
            // The host's WeChat sign-in starts; the binding comes back later, if the player allows it.
            m_wechatTried = true;
            m_withdrawVisitDone = true;
            Tap(*request);
            return;
        }
        // The largest tier the rules allow, switched on first.
        engine::Node *best = nullptr;
        float bestAmount = 0.0f;
        if (engine::Node *tiers = skin.Find("center_top"))
        {
            tiers->VisitDepthFirst(false,
                                   [&](const engine::Node &node)
                                   {
                                       const auto *toggle = node.GetComponent<engine::Toggle>();
                                       const auto *label = node.GetComponentInChildren<engine::Text>();
                                       const auto amount = toggle != nullptr && label != nullptr
                                                               ? Panel_Withdraw::TierAmount(label->GetText())
                                                               : std::nullopt;
                                       if (amount && *amount > bestAmount)
                                       {
                                           const auto verdict = Panel_Withdraw::Check(*amount, days);
                                           if (verdict == Panel_Withdraw::Verdict::Newcomer ||
                                               verdict == Panel_Withdraw::Verdict::Later)
                                           {
                                               best = const_cast<engine::Node *>(&node);
                                               bestAmount = *amount;
                                           }
                                       }
                                       return true;
                                   });
        }
        if (best != nullptr && dialog->getMoney() != bestAmount)
        {
            Tap(*best);
            return;
        }
        if (best != nullptr)
        {
            m_withdrawBefore = DataManager::getCurrentMoney();
            m_withdrawAmount = bestAmount;
            Tap(*request);
            return;
        }
        m_withdrawVisitDone = true;
        m_withdrawDay = ServerDay();
    }
    if (engine::Node *back = FindActiveButton(skin, "Btn_Back"))
    {
        Tap(*back);
    }
}
