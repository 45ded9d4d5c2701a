/*
 * Keeps the press and hover state of a widget and shows part of it as a colour multiplied into the
 * target image. Pointer events and enable or disable calls update the flags, and RefreshTint then
 * derives the colour from them; hovering is recorded but does not affect the tint. The image's own
 * colour is kept apart from the tinted one, so repeated refreshes do not darken it further.
 */
#include "engine/ui/Selectable.h"

#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace engine
{

namespace
{
Color Multiply(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

void Selectable::SetInteractable(bool interactable)
{
    m_interactable = interactable;
    if (!interactable)
    {
        // A press does not survive being switched off, so the pressed tint cannot return when
        // interaction is switched on again.
        m_pressed = false;
    }
    RefreshTint();
}

bool Selectable::IsInteractable() const
{
    if (!m_interactable)
    {
        return false;
    }
    // The walk starts at this node and goes up to the root; one enabled group that blocks
    // interaction is enough, while disabled groups are ignored.
    for (const Node *n = &GetNode(); n != nullptr; n = n->GetParent())
    {
        for (const CanvasGroup *group : n->GetComponents<CanvasGroup>())
        {
            if (group->IsEnabled() && !group->IsInteractable())
            {
                return false;
            }
        }
    }
    return true;
}

Image *Selectable::GetTargetGraphic() const
{
    return m_targetGraphic.Get();
}

void Selectable::SetTargetGraphic(Image *image)
{
    // The old image gets its untinted colour back before it is let go; otherwise it would keep the
    // last tint.
    if (Image *old = m_targetGraphic.Get(); old != nullptr && m_tinting)
    {
        old->SetColor(m_baseColor);
    }
    m_targetGraphic = image;
    // Makes RefreshTint take the new image's current colour as its base instead of reusing the old
    // image's.
    m_tinting = false;
    RefreshTint();
}

void Selectable::Select()
{
    if (IsInteractable())
    {
        EventSystem::Get().SetSelectedNode(&GetNode());
    }
}

void Selectable::Deserialize(TemplateReader &reader)
{
    reader.Read("interactable", m_interactable);
    reader.ReadRef("targetGraphic", m_targetGraphic);
}

void Selectable::Awake()
{
    if (!m_targetGraphic)
    {
        m_targetGraphic = GetNode().GetComponent<Image>();
    }
    // Input reaches widgets only through the event system, so a widget makes sure there is one.
    EventSystem::Get();
}

void Selectable::OnEnable()
{
    RefreshTint();
}

void Selectable::OnDisable()
{
    m_pressed = false;
    m_hovered = false;
    RefreshTint();
}

void Selectable::OnPointerDown(PointerEventData &data)
{
    if (data.button != PointerButton::Left || !IsInteractable())
    {
        return;
    }
    m_pressed = true;
    Select();
    RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData &data)
{
    if (data.button != PointerButton::Left)
    {
        return;
    }
    // Cleared without asking IsInteractable, so a widget blocked in mid-press still lets go.
    m_pressed = false;
    RefreshTint();
}

void Selectable::OnPointerEnter(PointerEventData & /*data*/)
{
    m_hovered = true;
}

void Selectable::OnPointerExit(PointerEventData & /*data*/)
{
    m_hovered = false;
}

void Selectable::OnSelect(PointerEventData & /*data*/)
{
}

void Selectable::OnDeselect(PointerEventData & /*data*/)
{
}

void Selectable::RefreshTint()
{
    Image *image = m_targetGraphic.Get();
    if (image == nullptr)
    {
        return;
    }
    // Someone else set the colour since we tinted it: that is the new untinted colour.
    if (!m_tinting || !(image->GetColor() == m_appliedColor))
    {
        m_baseColor = image->GetColor();
    }
    Color tint = kNormalTint;
    if (!IsInteractable())
    {
        tint = kDisabledTint;
    }
    else if (m_pressed && IsActiveAndEnabled())
    {
        tint = kPressedTint;
    }
    // Starts from the base colour each time: a base alpha of 0.8 gives 0.4 when disabled, however
    // often this runs.
    m_appliedColor = Multiply(m_baseColor, tint);
    m_tinting = true;
    image->SetColor(m_appliedColor);
}

} // namespace engine
