#include "base/Crypto.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr std::string_view kKey = "morvessa-test-k1";
constexpr std::string_view kIv = "1029384756102938";

// A sign-in reply is the largest body the game exchanges with its server in normal play.
const std::string kBody =
    R"({"msg":"ok","code":200,"data":{"package_name":"com.sallovet.game","create_version":20,"pk_id":1,)"
    R"("money":12.5,"create_time":1766500000,"be_invited":0,"share_monty_total":0,"user_id":1042,"extra":[],)"
    R"("invite_code":"","m2s":0,"money_today":0,"update_version":20,"login_time":1766500000,"status":0,)"
    R"("rv_count":3,"adid":"","coin_today":0,"cash_shared":0,"ratio":0,"coin":2,"device_id":"a1b2c3d4e5f6",)"
    R"("name":"","country":"CN","share_wd_total":0,"share_invite_num":0,"avatar_url":"",)"
    R"("token_for_business":"","be_invited_code":"","is_bind_wechat":1,"wd_mode":0}})";

void BM_EncryptBody(benchmark::State &state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(base::Crypto::EncryptBody(kBody, kKey, kIv));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody.size()));
}
BENCHMARK(BM_EncryptBody);

void BM_DecryptBody(benchmark::State &state)
{
    const std::string sealed = *base::Crypto::EncryptBody(kBody, kKey, kIv);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(base::Crypto::DecryptBody(sealed, kKey, kIv));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBody.size()));
}
BENCHMARK(BM_DecryptBody);

} // namespace
