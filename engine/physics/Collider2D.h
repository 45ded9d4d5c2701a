#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <box2d/box2d.h>

#include <vector>

namespace engine
{

class Rigidbody2D;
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
    /// The fixtures that Box2D holds for this collider now (none while disabled).
    const std::vector<b2Fixture *> &GetFixtures() const
    {
        return m_fixtures;
    }

    void Deserialize(TemplateReader &reader) override;

  protected:
    /// Scale from the node's local UI units to world units, per axis (the node's world scale included).
    struct ShapeScale
    {
        float x;
        float y;
    };

    /// Adds this collider's fixtures to `body` from `def` (material, sensor, user data set).
    virtual void CreateFixtures(b2Body &body, b2FixtureDef &def, ShapeScale scale) = 0;
    /// Changes the existing fixtures' shapes to the current settings, keeping their contacts (a
    /// resized sphere still touches its neighbours: no new contact begins). False when the shapes
    /// must be made anew instead.
    virtual bool UpdateFixtures(const std::vector<b2Fixture *> & /*fixtures*/, ShapeScale /*scale*/)
    {
        return false;
    }
    /// Applies changed shape settings.
    void Rebuild();
    void AddFixture(b2Body &body, b2FixtureDef &def, const b2Shape &shape);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    ShapeScale CurrentScale() const;
    void CreateAll();
    void DestroyAll();

    Vec2 m_offset;
    bool m_isTrigger = false;
    float m_friction = 0.4f;
    float m_bounciness = 0.0f;
    PhysicsBody *m_body = nullptr;
    std::vector<b2Fixture *> m_fixtures;
};

} // namespace engine
