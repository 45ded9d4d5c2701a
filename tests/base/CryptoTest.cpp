#include "base/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using base::Crypto;

// Made-up values of the settings' forms: 16 characters and 16 digits.
constexpr std::string_view kKey = "morvessa-test-k1";
constexpr std::string_view kIv = "1029384756102938";

TEST(CryptoTest, EmptyObjectBodyIsOneBlockOfBase64)
{
    const auto body = Crypto::EncryptBody("{}", kKey, kIv);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 24u);
    EXPECT_EQ(body->substr(22), "==");
    EXPECT_EQ(Crypto::DecryptBody(*body, kKey, kIv), "{}");
}

// Expected texts from `openssl enc -aes-128-{cbc,ecb} -K <hex key> [-iv <hex iv>] -base64 -A`.
TEST(CryptoTest, MatchesTheOpensslCommand)
{
    EXPECT_EQ(Crypto::EncryptBody("{}", kKey, kIv), "dprfzwxmWMYj2lVZlldOMQ==");
    const std::string json = R"({"platform":0,"openid":"dev-1","money":"12.5"})";
    const std::string expected = "IqFcLEjTZlJPFd2HMqfPTKVYGpNxrq0L2XASmsoTMubHUb+X3kk39xEW+tn34TBT";
    EXPECT_EQ(Crypto::EncryptBody(json, kKey, kIv), expected);
    EXPECT_EQ(Crypto::DecryptBody(expected, kKey, kIv), json);

    const auto ecb = Crypto::AesEcbEncrypt("860000000000000", kKey);
    ASSERT_TRUE(ecb);
    EXPECT_EQ(Crypto::Base64Encode(*ecb), "sh/7OhmD604cob201cRtZA==");
    EXPECT_EQ(Crypto::AesEcbDecrypt(*ecb, kKey), "860000000000000");
}

TEST(CryptoTest, StrictBase64RefusesMalformedText)
{
    EXPECT_EQ(Crypto::Base64Decode("TWFu"), "Man");
    EXPECT_EQ(Crypto::Base64Decode("TWE="), "Ma");
    EXPECT_EQ(Crypto::Base64Decode("TQ=="), "M");
    EXPECT_EQ(Crypto::Base64Decode(""), "");
    const std::vector<std::string> bad = {
        "TWF",    // length not a multiple of 4
        "TW=u",   // padding inside the text
        "T===",   // more than two padding characters
        "====",   // padding only
        "TWFu\n", // whitespace
        "TW u",   // whitespace inside
        "TWF-",   // URL-safe alphabet
        "TWE_",   // URL-safe alphabet
        "TR==",   // unused bits set
        "TWF=",   // unused bits set
        std::string("TW\0u", 4),
    };
    for (const auto &text : bad)
    {
        EXPECT_FALSE(Crypto::Base64Decode(text)) << text;
    }
}

TEST(CryptoTest, DecryptRefusesWhatDoesNotDecipher)
{
    const std::string good = *Crypto::EncryptBody("{\"code\":200}", kKey, kIv);
    EXPECT_FALSE(Crypto::DecryptBody("not base64!", kKey, kIv));
    EXPECT_FALSE(Crypto::DecryptBody("TWFu", kKey, kIv)); // three bytes: not whole blocks
    EXPECT_FALSE(Crypto::DecryptBody("", kKey, kIv));
    // Another key: the padding check fails (with overwhelming likelihood for this fixed text).
    EXPECT_FALSE(Crypto::DecryptBody(good, "another-key-0123", kIv));
    // A flipped bit in the last block ruins its padding.
    std::string raw = *Crypto::Base64Decode(good);
    raw.back() = static_cast<char>(raw.back() ^ 0x01);
    EXPECT_FALSE(Crypto::AesCbcDecrypt(raw, kKey, kIv));
}

TEST(CryptoTest, KeyAndIvMustBeSixteenBytes)
{
    EXPECT_FALSE(Crypto::AesCbcEncrypt("x", "short", kIv));
    EXPECT_FALSE(Crypto::AesCbcEncrypt("x", kKey, "123"));
    EXPECT_FALSE(Crypto::AesEcbEncrypt("x", "morvessa-test-k1-too-long"));
    EXPECT_FALSE(Crypto::DecryptBody("dprfzwxmWMYj2lVZlldOMQ==", kKey, ""));
}

TEST(CryptoTest, Md5IsLowerCaseHexWithLeadingZeros)
{
    EXPECT_EQ(Crypto::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Crypto::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Crypto::Md5Hex("\xe4\xb8\xad").size(), 32u);
}

} // namespace
