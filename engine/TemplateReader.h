#pragma once

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine
{

class Sprite;
class TemplateInstantiator;

/// What a component sees of its entry in a template while it reads its fields.
/// Reads of missing fields leave the field as it is; a field of the wrong form is logged and skipped.
class TemplateReader
{
  public:
    TemplateReader(TemplateInstantiator &instantiator, const nlohmann::json &json, Node &node);

    const nlohmann::json &Json() const
    {
        return m_json;
    }
    bool Has(std::string_view key) const;
    Node &GetNode() const
    {
        return m_node;
    }
    /// A reader over `json`, a part of this entry (such as an element of a list field), so that node
    /// paths inside it resolve like the entry's own. `json` must outlive the reader.
    TemplateReader Nested(const nlohmann::json &json) const
    {
        return TemplateReader(m_instantiator, json, m_node);
    }
    /// The resource path of the template being read, for messages.
    const std::string &TemplatePath() const;

    void Read(std::string_view key, bool &out) const;
    void Read(std::string_view key, int &out) const;
    void Read(std::string_view key, float &out) const;
    void Read(std::string_view key, double &out) const;
    void Read(std::string_view key, std::string &out) const;
    void Read(std::string_view key, Vec2 &out) const;
    void Read(std::string_view key, Vec3 &out) const;
    void Read(std::string_view key, Color &out) const;
    /// A sprite by resource path; a path with no sprite behind it is logged and leaves `out` as it is.
    void ReadSprite(std::string_view key, std::shared_ptr<Sprite> &out) const;

    /// A reference to a node of the same template, by its path from the template's root ("" is the
    /// root, "Content/Text" a descendant). It is resolved once the whole tree is built, before Awake.
    /// For a component type, the reference is that node's component of the type.
    template <class T> void ReadRef(std::string_view key, Ref<T> &out)
    {
        std::string path;
        if (!ReadRefPath(key, path))
        {
            return;
        }
        Defer(path,
              [&out](Node &target)
              {
                  if constexpr (std::is_same_v<T, Node>)
                  {
                      out = Ref<Node>(target);
                  }
                  else
                  {
                      out = Ref<T>(target.GetComponent<T>());
                  }
              });
    }

  private:
    bool ReadRefPath(std::string_view key, std::string &path) const;
    void Defer(std::string path, std::function<void(Node &)> assign);
    void WrongForm(std::string_view key, const char *expected) const;

    TemplateInstantiator &m_instantiator;
    const nlohmann::json &m_json;
    Node &m_node;
};

/// Parses "#RRGGBB" or "#RRGGBBAA"; false when `text` is neither.
bool ParseHexColor(std::string_view text, Color &out);

} // namespace engine
