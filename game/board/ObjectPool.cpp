/*
 * Clones nodes from templates, removes them again and gives the merge queue its turn each frame.
 * SpawnNode loads a template on first use and keeps it in m_templates, so later spawns of that
 * name skip the load. Removal through Unspawn also frees unused resources, while DestorySpawn only
 * destroys the node.
 */
#include "board/ObjectPool.h"

#include "board/Config.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <string>
#include <vector>

void ObjectPool::Unspawn(engine::Node &node)
{
    engine::Destroy(node);
    engine::Engine::Get().GetResources().UnloadUnusedAssets();
}

void ObjectPool::UnspawnChildren(engine::Node &parent)
{
    // The pointers are gathered first, so that removing a child cannot shift the indices of a walk
    // still in progress.
    std::vector<engine::Node *> children;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i)
    {
        children.push_back(parent.GetChild(i));
    }
    for (engine::Node *child : children)
    {
        Unspawn(*child);
    }
}

void ObjectPool::DestorySpawn(engine::Node &node)
{
    engine::Destroy(node);
}

void ObjectPool::Update()
{
    Config::Merges().Update();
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
    // Strips each "(Clone)" mark, 7 characters long: "Ball(Clone)" becomes "Ball".
    for (auto pos = nodeName.find("(Clone)"); pos != std::string::npos; pos = nodeName.find("(Clone)"))
    {
        nodeName.erase(pos, 7);
    }
    node.SetName(std::move(nodeName));
    return &node;
}
