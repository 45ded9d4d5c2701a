/*
 * Works out a canvas's sorting from its nearest enabled ancestor canvas, a lookup shared by the
 * root test and the effective order.
 */
#include "engine/ui/Canvas.h"

#include "engine/Node.h"
#include "engine/TemplateReader.h"

namespace engine
{

namespace
{
const Canvas *ParentCanvas(const Canvas &canvas)
{
    // The walk starts at the parent node, so a canvas never finds itself.
    for (const Node *n = canvas.GetNode().GetParent(); n != nullptr; n = n->GetParent())
    {
        if (const auto *c = n->GetComponent<Canvas>(); c != nullptr && c->IsEnabled())
        {
            return c;
        }
    }
    return nullptr;
}
} // namespace

bool Canvas::IsRootCanvas() const
{
    return ParentCanvas(*this) == nullptr;
}

int Canvas::GetEffectiveSortingOrder() const
{
    const Canvas *parent = ParentCanvas(*this);
    if (parent == nullptr || m_overrideSorting)
    {
        return m_sortingOrder;
    }
    // Recurses up to a canvas that overrides sorting or is a root.
    return parent->GetEffectiveSortingOrder();
}

void Canvas::Deserialize(TemplateReader &reader)
{
    reader.Read("sortingOrder", m_sortingOrder);
    reader.Read("overrideSorting", m_overrideSorting);
}

} // namespace engine
