/*
 * Keeps one process-wide table from name to factory, which Register fills and Create and Has
 * search.
 */
#include "engine/ComponentRegistry.h"

#include "engine/Component.h"

#include <map>

namespace engine
{

namespace
{
// Built on first use, because registrations run in static initialisers of several source files,
// whose relative order is not fixed.
std::map<std::string, ComponentRegistry::Factory, std::less<>> &Factories()
{
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    return factories;
}
} // namespace

bool ComponentRegistry::Register(std::string name, Factory factory)
{
    Factories()[std::move(name)] = std::move(factory);
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name)
{
    auto it = Factories().find(name);
    return it != Factories().end() ? it->second() : nullptr;
}

bool ComponentRegistry::Has(std::string_view name)
{
    return Factories().find(name) != Factories().end();
}

} // namespace engine
