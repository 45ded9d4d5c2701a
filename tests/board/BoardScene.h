#pragma once

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace board_test
{

/// The board test scene on real physics: board nodes handed to Config, a checkpoint display, and
/// helpers that place landed spheres and launch spheres as the main scene does.
class BoardScene : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        testing_support::EngineTest::SetUp();
        scene = Eng().GetResources().Instantiate("Scene/BoardTest");
        ASSERT_NE(scene, nullptr);
        Config::SphereParent = engine::Ref<engine::Node>(scene->Find("SphereParent"));
        Config::SphereCreateParent = engine::Ref<engine::Node>(scene->Find("Btn_DragArea"));
        Config::SphereResultParent = engine::Ref<engine::Node>(scene->Find("SphereResultParent"));
        ASSERT_TRUE(Config::SphereParent && Config::SphereCreateParent && Config::SphereResultParent);
        ASSERT_NE(Config::Instance(), nullptr);
        ASSERT_NE(ObjectPool::Instance(), nullptr);
        Step(1);
    }

    engine::Node &Board()
    {
        return *Config::SphereParent;
    }
    Config &Cfg()
    {
        return *Config::Instance();
    }

    /// A normal sphere resting on the board at `pos` (already landed: gravity on).
    ClassSphere &Landed(float number, engine::Vec2 pos)
    {
        ClassSphere *sphere = Cfg().CreateSphere(Board(), number, pos, ClassSphere::Type::nomal);
        EXPECT_NE(sphere, nullptr);
        sphere->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        sphere->Rigidbody()->SetGravityScale(1.0f);
        return *sphere;
    }

    /// Launches the launch slot's sphere at `angle` (the aim convention: 360 is straight up).
    ClassSphere &Launch(float angle = 360.0f)
    {
        engine::Node *slot = Config::SphereCreateParent.Get();
        EXPECT_GT(slot->ChildCount(), 0u);
        auto *sphere = slot->GetChild(0)->GetComponent<ClassSphere>();
        const float a = angle * 3.14159265f / 180.0f;
        const engine::Vec2 velocity{-std::sin(a) * 10.0f, std::cos(a) * 10.0f};
        sphere->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        sphere->Rigidbody()->SetVelocity(velocity);
        Config::QQMove = velocity;
        sphere->GetNode().SetParent(&Board(), true);
        sphere->Circle()->SetEnabled(true);
        return *sphere;
    }

    /// The spheres on the board that are not being removed.
    std::vector<ClassSphere *> OnBoard()
    {
        std::vector<ClassSphere *> out;
        for (std::size_t i = 0; i < Board().ChildCount(); ++i)
        {
            engine::Node *child = Board().GetChild(i);
            auto *sphere = child->GetComponent<ClassSphere>();
            if (sphere != nullptr && !child->IsDestroyRequested())
            {
                out.push_back(sphere);
            }
        }
        return out;
    }

    engine::Node *scene = nullptr;
};

} // namespace board_test
