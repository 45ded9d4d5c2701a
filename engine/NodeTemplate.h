#pragma once

#include "engine/Asset.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <span>

namespace engine
{

class Node;

/// A node tree with its components, as JSON. Instantiating it builds a fresh tree; the template
/// itself never changes.
///
/// A node entry: "name", "tag", "active", "position" [x, y, z], "rotation" (degrees, or [x, y, z]),
/// "scale" (number or [x, y, z]), "rect" {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "size"},
/// "components" [{"type": ..., fields}], "children" [entries]. An entry with "template" instantiates that
/// template in its place; its other fields override the placed root's.
class NodeTemplate final : public Asset
{
  public:
    NodeTemplate(std::string path, nlohmann::json root);

    const nlohmann::json &GetJson() const
    {
        return m_root;
    }
    /// Builds the tree under `parent` (or at the top of the scene) and activates it: components get
    /// Awake and OnEnable in tree order once every reference inside the tree is resolved.
    Node &Instantiate(Node *parent = nullptr) const;

    std::size_t GetMemoryBytes() const override
    {
        return m_memoryBytes;
    }

    /// The largest template file read: about thirty times the largest the game has.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 20;

    static std::span<const char *const> Extensions();
    /// Null, with a log line, for a file over kMaxFileBytes or not holding one JSON object.
    static std::shared_ptr<NodeTemplate> LoadFile(const std::filesystem::path &file, const std::string &path);

  private:
    nlohmann::json m_root;
    std::size_t m_memoryBytes = 0;
};

} // namespace engine
