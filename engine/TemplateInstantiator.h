#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace engine
{

class Node;
class Scene;

/// Builds one node tree from template JSON: nodes first, then references, then activation.
class TemplateInstantiator
{
  public:
    TemplateInstantiator(std::string templatePath, Scene &scene);
    Node &Instantiate(const nlohmann::json &root, Node *parent);

    const std::string &TemplatePath() const
    {
        return m_templatePath;
    }
    void Defer(std::string path, std::function<void(Node &)> assign, Node &relativeTo);

  private:
    struct PendingRef
    {
        std::string path;
        Node *root;
        std::function<void(Node &)> assign;
    };

    Node &BuildNode(const nlohmann::json &entry, Node *parent, int depth, bool templateRoot);
    void ApplyNodeFields(Node &node, const nlohmann::json &entry);
    void Warn(const std::string &message) const;

    std::string m_templatePath;
    Scene &m_scene;
    std::vector<PendingRef> m_refs;
    std::vector<Node *> m_templateRoots; // the root of each (nested) template, innermost last
};

} // namespace engine
