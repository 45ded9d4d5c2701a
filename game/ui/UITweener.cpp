/*
 * Handles the request side of the tweeners: a play request finishes the running tweens, waits
 * `delay` seconds and calls PlayForwardDelay or PlayReverseDelay, which are empty here and left to
 * derived classes. Awake prepares the callback before Start may launch the first play. Deserialize
 * fills the settings from a template and keeps the present style or ease when its text is not
 * recognised.
 */
#include "ui/UITweener.h"

#include "engine/Log.h"
#include "engine/TemplateReader.h"
#include "engine/tween/Tween.h"

#include <string>

// The match is exact and case-sensitive, so "once" gives nullopt.
std::optional<TweenStyle> ParseTweenStyle(std::string_view text)
{
    if (text == "Once")
    {
        return TweenStyle::Once;
    }
    if (text == "Loop")
    {
        return TweenStyle::Loop;
    }
    if (text == "Repeatedly")
    {
        return TweenStyle::Repeatedly;
    }
    if (text == "PingPong")
    {
        return TweenStyle::PingPong;
    }
    return std::nullopt;
}

void UITweener::Awake()
{
    // A callback assigned before waking is kept; otherwise an empty function makes onFinished
    // callable.
    if (!onFinished)
    {
        onFinished = [] {};
    }
    OnAwake();
}

void UITweener::Start()
{
    if (IsStartRun)
    {
        PlayForward();
    }
}

void UITweener::OnAwake()
{
}

void UITweener::OnStart()
{
}

void UITweener::Schedule(bool forward)
{
    // Must come before the new play is scheduled. It is not limited to this node, so tweens of
    // other nodes jump to their ends too.
    engine::Tween::CompleteAll();
    // The component may be destroyed during the delay; the Ref then turns the delayed call into a
    // no-op.
    const engine::Ref<UITweener> self(this);
    Invoke(forward ? "PlayForwardDelay" : "PlayReverseDelay", delay,
           [self, forward]
           {
               if (!self)
               {
                   return;
               }
               if (forward)
               {
                   self->PlayForwardDelay();
               }
               else
               {
                   self->PlayReverseDelay();
               }
           });
}

void UITweener::Play(bool IsForward)
{
    Schedule(IsForward);
}

void UITweener::PlayForward()
{
    Schedule(true);
}

void UITweener::PlayReverse()
{
    Schedule(false);
}

void UITweener::PlayForwardDelay()
{
}

void UITweener::PlayReverseDelay()
{
}

void UITweener::StartValue()
{
}

void UITweener::EndValue()
{
}

void UITweener::SetAlpha(float /*startalpha*/, float /*alpha*/, float /*animTime*/, TweenStyle /*tweenStyle*/)
{
}

void UITweener::Reset()
{
    // Both calls are virtual, so the derived tweener's ends are set: a TweenScale at scale 2 ends
    // up with `from` and `to` both 2.
    StartValue();
    EndValue();
}

void UITweener::Finished()
{
    if (onFinished)
    {
        const TweenCompleteHandle call = onFinished;
        call();
    }
}

void UITweener::Deserialize(engine::TemplateReader &reader)
{
    std::string text;
    reader.Read("style", text);
    if (!text.empty())
    {
        if (const auto parsed = ParseTweenStyle(text))
        {
            style = *parsed;
        }
        else
        {
            engine::Log::Warning("template " + reader.TemplatePath() + ": unknown tween style \"" + text + "\"");
        }
    }
    // The buffer still holds the style text; without clearing, a template with "style" but no
    // "ease" could have "Loop" parsed as an ease.
    text.clear();
    reader.Read("ease", text);
    if (!text.empty())
    {
        if (const auto parsed = engine::ParseEase(text))
        {
            ease = *parsed;
        }
        else
        {
            engine::Log::Warning("template " + reader.TemplatePath() + ": unknown ease \"" + text + "\"");
        }
    }
    reader.Read("delay", delay);
    reader.Read("duration", duration);
    reader.Read("IsStartRun", IsStartRun);
}
