#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Joins the items of a list or a dictionary into one text. Items may be texts (std::string,
/// std::string_view, const char*), 32-bit integers or engine objects written by name (Object*, Node*,
/// Component*, Ref<Node>, Ref<Component>, and shared pointers of Asset, NodeTemplate, TextAsset and
/// Sprite); any other kind is logged and makes the result absent.
class IEnumerableUtil
{
  public:
    enum class dicType : std::int32_t
    {
        key = 0,
        value = 1,
        keyandvalue = 2,
    };

    static std::string TrimEnding(std::string_view v);
    static std::optional<std::string> ListToString(const std::vector<std::any> *_list, std::string_view _separator,
                                                   std::string_view _prefix = "", std::string_view _suffix = "");
    static std::optional<std::string> DicToString(const std::map<std::string, std::any> *_list,
                                                  std::string_view _separator, dicType _type,
                                                  std::string_view _prefix = "", std::string_view _suffix = "");
};
