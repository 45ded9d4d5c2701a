#pragma once

#include "engine/Object.h"

#include <cassert>
#include <type_traits>

namespace engine
{

/// A handle to a node or component. It answers absent (null, false) once its target is destroyed;
/// a target whose destruction was requested still answers until the end of the frame.
template <class T> class Ref
{
  public:
    Ref() = default;
    Ref(std::nullptr_t)
    {
    }
    Ref(T *object) : m_id(object != nullptr ? object->Id() : ObjectId{})
    {
    }
    Ref(T &object) : m_id(object.Id())
    {
    }
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U> &other) : m_id(other.Id())
    {
    }

    /// The target, or null when absent. Keep the pointer for one call at most.
    T *Get() const
    {
        Object *object = ObjectRegistry::Resolve(m_id);
        if constexpr (std::is_same_v<T, Object>)
        {
            return object;
        }
        else
        {
            return static_cast<T *>(object);
        }
    }
    T *operator->() const
    {
        T *object = Get();
        assert(object != nullptr && "dereferenced an absent handle");
        return object;
    }
    T &operator*() const
    {
        return *operator->();
    }
    explicit operator bool() const
    {
        return Get() != nullptr;
    }
    ObjectId Id() const
    {
        return m_id;
    }
    void Reset()
    {
        m_id = {};
    }

    template <class U> bool operator==(const Ref<U> &other) const
    {
        return m_id == other.Id();
    }
    bool operator==(std::nullptr_t) const
    {
        return Get() == nullptr;
    }

  private:
    ObjectId m_id;
};

/// A handle to the same target seen as a derived type; absent when the target is not a `T`.
template <class T, class U> Ref<T> RefCast(const Ref<U> &ref)
{
    return Ref<T>(dynamic_cast<T *>(ref.Get()));
}

} // namespace engine
