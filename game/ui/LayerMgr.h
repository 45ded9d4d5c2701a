#pragma once

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "ui/LayerType.h"

#include <map>
#include <string>
#include <vector>

class PanelBase;

/// Builds the four UI layers under the "Canvas" node and moves views into them. A layer is a canvas
/// of its own whose sorting order is the layer's value; sub-canvases moved in are lifted by it.
class LayerMgr : public engine::Component
{
  public:
    static constexpr const char *kNodeName = "_LayerMgr";

    /// The manager, created with its node "_LayerMgr" on first use.
    static LayerMgr &GetInstance();

    /// Creates the layers under "Canvas"; without a canvas it logs an error and builds nothing.
    void LayerInit();
    engine::Node &CreateLayerGameObject(const std::string &name, LayerType type);
    /// Moves `current` into the layer and adds the layer's order to every sub-canvas that sorts itself.
    void SetLayer(engine::Node &current, LayerType type);
    /// Later panels draw above earlier ones, and every skin above its own mask.
    void SetPanelsLayer(const std::vector<PanelBase *> &pbList);

    /// The layer node, or null before the layers are built.
    engine::Node *GetLayer(LayerType type) const;

  protected:
    void OnDestroy() override;

  private:
    std::size_t LiveLayerCount() const;

    std::map<LayerType, engine::Ref<engine::Node>> mLayerDic;
    engine::Ref<engine::Node> mParent;
};
