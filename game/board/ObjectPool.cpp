#include "board/ObjectPool.h"

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticReset.h"

#include <algorithm>
#include <string>

ENGINE_REGISTER_COMPONENT(ObjectPool, "ObjectPool")

std::deque<MergeEvent> ObjectPool::MergeEvents;
bool ObjectPool::Cando = true;

namespace
{

[[maybe_unused]] const bool s_reset = engine::StaticReset::Register(
    []
    {
        ObjectPool::MergeEvents.clear();
        ObjectPool::Cando = true;
    });

void RemoveKey(const std::string &key)
{
    auto &keys = Config::mList;
    if (auto it = std::find(keys.begin(), keys.end(), key); it != keys.end())
    {
        keys.erase(it);
    }
}

} // namespace

void ObjectPool::Unspawn(engine::Node &node)
{
    engine::Destroy(node);
    engine::Engine::Get().GetResources().UnloadUnusedAssets();
}

void ObjectPool::DestorySpawn(engine::Node &node)
{
    engine::Destroy(node);
}

void ObjectPool::Update()
{
    if (MergeEvents.empty() || !Cando)
    {
        return;
    }
    const MergeEvent event = MergeEvents.front();
    MergeEvents.pop_front();
    ClassSphere *aa = event.AA();
    ClassSphere *bb = event.BB();
    if (aa != nullptr && bb != nullptr)
    {
        aa->RefreshSphere(*bb);
    }
    RemoveKey(std::to_string(event.AAId()) + "_" + std::to_string(event.BBId()));
    RemoveKey(std::to_string(event.BBId()) + "_" + std::to_string(event.AAId()));
}

engine::Node *ObjectPool::SpawnNode(std::string_view name, engine::Node *parent)
{
    auto it = m_templates.find(name);
    if (it == m_templates.end())
    {
        const std::string path = "Prefabs/" + std::string(name);
        auto prefab = engine::Engine::Get().GetResources().Load<engine::NodeTemplate>(path);
        if (!prefab)
        {
            engine::Log::Error("ObjectPool: missing template " + path);
            return nullptr;
        }
        it = m_templates.emplace(std::string(name), std::move(prefab)).first;
    }
    engine::Node &node = it->second->Instantiate(parent);
    std::string nodeName = node.GetName();
    for (auto pos = nodeName.find("(Clone)"); pos != std::string::npos; pos = nodeName.find("(Clone)"))
    {
        nodeName.erase(pos, 7);
    }
    node.SetName(std::move(nodeName));
    return &node;
}
