/*
 * Turns a left click, or a direct Press, into calls of the operations named in the template, and
 * then into the onClick signal. Deserialize builds the list of calls, and Press works through a
 * copy of it, offering each operation to the components of its target node. Operations set in the
 * template therefore run before callbacks added in code.
 */
#include "engine/ui/Button.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/TemplateReader.h"

namespace engine
{

void Button::Press()
{
    if (!IsActiveAndEnabled() || !IsInteractable())
    {
        return;
    }
    // A call may destroy this button (or the whole scene); only handles and copies are used after one.
    const Ref<Button> self(this);
    const std::vector<OperationCall> calls = m_operationCalls;
    for (const OperationCall &call : calls)
    {
        Node *target = call.target.Get();
        if (target == nullptr)
        {
            continue;
        }
        // Handles are gathered before the first call, because an operation may add, remove or
        // destroy components while the loop below runs.
        std::vector<Ref<Component>> components;
        for (std::size_t i = 0; i < target->ComponentCount(); ++i)
        {
            components.emplace_back(target->GetComponentAt(i));
        }
        bool called = false;
        for (const Ref<Component> &component : components)
        {
            // The loop goes on after a success, so two components that share an operation name
            // both run it.
            if (Component *c = component.Get(); c != nullptr && c->CallOperation(call.operation))
            {
                called = true;
            }
        }
        if (!called)
        {
            Log::Warning("button: no component of \"" + call.target->GetName() + "\" has the operation \"" +
                         call.operation + "\"");
        }
    }
    // The signal is a member of the button, so it is raised only if the button outlived the calls.
    if (self)
    {
        onClick.Raise();
    }
}

void Button::OnPointerClick(PointerEventData &data)
{
    if (data.button == PointerButton::Left)
    {
        Press();
    }
}

void Button::Deserialize(TemplateReader &reader)
{
    Selectable::Deserialize(reader);
    if (!reader.Has("onClick"))
    {
        return;
    }
    const auto &calls = reader.Json()["onClick"];
    if (!calls.is_array())
    {
        Log::Warning("template " + reader.TemplatePath() + ": \"onClick\" should be a list");
        return;
    }
    // Usable entries are collected first so that the final count is known: three entries, one
    // without an operation, give a list of two.
    std::vector<const nlohmann::json *> entries;
    for (const auto &entry : calls)
    {
        if (entry.is_object() && entry.contains("operation") && entry["operation"].is_string())
        {
            entries.push_back(&entry);
        }
        else
        {
            Log::Warning("template " + reader.TemplatePath() + ": an \"onClick\" entry needs an \"operation\"");
        }
    }
    // References are filled in later through the fields' addresses, so the list takes its final size first.
    m_operationCalls.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        OperationCall &call = m_operationCalls[i];
        call.operation = (*entries[i])["operation"].get<std::string>();
        // Set before the reference is read, so that an entry starts out aimed at the button's own
        // node.
        call.target = &reader.GetNode();
        TemplateReader entryReader = reader.Nested(*entries[i]);
        entryReader.ReadRef("target", call.target);
    }
}

} // namespace engine
