#pragma once

#include "engine/Asset.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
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
/// `static std::shared_ptr<T> LoadFile(file, path)`. A missing resource is absent (null), never fatal;
/// one that is there but cannot be loaded is absent too, and not tried again.
/// Loaded assets are shared while anyone holds them. Assets nobody holds stay loaded too, so that
/// art shown again is not decoded again; UnloadUnusedAssets lets go of the least recently loaded of
/// them once everything loaded passes the memory budget.
class Resources
{
  public:
    /// What the loaded assets may hold before unused ones are let go: every sprite and sound of the
    /// game decoded (about 15 MiB) fits, with room to spare.
    static constexpr std::size_t kDefaultMemoryBudget = std::size_t{64} << 20;

    explicit Resources(std::filesystem::path root);
    explicit Resources(std::vector<std::filesystem::path> roots);

    static Resources &Get();

    template <class T> std::shared_ptr<T> Load(std::string_view path)
    {
        const Key key{std::type_index(typeid(T)), std::string(path)};
        if (auto it = m_loaded.find(key); it != m_loaded.end())
        {
            it->second.lastUsed = ++m_useClock;
            return std::static_pointer_cast<T>(it->second.asset);
        }
        const std::filesystem::path file = Locate(path, T::Extensions());
        if (file.empty())
        {
            return nullptr;
        }
        if (m_failed.contains(key))
        {
            return nullptr;
        }
        std::shared_ptr<T> asset = T::LoadFile(file, std::string(path));
        if (asset)
        {
            m_loaded.emplace(key, Entry{asset, ++m_useClock});
            m_bytesKnown = false;
        }
        else
        {
            // Said once: a broken file is not read, decoded and logged again on every spawn.
            m_failed.insert(key);
        }
        return asset;
    }

    /// The resource folders, searched in this order.
    const std::vector<std::filesystem::path> &GetRoots() const
    {
        return m_roots;
    }

    /// Clones the template at `path` under `parent` (or at the top); null when there is no such template.
    Node *Instantiate(std::string_view path, Node *parent = nullptr);

    /// While the loaded assets hold more than the budget, drops the least recently loaded one that
    /// nobody else holds. Cheap enough to run on every merge.
    void UnloadUnusedAssets();
    std::size_t LoadedCount() const
    {
        return m_loaded.size();
    }
    /// What the loaded assets hold now (held ones included).
    std::size_t LoadedBytes() const;
    std::size_t GetMemoryBudget() const
    {
        return m_memoryBudget;
    }
    /// Takes effect at the next UnloadUnusedAssets; 0 lets go of every asset nobody holds.
    void SetMemoryBudget(std::size_t bytes)
    {
        m_memoryBudget = bytes;
    }

  private:
    using Key = std::pair<std::type_index, std::string>;
    struct Entry
    {
        std::shared_ptr<Asset> asset;
        std::uint64_t lastUsed = 0; // stamp of the latest Load that answered it
    };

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
    std::map<Key, Entry> m_loaded;
    std::set<Key> m_failed; // files that exist but could not be loaded
    std::uint64_t m_useClock = 0;
    std::size_t m_memoryBudget = kDefaultMemoryBudget;
    // LoadedBytes' last total, good while no asset came or went and the memory epoch is the same.
    mutable std::size_t m_bytes = 0;
    mutable std::uint64_t m_bytesEpoch = 0;
    mutable bool m_bytesKnown = false;
};

} // namespace engine
