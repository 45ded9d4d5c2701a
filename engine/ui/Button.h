#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

#include <string>
#include <vector>

namespace engine
{

/// A clickable widget: a left click raises `onClick` while the button is interactable.
///
/// In a template: "interactable", "targetGraphic" (node path), and "onClick": [{"target": node path,
/// "operation": name}], operations exposed by the target's components and called before the
/// callbacks added in code.
class Button : public Selectable, public IPointerClickHandler
{
  public:
    /// The standard click event.
    Signal<void(), Button> onClick;

    /// Raises the click as a left click would (when interactable).
    void Press();

    void Deserialize(TemplateReader &reader) override;
    void OnPointerClick(PointerEventData &data) override;

  private:
    struct OperationCall
    {
        Ref<Node> target;
        std::string operation;
    };

    std::vector<OperationCall> m_operationCalls;
};

} // namespace engine
