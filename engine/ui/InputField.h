#pragma once

#include "engine/Ref.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace engine
{

class Text;

/// A single line of text entry. Pressing it gives it focus; while focused it takes typed text and
/// backspace, and Return or losing the selection ends the edit. Its text shows in the text
/// component, and the placeholder node shows while the text is empty.
///
/// In a template: "text", "textComponent" and "placeholder" (node paths), "characterLimit", "interactable".
class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler
{
  public:
    /// Raised with the new text whenever typing or SetText changes it.
    Signal<void(const std::string &), InputField> onValueChanged;
    /// Raised with the text when an edit ends.
    Signal<void(const std::string &), InputField> onEndEdit;

    const std::string &GetText() const
    {
        return m_text;
    }
    /// Cut to the character limit.
    void SetText(std::string text)
    {
        Set(std::move(text), true);
    }
    void SetTextWithoutNotify(std::string text)
    {
        Set(std::move(text), false);
    }
    /// Characters (not bytes) allowed; 0 means any number.
    int GetCharacterLimit() const
    {
        return m_characterLimit;
    }
    void SetCharacterLimit(int limit);
    Text *GetTextComponent() const
    {
        return m_textComponent.Get();
    }
    void SetTextComponent(Text *text);
    Node *GetPlaceholder() const
    {
        return m_placeholder.Get();
    }
    void SetPlaceholder(Node *placeholder);

    bool IsFocused() const
    {
        return m_focused;
    }
    void ActivateInputField();
    /// Ends the edit: raises onEndEdit if the field was focused.
    void DeactivateInputField();

    void Deserialize(TemplateReader &reader) override;
    void OnPointerClick(PointerEventData &data) override;
    void OnSelect(PointerEventData &data) override;
    void OnDeselect(PointerEventData &data) override;
    void OnTextInput(std::string_view text) override;
    void OnKeyInput(InputKey key) override;

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    void Set(std::string text, bool notify);
    void UpdateLabel();

    std::string m_text;
    int m_characterLimit = 0;
    Ref<Text> m_textComponent;
    Ref<Node> m_placeholder;
    bool m_focused = false;
};

} // namespace engine
