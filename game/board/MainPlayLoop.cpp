#include "board/MainPlayLoop.h"

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "core/ComponentEx.h"
#include "core/LogUtil.h"
#include "data/DataManager.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tween.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

constexpr float kFingerX = 243.0f;

} // namespace

void MainPlayLoop::Bind(engine::Node &skin)
{
    Finger = engine::Ref<engine::Node>(ComponentEx::SeachTrs<engine::Node>(skin, "Finger"));
    if (engine::Node *death = ComponentEx::SeachTrs<engine::Node>(skin, "BorderDeath"))
    {
        BorderDeath = engine::Ref<engine::Node>(death->Find("Borde"));
    }
}

void MainPlayLoop::GetSaveValue()
{
    Config *config = Config::Instance();
    engine::Node *board = Config::SphereParent.Get();
    if (config == nullptr || board == nullptr)
    {
        return;
    }
    const std::vector<SphereInfo> saved = DataManager::getSphereInfo();
    std::size_t restored = 0;
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        const SphereInfo &info = saved[i];
        const engine::Vec2 at{static_cast<float>(info.pos[0]), static_cast<float>(info.pos[1])};
        ClassSphere *sphere = config->CreateSphere(*board, info.num, at, ClassSphere::Type::nomal);
        if (sphere == nullptr)
        {
            continue;
        }
        ++restored;
        // Restored spheres count as older than every new one: a saved id of a sphere restored
        // before is negative already and stays as it is, so the order holds over every start.
        sphere->id = info.id < 0 ? info.id : info.id != 0 ? -info.id : -static_cast<std::int32_t>(i);
        sphere->restored = true;
        if (auto *body = sphere->Rigidbody())
        {
            body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        }
    }
    if (restored < saved.size())
    {
        // Saving now would write the spheres that did not come back out of the player's file.
        Config::isCanSave = false;
        engine::Log::Error("the saved board could not be restored (" + std::to_string(restored) + " of " +
                           std::to_string(saved.size()) + " spheres); it stays in the player file unsaved over");
    }
}

void MainPlayLoop::OpenFinger(bool isShow)
{
    LogUtil::D("isSHow", isShow);
    engine::Node *finger = Finger.Get();
    if (finger == nullptr)
    {
        return;
    }
    finger->SetActive(isShow);
    const engine::Vec3 at = finger->GetLocalPosition();
    const engine::Ref<MainPlayLoop> self(this);
    const engine::Ref<engine::Node> hand(finger);
    engine::Tween::LocalMove(*finger, {-kFingerX, at.y, at.z}, 2.0f)
        .SetId("Finger")
        .OnComplete(
            [self, hand, isShow]
            {
                if (!self || !hand)
                {
                    return;
                }
                const engine::Vec3 p = hand->GetLocalPosition();
                engine::Tween::LocalMove(*hand, {kFingerX, p.y, p.z}, 2.0f)
                    .SetId("Finger2")
                    .OnComplete(
                        [self, isShow]
                        {
                            if (self)
                            {
                                self->OpenFinger(isShow);
                            }
                        });
            });
}

void MainPlayLoop::CloseFinger()
{
    OpenFinger(false);
    engine::Tween::KillById("Finger");
    engine::Tween::KillById("Finger2");
}

void MainPlayLoop::Launched()
{
    if (BorderDeath)
    {
        BorderDeath->SetActive(false);
    }
    // Every launch queues its own border step, so a quick second launch does not cancel the first.
    Invoke("OpenBorderDeath", 2.0f, [this] { StartRoutine(OpenBorderDeath()); });
}

engine::Routine MainPlayLoop::OpenBorderDeath()
{
    co_await engine::WaitForSeconds(1.0);
    if (BorderDeath)
    {
        BorderDeath->SetActive(true);
        WakeSpheresOnLine(*BorderDeath);
    }
}

void MainPlayLoop::WakeSpheresOnLine(const engine::Node &line)
{
    // The physics reports no contact between a line switched back on and a sphere that fell asleep
    // across it while it was off: wake every landed sphere the line overlaps, so that it ends the
    // game on the next step as a moving one would.
    engine::Node *board = Config::SphereParent.Get();
    if (board == nullptr)
    {
        return;
    }
    const engine::Vec3 at = line.GetPosition();
    const engine::Vec2 half = line.GetRectSize() * 0.5f;
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        engine::Node *child = board->GetChild(i);
        auto *body = child->GetComponent<engine::Rigidbody2D>();
        auto *circle = child->GetComponent<engine::CircleCollider2D>();
        if (body == nullptr || circle == nullptr || body->GetGravityScale() == 0.0f)
        {
            continue;
        }
        const engine::Vec3 centre = child->GetPosition();
        const float r = circle->GetRadius() * child->GetLossyScale().x;
        if (std::abs(centre.x - at.x) <= half.x + r && std::abs(centre.y - at.y) <= half.y + r)
        {
            body->WakeUp();
        }
    }
}
