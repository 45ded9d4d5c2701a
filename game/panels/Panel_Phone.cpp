/*
 * Runs a prize wheel from tap to payout. A tap spends a chance or shows a video, StartPrzie draws
 * the winning cell before the highlight moves, the PlayLuck routine walks the highlight to that
 * cell, and EndPrzie credits what the prize table lists for it. Play_Open is false from the start
 * of a spin until its payout or an early Close, and is what keeps two spins from overlapping.
 * Counts, balance and fragments live in DataManager; changes to chances are sent with SyncLottery
 * or along with the video count.
 */
#include "panels/Panel_Phone.h"

#include "ads/AdManager.h"
#include "analytics/StatisticUtil.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "core/ResourceMgr.h"
#include "data/DataManager.h"
#include "data/MoneyText.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"
#include "net/HttpClient.h"
#include "panels/DialogParts.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>

namespace
{

constexpr const char *kRedPacketTip = "合成红包抽取手机碎片";
constexpr const char *kChanceAddedTip = "已增加一次抽奖机会";
constexpr const char *kPhoneTip = "集齐10片碎片即可赢取P40手机";

/// `value` rounded to `decimals` and written without trailing zeros (0.5, 1, 9.8).
std::string Short(float value, int decimals)
{
    // Rounding comes first because to_chars writes the shortest text that reads back as the same
    // float: an unrounded 9.800001 would show all its digits, while the rounded value shows 9.8.
    const float rounded = MoneyText::Round(value, decimals);
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return ec == std::errc{} ? std::string(buffer, end) : MoneyText::Fixed(value, decimals);
}

void SetSprite(engine::Node *root, std::string_view imageName, const std::string &sprite)
{
    if (engine::Image *image = dialog_parts::FindImage(root, imageName))
    {
        image->SetSprite(ResourceMgr::GetInstance().Load<engine::Sprite>("Panel/Art/" + sprite, true));
    }
}

void SetActive(const engine::Ref<engine::Node> &node, bool active)
{
    if (engine::Node *n = node.Get())
    {
        n->SetActive(active);
    }
}

void SetText(const engine::Ref<engine::Text> &text, std::string value)
{
    if (engine::Text *t = text.Get())
    {
        t->SetText(std::move(value));
    }
}

// A null root gives an empty Ref. SetActive and SetText skip empty ones, so a skin without a given
// node leaves that part undrawn instead of crashing.
template <class T> engine::Ref<T> Lookup(engine::Node *root, std::string_view name)
{
    return engine::Ref<T>(root != nullptr ? ComponentEx::SeachTrs<T>(*root, name) : nullptr);
}

// Sends nothing when there is no HttpClient; the local counts have changed by then all the same.
void SyncLottery()
{
    if (HttpClient *client = HttpClient::Instance())
    {
        client->LotteryData();
    }
}

} // namespace

// From 99.8 yuan on, the tables give both cash cells (3 and 6) weight 0; above 7.5 fragments, the
// fragment cells have weight 0. With both limits passed only cell 5 is left. The bounds matter:
// exactly 3.0 or 7.5 fragments with a low balance still uses GetRange1.
const Panel_Phone::Weights &Panel_Phone::TableFor(float money, float debris)
{
    if (money < 99.8f)
    {
        if (debris < 3.0f)
        {
            return GetRange0;
        }
        return debris <= 7.5f ? GetRange1 : GetRange2;
    }
    return debris <= 7.5f ? GetRange3 : GetRange4;
}

int Panel_Phone::getResult(std::span<const std::int32_t, 8> weights, int draw)
{
    std::int32_t sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
    {
        // With GetRange1 the running sums are 5, 5, 35, 40, 45, 45, 50, 100: a draw of 5 gives
        // cell 0, 6 gives cell 2 and 38 gives cell 3. A cell of weight 0 leaves the sum unchanged,
        // so for draws from 1 up it cannot be picked. Each table must add up to 100, or the draws
        // beyond its sum fall through to kThanks.
        sum += weights[i];
        if (sum >= draw)
        {
            return static_cast<int>(i);
        }
    }
    return kThanks;
}

int Panel_Phone::GetLotteryResult()
{
    const Weights &weights = TableFor(DataManager::getCurrentMoney(), DataManager::getCurrentDebris());
    return getResult(weights, Config::RandomRange(1, 100));
}

// The bound of 40 lies above kRedPacketsPerDay, so a chance still waiting when the count stands at
// 30 can be claimed; at 40 it no longer can.
bool Panel_Phone::RedPacketChanceClaimable()
{
    return DataManager::getRedMergaLotteryNum() > 0 && DataManager::getMergaRedNum() < 40;
}

void Panel_Phone::OnInitFront()
{
    PanelBase::OnInitFront();
    _type = PanelName::Panel_Phone;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::OpacityNone;
    _cache = false;
}

void Panel_Phone::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_Phone";
}

void Panel_Phone::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_Phone::InitData()
{
    FindObj();
    InitPrize();
    Refresh();
}

void Panel_Phone::FindObj()
{
    engine::Node *root = skin();
    // The position in this list is the cell number. It must match the order of AllPrzie, of the
    // weight tables and of "cells" in the prize file, or the highlight would stop on one prize and
    // pay another.
    m_AllToggle.clear();
    if (engine::Node *prize = root != nullptr ? ComponentEx::SeachTrs<engine::Node>(*root, "Prize") : nullptr)
    {
        for (engine::Toggle *toggle : prize->GetComponentsInChildren<engine::Toggle>(true))
        {
            m_AllToggle.emplace_back(toggle);
        }
    }
    // Only logged here: the dialog still opens with the cells it found, and StartPrzie refuses to
    // spin.
    if (m_AllToggle.size() != AllPrzie.size())
    {
        LogUtil::Error("Panel_Phone", "prize cells: " + std::to_string(m_AllToggle.size()));
    }
    m_Lock = Lookup<engine::Node>(root, "Lock_Image");
    m_Read = Lookup<engine::Node>(root, "Synthesis_Image");
    m_Exchange_Text = Lookup<engine::Text>(root, "Exchange_Text");
    Prize_Image = Lookup<engine::Node>(root, "Prize_Image");
    Tomorrow_Text = Lookup<engine::Node>(root, "Tomorrow_Text");
    Lockmtmp = Lookup<engine::Node>(root, "Lockmtmp");
    ExchangeSlider = Lookup<engine::Slider>(root, "ExchangeSlider");
    Play_Nub = Lookup<engine::Text>(root, "Play_Nub");
    Congratulations_Text = Lookup<engine::Text>(root, "Congratulations_Text");
    Stillbad_Text = Lookup<engine::Text>(root, "Stillbad_Text");
}

void Panel_Phone::InitPrize()
{
    for (std::size_t i = 0; i < m_AllToggle.size() && i < AllPrzie.size(); ++i)
    {
        if (engine::Toggle *toggle = m_AllToggle[i].Get())
        {
            dialog_parts::SetLabel(&toggle->GetNode(), "Text_Prize", AllPrzie[i]);
        }
    }
    Refresh();
    InitPhone();
    SetText(Play_Nub, std::to_string(DataManager::getCurrentLottery()) + "次");
    SetActive(Prize_Image, false);
}

void Panel_Phone::InitPhone()
{
    const float debris = DataManager::getCurrentDebris();
    SetText(m_Exchange_Text, "华为P40 手机碎片" + Short(debris, 1) + "/10");
    if (engine::Slider *slider = ExchangeSlider.Get())
    {
        // The slider takes ten times the fragment count: 7.5 fragments set it to 75, and the full
        // ten set it to 100.
        slider->SetValue(debris * 10.0f);
    }
}

void Panel_Phone::Refresh()
{
    engine::Node *root = skin();
    const int videos = DataManager::getShowVideoNum();
    const int reds = DataManager::getMergaRedNum();
    const int unclaimed = DataManager::getRedMergaLotteryNum();
    const int chances = DataManager::getCurrentLottery();

    const bool videoLeft = videos < kVideosPerDay;
    dialog_parts::SetLabel(root, "Text_Lock", videoLeft ? "可领取" : "已完成");
    SetSprite(root, "Btn_Lock", videoLeft ? "ic_zp_lq" : "ic_zp_wwc");
    dialog_parts::SetLabel(m_Lock.Get(), "Lock_Text", "观看视频(" + std::to_string(videos) + "/3)");

    // Whole tens of opened packets: 27 gives 2/3. The last branch below pins the figure at 3 once
    // the daily packets are done, so 45 does not read as 4/3.
    int progress = reds / 10;
    if (unclaimed > 0)
    {
        dialog_parts::SetLabel(root, "Text_Synthesis", "可领取");
        SetSprite(root, "Btn_Synthesis", "ic_zp_lq");
    }
    else if (reds < kRedPacketsPerDay)
    {
        dialog_parts::SetLabel(root, "Text_Synthesis", "未完成");
        SetSprite(root, "Btn_Synthesis", "ic_zp_wwc");
    }
    else
    {
        dialog_parts::SetLabel(root, "Text_Synthesis", "已完成");
        SetSprite(root, "Btn_Synthesis", "ic_zp_wwc");
        progress = 3;
    }
    dialog_parts::SetLabel(m_Read.Get(), "Synthesis_Text", "打开10个红包(" + std::to_string(progress) + "/3)");

    // Exactly one of the three states holds. No chances and one video watched asks for a video; no
    // chances, three videos and 12 packets stays playable with a count of 0, where a tap brings
    // the red packet tip; with three videos and 30 packets used up it is "tomorrow".
    const bool playable = chances > 0 || (videos >= kVideosPerDay && reds < kRedPacketsPerDay);
    const bool needsVideo = !playable && videos < kVideosPerDay;
    const bool tomorrow = !playable && !needsVideo;
    dialog_parts::SetNodeActive(root, "Null_Image", playable);
    dialog_parts::SetNodeActive(root, "Play_Text", playable);
    SetActive(Lockmtmp, needsVideo);
    SetActive(Tomorrow_Text, tomorrow);
    if (playable)
    {
        SetText(Play_Nub, std::to_string(chances) + "次");
    }
}

void Panel_Phone::OnClick(engine::Node &target)
{
    const std::string &name = target.GetName();
    const int videos = DataManager::getShowVideoNum();
    const int reds = DataManager::getMergaRedNum();
    const int chances = DataManager::getCurrentLottery();
    if (name == "Btn_Play")
    {
        if (videos >= kVideosPerDay && chances <= 0 && reds < kRedPacketsPerDay && !dialog_parts::TipShowing())
        {
            dialog_parts::AddTip(kRedPacketTip);
        }
        if (chances <= 0)
        {
            // Without chances, a tap offers a video that pays for the spin directly. Once the
            // daily videos are used up, the tip above is all that a tap can bring.
            if (Play_Open && videos < kVideosPerDay)
            {
                ShowVideo(&Panel_Phone::VideoPaysSpin);
            }
        }
        else if (Play_Open)
        {
            StatisticUtil::sendEvent("phone_click_inside");
            // The chance is taken before the spin begins, and StartPrzie itself takes none, which
            // lets VideoPaysSpin start a spin without touching the count.
            DataManager::addLottery(-1);
            Refresh();
            StartPrzie();
        }
    }
    else if (name == "Btn_Lock")
    {
        if (videos < kVideosPerDay)
        {
            ShowVideo(&Panel_Phone::VideoPaysChance);
        }
    }
    else if (name == "Btn_Synthesis")
    {
        if (RedPacketChanceClaimable())
        {
            DataManager::addRedMergaLotteryNum(-1);
            DataManager::addLottery(1);
            // The server keeps the lottery state: a claimed chance left unsent would come back at the
            // next sign-in.
            SyncLottery();
            dialog_parts::AddTip(kChanceAddedTip);
            Refresh();
        }
        else if (!dialog_parts::TipShowing())
        {
            dialog_parts::AddTip(kRedPacketTip);
        }
    }
    else if (name == "Btn_Shippingaddress")
    {
        if (!dialog_parts::TipShowing())
        {
            dialog_parts::AddTip(kPhoneTip);
        }
    }
    else if (name == "Btn_Prize_Close" || name == "Btn_Prize_Continue")
    {
        SetActive(Prize_Image, false);
    }
    else if (name == "Btn_Close")
    {
        // Cash won here has changed the balance, so the scene's balance label is rewritten before
        // the wheel closes.
        if (engine::Node *label = engine::Engine::Get().GetScene().Find("WithDraw_Text"))
        {
            if (auto *text = label->GetComponent<engine::Text>())
            {
                text->SetText(DataManager::FormatMoney(DataManager::getCurrentMoney()));
            }
        }
        Close();
    }
}

void Panel_Phone::ShowVideo(void (*paid)(const engine::Ref<Panel_Phone> &))
{
    AdManager *ads = AdManager::Instance();
    if (ads == nullptr)
    {
        return;
    }
    // The callback holds a Ref rather than a bare this, because the dialog may close while the
    // video plays; the paid functions test it through Showing.
    ads->showRewardAd(AdManager::OnMainThread([self = engine::Ref<Panel_Phone>(this), paid] { paid(self); }));
}

bool Panel_Phone::Showing(const engine::Ref<Panel_Phone> &self)
{
    return self && !self->isClosing();
}

void Panel_Phone::VideoPaysSpin(const engine::Ref<Panel_Phone> &self)
{
    // The video is counted whichever way its reward is then paid out.
    DataManager::addShowVideoNum(1);
    if (Showing(self) && self->Play_Open)
    {
        self->StartPrzie();
    }
    else
    {
        // A spin already runs, or the wheel has gone: the paid spin is kept as a chance rather than
        // a second run over the same cells, or nothing.
        DataManager::addLottery(1);
        // The count sent by addShowVideoNum above went out before this chance was added, so the
        // state has to be sent again.
        SyncLottery();
    }
    if (Showing(self))
    {
        self->Refresh();
    }
}

void Panel_Phone::VideoPaysChance(const engine::Ref<Panel_Phone> &self)
{
    // Must precede addShowVideoNum, whose message then already includes the new chance; that is
    // why no SyncLottery follows.
    DataManager::addLottery(1);
    // Also sends the lottery state, the new chance with it.
    DataManager::addShowVideoNum(1);
    if (Showing(self))
    {
        self->Refresh();
    }
    dialog_parts::AddTip(kChanceAddedTip);
}

void Panel_Phone::StartPrzie()
{
    // PlayLuck indexes the cells with 0 to 7 unchecked, so a wheel with another number of cells
    // must not start.
    if (m_AllToggle.size() != AllPrzie.size())
    {
        return;
    }
    const int result = GetLotteryResult();
    LogUtil::Error("End", result);
    const int laps = Config::RandomRange(2, 3);
    // Cleared before the routine starts, so a further tap or a paid video finds the wheel busy.
    Play_Open = false;
    StartRoutine(PlayLuck(result, laps));
}

// Walks from the cell where the last spin stopped; frequency counts the passes from cell 7 to 0,
// not full turns from the start. From cell 2 to result 5 with 2 laps, cell 5 is passed twice and
// the stop comes on the 20th step, after 20 × 0.15 = 3 seconds.
engine::Routine Panel_Phone::PlayLuck(int result, int laps)
{
    for (;;)
    {
        co_await engine::WaitForSeconds(kStepSeconds);
        if (engine::Toggle *toggle = m_AllToggle[static_cast<std::size_t>(m_Num)].Get())
        {
            toggle->SetIsOn(true);
        }
        if (m_Num == result && frequency == laps)
        {
            EndPrzie(result);
            // Reset before the routine yields, since EndPrzie has already reopened play and the
            // next spin must count its laps from 0. m_Num keeps the winning cell.
            frequency = 0;
            co_await engine::NextFrame();
            co_return;
        }
        if (++m_Num > 7)
        {
            m_Num = 0;
            ++frequency;
        }
    }
}

Panel_Phone::Prize Panel_Phone::PrizeOf(int cell)
{
    // The prizes live in "File/lottery" so that the game server pays by the same table.
    static const std::string kPath = "File/lottery";
    const auto asset = engine::Engine::Get().GetResources().Load<engine::TextAsset>(kPath);
    // With exceptions switched off, a missing or malformed file yields a discarded value, which
    // fails the is_object test below and ends as a logged empty prize.
    const nlohmann::json table = nlohmann::json::parse(asset ? asset->GetText() : std::string(), nullptr, false);
    Prize prize;
    if (!table.is_object() || !table.contains("cells") || !table["cells"].is_array() || cell < 0 ||
        static_cast<std::size_t>(cell) >= table["cells"].size())
    {
        LogUtil::Error("Panel_Phone", "no prize for cell " + std::to_string(cell) + " in " + kPath);
        return prize;
    }
    const nlohmann::json &entry = table["cells"][static_cast<std::size_t>(cell)];
    if (entry.is_object() && entry.contains("debris") && entry["debris"].is_number())
    {
        prize.debris = entry["debris"].get<float>();
    }
    if (entry.is_object() && entry.contains("cash") && entry["cash"].is_number())
    {
        prize.cash = entry["cash"].get<float>();
    }
    return prize;
}

void Panel_Phone::EndPrzie(int cell)
{
    const Prize prize = PrizeOf(cell);
    if (prize.debris > 0.0f)
    {
        // Credited before CreatPrzie, whose text reads the new total: 7 fragments plus 0.5 leaves
        // 2.5 to go. Cash is credited inside CreatPrzie instead, so adding it here too would pay
        // twice. An entry with neither opens no popup.
        DataManager::addDebris(prize.debris);
        CreatPrzie(prize.debris, true);
    }
    else if (prize.cash > 0.0f)
    {
        CreatPrzie(prize.cash, false);
    }
    // Sent after the credit, so that the state goes out once the prize has been booked.
    SyncLottery();
    InitPhone();
    Play_Open = true;
}

void Panel_Phone::CreatPrzie(float amount, bool debris)
{
    SetActive(Prize_Image, true);
    engine::Node *root = skin();
    if (debris)
    {
        SetSprite(root, "Prize_Bg_Image", "pop_p30");
        SetText(Congratulations_Text, "获得华为P40手机碎片" + Short(amount, 1));
        SetText(Stillbad_Text, "还差" + Short(10.0f - DataManager::getCurrentDebris(), 1) + "个碎片即可兑换手机");
        return;
    }
    DataManager::addMoney(amount);
    SetSprite(root, "Prize_Bg_Image", "pop_honbao");
    SetText(Congratulations_Text, "获得" + Short(amount, 2) + "元");
    SetText(Stillbad_Text, "还差" + MoneyText::Fixed(100.0f - DataManager::getCurrentMoney(), 2) + "元即可提现");
}

void Panel_Phone::Close()
{
    // Stopping the routine keeps EndPrzie from running for a dialog that is going away.
    if (!Play_Open)
    {
        // Closed during a spin: no prize, and the chance it took is gone on the server too.
        StopAllRoutines();
        Play_Open = true;
        SyncLottery();
    }
    PanelBase::Close();
}
