#pragma once

#include "core/SingletonGetMono.h"
#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/Resources.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

/// Creates and removes nodes from packaged templates, and runs the board's merge queue once per frame.
/// It keeps no spare nodes: every spawn clones, every removal destroys.
class ObjectPool : public SingletonGetMono<ObjectPool>
{
  public:
    /// A new node from the template "Prefabs/" + `name` under `parent`, named as the template;
    /// its `T` component, or null when the template is missing (a packaging fault) or has no `T`.
    template <class T> T *Spawn(std::string_view name, engine::Node *parent)
    {
        engine::Node *node = SpawnNode(name, parent);
        return node != nullptr ? node->GetComponent<T>() : nullptr;
    }
    /// Destroys `node` at the end of the frame and lets go of loaded resources nothing uses.
    void Unspawn(engine::Node &node);
    /// Unspawn for every child of `parent` (the board's spheres).
    void UnspawnChildren(engine::Node &parent);
    /// Destroys `node` at the end of the frame, without the release of resources.
    void DestorySpawn(engine::Node &node);

  protected:
    void Update() override;

  private:
    engine::Node *SpawnNode(std::string_view name, engine::Node *parent);

    // The templates this pool spawns from: held here so the release after every merge does not
    // throw away the sphere template and make the next spawn read it from disk again.
    std::map<std::string, std::shared_ptr<engine::NodeTemplate>, std::less<>> m_templates;
};
