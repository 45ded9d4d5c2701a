/*
 * Keeps the scene tree: ownership, activity, sibling order, placement and components. An attached
 * node is owned by one list, its parent's children or the scene's roots, and refers to its parent
 * by raw pointer. Activity changes run down the tree through RefreshActiveInHierarchy, which calls
 * the engine's component hooks. World placement is not stored: getters work it out from local
 * values along the parent chain, and setters convert back to local values and stamp the node from
 * a clock shared by all nodes.
 */
#include "engine/Node.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/StaticReset.h"
#include "engine/physics/ContactHandler.h"

#include <algorithm>
#include <cmath>

namespace engine
{

std::uint64_t Node::s_placementClock = 0;

Node::Node(std::string name) : m_name(std::move(name))
{
    // The static's initializer runs with the first node only, so the clock's reset is registered
    // once however many nodes are made.
    static const bool registered = StaticReset::Register([] { s_placementClock = 0; });
    (void)registered;
}

Node::~Node()
{
    // Components go before children so that a component's destructor still sees its subtree.
    m_lookup.clear();
    // The lookup and the listener list hold raw pointers to components, so they are emptied before
    // the components go.
    m_contactListeners.clear();
    m_components.clear();
    m_children.clear();
}

Node &Node::Create(std::string name, Node *parent)
{
    return CreateDetached(std::move(name), parent, Engine::Get().GetScene(), true);
}

Node &Node::CreateUi(std::string name, Node *parent)
{
    Node &node = Create(std::move(name), parent);
    node.EnsureRect();
    return node;
}

// With `activate` the node joins its owner's list, and the refresh then turns it on, unless the
// parent is inactive. Without it the node has a scene but no parent or owner, and stays inactive
// in the hierarchy; the caller must take ownership.
Node &Node::CreateDetached(std::string name, Node *parent, Scene &scene, bool activate)
{
    std::unique_ptr<Node> owned(new Node(std::move(name)));
    Node &node = *owned;
    node.m_scene = &scene;
    if (!activate)
    {
        // A tree under construction: nobody owns it yet, the template instantiator does.
        owned.release();
        return node;
    }
    if (parent != nullptr)
    {
        node.m_parent = parent;
        parent->m_children.push_back(std::move(owned));
        node.RefreshActiveInHierarchy(parent->m_activeInHierarchy);
    }
    else
    {
        scene.m_roots.push_back(std::move(owned));
        node.RefreshActiveInHierarchy(true);
    }
    return node;
}

void Node::SetActive(bool active)
{
    if (m_activeSelf == active)
    {
        return;
    }
    m_activeSelf = active;
    // A root outside the scene's list, such as one under construction, counts as having an
    // inactive parent, so switching it on runs no hooks yet.
    const bool parentActive = m_parent != nullptr ? m_parent->m_activeInHierarchy : IsAttachedRoot();
    RefreshActiveInHierarchy(parentActive);
}

bool Node::IsAttachedRoot() const
{
    if (m_parent != nullptr || m_scene == nullptr)
    {
        return false;
    }
    return std::any_of(m_scene->m_roots.begin(), m_scene->m_roots.end(),
                       [this](const auto &root) { return root.get() == this; });
}

void Node::RefreshActiveInHierarchy(bool parentActive)
{
    const bool now = parentActive && m_activeSelf;
    // Children depend only on this value and their own flags, so without a change here the subtree
    // needs no walk.
    if (now == m_activeInHierarchy)
    {
        return;
    }
    m_activeInHierarchy = now;
    TouchState();
    Engine &engine = Engine::Get();
    // Index loops: hooks may add components or children while we walk.
    for (std::size_t i = 0; i < m_components.size(); ++i)
    {
        Component &component = *m_components[i];
        if (now)
        {
            engine.OnComponentActivated(component);
        }
        else
        {
            engine.OnComponentDeactivated(component);
        }
        if (m_activeInHierarchy != now)
        {
            return; // a hook switched us again; that call has done the rest
        }
    }
    for (std::size_t i = 0; i < m_children.size(); ++i)
    {
        // Passes the current value and not `now`: a child's hook may have switched this node, and
        // the remaining children must follow the newest state.
        m_children[i]->RefreshActiveInHierarchy(m_activeInHierarchy);
    }
}

// Hands ownership to the caller; dropping the result destroys the node and its subtree. Null means
// the node was in no owning list. Activity stays as it was, so the caller has to refresh it once
// the node has its new place.
std::unique_ptr<Node> Node::DetachFromParent()
{
    auto &siblings = m_parent != nullptr ? m_parent->m_children : m_scene->m_roots;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto &n) { return n.get() == this; });
    if (it == siblings.end())
    {
        return nullptr;
    }
    std::unique_ptr<Node> owned = std::move(*it);
    siblings.erase(it);
    m_parent = nullptr;
    return owned;
}

void Node::SetParent(Node *parent, bool worldPositionStays)
{
    if (parent == m_parent)
    {
        return;
    }
    if (parent != nullptr && (parent == this || parent->IsChildOf(*this)))
    {
        return; // a node cannot go under its own subtree
    }
    // Read before the detach, while the old parent chain still defines the world placement.
    const Vec3 worldPosition = GetPosition();
    const float worldAngle = GetWorldAngle();
    const Vec3 worldScale = GetLossyScale();

    std::unique_ptr<Node> owned = DetachFromParent();
    if (!owned)
    {
        return;
    }
    if (parent != nullptr)
    {
        m_parent = parent;
        parent->m_children.push_back(std::move(owned));
    }
    else
    {
        m_scene->m_roots.push_back(std::move(owned));
    }

    TouchPlacement();
    if (worldPositionStays)
    {
        const Vec3 parentScale = parent != nullptr ? parent->GetLossyScale() : Vec3{1.0f, 1.0f, 1.0f};
        // The world scale is divided by the new parent's: 6 under 2 becomes 3, and under 0 it
        // stays 6. Angles are subtracted and wrapped: world 30 under a parent at 50 becomes 340.
        m_localScale = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                        SafeDivide(worldScale.z, parentScale.z)};
        const float parentAngle = parent != nullptr ? parent->GetWorldAngle() : 0.0f;
        m_localEuler.z = NormalizeDegrees(worldAngle - parentAngle);
        SetPosition(worldPosition);
    }
    // Comes last, so that component hooks see the new parent and the final placement.
    RefreshActiveInHierarchy(parent != nullptr ? parent->m_activeInHierarchy : true);
}

// Takes one name off the path per round: "a/b" looks for child a, then for b below it. An empty
// path gives the node itself. Among children of the same name only the first is followed, even if
// the rest of the path exists under another.
Node *Node::Find(std::string_view path) const
{
    const Node *current = this;
    while (!path.empty())
    {
        const std::size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Node *next = nullptr;
        for (const auto &child : current->m_children)
        {
            if (child->m_name == head)
            {
                next = child.get();
                break;
            }
        }
        if (next == nullptr)
        {
            return nullptr;
        }
        current = next;
    }
    return const_cast<Node *>(current);
}

std::size_t Node::GetSiblingIndex() const
{
    const auto &siblings = m_parent != nullptr ? m_parent->m_children : m_scene->m_roots;
    for (std::size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i].get() == this)
        {
            return i;
        }
    }
    return 0;
}

void Node::SetSiblingIndex(std::size_t index)
{
    auto &siblings = m_parent != nullptr ? m_parent->m_children : m_scene->m_roots;
    const std::size_t current = GetSiblingIndex();
    if (current >= siblings.size())
    {
        return;
    }
    // The index is the final position, counted after the node is taken out: moving A to 2 in A, B,
    // C leaves B, C and then gives B, C, A. Larger values are cut to the last place.
    index = std::min(index, siblings.size() - 1);
    std::unique_ptr<Node> owned = std::move(siblings[current]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(current));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

void Node::SetAsLastSibling()
{
    const auto &siblings = m_parent != nullptr ? m_parent->m_children : m_scene->m_roots;
    if (!siblings.empty())
    {
        SetSiblingIndex(siblings.size() - 1);
    }
}

bool Node::IsChildOf(const Node &ancestor) const
{
    for (const Node *n = m_parent; n != nullptr; n = n->m_parent)
    {
        if (n == &ancestor)
        {
            return true;
        }
    }
    return false;
}

Node &Node::Root()
{
    Node *n = this;
    while (n->m_parent != nullptr)
    {
        n = n->m_parent;
    }
    return *n;
}

Vec3 Node::GetLocalPosition() const
{
    if (m_rect)
    {
        // With a rectangle, x and y come from the anchors and so follow the parent's size;
        // m_localPosition supplies only z.
        const Vec2 xy = AnchorReference() + m_rect->anchoredPosition;
        return {xy.x, xy.y, m_localPosition.z};
    }
    return m_localPosition;
}

void Node::SetLocalPosition(Vec3 position)
{
    if (m_rect)
    {
        // The inverse of GetLocalPosition: the anchor point is taken off, so reading the position
        // back gives the same x and y.
        m_rect->anchoredPosition = position.XY() - AnchorReference();
    }
    m_localPosition = position;
    TouchPlacement();
}

ParentPlacement::Link Node::OwnLink() const
{
    return {GetLocalPosition().XY(), m_localEuler.z, m_localScale};
}

// Applies this node's link first and then each ancestor's, up to the root.
Vec2 Node::LocalToWorld(Vec2 local) const
{
    const Vec2 inParent = OwnLink().ToParent(local);
    return m_parent != nullptr ? m_parent->LocalToWorld(inParent) : inParent;
}

// Undoes the links in the opposite order: the recursion reaches the root first and applies this
// node's own link last.
Vec2 Node::WorldToLocal(Vec2 world) const
{
    const Vec2 inParent = m_parent != nullptr ? m_parent->WorldToLocal(world) : world;
    return OwnLink().FromParent(inParent);
}

Vec3 Node::GetPosition() const
{
    const Vec3 lp = GetLocalPosition();
    if (m_parent == nullptr)
    {
        return lp;
    }
    const Vec2 xy = m_parent->LocalToWorld(lp.XY());
    // Depth is only summed up the tree; rotation and scale do not affect it.
    return {xy.x, xy.y, m_parent->GetPosition().z + lp.z};
}

void Node::SetPosition(Vec3 position)
{
    if (m_parent == nullptr)
    {
        SetLocalPosition(position);
        return;
    }
    const Vec2 xy = m_parent->WorldToLocal(position.XY());
    SetLocalPosition({xy.x, xy.y, position.z - m_parent->GetPosition().z});
}

// Adds up the z angles alone and wraps the sum: 200 under 200 gives 40. Tilts about x and y do not
// count here, unlike in GetRotation.
float Node::GetWorldAngle() const
{
    float angle = 0.0f;
    for (const Node *n = this; n != nullptr; n = n->m_parent)
    {
        angle += n->m_localEuler.z;
    }
    return NormalizeDegrees(angle);
}

Quat Node::GetRotation() const
{
    Quat q = GetLocalRotation();
    for (const Node *n = m_parent; n != nullptr; n = n->m_parent)
    {
        // The ancestor goes on the left because the right factor of a quaternion product is
        // applied first.
        q = n->GetLocalRotation() * q;
    }
    return q;
}

void Node::SetRotation(Quat rotation)
{
    Vec3 euler = rotation.ToEuler();
    if (m_parent != nullptr)
    {
        // Only z is made relative to the parent; x and y are stored as given.
        euler.z = NormalizeDegrees(euler.z - m_parent->GetWorldAngle());
    }
    m_localEuler = euler;
    TouchPlacement();
}

// Multiplies axis by axis without regard to rotation, so 2 under 3 gives 6 on that axis.
Vec3 Node::GetLossyScale() const
{
    Vec3 s = m_localScale;
    for (const Node *n = m_parent; n != nullptr; n = n->m_parent)
    {
        s = {s.x * n->m_localScale.x, s.y * n->m_localScale.y, s.z * n->m_localScale.z};
    }
    return s;
}

UiRect &Node::EnsureRect()
{
    // Stamped even when the rectangle exists, because the caller gets a reference through which it
    // can move or resize the node.
    TouchPlacement();
    if (!m_rect)
    {
        // Once the rectangle exists, GetLocalPosition reads the anchors instead. Setting the old
        // position again works out the anchored position that keeps the node in place.
        const Vec3 local = m_localPosition;
        m_rect.emplace();
        SetLocalPosition(local);
    }
    return *m_rect;
}

Vec2 Node::ParentRectSize() const
{
    return m_parent != nullptr && m_parent->m_rect ? m_parent->GetRectSize() : Vec2{};
}

Vec2 Node::AnchorReference() const
{
    if (m_parent == nullptr || !m_parent->m_rect)
    {
        return {};
    }
    return ParentPlacement::AnchorReference(m_parent->GetRectSize(), m_parent->m_rect->pivot, *m_rect);
}

Vec2 Node::GetAnchoredPosition() const
{
    return m_rect ? m_rect->anchoredPosition : m_localPosition.XY();
}

void Node::SetAnchoredPosition(Vec2 position)
{
    TouchPlacement();
    // The anchored position is relative to the anchors, so with a rectangle it is stored directly.
    // Without one it is the same as the local position.
    if (m_rect)
    {
        m_rect->anchoredPosition = position;
    }
    else
    {
        m_localPosition.x = position.x;
        m_localPosition.y = position.y;
    }
}

Vec3 Node::GetAnchoredPosition3D() const
{
    const Vec2 xy = GetAnchoredPosition();
    return {xy.x, xy.y, m_localPosition.z};
}

void Node::SetAnchoredPosition3D(Vec3 position)
{
    SetAnchoredPosition(position.XY());
    m_localPosition.z = position.z;
    TouchPlacement();
}

Vec2 Node::GetSizeDelta() const
{
    return m_rect ? m_rect->sizeDelta : Vec2{};
}

void Node::SetSizeDelta(Vec2 size)
{
    EnsureRect().sizeDelta = size;
}

Vec2 Node::GetRectSize() const
{
    if (!m_rect)
    {
        return {};
    }
    const Vec2 parentSize = ParentRectSize();
    // Anchors that lie apart add their share of the parent's size: a delta of 20 with anchors 0
    // and 1 in a parent 100 wide gives 120. Equal anchors leave just the delta.
    return {m_rect->sizeDelta.x + (m_rect->anchorMax.x - m_rect->anchorMin.x) * parentSize.x,
            m_rect->sizeDelta.y + (m_rect->anchorMax.y - m_rect->anchorMin.y) * parentSize.y};
}

Vec2 Node::GetRectMin() const
{
    if (!m_rect)
    {
        return {};
    }
    const Vec2 size = GetRectSize();
    // The pivot is a fraction of the size: 0.5 of a width of 100 puts the left edge at -50.
    return {-m_rect->pivot.x * size.x, -m_rect->pivot.y * size.y};
}

void Node::AttachComponent(std::unique_ptr<Component> component)
{
    Component &c = *component;
    c.m_node = this;
    m_components.push_back(std::move(component));
    // Needed on adding too, since the lookup may hold a "none" for the type that has just arrived.
    ComponentsChanged(nullptr);
    if (auto *handler = dynamic_cast<ContactHandler *>(&c))
    {
        m_contactListeners.push_back({&c, handler});
        TouchState();
    }
    // Activation comes last: its hook may look up components, so the node pointer, component list
    // and listeners must be in place.
    if (m_activeInHierarchy)
    {
        Engine::Get().OnComponentActivated(c);
    }
}

// `removed` is null after an addition, where AttachComponent extends the listeners itself. On
// removal the pointer is only compared, and its entry must go so that contacts are not sent to a
// component that has left.
void Node::ComponentsChanged(const Component *removed)
{
    m_lookup.clear();
    if (removed != nullptr)
    {
        if (std::erase_if(m_contactListeners, [removed](const ContactListener &l) { return l.component == removed; }) !=
            0)
        {
            TouchState();
        }
    }
}

} // namespace engine
