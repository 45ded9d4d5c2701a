#pragma once

#include <cstddef>
#include <string>

namespace engine
{

/// A loaded packaged resource. Assets are shared: whoever holds one keeps it loaded.
class Asset
{
  public:
    explicit Asset(std::string path);
    Asset(const Asset &) = delete;
    Asset &operator=(const Asset &) = delete;
    virtual ~Asset() = default;

    /// The resource path without extension, such as "Prefabs/m_Sphere".
    const std::string &GetPath() const
    {
        return m_path;
    }
    /// The last part of the path: "m_Sphere".
    const std::string &GetName() const
    {
        return m_name;
    }
    /// About how much memory the asset holds now; the resource cache keeps its total within a budget.
    virtual std::size_t GetMemoryBytes() const;

  private:
    std::string m_path;
    std::string m_name;
};

} // namespace engine
