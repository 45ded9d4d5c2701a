// The game client's reply path without sockets: Base64 → AES → JSON → envelope → typed record.
// Input: byte 0 picks the record and whether the rest is the body as it came over the wire or the
// text that an encrypted body would carry (encrypted here first, so the envelope readers see
// well-formed ciphertext as often as garbage).
#include "base/Settings.h"
#include "data/ConfigInfo.h"
#include "data/LoginResponse.h"
#include "data/UpdateConfig.h"
#include "net/AesCbcUtil.h"
#include "net/Days.h"
#include "net/GtModel.h"
#include "net/HttpReply.h"
#include "net/HttpTime.h"
#include "net/LotteryResponse.h"
#include "net/LuckyResponse.h"
#include "net/SynResponse.h"
#include "net/WithDrawResponseData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

template <class Model> void Read(const std::string &text)
{
    Model model;
    std::string error;
    HttpReply::Read(text, model, error);
}

void ReadAs(std::uint8_t kind, const std::string &text)
{
    switch ((kind & 0x7f) % 11)
    {
    case 0:
        return Read<BaseModel<LoginResponse>>(text);
    case 1:
        return Read<BaseModel<ConfigInfo>>(text);
    case 2:
        return Read<BaseModel<UpdateConfig>>(text);
    case 3:
        return Read<BaseModel<Days>>(text);
    case 4:
        return Read<BaseModel<HttpTime>>(text);
    case 5:
        return Read<BaseModel<LuckyResponse>>(text);
    case 6:
        return Read<BaseModel<SynResponse>>(text);
    case 7:
        return Read<BaseModel<LotteryResponse>>(text);
    case 8:
    {
        BaseModel<GtModel> model;
        std::string error;
        if (HttpReply::Read(text, model, error) && model.code == 200)
        {
            (void)model.data.TargetingMap();
            (void)model.data.ToText();
        }
        return;
    }
    case 9:
        return Read<WithDrawResponse<std::vector<WithDrawResponseData>>>(text);
    default:
        return Read<WithDrawResponse<HttpReply::Ignored>>(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool installed = []
    {
        std::string error;
        auto settings = base::Settings::Parse(R"({"cipher": {"key": "morvessa-test-k1", "iv": "1029384756102938"}})",
                                              "fuzz settings", error);
        base::Settings::Install(*settings);
        return true;
    }();
    (void)installed;
    if (size == 0)
    {
        return 0;
    }
    const std::uint8_t kind = data[0];
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string body = rest;
    if ((kind & 0x80) != 0)
    {
        body = AesCbcUtil::Encrypt(rest).value_or("");
    }
    std::string error;
    if (const auto text = HttpReply::Open(body, error))
    {
        ReadAs(kind, *text);
    }
    // Plain replies (configuration, update information) skip the cipher.
    ReadAs(kind, rest);
    return 0;
}
