#pragma once

#include "core/StaticRef.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace singleton_mono_detail
{

inline constexpr const char *kRootName = "MonoSingletionRoot";
struct SharedRootTag
{
};

// One root slot for every T (an inline function has one static across the program), so that all
// types agree on the node even when it is later renamed or switched off.
inline engine::Node &SharedRoot()
{
    engine::Ref<engine::Node> &root = StaticRef<engine::Node, SharedRootTag>();
    if (!root)
    {
        engine::Node *found = engine::Engine::Get().GetScene().Find(kRootName);
        if (found == nullptr)
        {
            found = &engine::Node::Create(kRootName);
            found->SetDontDestroyOnLoad();
        }
        root = engine::Ref<engine::Node>(found);
    }
    return *root;
}

} // namespace singleton_mono_detail

/// A component singleton created on first use. Every SingletonMono type puts its component on one
/// shared root node, "MonoSingletionRoot", which survives scene changes.
template <class T> class SingletonMono : public engine::Component
{
  public:
    static constexpr const char *MonoSingletionName = singleton_mono_detail::kRootName;

    /// The shared root: an active node of that name found in the scene (left unmarked), else a new
    /// top-level node marked to survive scene changes.
    static engine::Node &MonoSingletionRoot()
    {
        return singleton_mono_detail::SharedRoot();
    }

    /// The root's `T`, added on first use.
    static T &Instance()
    {
        engine::Ref<T> &instance = Slot();
        if (!instance)
        {
            engine::Node &root = MonoSingletionRoot();
            T *existing = root.GetComponent<T>();
            instance = engine::Ref<T>(existing != nullptr ? existing : &root.AddComponent<T>());
        }
        return *instance;
    }

  private:
    static engine::Ref<T> &Slot()
    {
        return StaticRef<T, SingletonMono>();
    }
};
