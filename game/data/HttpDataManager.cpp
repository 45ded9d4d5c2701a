/*
 * Turns the server's records into JSON text under fixed preference keys and back again. Saves go
 * through Save and the record's ToJson; reads go through LoadStored and its FromJson, with Load
 * adding a built-in fallback. No parsed copy is held here, so a change to a returned record
 * reaches the store only through the matching save call. The cookie and the luckey flag skip JSON
 * and are stored as plain values.
 */
#include "data/HttpDataManager.h"

#include "base/JsonMapper.h"
#include "data/MoneyText.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

namespace
{

/// The record stored under `key`; none when nothing is stored or the stored text is damaged (logged).
template <class Record> std::optional<Record> LoadStored(const char *key)
{
    const std::string text = engine::Preferences::Get().GetString(key);
    if (text.empty())
    {
        return std::nullopt;
    }
    try
    {
        // With exceptions switched off, parse returns a discarded value for bad text. It is
        // rethrown as the mapper's error so that bad JSON and a field of the wrong form end in the
        // same catch.
        const JsonMapper::Json json = JsonMapper::Json::parse(text, nullptr, false);
        if (json.is_discarded())
        {
            throw JsonMapper::Error("not JSON");
        }
        return Record::FromJson(json);
    }
    catch (const JsonMapper::Error &error)
    {
        engine::Log::Warning(std::string("stored ") + key + " is damaged (" + error.what() +
                             "); using the built-in record");
        return std::nullopt;
    }
}

template <class Record> Record Load(const char *key, Record (*fallback)())
{
    std::optional<Record> stored = LoadStored<Record>(key);
    // The fallback record is not written back, so a damaged text stays stored and is logged on
    // each read until the next save.
    return stored ? std::move(*stored) : fallback();
}

template <class Record> void Save(const char *key, const Record &record)
{
    engine::Preferences::Get().SetString(key, JsonMapper::Dump(record.ToJson()));
}

} // namespace

LoginResponse HttpDataManager::DefaultUser()
{
    LoginResponse user;
    user.money = 0.01;
    return user;
}

ConfigInfo HttpDataManager::DefaultConfig()
{
    ConfigInfo config;
    config.composite_ball_number = "5";
    config.hongbao_dialog_close_show_inter = "2";
    return config;
}

UpdateConfig HttpDataManager::DefaultUpdate()
{
    UpdateConfig update;
    update.latest_version = "0";
    update.force_version = "0";
    return update;
}

void HttpDataManager::saveUser(const LoginResponse &response)
{
    Save(KEY_USER, response);
}

LoginResponse HttpDataManager::getUser()
{
    return Load(KEY_USER, &DefaultUser);
}

void HttpDataManager::saveConfig(const ConfigInfo &info)
{
    Save(KEY_CONFIG, info);
}

ConfigInfo HttpDataManager::GetConfigInfo()
{
    return Load(KEY_CONFIG, &DefaultConfig);
}

void HttpDataManager::saveUpdateConfig(const UpdateConfig &info)
{
    Save(KEY_UPDATE, info);
}

UpdateConfig HttpDataManager::GetUpdateInfo()
{
    return Load(KEY_UPDATE, &DefaultUpdate);
}

std::optional<UpdateConfig> HttpDataManager::StoredUpdateInfo()
{
    return LoadStored<UpdateConfig>(KEY_UPDATE);
}

void HttpDataManager::saveCookie(const std::string &value)
{
    engine::Preferences::Get().SetString(KEY_COOKIE, value);
}

std::string HttpDataManager::getCookie()
{
    return engine::Preferences::Get().GetString(KEY_COOKIE, "");
}

void HttpDataManager::saveLuckey(bool value)
{
    // getLuckey gives 0 both for a saved false and when nothing was saved.
    engine::Preferences::Get().SetInt(KEY_LUCKEY, value ? 1 : 0);
}

int HttpDataManager::getLuckey()
{
    return engine::Preferences::Get().GetInt(KEY_LUCKEY, 0);
}
