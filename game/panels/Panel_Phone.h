#pragma once

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "ui/PanelBase.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

/// The phone-fragment wheel: eight prize cells in a ring, a highlight that runs two or three laps and
/// stops on a prize drawn by weights that depend on the balance and the fragments. Spins are paid
/// with lottery chances, which come from the daily allowance, rewarded videos and opened red packets.
class Panel_Phone : public PanelBase
{
  public:
    using PanelBase::Close;
    using Weights = std::array<std::int32_t, 8>;

    static constexpr std::array<const char *, 8> AllPrzie{"手机碎片*1", "手机碎片*2", "手机碎片*0.5", "现金红包",
                                                          "手机碎片*1", "谢谢参与",   "现金红包",     "手机碎片*0.2"};
    static constexpr Weights GetRange0{20, 0, 30, 10, 20, 0, 10, 10};
    static constexpr Weights GetRange1{5, 0, 30, 5, 5, 0, 5, 50};
    static constexpr Weights GetRange2{0, 0, 0, 33, 0, 34, 33, 0};
    static constexpr Weights GetRange3{5, 0, 30, 0, 5, 10, 0, 50};
    static constexpr Weights GetRange4{0, 0, 0, 0, 0, 100, 0, 0};
    /// The cell that pays nothing, and the one drawn when no running sum reaches the draw.
    static constexpr int kThanks = 5;
    /// Seconds the highlight stays on each cell.
    static constexpr double kStepSeconds = 0.15;
    /// Videos a day that pay for chances or spins; red packets a day that earn chances (10 each).
    static constexpr int kVideosPerDay = 3;
    static constexpr int kRedPacketsPerDay = 30;

    /// The weight table for a balance and a fragment count (single-precision thresholds).
    static const Weights &TableFor(float money, float debris);
    /// The first cell whose running sum of weights reaches `draw` (1…100); cell 5 when none does.
    static int getResult(std::span<const std::int32_t, 8> weights, int draw);
    /// A prize drawn for the player's balance and fragments now.
    static int GetLotteryResult();
    /// Whether a chance earned by opened red packets waits to be claimed ("Btn_Synthesis").
    static bool RedPacketChanceClaimable();

    void OnInitFront() override;
    void OnInitSkinFront() override;
    void OnInit(const ViewArgs &panelArgs) override;
    void OnClick(engine::Node &target) override;
    void Close() override;

    /// The highlighted cell, where the next spin starts.
    int highlighted() const
    {
        return m_Num;
    }
    /// True while no spin runs.
    bool playOpen() const
    {
        return Play_Open;
    }

  private:
    void InitData();
    void FindObj();
    void InitPrize();
    void InitPhone();
    /// Redraws the three sources of chances and the play button.
    void Refresh();
    void StartPrzie();
    engine::Routine PlayLuck(int result, int laps);
    void EndPrzie(int cell);
    /// What a cell pays, from the wheel's prize table: fragments or cash (yuan), or nothing.
    struct Prize
    {
        float debris = 0.0f;
        float cash = 0.0f;
    };
    static Prize PrizeOf(int cell);
    void CreatPrzie(float amount, bool debris);
    /// Shows a rewarded video; its reward runs `paid` on the main thread, with a handle to this dialog
    /// (the reward is the player's even when the dialog has gone meanwhile).
    void ShowVideo(void (*paid)(const engine::Ref<Panel_Phone> &));
    static bool Showing(const engine::Ref<Panel_Phone> &self);
    static void VideoPaysSpin(const engine::Ref<Panel_Phone> &self);
    static void VideoPaysChance(const engine::Ref<Panel_Phone> &self);

    std::vector<engine::Ref<engine::Toggle>> m_AllToggle;
    int m_Num = 0;
    int frequency = 0;
    bool Play_Open = true;
    engine::Ref<engine::Node> m_Lock;
    engine::Ref<engine::Node> m_Read;
    engine::Ref<engine::Text> m_Exchange_Text;
    engine::Ref<engine::Node> Prize_Image;
    engine::Ref<engine::Node> Tomorrow_Text;
    engine::Ref<engine::Node> Lockmtmp;
    engine::Ref<engine::Slider> ExchangeSlider;
    engine::Ref<engine::Text> Play_Nub;
    engine::Ref<engine::Text> Congratulations_Text;
    engine::Ref<engine::Text> Stillbad_Text;
};
