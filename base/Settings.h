#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base
{

/// The game's build and run settings: server roots, cipher, SDK ids, page addresses, the desktop
/// host's answers. Read from one JSON file, then environment variables, then command-line
/// overrides, each later source replacing the earlier. Values are kept as text under dotted paths
/// ("server.debug_url"); secrets never have a default.
class Settings
{
  public:
    struct Source
    {
        /// The file named with --settings; empty: "settings.json" in the data directory, if present.
        std::filesystem::path file;
        std::filesystem::path dataDir;
        /// Looks up an environment variable; null means none.
        std::function<const char *(const char *)> getEnv;
        /// "path=value" pairs from the command line.
        std::vector<std::string> overrides;
    };

    /// The settings of `source`, or nothing with `error` naming the file and the field when a named
    /// file is missing, a file is malformed or a value has the wrong form.
    static std::optional<Settings> Load(const Source &source, std::string &error);
    /// Parses one settings document; `origin` names it in errors.
    static std::optional<Settings> Parse(std::string_view json, const std::string &origin, std::string &error);

    /// The settings in force; empty settings until Install (which is also how a test clears them).
    static const Settings &Current();
    static void Install(Settings settings);

    /// The value at `path`, or nothing when unset.
    std::optional<std::string> Get(std::string_view path) const;
    /// The value at `path`, or "" when unset.
    std::string GetOr(std::string_view path, std::string_view fallback = "") const;
    bool Has(std::string_view path) const
    {
        return Get(path).has_value();
    }
    /// True when the desktop host stands in for the phone's host application.
    bool HostEnabled() const;
    /// The values of every secret field that is set, for masking in logs and records.
    std::vector<std::string> SecretValues() const;
    /// `text` with every secret value in it replaced by "***": for log lines that carry an address
    /// whose query holds a secret.
    std::string MaskSecrets(std::string text) const;
    /// Fields the game needs for its online features that are not set.
    std::vector<std::string> MissingOnlineFields() const;
    /// What reading the sources found but let pass (a field the game does not know), for the log.
    const std::vector<std::string> &Warnings() const
    {
        return m_warnings;
    }
    /// Where the values came from, for the start-up log line.
    const std::string &Origin() const
    {
        return m_origin;
    }

    /// Sets a value after checking its form; false with `error` when the form is wrong.
    bool Set(std::string_view path, std::string value, const std::string &origin, std::string &error);

  private:
    bool ApplyJson(const std::string &json, const std::string &origin, std::string &error);

    std::map<std::string, std::string, std::less<>> m_values;
    std::vector<std::string> m_warnings;
    std::string m_origin = "no settings file";
};

} // namespace base
