/*
 * Reads a whole file in binary mode, so its bytes reach the asset unchanged, and returns null
 * without logging when the file does not open.
 */
#include "engine/TextAsset.h"

#include <fstream>
#include <sstream>

namespace engine
{

std::span<const char *const> TextAsset::Extensions()
{
    static const char *const extensions[] = {".txt", ".json", ".csv", ".bytes"};
    return extensions;
}

std::shared_ptr<TextAsset> TextAsset::LoadFile(const std::filesystem::path &file, const std::string &path)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        return nullptr;
    }
    std::ostringstream contents;
    // An empty file only sets failbit on `contents`; str() still works, so the result is an empty
    // asset, not null.
    contents << in.rdbuf();
    return std::make_shared<TextAsset>(path, contents.str());
}

} // namespace engine
