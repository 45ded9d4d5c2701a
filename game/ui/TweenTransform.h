#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "ui/UITweener.h"

#include <cstdint>
#include <functional>

/// Animates its node's local position, Euler angles and scale together, between the local values of
/// two reference nodes. A leg ends when all three of its animations have ended.
class TweenTransform : public UITweener
{
  public:
    engine::Ref<engine::Node> from;
    engine::Ref<engine::Node> to;
    /// Finished animations of the current leg.
    std::int32_t finishedFlag = 0;

    void Play(bool IsForward) override;
    void PlayForward() override;
    void PlayReverse() override;
    void PlayForwardDelay() override;
    void PlayReverseDelay() override;
    /// Copies the node's current local placement into `from`.
    void StartValue() override;
    /// Copies it into `to`.
    void EndValue() override;

    /// Also "from" and "to" as node paths in the same template.
    void Deserialize(engine::TemplateReader &reader) override;

  private:
    bool CheckReferences();
    void PlayStyle(const engine::Ref<engine::Node> &a, const engine::Ref<engine::Node> &b);
    void Once(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b);
    void Loop(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b);
    void Repeatedly(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b);
    void PingPong(engine::Ref<engine::Node> a, engine::Ref<engine::Node> b);
    void CopyFrom(const engine::Node &reference);
    /// Starts the three animations towards `target`'s placement; `done` runs when all three have ended.
    void Leg(const engine::Ref<engine::Node> &target, std::function<void()> done);
};
