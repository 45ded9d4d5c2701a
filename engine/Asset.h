#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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
    /// An asset whose answer changes after it loaded (decoding on first use) calls MemoryChanged.
    virtual std::size_t GetMemoryBytes() const;
    /// Counts the changes of any asset's memory since the start: a total kept elsewhere is still
    /// right while this stays the same.
    static std::uint64_t MemoryEpoch()
    {
        return s_memoryEpoch.load(std::memory_order_acquire);
    }

  protected:
    /// Safe from any thread (sprites decode on several).
    static void MemoryChanged()
    {
        s_memoryEpoch.fetch_add(1, std::memory_order_acq_rel);
    }

  private:
    std::string m_path;
    std::string m_name;
    static inline std::atomic<std::uint64_t> s_memoryEpoch{0};
};

} // namespace engine
