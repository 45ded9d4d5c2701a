/*
 * Sets an effect's own order only when the template gives one, as the setter also marks it
 * present.
 */
#include "engine/ui/EffectRenderer.h"

#include "engine/TemplateReader.h"

namespace engine
{

void EffectRenderer::ReadSortingOrder(TemplateReader &reader)
{
    if (reader.Has("sortingOrder"))
    {
        int order = m_sortingOrder;
        reader.Read("sortingOrder", order);
        SetSortingOrder(order);
    }
}

} // namespace engine
