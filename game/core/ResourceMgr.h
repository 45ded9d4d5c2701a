#pragma once

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Resources.h"

#include <memory>
#include <string>
#include <unordered_map>

/// Loads packaged resources by path, optionally keeping them (or their absence) in a cache that lives
/// as long as the "_ResourceMgr" node.
class ResourceMgr : public engine::Component
{
  public:
    static ResourceMgr &GetInstance();

    /// The asset of type `T` at `path`, or null. A cached path answers from the cache only: null when
    /// it was cached as absent or as another type.
    template <class T> std::shared_ptr<T> Load(const std::string &path, bool cache)
    {
        if (auto it = hashtable.find(path); it != hashtable.end())
        {
            return std::dynamic_pointer_cast<T>(it->second);
        }
        std::shared_ptr<T> asset = engine::Resources::Get().Load<T>(path);
        if (!asset)
        {
            WarnMissing(path);
        }
        if (cache)
        {
            hashtable[path] = asset;
        }
        return asset;
    }

    /// A clone of the template at `path` as a new top-level node, or null (with a warning).
    engine::Node *CreateGameObject(const std::string &path, bool cache);
    /// The same; the engine keeps placement on the node, so the clone's node is its placement handle.
    engine::Node *CreateTransform(const std::string &path, bool cache);

    std::unordered_map<std::string, std::shared_ptr<engine::Asset>> hashtable;

  protected:
    void OnDestroy() override;

  private:
    static void WarnMissing(const std::string &path);
    static engine::Ref<ResourceMgr> &Slot();
};
