/*
 * Supplies the default lifecycle steps of a scene: a skin stretched to the canvas, stored
 * arguments and a node that is deactivated on hiding.
 */
#include "ui/SceneBase.h"

void SceneBase::OnInitSkin()
{
    ViewBase::OnInitSkin();
    engine::Node *skinNode = skin();
    engine::Node *canvas = M_Canvas();
    if (skinNode != nullptr && canvas != nullptr && canvas->HasRect())
    {
        skinNode->EnsureRect();
        skinNode->SetSizeDelta(canvas->GetRectSize());
    }
}

void SceneBase::OnResetArgs(const ViewArgs &sceneArgs)
{
    _sceneArgs = sceneArgs;
}

void SceneBase::OnInit(const ViewArgs &sceneArgs)
{
    // Stored first so that Init() can already read them.
    _sceneArgs = sceneArgs;
    Init();
}

void SceneBase::OnShowing()
{
}

void SceneBase::OnShowed()
{
}

void SceneBase::OnHiding()
{
    GetNode().SetActive(false);
}

void SceneBase::OnHided()
{
}
