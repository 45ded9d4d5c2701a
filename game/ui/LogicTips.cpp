/*
 * Creates each tip from a template, picks its start position from where the previous tip now is,
 * then hands over to the tip's own TweenPosition and TipsView.
 */
#include "ui/LogicTips.h"

#include "core/LogicMgr.h"
#include "core/ResourceMgr.h"
#include "ui/LayerMgr.h"
#include "ui/TipsView.h"
#include "ui/TweenPosition.h"

void LogicTips::AddTips(const std::string &content)
{
    engine::Node *tip = ResourceMgr::GetInstance().CreateGameObject(kTemplate, true);
    if (tip == nullptr)
    {
        return;
    }
    LayerMgr::GetInstance().SetLayer(*tip, LayerType::Tips);

    engine::Vec3 start{0.0f, 0.0f, 0.0f};
    if (engine::Node *last = LastTips())
    {
        const engine::Node *sprite = last->Find("TipsSprite");
        const float h = sprite != nullptr && sprite->HasRect() ? sprite->GetRectSize().y : 0.0f;
        const engine::Vec3 lastPosition = last->GetLocalPosition();
        // With h = 50 and the last tip at y = 20, the new one starts at 20 - 1.2 * 50 = -40; once
        // the last reaches y = 50 it starts at 0.
        if (h > lastPosition.y)
        {
            start = lastPosition - engine::Vec3{0.0f, kStackSpacing * h, 0.0f};
        }
    }
    tip->SetLocalPosition(start);
    tip->SetLocalScale({1.0f, 1.0f, 1.0f});
    tip->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    if (auto *rise = tip->GetComponent<TweenPosition>())
    {
        // The tween's own start must match, or the rise would not begin at the stacked position.
        rise->from = start;
    }
    if (auto *view = tip->GetComponent<TipsView>())
    {
        view->StartTips(content);
    }
    m_LastTips = tip;
}

void LogicTips::Show(const std::string &content)
{
    if (LogicMgr *logic = LogicMgr::GetInstance())
    {
        if (LogicTips *tips = logic->GetLogic<LogicTips>())
        {
            tips->AddTips(content);
        }
    }
}
