/*
 * Turns the user-tag answer into records, writes those records back as text, and derives an age
 * and a sex label from the tag codes. FromJson fills both lists through ReadList; TargetingMap
 * then runs the first valid user's codes through getAge and getSex, which search two fixed tables.
 * No state is kept between calls, and a code found in neither table is passed over.
 */
#include "net/GtModel.h"

#include <nlohmann/json.hpp>

#include <utility>

using base::JsonMapper;

namespace
{

// Codes are matched whole and case-sensitively. The labels leave TargetingMap unchanged and
// HttpClient hands them to the ad network, so rewording one changes what the network receives.
constexpr std::pair<std::string_view, std::string_view> kAges[] = {
    {"010qqw00", "18-24"},
    {"010qqe00", "25-34"},
    {"010qqt00", "35-44"},
    {"010qqy00", "45岁以上"},
};
constexpr std::pair<std::string_view, std::string_view> kSexes[] = {
    {"010qwq00", "Female"},
    {"010qww00", "man"},
};

// The array is taken by reference so that N follows the table: a new row needs no change here. The
// first matching row wins, and an unknown code gives nothing.
template <std::size_t N>
std::optional<std::string> Lookup(const std::pair<std::string_view, std::string_view> (&table)[N],
                                  std::string_view code)
{
    for (const auto &[key, label] : table)
    {
        if (key == code)
        {
            return std::string(label);
        }
    }
    return std::nullopt;
}

template <class Item, class Read> std::vector<Item> ReadList(const JsonMapper::Json &json, const char *key, Read read)
{
    std::vector<Item> items;
    // When Array finds no list, the result is simply empty. An error thrown while an entry is read
    // passes through, so the caller gets no half-filled list.
    if (const JsonMapper::Json *list = JsonMapper::Array(json, key))
    {
        for (const JsonMapper::Json &entry : *list)
        {
            items.push_back(read(entry));
        }
    }
    return items;
}

} // namespace

GtModel GtModel::FromJson(const JsonMapper::Json &json)
{
    GtModel record;
    record.invalid_user_tags = ReadList<GtModelInValidTag>(json, "invalid_user_tags",
                                                           [](const JsonMapper::Json &entry)
                                                           {
                                                               GtModelInValidTag tag;
                                                               JsonMapper::Read(entry, "userId", tag.userId);
                                                               JsonMapper::Read(entry, "error_code", tag.error_code);
                                                               JsonMapper::Read(entry, "error_msg", tag.error_msg);
                                                               return tag;
                                                           });
    record.valid_user_tags =
        ReadList<GtModelValidTag>(json, "valid_user_tags",
                                  [](const JsonMapper::Json &entry)
                                  {
                                      GtModelValidTag user;
                                      JsonMapper::Read(entry, "userId", user.userId);
                                      user.tags = ReadList<GtModelTag>(entry, "tags",
                                                                       [](const JsonMapper::Json &item)
                                                                       {
                                                                           GtModelTag tag;
                                                                           JsonMapper::Read(item, "code", tag.code);
                                                                           return tag;
                                                                       });
                                      return user;
                                  });
    return record;
}

std::string GtModel::ToText() const
{
    JsonMapper::Json json = JsonMapper::Json::object();
    // Set before the loop so that a record without entries still shows an empty array instead of
    // lacking the key.
    json["invalid_user_tags"] = JsonMapper::Json::array();
    for (const auto &tag : invalid_user_tags)
    {
        json["invalid_user_tags"].push_back(
            {{"userId", tag.userId}, {"error_code", tag.error_code}, {"error_msg", tag.error_msg}});
    }
    json["valid_user_tags"] = JsonMapper::Json::array();
    for (const auto &user : valid_user_tags)
    {
        JsonMapper::Json tags = JsonMapper::Json::array();
        for (const auto &tag : user.tags)
        {
            // The doubled braces matter: a list of pairs that start with a string becomes a JSON
            // object.
            tags.push_back({{"code", tag.code}});
        }
        json["valid_user_tags"].push_back({{"userId", user.userId}, {"tags", tags}});
    }
    return JsonMapper::Dump(json);
}

std::optional<std::string> GtModel::getAge(std::string_view code)
{
    return Lookup(kAges, code);
}

std::optional<std::string> GtModel::getSex(std::string_view code)
{
    return Lookup(kSexes, code);
}

std::map<std::string, std::string> GtModel::TargetingMap() const
{
    std::map<std::string, std::string> map;
    // front() below needs at least one user.
    if (valid_user_tags.empty())
    {
        return map;
    }
    // The tables share no code, so one tag sets at most one key. Codes "010qqw00" and "010qww00"
    // together give age "18-24" and sex "man".
    for (const GtModelTag &tag : valid_user_tags.front().tags)
    {
        if (auto age = getAge(tag.code))
        {
            map["age"] = *age;
        }
        if (auto sex = getSex(tag.code))
        {
            map["sex"] = *sex;
        }
    }
    return map;
}
