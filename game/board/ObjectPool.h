#pragma once

#include "board/BoardSingleton.h"
#include "board/MergeEvent.h"
#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/Resources.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

/// Hands queued merges back to their survivors one at a time, and creates and removes nodes
/// from packaged templates. It keeps no spare nodes: every spawn clones, every removal destroys.
class ObjectPool : public BoardSingleton<ObjectPool>
{
  public:
    /// Merges waiting to be carried out, oldest first.
    static std::deque<MergeEvent> MergeEvents;
    /// The merge gate: a queued merge is handed out only while it is open.
    static bool Cando;

    /// A new node from the template "Prefabs/" + `name` under `parent`, named as the template;
    /// its `T` component, or null when the template is missing (a packaging fault) or has no `T`.
    template <class T> T *Spawn(std::string_view name, engine::Node *parent)
    {
        engine::Node *node = SpawnNode(name, parent);
        return node != nullptr ? node->GetComponent<T>() : nullptr;
    }
    /// Destroys `node` at the end of the frame and lets go of loaded resources nothing uses.
    void Unspawn(engine::Node &node);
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
