#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"
#include "ui/StyledTweener.h"

#include <cstdint>
#include <functional>

/// Animates its node's local position, Euler angles and scale together, between the local values of
/// two reference nodes. A leg ends when all three of its animations have ended.
class TweenTransform : public StyledTweener<engine::Ref<engine::Node>>
{
  public:
    /// Finished animations of the current leg.
    std::int32_t finishedFlag = 0;

    void Play(bool IsForward) override;
    void PlayForward() override;
    void PlayReverse() override;
    /// Copies the node's current local placement into `from`.
    void StartValue() override;
    /// Copies it into `to`.
    void EndValue() override;

    /// Also "from" and "to" as node paths in the same template.
    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    bool Valid(const engine::Ref<engine::Node> &end) const override
    {
        return static_cast<bool>(end);
    }
    /// Takes the reference node's local placement.
    void Apply(engine::Ref<engine::Node> end) override;
    /// Starts the three animations towards `target`'s placement; `done` runs when all three have ended.
    void Leg(engine::Ref<engine::Node> target, std::function<void()> done) override;

  private:
    bool CheckReferences();
};
