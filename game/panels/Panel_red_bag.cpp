/*
 * Drives a red packet dialog with three states: locked, open and fly. A locked packet opens after
 * a rewarded video, or at once while the balance is zero. showResult draws the current state, and
 * for an open packet it also picks the reward and credits it, while the fly reward is credited
 * only when the player saves it. mCurrentIndex guards the buttons and the video callback, so a
 * control of another state has no effect. The exits close the panel first and then tell the game
 * through Config events.
 */
#include "panels/Panel_red_bag.h"

#include "ads/AdManager.h"
#include "analytics/AndroidSend.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/MoneyText.h"
#include "data/RewardManager.h"
#include "data/Wallet.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/ui/Text.h"
#include "net/HttpClient.h"
#include "net/NoticeHttp.h"
#include "panels/DialogParts.h"
#include "ui/AudioMgr.h"
#include "ui/PanelMgr.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <string_view>

namespace
{

/// Red packets opened by video, for the notification prompt.
constexpr const char *kNotKey = "Not";

std::string F2(double v)
{
    return MoneyText::Fixed(static_cast<float>(v), 2);
}

void SetText(const engine::Ref<engine::Text> &label, std::string text)
{
    // A label the skin does not have is passed over, so callers need no test of their own.
    if (label)
    {
        label->SetText(std::move(text));
    }
}

engine::Ref<engine::Text> FindText(engine::Node *root, std::string_view name)
{
    return engine::Ref<engine::Text>(root != nullptr ? ComponentEx::SeachTrs<engine::Text>(*root, name) : nullptr);
}

/// The close button of each state, under that state's node.
const char *CloseButtonOf(int state)
{
    switch (state)
    {
    case Panel_red_bag::INDEX_OPEN:
        return "Btn_open_close";
    case Panel_red_bag::INDEX_FLY:
        return "Btn_fly_close";
    default:
        return "Btn_close";
    }
}

} // namespace

void Panel_red_bag::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_red_bag;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::None;
    _openDuration = 0.5f;
    _cache = false;
}

void Panel_red_bag::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_red_bag";
}

void Panel_red_bag::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_red_bag::InitData()
{
    const float balance = DataManager::getCurrentMoney();
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    // The second test overrides the first: a balance of 250 ends with the quota of the 200 tier.
    // Below 100 neither applies and Rednum keeps its initial value. The balance alone decides
    // here, not the withdrawal record.
    if (balance >= 100.0f)
    {
        Rednum = config.tixian_everyday_time_100;
    }
    if (balance >= 200.0f)
    {
        Rednum = config.tixian_everyday_time_200;
    }
    StatisticUtil::sendEvent("red_cash_dialog_show");
    // Stays set until Close clears it.
    Config::isOpenLottery = true;
    if (!panelArgs().empty())
    {
        // Gives null for an argument that is not an int, which is handled like a number out of
        // range.
        const int *state = std::any_cast<int>(&panelArgs()[0]);
        // A state the dialog does not have would leave it without a button to close it: it opens locked.
        if (state != nullptr && *state >= INDEX_LOCK && *state <= INDEX_FLY)
        {
            mCurrentIndex = *state;
        }
        else
        {
            engine::Log::Error("Panel_red_bag: no such state; it opens locked");
        }
    }
    FindObj();
    AudioMgr::Instance().PlayAudios("06", 1.0f);
    // Only a locked packet can lead to a video, so the other states skip this.
    if (AdManager *ads = AdManager::Instance(); ads != nullptr && mCurrentIndex == INDEX_LOCK)
    {
        ads->updateInitCustomMap();
    }
    // Read once as the dialog opens; m_ShowNotice compares its count with this value later.
    _Numb = getShowNt();
}

void Panel_red_bag::FindObj()
{
    engine::Node *root = skin();
    const auto node = [root](std::string_view name)
    { return engine::Ref<engine::Node>(root != nullptr ? ComponentEx::SeachTrs<engine::Node>(*root, name) : nullptr); };
    mLock = node("Lock");
    mOpen = node("open");
    mFly = node("fly");
    mTip = node("load_tip");
    open_reward = FindText(root, "open_reward");
    over_money = FindText(root, "over_money");
    fly_reward = FindText(root, "fly_reward");
    mTotal = FindText(root, "total");
    mTotal_ = FindText(root, "total_");
    // Has to follow the lookups above, because it writes to those nodes and labels at once. If the
    // dialog starts in the open state, this call already pays the reward.
    showResult();
}

void Panel_red_bag::showResult()
{
    // Switching all three nodes in one pass leaves only the current state visible, whichever one
    // showed before.
    for (const auto &[state, node] : {std::pair{INDEX_LOCK, mLock}, {INDEX_OPEN, mOpen}, {INDEX_FLY, mFly}})
    {
        if (node)
        {
            node->SetActive(state == mCurrentIndex);
        }
    }
    // The player works towards 100 until the first withdrawal and towards 200 afterwards.
    const float target = Wallet::CashCount() <= 0 ? 100.0f : 200.0f;
    if (mCurrentIndex == INDEX_FLY)
    {
        // The reward is only shown here. It reaches the balance through "Btn_fly_save", and the
        // closing button gives it up.
        mReward = RewardManager::Instance().getNextReward(DataManager::getCurrentMoney());
        SetText(fly_reward, F2(mReward->reward));
    }
    else if (mCurrentIndex == INDEX_OPEN)
    {
        // The reward is picked from the balance as it was before the payment, so this has to come
        // before Credit.
        mReward = RewardManager::Instance().getNextReward(DataManager::getCurrentMoney());
        SetText(open_reward, F2(mReward->reward));
        // Pays as part of drawing the state, so each call of showResult on an open packet pays
        // again. It may only run once per opening.
        Credit();
        // Read after Credit so that the shown balance and the remaining sum include the new
        // reward.
        const float balance = DataManager::getCurrentMoney();
        SetText(over_money, DataManager::FormatMoney(balance) + "元");
        StatisticUtil::Properties properties = StatisticUtil::Properties::object();
        const std::string id = std::to_string(mReward->id);
        if (Wallet::CashCount() <= 0)
        {
            properties["red_packet_ID_100"] = id;
            properties["redvalueA"] = mReward->reward;
            engine::Log::Error("tgaidred_packet_ID_100" + id);
        }
        else
        {
            properties["red_packet_ID_200"] = id;
            properties["redvalueB"] = mReward->withdraw;
        }
        StatisticUtil::sendEvent("red_cash_dialog_click_get", properties);
        // With a target of 100 and a balance of 99.8 this shows 0.2. Past the target it stops at 0
        // and does not go negative.
        SetText(mTotal, DataManager::FormatMoney(std::max(0.0f, target - balance)));
    }
    if (mCurrentIndex != INDEX_LOCK)
    {
        const float balance = DataManager::getCurrentMoney();
        SetText(mTotal_, DataManager::FormatMoney(balance > target ? 0.0f : target - balance));
    }
    // The state is handed over by value. A timer started while the packet was locked still acts on
    // the locked node, even if the packet has opened in the meantime, and the open state waits out
    // a delay of its own.
    StartRoutine(ShowCloseLater(mCurrentIndex));
}

engine::Routine Panel_red_bag::ShowCloseLater(int state)
{
    co_await engine::WaitForSeconds(kCloseDelay);
    showClose(state);
}

void Panel_red_bag::showClose(int state)
{
    const engine::Ref<engine::Node> &holder = state == INDEX_OPEN ? mOpen : state == INDEX_FLY ? mFly : mLock;
    // The search starts at the state's own node, so a button of another state is not switched on
    // by mistake.
    dialog_parts::SetNodeActive(holder.Get(), CloseButtonOf(state), true);
}

void Panel_red_bag::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    if (name == "Btn_open" && mCurrentIndex == INDEX_LOCK)
    {
        StatisticUtil::sendEvent("red_cash_dialog_click_open");
        AndroidSend::sendWithUserId("red_cash_dialog_click_open");
        if (DataManager::getCurrentMoney() == 0.0f)
        {
            // The player's very first red packet opens without a video.
            mCurrentIndex = INDEX_OPEN;
            Wallet::SetRedOpen(true);
            showResult();
            return;
        }
        AdManager *ads = AdManager::Instance();
        if (ads == nullptr || !ads->hasRewardAd())
        {
            // The packet stays locked, so the player can try again when a video is available.
            showTip();
            return;
        }
        StatisticUtil::sendEvent("red_cash_dialog_rv_show");
        const engine::Ref<Panel_red_bag> self(this);
        ads->showRewardAd(AdManager::OnMainThread(
            [self]
            {
                // Once only, and only for the packet still waiting for it.
                if (self && !self->isClosing() && self->mCurrentIndex == INDEX_LOCK)
                {
                    self->OpenByVideo();
                }
            }));
    }
    else if (name == "Btn_close" && mCurrentIndex == INDEX_LOCK)
    {
        // This button records both a close and a give-up, for the first packet too.
        StatisticUtil::sendEvent("red_cash_dialog_click_close");
        StatisticUtil::sendEvent("red_cash_dialog_click_giveup");
        // Only a player who already has money leaves empty-handed here.
        if (DataManager::getCurrentMoney() != 0.0f)
        {
            closePanel();
            return;
        }
        // The first red packet pays even when it is closed, and nothing follows it.
        DataManager::addGiveUpNum();
        mReward = RewardManager::Instance().getNextReward(DataManager::getCurrentMoney());
        // The dialog never enters the open state on this path, so the reward is paid here and not
        // by showResult.
        Credit();
        Close();
        refreshMoney();
    }
    else if ((name == "Btn_continue" || name == "Btn_open_close") && mCurrentIndex == INDEX_OPEN)
    {
        // The money was credited when the packet opened; refreshMoney only announces the amount.
        Close();
        refreshMoney();
    }
    else if (name == "Btn_with_draw" && mCurrentIndex == INDEX_OPEN)
    {
        Close();
        refreshMoney();
        // Shown after this panel has closed, so the withdrawal dialog already finds the new reward
        // in the balance.
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Withdraw);
    }
    else if (name == "Btn_fly_save" && mCurrentIndex == INDEX_FLY)
    {
        Credit();
        Close();
        refreshMoney();
    }
    else if (name == "Btn_fly_close" && mCurrentIndex == INDEX_FLY)
    {
        // Nothing is credited here, and no money event is raised.
        Close();
        Config::RaiseCreatRed();
    }
}

void Panel_red_bag::OpenByVideo()
{
    AndroidSend::send("rv_show");
    Wallet::SetRedOpen(true);
    m_ShowNotice();
    if (DataManager::getEveryRedNum() <= Rednum)
    {
        DataManager::setEveryRedNum(DataManager::getEveryRedNum() + 1);
    }
    // Leaving the locked state makes a second callback of the same video fail its test, so the
    // packet is not paid twice.
    mCurrentIndex = INDEX_OPEN;
    if (DataManager::getMergaRedNum() <= 30)
    {
        DataManager::addMergaRedNum(1);
        const int count = DataManager::getMergaRedNum();
        // The count is read back after the increase, so going from 9 to 10 gives one lottery turn,
        // as do 20 and 30. Once the counter is above 30 the whole block is skipped.
        if (count >= 0 && count % 10 == 0)
        {
            DataManager::addRedMergaLotteryNum(1);
        }
        // The server keeps the lottery counters too; the next lottery reply would put its old ones back.
        if (HttpClient *client = HttpClient::Instance())
        {
            client->LotteryData();
        }
    }
    // Comes after the change of state, as it draws and pays according to mCurrentIndex.
    showResult();
}

void Panel_red_bag::Credit()
{
    // The reward is kept after payment because refreshMoney still needs its amount. Nothing here
    // stops a second payment, so callers must see to it that each reward is credited once.
    if (mReward)
    {
        DataManager::addMoney(static_cast<float>(mReward->reward));
    }
}

void Panel_red_bag::closePanel()
{
    Close();
    Config::RaiseCreatRed();
    dialog_parts::GiveUpRedPacket();
}

void Panel_red_bag::Close()
{
    // Cleared before the panel goes: closing it may open a waiting red packet at once, which sets it again.
    Config::isOpenLottery = false;
    // The qualified name calls the base version; a plain Close() would call this function again
    // without end.
    PanelBase::Close();
    // Raised only after the base class has closed the panel.
    Config::RaiseJudgeLevelUp();
}

void Panel_red_bag::refreshMoney()
{
    // Without a reward, or with one of zero, there is no gain to announce and no event is raised.
    if (mReward && mReward->reward != 0.0)
    {
        Config::RaiseRefreshMoney(mReward->reward);
    }
}

void Panel_red_bag::showTip()
{
    if (!mTip)
    {
        return;
    }
    mTip->SetActive(true);
    // Stopping the running timer gives a repeated tip its full 2 s; otherwise the first timer
    // would hide it early.
    if (m_tipRoutine != 0)
    {
        StopRoutine(m_tipRoutine);
    }
    m_tipRoutine = StartRoutine(CloseTipLater());
}

engine::Routine Panel_red_bag::CloseTipLater()
{
    co_await engine::WaitForSeconds(2.0);
    // Zero means that no timer runs. Without this reset the next showTip would try to stop a
    // routine that has already ended.
    m_tipRoutine = 0;
    if (mTip)
    {
        mTip->SetActive(false);
    }
}

void Panel_red_bag::m_ShowNotice()
{
    auto &prefs = engine::Preferences::Get();
    // The count is stored in the preferences, so it goes on across dialogs and game starts. It
    // also rises when no prompt can be shown.
    const int count = prefs.GetInt(kNotKey, 0) + 1;
    prefs.SetInt(kNotKey, count);
    NoticeHttp *notice = NoticeHttp::Instance();
    // The cast tests whether a handler is set, as calling an empty one would fail.
    const bool prompt = notice != nullptr && static_cast<bool>(notice->ShowNotice);
    if (!prompt)
    {
        StatisticUtil::UserSetOnce("notification", "open");
    }
    else if (count == _Numb)
    {
        notice->ShowNotice();
    }
    engine::Log::Error("not==>" + std::to_string(count) + "_num===>" + std::to_string(_Numb));
}

int Panel_red_bag::getShowNt()
{
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    // The general threshold applies unless the list below has an entry for this channel.
    int value = config.push_composite_ball_number;
    const std::string channel = AndroidSend::getNative("channel");
    for (const push_Channel &entry : config.push_channel)
    {
        LogUtil::D("push_channel", entry.ToJson().dump());
        // The loop runs to the end, so if a channel is listed twice, the last entry wins.
        if (entry.push_channel == channel)
        {
            value = entry.push_composite_ball_number;
        }
    }
    return value;
}
