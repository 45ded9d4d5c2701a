#pragma once

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Signal.h"

#include <optional>
#include <string>
#include <vector>

/// The base of every screen: a component on its own node that loads a skin (a UI template), wires
/// the skin's "Btn…" nodes to OnClick / OnDown / OnUp and runs the set-up hooks in a fixed order.
class ViewBase : public engine::Component
{
  public:
    /// The view's skin, a child of the view's node; null before OnInitSkin or when it could not be made.
    engine::Node *skin() const
    {
        return _skin.Get();
    }
    /// The skin's placement: in this engine the node itself carries it.
    engine::Node *skinTrs() const
    {
        return _skin.Get();
    }
    /// The UI root "Canvas" found by OnInitFront, whose rectangle sizes skins to the screen; null if none.
    engine::Node *M_Canvas() const
    {
        return m_Canvas.Get();
    }
    const std::optional<std::string> &GetMainSkinPath() const
    {
        return mainSkinPath;
    }
    void SetMainSkinPath(std::string path)
    {
        mainSkinPath = std::move(path);
    }
    bool IsInit() const
    {
        return isInit;
    }

    /// A fresh, uncached clone of the template at `path` (top level), or null with the resource warnings.
    engine::Node *LoadSrc(const std::string &path);

    /// A skin button was clicked; views tell buttons apart by the node's name. The skin's buttons
    /// reach it only while TakesInput() holds.
    virtual void OnClick(engine::Node &target);
    virtual void OnDown(engine::Node &target);
    virtual void OnUp(engine::Node &target);
    /// Derived views call the base, then set mainSkinPath.
    virtual void OnInitSkinFront();
    /// Loads the skin (or an empty "Skin" node) under the view's node.
    virtual void OnInitSkin();
    /// Finds the canvas; derived views call the base, then set their type and styles.
    virtual void OnInitFront();
    /// The first time: OnInitFront, OnInitSkinFront, OnInitSkin. Then wires every "Btn…" node.
    virtual void Init();

  protected:
    /// Whether the skin's buttons still reach OnClick, OnDown and OnUp; a closing dialog says no.
    virtual bool TakesInput() const
    {
        return true;
    }

    std::optional<std::string> mainSkinPath;
    bool isInit = false;
    engine::Ref<engine::Node> _skin;
    engine::Ref<engine::Node> m_Canvas;

  private:
    void WireButtons();

    std::vector<engine::Connection> m_buttonClicks;
};
