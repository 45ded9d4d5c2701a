/*
 * Keeps the program's settings as checked texts under dotted paths such as "server.type". One
 * constant table lists the accepted paths with their form, secret mark and fallback, and lookup,
 * checking, environment names and masking all work from it. Load applies its sources in rising
 * priority, first the JSON file, then environment variables, then command-line overrides, and a
 * later value replaces an earlier one. Reading a field tries the stored value first and the
 * table's fallback second. Install puts a finished object into the process-wide slot that Current
 * hands out, so it belongs before the code that reads settings.
 */
#include "base/Settings.h"

#include "base/Crypto.h"
#include "base/SmallFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace base
{

namespace
{

// The kinds of text a field may hold. A new form also needs its case in CheckForm, which accepts
// any value for a form it has no case for.
enum class Form
{
    Text,        // any non-empty text
    AnyText,     // any text, also empty
    Root,        // http(s) address without a trailing slash
    Url,         // http(s) address
    AesKey,      // 16 printable ASCII characters
    AesIv,       // 16 decimal digits
    WxAppId,     // "wx" and 16 hexadecimal digits
    UmengKey,    // 24 hexadecimal digits
    AnalyticsId, // 32 lowercase hexadecimal digits
    AdId,        // a lowercase letter and 13 lowercase hexadecimal digits
    Mail,        // name@domain
    Digits,      // decimal digits
    Flag,        // "0" or "1"
    ServerType,  // "DEBUG" or "RELEASE"
    Bool,        // true or false
    Fraction,    // a decimal number from 0 to 1
    Seconds,     // a decimal number from 0 to 3600
    AdMode,      // "fill", "no_fill" or "no_network"
    Hex32,       // 32 hexadecimal digits
    Digits10,    // 10 decimal digits
    Base64Key,   // standard Base64 of 16 bytes
    TimeOut,     // seconds above 0, at most 3600 (0 would mean no time-out at all)
};

// One row of the table. The path doubles as section and name in the JSON file and as the source of
// the environment variable's name. A fallback is returned as it stands, without passing CheckForm,
// so it has to be written in the right form.
struct Field
{
    const char *path;
    Form form;
    // Puts the value among SecretValues, and so among what MaskSecrets hides. Reading and checking
    // are the same for secret fields.
    bool secret;
    /// Used when no source sets the field; null: none (every secret and identifier).
    const char *fallback;
};

// clang-format off
constexpr Field kFields[] = {
    {"server.type",            Form::ServerType,  false, "DEBUG"},
    {"server.debug_url",       Form::Root,        false, nullptr},
    {"server.release_url",     Form::Root,        false, nullptr},
    {"server.base_key",        Form::Text,        false, nullptr},
    {"server.application_id",  Form::Text,        false, nullptr},
    {"server.pkg_name",        Form::Text,        false, nullptr},
    {"server.oppo_url",        Form::Url,         false, nullptr},
    {"cipher.key",             Form::AesKey,      true,  nullptr},
    {"cipher.iv",              Form::AesIv,       true,  nullptr},
    {"sdk.wx_app_id",          Form::WxAppId,     false, nullptr},
    {"sdk.umeng_id",           Form::UmengKey,    true,  nullptr},
    {"sdk.channel",            Form::Text,        false, "qlm"},
    {"sdk.is_channel",         Form::Flag,        false, "0"},
    {"sdk.application_id",     Form::Text,        false, nullptr},
    {"sdk.version_code",       Form::Digits,      false, "19"},
    {"sdk.version_name",       Form::Text,        false, "1.0.19"},
    {"analytics.app_id",       Form::AnalyticsId, false, nullptr},
    {"ads.app_id",             Form::AdId,        false, nullptr},
    {"ads.app_key",            Form::AnalyticsId, true,  nullptr},
    {"ads.interstitial_id",    Form::AdId,        false, nullptr},
    {"ads.reward_id",          Form::AdId,        false, nullptr},
    {"ads.banner_id",          Form::AdId,        false, nullptr},
    {"ads.native_id",          Form::AdId,        false, nullptr},
    {"pages.ysxy_url_vivo",    Form::Url,         false, nullptr},
    {"pages.yhxy_url_vivo",    Form::Url,         false, nullptr},
    {"pages.ysxy_url",         Form::Url,         false, nullptr},
    {"pages.yhxy_url",         Form::Url,         false, nullptr},
    {"pages.kehu_url_vivo",    Form::Url,         false, nullptr},
    {"pages.kehu_url",         Form::Url,         false, nullptr},
    {"pages.policy",           Form::Url,         false, nullptr},
    {"pages.servic",           Form::Url,         false, nullptr},
    {"support.mail",           Form::Mail,        false, nullptr},
    {"dev.panel_gold",         Form::Bool,        false, "false"},
    {"host.enabled",           Form::Bool,        false, nullptr},
    {"host.Code",              Form::AnyText,     false, nullptr},
    {"host.channel",           Form::AnyText,     false, nullptr},
    {"host.is_channel",        Form::AnyText,     false, nullptr},
    {"host.gt_uid",            Form::AnyText,     false, nullptr},
    {"host.imei",              Form::AnyText,     false, nullptr},
    {"host.wx_code",           Form::AnyText,     false, nullptr},
    {"adnet.mode",             Form::AdMode,      false, "fill"},
    {"adnet.load_delay",       Form::Seconds,     false, "2"},
    {"adnet.fill_rate",        Form::Fraction,    false, "0.8"},
    {"adnet.share_100050",     Form::Fraction,    false, "0.3"},
    {"adnet.video_seconds",    Form::Seconds,     false, "15"},
    {"adnet.interstitial_seconds", Form::Seconds, false, "5"},
    {"adnet.banner_refresh",   Form::Seconds,     false, "30"},
    {"adnet.reward_callback_url", Form::Url,      false, nullptr},
    {"adnet.reward_secret",    Form::Text,        true,  nullptr},
    {"admin.token",            Form::Text,        true,  nullptr},
    {"rules.accounts_per_address_per_hour", Form::Digits, false, nullptr},
    {"rules.sign_ins_per_device_per_minute", Form::Digits, false, nullptr},
    {"rules.red_packets_per_day", Form::Digits,   false, nullptr},
    {"rules.spins_per_day",    Form::Digits,      false, nullptr},
    {"rules.credit_cents_per_day", Form::Digits,  false, nullptr},
    {"rules.withdraw_max_cents", Form::Digits,    false, nullptr},
    {"rules.withdraw_cents_per_day", Form::Digits, false, nullptr},
    {"rules.withdraw_cents_per_30_days", Form::Digits, false, nullptr},
    {"rules.video_max_age_seconds", Form::Digits, false, nullptr},
    {"wechat.secret",          Form::Hex32,       true,  nullptr},
    {"wechat.oauth_url",       Form::Root,        false, nullptr},
    {"reports.tencent_url",    Form::Root,        false, nullptr},
    {"reports.account_id",     Form::Digits10,    false, nullptr},
    {"reports.user_action_set_id", Form::Digits10, false, nullptr},
    {"reports.access_token",   Form::Hex32,       true,  nullptr},
    {"reports.oppo_key",       Form::Base64Key,   true,  nullptr},
    {"reports.salt",           Form::AesKey,      true,  nullptr},
    {"web.timeout_seconds",    Form::TimeOut,     false, "20"},
    {"web.max_reply_bytes",    Form::Digits,      false, "4194304"},
    {"web.max_download_bytes", Form::Digits,      false, "268435456"},
    {"web.stall_seconds",      Form::TimeOut,     false, "20"},
    {"web.ca_file",            Form::AnyText,     false, nullptr},
};
// clang-format on

const Field *FindField(std::string_view path)
{
    // The match is exact and case-sensitive: "host.Code" is found, "host.code" is not. The result
    // points into the constant table and stays valid for the whole run.
    for (const Field &field : kFields)
    {
        if (path == field.path)
        {
            return &field;
        }
    }
    return nullptr;
}

// The cast matters because the ctype functions are undefined for negative values. An empty text
// passes, so callers test the length themselves.
bool AllOf(std::string_view text, int (*test)(int))
{
    return std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

// Stricter than isxdigit, which would also take A to F.
bool IsLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The scheme must be in lower case and be followed by something, and a blank, tab or line break
// anywhere refuses the text. The host part itself is not examined.
bool IsHttpAddress(std::string_view text)
{
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    {
        if (text.starts_with(scheme) && text.size() > scheme.size() &&
            text.find_first_of(" \t\r\n") == std::string_view::npos)
        {
            return true;
        }
    }
    return false;
}

// The character test comes first because from_chars alone would also take "-1", "1e3" or "inf".
// The end test then catches "1.2.3", where parsing stops after 1.2. Both bounds are inclusive.
bool IsDecimalIn(std::string_view text, double low, double high)
{
    if (text.empty() || !AllOf(text, [](int c) { return (c >= '0' && c <= '9') || c == '.' ? 1 : 0; }))
    {
        return false;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

/// Empty when `value` has the form; otherwise what the form is.
std::string CheckForm(Form form, std::string_view value)
{
    // The returned words finish the sentence "must be ..." in Set, so they describe the form and
    // leave the value out.
    switch (form)
    {
    case Form::Text:
        return value.empty() ? "a non-empty text" : "";
    case Form::AnyText:
        return "";
    case Form::Root:
        return IsHttpAddress(value) && !value.ends_with('/') ? ""
                                                             : "an http:// or https:// address without a trailing /";
    case Form::Url:
        return IsHttpAddress(value) ? "" : "an http:// or https:// address";
    // isgraph does not count the space, so a key with a blank in it is refused.
    case Form::AesKey:
        return value.size() == 16 && AllOf(value, &isgraph) ? "" : "16 printable ASCII characters";
    case Form::AesIv:
        return value.size() == 16 && AllOf(value, &isdigit) ? "" : "16 decimal digits";
    case Form::WxAppId:
        return value.size() == 18 && value.starts_with("wx") && AllOf(value.substr(2), &isxdigit)
                   ? ""
                   : "\"wx\" followed by 16 hexadecimal digits";
    case Form::UmengKey:
        return value.size() == 24 && AllOf(value, &isxdigit) ? "" : "24 hexadecimal digits";
    case Form::AnalyticsId:
        return value.size() == 32 && IsLowerHex(value) ? "" : "32 lowercase hexadecimal digits";
    // The length, one letter and 13 digits, is tested first, which keeps value[0] from being read
    // on an empty text.
    case Form::AdId:
        return value.size() == 14 && value[0] >= 'a' && value[0] <= 'z' && IsLowerHex(value.substr(1))
                   ? ""
                   : "a lowercase letter followed by 13 lowercase hexadecimal digits";
    case Form::Mail:
    {
        // Wants exactly one @ with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c"
        // fail.
        const auto at = value.find('@');
        const bool ok = at != std::string_view::npos && at > 0 && at + 1 < value.size() &&
                        value.find('@', at + 1) == std::string_view::npos && AllOf(value, &isgraph);
        return ok ? "" : "a mail address (name@domain)";
    }
    // No range is checked here: a digit run of any length passes, so code that converts the text
    // must handle overflow itself.
    case Form::Digits:
        return !value.empty() && AllOf(value, &isdigit) ? "" : "decimal digits";
    case Form::Flag:
        return value == "0" || value == "1" ? "" : "\"0\" or \"1\"";
    case Form::ServerType:
        return value == "DEBUG" || value == "RELEASE" ? "" : "\"DEBUG\" or \"RELEASE\"";
    case Form::Bool:
        return value == "true" || value == "false" ? "" : "true or false";
    case Form::Fraction:
        return IsDecimalIn(value, 0.0, 1.0) ? "" : "a decimal number from 0 to 1";
    case Form::Seconds:
        return IsDecimalIn(value, 0.0, 3600.0) ? "" : "a number of seconds from 0 to 3600";
    case Form::AdMode:
        return value == "fill" || value == "no_fill" || value == "no_network"
                   ? ""
                   : "\"fill\", \"no_fill\" or \"no_network\"";
    case Form::Hex32:
        return value.size() == 32 && AllOf(value, &isxdigit) ? "" : "32 hexadecimal digits";
    case Form::Digits10:
        return value.size() == 10 && AllOf(value, &isdigit) ? "" : "10 decimal digits";
    case Form::Base64Key:
    {
        // Sixteen bytes are 24 Base64 characters ending in "==". The decoder is strict, so a line
        // break at the end of the value is refused.
        const auto bytes = Crypto::Base64Decode(value);
        return bytes && bytes->size() == 16 ? "" : "the standard Base64 text of 16 bytes";
    }
    case Form::TimeOut:
        // The second call asks whether the number is zero, so "0", "0.0" and "00" are all refused
        // by value and not by spelling, while "0.5" passes.
        return IsDecimalIn(value, 0.0, 3600.0) && !IsDecimalIn(value, 0.0, 0.0)
                   ? ""
                   : "a number of seconds above 0, at most 3600";
    }
    return "";
}

// "cipher.key" becomes "MORVESSA_CIPHER_KEY". Case and the difference between dot and underscore
// are lost, so two paths that differ only in those would share one variable.
std::string EnvName(std::string_view path)
{
    std::string name = "MORVESSA_";
    for (char c : path)
    {
        name += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// Built on first use, so it is ready even for code that runs during static initialisation. Until
// Install is called it holds no values and reads yield just the table's fallbacks.
Settings &Slot()
{
    static Settings settings;
    return settings;
}

} // namespace

const Settings &Settings::Current()
{
    return Slot();
}

// Assigns into the existing object: references obtained from Current stay valid and show the new
// values from then on. There is no lock here, so call it before other threads read settings.
void Settings::Install(Settings settings)
{
    Slot() = std::move(settings);
}

std::optional<std::string> Settings::Get(std::string_view path) const
{
    // A stored value wins even when it is empty, so setting a field to "" is different from
    // leaving it unset.
    if (auto it = m_values.find(path); it != m_values.end())
    {
        return it->second;
    }
    // An unknown path and a known one without a fallback both give nothing; a mistyped path in a
    // caller is not reported.
    if (const Field *field = FindField(path); field != nullptr && field->fallback != nullptr)
    {
        return std::string(field->fallback);
    }
    return std::nullopt;
}

// The caller's fallback ranks below the table's: with nothing set, GetOr("adnet.mode", "no_fill")
// still returns "fill".
std::string Settings::GetOr(std::string_view path, std::string_view fallback) const
{
    auto value = Get(path);
    return value ? *value : std::string(fallback);
}

bool Settings::HostEnabled() const
{
    // The table has no fallback for this field, so the host is off until a source turns it on.
    return GetOr("host.enabled", "false") == "true";
}

std::vector<std::string> Settings::SecretValues() const
{
    std::vector<std::string> secrets;
    for (const Field &field : kFields)
    {
        if (field.secret)
        {
            // Empty values must stay out: an empty search text matches at every position, and the
            // loop in MaskSecrets would insert stars without end.
            if (auto value = Get(field.path); value && !value->empty())
            {
                secrets.push_back(*value);
            }
        }
    }
    return secrets;
}

// Works on its own copy of the text. With the secrets "ab" and "abcd", masking the short one first
// would turn "abcd" into "***cd" and leave the tail readable.
std::string Settings::MaskSecrets(std::string text) const
{
    std::vector<std::string> secrets = SecretValues();
    // Longest first: one secret may begin with another.
    std::sort(secrets.begin(), secrets.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
    for (const std::string &secret : secrets)
    {
        // The search resumes behind the three stars just written; otherwise a secret such as "*"
        // would be found in its own mask forever.
        for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

// Asks for the address of the chosen server type only: with RELEASE set, a debug address does not
// help. An empty result means that the address and both cipher fields are there.
std::vector<std::string> Settings::MissingOnlineFields() const
{
    std::vector<std::string> missing;
    // An unset type reads as DEBUG through the table's fallback, so the debug address is then the
    // one required.
    const std::string root = GetOr("server.type") == "RELEASE" ? "server.release_url" : "server.debug_url";
    for (const std::string &path : {root, std::string("cipher.key"), std::string("cipher.iv")})
    {
        if (!Has(path))
        {
            missing.push_back(path);
        }
    }
    return missing;
}

// Checks the value against the field's form and stores it. On failure the stored values are
// unchanged and `error` names the origin and the field.
bool Settings::Set(std::string_view path, std::string value, const std::string &origin, std::string &error)
{
    const Field *field = FindField(path);
    if (field == nullptr)
    {
        error = origin + ": unknown field \"" + std::string(path) + "\"";
        return false;
    }
    if (const std::string expected = CheckForm(field->form, value); !expected.empty())
    {
        // The value itself stays out of the message: it may be a secret.
        error = origin + ": field \"" + std::string(path) + "\" must be " + expected;
        return false;
    }
    // Overwrites an earlier value, which is how later sources win over earlier ones.
    m_values[std::string(path)] = std::move(value);
    return true;
}

// Stores fields as it meets them, so after a failure those before the bad one are already in the
// object. Parse and Load therefore drop the whole object when this returns false.
bool Settings::ApplyJson(const std::string &json, const std::string &origin, std::string &error)
{
    // The false argument turns parse exceptions off; broken text gives a discarded value instead.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded())
    {
        error = origin + " is not valid JSON";
        return false;
    }
    if (!document.is_object())
    {
        error = origin + " must hold one JSON object";
        return false;
    }
    for (const auto &[section, fields] : document.items())
    {
        if (section.starts_with('_'))
        {
            continue; // comments
        }
        // Null is accepted for this section alone; any other known or unknown section set to null
        // fails the object test below.
        if (section == "host" && fields.is_null())
        {
            continue; // explicitly no host
        }
        if (!fields.is_object())
        {
            error = origin + ": field \"" + section + "\" must be an object";
            return false;
        }
        for (const auto &[name, value] : fields.items())
        {
            if (name.starts_with('_'))
            {
                continue;
            }
            const std::string path = section + "." + name;
            const Field *field = FindField(path);
            if (field == nullptr)
            {
                // Unknown fields in a file are only warned about, so the rest of the file still
                // loads. The same name given to Set directly, as --set does, is an error.
                m_warnings.push_back("settings: " + origin + ": unknown field \"" + path + "\" ignored");
                continue;
            }
            std::string text;
            // The JSON type must fit too: a Bool field takes true but not "true", and every other
            // field takes a string, so a number of seconds is written "15" and not 15.
            if (field->form == Form::Bool && value.is_boolean())
            {
                text = value.get<bool>() ? "true" : "false";
            }
            else if (field->form != Form::Bool && value.is_string())
            {
                text = value.get<std::string>();
            }
            else
            {
                error = origin + ": field \"" + path + "\" must be " +
                        (field->form == Form::Bool ? "true or false" : "a JSON string");
                return false;
            }
            if (!Set(path, std::move(text), origin, error))
            {
                return false;
            }
        }
        // A host section that is an object turns the host on, even an empty one. The test runs
        // after the section's fields, so an explicit false is kept wherever it stands in the
        // section. Host fields given only by environment or command line do not switch it on.
        if (section == "host" && !m_values.contains(std::string_view("host.enabled")))
        {
            m_values["host.enabled"] = "true";
        }
    }
    return true;
}

// Reads the given JSON text alone; environment variables and overrides play no part here.
std::optional<Settings> Settings::Parse(std::string_view json, const std::string &origin, std::string &error)
{
    Settings settings;
    settings.m_origin = origin;
    if (!settings.ApplyJson(std::string(json), origin, error))
    {
        return std::nullopt;
    }
    return settings;
}

std::optional<Settings> Settings::Load(const Source &source, std::string &error)
{
    Settings settings;
    std::filesystem::path file = source.file;
    // A file named by the caller must be readable, or loading fails. The default settings.json in
    // the data directory may be absent, and the remaining sources and fallbacks then serve.
    const bool named = !file.empty();
    if (!named && !source.dataDir.empty())
    {
        file = source.dataDir / "settings.json";
    }
    // With an error code the file tests do not throw; a path that cannot be examined counts as not
    // existing.
    std::error_code ec;
    if (named || (!file.empty() && std::filesystem::exists(file, ec)))
    {
        const std::string origin = "settings file " + file.string();
        if (std::filesystem::is_directory(file, ec))
        {
            error = origin + " is a directory, not a file";
            return std::nullopt;
        }
        const auto text = SmallFile::Read(file);
        if (!text)
        {
            error = origin + " cannot be read";
            return std::nullopt;
        }
        if (!settings.ApplyJson(*text, origin, error))
        {
            return std::nullopt;
        }
        // Set only when a file was applied; environment variables and overrides do not change the
        // recorded origin.
        settings.m_origin = origin;
    }
    // An empty getEnv means that the environment is not consulted at all.
    if (source.getEnv)
    {
        // Asks for each table field by its derived name, so a misspelt variable goes unnoticed. A
        // variable set to an empty text is not treated as unset: it goes to Set, which refuses it
        // for a Form::Text field and takes it for a Form::AnyText one.
        for (const Field &field : kFields)
        {
            const std::string name = EnvName(field.path);
            if (const char *value = source.getEnv(name.c_str()); value != nullptr)
            {
                if (!settings.Set(field.path, value, "environment variable " + name, error))
                {
                    return std::nullopt;
                }
            }
        }
    }
    for (const std::string &pair : source.overrides)
    {
        // Splits at the first "=", so the value may contain more of them: "server.base_key=a=b"
        // sets the field to "a=b".
        const auto eq = pair.find('=');
        if (eq == std::string::npos)
        {
            // The message does not repeat the argument, which may hold a secret.
            error = "--set needs the form field=value";
            return std::nullopt;
        }
        // Overrides come last and in their given order, so they beat file and environment, and of
        // two for the same field the later one counts.
        if (!settings.Set(pair.substr(0, eq), pair.substr(eq + 1), "command line --set", error))
        {
            return std::nullopt;
        }
    }
    return settings;
}

} // namespace base
