#pragma once

#include "ui/SceneType.h"
#include "ui/ViewArgs.h"
#include "ui/ViewBase.h"
#include "ui/ViewRegistry.h"

/// The base of full-screen scenes, which SceneMgr creates, shows, hides and destroys.
class SceneBase : public ViewBase
{
  public:
    /// Kept registered (inactive) when hidden, instead of being destroyed. No scene of the game sets it.
    bool cache = false;

    SceneType type() const
    {
        return _type;
    }
    const ViewArgs &sceneArgs() const
    {
        return _sceneArgs;
    }

    /// The base skin, then sized to the canvas (full screen).
    void OnInitSkin() override;
    virtual void OnResetArgs(const ViewArgs &sceneArgs);
    /// Stores the arguments, then Init().
    virtual void OnInit(const ViewArgs &sceneArgs);
    virtual void OnShowing();
    virtual void OnShowed();
    /// Deactivates the scene's node; derived scenes call the base first.
    virtual void OnHiding();
    virtual void OnHided();

  protected:
    SceneType _type = SceneType::None;
    ViewArgs _sceneArgs;
};

using SceneRegistry = ViewRegistry<SceneBase>;
