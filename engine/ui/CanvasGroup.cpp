/*
 * Loads the group's settings from a template, passing alpha through its setter so that it stays
 * within 0..1.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/TemplateReader.h"

namespace engine
{

void CanvasGroup::Deserialize(TemplateReader &reader)
{
    float alpha = m_alpha;
    reader.Read("alpha", alpha);
    SetAlpha(alpha);
    reader.Read("interactable", m_interactable);
    reader.Read("blocksRaycasts", m_blocksRaycasts);
}

} // namespace engine
