/*
 * Sorts UI views into layers by reparenting them and shifting their canvas orders. SetLayer is the
 * entry point: it builds the layers on demand through LayerInit, moves the view under its layer
 * node, then lifts the view's own canvases. SetPanelsLayer works inside a layer instead, by
 * sibling order. The manager and its layers are held through handles that read as absent once
 * their objects are destroyed, so each use checks them.
 */
#include "ui/LayerMgr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "ui/PanelBase.h"

namespace
{
// No reset: the handle answers absent once the engine that held the component is gone.
engine::Ref<LayerMgr> s_instance;
} // namespace

LayerMgr &LayerMgr::GetInstance()
{
    if (!s_instance)
    {
        engine::Node &node = engine::Node::Create(kNodeName);
        s_instance = &node.AddComponent<LayerMgr>();
    }
    return *s_instance;
}

void LayerMgr::OnDestroy()
{
    // Only the current instance clears the handle; destroying another LayerMgr component must not
    // drop the live one.
    if (s_instance.Get() == this)
    {
        s_instance.Reset();
    }
}

void LayerMgr::LayerInit()
{
    mParent = engine::Engine::Get().GetScene().Find("Canvas");
    if (!mParent)
    {
        engine::Log::Error("场景中不存在Canvas ,请创建！");
        return;
    }
    for (LayerType type : kAllLayerTypes)
    {
        mLayerDic[type] = &CreateLayerGameObject(std::string(ToString(type)), type);
    }
}

engine::Node &LayerMgr::CreateLayerGameObject(const std::string &name, LayerType type)
{
    engine::Node &layer = engine::Node::CreateUi(name);
    layer.SetParent(mParent.Get(), true);
    // A layer spans the whole canvas, so the views in it lay out against the screen.
    engine::UiRect &rect = layer.GetRect();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    auto &canvas = layer.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(static_cast<int>(type));
    // Set after SetParent, so the layer sits on the canvas with no offset, rotation or scaling of
    // its own.
    layer.SetLocalPosition({0.0f, 0.0f, 0.0f});
    layer.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    layer.SetLocalScale({1.0f, 1.0f, 1.0f});
    return layer;
}

std::size_t LayerMgr::LiveLayerCount() const
{
    // Counts live handles, not map entries: an entry remains in the map after its node is
    // destroyed, and SetLayer must then rebuild.
    std::size_t count = 0;
    for (const auto &[type, node] : mLayerDic)
    {
        count += node ? 1 : 0;
    }
    return count;
}

engine::Node *LayerMgr::GetLayer(LayerType type) const
{
    const auto it = mLayerDic.find(type);
    return it != mLayerDic.end() ? it->second.Get() : nullptr;
}

void LayerMgr::SetLayer(engine::Node &current, LayerType type)
{
    if (LiveLayerCount() < kAllLayerTypes.size())
    {
        LayerInit();
    }
    if (engine::Node *layer = GetLayer(type))
    {
        current.SetParent(layer, true);
    }
    std::vector<engine::Canvas *> canvases;
    current.VisitDepthFirst(true,
                            [&](const engine::Node &node)
                            {
                                if (auto *canvas = node.GetComponent<engine::Canvas>();
                                    canvas != nullptr && canvas->GetOverrideSorting())
                                {
                                    canvases.push_back(canvas);
                                }
                                return true;
                            });
    // The layer's value is added, not assigned, which keeps the canvases' order within the view:
    // orders 1 and 5 moved to Panel (200) become 201 and 205. The shift accumulates, so a second
    // call on the same view would give 401 and 405.
    for (engine::Canvas *canvas : canvases)
    {
        canvas->SetSortingOrder(canvas->GetSortingOrder() + static_cast<int>(type));
    }
}

void LayerMgr::SetPanelsLayer(const std::vector<PanelBase *> &pbList)
{
    // Each move goes to the end, so among siblings the list A, B ends as A, A's skin, B, B's skin.
    for (PanelBase *panel : pbList)
    {
        if (panel == nullptr)
        {
            continue;
        }
        panel->GetNode().SetAsLastSibling();
        if (engine::Node *skinNode = panel->skin())
        {
            skinNode->SetAsLastSibling();
        }
    }
}
