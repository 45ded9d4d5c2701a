#include "panels/Panel_GameSite.h"

#include "analytics/AndroidSend.h"
#include "base/Settings.h"
#include "board/Config.h"
#include "data/Constant.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "net/Download.h"
#include "panels/DialogParts.h"
#include "ui/AudioMgr.h"
#include "ui/PageOpener.h"

#include <string>

namespace
{

/// Shows the sprite of the switch's state on its "Background".
void ShowState(engine::Toggle *toggle, bool on, const char *onSprite, const char *offSprite)
{
    // Callers pass their switch unchecked, so one that the skin lacks is skipped here.
    if (toggle == nullptr)
    {
        return;
    }
    if (engine::Image *background = dialog_parts::FindImage(&toggle->GetNode(), "Background"))
    {
        background->SetSprite(engine::Engine::Get().GetResources().Load<engine::Sprite>(on ? onSprite : offSprite));
    }
}

void OpenPage(const std::string &address, const char *setting)
{
    if (address.empty())
    {
        engine::Log::Warning(std::string(setting) + " is not set; no page to open");
        PageOpener::CannotOpen();
        return;
    }
    PageOpener::Open(address);
}

} // namespace

void Panel_GameSite::OnInitFront()
{
    // The base class goes first, so the values below are the last ones written.
    PanelBase::OnInitFront();
    _type = PanelName::Panel_GameSite;
    _openDuration = 0.5f;
    _showStyle = PanelMgr::PanelShowStyle::Nomal;
    _maskStyle = PanelMgr::PanelMaskSytle::TranslucenceNone;
    _cache = false;
}

void Panel_GameSite::OnInitSkinFront()
{
    PanelBase::OnInitSkinFront();
    mainSkinPath = "Panel/Panel_GameSite";
}

void Panel_GameSite::OnInit(const ViewArgs &panelArgs)
{
    PanelBase::OnInit(panelArgs);
    dialog_parts::StretchSkinToCanvas(*this);
    InitData();
}

void Panel_GameSite::InitData()
{
    engine::Node *root = skin();
    if (root == nullptr)
    {
        return;
    }
    m_Gametoggle = ComponentEx::SeachTrs<engine::Toggle>(*root, "GameAudio");
    m_BGtoggle = ComponentEx::SeachTrs<engine::Toggle>(*root, "BGAudio");
    m_Shocktoggle = ComponentEx::SeachTrs<engine::Toggle>(*root, "Shock");
    const engine::Ref<Panel_GameSite> self(this);
    auto handler = [self](void (Panel_GameSite::*on)(bool))
    {
        return [self, on](bool value)
        {
            if (self)
            {
                ((*self).*on)(value);
            }
        };
    };
    if (engine::Toggle *toggle = Gametoggle())
    {
        m_gameChanged = toggle->onValueChanged.Connect(handler(&Panel_GameSite::OnGameAudio));
    }
    if (engine::Toggle *toggle = BGtoggle())
    {
        m_bgChanged = toggle->onValueChanged.Connect(handler(&Panel_GameSite::OnBGAudio));
    }
    if (engine::Toggle *toggle = Shocktoggle())
    {
        m_shockChanged = toggle->onValueChanged.Connect(handler(&Panel_GameSite::OnShock));
    }

    engine::Preferences &prefs = engine::Preferences::Get();
    const bool sound = prefs.GetInt(AudioMgr::kIsMuteKey, 0) != 1;
    const bool music = prefs.GetInt(AudioMgr::kBGMuteKey, 0) != 1;
    // Vibration is on until the player turns it off: "Shock" absent reads as on.
    const bool shock = prefs.GetInt("Shock", 1) == 1;
    // The skin's state may already match, when setting it changes nothing: the sprite still follows.
    if (engine::Toggle *toggle = Gametoggle())
    {
        toggle->SetIsOn(sound);
    }
    if (engine::Toggle *toggle = BGtoggle())
    {
        toggle->SetIsOn(music);
    }
    if (engine::Toggle *toggle = Shocktoggle())
    {
        toggle->SetIsOn(shock);
    }
    ShowState(Gametoggle(), sound, "tanchuang/ic_sound", "tanchuang/_s-sheng_no");
    ShowState(BGtoggle(), music, "tanchuang/ic_music", "tanchuang/_s-yin_no");
    ShowState(Shocktoggle(), shock, "tanchuang/_s-zhen_yes", "tanchuang/_s-zhen_no");

    // The test dialog is for developers only.
    dialog_parts::SetNodeActive(root, "Btn_Gold", base::Settings::Current().GetOr("dev.panel_gold") == "true");
}

void Panel_GameSite::OnGameAudio(bool on)
{
    // Inverted because the key stores muting: switched on writes 0, switched off writes 1.
    engine::Preferences::Get().SetInt(AudioMgr::kIsMuteKey, on ? 0 : 1);
    ShowState(Gametoggle(), on, "tanchuang/ic_sound", "tanchuang/_s-sheng_no");
}

void Panel_GameSite::OnBGAudio(bool on)
{
    // The music picks this up when it resumes, as the dialog closes.
    engine::Preferences::Get().SetInt(AudioMgr::kBGMuteKey, on ? 0 : 1);
    ShowState(BGtoggle(), on, "tanchuang/ic_music", "tanchuang/_s-yin_no");
}

void Panel_GameSite::OnShock(bool on)
{
    // The preference and the flag in Config are written together, so the stored choice and the one
    // in memory agree.
    engine::Preferences::Get().SetInt("Shock", on ? 1 : 0);
    Config::isVIbrate = on;
    ShowState(Shocktoggle(), on, "tanchuang/_s-zhen_yes", "tanchuang/_s-zhen_no");
}

void Panel_GameSite::OnClick(engine::Node &target)
{
    // The names come from the skin's nodes. A button renamed there but not here falls through the
    // chain and does nothing.
    const std::string &name = target.GetName();
    if (name == "Btn_Close")
    {
        Close();
    }
    else if (name == "Btn_Privacy")
    {
        OpenPage(Constant::POLICY(), "pages.policy");
    }
    else if (name == "Btn_Version")
    {
        // Despite its name this button opens the page set as "pages.servic"; the version check
        // belongs to "Btn_Update".
        OpenPage(Constant::SERVIC(), "pages.servic");
    }
    else if (name == "Btn_Quit")
    {
        engine::Engine::Get().Quit();
    }
    else if (name == "Btn_Gmail")
    {
        Config::OpenGmail();
    }
    else if (name == "Btn_Update")
    {
        UpdateButton();
    }
    else if (name == "Btn_Gold")
    {
        // One dialog at a time: the test dialog follows once this one has gone.
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Gold);
        Close();
    }
}

// The order of the tests matters. A running download wins over any result of the check, so the
// player is not offered a package that is already on its way. Without one, the check decides
// between the tip for the newest version and the version dialog.
void Panel_GameSite::UpdateButton()
{
    const Download *download = Download::Instance();
    // With no Download instance the state counts as not yet started, and the check alone decides.
    const Download::DownType state = download != nullptr ? download->downType : Download::DownType::DownStart;
    const int check = Config::isUpdate();
    // A result that is none of the three constants is not an offer either: neither tip nor version
    // dialog appears, and the settings just close.
    const bool offered = check == Config::kUpdateOptional || check == Config::kUpdateRequired;
    if (state == Download::DownType::DownIng)
    {
        dialog_parts::AddTip(kDownloadingTip);
    }
    else if (check == Config::kUpdateNone)
    {
        dialog_parts::AddTip(kNewestTip);
    }
    else if (offered)
    {
        if (state == Download::DownType::DownDone)
        {
            // The player may have left the installer: hand it the package again.
            AndroidSend::InstallApk(Download::PackageFile().string());
        }
        // From here the update can always be put off, also a required one.
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Version, {true});
    }
    // Reached from each branch, after the tip or the next dialog has been requested.
    Close();
}
