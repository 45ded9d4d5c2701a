/*
 * Plays 300 seeded launches on the real board and checks after each simulated step that no number
 * is lost or invented. The test adds up what was launched, a witness on the game-over line
 * supplies what was removed there, and the spheres on the board must make up the difference. A
 * merge leaves this balance alone, since 8 + 8 becomes 16. At the end the board settles, and equal
 * spheres that still touch get time to merge.
 */
#include "BoardScene.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/physics/ContactHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

/// Sits on the game-over line and notes every landed normal sphere that touches it, with its number.
class DeathWitness : public engine::Component, public engine::ContactHandler
{
  public:
    std::vector<std::pair<engine::Ref<ClassSphere>, float>> touched;

    void OnContactBegin(engine::Node &other) override
    {
        auto *sphere = other.GetComponent<ClassSphere>();
        // A gravity scale of zero marks a sphere still in flight, which may cross the line without
        // being removed.
        if (sphere != nullptr && sphere->Rigidbody() != nullptr && sphere->Rigidbody()->GetGravityScale() != 0.0f)
        {
            // The number is stored beside the reference because it cannot be read from the sphere
            // once that is gone.
            touched.emplace_back(engine::Ref<ClassSphere>(sphere), sphere->SphereNum());
        }
    }
};

bool IsPowerOfTwo(float n)
{
    // For 6, log2 is about 2.58 and rounds to 3, and 8 differs from 6, so it fails; 1 is refused
    // by the lower bound.
    const int e = static_cast<int>(std::round(std::log2(n)));
    return n >= 2.0f && std::ldexp(1.0f, e) == n;
}

class BoardPropertyTest : public board_test::BoardScene
{
  protected:
    double BoardSum()
    {
        double sum = 0.0;
        for (ClassSphere *s : OnBoard())
        {
            sum += s->SphereNum();
        }
        return sum;
    }
    /// Spheres that the line removed since the last call.
    double NewlyDestroyed(DeathWitness &witness)
    {
        double sum = 0.0;
        // Counted entries are erased so that the next call does not add them again. A pending
        // destroy request already counts as gone, matching OnBoard, which skips such a sphere in
        // the same step.
        std::erase_if(witness.touched,
                      [&](const auto &entry)
                      {
                          ClassSphere *s = entry.first.Get();
                          if (s == nullptr || s->GetNode().IsDestroyRequested())
                          {
                              sum += entry.second;
                              return true;
                          }
                          return false;
                      });
        return sum;
    }
    void CheckBoard()
    {
        for (ClassSphere *s : OnBoard())
        {
            ASSERT_EQ(s->SphereType(), ClassSphere::Type::nomal);
            ASSERT_TRUE(IsPowerOfTwo(s->SphereNum())) << s->SphereNum();
        }
    }
    /// Pairs of equal spheres whose circles touch.
    std::vector<std::pair<engine::Ref<ClassSphere>, engine::Ref<ClassSphere>>> TouchingEqualPairs()
    {
        std::vector<std::pair<engine::Ref<ClassSphere>, engine::Ref<ClassSphere>>> pairs;
        const auto spheres = OnBoard();
        for (std::size_t i = 0; i < spheres.size(); ++i)
        {
            for (std::size_t j = i + 1; j < spheres.size(); ++j)
            {
                ClassSphere *a = spheres[i];
                ClassSphere *b = spheres[j];
                if (a->SphereNum() != b->SphereNum())
                {
                    continue;
                }
                const engine::Vec3 d = a->GetNode().GetPosition() - b->GetNode().GetPosition();
                // One unit of slack lets circles that rest a hair apart count as touching.
                const float reach = a->Circle()->GetRadius() + b->Circle()->GetRadius() + 1.0f;
                if (std::hypot(d.x, d.y) <= reach)
                {
                    pairs.emplace_back(engine::Ref<ClassSphere>(a), engine::Ref<ClassSphere>(b));
                }
            }
        }
        return pairs;
    }
};

TEST_F(BoardPropertyTest, ThreeHundredLaunchesKeepTheNumbersWhole)
{
    constexpr int kLaunches = 300;
    auto &witness = scene->Find("BorderDeath/Borde")->AddComponent<DeathWitness>();
    Config::SetRandomSeed(7);
    std::mt19937 aim(11);
    // With 360 straight up, this range reaches 74 degrees to the right and 73 to the left.
    std::uniform_real_distribution<float> angle(286.0f, 433.0f);

    double launched = 0.0;
    double destroyed = 0.0;
    int merges = 0;
    const engine::Connection counting = Config::QQMergaFront.Connect([&] { ++merges; });
    auto check = [&]
    {
        destroyed += NewlyDestroyed(witness);
        CheckBoard();
        ASSERT_EQ(BoardSum(), launched - destroyed) << "after " << merges << " merges";
    };

    for (int i = 0; i < kLaunches; ++i)
    {
        Cfg().CreateDefute();
        ClassSphere &sphere = Launch(angle(aim));
        launched += sphere.SphereNum();
        for (int f = 0; f < 60; ++f) // one launch per second, as the launch slot refills
        {
            Step(1);
            check();
            // A failed ASSERT returns just from the helper or lambda it stands in, so the loop has
            // to end the test itself.
            if (HasFatalFailure())
            {
                return;
            }
        }
    }
    // Let the board come to rest with the gate open and the queue drained.
    for (int f = 0; f < 600 && !(Config::Merges().Cando() && Config::Merges().empty() && f > 120); ++f)
    {
        // At least 121 steps run even if the queue is empty at first, and at most 600.
        Step(1);
        check();
    }
    EXPECT_GT(merges, 100);
    const auto pairs = TouchingEqualPairs();
    // Three pairs give 0.35 * 4 = 1.4 seconds, so the wait grows with the merges that may have to
    // follow one another.
    Advance(0.35 * static_cast<double>(pairs.size() + 1));
    for (const auto &[a, b] : pairs)
    {
        EXPECT_FALSE(a && b && a->SphereNum() == b->SphereNum()) << "a touching pair of " << a->SphereNum();
    }
    check();
}

} // namespace
