#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/physics/ContactHandler.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Trail.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine
{
class CircleCollider2D;
class Image;
class Rigidbody2D;
class Text;
} // namespace engine

/// One sphere on the board: its number and type and their look. It lands on its first contact and
/// reports its contacts with other spheres to the board's merge queue, which carries merges out.
class ClassSphere : public engine::Component, public engine::ContactHandler
{
  public:
    /// Set on spheres put back from the saved board: they wait for their first contact with gravity
    /// off like a sphere in flight, but belong to the board and are saved with it.
    bool restored = false;

    /// The motion trail, or null.
    engine::Trail *Trail() const
    {
        return m_trailRenderer.Get();
    }
    enum class Type : std::int32_t
    {
        nomal = 0,
        redPacket = 1,
        gravity = 2,
        universal = 3,
    };

    float SphereNum() const
    {
        return sphereNum;
    }
    void SetSphereNum(float value);
    Type SphereType() const
    {
        return sphereType;
    }
    void SetSphereType(Type type);

    /// The size ladder: ten powers of two from 2^max(levelScore - 2, 1).
    static std::array<float, 10> m_SizeTemp();
    /// Applies the number look (collider, mass, sprite, trail) and returns the visible size.
    engine::Vec2 numToV2();
    /// Shows `temp` on the label and sizes the sphere for it; only for a normal sphere with a label.
    void SetThisValue(float temp);
    /// Applies the look of a gravity or universal sphere.
    void SetThisValue();
    void SetCir(float radius);

    void Jelly();
    /// A universal survivor takes over the number of the sphere it absorbs and becomes a normal
    /// sphere; only the fields change, the look stays until the doubled number is shown.
    void TakeOverNumber(float number);
    /// The merge burst: "Cloud", "Aperture" and "Halo".
    void PlayMergeBurst();
    void PauseMergeBurst();
    /// Destroys the sphere's node at once, bypassing the pool.
    void DestorGravity();
    void UnspawnGravity();

    engine::Rigidbody2D *Rigidbody() const;
    engine::CircleCollider2D *Circle() const;
    engine::Node *RedPacketNode() const
    {
        return m_RedPacket.Get();
    }
    engine::Text *InfoNum() const;
    engine::Image *BGImage() const;

    void OnContactBegin(engine::Node &other) override;
    void OnContactStay(engine::Node &other) override;

    /// Creation order stamp: a larger id is a newer sphere.
    std::int32_t id = 0;
    float X = 0.3f;
    float Y = 0.2f;
    std::int32_t m_Sizes = 120;
    std::array<std::string, 10> m_Spherename{"Sphere/qiu_1", "Sphere/qiu_2", "Sphere/qiu_3", "Sphere/qiu_4",
                                             "Sphere/qiu_5", "Sphere/qiu_6", "Sphere/qiu_7", "Sphere/qiu_8",
                                             "Sphere/qiu_9", "Sphere/qiu_10"};

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine UnspawnGravityRoutine();
    void Land();
    float GravityScale() const;

    float sphereNum = 0.0f;
    Type sphereType = Type::nomal;
    engine::Ref<engine::Node> m_Rect;
    engine::Ref<engine::Rigidbody2D> m_Rigidbody;
    engine::Ref<engine::CircleCollider2D> m_Circle;
    engine::Ref<engine::Node> m_RedPacket;
    engine::Ref<engine::ParticleBurst> m_Cloud;
    engine::Ref<engine::ParticleBurst> m_Aperture;
    engine::Ref<engine::ParticleBurst> m_Halo;
    engine::Ref<engine::ParticleBurst> m_Gravity;
    engine::Ref<engine::ParticleBurst> m_Universal;
    engine::Ref<engine::Trail> m_trailRenderer;
    engine::Ref<engine::Text> m_InfoNum;
    engine::Ref<engine::Image> m_Image;
};
