/*
 * Takes an asset's name from its path after the last slash, and estimates its base memory.
 */
#include "engine/Asset.h"

namespace engine
{

Asset::Asset(std::string path) : m_path(std::move(path))
{
    const std::size_t slash = m_path.rfind('/');
    m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::size_t Asset::GetMemoryBytes() const
{
    return sizeof(Asset) + m_path.size() + m_name.size();
}

} // namespace engine
