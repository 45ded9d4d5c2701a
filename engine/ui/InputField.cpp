/*
 * Edits one line of UTF-8 text, counting characters rather than bytes. Selection or a left click
 * gives focus, and only then are typed text and keys taken. Edits go through Set, which applies
 * the character limit, refreshes the label and placeholder, and raises onValueChanged when asked.
 * Return, deselection and disabling all end in DeactivateInputField, which raises onEndEdit.
 * Deserialize writes the fields directly, and Awake then brings the label up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/Node.h"
#include "engine/TemplateReader.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Text.h"

#include <SDL.h>

namespace engine
{

namespace
{
// In UTF-8, the bytes after the first of a multi-byte character have the form 10xxxxxx.
bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

std::size_t CountCharacters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
    {
        count += IsContinuationByte(c) ? 0 : 1;
    }
    return count;
}

/// The first `limit` characters of `text` (all of it when `limit` is 0).
std::string Truncate(std::string text, int limit)
{
    if (limit <= 0)
    {
        return text;
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Cuts only where a character starts, so none is split: with limit 2, "aéb" (four bytes)
        // is cut at byte 3, leaving "aé".
        if (!IsContinuationByte(text[i]) && characters++ == static_cast<std::size_t>(limit))
        {
            text.resize(i);
            break;
        }
    }
    return text;
}

void SetPlatformTextInput(bool on)
{
    // Only with a window: phones show their keyboard for it; headless there is nothing to switch.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    {
        on ? SDL_StartTextInput() : SDL_StopTextInput();
    }
}
} // namespace

void InputField::SetCharacterLimit(int limit)
{
    m_characterLimit = limit < 0 ? 0 : limit;
    // Passes the current text through Set again, so a tighter limit cuts it at once; if nothing is
    // cut, no signal is raised.
    Set(m_text, true);
}

void InputField::SetTextComponent(Text *text)
{
    m_textComponent = text;
    UpdateLabel();
}

void InputField::SetPlaceholder(Node *placeholder)
{
    m_placeholder = placeholder;
    UpdateLabel();
}

void InputField::Set(std::string text, bool notify)
{
    text = Truncate(std::move(text), m_characterLimit);
    if (text == m_text)
    {
        return;
    }
    m_text = std::move(text);
    // The label is refreshed before the signal, so listeners find it already showing the new text.
    UpdateLabel();
    if (notify)
    {
        onValueChanged.Raise(m_text);
    }
}

void InputField::ActivateInputField()
{
    // A press may arrive both as a selection and as a click; the focus check makes the second call
    // harmless.
    if (m_focused || !IsActiveAndEnabled() || !IsInteractable())
    {
        return;
    }
    m_focused = true;
    SetPlatformTextInput(true);
}

void InputField::DeactivateInputField()
{
    if (!m_focused)
    {
        return;
    }
    // Focus is cleared before the signal, so a listener that ends the edit again returns early and
    // onEndEdit is not raised twice.
    m_focused = false;
    SetPlatformTextInput(false);
    onEndEdit.Raise(m_text);
}

void InputField::OnPointerClick(PointerEventData &data)
{
    if (data.button == PointerButton::Left)
    {
        ActivateInputField();
    }
}

void InputField::OnSelect(PointerEventData &data)
{
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(PointerEventData &data)
{
    Selectable::OnDeselect(data);
    DeactivateInputField();
}

void InputField::OnTextInput(std::string_view text)
{
    if (!m_focused)
    {
        return;
    }
    // One line of text: control characters (line breaks, tabs) are not taken.
    std::string accepted;
    accepted.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, which keeps multi-byte characters whole.
        if (byte >= 0x20 && byte != 0x7F)
        {
            accepted.push_back(c);
        }
    }
    if (m_characterLimit > 0)
    {
        const auto limit = static_cast<std::size_t>(m_characterLimit);
        const std::size_t have = CountCharacters(m_text);
        // A full field must return here: a remaining room of 0 passed to Truncate would mean no
        // limit. With limit 10 and 8 characters present, 2 more are taken.
        if (have >= limit)
        {
            return;
        }
        accepted = Truncate(std::move(accepted), static_cast<int>(limit - have));
    }
    if (!accepted.empty())
    {
        SetText(m_text + accepted);
    }
}

void InputField::OnKeyInput(InputKey key)
{
    if (!m_focused)
    {
        return;
    }
    switch (key)
    {
    case InputKey::Backspace:
        if (!m_text.empty())
        {
            std::string text = m_text;
            // Steps back over continuation bytes to the start of the last character, so one
            // backspace removes "é" as a whole.
            std::size_t end = text.size() - 1;
            while (end > 0 && IsContinuationByte(text[end]))
            {
                --end;
            }
            text.resize(end);
            SetText(std::move(text));
        }
        break;
    case InputKey::Return:
        DeactivateInputField();
        break;
    }
}

void InputField::Deserialize(TemplateReader &reader)
{
    Selectable::Deserialize(reader);
    // Loading bypasses Set, so it raises no onValueChanged.
    reader.Read("text", m_text);
    reader.Read("characterLimit", m_characterLimit);
    m_characterLimit = m_characterLimit < 0 ? 0 : m_characterLimit;
    m_text = Truncate(std::move(m_text), m_characterLimit);
    reader.ReadRef("textComponent", m_textComponent);
    reader.ReadRef("placeholder", m_placeholder);
}

void InputField::Awake()
{
    Selectable::Awake();
    UpdateLabel();
}

void InputField::OnDisable()
{
    // Disabling a focused field ends its edit, so onEndEdit is raised and platform text input is
    // switched off.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::UpdateLabel()
{
    if (Text *label = m_textComponent.Get())
    {
        label->SetText(m_text);
    }
    if (Node *placeholder = m_placeholder.Get())
    {
        placeholder->SetActive(m_text.empty());
    }
}

} // namespace engine
