#include "data/IOperate.h"

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <fstream>

std::string IOperate::getBasePath() const
{
    return engine::Engine::Exists() ? engine::Engine::Get().GetDataDir().string() : std::string();
}

bool IOperate::isExistsFile(const std::string &name) const
{
    std::error_code ec;
    return std::filesystem::exists(getBasePath() + "//" + name, ec);
}

bool IOperate::CreateFile(const std::string &Data, const std::string &name, const std::string &_path)
{
    const std::filesystem::path dir = getBasePath() + _path;
    if (!name.empty())
    {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec)
        {
            engine::Log::Error("cannot create " + dir.string() + ": " + ec.message());
            return false;
        }
    }
    return engine::AtomicFile::Write(dir.string() + "//" + name, Data);
}

std::optional<std::vector<std::string>> IOperate::ReadFile(const std::string &name, const std::string &_path) const
{
    std::ifstream in(getBasePath() + _path + "//" + name, std::ios::binary);
    if (!in)
    {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    if (in.bad())
    {
        engine::Log::Error("cannot read " + getBasePath() + _path + "//" + name);
        return std::nullopt;
    }
    return lines;
}

std::optional<std::string> IOperate::SetAside(const std::string &name, const std::string &_path)
{
    const auto aside = engine::AtomicFile::SetAside(getBasePath() + _path + "//" + name);
    if (!aside)
    {
        return std::nullopt;
    }
    return aside->filename().string();
}
