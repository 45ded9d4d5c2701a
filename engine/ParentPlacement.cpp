/*
 * Records a parent's chain of links, nearest first, so child positions can be converted without
 * walking the tree again.
 */
#include "engine/ParentPlacement.h"

#include "engine/Node.h"

namespace engine
{

void ParentPlacement::Take(const Node *parent)
{
    m_parent = parent;
    m_taken = true;
    // Clearing keeps the capacity, so repeated takes seldom allocate.
    m_links.clear();
    for (const Node *n = parent; n != nullptr; n = n->GetParent())
    {
        m_links.push_back(n->OwnLink());
    }
    m_parentHasRect = parent != nullptr && parent->HasRect();
    m_parentSize = m_parentHasRect ? parent->GetRectSize() : Vec2{};
    m_parentPivot = m_parentHasRect ? parent->GetRect().pivot : Vec2{};
    m_worldZ = parent != nullptr ? parent->GetPosition().z : 0.0f;
}

} // namespace engine
