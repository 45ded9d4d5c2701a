#pragma once

#include "engine/Math.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine
{

class Node;

/// The top-level nodes of the running game and scene-wide look-ups.
class Scene
{
  public:
    Scene() = default;
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;
    ~Scene();

    /// The first active node named `name`, depth first over the top-level nodes in order; a name with
    /// "/" is a path from a top-level node. Inactive nodes are never found.
    Node *Find(std::string_view name) const;
    /// Every active node with `tag`, depth first.
    std::vector<Node *> FindAllWithTag(std::string_view tag) const;
    std::size_t RootCount() const
    {
        return m_roots.size();
    }
    Node *GetRoot(std::size_t index) const
    {
        return index < m_roots.size() ? m_roots[index].get() : nullptr;
    }
    /// World gravity in world units per second squared (the physics reads it).
    Vec2 GetGravity() const
    {
        return m_gravity;
    }
    void SetGravity(Vec2 gravity)
    {
        m_gravity = gravity;
    }

  private:
    friend class Node;
    friend class Engine;
    friend class TemplateInstantiator;

    std::vector<std::unique_ptr<Node>> m_roots;
    Vec2 m_gravity{0.0f, -9.81f};
};

} // namespace engine
