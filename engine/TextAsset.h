/*
 * Holds a file's bytes as one string, set at construction, and adds them to the memory the base
 * asset reports.
 */
#pragma once

#include "engine/Asset.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace engine
{

/// A packaged text or data file (".txt", ".json", ".csv", ".bytes").
class TextAsset final : public Asset
{
  public:
    TextAsset(std::string path, std::string contents) : Asset(std::move(path)), m_contents(std::move(contents))
    {
    }

    // The reference is into the asset, so keep the asset alive while using it.
    const std::string &GetText() const
    {
        return m_contents;
    }
    std::size_t GetMemoryBytes() const override
    {
        // Capacity rather than size: it counts what the string has reserved, used or not.
        return Asset::GetMemoryBytes() + m_contents.capacity();
    }

    static std::span<const char *const> Extensions();
    static std::shared_ptr<TextAsset> LoadFile(const std::filesystem::path &file, const std::string &path);

  private:
    std::string m_contents;
};

} // namespace engine
