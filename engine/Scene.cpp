/*
 * Looks up nodes by name, path or tag across the top-level nodes. Each look-up takes the roots in
 * order and hands them to Node's own search or walk, so an earlier root wins and tag results
 * follow root order.
 */
#include "engine/Scene.h"

#include "engine/Node.h"

namespace engine
{

// Defined here, where Node is complete: the header only declares it, and destroying the list of
// unique_ptr needs the full type.
Scene::~Scene() = default;

Node *Scene::Find(std::string_view name) const
{
    if (name.find('/') != std::string_view::npos)
    {
        // For "A/B/C" the head is "A", and a root of that name searches for "B/C".
        const std::size_t slash = name.find('/');
        const std::string_view head = name.substr(0, slash);
        for (const auto &root : m_roots)
        {
            if (root->GetName() == head)
            {
                Node *found = root->Find(name.substr(slash + 1));
                // Several roots may share the head's name, so a missing or inactive match moves on
                // to the next root.
                if (found != nullptr && found->ActiveInHierarchy())
                {
                    return found;
                }
            }
        }
        return nullptr;
    }
    for (const auto &root : m_roots)
    {
        Node *found = nullptr;
        root->VisitDepthFirst(false,
                              [&](const Node &n)
                              {
                                  if (n.GetName() == name)
                                  {
                                      found = const_cast<Node *>(&n);
                                      return false;
                                  }
                                  return true;
                              });
        if (found != nullptr)
        {
            return found;
        }
    }
    return nullptr;
}

std::vector<Node *> Scene::FindAllWithTag(std::string_view tag) const
{
    std::vector<Node *> out;
    for (const auto &root : m_roots)
    {
        root->VisitDepthFirst(false,
                              [&](const Node &n)
                              {
                                  if (n.CompareTag(tag))
                                  {
                                      out.push_back(const_cast<Node *>(&n));
                                  }
                                  return true;
                              });
    }
    return out;
}

} // namespace engine
