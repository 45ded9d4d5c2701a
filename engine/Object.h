#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

/// Identifies an engine object: a slot index plus the slot's generation; generation 0 is null.
struct ObjectId
{
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool IsNull() const
    {
        return generation == 0;
    }
    constexpr bool operator==(const ObjectId &) const = default;
};

class Object;

/// The table behind every handle. A slot's generation moves on when its object dies, so old handles answer absent.
class ObjectRegistry
{
  public:
    static ObjectId Register(Object *object);
    static void Unregister(ObjectId id);
    /// The live object behind `id`, or null once it has been destroyed.
    static Object *Resolve(ObjectId id)
    {
        if (id.index >= s_slots.size())
        {
            return nullptr;
        }
        const Slot &slot = s_slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    /// How many objects are alive; tests use it to find leaks.
    static std::size_t LiveCount();

  private:
    struct Slot
    {
        Object *object = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Slot> s_slots;
    static std::vector<std::uint32_t> s_free;
    static std::size_t s_live;
};

/// Base of nodes and components: the things that handles can point at and that can be destroyed.
class Object
{
  public:
    Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;
    virtual ~Object();

    ObjectId Id() const
    {
        return m_id;
    }
    /// The object's name: a node's own name, a component's node name.
    virtual const std::string &GetName() const = 0;
    /// True once destruction was requested; the object still answers until the end of the frame.
    bool IsDestroyRequested() const
    {
        return m_destroyRequested;
    }

    /// A clock shared by all objects. It moves whenever something changes that decides whether a
    /// component may be called now: an object dies, a node's activity changes, a component is
    /// enabled, disabled or asked to be destroyed, a node's contact handlers change. What was
    /// looked up about these holds while it stands still (the physics keeps who hears each body's
    /// contacts this way). It never goes back, so an old reading never matches again.
    static std::uint64_t LatestStateStamp()
    {
        return s_stateClock;
    }
    /// Moves that clock; the engine calls it wherever such a change happens.
    static void TouchState()
    {
        ++s_stateClock;
    }

  protected:
    friend class Engine;
    friend class Node;
    bool m_destroyRequested = false;

  private:
    static std::uint64_t s_stateClock;

    ObjectId m_id;
};

} // namespace engine
