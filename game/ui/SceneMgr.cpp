/*
 * Switches between full-screen scenes and keeps the history that going back relies on. A switch
 * records the target, hides the current scene, then shows the target, reusing a registered scene
 * or creating one. Hiding destroys a scene unless its cache flag is set, so m_scenes holds the
 * shown scene and the kept ones.
 */
#include "ui/SceneMgr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "ui/LayerMgr.h"
#include "ui/SceneBase.h"

#include <string>

namespace
{
std::unique_ptr<SceneMgr> s_instance;
}

SceneMgr &SceneMgr::GetInstance()
{
    if (!s_instance)
    {
        s_instance = std::make_unique<SceneMgr>();
    }
    return *s_instance;
}

bool SceneMgr::hasInstance()
{
    return s_instance != nullptr;
}

void SceneMgr::Release()
{
    s_instance.reset();
}

SceneBase *SceneMgr::GetScene(SceneType type) const
{
    const auto it = m_scenes.find(type);
    return it != m_scenes.end() ? it->second.Get() : nullptr;
}

void SceneMgr::SwitchingScene(SceneType sceneType, ViewArgs sceneArgs)
{
    if (SceneBase *shown = current(); shown != nullptr && shown->type() == sceneType)
    {
        engine::Log::Warning("试图切换场景至当前场景：" + std::string(ToString(sceneType)));
        return;
    }
    // Going to the main scene restarts the history, so nothing before it can be returned to.
    if (sceneType == mainSceneType)
    {
        m_switchRecoders.clear();
    }
    m_switchRecoders.push_back({sceneType, sceneArgs});
    // Must come before ShowScene, which overwrites m_current and would leave the old scene on
    // screen.
    HideCurrentScene();
    ShowScene(sceneType, sceneArgs);
    OnSwitchingSceneHandler.Raise(sceneType);
}

void SceneMgr::SwitchingToPrevScene()
{
    if (m_switchRecoders.size() < 2)
    {
        engine::Log::Warning("切换至上一个场景时，没有上一个场景记录！请检查逻辑!");
        return;
    }
    SwitchRecorder previous = m_switchRecoders[m_switchRecoders.size() - 2];
    // Removes the target's record too, because SwitchingScene adds it again: from A, B, C the list
    // shrinks to A and ends as A, B.
    m_switchRecoders.resize(m_switchRecoders.size() - 2);
    SwitchingScene(previous.sceneType, std::move(previous.sceneArgs));
}

void SceneMgr::ShowScene(SceneType sceneType, const ViewArgs &sceneArgs)
{
    if (SceneBase *kept = GetScene(sceneType))
    {
        // Each hook may destroy the scene, so the reference is tested again before the next step.
        // New arguments arrive while a kept scene is still inactive.
        const engine::Ref<SceneBase> scene(kept);
        m_current = scene;
        scene->OnShowing();
        if (scene)
        {
            scene->OnResetArgs(sceneArgs);
        }
        if (scene)
        {
            scene->GetNode().SetActive(true);
            scene->OnShowed();
        }
        return;
    }
    // Switching to None just leaves no current scene.
    if (sceneType == SceneType::None)
    {
        m_current.Reset();
        return;
    }
    const std::string name(ToString(sceneType));
    engine::Node &node = engine::Node::CreateUi(name);
    SceneBase *created = SceneRegistry::Create(name, node);
    if (created == nullptr)
    {
        engine::Log::Error("SceneMgr: no scene class named " + name);
        engine::Destroy(node);
        m_current.Reset();
        return;
    }
    const engine::Ref<SceneBase> scene(created);
    m_current = scene;
    scene->OnInit(sceneArgs);
    if (!scene)
    {
        return;
    }
    m_scenes[scene->type()] = scene;
    scene->OnShowing();
    if (!scene)
    {
        return;
    }
    LayerMgr::GetInstance().SetLayer(scene->GetNode(), LayerType::Scene);
    scene->GetNode().SetLocalPosition({0.0f, 0.0f, 0.0f});
    scene->GetNode().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    scene->GetNode().SetLocalScale({1.0f, 1.0f, 1.0f});
    scene->OnShowed();
}

void SceneMgr::HideCurrentScene()
{
    SceneBase *shown = current();
    if (shown == nullptr)
    {
        return;
    }
    const engine::Ref<SceneBase> scene(shown);
    scene->OnHiding();
    if (scene)
    {
        scene->OnHided();
    }
    if (!scene || scene->cache)
    {
        return;
    }
    // Unregistered before the destruction, since the node can outlive this call and GetScene would
    // otherwise hand out a scene on its way out.
    std::erase_if(m_scenes, [&](const auto &entry) { return entry.second == scene || !entry.second; });
    engine::Destroy(scene->GetNode());
}

// Forgets listeners, history and registrations; the scene nodes themselves are not destroyed here.
void SceneMgr::Destroy()
{
    OnSwitchingSceneHandler.DisconnectAll();
    m_switchRecoders.clear();
    m_scenes.clear();
}
