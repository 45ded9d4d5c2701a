#pragma once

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

  private:
    std::string m_path;
    std::string m_name;
};

} // namespace engine
