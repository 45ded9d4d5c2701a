#pragma once

#include "board/BoardState.h"
#include "board/ClassSphere.h"
#include "core/SingletonGetMono.h"
#include "data/SphereInfo.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

/// The board controller: knows the board nodes, creates, saves and freezes spheres, and holds
/// the game-wide hooks through which spheres, dialogs and the main scene talk.
class Config : public SingletonGetMono<Config>
{
  public:
    /// The two version texts of the update information.
    struct UpdateVersions
    {
        std::string force_version;
        std::string latest_version;
    };
    /// What isUpdate answers.
    static constexpr int kUpdateOptional = 1;
    static constexpr int kUpdateNone = 2;
    static constexpr int kUpdateRequired = 3;
    /// The check could not be made (a version text is not a decimal number): no dialog.
    static constexpr int kUpdateCheckFailed = 0;

    /// The board's state; other code reaches its members through the names below.
    static BoardState &Board()
    {
        return s_state;
    }
    /// The game in progress.
    static BoardRun &Game()
    {
        return s_state.run;
    }
    static MergeQueue &Merges()
    {
        return s_state.run.merges;
    }
    /// A new game: the merges, the gate, the checkpoint block and the launch velocity start again.
    static void NewGame()
    {
        s_state.run = BoardRun{};
    }

  private:
    // Declared ahead of the names below, which refer into it.
    static inline BoardState s_state;

  public:
    // The names through which the rest of the game reads and writes the state's members.
    static inline engine::Ref<engine::Node> &SphereParent = s_state.SphereParent;
    static inline engine::Ref<engine::Node> &SphereCreateParent = s_state.SphereCreateParent;
    static inline engine::Ref<engine::Node> &SphereResultParent = s_state.SphereResultParent;
    static inline engine::Vec2 &QQMove = s_state.run.QQMove;
    static inline std::int32_t &id = s_state.id;
    static inline bool &isDown = s_state.run.isDown;
    static inline bool &isCanSave = s_state.isCanSave;
    static inline bool &isVIbrate = s_state.isVIbrate;
    static inline bool &isOpenLottery = s_state.isOpenLottery;
    static inline bool &isOpenCheckpoint = s_state.isOpenCheckpoint;
    static inline bool &isLevelShow = s_state.isLevelShow;

    // Hooks. Anyone connects; the merge queue announces merges, the board controller the rest, on
    // behalf of the dialogs and the main scene through the Raise functions below.
    static inline engine::Signal<void(), MergeQueue> QQMergaFront;
    static inline engine::Signal<void(), MergeQueue> QQMergaDone;
    /// The combo display's hook; the main scene keeps one connection.
    static inline engine::Signal<void(engine::Node &), MergeQueue> CreatBattels;
    static inline engine::Signal<void(), Config> LevelUp;
    static inline engine::Signal<void(), Config> JudgeLevelUp;
    static inline engine::Signal<void(), Config> SetInfo;
    static inline engine::Signal<void(double), Config> RefreshMoney;
    static inline engine::Signal<void(), Config> RetryEvent;
    /// false while a dialog is up, true when it has gone.
    static inline engine::Signal<void(bool), Config> isWipes;
    /// The floating envelope's hook; the main scene keeps one connection.
    static inline engine::Signal<void(), Config> CreatRed;
    static inline engine::Signal<void(), Config> showRedBag;
    static inline engine::Signal<void(), Config> updateMoney;
    static inline engine::Signal<void(std::int32_t), Config> QQMergaSkyCart;

    static void RaiseLevelUp();
    static void RaiseJudgeLevelUp();
    static void RaiseSetInfo();
    static void RaiseRefreshMoney(double amount);
    static void RaiseRetryEvent();
    static void RaiseCreatRed();
    static void RaiseShowRedBag();
    static void RaiseUpdateMoney();
    static void RaiseQQMergaSkyCart(std::int32_t count);

    // Scene fields.
    bool isMerga = false;
    bool isRangeResult = true;
    std::int32_t m_Result = 0;
    std::array<std::int32_t, 4> m_StartRange{40, 30, 20, 10};

    /// Whether the player file exists.
    static bool isExistsFile();
    /// True during the first start after installation.
    static bool m_First();
    /// The checkpoint number: 256 in a new game, doubling with every checkpoint passed.
    static std::int32_t getLevelScore();
    /// The four numbers a new sphere can carry.
    static std::array<std::int32_t, 4> m_GetStartIndex();

    static void SetFirst();
    /// The largest doubling a number on the board may have: 2^30 is the last power of two an int32 holds.
    static constexpr int kMaxPow = SphereInfo::kMaxPow;
    /// 2^n, with n held between 0 and kMaxPow.
    static std::int32_t getPowBy(int n);
    /// The doubling of the smallest number that new spheres may carry (1 to kMaxPow).
    static int StartExponent();
    /// A weighted draw: r uniform in 1..total, the first index whose running sum exceeds r, else 0.
    static std::int32_t getResult(std::span<const std::int32_t> rate, std::int32_t total);
    /// A uniform whole number in lo..hi (both included), from the same seeded source as getResult.
    static std::int32_t RandomRange(std::int32_t lo, std::int32_t hi);
    /// Seeds the game's draws (getResult, RandomRange), for reproducible games.
    static void SetRandomSeed(std::uint32_t seed);
    /// Back to a fresh start's state (the board, the signals' handlers, a new random seed): part of the
    /// game's teardown (Game).
    static void ResetRunState();

    /// Prepares the next sphere in the launch slot.
    void CreateDefute();
    /// A new sphere under `parent`, or null when the sphere template is missing.
    ClassSphere *CreateSphere(engine::Node &parent, double value, engine::Vec2 pos, ClassSphere::Type type);
    /// Turns the launch slot's sphere into a special sphere.
    void CreateTypeSphere(ClassSphere::Type type);
    /// Updates the checkpoint display.
    void CreateLevel();
    /// Writes the landed spheres into the player record.
    void Save();
    /// Tells the player record that the board changed: it saves the board at the end of the frame.
    static void BoardChanged();
    /// Freezes (true) or unfreezes the board; a sphere in flight gets its launch velocity back.
    void SetFreeZeAll(bool isTrue);
    /// The update check with the cached update information and the installed version code.
    static int isUpdate();
    /// 1: an optional update exists, 2: no update, 3: an update is required, 0: the check failed.
    static int isUpdate(const std::optional<UpdateVersions> &info, std::string_view installedCode);
    /// Opens a new mail to the support mailbox (a setting) whose subject names the product, the
    /// version, the device and the signed-in user.
    static void OpenGmail();
    /// "mailto:MAILBOX?subject=SUBJECT", the subject percent-escaped.
    static std::string SupportMailAddress(std::string_view mailbox, std::string_view subject);

    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void Awake() override;

  private:
    static std::mt19937 &Random();

    engine::Connection m_panelShowing;
    engine::Connection m_panelHidden;
    engine::Connection m_collect;
};
