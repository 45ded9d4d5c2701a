/*
 * Runs UI tests on a real engine with recording probes in place of the game's panels and scenes.
 * UsePanel and UseScene register a factory under a type's name; when a view of that name is
 * created, the factory adds the probe, then hands it its settings and a pointer to the fixture's
 * hook list. The probe applies the settings in its init hooks and appends the hooks it records to
 * that list, which tests read and empty with TakeHooks. Registrations last until TearDown.
 */
#pragma once

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"
#include "ui/PanelBase.h"
#include "ui/SceneBase.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ui_test
{

/// Every hook call of the probe views, "Name.Hook" in call order.
using HookLog = std::vector<std::string>;

/// What a probe panel sets in OnInitFront.
struct PanelSetup
{
    PanelName name = PanelName::Panel_LevelUp;
    PanelMgr::PanelShowStyle show = PanelMgr::PanelShowStyle::Nomal;
    PanelMgr::PanelMaskSytle mask = PanelMgr::PanelMaskSytle::TranslucenceNone;
    float duration = 0.5f;
    // An empty path leaves the panel with whatever path the base class set.
    std::string skin = "Panel/Test/Panel_Test";
};

/// A panel that records its hooks and follows the game's panel conventions.
class ProbePanel : public PanelBase
{
  public:
    // Assigned once AddComponent has returned, so anything that runs inside AddComponent still
    // sees the defaults.
    PanelSetup setup;
    // Not owned, and must outlive the panel because OnDestroy still writes to it. Null turns
    // recording off.
    HookLog *log = nullptr;

    void OnInitFront() override
    {
        // The base goes first so that the test's settings have the last word over anything it
        // assigns.
        PanelBase::OnInitFront();
        _type = setup.name;
        _openDuration = setup.duration;
        _showStyle = setup.show;
        _maskStyle = setup.mask;
        // Fixed for every probe panel: PanelSetup offers no way to ask for a cached one, unlike
        // `keep` on scenes.
        _cache = false;
        Record("OnInitFront");
    }
    void OnInitSkinFront() override
    {
        PanelBase::OnInitSkinFront();
        if (!setup.skin.empty())
        {
            mainSkinPath = setup.skin;
        }
        Record("OnInitSkinFront");
    }
    void OnInitSkin() override
    {
        PanelBase::OnInitSkin();
        Record("OnInitSkin");
    }
    void OnInit(const ViewArgs &args) override
    {
        // Recorded ahead of the base call, so that hooks which run inside that call come after it
        // in the log.
        Record("OnInit");
        PanelBase::OnInit(args);
    }
    void OnShowing() override
    {
        PanelBase::OnShowing();
        Record("OnShowing");
    }
    void OnShowed() override
    {
        Record("OnShowed");
    }
    void OnHideDone() override
    {
        PanelBase::OnHideDone();
        Record("OnHideDone");
    }
    void OnClick(engine::Node &target) override
    {
        // Pointer hooks carry the node's name, as in "Panel_LevelUp.OnClick:Btn_Ok".
        Record("OnClick:" + target.GetName());
    }
    void OnDown(engine::Node &target) override
    {
        Record("OnDown:" + target.GetName());
    }
    void OnUp(engine::Node &target) override
    {
        Record("OnUp:" + target.GetName());
    }
    /// The first argument as an int, or -1.
    int FirstArg() const
    {
        if (panelArgs().empty())
        {
            return -1;
        }
        // The pointer form of any_cast gives null on a type mismatch instead of throwing, so -1
        // means either no argument or one that isn't an int.
        const int *value = std::any_cast<int>(&panelArgs()[0]);
        return value != nullptr ? *value : -1;
    }

  protected:
    void OnDestroy() override
    {
        Record("Destroyed");
    }

  private:
    void Record(const std::string &hook)
    {
        if (log != nullptr)
        {
            // The name comes from the setup and not from _type, so it is right even for hooks that
            // run before OnInitFront has set _type.
            log->push_back(std::string(ToString(setup.name)) + "." + hook);
        }
    }
};

/// A scene that records its hooks.
class ProbeScene : public SceneBase
{
  public:
    SceneType sceneType = SceneType::Scene_Load;
    HookLog *log = nullptr;
    // Becomes the scene's cache flag in OnInitFront. When true, a switch to another scene hides
    // this one and leaves it alive to be shown again.
    bool keep = false;
    std::string skinPath;

    void OnInitFront() override
    {
        SceneBase::OnInitFront();
        _type = sceneType;
        cache = keep;
        Record("OnInitFront");
    }
    void OnInitSkinFront() override
    {
        // Not recorded, unlike the same hook on panels, so expected scene logs go without it.
        SceneBase::OnInitSkinFront();
        if (!skinPath.empty())
        {
            mainSkinPath = skinPath;
        }
    }
    void OnInit(const ViewArgs &args) override
    {
        // As with panels, the entry comes before those of hooks run by the base call.
        Record("OnInit");
        SceneBase::OnInit(args);
    }
    void OnResetArgs(const ViewArgs &args) override
    {
        Record("OnResetArgs");
        SceneBase::OnResetArgs(args);
    }
    void OnShowing() override
    {
        Record("OnShowing");
    }
    void OnShowed() override
    {
        Record("OnShowed");
    }
    void OnHiding() override
    {
        SceneBase::OnHiding();
        Record("OnHiding");
    }
    void OnHided() override
    {
        Record("OnHided");
    }

  protected:
    void OnDestroy() override
    {
        Record("Destroyed");
    }

  private:
    void Record(const std::string &hook)
    {
        if (log != nullptr)
        {
            log->push_back(std::string(ToString(sceneType)) + "." + hook);
        }
    }
};

/// A real engine with the UI root ("Canvas" and "Main Camera") in place, silent audio and the log
/// captured. Probe panels and scenes stand in for the game's under the names a test asks for.
class UiFixture : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        // Chosen before the base set-up so that the dummy driver is already in force while that
        // runs.
        engine::AudioSystem::ForceDummyDriver(true);
        EngineTest::SetUp();
        // Lines logged during the base set-up are missed, since the listener is added after it. An
        // entry reads "error: text", with the level in front.
        m_logId = engine::Log::Subscribe([this](engine::LogLevel level, const std::string &line)
                                         { logLines.push_back(std::string(engine::ToString(level)) + ": " + line); });
        if (withUiRoot)
        {
            canvas = Eng().GetResources().Instantiate("Prefabs/Canvas");
            camera = Eng().GetResources().Instantiate("Prefabs/MainCamera");
        }
    }
    void TearDown() override
    {
        // The listener captures `this`, so it has to go before the fixture does. Lines logged by
        // the rest of the tear-down are not captured.
        engine::Log::Unsubscribe(m_logId);
        // Latest first, so each stand-in restores what was there before it.
        while (!m_panelStandIns.empty())
        {
            m_panelStandIns.pop_back();
        }
        while (!m_sceneStandIns.empty())
        {
            m_sceneStandIns.pop_back();
        }
        EngineTest::TearDown();
    }

    /// Puts a probe panel under `setup.name` for this test.
    void UsePanel(PanelSetup setup)
    {
        const std::string name(ToString(setup.name));
        // The factory runs later, when the panel is created, so it holds its own copy of `setup`.
        // It also captures `this` to reach `hooks`, which is why the registration must not outlast
        // the fixture.
        m_panelStandIns.push_back(
            std::make_unique<PanelRegistry::Scoped>(name,
                                                    [this, setup](engine::Node &node) -> PanelBase &
                                                    {
                                                        auto &panel = node.AddComponent<ProbePanel>();
                                                        panel.setup = setup;
                                                        panel.log = &hooks;
                                                        return panel;
                                                    }));
    }
    void UseScene(SceneType type, bool keep = false, std::string skinPath = {})
    {
        m_sceneStandIns.push_back(
            std::make_unique<SceneRegistry::Scoped>(std::string(ToString(type)),
                                                    [this, type, keep, skinPath](engine::Node &node) -> SceneBase &
                                                    {
                                                        auto &scene = node.AddComponent<ProbeScene>();
                                                        scene.sceneType = type;
                                                        scene.keep = keep;
                                                        scene.skinPath = skinPath;
                                                        scene.log = &hooks;
                                                        return scene;
                                                    }));
    }
    ProbePanel *Panel(PanelName name)
    {
        // Null when the manager returns null and also when the panel it returns isn't a probe.
        return dynamic_cast<ProbePanel *>(PanelMgr::GetInstance().GetPanel(name));
    }
    bool Logged(const std::string &needle) const
    {
        // A substring match over everything captured since the list was last cleared, so a message
        // from an earlier step of the test counts too.
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string &line) { return line.find(needle) != std::string::npos; });
    }
    /// The hooks logged since the last call.
    HookLog TakeHooks()
    {
        HookLog out;
        out.swap(hooks);
        return out;
    }

    // Read once in SetUp, so a fixture that wants no UI root must clear it before calling that.
    // `canvas` and `camera` then stay unset.
    bool withUiRoot = true;
    engine::Ref<engine::Node> canvas;
    engine::Ref<engine::Node> camera;
    HookLog hooks;
    std::vector<std::string> logLines;

  private:
    engine::Log::ListenerId m_logId = 0;
    std::vector<std::unique_ptr<PanelRegistry::Scoped>> m_panelStandIns;
    std::vector<std::unique_ptr<SceneRegistry::Scoped>> m_sceneStandIns;
};

} // namespace ui_test
