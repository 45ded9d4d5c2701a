/*
 * Checks how HTTP bodies are enciphered, opened and read into typed models, how request records
 * turn into JSON text, and how a lottery reply is applied to the stored state. Reply tests pass
 * raw text to HttpReply and compare the return value, the error text, the model's fields and, for
 * sign-ins, the logged warnings. Request tests first write state through the static setters of
 * DataManager and HttpDataManager, then build the record, so the setters must run before the
 * build. The version and tag tests at the end work on their arguments alone and need no fixture.
 */
#include "net/HttpReply.h"

#include "data/DataManager.h"
#include "data/HttpDataManager.h"
#include "data/LoginResponse.h"
#include "net/AesCbcUtil.h"
#include "net/CashRequest.h"
#include "net/Days.h"
#include "net/GtModel.h"
#include "net/HttpClient.h"
#include "net/HttpTime.h"
#include "net/LoginRequest.h"
#include "net/LotteryRequest.h"
#include "net/SynRequest.h"
#include "net/SynResponse.h"
#include "support/LogCapture.h"
#include "support/StoreTest.h"

#include <gtest/gtest.h>

namespace
{

using base::JsonMapper;

// Supplies the cipher settings the tests run under. Key and IV are 16 characters each, the sizes
// AES-128 in CBC mode needs, and the fixed ciphertexts below hold for this pair alone, so changing
// either one means producing them again.
class HttpReplyTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        return R"({"cipher": {"key": "morvessa-test-k1", "iv": "1029384756102938"}})";
    }
};

TEST_F(HttpReplyTest, TheBodyCipherMatchesOpenSsl)
{
    // printf '{"days":5}' | openssl enc -aes-128-cbc -K <hex of the key> -iv <hex of the IV> -base64
    EXPECT_EQ(AesCbcUtil::Encrypt(R"({"days":5})"), "ONgSIvCL+/YLKIyHuwzm/w==");
    // Two bytes of text are padded with 14 more to fill a 16-byte block. Base64 turns 16 bytes
    // into 24 characters, and the single byte left over after five groups of three gives the
    // closing "==".
    const auto empty = AesCbcUtil::Encrypt("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 24u); // one block
    EXPECT_TRUE(empty->ends_with("=="));
    std::string error;
    EXPECT_EQ(AesCbcUtil::Decipher("ONgSIvCL+/YLKIyHuwzm/w==", error), R"({"days":5})");
    // Characters of two, three and four UTF-8 bytes must survive the round trip. They also matter
    // because Decipher refuses output that is not valid UTF-8.
    const std::string text = R"({"msg":"申请失败!","x":"é𝄞"})";
    EXPECT_EQ(AesCbcUtil::Decipher(AesCbcUtil::Encrypt(text).value_or(""), error), text);
}

TEST_F(HttpReplyTest, AnUnreadableBodyIsRefusedWithItsReason)
{
    struct Case
    {
        const char *body;
        const char *error;
    };
    // The rows move inward: Base64 form, block size, padding, then UTF-8. The last three stages
    // share one message, so the reason does not tell a wrong block size from a wrong key.
    const Case cases[] = {
        {"not base64!", "not Base64"},
        {"ONgSIvCL+/YLKIyHuwzm/w=", "not Base64"},                        // padding cut short
        {"QUJD", "not AES under the configured key"},                     // three bytes, not a block
        {"AAAAAAAAAAAAAAAAAAAAAA==", "not AES under the configured key"}, // a block with bad padding
        // Padding that checks out around bytes that are not UTF-8 (FF FE FD; a surrogate, ED A0 80): what
        // another key gives about once in 256 replies.
        {"xRbVioQZrXPAo3Xnjkq+LA==", "not AES under the configured key"},
        {"CgIOwyjoTvXNo8XLBGYiew==", "not AES under the configured key"},
    };
    for (const Case &c : cases)
    {
        // A new string for each row, so a reason left by the previous row cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(HttpReply::Open(c.body, error)) << c.body;
        EXPECT_EQ(error, c.error) << c.body;
    }
}

TEST_F(HttpReplyTest, EnvelopesGiveTheirPayloadOnlyWhenEverythingChecks)
{
    struct Case
    {
        const char *text;
        bool read;
        // Compared for failed reads too. Rows refused over their data still expect 200, so the
        // envelope's code is stored before the payload is examined; rows refused earlier leave the
        // code at 0.
        int code;
        const char *error; // the start of it
        double money;      // read with code 200: the money taken (0 when dropped)
        // Rows that omit this expect a read without warnings.
        const char *dropped = "";
    };
    // A wrong type and a wrong range end differently: money given as "lots" refuses the whole
    // reply, while -0.01 loses just the balance. The number 1e400 does not fit a double, so it
    // already fails as JSON and the code stays 0.
    const Case cases[] = {
        {R"({"code":200,"msg":"ok","data":{"user_id":7,"money":12.5}})", true, 200, "", 12.5},
        {R"({"code":401,"msg":"no session"})", true, 401, "", 0},
        {R"(not json)", false, 0, "not JSON", 0},
        {R"([1,2])", false, 0, "not an envelope", 0},
        {R"({"code":"abc"})", false, 0, "not an envelope", 0},
        {R"({"code":200,"msg":"ok"})", false, 200, "data of the wrong shape", 0},
        {R"({"code":200,"data":{"user_id":7,"money":"lots"}})", false, 200, "data of the wrong shape", 0},
        {R"({"code":200,"data":[1]})", false, 200, "data of the wrong shape", 0},
        // A sign-in without its user id is no sign-in.
        {R"({"code":200,"data":{}})", false, 200, "no user id", 0},
        {R"({"code":200,"data":{"money":12.5}})", false, 200, "no user id", 0},
        // A balance out of range is dropped alone: the sign-in stands.
        {R"({"code":200,"data":{"user_id":7,"money":-0.01}})", true, 200, "", 0, "money -0.01 is not a balance"},
        {R"({"code":200,"data":{"user_id":7,"money":100000.5}})", true, 200, "", 0, "money 100000.5 is not a balance"},
        {R"({"code":200,"data":{"money":1e400}})", false, 0, "not JSON", 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.text);
        // Made anew inside the loop so that the warnings counted below belong to this row.
        testing_support::LogCapture log;
        BaseModel<LoginResponse> model;
        std::string error;
        EXPECT_EQ(HttpReply::Read(c.text, model, error), c.read);
        EXPECT_EQ(model.code, c.code);
        // Compares the beginning, leaving room for detail after the reason. An empty expectation
        // matches any text, so rows that read successfully put no condition on the error.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        // A reply such as the 401 one reads successfully without carrying data, so the payload is
        // checked for code 200 alone.
        if (c.read && c.code == 200)
        {
            EXPECT_EQ(model.data.user_id, 7);
            EXPECT_EQ(model.data.money, c.money);
            // The flag tells a dropped balance from a real zero: for -0.01 money is 0 and
            // money_read is false.
            EXPECT_EQ(model.data.money_read, *c.dropped == '\0');
        }
        const auto warnings = log.Texts(engine::LogLevel::Warning);
        if (*c.dropped != '\0')
        {
            // Must stop the test on a wrong count, because the next line indexes the first
            // warning.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.dropped), std::string::npos) << warnings[0];
        }
        else
        {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

// Here an out-of-range days or timestamp refuses the reply, whereas coin and money are judged one
// by one and the reply still reads.
TEST_F(HttpReplyTest, RangeChecksOfTheOtherRecords)
{
    std::string error;
    BaseModel<Days> days;
    EXPECT_FALSE(HttpReply::Read(R"({"code":200,"data":{"days":-1}})", days, error));
    EXPECT_EQ(error, "days -1 is negative");
    BaseModel<HttpTime> time;
    EXPECT_FALSE(HttpReply::Read(R"({"code":200,"data":{"timestamp":0}})", time, error));
    EXPECT_EQ(error, "timestamp 0 is not positive");
    // The balance and the reward position: the value out of range is dropped, the other one kept.
    BaseModel<SynResponse> syn;
    EXPECT_TRUE(HttpReply::Read(R"({"code":200,"data":{"coin":-2,"money":1}})", syn, error));
    EXPECT_FALSE(syn.data.coin_read);
    EXPECT_TRUE(syn.data.money_read);
    EXPECT_EQ(syn.data.money, 1.0);
    // The same model is read again with the faults swapped, so Read has to renew both flags:
    // coin_read goes from false to true and money_read from true to false.
    EXPECT_TRUE(HttpReply::Read(R"({"code":200,"data":{"coin":3,"money":-5}})", syn, error));
    EXPECT_TRUE(syn.data.coin_read);
    EXPECT_EQ(syn.data.coin, 3);
    EXPECT_FALSE(syn.data.money_read);
    // Zero is a valid balance, unlike a zero timestamp.
    EXPECT_TRUE(HttpReply::Read(R"({"code":200,"data":{"coin":3,"money":0}})", syn, error));
    EXPECT_TRUE(syn.data.coin_read && syn.data.money_read);
}

TEST_F(HttpReplyTest, TheWithdrawEnvelopeCarriesAListThatMayBeMissing)
{
    std::string error;
    WithDrawResponse<std::vector<WithDrawResponseData>> list;
    ASSERT_TRUE(HttpReply::Read(R"({"code":200,"count":1,"data":[{"status":1}]})", list, error));
    EXPECT_EQ(list.data.size(), 1u);
    // The list still holds one entry from the read above, so a reply without data must empty it as
    // well as be accepted.
    ASSERT_TRUE(HttpReply::Read(R"({"code":200})", list, error));
    EXPECT_TRUE(list.data.empty());
    // Ignored takes a payload of another shape, here a plain string. A code of 500 still counts as
    // read, which leaves judging the code to the caller.
    WithDrawResponse<HttpReply::Ignored> paid;
    EXPECT_TRUE(HttpReply::Read(R"({"code":200,"data":"anything"})", paid, error));
    EXPECT_TRUE(HttpReply::Read(R"({"code":500,"msg":"no"})", paid, error));
    EXPECT_EQ(paid.code, 500);
}

TEST_F(HttpReplyTest, RequestBodiesListTheirFieldsInOrderWithShortNumbers)
{
    DataManager::setRedint(3);
    DataManager::setCurrentMoney(12.5f);
    // One addRv and two addInter calls together make the rv_count of 3 expected below.
    DataManager::addRv();
    DataManager::addInter();
    DataManager::addInter();
    EXPECT_EQ(JsonMapper::Dump(SynRequest::Current().ToJson()),
              R"({"coin":"3","coin_today":"0","money":"12.5","money_today":"0","rv_count":3})");

    DataManager::setCurrentLottery(2);
    // A float 0.8 widened to double would print as 0.800000011920929. The body must say "0.8",
    // which 12.5 could not show because it is exact in both types.
    DataManager::setCurrentDebris(0.8f);
    // The next two setters have similar names, so they get different values, 5 and 1, and a swap
    // of the two fields would show.
    DataManager::setMergaRedNum(5);
    DataManager::setRedMergaLotteryNum(1);
    DataManager::setShowVideoNum(4);
    DataManager::setShowAli(1);
    EXPECT_EQ(JsonMapper::Dump(LotteryRequest::Current().ToJson()),
              R"({"lotteryNum":"2","allDebrisNum":"0.8","redmergaNum":"5","redmergalotteryNum":"1",)"
              R"("showVideoNum":"4","NextRedNum":3,"isOne":0,"aliShow":1})");

    // The user is saved before the cash request is built, because its account field comes from
    // there: id 42 becomes "42".
    LoginResponse user;
    user.user_id = 42;
    HttpDataManager::saveUser(user);
    EXPECT_EQ(JsonMapper::Dump(CashRequest::Of(100.0f).ToJson()),
              R"({"code":0,"amount":"100","wd_type":"1","account":"42","data":[]})");
    EXPECT_EQ(CashRequest::Of(212.5f).amount, "212.5");

    // SignIn uses its one argument as both openid and device_id, on platform 0 with country "CN".
    // Bind takes a separate openid and token, on platform 1 with no country.
    EXPECT_EQ(JsonMapper::Dump(LoginRequest::SignIn("abc").ToJson()),
              R"({"platform":0,"openid":"abc","device_id":"abc","token":"","pl_name":"","pl_avatar_url":"",)"
              R"("adid":"","country":"CN","token_for_business":"","master_pk_name":"","is_new":false})");
    const LoginRequest bind = LoginRequest::Bind("wx-open", "tok", "abc");
    EXPECT_EQ(bind.platform, 1);
    EXPECT_EQ(bind.openid, "wx-open");
    EXPECT_EQ(bind.token, "tok");
    EXPECT_EQ(bind.country, "");
}

// The text fields are applied in sequence with no rollback. The count "7" is stored, "abc" stops
// the run, and the debris and the fields after it keep their old values.
TEST_F(HttpReplyTest, TheLotteryDownloadStopsAtTheFirstFieldThatDoesNotParse)
{
    DataManager::setCurrentLottery(1);
    DataManager::setCurrentDebris(2.0f);
    DataManager::setMergaRedNum(3);
    LotteryResponse state;
    state.lotteryNum = "7";
    state.allDebrisNum = "abc";
    state.redmergaNum = "9";
    state.showVideoNum = "9";
    state.redmergalotteryNum = "9";
    state.aliShow = 1;
    HttpClient::ApplyLottery(state);
    EXPECT_EQ(DataManager::getCurrentLottery(), 7);
    EXPECT_EQ(DataManager::getCurrentDebris(), 2.0f);
    EXPECT_EQ(DataManager::getMergaRedNum(), 3);
    // Not set in this test, so the 0 relies on a store that carries nothing over from other tests.
    EXPECT_EQ(DataManager::getShowVideoNum(), 0);
    // aliShow is a number, not text to parse, and is applied even though the run stopped.
    EXPECT_EQ(DataManager::getShowAli(), 1);

    // With this field readable the run passes it and reaches the later ones.
    state.allDebrisNum = "4.5";
    HttpClient::ApplyLottery(state);
    EXPECT_EQ(DataManager::getCurrentDebris(), 4.5f);
    EXPECT_EQ(DataManager::getRedMergaLotteryNum(), 9);
}

// The code is the sum of the dotted parts: 1 + 0 + 19 gives 20. A part that is not a number adds
// nothing, so "1.x.2" gives 3.
TEST(HttpClientTextTest, VersionCodeAddsTheParts)
{
    EXPECT_EQ(HttpClient::VersionCode("1.0.19"), 20);
    EXPECT_EQ(HttpClient::VersionCode("2.3"), 5);
    EXPECT_EQ(HttpClient::VersionCode("7"), 7);
    EXPECT_EQ(HttpClient::VersionCode("1.x.2"), 3);
}

TEST(GtModelTest, TagCodesBecomeAgeAndSex)
{
    // The lambda returns the map by value, so it outlives the temporary model it was taken from.
    const auto model = [](const char *json) { return GtModel::FromJson(JsonMapper::Json::parse(json)).TargetingMap(); };
    const auto map = model(R"({"valid_user_tags":[{"userId":"u","tags":[{"code":"010qqe00"},{"code":"010qww00"}]}]})");
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"age", "25-34"}, {"sex", "man"}}));
    // Later codes overwrite earlier ones; only the first user counts.
    EXPECT_EQ(model(R"({"valid_user_tags":[{"userId":"u","tags":[{"code":"010qqw00"},{"code":"010qqy00"}]},)"
                    R"({"userId":"v","tags":[{"code":"010qwq00"}]}]})"),
              (std::map<std::string, std::string>{{"age", "45岁以上"}}));
    // An unknown code adds no entry, and users listed as invalid contribute none either.
    EXPECT_TRUE(model(R"({"valid_user_tags":[{"userId":"u","tags":[{"code":"999"}]}]})").empty());
    EXPECT_TRUE(model(R"({"valid_user_tags":[],"invalid_user_tags":[{"userId":"u","error_code":3}]})").empty());
}

} // namespace
