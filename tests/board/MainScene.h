#pragma once

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/MainHud.h"
#include "board/MainRewards.h"
#include "board/ObjectPool.h"
#include "board/Scene_Main.h"
#include "engine/Device.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody2D.h"
#include "support/PointerDriver.h"
#include "ui/SceneMgr.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace board_test
{

/// The main scene as the game shows it: the UI root, the board controller and the pool in the
/// start scene, then Scene_Main switched in through the scene manager. Pointer events go through
/// the real event system by screen pixel (headless: 1080 × 1920, one pixel per canvas unit).
class MainSceneFixture : public ui_test::UiFixture
{
  protected:
    void SetUp() override
    {
        ui_test::UiFixture::SetUp();
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        engine::Node::Create("Config").AddComponent<Config>().isMerga = true;
        engine::Node::Create("ObjectPool").AddComponent<ObjectPool>();
        pointer = std::make_unique<testing_support::PointerDriver>(Eng());
        Step(1);
    }
    void TearDown() override
    {
        engine::Device::ForceReachability(std::nullopt);
        pointer.reset();
        ui_test::UiFixture::TearDown();
    }

    /// Switches to the main scene and lets the first frame run.
    Scene_Main &Show()
    {
        SceneMgr::GetInstance().SwitchingScene(SceneType::Scene_Main);
        main = engine::Ref<Scene_Main>(dynamic_cast<Scene_Main *>(SceneMgr::GetInstance().current()));
        EXPECT_TRUE(main);
        Step(1);
        return *main;
    }

    engine::Node &Board()
    {
        return *Config::SphereParent;
    }
    engine::Node &Slot()
    {
        return *Config::SphereCreateParent;
    }
    ClassSphere *Waiting()
    {
        return Slot().ChildCount() > 0 ? Slot().GetChild(0)->GetComponent<ClassSphere>() : nullptr;
    }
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
    /// A normal sphere resting on the board at `pos` (landed: gravity on).
    ClassSphere &Landed(float number, engine::Vec2 pos)
    {
        ClassSphere *sphere = Config::Instance()->CreateSphere(Board(), number, pos, ClassSphere::Type::nomal);
        EXPECT_NE(sphere, nullptr);
        sphere->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        sphere->Rigidbody()->SetGravityScale(1.0f);
        return *sphere;
    }

    /// One whole merge as the board's merge queue carries it out, away from the pile: of two 2s held
    /// apart the newer absorbs the older, its effects run and end, and it leaves the board.
    void Merge()
    {
        using C = engine::RigidbodyConstraints2D;
        const auto still = [this](float x) -> ClassSphere &
        {
            ClassSphere *sphere = Config::Instance()->CreateSphere(Board(), 2, {x, 0.0f}, ClassSphere::Type::nomal);
            EXPECT_NE(sphere, nullptr);
            sphere->Rigidbody()->SetConstraints(C::FreezePositionX | C::FreezePositionY | C::FreezeRotation);
            return *sphere;
        };
        ClassSphere &older = still(-400.0f);
        ClassSphere &newer = still(400.0f);
        Config::Merges().Push(newer, older);
        Step(1);
        Advance(0.35);
        engine::Destroy(newer.GetNode());
    }

    /// The screen pixel of a world point (canvas units, origin at the centre, y up).
    static engine::Vec2 ScreenOf(engine::Vec3 world)
    {
        return {world.x + 540.0f, 960.0f - world.y};
    }
    /// A drag from the waiting sphere to the point `distance` away at the aim `aimAngle` (360 is
    /// straight up, less is to the right), released there.
    void DragAim(float aimAngle, float distance = 400.0f)
    {
        ClassSphere *sphere = Waiting();
        ASSERT_NE(sphere, nullptr);
        const engine::Vec3 from = sphere->GetNode().GetPosition();
        const float a = aimAngle * 3.14159265f / 180.0f;
        const engine::Vec3 to{from.x - std::sin(a) * distance, from.y + std::cos(a) * distance, 0.0f};
        pointer->Drag(ScreenOf(from), ScreenOf(to), 6);
    }
    /// The same drag without the release.
    void HoldAim(float aimAngle, float distance = 400.0f)
    {
        ClassSphere *sphere = Waiting();
        ASSERT_NE(sphere, nullptr);
        const engine::Vec3 from = sphere->GetNode().GetPosition();
        const float a = aimAngle * 3.14159265f / 180.0f;
        pointer->Down(ScreenOf(from));
        for (int i = 1; i <= 6; ++i)
        {
            const float d = distance * static_cast<float>(i) / 6.0f;
            pointer->Move(ScreenOf({from.x - std::sin(a) * d, from.y + std::cos(a) * d, 0.0f}));
        }
    }
    /// A tap on the drag area, after a pause long enough that it is not the second click of a
    /// double click (the extended button reports those apart from single clicks).
    void TapDragArea()
    {
        Advance(0.6);
        pointer->Click(ScreenOf(Waiting() != nullptr ? Waiting()->GetNode().GetPosition() : Slot().GetPosition()));
    }
    engine::Node *Skin(std::string_view path)
    {
        return main->skin() != nullptr ? main->skin()->Find(path) : nullptr;
    }

    std::unique_ptr<testing_support::PointerDriver> pointer;
    engine::Ref<Scene_Main> main;
};

} // namespace board_test
