#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "ui/SceneType.h"
#include "ui/SwitchRecorder.h"
#include "ui/ViewArgs.h"

#include <map>
#include <memory>
#include <vector>

class SceneBase;

/// Shows one full-screen scene at a time in the scene layer, hiding (and destroying) the one left,
/// and keeps a history of switches that can be stepped back through. The main scene is the root
/// of the history.
class SceneMgr
{
  public:
    static constexpr SceneType mainSceneType = SceneType::Scene_Main;

    static SceneMgr &GetInstance();
    static bool hasInstance();
    /// Destroys the instance: part of the game's teardown (Game).
    static void Release();

    /// Raised after every switch with the new scene's type.
    engine::Signal<void(SceneType), SceneMgr> OnSwitchingSceneHandler;

    void SwitchingScene(SceneType sceneType, ViewArgs sceneArgs = {});
    /// Back to the scene before the current one, with the arguments it was shown with.
    void SwitchingToPrevScene();
    void ShowScene(SceneType sceneType, const ViewArgs &sceneArgs);
    void HideCurrentScene();
    /// Drops the subscribers, the history and the scenes; the manager is not used afterwards.
    void Destroy();

    /// The scene shown last; null before the first switch, after a switch to None, or once destroyed.
    SceneBase *current() const
    {
        return m_current.Get();
    }
    const std::vector<SwitchRecorder> &switchRecoders() const
    {
        return m_switchRecoders;
    }
    /// The live scene registered under `type`, or null.
    SceneBase *GetScene(SceneType type) const;

  private:
    std::map<SceneType, engine::Ref<SceneBase>> m_scenes;
    engine::Ref<SceneBase> m_current;
    std::vector<SwitchRecorder> m_switchRecoders;
};
