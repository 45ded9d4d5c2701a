/*
 * Fills a tip's label and starts its position and alpha tweeners together; the end of the alpha
 * tween, not of the movement, destroys the node.
 */
#include "ui/TipsView.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenPosition.h"

void TipsView::StartTips(const std::string &content)
{
    if (engine::Node *label = GetNode().Find("TipsSprite/Label"))
    {
        if (auto *text = label->GetComponent<engine::Text>())
        {
            text->SetText(content);
        }
    }
    auto *position = GetNode().GetComponent<TweenPosition>();
    auto *alpha = GetNode().GetComponent<TweenAlpha>();
    if (alpha != nullptr)
    {
        // The callback tests this reference first, so a tip already destroyed is not touched when
        // the fade ends.
        const engine::Ref<TipsView> self(this);
        alpha->onFinished = [self]
        {
            if (self)
            {
                self->ReturnPlayStop();
            }
        };
    }
    if (position != nullptr)
    {
        position->Play(true);
    }
    if (alpha != nullptr)
    {
        alpha->Play(true);
    }
}

void TipsView::ReturnPlayStop()
{
    engine::Destroy(GetNode());
}
