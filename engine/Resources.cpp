/*
 * Turns template paths into nodes and holds the asset cache to its memory budget as far as assets
 * in use allow. Load, in the header, fills m_loaded and stamps each hit; UnloadUnusedAssets reads
 * those stamps to choose what goes first. It takes its total from LoadedBytes, whose cached sum is
 * marked stale before the map shrinks.
 */
#include "engine/Resources.h"

#include "engine/Engine.h"
#include "engine/NodeTemplate.h"

#include <algorithm>

namespace engine
{

Resources::Resources(std::filesystem::path root) : m_roots{std::move(root)}
{
}

Resources::Resources(std::vector<std::filesystem::path> roots) : m_roots(std::move(roots))
{
}

Resources &Resources::Get()
{
    return Engine::Get().GetResources();
}

Node *Resources::Instantiate(std::string_view path, Node *parent)
{
    auto prefab = Load<NodeTemplate>(path);
    return prefab ? &prefab->Instantiate(parent) : nullptr;
}

void Resources::UnloadUnusedAssets()
{
    std::size_t bytes = LoadedBytes();
    if (bytes <= m_memoryBudget)
    {
        return;
    }
    m_bytesKnown = false;
    std::vector<std::map<Key, Entry>::iterator> unused;
    for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it)
    {
        // A count of one means the map's own pointer is the last holder. Erasing an asset in use
        // would make the next Load read a second copy.
        if (it->second.asset.use_count() == 1)
        {
            unused.push_back(it);
        }
    }
    std::sort(unused.begin(), unused.end(),
              [](const auto &a, const auto &b) { return a->second.lastUsed < b->second.lastUsed; });
    // Erasing from a std::map leaves the other collected iterators valid.
    for (const auto &it : unused)
    {
        if (bytes <= m_memoryBudget)
        {
            break;
        }
        // Held at zero: an asset may have grown since the total was taken, and an unsigned
        // subtraction would wrap to a huge value and empty the cache.
        bytes -= std::min(bytes, it->second.asset->GetMemoryBytes());
        m_loaded.erase(it);
    }
}

std::size_t Resources::LoadedBytes() const
{
    // Added up again only after a load, a sweep or an asset's own change: the sweep runs on every merge.
    const std::uint64_t epoch = Asset::MemoryEpoch();
    if (m_bytesKnown && epoch == m_bytesEpoch)
    {
        return m_bytes;
    }
    std::size_t bytes = 0;
    for (const auto &[key, entry] : m_loaded)
    {
        bytes += entry.asset->GetMemoryBytes();
    }
    m_bytes = bytes;
    m_bytesEpoch = epoch;
    m_bytesKnown = true;
    return bytes;
}

bool Resources::IsSafePath(std::string_view path)
{
    // Resource paths are relative and stay inside the asset root.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
    {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size())
    {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
        if (part == "..")
        {
            return false;
        }
        if (slash == std::string_view::npos)
        {
            break;
        }
        start = slash + 1;
    }
    return true;
}

} // namespace engine
