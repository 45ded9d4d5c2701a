#pragma once

#include "engine/Asset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine
{

class Node;

/// Packaged resources under the asset roots (the first that has it wins), by path without extension
/// ("Prefabs/m_Sphere").
/// An asset type T supplies `static std::span<const char* const> Extensions()` and
/// `static std::shared_ptr<T> LoadFile(file, path)`. A missing resource is absent (null), never fatal.
/// Loaded assets are shared while anyone holds them; UnloadUnusedAssets lets go of the rest.
class Resources
{
  public:
    explicit Resources(std::filesystem::path root);
    explicit Resources(std::vector<std::filesystem::path> roots);

    static Resources &Get();

    template <class T> std::shared_ptr<T> Load(std::string_view path)
    {
        const Key key{std::type_index(typeid(T)), std::string(path)};
        if (auto it = m_loaded.find(key); it != m_loaded.end())
        {
            return std::static_pointer_cast<T>(it->second);
        }
        const std::filesystem::path file = Locate(path, T::Extensions());
        if (file.empty())
        {
            return nullptr;
        }
        std::shared_ptr<T> asset = T::LoadFile(file, std::string(path));
        if (asset)
        {
            m_loaded.emplace(key, asset);
        }
        return asset;
    }

    /// Clones the template at `path` under `parent` (or at the top); null when there is no such template.
    Node *Instantiate(std::string_view path, Node *parent = nullptr);

    /// Drops every loaded asset that nobody else holds. Cheap enough to run on every merge.
    void UnloadUnusedAssets();
    std::size_t LoadedCount() const
    {
        return m_loaded.size();
    }

  private:
    using Key = std::pair<std::type_index, std::string>;

    /// The first existing file for `path` with one of `extensions`; empty when none, or when the
    /// path would leave the asset root.
    template <class Extensions> std::filesystem::path Locate(std::string_view path, const Extensions &extensions) const
    {
        if (!IsSafePath(path))
        {
            return {};
        }
        for (const std::filesystem::path &root : m_roots)
        {
            for (const char *extension : extensions)
            {
                std::filesystem::path file = root / (std::string(path) + extension);
                std::error_code ec;
                if (std::filesystem::is_regular_file(file, ec))
                {
                    return file;
                }
            }
        }
        return {};
    }
    static bool IsSafePath(std::string_view path);

    std::vector<std::filesystem::path> m_roots;
    std::map<Key, std::shared_ptr<Asset>> m_loaded;
};

} // namespace engine
