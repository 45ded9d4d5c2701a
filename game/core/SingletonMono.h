#pragma once

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/StaticReset.h"

#include <string>

/// The shared root that every SingletonMono type puts its component on.
class MonoSingletonRoot
{
  public:
    static constexpr const char *kName = "MonoSingletionRoot";

    /// The root node: an active node of that name found in the scene, else a new one that survives
    /// scene changes.
    static engine::Node &Get()
    {
        engine::Ref<engine::Node> &root = Slot();
        if (!root)
        {
            engine::Node *found = engine::Engine::Get().GetScene().Find(kName);
            if (found == nullptr)
            {
                found = &engine::Node::Create(kName);
                found->SetDontDestroyOnLoad();
            }
            root = engine::Ref<engine::Node>(found);
        }
        return *root;
    }

  private:
    static engine::Ref<engine::Node> &Slot()
    {
        static engine::Ref<engine::Node> root;
        static const bool registered = engine::StaticReset::Register([] { root.Reset(); });
        (void)registered;
        return root;
    }
};

/// A component singleton that lives on the shared "MonoSingletionRoot" node, created on first use.
template <class T> class SingletonMono : public engine::Component
{
  public:
    static T &Instance()
    {
        engine::Ref<T> &instance = Slot();
        if (!instance)
        {
            engine::Node &root = MonoSingletonRoot::Get();
            T *existing = root.GetComponent<T>();
            instance = engine::Ref<T>(existing != nullptr ? existing : &root.AddComponent<T>());
        }
        return *instance;
    }

  private:
    static engine::Ref<T> &Slot()
    {
        static engine::Ref<T> instance;
        static const bool registered = engine::StaticReset::Register([] { instance.Reset(); });
        (void)registered;
        return instance;
    }
};
