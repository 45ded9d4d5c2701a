#pragma once

#include "data/OnMoneyChangeListener.h"
#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/PanelBase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Turns the balance into a withdrawal to WeChat through the game server. Shows the balance, the
/// tiers, the active days the current tier asks for and today's red packets, checks the rules and
/// sends the request. Its red packets open the lottery dialog after a rewarded video.
class Panel_Withdraw : public PanelBase, public OnMoneyChangeListener
{
  public:
    /// What the withdrawal button does, in the order the rules are checked.
    enum class Verdict
    {
        NoBalance,    ///< "余额不足"
        NoDays,       ///< "任务未完成!"
        BindWeChat,   ///< the host's WeChat sign-in starts
        Newcomer,     ///< the newcomer withdrawal of 100 is requested
        Later,        ///< a withdrawal of 200 or more is requested
        NewcomerUsed, ///< "新人100奖励已提现，请完成200提现任务!"
    };
    /// Active days and the daily red-packet quota of the tier the player is on.
    struct Tier
    {
        std::int32_t Day = 0;
        std::int32_t red = 0;
    };

    /// The tier of the balance and the withdrawal record: none below 100 without a withdrawal, the
    /// 100 tier from 100, the 200 tier from 200 or after a first withdrawal.
    static Tier CurrentTier();
    /// The withdrawal check for `amount` when the tier asks for `days` active days.
    static Verdict Check(float amount, std::int32_t days);
    /// The amount a tier label shows: its text without the last character ("200元" gives 200).
    static std::optional<float> TierAmount(std::string_view label);
    /// True from a withdrawal request until its answer: no second one leaves meanwhile.
    static bool RequestInFlight();

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnShowing() override;
    void OnHideDone() override;
    void OnClick(engine::Node &target) override;
    void onMoneyChange(float value) override;

    /// The chosen amount: the last tier switched on, 100 until one is.
    float getMoney() const
    {
        return money;
    }
    /// True while the message bubble shows.
    bool TipVisible() const;

  protected:
    void FixedUpdate() override;
    void Update() override;

  private:
    void InitData();
    void FindObj();
    void WireRedPackets();
    void WireTiers();
    void RefreshCondition();
    void Withdraw();
    void requestCash(float amount, bool newcomer);
    /// The answer of a withdrawal, settled whether or not the dialog is still open; `panel` gets the tip.
    static void Settle(float amount, bool newcomer, bool success, const engine::Ref<Panel_Withdraw> &panel);
    /// Shows `text` unless a message already shows.
    void showMessage(const std::string &text);
    /// Shows `text` for 2 s, also over a message that shows.
    void showTip(const std::string &text);
    void hideTip();
    void SetBalanceLine(float value);

    float money = 100.0f;
    std::int32_t Day = 0;
    std::int32_t red = 0;
    std::int32_t everyDay = 0;
    engine::Ref<engine::Node> Condition;
    engine::Ref<engine::Node> Tip;
    engine::Ref<engine::Text> mTmpText;
    engine::Ref<engine::Image> adBcImage;
    engine::Ref<engine::Image> m_goGame;
    engine::Color m_goGameColor;
    std::string m_goGameText;
    std::vector<engine::Connection> m_tierHooks;
};
