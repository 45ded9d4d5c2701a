#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <memory>
#include <vector>

namespace engine
{

class Rigidbody2D;
struct ColliderFixtures;
struct PhysicsBody;

/// The shapes of a node's body. On a node without a Rigidbody2D the body is static. A disabled
/// collider has no shapes; its contacts end.
class Collider2D : public Component
{
  public:
    /// The shapes' offset from the node, in the node's local UI units.
    Vec2 GetOffset() const
    {
        return m_offset;
    }
    void SetOffset(Vec2 offset);
    /// A trigger reports contacts but pushes nothing.
    bool IsTrigger() const
    {
        return m_isTrigger;
    }
    void SetTrigger(bool trigger);
    float GetFriction() const
    {
        return m_friction;
    }
    void SetFriction(float friction);
    /// Restitution, 0 (no bounce) to 1.
    float GetBounciness() const
    {
        return m_bounciness;
    }
    void SetBounciness(float bounciness);
    /// The Rigidbody2D of the node, or null for a static collider.
    Rigidbody2D *GetAttachedRigidbody() const;

    Collider2D();
    ~Collider2D() override;

    void Deserialize(TemplateReader &reader) override;

  protected:
    /// Scale from the node's local UI units to world units, per axis (the node's world scale included).
    struct ShapeScale
    {
        float x;
        float y;
    };

    /// One shape in the body's space, in world units.
    struct Shape
    {
        enum class Kind
        {
            Circle,
            Box,
            Edge, ///< two-sided, without mass
        };
        Kind kind = Kind::Circle;
        Vec2 center;         ///< circle and box
        float radius = 0.0f; ///< circle
        Vec2 halfSize;       ///< box
        Vec2 from;           ///< edge
        Vec2 to;             ///< edge
    };
    /// The physics' smallest length: thinner boxes and shorter edges cannot collide.
    static constexpr float kLinearSlop = 0.005f;

    /// This collider's shapes at `scale`; none when it cannot collide.
    virtual std::vector<Shape> Shapes(ShapeScale scale) const = 0;
    /// Applies changed shape settings. Circles that stay circles are resized in place, keeping their
    /// contacts (a resized sphere still touches its neighbours: no new contact begins).
    void Rebuild();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    ShapeScale CurrentScale() const;
    void CreateAll();
    void DestroyAll();

    bool UpdateInPlace(const std::vector<Shape> &shapes);

    Vec2 m_offset;
    bool m_isTrigger = false;
    float m_friction = 0.4f;
    float m_bounciness = 0.0f;
    PhysicsBody *m_body = nullptr;
    std::unique_ptr<ColliderFixtures> m_fixtures; // what the physics made of the shapes
};

} // namespace engine
