#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine
{

struct PhysicsBody;

enum class RigidbodyType2D
{
    Dynamic,
    Kinematic,
    Static,
};

/// Axes a Rigidbody2D may not move or turn along; combine with |.
enum class RigidbodyConstraints2D : std::uint8_t
{
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezeRotation = 4,
    FreezePosition = FreezePositionX | FreezePositionY,
    FreezeAll = FreezePositionX | FreezePositionY | FreezeRotation,
};

constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b)
{
    return static_cast<RigidbodyConstraints2D>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b)
{
    return static_cast<RigidbodyConstraints2D>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr RigidbodyConstraints2D operator~(RigidbodyConstraints2D a)
{
    return static_cast<RigidbodyConstraints2D>(~static_cast<std::uint8_t>(a) &
                                               static_cast<std::uint8_t>(RigidbodyConstraints2D::FreezeAll));
}
/// True when `set` holds every flag of `flags`.
constexpr bool HasConstraints(RigidbodyConstraints2D set, RigidbodyConstraints2D flags)
{
    return (set & flags) == flags;
}
/// The flag named `name` ("FreezePositionX", "FreezePositionY", "FreezeRotation", "FreezePosition",
/// "FreezeAll", "None"), or nothing.
std::optional<RigidbodyConstraints2D> ParseRigidbodyConstraints2D(std::string_view name);

enum class ForceMode2D
{
    Force,   ///< newtons, applied over the next step
    Impulse, ///< newton-seconds, a change of momentum at once
};

/// A physics body for its node: Box2D moves the node from step to step. Velocities are in world
/// units (one world unit is 100 UI units) per second; positions given to it are in UI units, like
/// the node's own. The body exists while the node has been awoken; settings made before are kept
/// and applied then.
class Rigidbody2D : public Component
{
  public:
    float GetMass() const
    {
        return m_mass;
    }
    /// Mass in kilograms, whatever the colliders' size; clamped to a small positive value.
    void SetMass(float mass);
    float GetGravityScale() const
    {
        return m_gravityScale;
    }
    void SetGravityScale(float scale);
    float GetLinearDrag() const
    {
        return m_linearDrag;
    }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const
    {
        return m_angularDrag;
    }
    void SetAngularDrag(float drag);

    /// World units per second.
    Vec2 GetVelocity() const;
    void SetVelocity(Vec2 velocity);
    /// Degrees per second, counter-clockwise.
    float GetAngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    RigidbodyConstraints2D GetConstraints() const
    {
        return m_constraints;
    }
    /// A frozen position axis keeps the coordinate the body has when the flag is set (or where
    /// the node is moved to later); the velocity along it stays 0.
    void SetConstraints(RigidbodyConstraints2D constraints);

    RigidbodyType2D GetBodyType() const
    {
        return m_bodyType;
    }
    void SetBodyType(RigidbodyType2D type);
    bool IsKinematic() const
    {
        return m_bodyType == RigidbodyType2D::Kinematic;
    }
    /// Kinematic when true, dynamic when false.
    void SetKinematic(bool kinematic);
    bool IsSimulated() const
    {
        return m_simulated;
    }
    /// A body that does not simulate neither moves nor touches anything; its contacts end.
    void SetSimulated(bool simulated);

    /// No effect until the body exists (the node has been active once).
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceImpulse(Vec2 impulse)
    {
        AddForce(impulse, ForceMode2D::Impulse);
    }
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    /// Moves the body to the world position `position` (UI units) during the next step, pushing
    /// what is in the way, then gives it back its velocity.
    void MovePosition(Vec2 position);
    /// The body's world position in UI units (the node's, between steps).
    Vec2 GetPosition() const;
    bool IsAwake() const;
    void WakeUp();

    void Deserialize(TemplateReader &reader) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    void CaptureLock();
    void ApplyDamping();

    float m_mass = 1.0f;
    float m_gravityScale = 1.0f;
    float m_linearDrag = 0.0f;
    float m_angularDrag = 0.05f;
    Vec2 m_velocity;                // kept while there is no body
    float m_angularVelocity = 0.0f; // radians per second, kept while there is no body
    RigidbodyConstraints2D m_constraints = RigidbodyConstraints2D::None;
    RigidbodyType2D m_bodyType = RigidbodyType2D::Dynamic;
    bool m_simulated = true;

    PhysicsBody *m_body = nullptr;
    Vec2 m_lockedPosition;            // world units, for the frozen axes
    std::optional<Vec2> m_moveTarget; // world units
    Vec2 m_velocityBeforeMove;        // world units per second
};

} // namespace engine
