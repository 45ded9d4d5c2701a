#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

#include <cstdint>
#include <optional>

class PanelBase;
#include <random>
#include <string>

/// A bot player: aims and shoots through the pointer as a finger would (down in "Btn_DragArea",
/// a drag to an aim point, up), closes dialogs with their own buttons, and restarts lost games until
/// it has made its launches. Now and then it turns the waiting sphere special, and it takes the
/// rewarded videos that are offered (a spent special sphere, the floating envelope, a lost game);
/// full-screen ads it closes with their close button once the countdown lets it. It opens every red
/// packet (by video, or free), and gives one up only when no video comes, once its close button has
/// shown. Everything it chooses comes from its seed.
class AutoPlay : public engine::Component
{
  public:
    struct Summary
    {
        int launches = 0;
        int merges = 0;
        std::int64_t bestNumber = 0;
        int score = 0;
        int level = 0;
        int checkpoints = 0;
        int gameOvers = 0;
        /// Full-screen ads that covered the game.
        int videos = 0;
        int interstitials = 0;
        /// Times a special sphere's uses came back.
        int refills = 0;
        /// The balance at the end, in yuan.
        float balance = 0.0f;
        /// Red packets that paid: opened (free or by video) and floating-envelope packets taken.
        int redPackets = 0;
        /// Withdrawals the server paid.
        int withdrawals = 0;
        /// Spins of the phone-fragment wheel.
        int spins = 0;

        /// One line: "autoplay: launches 500, merges …".
        std::string Line() const;
        bool operator==(const Summary &) const = default;
    };

    /// Plays `launches` launches with the aim drawn from `seed`; call before the first frame.
    void Configure(int launches, std::uint32_t seed);
    /// True once the launches are made (or the bot gave up, see Stalled).
    bool Done() const
    {
        return m_done;
    }
    /// True when nothing could be launched for a long stretch of game time: the game is stuck.
    bool Stalled() const
    {
        return m_stalled;
    }
    /// The game so far, read from the player store and the board.
    Summary Result() const;

  protected:
    void Start() override;
    void Update() override;

  private:
    enum class Step
    {
        Idle,
        Dragging,
        Released,
    };

    bool HandleAd();
    bool HandlePanel();
    /// The red packet's buttons; true when it tapped.
    bool HandleRedBag(engine::Node &skin);
    bool HandleLoading();
    /// In the withdraw dialog: picks the largest tier the rules allow, requests it, waits for the
    /// answer and leaves with "Btn_Back".
    void HandleWithdraw(PanelBase &panel, engine::Node &skin);
    /// Whether the rules would let a withdrawal (or the WeChat sign-in it needs) go now.
    bool WithdrawAllowed() const;
    /// In the wheel: claims the red packets' chances, spins while chances last, leaves with "Btn_Close".
    void HandlePhone(PanelBase &panel, engine::Node &skin);
    /// Taps what offers a video or a special sphere before the next launch; true when it tapped.
    bool HandleExtras(engine::Node &sphere);
    /// A tap at the button's centre, or (`nearTop`) just inside its top edge.
    void Tap(engine::Node &button, bool nearTop = false);
    void StartDrag(engine::Node &slot, engine::Node &sphere);
    /// The aim in degrees from straight up, positive to the right.
    float ChooseAim(const engine::Node &waiting, engine::Vec2 centre);
    void Inject(int kind, engine::Vec2 point);
    void Finish(bool stalled);
    void QuitWhenServerQuiet();
    void TrackBoard();

    int m_target = 0;
    std::mt19937 m_random;
    bool m_done = false;
    bool m_stalled = false;
    int m_quitWaitFrames = 0;

    Step m_step = Step::Idle;
    int m_dragFrame = 0;
    engine::Vec2 m_from{};
    engine::Vec2 m_to{};
    engine::Ref<engine::Node> m_aimed;
    int m_waitFrames = 0;

    engine::Ref<engine::Node> m_seenPanel;
    int m_panelFrames = 0;
    /// Taps on the open button of the red packet on screen, and whether its opening was counted.
    int m_redOpenTaps = 0;
    bool m_redCounted = false;

    engine::Ref<engine::Node> m_seenAd;
    int m_adFrames = 0;
    /// The waiting sphere the bot last decided about, and the envelope it last tapped.
    engine::Ref<engine::Node> m_decided;
    engine::Ref<engine::Node> m_tappedEnvelope;
    /// The launch count at the bot's last visit to the wheel.
    int m_wheelVisitLaunch = 0;
    int m_gravityLeft = -1;
    // The withdrawal the bot asked for in the open dialog: its amount (0: none) and the balance before.
    float m_withdrawAmount = 0.0f;
    float m_withdrawBefore = 0.0f;
    bool m_withdrawVisitDone = false;
    /// The server day of the bot's last withdrawal visit: the server pays one a day.
    std::optional<int> m_withdrawDay;
    bool m_wechatTried = false;
    int m_universalLeft = -1;

    double m_lastProgress = 0.0;
    Summary m_counts;
    engine::Connection m_mergeHook;
};
