// One merge, top to bottom: a contact makes it due, the per-frame step hands it out, the survivor
// doubles and absorbs its partner, the effects play and the merge is announced; a merge that reaches
// the checkpoint number passes the checkpoint instead.
#include "board/MergeQueue.h"

#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "data/DataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Canvas.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <cmath>
#include <string>

namespace
{

constexpr const char *kAddLevel = "AddLevel";

bool MergingAllowed()
{
    const Config *config = Config::Instance();
    return config != nullptr && config->isMerga;
}

/// The number in its default text form: whole numbers without a fraction.
std::string NumberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
    {
        return std::to_string(static_cast<long long>(value));
    }
    return std::to_string(value);
}

void Remove(ClassSphere &sphere)
{
    if (ObjectPool *pool = ObjectPool::Instance())
    {
        pool->Unspawn(sphere.GetNode());
    }
    else
    {
        engine::Destroy(sphere.GetNode());
    }
}

} // namespace

void MergeQueue::ResetRunState()
{
    Config::QQMergaFront.DisconnectAll();
    Config::QQMergaDone.DisconnectAll();
    Config::CreatBattels.DisconnectAll();
}

// ---- contacts: when a merge is due ---------------------------------------------------------------

void MergeQueue::ContactBegan(ClassSphere &self, ClassSphere &other)
{
    using Type = ClassSphere::Type;
    const bool due = self.SphereType() == Type::universal ||
                     (self.SphereType() == Type::nomal && self.SphereNum() == other.SphereNum() && self.id >= other.id);
    if (due && MergingAllowed())
    {
        Push(self, other);
    }
}

void MergeQueue::ContactStays(ClassSphere &self, ClassSphere &other)
{
    if (self.SphereType() == ClassSphere::Type::universal)
    {
        // A universal sphere queues on every step of the contact; the first handled merge ends it.
        if (MergingAllowed())
        {
            Push(self, other);
        }
        return;
    }
    // The other sphere's type is not looked at: a special sphere's hidden number can match.
    if (self.SphereType() != ClassSphere::Type::nomal || self.SphereNum() != other.SphereNum())
    {
        return;
    }
    // A resting pair reports its contact on every step, from both sides: it is queued once until
    // its merge is handled.
    if (HasPair(self.id, other.id) || self.id < other.id || !MergingAllowed())
    {
        return;
    }
    m_pairs.insert(PairOf(self.id, other.id));
    Push(self, other);
}

void MergeQueue::Push(ClassSphere &aa, ClassSphere &bb)
{
    m_events.emplace_back(aa, bb);
}

// ---- the per-frame step: one merge at a time ------------------------------------------------------

void MergeQueue::Update()
{
    if (m_events.empty() || !Cando())
    {
        return;
    }
    const MergeEvent event = m_events.front();
    m_events.pop_front();
    m_pairs.erase(PairOf(event.AAId(), event.BBId()));
    ClassSphere *aa = event.AA();
    ClassSphere *bb = event.BB();
    if (aa != nullptr && bb != nullptr)
    {
        RefreshSphere(*aa, *bb);
    }
}

// ---- the merge -------------------------------------------------------------------------------------

void MergeQueue::RefreshSphere(ClassSphere &aa, ClassSphere &bb)
{
    if (aa.SphereType() == ClassSphere::Type::universal && bb.SphereType() != ClassSphere::Type::universal)
    {
        aa.TakeOverNumber(bb.SphereNum());
    }
    if (aa.SphereNum() != bb.SphereNum())
    {
        return; // the numbers changed since the merge was queued: the gate stays open
    }
    aa.SetSphereNum(2.0f * aa.SphereNum());
    Config::BoardChanged();
    // A resting pile sleeps and reports no lasting contacts; the survivor must stay awake so that a
    // neighbour that now carries its new number is seen and merged too.
    if (auto *body = aa.Rigidbody())
    {
        body->WakeUp();
    }
    engine::Node &node = aa.GetNode();
    const std::string &name = node.GetName();
    node.SetName(name.substr(0, name.find('_')) + "_" + NumberText(aa.SphereNum()));
    Remove(bb);

    if (aa.SphereNum() == static_cast<float>(Config::getLevelScore()))
    {
        // The checkpoint merge: launching waits and no other merge runs until the step 1 s later.
        Config::isDown = true;
        m_holder = engine::Ref<ClassSphere>(aa);
        m_checkpoint = true;
        const engine::Ref<ClassSphere> survivor(aa);
        aa.Invoke(kAddLevel, 1.0f,
                  [this, survivor]
                  {
                      if (survivor && Holds(*survivor))
                      {
                          AddLevel(*survivor);
                      }
                  });
        return;
    }
    aa.Jelly();
    if (node.ActiveInHierarchy())
    {
        m_holder = engine::Ref<ClassSphere>(aa);
        aa.StartRoutine(Merga(aa));
    }
    Config::CreatBattels.Raise(bb.GetNode());
}

engine::Routine MergeQueue::Merga(ClassSphere &aa)
{
    DataManager::compositeBall();
    Config::QQMergaFront.Raise();
    if (auto *body = aa.Rigidbody())
    {
        body->SetVelocity({});
    }
    aa.PlayMergeBurst();
    co_await engine::WaitForSecondsRealtime(0.3);
    // A restart meanwhile replaced this queue's game; the merge belongs to the game that ended.
    if (!Holds(aa))
    {
        co_return;
    }
    m_holder.Reset();
    Config::QQMergaDone.Raise();
}

void MergeQueue::AddLevel(ClassSphere &aa)
{
    if (auto *canvas = aa.GetNode().GetComponent<engine::Canvas>())
    {
        canvas->SetSortingOrder(canvas->GetSortingOrder() + 1); // the new top sphere draws above the rest
    }
    aa.PauseMergeBurst();
    m_holder.Reset();
    m_checkpoint = false;
    DataManager::addLevelScore(1);
    if (Config *config = Config::Instance())
    {
        config->CreateLevel();
    }
    Config::isDown = false;
    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_PassCheckpoint, {true});
}

// ---- leaving the board in the middle of a merge -----------------------------------------------------

void MergeQueue::SphereLeft(const ClassSphere &sphere)
{
    // The routine or the checkpoint step that would end the merge stops with the sphere: end it
    // here, or no sphere would merge again and, after a checkpoint merge, launching would stay
    // refused.
    if (!Holds(sphere))
    {
        return;
    }
    m_holder.Reset();
    if (m_checkpoint)
    {
        m_checkpoint = false;
        Config::isDown = false;
    }
}

bool MergeQueue::Holds(const ClassSphere &sphere) const
{
    return m_holder.Get() == &sphere;
}

bool MergeQueue::HasPair(std::int32_t a, std::int32_t b) const
{
    return m_pairs.contains(PairOf(a, b));
}

MergeQueue::Pair MergeQueue::PairOf(std::int32_t a, std::int32_t b)
{
    return a < b ? Pair{a, b} : Pair{b, a};
}
