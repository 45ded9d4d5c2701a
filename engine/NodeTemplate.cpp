/*
 * Turns JSON node entries into live node trees. A loaded template stays as JSON, and each
 * instantiation walks it depth first: a node is created, its fields are applied, its components
 * are attached and read their values through a TemplateReader, then its children follow.
 * References between nodes are only queued during the walk, because their targets may not exist
 * yet. Once the tree is whole they are resolved, and only then is it hung into the scene and
 * activated. Fields of the wrong form are skipped, so the values already there stand.
 */
#include "engine/NodeTemplate.h"

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateInstantiator.h"
#include "engine/TemplateReader.h"

#include <charconv>
#include <fstream>

namespace engine
{

namespace
{

// Counts child levels and template expansions together, so a template that places itself also
// comes to an end.
constexpr int kMaxTemplateDepth = 32;

/// The bytes a parsed JSON value holds: its values plus the text of its strings and keys.
std::size_t JsonBytes(const nlohmann::json &j)
{
    // Each call counts its own value and recursion adds the rest: {"a": 1} gives two values plus
    // the capacity of the key. The containers' own bookkeeping is left out, so the sum is an
    // estimate.
    std::size_t bytes = sizeof(nlohmann::json);
    if (j.is_string())
    {
        bytes += j.get_ref<const std::string &>().capacity();
    }
    else if (j.is_object())
    {
        for (const auto &[key, value] : j.items())
        {
            bytes += key.capacity() + JsonBytes(value);
        }
    }
    else if (j.is_array())
    {
        for (const nlohmann::json &value : j)
        {
            bytes += JsonBytes(value);
        }
    }
    return bytes;
}

// Extra elements are ignored. On failure `out` may be partly written, so callers pass a scratch
// array and copy it only on success.
bool ReadNumbers(const nlohmann::json &j, float *out, std::size_t count)
{
    if (!j.is_array() || j.size() < count)
    {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!j[i].is_number())
        {
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

bool ReadVec2(const nlohmann::json &j, Vec2 &out)
{
    float v[2];
    if (!ReadNumbers(j, v, 2))
    {
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

// Two numbers are enough and keep the z already in `out`: [5, 6] over (1, 2, 3) gives (5, 6, 3).
// On failure `out` is untouched.
bool ReadVec3(const nlohmann::json &j, Vec3 &out)
{
    if (j.is_array() && j.size() == 2)
    {
        Vec2 v;
        if (!ReadVec2(j, v))
        {
            return false;
        }
        out = {v.x, v.y, out.z};
        return true;
    }
    float v[3];
    if (!ReadNumbers(j, v, 3))
    {
        return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
}

} // namespace

bool ParseHexColor(std::string_view text, Color &out)
{
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9))
    {
        return false;
    }
    unsigned value = 0;
    const auto result = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    // from_chars stops at the first character that is no hex digit, so the end pointer must be
    // checked too: "#12G456" would otherwise pass as 0x12.
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size())
    {
        return false;
    }
    // Six digits get an opaque alpha appended, so both forms unpack alike: "#FF8000" becomes
    // 0xFF8000FF, which gives (1, 0.502, 0, 1).
    if (text.size() == 7)
    {
        value = (value << 8) | 0xFFu;
    }
    out = {static_cast<float>((value >> 24) & 0xFFu) / 255.0f, static_cast<float>((value >> 16) & 0xFFu) / 255.0f,
           static_cast<float>((value >> 8) & 0xFFu) / 255.0f, static_cast<float>(value & 0xFFu) / 255.0f};
    return true;
}

// --- TemplateReader ---

TemplateReader::TemplateReader(TemplateInstantiator &instantiator, const nlohmann::json &json, Node &node)
    : m_instantiator(instantiator), m_json(json), m_node(node)
{
}

// The Read methods ask this first, because operator[] on a const JSON object must not be given a
// missing key.
bool TemplateReader::Has(std::string_view key) const
{
    return m_json.is_object() && m_json.contains(key);
}

const std::string &TemplateReader::TemplatePath() const
{
    return m_instantiator.TemplatePath();
}

// Only logs; the caller's value keeps its default and reading goes on.
void TemplateReader::WrongForm(std::string_view key, const char *expected) const
{
    Log::Warning("template " + TemplatePath() + ": node \"" + m_node.GetName() + "\": field \"" + std::string(key) +
                 "\" should be " + expected);
}

void TemplateReader::Read(std::string_view key, bool &out) const
{
    if (!Has(key))
    {
        return;
    }
    const auto &v = m_json[std::string(key)];
    if (v.is_boolean())
    {
        out = v.get<bool>();
    }
    else
    {
        WrongForm(key, "true or false");
    }
}

void TemplateReader::Read(std::string_view key, int &out) const
{
    if (!Has(key))
    {
        return;
    }
    const auto &v = m_json[std::string(key)];
    // A number written with a fraction, even 3.0, is parsed as floating point and refused here.
    if (v.is_number_integer())
    {
        out = v.get<int>();
    }
    else
    {
        WrongForm(key, "a whole number");
    }
}

void TemplateReader::Read(std::string_view key, float &out) const
{
    // Seeded with the current value, so a missing or wrong field hands the same float back.
    double d = out;
    Read(key, d);
    out = static_cast<float>(d);
}

void TemplateReader::Read(std::string_view key, double &out) const
{
    if (!Has(key))
    {
        return;
    }
    const auto &v = m_json[std::string(key)];
    if (v.is_number())
    {
        out = v.get<double>();
    }
    else
    {
        WrongForm(key, "a number");
    }
}

void TemplateReader::Read(std::string_view key, std::string &out) const
{
    if (!Has(key))
    {
        return;
    }
    const auto &v = m_json[std::string(key)];
    if (v.is_string())
    {
        out = v.get<std::string>();
    }
    else
    {
        WrongForm(key, "a text");
    }
}

void TemplateReader::Read(std::string_view key, Vec2 &out) const
{
    if (Has(key) && !ReadVec2(m_json[std::string(key)], out))
    {
        WrongForm(key, "[x, y]");
    }
}

void TemplateReader::Read(std::string_view key, Vec3 &out) const
{
    if (Has(key) && !ReadVec3(m_json[std::string(key)], out))
    {
        WrongForm(key, "[x, y, z]");
    }
}

void TemplateReader::Read(std::string_view key, Color &out) const
{
    if (!Has(key))
    {
        return;
    }
    const auto &v = m_json[std::string(key)];
    // A failed parse leaves `out` alone, and a text that is no color then fails ReadNumbers as
    // well and ends in the warning.
    if (v.is_string() && ParseHexColor(v.get<std::string>(), out))
    {
        return;
    }
    float c[4];
    if (ReadNumbers(v, c, 3))
    {
        // Channels of an array are taken as they are, with no scaling from 0-255. Alpha is
        // optional: [1, 0.5, 0] is opaque, and so is an array whose fourth element is not a
        // number.
        out = {c[0], c[1], c[2], v.size() > 3 && v[3].is_number() ? v[3].get<float>() : 1.0f};
        return;
    }
    WrongForm(key, "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

void TemplateReader::ReadSprite(std::string_view key, std::shared_ptr<Sprite> &out) const
{
    std::string path;
    Read(key, path);
    // A missing field, a wrong form and an empty text all end here and keep the current sprite, as
    // does a failed load below.
    if (path.empty())
    {
        return;
    }
    if (auto sprite = Resources::Get().Load<Sprite>(path))
    {
        out = std::move(sprite);
        return;
    }
    Log::Warning("template " + TemplatePath() + ": no sprite \"" + path + "\"");
}

bool TemplateReader::ReadRefPath(std::string_view key, std::string &path) const
{
    if (!Has(key))
    {
        return false;
    }
    const auto &v = m_json[std::string(key)];
    // An explicit null means "no reference" and is not reported, unlike other values that are not
    // text.
    if (v.is_null())
    {
        return false;
    }
    if (!v.is_string())
    {
        WrongForm(key, "a node path");
        return false;
    }
    path = v.get<std::string>();
    return true;
}

void TemplateReader::Defer(std::string path, std::function<void(Node &)> assign)
{
    m_instantiator.Defer(std::move(path), std::move(assign), m_node);
}

// --- TemplateInstantiator ---

TemplateInstantiator::TemplateInstantiator(std::string templatePath, Scene &scene)
    : m_templatePath(std::move(templatePath)), m_scene(scene)
{
}

void TemplateInstantiator::Warn(const std::string &message) const
{
    Log::Warning("template " + m_templatePath + ": " + message);
}

// Must be called while BuildNode is running. The root is stored now because the stack will have
// changed by the time the path is resolved; paths thus start at the innermost template being
// built, not at the node that holds the component.
void TemplateInstantiator::Defer(std::string path, std::function<void(Node &)> assign, Node & /*relativeTo*/)
{
    m_refs.push_back({std::move(path), m_templateRoots.back(), std::move(assign)});
}

Node &TemplateInstantiator::Instantiate(const nlohmann::json &root, Node *parent)
{
    // Built without a parent even when one is given, so that nothing is activated before the
    // references are assigned.
    Node &built = BuildNode(root, nullptr, 0, true);
    for (const PendingRef &ref : m_refs)
    {
        Node *target = ref.path.empty() || ref.path == "." ? ref.root : ref.root->Find(ref.path);
        if (target == nullptr)
        {
            // The assign callback is not run, so the component keeps what it had.
            Warn("no node \"" + ref.path + "\" for a reference");
            continue;
        }
        ref.assign(*target);
    }
    // Hand the finished tree to its parent; activation runs the components' Awake and OnEnable.
    std::unique_ptr<Node> owned(&built);
    if (parent != nullptr)
    {
        built.m_parent = parent;
        parent->m_children.push_back(std::move(owned));
        // The parent's own state is passed on; a top-level tree has nothing above it and gets
        // true.
        built.RefreshActiveInHierarchy(parent->ActiveInHierarchy());
    }
    else
    {
        m_scene.m_roots.push_back(std::move(owned));
        built.RefreshActiveInHierarchy(true);
    }
    return built;
}

// Builds one entry and its subtree, linked under `parent` if there is one. `templateRoot` marks
// the top of a template, which opens a new scope for reference paths.
Node &TemplateInstantiator::BuildNode(const nlohmann::json &entry, Node *parent, int depth, bool templateRoot)
{
    if (depth <= kMaxTemplateDepth && entry.is_object() && entry.contains("template") && entry["template"].is_string())
    {
        const std::string path = entry["template"].get<std::string>();
        if (auto nested = Engine::Get().GetResources().Load<NodeTemplate>(path))
        {
            // The nested root takes this entry's place under the same parent. The entry's node
            // fields are applied afterwards and so win over the template's; "components" and
            // "children" beside "template" are not read. If the load fails, the entry is built
            // below as an ordinary node.
            Node &node = BuildNode(nested->GetJson(), parent, depth + 1, true);
            ApplyNodeFields(node, entry);
            return node;
        }
        Warn("no template \"" + path + "\"");
    }

    // The name is read before the early returns, so that a node cut off for depth still carries
    // it.
    std::string name = "Node";
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
    {
        name = entry["name"].get<std::string>();
    }
    Node &node = Node::CreateDetached(std::move(name), nullptr, m_scene, false);
    if (parent != nullptr)
    {
        node.m_parent = parent;
        // The parent owns the node from here on. Only the topmost node stays unowned until
        // Instantiate wraps it.
        parent->m_children.emplace_back(&node);
    }
    if (depth > kMaxTemplateDepth)
    {
        Warn("nested too deep at \"" + node.GetName() + "\"; the rest is left out");
        return node;
    }
    if (!entry.is_object())
    {
        Warn("a node entry should be an object");
        return node;
    }
    // Pushed after the early returns, so each push meets its pop at the end.
    if (templateRoot)
    {
        m_templateRoots.push_back(&node);
    }
    // Fields come before components, so Deserialize finds the node's own name and placement set.
    // Overrides from an entry that places this template arrive only later.
    ApplyNodeFields(node, entry);

    if (entry.contains("components"))
    {
        const auto &components = entry["components"];
        if (!components.is_array())
        {
            Warn("\"components\" of \"" + node.GetName() + "\" should be a list");
        }
        else
        {
            for (const auto &c : components)
            {
                const std::string type = c.is_object() && c.contains("type") && c["type"].is_string()
                                             ? c["type"].get<std::string>()
                                             : std::string();
                std::unique_ptr<Component> component = ComponentRegistry::Create(type);
                if (!component)
                {
                    Warn("node \"" + node.GetName() + "\": unknown component type \"" + type + "\"");
                    continue;
                }
                // Taken before the move, since `component` is empty afterwards.
                Component &ref = *component;
                node.AttachComponent(std::move(component));
                TemplateReader reader(*this, c, node);
                reader.Read("enabled", ref.m_enabled);
                // m_enabled was written directly, so the clock has to be moved by hand, or lookups
                // cached under the old stamp would still count as current.
                Object::TouchState();
                ref.Deserialize(reader);
            }
        }
    }
    if (entry.contains("children"))
    {
        const auto &children = entry["children"];
        if (!children.is_array())
        {
            Warn("\"children\" of \"" + node.GetName() + "\" should be a list");
        }
        else
        {
            for (const auto &child : children)
            {
                BuildNode(child, &node, depth + 1, false);
            }
        }
    }
    if (templateRoot)
    {
        m_templateRoots.pop_back();
    }
    return node;
}

// Writes only the fields present, so it can run twice on one node: first with the template's own
// entry, then with the entry that places it. Fields of the wrong type are skipped without a
// warning.
void TemplateInstantiator::ApplyNodeFields(Node &node, const nlohmann::json &entry)
{
    if (!entry.is_object())
    {
        return;
    }
    if (entry.contains("name") && entry["name"].is_string())
    {
        node.m_name = entry["name"].get<std::string>();
    }
    if (entry.contains("tag") && entry["tag"].is_string())
    {
        node.m_tag = entry["tag"].get<std::string>();
    }
    if (entry.contains("active") && entry["active"].is_boolean())
    {
        node.m_activeSelf = entry["active"].get<bool>();
    }
    if (entry.contains("rect"))
    {
        const auto &r = entry["rect"];
        UiRect &rect = node.EnsureRect();
        if (r.is_object())
        {
            if (r.contains("anchorMin"))
            {
                ReadVec2(r["anchorMin"], rect.anchorMin);
            }
            if (r.contains("anchorMax"))
            {
                ReadVec2(r["anchorMax"], rect.anchorMax);
            }
            // Shorthand for a point anchor, read last so that it wins over the pair: [0.5, 1] puts
            // both anchors at (0.5, 1).
            if (r.contains("anchor") && ReadVec2(r["anchor"], rect.anchorMin))
            {
                rect.anchorMax = rect.anchorMin;
            }
            if (r.contains("pivot"))
            {
                ReadVec2(r["pivot"], rect.pivot);
            }
            if (r.contains("anchoredPosition"))
            {
                ReadVec2(r["anchoredPosition"], rect.anchoredPosition);
            }
            if (r.contains("size"))
            {
                ReadVec2(r["size"], rect.sizeDelta);
            }
        }
    }
    // Handled after "rect", so SetLocalPosition works with the anchors and pivot already in place.
    if (entry.contains("position"))
    {
        Vec3 p = node.m_localPosition;
        if (ReadVec3(entry["position"], p))
        {
            node.SetLocalPosition(p);
        }
    }
    if (entry.contains("rotation"))
    {
        const auto &r = entry["rotation"];
        // A single number turns about z and clears x and y: 45 gives (0, 0, 45).
        if (r.is_number())
        {
            node.m_localEuler = {0.0f, 0.0f, r.get<float>()};
        }
        else
        {
            ReadVec3(r, node.m_localEuler);
        }
    }
    if (entry.contains("scale"))
    {
        const auto &s = entry["scale"];
        // A single number scales all three axes, z included, while [x, y] keeps the old z.
        if (s.is_number())
        {
            const float v = s.get<float>();
            node.m_localScale = {v, v, v};
        }
        else
        {
            ReadVec3(s, node.m_localScale);
        }
    }
}

// --- NodeTemplate ---

Node &NodeTemplate::Instantiate(Node *parent) const
{
    // A new instantiator for each call, because its queue of references is not emptied after use.
    TemplateInstantiator instantiator(GetPath(), Engine::Get().GetScene());
    return instantiator.Instantiate(m_root, parent);
}

std::span<const char *const> NodeTemplate::Extensions()
{
    static const char *const extensions[] = {".json"};
    return extensions;
}

// JsonBytes reads m_root, as `root` has been moved from; m_root must therefore stay declared
// before m_memoryBytes. Measuring once is enough because the JSON does not change.
NodeTemplate::NodeTemplate(std::string path, nlohmann::json root)
    : Asset(std::move(path)), m_root(std::move(root)), m_memoryBytes(Asset::GetMemoryBytes() + JsonBytes(m_root))
{
}

std::shared_ptr<NodeTemplate> NodeTemplate::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
    // Checked before parsing, so an oversized file is never read into memory. A file of exactly
    // the limit passes.
    if (!ec && bytes > kMaxFileBytes)
    {
        Log::Warning("template " + path + ": " + file.string() + " holds " + std::to_string(bytes) +
                     " bytes, over the limit of " + std::to_string(kMaxFileBytes));
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        return nullptr;
    }
    // The last argument turns exceptions off; malformed text yields a discarded value instead.
    nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object())
    {
        Log::Warning("template " + path + ": " + file.string() + " is not a JSON object");
        return nullptr;
    }
    return std::make_shared<NodeTemplate>(path, std::move(root));
}

} // namespace engine
