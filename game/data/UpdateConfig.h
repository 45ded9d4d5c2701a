#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <string>
#include <vector>

/// The update information: the newest and the compulsory version code, and the package to fetch.
struct UpdateConfig
{
    std::string latest_version;
    std::string force_version;
    std::string path;
    std::string title;
    std::string des;

    /// Keys in the order above.
    base::JsonMapper::Json ToJson() const;
    /// Missing or null fields keep their new-record value; throws base::JsonMapper::Error on a
    /// field of the wrong form.
    static UpdateConfig FromJson(const base::JsonMapper::Json &json);

    bool operator==(const UpdateConfig &) const = default;
};
