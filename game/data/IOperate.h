#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Whole-file reads and writes under the persistent data directory, for the player file.
class IOperate
{
  public:
    /// What a bounded read of a stored file found.
    struct Contents
    {
        enum class Result
        {
            Read,
            /// No file of that name.
            Missing,
            /// There, but it cannot be read (no permission, a directory, a read error): `why` says.
            Unreadable,
            /// Over the size limit: not read.
            TooLarge,
        };
        Result result = Result::Missing;
        /// The lines, without their line ends, when read.
        std::vector<std::string> lines;
        std::string why;
    };

    /// The data directory of the running engine.
    std::string getBasePath() const;

    /// Whether base + "//" + name exists.
    bool isExistsFile(const std::string &name) const;
    /// Replaces base + _path + "//" + name with `Data`, creating the directory first. The old file
    /// stays whole until the new one is on disk. False, logged, when it cannot be written.
    bool CreateFile(const std::string &Data, const std::string &name, const std::string &_path = "");
    /// The file's lines, or nothing when it cannot be opened.
    std::optional<std::vector<std::string>> ReadFile(const std::string &name, const std::string &_path = "") const;
    /// The lines of base + _path + "//" + name when it is a readable file of at most `maxBytes`; more is
    /// never read.
    Contents ReadLines(const std::string &name, std::size_t maxBytes, const std::string &_path = "") const;
    /// Moves the file aside under a new name beside it and returns that name; nothing on failure.
    std::optional<std::string> SetAside(const std::string &name, const std::string &_path = "");
};
