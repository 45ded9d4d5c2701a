/*
 * Finds or creates the one resource manager and turns templates into nodes. If the slot reads
 * empty, GetInstance builds a new node and component, whose cache starts empty. CreateGameObject
 * gets its template through Load, so caching saves the loading but each call still makes a new
 * clone.
 */
#include "core/ResourceMgr.h"

#include "engine/Log.h"
#include "engine/NodeTemplate.h"
#include "engine/StaticReset.h"

engine::Ref<ResourceMgr> &ResourceMgr::Slot()
{
    static engine::Ref<ResourceMgr> instance;
    static const bool registered = engine::StaticReset::Register([] { instance.Reset(); });
    (void)registered;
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
    hashtable.clear();
}

void ResourceMgr::WarnMissing(const std::string &path)
{
    engine::Log::Warning("Resources中找不到资源：" + path);
}

engine::Node *ResourceMgr::CreateGameObject(const std::string &path, bool cache)
{
    auto prefab = Load<engine::NodeTemplate>(path, cache);
    // A failed fresh load has already warned in Load; an absence or a different type answered from
    // the cache is reported only here.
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
