/*
 * Checks how HttpDataManager keeps the server's records (user, configuration, update, cookie,
 * lucky flag) in the preference store. The tests share one path: a record is saved, or raw text is
 * put under its key in engine::Preferences, and the matching getter then reads it back. They
 * separate three states that give different answers: no stored text, a stored object with fields
 * missing, and text that cannot be read as the record.
 */
#include "data/HttpDataManager.h"

#include "data/Wallet.h"
#include "engine/Preferences.h"
#include "support/EngineTest.h"

namespace
{

using HttpDataManagerTest = testing_support::EngineTest;

TEST_F(HttpDataManagerTest, BuiltInRecordsBeforeTheServerAnswers)
{
    const LoginResponse user = HttpDataManager::getUser();
    EXPECT_EQ(user.money, 0.01);
    EXPECT_EQ(user.user_id, 0);
    EXPECT_EQ(user.is_bind_wechat, 0);

    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    EXPECT_TRUE(config.cash_out);
    EXPECT_EQ(config.composite_ball_number, "5");
    EXPECT_EQ(config.hongbao_dialog_close_show_inter, "2");
    EXPECT_EQ(config.upgrade_dialog_close_show_inter, "");
    EXPECT_EQ(config.tixian_everyday_time_100, 0);
    EXPECT_EQ(config.tixian_everyday_time_200, 0);
    EXPECT_EQ(config.tixian_ad_time_100, 0);
    EXPECT_TRUE(config.app_channel.empty());

    const UpdateConfig update = HttpDataManager::GetUpdateInfo();
    EXPECT_EQ(update.latest_version, "0");
    EXPECT_EQ(update.force_version, "0");
    EXPECT_EQ(update.path, "");

    EXPECT_EQ(HttpDataManager::getCookie(), "");
    EXPECT_EQ(HttpDataManager::getLuckey(), 0);
    EXPECT_EQ(Wallet::ActiveDays(), 0);
    // Defaults are not stored.
    EXPECT_FALSE(engine::Preferences::Get().HasKey("key_config"));
}

TEST_F(HttpDataManagerTest, StoredConfigurationReadsMissingFieldsAsEmptyButCashOutAsTrue)
{
    // Once a record is stored, its gaps are not filled from DefaultConfig: composite_ball_number
    // is "5" by default but reads as "" here. The string "6" is accepted for a numeric field and
    // reads as 6.
    engine::Preferences::Get().SetString("key_config", R"({"lvmax": 30, "tixian_everyday_time_100": "6",
        "app_channel": [{"channel": "vivo", "composite_ball_number": 3}], "taobao__dialog": true})");
    const ConfigInfo config = HttpDataManager::GetConfigInfo();
    EXPECT_TRUE(config.cash_out);
    EXPECT_EQ(config.composite_ball_number, "");
    EXPECT_EQ(config.lvmax, 30);
    EXPECT_EQ(config.tixian_everyday_time_100, 6);
    ASSERT_EQ(config.app_channel.size(), 1u);
    EXPECT_EQ(config.app_channel[0].channel, "vivo");
    EXPECT_EQ(config.app_channel[0].composite_ball_number, 3);
    EXPECT_TRUE(config.taobao__dialog);
    EXPECT_FALSE(config.taobao__icon_home);
}

TEST_F(HttpDataManagerTest, RecordsRoundTripThroughTheStore)
{
    LoginResponse user;
    user.user_id = 4711;
    user.money = 12.34;
    user.extra = {"a", "b"};
    // Larger than 32 bits can hold, so a narrowing anywhere on the way would show. Likewise 0.1
    // has no exact binary form and compares equal only if enough digits are stored.
    user.create_time = 1714550400123;
    user.ratio = 0.1;
    HttpDataManager::saveUser(user);
    EXPECT_EQ(HttpDataManager::getUser(), user);

    ConfigInfo config = HttpDataManager::DefaultConfig();
    // Both the default and a missing field read as true, so false can come back only if it was
    // really stored.
    config.cash_out = false;
    config.push_channel = {{"oppo", 4}};
    config.app_channel = {{"vivo", 7}};
    HttpDataManager::saveConfig(config);
    EXPECT_EQ(HttpDataManager::GetConfigInfo(), config);
    EXPECT_NE(engine::Preferences::Get().GetString("key_config").find(R"("taobao__icon_home":false)"),
              std::string::npos);

    UpdateConfig update{"21", "19", "http://127.0.0.1:8787/p.apk", "New", "Faster"};
    HttpDataManager::saveUpdateConfig(update);
    EXPECT_EQ(HttpDataManager::GetUpdateInfo(), update);

    HttpDataManager::saveLuckey(true);
    EXPECT_EQ(HttpDataManager::getLuckey(), 1);
    HttpDataManager::saveLuckey(false);
    EXPECT_EQ(HttpDataManager::getLuckey(), 0);
    HttpDataManager::saveCookie("sid=abc; Path=/");
    EXPECT_EQ(HttpDataManager::getCookie(), "sid=abc; Path=/");
}

TEST_F(HttpDataManagerTest, DamagedRecordsReadAsTheirDefaults)
{
    // In turn: an object cut short, an array as the root, text that is no number, a number in
    // place of a list, and a fraction in place of a flag. One bad field discards the whole record.
    const char *damaged[] = {"{\"lvmax\": 3", "[1,2]", R"({"lvmax": "many"})", R"({"app_channel": 5})",
                             R"({"cash_out": 1.5})"};
    for (const char *text : damaged)
    {
        engine::Preferences::Get().SetString("key_config", text);
        EXPECT_EQ(HttpDataManager::GetConfigInfo(), HttpDataManager::DefaultConfig()) << text;
    }
    engine::Preferences::Get().SetString("key_user", "not json");
    EXPECT_EQ(HttpDataManager::getUser().money, 0.01);
    engine::Preferences::Get().SetString("key_update", R"({"latest_version": [1]})");
    EXPECT_EQ(HttpDataManager::GetUpdateInfo(), HttpDataManager::DefaultUpdate());
}

} // namespace
