/*
 * Builds a screen: Init finds the canvas, lets the derived view choose a skin path, loads the skin
 * under the view's node and connects its buttons to the handlers. OnInitSkinFront has to run
 * before OnInitSkin, which reads the mainSkinPath set there. The button callbacks hold Refs and
 * ask TakesInput at each event, so a view that is gone or closing gets no input.
 */
#include "ui/ViewBase.h"

#include "core/ResourceMgr.h"
#include "engine/Engine.h"
#include "ui/ButtonEx.h"

#include <string_view>
#include <vector>

engine::Node *ViewBase::LoadSrc(const std::string &path)
{
    return ResourceMgr::GetInstance().CreateGameObject(path, false);
}

void ViewBase::OnClick(engine::Node & /*target*/)
{
}

void ViewBase::OnDown(engine::Node & /*target*/)
{
}

void ViewBase::OnUp(engine::Node & /*target*/)
{
}

void ViewBase::OnInitSkinFront()
{
}

void ViewBase::OnInitSkin()
{
    engine::Node *skinNode = nullptr;
    if (mainSkinPath)
    {
        skinNode = LoadSrc(*mainSkinPath);
    }
    else
    {
        skinNode = &engine::Node::CreateUi("Skin");
    }
    _skin = skinNode;
    // Only a path that yields no node ends here, with skin() null; a view without a path has an
    // empty node as its skin.
    if (skinNode == nullptr)
    {
        return;
    }
    skinNode->SetParent(&GetNode(), true);
    // Set after parenting, so the skin ends up unrotated and at unit scale relative to the view,
    // whatever the template held.
    skinNode->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    skinNode->SetLocalScale({1.0f, 1.0f, 1.0f});
}

void ViewBase::OnInitFront()
{
    m_Canvas = engine::Engine::Get().GetScene().Find("Canvas");
}

void ViewBase::Init()
{
    if (!isInit)
    {
        OnInitFront();
        OnInitSkinFront();
        OnInitSkin();
    }
    WireButtons();
    isInit = true;
}

void ViewBase::WireButtons()
{
    // Nodes are collected first and wired after the walk, so no component is added while the tree
    // is being visited.
    std::vector<engine::Node *> buttons;
    GetNode().VisitDepthFirst(true,
                              [&](const engine::Node &node)
                              {
                                  // A case-sensitive prefix test: "BtnClose" is wired, "CloseBtn"
                                  // and "btnClose" are not.
                                  if (std::string_view(node.GetName()).starts_with("Btn"))
                                  {
                                      buttons.push_back(const_cast<engine::Node *>(&node));
                                  }
                                  return true;
                              });
    const engine::Ref<ViewBase> self(this);
    for (engine::Node *node : buttons)
    {
        const engine::Ref<engine::Node> target(node);
        // A node with an engine Button reports clicks only; OnDown and OnUp are reached through
        // the ButtonEx added to the other nodes.
        if (auto *button = node->GetComponent<engine::Button>())
        {
            m_buttonClicks.push_back(button->onClick.Connect(
                [self, target]
                {
                    if (self && target && self->TakesInput())
                    {
                        self->OnClick(*target);
                    }
                }));
            continue;
        }
        auto *ex = &node->AddComponent<ButtonEx>();
        ex->onLeftClick = [self](engine::Node &n)
        {
            if (self && self->TakesInput())
            {
                self->OnClick(n);
            }
        };
        ex->onDown = [self](engine::Node &n)
        {
            if (self && self->TakesInput())
            {
                self->OnDown(n);
            }
        };
        ex->onUp = [self](engine::Node &n)
        {
            if (self && self->TakesInput())
            {
                self->OnUp(n);
            }
        };
    }
}
