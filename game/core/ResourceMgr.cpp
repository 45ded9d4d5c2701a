/*
 * Creates the shared loader component on demand and clones node templates that it loads by path.
 */
#include "core/ResourceMgr.h"

#include "engine/Log.h"
#include "engine/NodeTemplate.h"

engine::Ref<ResourceMgr> &ResourceMgr::Slot()
{
    // No reset: the handle answers absent once the engine that held the component is gone.
    static engine::Ref<ResourceMgr> instance;
    return instance;
}

ResourceMgr &ResourceMgr::GetInstance()
{
    engine::Ref<ResourceMgr> &instance = Slot();
    if (!instance)
    {
        engine::Node &node = engine::Node::Create("_ResourceMgr");
        instance = engine::Ref<ResourceMgr>(node.AddComponent<ResourceMgr>());
    }
    return *instance;
}

void ResourceMgr::OnDestroy()
{
    // Drops only the cache's share of each asset; those held elsewhere live on.
    hashtable.clear();
}

void ResourceMgr::WarnMissing(const std::string &path)
{
    engine::Log::Warning("Resources中找不到资源：" + path);
}

engine::Node *ResourceMgr::CreateGameObject(const std::string &path, bool cache)
{
    // The flag caches the template, not the clone: each successful call instantiates a new node. A
    // path cached as absent returns null again without another lookup in the resources.
    auto prefab = Load<engine::NodeTemplate>(path, cache);
    if (!prefab)
    {
        engine::Log::Warning("从Resource创建对象失败：" + path);
        return nullptr;
    }
    return &prefab->Instantiate();
}

engine::Node *ResourceMgr::CreateTransform(const std::string &path, bool cache)
{
    return CreateGameObject(path, cache);
}
