#include "engine/Resources.h"

#include "engine/Engine.h"
#include "engine/NodeTemplate.h"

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
    std::erase_if(m_loaded, [](const auto &entry) { return entry.second.use_count() == 1; });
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
