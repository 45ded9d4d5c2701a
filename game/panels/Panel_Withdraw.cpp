/*
 * Runs the withdrawal dialog: the chosen tier sets the amount, Check turns the balance, the active
 * days, the WeChat binding and the withdrawal record into a verdict, and Withdraw acts on it.
 * requestCash sends the request and Settle handles the answer, which may come after the dialog has
 * closed. RefreshCondition reads the tier and the progress again on each fixed step, and Update
 * redraws the balance line. The nodes are looked up once in FindObj, and a missing one is skipped
 * where it is used.
 */
#include "panels/Panel_Withdraw.h"

#include "ads/AdManager.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticConstant.h"
#include "analytics/StatisticUtil.h"
#include "base/JsonMapper.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "data/Constant.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/LocalTime.h"
#include "data/MoneyManager.h"
#include "data/Wallet.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "net/HttpClient.h"
#include "panels/DialogParts.h"
#include "ui/AudioMgr.h"
#include "ui/ButtonEx.h"
#include "ui/PageOpener.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <vector>

namespace
{

constexpr const char *kTag = "with_draw";
constexpr float kTipSeconds = 2.0f;
// Invoke and CancelInvoke have to use the same key, or a pending hide could not be called off.
constexpr const char *kHideTip = "hideTip";

/// The first `T` at or under `node`, depth first.
template <class T> T *FirstIn(engine::Node *node)
{
    T *found = nullptr;
    if (node != nullptr)
    {
        node->VisitDepthFirst(true,
                              [&](const engine::Node &n)
                              {
                                  found = const_cast<engine::Node &>(n).GetComponent<T>();
                                  // Returning false ends the walk, so the first match in visiting
                                  // order is kept and not overwritten by a later one.
                                  return found == nullptr;
                              });
    }
    return found;
}

engine::Text *TextIn(engine::Node *node)
{
    return FirstIn<engine::Text>(node);
}

/// The first text at or under the first child of `node`: the label a bubble or a button carries.
engine::Text *FirstChildText(engine::Node *node)
{
    if (node == nullptr || node->ChildCount() == 0)
    {
        return nullptr;
    }
    return TextIn(node->GetChild(0));
}

std::string NowForAnalytics()
{
    const auto now = LocalTime::Parse(LocalTime::NowText());
    // If the clock text cannot be parsed, it is sent as it stands rather than leaving the time
    // out.
    return now ? LocalTime::ToAnalytics(*now) : LocalTime::NowText();
}

} // namespace

Panel_Withdraw::Tier Panel_Withdraw::CurrentTier()
{
    const float balance = DataManager::getCurrentMoney();
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    Tier tier;
    if (balance >= 100.0f)
    {
        tier = {config.tixian_ad_time_100, config.tixian_everyday_time_100};
    }
    // This test comes second so that it overrides the 100 tier. A balance of 250 passes both and
    // ends with the 200 tier's numbers; a balance of 20 after one withdrawal skips the first and
    // still gets them. Below 100 with no withdrawal the tier stays 0 days and 0 packets.
    if (balance >= 200.0f || Wallet::CashCount() > 0)
    {
        tier = {config.tixian_ad_time_200, config.tixian_everyday_time_200};
    }
    return tier;
}

// The order decides which obstacle the player hears of first. With a balance of 150, an amount of
// 100, enough days and a bound WeChat, the result is Newcomer before the first withdrawal and
// NewcomerUsed after it. An amount of 200 with a balance of 250 gives Later once a withdrawal is
// on record.
Panel_Withdraw::Verdict Panel_Withdraw::Check(float amount, std::int32_t days)
{
    const float balance = DataManager::getCurrentMoney();
    // The floor of 100 holds for smaller amounts too: a balance of 50 is refused even for an
    // amount of 10.
    if (balance < 100.0f || balance < amount)
    {
        return Verdict::NoBalance;
    }
    if (Wallet::ActiveDays() < days)
    {
        return Verdict::NoDays;
    }
    if (HttpDataManager::getUser().is_bind_wechat == 0)
    {
        return Verdict::BindWeChat;
    }
    // The exact comparison of floats works because 100 is represented exactly, both as the default
    // amount and when parsed from a label.
    if (amount == 100.0f && Wallet::CashCount() <= 0)
    {
        return Verdict::Newcomer;
    }
    if (Wallet::CashCount() > 0 && amount >= 200.0f)
    {
        return Verdict::Later;
    }
    return Verdict::NewcomerUsed;
}

std::optional<float> Panel_Withdraw::TierAmount(std::string_view label)
{
    // The last character, not the last byte: the unit is "元", three bytes of UTF-8.
    std::size_t end = label.size();
    // Bytes of the form 10xxxxxx continue a UTF-8 character. "200元" has 6 bytes; the loop steps
    // over the two continuation bytes to end at 4, just past the lead byte, and dropping that one
    // leaves "200".
    while (end > 0 && (static_cast<unsigned char>(label[end - 1]) & 0xC0) == 0x80)
    {
        --end;
    }
    // An empty label, or one made of continuation bytes alone, has no character to drop, and end -
    // 1 below would wrap around.
    if (end == 0)
    {
        return std::nullopt;
    }
    const std::string_view number = label.substr(0, end - 1);
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole remainder has to be a number: "20x元" stops from_chars at the x and is refused, as
    // is a label of a single character, which leaves nothing to parse.
    if (number.empty() || ec != std::errc{} || ptr != number.data() + number.size())
    {
        return std::nullopt;
    }
    return value;
}

bool Panel_Withdraw::RequestInFlight()
{
    const HttpClient *client = HttpClient::Instance();
    // Without a client nothing can be on its way; Withdraw then goes on, and requestCash reports
    // the failure.
    return client != nullptr && client->isCashRequested();
}

void Panel_Withdraw::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Withdraw;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _openDuration = 0.5f;
    _cache = false;
}

void Panel_Withdraw::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Withdraw";
}

void Panel_Withdraw::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
    // The listener is registered by pointer and OnHideDone takes it off again. The two calls have
    // to stay paired, or balance changes would reach a panel that is gone.
    MoneyManager::addListener(this);
}

void Panel_Withdraw::OnShowing()
{
    PanelBase::OnShowing();
    // Unlike the other dialogs this one keeps the music playing.
    AudioMgr::Instance().PlayBGAudios(true, 1);
}

void Panel_Withdraw::OnHideDone()
{
    PanelBase::OnHideDone();
    MoneyManager::removeListener(this);
}

void Panel_Withdraw::InitData()
{
    engine::Node *root = skin();
    // After a first withdrawal the label of the first tier is drawn half transparent, as the
    // newcomer amount is used up.
    if (Wallet::CashCount() > 0 && root != nullptr)
    {
        if (auto *first = ComponentEx::SeachTrs<engine::Node>(*root, "One"))
        {
            if (engine::Text *label = TextIn(ComponentEx::SeachTrs<engine::Node>(*first, "Toggle")))
            {
                label->SetColor({0.45f, 0.24f, 0.0f, 0.5f});
            }
        }
    }
    FindObj();
    AudioMgr::Instance().PlayBGAudios(true, 1);
}

void Panel_Withdraw::FindObj()
{
    engine::Node *root = skin();
    if (root == nullptr)
    {
        return;
    }
    Condition = engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(*root, "Condition"));
    m_goGame = engine::Ref<engine::Image>(dialog_parts::FindImage(root, "Btn_GoGame"));
    if (const engine::Image *go = m_goGame.Get())
    {
        // The button's own colour and text are saved before RefreshCondition runs, because that
        // call may replace both with the finished look. Saved later, the grey would be taken for
        // the original and never give way to it again.
        m_goGameColor = go->GetColor();
        if (const engine::Text *label = FirstChildText(const_cast<engine::Node *>(&go->GetNode())))
        {
            m_goGameText = label->GetText();
        }
    }
    RefreshCondition();
    adBcImage = engine::Ref<engine::Image>(dialog_parts::FindImage(root, "ImageBc"));
    Tip = engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(*root, "money_tip"));
    mTmpText = engine::Ref<engine::Text>(ComponentEx::SeachTrs<engine::Text>(*root, "with_draw_money_value"));
    SetBalanceLine(DataManager::getCurrentMoney());
    dialog_parts::SetLabel(root, "userId", "ID:" + std::to_string(HttpDataManager::getUser().user_id));
    WireRedPackets();
    WireTiers();
}

void Panel_Withdraw::WireRedPackets()
{
    // skin() is dereferenced without a test here and in WireTiers; FindObj, their caller, has
    // already returned if there is none.
    engine::Node *holder = ComponentEx::SeachTrs<engine::Node>(*skin(), "center_center");
    if (holder == nullptr)
    {
        return;
    }
    for (std::size_t i = 0; i < holder->ChildCount(); ++i)
    {
        engine::Node &packet = *holder->GetChild(i);
        auto *button = packet.GetComponent<ButtonEx>();
        // Children of the holder that carry no button get one, so each child becomes a tappable
        // packet.
        if (button == nullptr)
        {
            button = &packet.AddComponent<ButtonEx>();
        }
        button->onLeftClick = [self = engine::Ref<Panel_Withdraw>(this)](engine::Node &)
        {
            // A tap during the closing of the dialog must not start a video.
            if (!self || self->isClosing())
            {
                return;
            }
            LogUtil::D(kTag, "red_bag_click");
            AdManager *ads = AdManager::Instance();
            if (ads == nullptr || !ads->hasRewardAd())
            {
                // Without a video the tap would change nothing: say why, as the red packet does.
                dialog_parts::AddTip(AdManager::kNoVideoTip);
                return;
            }
            {
                // The lottery dialog credits its reward as soon as it shows (opened with false). Each
                // video watched waits for its own dialog, in order, behind this one.
                ads->showRewardAd(AdManager::OnMainThread(
                    [] { PanelMgr::GetInstance().QueuePanel(PanelName::Panel_Lottery, ViewArgs{false}); }));
            }
        };
    }
}

void Panel_Withdraw::WireTiers()
{
    engine::Node *top = ComponentEx::SeachTrs<engine::Node>(*skin(), "center_top");
    if (top == nullptr)
    {
        return;
    }
    const auto *group = FirstIn<engine::ToggleGroup>(top);
    std::vector<engine::Toggle *> toggles;
    top->VisitDepthFirst(true,
                         [&](const engine::Node &node)
                         {
                             auto *toggle = const_cast<engine::Node &>(node).GetComponent<engine::Toggle>();
                             // Toggles that belong to another group are left out, since they do
                             // not choose an amount. If no group is found, every toggle under the
                             // node counts.
                             if (toggle != nullptr && (group == nullptr || toggle->GetGroup() == group))
                             {
                                 toggles.push_back(toggle);
                             }
                             // Going on after a match collects all the tiers, where FirstIn stops
                             // at the first.
                             return true;
                         });
    const engine::Ref<Panel_Withdraw> self(this);
    for (engine::Toggle *toggle : toggles)
    {
        const engine::Ref<engine::Text> label(TextIn(&toggle->GetNode()));
        // The connections are kept in a member so that they last as long as the panel and not just
        // until this function returns.
        m_tierHooks.push_back(toggle->onValueChanged.Connect(
            [self, label](bool on)
            {
                // A change of tier can report the old toggle going off as well as the new one
                // coming on; only the latter sets the amount. The label is read at that moment, so
                // a text changed after wiring counts.
                if (!on || !self || !label)
                {
                    return;
                }
                // A label that does not parse leaves the earlier amount chosen.
                if (const auto amount = TierAmount(label->GetText()))
                {
                    self->money = *amount;
                }
            }));
    }
}

void Panel_Withdraw::RefreshCondition()
{
    engine::Node *root = skin();
    if (root == nullptr)
    {
        return;
    }
    // The tier moves with the balance and the withdrawal record (a paid newcomer withdrawal moves it
    // to 200 while the dialog shows), so everything it decides is read again here.
    const Tier tier = CurrentTier();
    Day = tier.Day;
    red = tier.red;
    everyDay = Wallet::ActiveDays();
    if (engine::Node *condition = Condition.Get())
    {
        // The conditions show once there is a tier to meet, by the same two facts that CurrentTier
        // uses.
        condition->SetActive(DataManager::getCurrentMoney() >= 100.0f || Wallet::CashCount() > 0);
    }
    dialog_parts::SetNodeActive(root, "huise_", Wallet::CashCount() > 0);
    const int target = Wallet::CashCount() <= 0 ? 100 : 200;
    dialog_parts::SetLabel(root, "Condition_Red_Num",
                           "满足" + std::to_string(target) + "提现金额后，还需连续活跃" + std::to_string(Day) +
                               "天即可提现，每天领取" + std::to_string(red) + "个红包即为活跃。");
    dialog_parts::SetLabel(root, "Condition_Day_Num",
                           "已连续活跃" + std::to_string(everyDay) + "天,今天已领取" +
                               std::to_string(DataManager::getEveryRedNum()) + "个红包");

    const int today = DataManager::getEveryRedNum();
    if (auto *slider = ComponentEx::SeachTrs<engine::Slider>(*root, "Red_Slider"))
    {
        // An empty day shows an empty bar, even without a quota. A quota of 0 is caught before the
        // division and gives a full bar. Otherwise 3 packets of 5 give 0.6, which is then scaled
        // to the slider's own range.
        const float share = today == 0 ? 0.0f : red == 0 ? 1.0f : static_cast<float>(today) / static_cast<float>(red);
        slider->SetValue(share * slider->GetMaxValue());
    }
    if (engine::Image *go = m_goGame.Get())
    {
        const bool done = today >= red;
        // The saved look is put back when the quota is no longer met, for example when a new day
        // resets the count or the tier asks for more.
        go->SetColor(done ? engine::Color{0.75f, 0.75f, 0.75f, 1.0f} : m_goGameColor);
        if (engine::Text *label = FirstChildText(&go->GetNode()))
        {
            label->SetText(done ? "已完成" : m_goGameText);
        }
    }
}

void Panel_Withdraw::FixedUpdate()
{
    RefreshCondition();
}

void Panel_Withdraw::Update()
{
    // Redrawn with each update as well as on onMoneyChange, so a change in the pending withdrawal
    // shows even if no balance change is reported.
    SetBalanceLine(DataManager::getCurrentMoney());
}

void Panel_Withdraw::onMoneyChange(float value)
{
    SetBalanceLine(value);
}

void Panel_Withdraw::SetBalanceLine(float value)
{
    if (engine::Text *line = mTmpText.Get())
    {
        // A withdrawal whose outcome is not known yet may have been paid: its amount is shown apart,
        // not as balance, until the server says how it ended.
        const Wallet::Cents pending = Wallet::PendingWithdrawal();
        // The subtraction is done in whole cents, which keeps float rounding out of the shown sum.
        // A balance of 250 with 100 pending reads as 150, with the 100 in brackets.
        std::string text =
            "当前账户余额：" + DataManager::FormatMoney(Wallet::ToYuan(Wallet::ToCents(value) - pending));
        if (pending > 0)
        {
            text += "（提现中：" + DataManager::FormatMoney(Wallet::ToYuan(pending)) + "）";
        }
        line->SetText(text);
    }
}

void Panel_Withdraw::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    LogUtil::D(kTag, name);
    if (name == "Btn_Withdraw")
    {
        Withdraw();
    }
    else if (name == "Btn_GoGame")
    {
        // The same comparison decides the grey look in RefreshCondition, so a button that reads as
        // finished does nothing when tapped.
        if (DataManager::getEveryRedNum() < red)
        {
            Close();
        }
    }
    else if (name == "Btn_Back")
    {
        Close();
    }
    else if (name == "Btn_remind")
    {
        // The host's channel name decides which of the two service pages opens.
        const bool vivo = AndroidSend::getNative(Constant::ChannelTag) == Constant::SpecialChannelName;
        PageOpener::Open(vivo ? Constant::KehuUrlVivo() : Constant::KehuUrl());
    }
    else if (name == "Btn_recording")
    {
        // Calls showTip directly, so this answer replaces a message that is still showing.
        showTip("暂无记录");
    }
}

void Panel_Withdraw::Withdraw()
{
    if (RequestInFlight())
    {
        // Until the server answers, a second tap could pay twice.
        LogUtil::D(kTag, "a withdrawal is on its way");
        return;
    }
    // The balance or the record may have changed since the last fixed step. Check takes Day as an
    // argument, so it has to be current before the call.
    RefreshCondition();
    switch (Check(money, Day))
    {
    case Verdict::NoBalance:
        showMessage("余额不足");
        break;
    case Verdict::NoDays:
        showMessage("任务未完成!");
        break;
    case Verdict::BindWeChat:
        // Only the sign-in starts here. No request is remembered, so the player has to tap again
        // once the account is bound.
        AndroidSend::WxLogin();
        break;
    case Verdict::Newcomer:
        // Check returns this verdict for an amount of exactly 100 and no other, so the constant
        // equals the chosen amount.
        requestCash(100.0f, true);
        break;
    case Verdict::Later:
        requestCash(money, false);
        break;
    case Verdict::NewcomerUsed:
        showMessage("新人100奖励已提现，请完成200提现任务!");
        break;
    }
}

void Panel_Withdraw::requestCash(float amount, bool newcomer)
{
    const engine::Ref<Panel_Withdraw> self(this);
    HttpClient *client = HttpClient::Instance();
    if (client == nullptr)
    {
        // Goes through the same path as a refusal by the server, so the player gets a message and
        // nothing is recorded.
        Settle(amount, newcomer, false, self);
        return;
    }
    // The answer may come after the dialog is gone: the money and the record are settled all the
    // same, only the tip needs the dialog.
    client->requestCash(amount, [amount, newcomer, self](bool success) { Settle(amount, newcomer, success, self); });
}

void Panel_Withdraw::Settle(float amount, bool newcomer, bool success, const engine::Ref<Panel_Withdraw> &panel)
{
    // Null once the dialog is gone. From here on only the messages and the refresh depend on it.
    Panel_Withdraw *open = panel.Get();
    if (!success)
    {
        if (open != nullptr)
        {
            open->showMessage(newcomer ? "申请失败!" : "当日限额已满，请明日在来!");
        }
        // Leaving here keeps a failed request out of the analytics and raises no balance event.
        return;
    }
    // The wallet has debited the amount when the server's answer came; the analytics hear of it
    // as of any change of the balance.
    StatisticUtil::moneyAdd(-amount);
    Config::RaiseUpdateMoney();
    const std::string now = NowForAnalytics();
    // The newcomer amount is written as a fixed text, while other amounts are formatted from the
    // number.
    StatisticUtil::UserSetOnce(StatisticConstant::WITHDRAW_TYPE,
                               {{StatisticConstant::WITHDRAW_TYPE, newcomer ? "100" : base::JsonMapper::Text(amount)}});
    if (newcomer)
    {
        StatisticUtil::UserSetOnce(StatisticConstant::WITHDRAW, {{StatisticConstant::WITHDRAW, "1"}});
    }
    StatisticUtil::UserSetOnce(StatisticConstant::WITHDRAW_TIME, {{StatisticConstant::WITHDRAW_TIME, now}});
    if (open != nullptr)
    {
        // The first tier greys at once, not at the next fixed step.
        open->RefreshCondition();
        open->showMessage("申请成功!");
    }
}

bool Panel_Withdraw::TipVisible() const
{
    const engine::Node *tip = Tip.Get();
    // ActiveSelf is the bubble's own switch and not that of its parents. A missing bubble counts
    // as hidden, and showTip then does nothing.
    return tip != nullptr && tip->ActiveSelf();
}

void Panel_Withdraw::showMessage(const std::string &text)
{
    // A message that comes while another shows is dropped and not queued, so repeated taps on the
    // withdrawal button do not keep extending the bubble.
    if (!TipVisible())
    {
        showTip(text);
    }
}

void Panel_Withdraw::showTip(const std::string &text)
{
    engine::Node *tip = Tip.Get();
    if (tip == nullptr)
    {
        return;
    }
    if (engine::Text *label = FirstChildText(tip))
    {
        label->SetText(text);
    }
    tip->SetActive(true);
    // The old timer has to go first. If a tip shown at 0 s were replaced at 1.5 s without this,
    // the first timer would hide the new text at 2 s, after only half a second.
    CancelInvoke(kHideTip);
    Invoke(kHideTip, kTipSeconds, [this] { hideTip(); });
}

void Panel_Withdraw::hideTip()
{
    if (engine::Node *tip = Tip.Get())
    {
        tip->SetActive(false);
    }
}
