#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <optional>
#include <string>

/// The body of the OPPO activation upload. The IMEI travels encrypted (AES-128-ECB with `KEY`,
/// then Base64); `KEY` itself is not part of the body.
struct OppoRequest
{
    std::int32_t appType = 0;
    std::int32_t dataType = 1;
    std::int32_t channerl = 1; // the service's own spelling
    std::string imei;
    std::optional<std::string> android;
    std::optional<std::string> oaid;
    std::string pkg;
    /// UTC Unix time in milliseconds.
    std::int64_t timestamp = 0;
    std::string salt;

    /// The 16-byte key of the IMEI encryption.
    std::string KEY;

    /// The report for `imeiText` at `timestamp`; nothing when `key` is not 16 bytes.
    static std::optional<OppoRequest> Create(const std::string &imeiText, std::string key, std::string pkg,
                                             std::string salt, std::int64_t timestamp);
    /// Keys in the order above; `android` and `oaid` are null while unset.
    base::JsonMapper::Json ToJson() const;
};
