#pragma once

#include "engine/Node.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

/// Views by class name: the game registers each panel and scene class at start-up (Game), so the
/// managers create views from the text of a PanelName or SceneType and adding a view touches no
/// manager code.
template <class Base> class ViewRegistry
{
  public:
    /// Adds a view component of the registered class to `node` and returns it.
    using Factory = std::function<Base &(engine::Node &node)>;

    /// A second class under one name replaces the first.
    static bool Register(std::string name, Factory factory)
    {
        Table()[std::move(name)] = std::move(factory);
        return true;
    }
    static bool Has(std::string_view name)
    {
        return Table().find(name) != Table().end();
    }
    /// The new view on `node`, or null when no class has that name.
    static Base *Create(std::string_view name, engine::Node &node)
    {
        const auto it = Table().find(name);
        if (it == Table().end())
        {
            return nullptr;
        }
        const Factory factory = it->second;
        return &factory(node);
    }

    /// Puts another class under `name` for as long as it lives, then restores what was there (tests
    /// stand their own views in for the game's).
    class Scoped
    {
      public:
        Scoped(std::string name, Factory factory) : m_name(std::move(name))
        {
            const auto it = Table().find(m_name);
            if (it != Table().end())
            {
                m_previous = it->second;
            }
            Table()[m_name] = std::move(factory);
        }
        Scoped(const Scoped &) = delete;
        Scoped &operator=(const Scoped &) = delete;
        ~Scoped()
        {
            if (m_previous)
            {
                Table()[m_name] = std::move(*m_previous);
            }
            else
            {
                Table().erase(m_name);
            }
        }

      private:
        std::string m_name;
        std::optional<Factory> m_previous;
    };

    template <class T> static Factory FactoryOf()
    {
        return [](engine::Node &node) -> Base & { return node.AddComponent<T>(); };
    }

  private:
    // Built on first use. It is not reset between games: it holds the program's classes, not state.
    static std::map<std::string, Factory, std::less<>> &Table()
    {
        static std::map<std::string, Factory, std::less<>> table;
        return table;
    }
};
