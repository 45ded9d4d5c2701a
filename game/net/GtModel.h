#pragma once

#include "base/JsonMapper.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GtModelTag
{
    std::string code;
};

struct GtModelValidTag
{
    std::string userId;
    std::vector<GtModelTag> tags;
};

struct GtModelInValidTag
{
    std::string userId;
    std::int32_t error_code = 0;
    std::string error_msg;
};

/// The user-tag query's answer: the tag codes of each user it knows, the errors of the others.
struct GtModel
{
    std::vector<GtModelInValidTag> invalid_user_tags;
    std::vector<GtModelValidTag> valid_user_tags;

    /// Throws base::JsonMapper::Error on a field of the wrong form.
    static GtModel FromJson(const base::JsonMapper::Json &json);
    /// The record as text, for the log.
    std::string ToText() const;

    /// The age label of a tag code, if it is an age code.
    static std::optional<std::string> getAge(std::string_view code);
    /// The sex label of a tag code, if it is a sex code.
    static std::optional<std::string> getSex(std::string_view code);
    /// "age" and "sex" from the first user's tag codes, later codes overwriting earlier ones; empty
    /// when no code is in either table.
    std::map<std::string, std::string> TargetingMap() const;
};
