#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class Component;

/// Component types by the name that templates use for them. The engine registers its own when it
/// starts (EngineComponents), the game its own (Game); a component that only an executable defines
/// (a test's) may join with ENGINE_REGISTER_COMPONENT in its source file.
class ComponentRegistry
{
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    /// Returns true so that it can initialise a static; a second type under one name replaces the first.
    static bool Register(std::string name, Factory factory);
    /// A new component of the named type, or null when no type has that name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
};

} // namespace engine

#define ENGINE_REGISTRY_CONCAT_(a, b) a##b
#define ENGINE_REGISTRY_CONCAT(a, b) ENGINE_REGISTRY_CONCAT_(a, b)
/// Makes `Type` available to templates under `name`.
#define ENGINE_REGISTER_COMPONENT(Type, name)                                                                          \
    namespace                                                                                                          \
    {                                                                                                                  \
    [[maybe_unused]] const bool ENGINE_REGISTRY_CONCAT(s_registered_, __LINE__) =                                      \
        ::engine::ComponentRegistry::Register(name, [] { return ::engine::Component::Make<Type>(); });                 \
    }
