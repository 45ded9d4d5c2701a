#pragma once

#include "ads/AdManager.h"
#include "ads/ThreadManager.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "data/HttpDataManager.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/PointerDriver.h"
#include "support/StoreTest.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace panels_test
{

/// The game's own dialogs on a real engine: the UI root in place, the real stores and SDK stand-ins,
/// silent audio, the log captured, and a pointer that clicks buttons where they are drawn.
class DialogFixture : public testing_support::StoreTest
{
  protected:
    void SetUp() override
    {
        engine::AudioSystem::ForceDummyDriver(true);
        StoreTest::SetUp();
        m_logId =
            engine::Log::Subscribe([this](engine::LogLevel, const std::string &line) { logLines.push_back(line); });
        engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
        engine::Node::Create("AdManager").AddComponent<AdManager>();
        canvas = Eng().GetResources().Instantiate("Prefabs/Canvas");
        camera = Eng().GetResources().Instantiate("Prefabs/MainCamera");
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override
    {
        engine::Log::Unsubscribe(m_logId);
        StoreTest::TearDown();
    }

    PanelBase *Open(PanelName name, ViewArgs args = {})
    {
        PanelMgr::GetInstance().ShowPanel(name, std::move(args));
        Step(1);
        return PanelMgr::GetInstance().GetPanel(name);
    }
    bool IsOpen(PanelName name)
    {
        return PanelMgr::GetInstance().IsOpen(name);
    }
    /// The node `name` in the skin of the open panel `panel`; fails the test when it is missing.
    engine::Node &Part(PanelName panel, const std::string &name)
    {
        PanelBase *open = PanelMgr::GetInstance().GetPanel(panel);
        EXPECT_NE(open, nullptr) << ToString(panel) << " is not open";
        engine::Node *node = open != nullptr ? ComponentEx::SeachTrs<engine::Node>(open->GetNode(), name) : nullptr;
        EXPECT_NE(node, nullptr) << name;
        return node != nullptr ? *node : *canvas;
    }
    std::string TextOf(PanelName panel, const std::string &name)
    {
        auto *text = Part(panel, name).GetComponent<engine::Text>();
        return text != nullptr ? text->GetText() : "<no text>";
    }
    /// A click where the player sees the button, then a frame for what it starts.
    void Click(PanelName panel, const std::string &button)
    {
        engine::Node &node = Part(panel, button);
        ASSERT_TRUE(node.ActiveInHierarchy()) << button << " is hidden";
        testing_support::PointerDriver pointer(Eng());
        pointer.Click(testing_support::PointerDriver::ScreenPointOf(node));
        Step(1);
    }
    /// Two taps on the button within one frame, before a dialog that the first one closed is gone.
    void DoubleTap(PanelName panel, const std::string &button)
    {
        TapInOneFrame(panel, {button, button});
    }
    /// A tap on each of `buttons`, in order, all within one frame.
    void TapInOneFrame(PanelName panel, const std::vector<std::string> &buttons)
    {
        auto &events = Eng().GetService<engine::EventSystem>();
        for (const std::string &button : buttons)
        {
            engine::Node &node = Part(panel, button);
            ASSERT_TRUE(node.ActiveInHierarchy()) << button << " is hidden";
            const engine::Vec2 at = testing_support::PointerDriver::ScreenPointOf(node);
            events.InjectPointerDown(at);
            events.InjectPointerUp(at);
        }
        Step(1);
    }
    void SetConfig(void (*edit)(ConfigInfo &))
    {
        ConfigInfo info = HttpDataManager::GetConfigInfo();
        edit(info);
        HttpDataManager::saveConfig(info);
    }
    bool Logged(const std::string &needle) const
    {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string &line) { return line.find(needle) != std::string::npos; });
    }
    /// The user_add calls that raised the user property `key`.
    int UserAdds(const std::string &key) const
    {
        int count = 0;
        for (const auto &line : Analytics())
        {
            count += line["call"] == "user_add" && line["properties"].contains(key) ? 1 : 0;
        }
        return count;
    }

    engine::Ref<engine::Node> canvas;
    engine::Ref<engine::Node> camera;
    std::vector<std::string> logLines;

  private:
    engine::Log::ListenerId m_logId = 0;
};

} // namespace panels_test
