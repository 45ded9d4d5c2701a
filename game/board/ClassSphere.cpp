/*
 * Runs one sphere on the board: its look and physics, its contacts, and its way out of play.
 * OnEnable finds the child nodes and components again and resets the pose; SetSphereNum and
 * SetSphereType then give the sphere its number or special form, from which sprite, size, collider
 * and mass follow. Contacts switch gravity on through Land and pass pairs of touching spheres to
 * the merge queue, which OnDisable informs when the sphere leaves. Parts are held as references
 * that may be empty, so they are checked before use.
 */
#include "board/ClassSphere.h"

#include "board/Config.h"
#include "board/ObjectPool.h"
#include "core/LogUtil.h"
#include "core/StringAddUnit.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/PanelBase.h"

#include <cmath>
#include <string>

namespace
{

constexpr const char *kGravityDestroy = "DestorGravity";

std::shared_ptr<engine::Sprite> LoadSprite(const std::string &path)
{
    return engine::Engine::Get().GetResources().Load<engine::Sprite>(path);
}

template <class T> engine::Ref<T> ChildComponent(engine::Node &root, std::string_view name)
{
    engine::Node *child = root.Find(name);
    return engine::Ref<T>(child != nullptr ? child->GetComponent<T>() : nullptr);
}

template <class F> void ForEffects(std::initializer_list<engine::Ref<engine::ParticleBurst>> effects, F action)
{
    for (const auto &effect : effects)
    {
        if (engine::ParticleBurst *burst = effect.Get())
        {
            action(*burst);
        }
    }
}

} // namespace

// Registers the delayed destruction under the name that OnContactBegin later passes to Invoke; the
// two must use the same constant.
void ClassSphere::Awake()
{
    ExposeOperation(kGravityDestroy, [this] { DestorGravity(); });
}

// The merge queue hears of the departure before the board change is announced, so whatever reacts
// to the change meets a queue that already knows.
void ClassSphere::OnDisable()
{
    Config::Merges().SphereLeft(*this);
    Config::BoardChanged();
}

// Runs at each enabling, so a sphere reused from the pool gets fresh references, its start
// position, no rotation and an enabled collider. Type, number, mass and gravity scale are not
// reset here and stay as they were until set.
void ClassSphere::OnEnable()
{
    engine::Node &node = GetNode();
    m_Aperture = ChildComponent<engine::ParticleBurst>(node, "Aperture");
    m_Halo = ChildComponent<engine::ParticleBurst>(node, "Halo");
    m_Cloud = ChildComponent<engine::ParticleBurst>(node, "Cloud");
    m_Gravity = ChildComponent<engine::ParticleBurst>(node, "Gravity");
    m_Universal = ChildComponent<engine::ParticleBurst>(node, "Universal");
    m_RedPacket = engine::Ref<engine::Node>(node.Find("RedPacket"));
    m_Image = ChildComponent<engine::Image>(node, "BG");
    m_InfoNum = ChildComponent<engine::Text>(node, "InfoNum");
    m_Rect = engine::Ref<engine::Node>(node);
    m_Rigidbody = engine::Ref<engine::Rigidbody2D>(node.GetComponent<engine::Rigidbody2D>());
    m_Circle = engine::Ref<engine::CircleCollider2D>(node.GetComponent<engine::CircleCollider2D>());
    m_trailRenderer = engine::Ref<engine::Trail>(node.GetComponent<engine::Trail>());
    if (engine::Node *gravity = node.Find("Gravity"))
    {
        gravity->SetLocalPosition({0.0f, -99.0f, 0.0f});
    }
    if (node.HasRect())
    {
        node.SetAnchoredPosition({0.0f, -100.0f});
    }
    node.SetLocalEulerAngles({});
    if (auto *circle = m_Circle.Get())
    {
        circle->SetEnabled(true);
    }
}

engine::Rigidbody2D *ClassSphere::Rigidbody() const
{
    return m_Rigidbody.Get();
}
engine::CircleCollider2D *ClassSphere::Circle() const
{
    return m_Circle.Get();
}
engine::Text *ClassSphere::InfoNum() const
{
    return m_InfoNum.Get();
}
engine::Image *ClassSphere::BGImage() const
{
    return m_Image.Get();
}

void ClassSphere::SetSphereNum(float value)
{
    // Must be stored before drawing: numToV2 works from sphereNum and not from the value passed
    // along.
    sphereNum = value;
    SetThisValue(value);
}

void ClassSphere::SetSphereType(Type type)
{
    sphereType = type;
    switch (type)
    {
    case Type::redPacket:
        // Only the packet's child node is shown here. SetThisValue(float) draws for nomal spheres
        // alone, so a number set after this change is stored but alters neither label nor size.
        if (auto *red = m_RedPacket.Get())
        {
            red->SetActive(true);
        }
        break;
    case Type::gravity:
        SetThisValue();
        if (auto *body = m_Rigidbody.Get())
        {
            // Numbered spheres weigh between 40 and 400 (see numToV2), so this one shoves them
            // aside with hardly any loss of speed.
            body->SetMass(10000.0f);
        }
        break;
    case Type::universal:
        SetThisValue();
        break;
    case Type::nomal:
        break;
    }
}

// The ten numbers that have a size of their own, from the current start exponent upward. They are
// computed at each call, so a changed start exponent takes effect at the next drawing.
std::array<float, 10> ClassSphere::m_SizeTemp()
{
    const int e0 = Config::StartExponent();
    std::array<float, 10> ladder{};
    for (int k = 0; k < 10; ++k)
    {
        ladder[k] = static_cast<float>(Config::getPowBy(e0 + k));
    }
    return ladder;
}

engine::Vec2 ClassSphere::numToV2()
{
    const auto ladder = m_SizeTemp();
    int b = 0;
    for (int k = 0; k < 10; ++k)
    {
        // The comparison is exact, so sphereNum must equal a ladder entry to the bit; a number
        // outside the ladder keeps step 0, the smallest size and mass. Step 3, for example, gives
        // a size of m_Sizes + 30 and a mass of 160.
        if (ladder[k] == sphereNum)
        {
            b = k;
            break;
        }
    }
    const int size = m_Sizes + 10 * b;
    if (auto *circle = m_Circle.Get())
    {
        circle->SetRadius(static_cast<float>(size / 2));
        circle->SetOffset({});
    }
    if (auto *body = m_Rigidbody.Get())
    {
        body->SetMass(static_cast<float>(40 * b + 40));
    }
    if (auto *trail = m_trailRenderer.Get())
    {
        trail->SetSprite(LoadSprite("Sphere/tuowei"));
    }
    // Numbers below 2 (a special sphere's hidden 0) have no doubling of their own: they take the
    // first sprite rather than an index before the table.
    const int doublings = sphereNum >= 2.0f ? static_cast<int>(std::floor(std::log2(sphereNum))) : 1;
    // The ten sprites repeat: 2 has one doubling and takes index 0, 1024 has ten and takes index
    // 9, 2048 has eleven and takes index 0 again.
    const int index = ((doublings - 1) % 10 + 10) % 10;
    if (auto *image = m_Image.Get())
    {
        image->SetSprite(LoadSprite(m_Spherename[index]));
    }
    return {static_cast<float>(size), static_cast<float>(size)};
}

void ClassSphere::SetThisValue(float temp)
{
    engine::Text *label = m_InfoNum.Get();
    // Other types leave here with nothing touched, so a special sphere keeps its fixed sprite,
    // size and collider whatever number it is given.
    if (sphereType != Type::nomal || label == nullptr)
    {
        return;
    }
    // The special form hides the label, so a sphere that has become a numbered one needs it shown
    // again.
    label->GetNode().SetActive(true);
    label->SetText(StringAddUnit::Numdispose(temp));
    // Besides returning the side length, this call sets the collider, mass, trail and sprite.
    const engine::Vec2 size = numToV2();
    if (auto *rect = m_Rect.Get())
    {
        rect->SetSizeDelta(size);
    }
}

void ClassSphere::SetThisValue()
{
    const bool gravity = sphereType == Type::gravity;
    if (!gravity && sphereType != Type::universal)
    {
        return;
    }
    if (auto *image = m_Image.Get())
    {
        image->SetSprite(LoadSprite(gravity ? "Sphere/gravity" : "Sphere/universal"));
        image->SetColor(engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
    // Each size is twice the radius passed to SetCir below (160 and 80, 148 and 74); change them
    // together or the collider no longer matches the picture.
    const float size = gravity ? 160.0f : 148.0f;
    if (auto *rect = m_Rect.Get())
    {
        rect->SetSizeDelta({size, size});
    }
    if (auto *label = m_InfoNum.Get())
    {
        label->GetNode().SetActive(false);
    }
    ForEffects({gravity ? m_Gravity : m_Universal}, [](engine::ParticleBurst &burst) { burst.Play(); });
    SetCir(gravity ? 80.0f : 74.0f);
    if (auto *trail = m_trailRenderer.Get(); trail != nullptr && !gravity)
    {
        trail->SetSprite(LoadSprite("Sphere/tuowei_ch"));
    }
}

void ClassSphere::SetCir(float radius)
{
    if (auto *circle = m_Circle.Get())
    {
        circle->SetRadius(radius);
        circle->SetOffset({});
    }
}

// A sphere without a body counts as weightless, which also exempts it from the "Death" check.
float ClassSphere::GravityScale() const
{
    const auto *body = m_Rigidbody.Get();
    return body != nullptr ? body->GetGravityScale() : 0.0f;
}

void ClassSphere::Land()
{
    // Only the first landing acts. Contacts call this over and over while they last, and the test
    // keeps them from announcing a board change each time.
    if (auto *body = m_Rigidbody.Get(); body != nullptr && body->GetGravityScale() != 1.0f)
    {
        body->SetGravityScale(1.0f);
        Config::BoardChanged();
    }
}

void ClassSphere::OnContactBegin(engine::Node &other)
{
    if (other.CompareTag("Base"))
    {
        Land();
        // A gravity sphere ends in three ways: at once on the base, half a second after touching
        // another sphere, or through the pool after touching the border.
        if (sphereType == Type::gravity)
        {
            DestorGravity();
        }
    }
    else if (other.CompareTag("m_Sphere"))
    {
        ClassSphere *sphere = other.GetComponent<ClassSphere>();
        Land();
        if (sphereType == Type::gravity)
        {
            Invoke(kGravityDestroy, 0.5f);
        }
        if (sphere != nullptr)
        {
            Config::Merges().ContactBegan(*this, *sphere);
        }
    }
    else if (other.CompareTag("Border"))
    {
        if (sphereType == Type::gravity)
        {
            UnspawnGravity();
        }
    }
    else if (other.CompareTag("Death") && GravityScale() != 0.0f)
    {
        engine::Destroy(GetNode());
        LogUtil::Error("死亡", other.GetName());
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_PassCheckpoint, {false});
    }
}

// Repeats the landing and reports the pair again for as long as the contact lasts, but leaves out
// the gravity sphere's endings, which belong to the first touch.
void ClassSphere::OnContactStay(engine::Node &other)
{
    if (other.CompareTag("Base"))
    {
        Land();
        return;
    }
    if (!other.CompareTag("m_Sphere"))
    {
        return;
    }
    ClassSphere *sphere = other.GetComponent<ClassSphere>();
    Land();
    if (sphere != nullptr)
    {
        Config::Merges().ContactStays(*this, *sphere);
    }
}

// Changes the state only and redraws nothing. With the type back to nomal, a later
// SetThisValue(float) passes its guard and draws the number.
void ClassSphere::TakeOverNumber(float number)
{
    ForEffects({m_Universal}, [](engine::ParticleBurst &burst) { burst.Stop(); });
    sphereNum = number;
    sphereType = Type::nomal;
}

void ClassSphere::PlayMergeBurst()
{
    ForEffects({m_Cloud, m_Aperture, m_Halo}, [](engine::ParticleBurst &burst) { burst.Play(); });
}

void ClassSphere::PauseMergeBurst()
{
    ForEffects({m_Cloud, m_Aperture, m_Halo}, [](engine::ParticleBurst &burst) { burst.Pause(); });
}

void ClassSphere::Jelly()
{
    engine::Node *rect = m_Rect.Get();
    if (rect == nullptr)
    {
        return;
    }
    // A jelly still running from the previous merge would end on the old size.
    engine::Tween::KillTarget(*rect);
    // The size read here is the one the tween returns to, so a new size must be set before the
    // call. With X = 0.1, a width of 100 runs 110, 100, 90, 100, in 0.32 seconds altogether.
    const engine::Vec2 size = rect->GetSizeDelta();
    const float w = size.x;
    const float h = size.y;
    engine::Sequence::Create()
        .Append(engine::Tween::SizeDelta(*rect, {(1.0f + X) * w, (1.0f - Y) * h}, 0.08f))
        .Append(engine::Tween::SizeDelta(*rect, {w, h}, 0.08f))
        .Append(engine::Tween::SizeDelta(*rect, {(1.0f - X) * w, (1.0f + Y) * h}, 0.08f))
        .Append(engine::Tween::SizeDelta(*rect, {w, h}, 0.08f));
}

void ClassSphere::DestorGravity()
{
    engine::Destroy(GetNode());
}

void ClassSphere::UnspawnGravity()
{
    StartRoutine(UnspawnGravityRoutine());
}

engine::Routine ClassSphere::UnspawnGravityRoutine()
{
    co_await engine::WaitForSeconds(0.5);
    // The burst is stopped before the node goes back to the pool, so it is not handed out again
    // with the effect running. Without a pool the node is destroyed instead.
    ForEffects({m_Gravity}, [](engine::ParticleBurst &burst) { burst.Stop(); });
    if (ObjectPool *pool = ObjectPool::Instance())
    {
        pool->Unspawn(GetNode());
    }
    else
    {
        engine::Destroy(GetNode());
    }
}
