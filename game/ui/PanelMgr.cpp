/*
 * Runs a dialog from request to destruction. A request either opens at once or joins m_cachePanel;
 * opening creates the node and panel, registers it in m_panels, adds the mask and layer, then
 * starts a tween whose finish callback reports the panel shown. Closing runs the same tween with
 * isOpen false, and its callback leads to DestroyPanel, which unregisters the panel and serves the
 * queue. Membership in m_panels decides whether new requests wait, so a panel blocks others until
 * its closing has finished. Virtual panel calls can destroy the panel, so references are checked
 * again after several of them.
 */
#include "ui/PanelMgr.h"

#include "core/ComponentEx.h"
#include "core/ResourceMgr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "ui/ButtonEx.h"
#include "ui/LayerMgr.h"
#include "ui/PanelBase.h"
#include "ui/TweenAlpha.h"
#include "ui/TweenPosition.h"
#include "ui/TweenScale.h"

#include <algorithm>
#include <random>
#include <string>

namespace
{

std::unique_ptr<PanelMgr> s_instance;

// One generator for the whole process, seeded on first use, so successive slides continue a single
// sequence instead of reseeding.
std::mt19937 &SlideRandom()
{
    static std::mt19937 random{std::random_device{}()};
    return random;
}

} // namespace

PanelMgr &PanelMgr::GetInstance()
{
    if (!s_instance)
    {
        s_instance = std::make_unique<PanelMgr>();
    }
    return *s_instance;
}

// Lets a caller ask without creating the manager, which GetInstance would do, even after Release.
bool PanelMgr::hasInstance()
{
    return s_instance != nullptr;
}

void PanelMgr::Release()
{
    s_instance.reset();
}

void PanelMgr::PruneDead()
{
    // A panel whose node went some other way (a scene unload) no longer counts as open.
    std::erase_if(m_panels, [](const auto &entry) { return !entry.second; });
    std::erase_if(m_panelsDethList, [](const engine::Ref<PanelBase> &panel) { return !panel; });
}

// A panel that is playing its closing animation still counts as open here, because only
// DestroyPanel takes it out of m_panels.
bool PanelMgr::IsOpen(PanelName type)
{
    PruneDead();
    return m_panels.contains(type);
}

bool PanelMgr::AnyOpen()
{
    PruneDead();
    return !m_panels.empty();
}

PanelBase *PanelMgr::GetPanel(PanelName type)
{
    PruneDead();
    const auto it = m_panels.find(type);
    return it != m_panels.end() ? it->second.Get() : nullptr;
}

// The result holds raw pointers that are good for immediate use only; entries whose panel has died
// are skipped rather than returned as null.
std::vector<PanelBase *> PanelMgr::panelsDethList() const
{
    std::vector<PanelBase *> out;
    for (const auto &panel : m_panelsDethList)
    {
        if (PanelBase *p = panel.Get())
        {
            out.push_back(p);
        }
    }
    return out;
}

// While something is open, a request is kept only if its name is neither open nor already waiting;
// otherwise it is dropped along with its arguments. With A open and B waiting, another A or B
// changes nothing, while C is appended.
void PanelMgr::ShowPanel(PanelName panelName, ViewArgs panelArgs)
{
    if (AnyOpen())
    {
        const bool queued = std::any_of(m_cachePanel.begin(), m_cachePanel.end(),
                                        [panelName](const CacheClass &c) { return c.panelName == panelName; });
        if (!m_panels.contains(panelName) && !queued)
        {
            m_cachePanel.push_back({panelName, std::move(panelArgs)});
        }
        return;
    }

    // The same text finds the class in the registry and names the node, and the mask's click
    // handler later parses the node name to learn which panel to close.
    const std::string name(ToString(panelName));
    engine::Node &node = engine::Node::CreateUi(name);
    PanelBase *created = PanelRegistry::Create(name, node);
    if (created == nullptr)
    {
        engine::Log::Error("PanelMgr: no panel class named " + name);
        engine::Destroy(node);
        return;
    }
    const engine::Ref<PanelBase> panel(created);
    panel->OnInit(panelArgs);
    // OnInit may have destroyed the panel. Nothing has been registered yet, so there is nothing to
    // undo.
    if (!panel)
    {
        return;
    }
    if (panel->skin() == nullptr)
    {
        // Without its skin a dialog could never be closed and would hold the board frozen.
        engine::Log::Error("PanelMgr: " + name + " has no skin; it is not opened");
        engine::Destroy(panel->GetNode());
        return;
    }
    m_panels[panel->type()] = panel;
    MaskStyle(*panel);
    m_panelsDethList.push_back(panel);
    ChangePanelDeth(*panel);
    // Set only after ChangePanelDeth, which returns early for the current panel; set earlier, the
    // new panel would never be passed to SetPanelsLayer.
    m_current = panel;
    PanelShowing.Raise(panel->type());
    panel->OnShowing();
    if (!panel)
    {
        return;
    }
    // Each show style animates only some of these values, so the others must already be at rest. A
    // vertical slide, for example, never touches scale or rotation.
    engine::Node &panelNode = panel->GetNode();
    panelNode.SetLocalPosition({0.0f, 0.0f, 0.0f});
    panelNode.SetLocalScale({1.0f, 1.0f, 1.0f});
    panelNode.SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    StartShowPanel(*panel, panel->GetPanelShowStyle(), true);
    if (ActionShow)
    {
        ActionShow();
    }
}

void PanelMgr::ShowPanelOrUpdateWaiting(PanelName panelName, ViewArgs panelArgs)
{
    if (!AnyOpen())
    {
        ShowPanel(panelName, std::move(panelArgs));
        return;
    }
    const auto waiting = std::find_if(m_cachePanel.begin(), m_cachePanel.end(),
                                      [panelName](const CacheClass &c) { return c.panelName == panelName; });
    // The waiting request keeps its place and only its arguments change: with B(1), C waiting,
    // asking for B(2) gives B(2), C.
    if (waiting != m_cachePanel.end())
    {
        waiting->objectValue = std::move(panelArgs);
        return;
    }
    m_cachePanel.push_back({panelName, std::move(panelArgs)});
}

void PanelMgr::QueuePanel(PanelName panelName, ViewArgs panelArgs)
{
    if (!AnyOpen())
    {
        ShowPanel(panelName, std::move(panelArgs));
        return;
    }
    // No duplicate check, so three calls for one name leave three entries, each opened in its
    // turn.
    m_cachePanel.push_back({panelName, std::move(panelArgs)});
}

// The panel leaves the draw order at once but stays in m_panels, which keeps the queue waiting
// during the animation. ActionHide is called even when no such panel was found.
void PanelMgr::HidePanel(PanelName type)
{
    if (PanelBase *panel = GetPanel(type))
    {
        const engine::Ref<PanelBase> ref(panel);
        // Set before the animation starts, because TakesInput reads it and the buttons must stop
        // responding while the panel is still visible.
        panel->_closing = true;
        std::erase_if(m_panelsDethList, [&](const engine::Ref<PanelBase> &p) { return p == ref; });
        // With the Nomal style this destroys the panel and may open the next waiting one before it
        // returns, so the panel pointer must not be used afterwards.
        StartShowPanel(*panel, panel->GetPanelShowStyle(), false);
    }
    else
    {
        engine::Log::Error("关闭的 " + std::string(ToString(type)) + " 面板不存在!");
    }
    if (ActionHide)
    {
        ActionHide();
    }
}

// The queue is served even when no panel of this type is found, so a call can also start the next
// waiting request.
void PanelMgr::DestroyPanel(PanelName type)
{
    if (PanelBase *panel = GetPanel(type); panel != nullptr && !panel->cache())
    {
        const engine::Ref<PanelBase> ref(panel);
        panel->_closing = true;
        // The hooks run while the panel is still registered, so code called from them still sees
        // it as open, and a ShowPanel made there is queued rather than opened on top.
        panel->OnHideDone();
        PanelHidden.Raise(type);
        m_panels.erase(type);
        std::erase_if(m_panelsDethList, [&](const engine::Ref<PanelBase> &p) { return p == ref || !p; });
        // OnHideDone or a PanelHidden listener may already have destroyed the node.
        if (ref)
        {
            engine::Destroy(ref->GetNode());
        }
    }
    // The node is gone at the end of the frame, but it no longer counts as open, so the first waiting
    // request opens now and the later ones queue up behind it again, in their order.
    std::vector<CacheClass> waiting;
    // The queue is emptied first because the loop appends to it again. With A, B, B waiting, A
    // opens and both B go back in order. If A fails to open, nothing is open and the first B is
    // tried next.
    waiting.swap(m_cachePanel);
    for (CacheClass &request : waiting)
    {
        if (AnyOpen())
        {
            // Straight back in line: ShowPanel would drop a second request of the same name.
            m_cachePanel.push_back(std::move(request));
        }
        else
        {
            ShowPanel(request.panelName, std::move(request.objectValue));
        }
    }
}

void PanelMgr::CloseAllPanel()
{
    PruneDead();
    // Works on a copy because HidePanel can erase from m_panels, or add a waiting panel to it,
    // while the loop runs. Waiting requests are not cancelled.
    std::vector<engine::Ref<PanelBase>> open;
    for (const auto &[type, panel] : m_panels)
    {
        open.push_back(panel);
    }
    for (const auto &panel : open)
    {
        if (panel)
        {
            HidePanel(panel->type());
        }
    }
    m_panelsDethList.clear();
}

void PanelMgr::Destroy()
{
}

float PanelMgr::MaskAlpha(PanelMaskSytle style)
{
    switch (style)
    {
    case PanelMaskSytle::OpacityNone:
    case PanelMaskSytle::Opacity:
        return 1.0f;
    case PanelMaskSytle::TranslucenceNone:
    case PanelMaskSytle::Translucence:
        return 0.9f;
    case PanelMaskSytle::None:
    case PanelMaskSytle::LucencyNone:
    case PanelMaskSytle::Lucency:
        return 0.0f;
    }
    // Reached only by a value outside the enumerators, which gets an invisible mask.
    return 0.0f;
}

// Styles pair up by opacity: Translucence and TranslucenceNone both draw at 0.9, but only the
// first closes its panel on a click.
bool PanelMgr::MaskCloses(PanelMaskSytle style)
{
    return style == PanelMaskSytle::Opacity || style == PanelMaskSytle::Translucence ||
           style == PanelMaskSytle::Lucency;
}

void PanelMgr::MaskStyle(PanelBase &go)
{
    engine::Node *mask = ResourceMgr::GetInstance().CreateTransform("PanelMask", true);
    engine::Node &panelNode = go.GetNode();
    if (mask != nullptr)
    {
        mask->EnsureRect();
        if (engine::Node *canvas = engine::Engine::Get().GetScene().Find("Canvas");
            canvas != nullptr && canvas->HasRect())
        {
            mask->SetSizeDelta(canvas->GetRectSize());
        }
        auto &button = ComponentEx::GetOrAddComponent<ButtonEx>(*mask);
        // Captures nothing and looks up the owner at click time through the parent's name. The
        // mask must therefore stay a direct child of the panel node, and that node must keep its
        // PanelName text, or the click does nothing.
        button.onLeftClick = [](engine::Node &maskNode)
        {
            engine::Node *owner = maskNode.GetParent();
            if (owner == nullptr)
            {
                return;
            }
            if (const auto name = ParsePanelName(owner->GetName()))
            {
                PanelMgr::GetInstance().HidePanel(*name);
            }
        };
        const PanelMaskSytle style = go.GetPanelMaskStyle();
        if (!MaskCloses(style))
        {
            // Replaces the closing handler set above with one that does nothing.
            button.onLeftClick = [](engine::Node &) {};
        }
        auto &image = ComponentEx::GetOrAddComponent<engine::Image>(*mask);
        image.SetColor({0.0f, 0.0f, 0.0f, MaskAlpha(style)});
        mask->SetParent(&panelNode, true);
        // Local values are relative to the parent, so they are set after the mask has been
        // attached.
        mask->SetLocalPosition({0.0f, 0.0f, 0.0f});
        mask->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        mask->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    LayerMgr::GetInstance().SetLayer(panelNode, LayerType::Panel);
}

void PanelMgr::ChangePanelDeth(PanelBase &panel)
{
    const engine::Ref<PanelBase> ref(panel);
    const auto it = std::find(m_panelsDethList.begin(), m_panelsDethList.end(), ref);
    if (it == m_panelsDethList.end())
    {
        engine::Log::Error("面板不存在");
        return;
    }
    // The current panel is taken to be on top already. Any other moves to the end and the layers
    // are reassigned: A, B, C becomes B, C, A for A.
    if (ref == m_current)
    {
        return;
    }
    m_panelsDethList.erase(it);
    m_panelsDethList.push_back(ref);
    LayerMgr::GetInstance().SetPanelsLayer(panelsDethList());
}

std::function<void()> PanelMgr::FinishHandler(PanelBase &go, bool isOpen)
{
    // The callback holds a reference, not a pointer, because the panel can be destroyed before its
    // tween ends.
    const engine::Ref<PanelBase> panel(go);
    return [panel, isOpen]
    {
        if (!panel)
        {
            return;
        }
        if (isOpen)
        {
            panel->OnShowed();
            return;
        }
        // Only this very panel: another of the same name may have opened since.
        PanelMgr &mgr = PanelMgr::GetInstance();
        if (mgr.GetPanel(panel->type()) == panel.Get())
        {
            mgr.DestroyPanel(panel->type());
        }
    };
}

void PanelMgr::StartShowPanel(PanelBase &go, PanelShowStyle showStyle, bool isOpen)
{
    switch (showStyle)
    {
    case PanelShowStyle::Nomal:
        ShowNomal(go, isOpen);
        break;
    case PanelShowStyle::CenterScaleBigNomal:
        CenterScaleBigNomal(go, isOpen);
        break;
    case PanelShowStyle::UpToSlide:
        TopAndDownToSlide(go, true, isOpen);
        break;
    case PanelShowStyle::DownToSlide:
        TopAndDownToSlide(go, false, isOpen);
        break;
    case PanelShowStyle::LeftToSlide:
        LeftAndRightToSlide(go, false, isOpen);
        break;
    case PanelShowStyle::RightToSlide:
        LeftAndRightToSlide(go, true, isOpen);
        break;
    case PanelShowStyle::SomeplaceToSlide:
        SomeplaceToSlide(go, isOpen);
        break;
    }
}

// There is no tween here, so OnShowed or the destruction happens before this call returns. Opening
// acts on current(), which ShowPanel sets beforehand.
void PanelMgr::ShowNomal(PanelBase &go, bool isOpen)
{
    if (isOpen)
    {
        if (PanelBase *panel = current())
        {
            panel->GetNode().SetActive(true);
            panel->OnShowed();
        }
    }
    else
    {
        FinishHandler(go, false)();
    }
}

void PanelMgr::CenterScaleBigNomal(PanelBase &go, bool isOpen)
{
    auto &scale = ComponentEx::GetOrAddComponent<TweenScale>(go.GetNode());
    scale.from = {0.0f, 0.0f, 0.0f};
    scale.to = {1.0f, 1.0f, 1.0f};
    scale.duration = go.GetOpenDuration();
    scale.ease = engine::Ease::InOutSine;
    scale.style = TweenStyle::Once;
    // The tween component is reused between opening and closing, so the callback must be replaced
    // each time; the one left from opening would call OnShowed instead of destroying the panel.
    scale.onFinished = FinishHandler(go, isOpen);
    go.GetNode().SetActive(true);
    scale.Play(isOpen);
}

void PanelMgr::TopAndDownToSlide(PanelBase &go, bool isTop, bool isOpen)
{
    auto &position = ComponentEx::GetOrAddComponent<TweenPosition>(go.GetNode());
    // UpToSlide passes isTop as true and starts at y = 1000; DownToSlide starts at y = -1000. Both
    // come to rest at 0.
    position.from = {0.0f, isTop ? 1000.0f : -1000.0f, 0.0f};
    position.to = {0.0f, 0.0f, 0.0f};
    position.duration = go.GetOpenDuration();
    position.ease = engine::Ease::InOutSine;
    position.style = TweenStyle::Once;
    position.onFinished = FinishHandler(go, isOpen);
    go.GetNode().SetActive(true);
    position.Play(isOpen);
}

void PanelMgr::LeftAndRightToSlide(PanelBase &go, bool isRight, bool isOpen)
{
    auto &position = ComponentEx::GetOrAddComponent<TweenPosition>(go.GetNode());
    position.from = {isRight ? 1000.0f : -1000.0f, 0.0f, 0.0f};
    position.to = {0.0f, 0.0f, 0.0f};
    position.duration = go.GetOpenDuration();
    position.ease = engine::Ease::InOutSine;
    position.style = TweenStyle::Once;
    position.onFinished = FinishHandler(go, isOpen);
    // The fade runs alongside the slide for the same duration. Only the slide carries the finish
    // callback, so it runs once.
    auto &alpha = ComponentEx::GetOrAddComponent<TweenAlpha>(go.GetNode());
    alpha.from = 0.0f;
    alpha.to = 1.0f;
    alpha.duration = go.GetOpenDuration();
    alpha.style = TweenStyle::Once;
    go.GetNode().SetActive(true);
    position.Play(isOpen);
    alpha.Play(isOpen);
}

void PanelMgr::SomeplaceToSlide(PanelBase &go, bool isOpen)
{
    std::uniform_int_distribution<int> x(0, 1919);
    std::uniform_int_distribution<int> y(0, 1079);
    auto &position = ComponentEx::GetOrAddComponent<TweenPosition>(go.GetNode());
    // Both ranges include their ends. A new point is drawn on every call, so a closing panel
    // usually leaves towards a different place than it came from.
    position.from = {static_cast<float>(x(SlideRandom())), static_cast<float>(y(SlideRandom())), 0.0f};
    position.to = {0.0f, 0.0f, 0.0f};
    position.duration = go.GetOpenDuration();
    position.ease = engine::Ease::Linear;
    position.style = TweenStyle::Once;
    position.onFinished = FinishHandler(go, isOpen);
    auto &scale = ComponentEx::GetOrAddComponent<TweenScale>(go.GetNode());
    scale.from = {0.0f, 0.0f, 0.0f};
    scale.to = {1.0f, 1.0f, 1.0f};
    scale.duration = go.GetOpenDuration();
    scale.ease = engine::Ease::Linear;
    scale.style = TweenStyle::Once;
    go.GetNode().SetActive(true);
    position.Play(isOpen);
    scale.Play(isOpen);
}
