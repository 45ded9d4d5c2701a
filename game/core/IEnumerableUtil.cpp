/*
 * Joins loosely typed items into one string. ListToString and DicToString share the same path:
 * ItemText turns each item into text, TrimEnding strips it, the prefix, suffix and separator are
 * added, and Finish removes the separator left at the end. A null container gives an empty string,
 * while an item of an unknown kind gives no result at all, so callers can tell the two apart.
 */
#include "core/IEnumerableUtil.h"

#include "core/TypeName.h"
#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NodeTemplate.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/TextAsset.h"

#include <cctype>
#include <cstdint>
#include <memory>

namespace
{

std::string NameOf(const engine::Object *object)
{
    // A null object counts as an empty name, not as an unknown kind, so the join goes on.
    return object != nullptr ? object->GetName() : std::string();
}

template <class A> std::string NameOf(const std::shared_ptr<A> &asset)
{
    return asset ? asset->GetName() : std::string();
}

// The text of an item, or nothing for a kind the joiner does not know. Engine objects may come as
// pointers or handles of the common types, assets as shared pointers of the packaged kinds.
std::optional<std::string> ItemText(const std::any &item)
{
    // any_cast matches the stored type exactly, with no conversion: a 64-bit integer or a pointer
    // to a class derived from Node falls through to the end. Each supported type therefore needs a
    // branch of its own.
    if (const auto *s = std::any_cast<std::string>(&item))
    {
        return *s;
    }
    if (const auto *v = std::any_cast<std::string_view>(&item))
    {
        return std::string(*v);
    }
    if (const auto *c = std::any_cast<const char *>(&item))
    {
        return std::string(*c != nullptr ? *c : "");
    }
    if (const auto *i = std::any_cast<std::int32_t>(&item))
    {
        return std::to_string(*i);
    }
    if (const auto *o = std::any_cast<engine::Object *>(&item))
    {
        return NameOf(*o);
    }
    if (const auto *n = std::any_cast<engine::Node *>(&item))
    {
        return NameOf(*n);
    }
    if (const auto *c = std::any_cast<engine::Component *>(&item))
    {
        return NameOf(*c);
    }
    if (const auto *r = std::any_cast<engine::Ref<engine::Node>>(&item))
    {
        return NameOf(r->Get());
    }
    if (const auto *r = std::any_cast<engine::Ref<engine::Component>>(&item))
    {
        return NameOf(r->Get());
    }
    if (const auto *a = std::any_cast<std::shared_ptr<engine::Asset>>(&item))
    {
        return NameOf(*a);
    }
    if (const auto *t = std::any_cast<std::shared_ptr<engine::NodeTemplate>>(&item))
    {
        return NameOf(*t);
    }
    if (const auto *t = std::any_cast<std::shared_ptr<engine::TextAsset>>(&item))
    {
        return NameOf(*t);
    }
    if (const auto *t = std::any_cast<std::shared_ptr<engine::Sprite>>(&item))
    {
        return NameOf(*t);
    }
    return std::nullopt;
}

// Each item is followed by a separator, so the text is cut at the last one: "a,b," with ","
// becomes "a,b". With an empty separator there is nothing to cut and the text is returned whole.
std::string Finish(std::string result, std::string_view separator)
{
    if (result.empty())
    {
        return result;
    }
    const std::size_t last = separator.empty() ? std::string::npos : result.rfind(separator);
    return last == std::string::npos ? result : result.substr(0, last);
}

} // namespace

// Strips whitespace from both ends, not just the end. Text made only of whitespace comes back
// empty, because the second loop stops where the first one ended.
std::string IEnumerableUtil::TrimEnding(std::string_view v)
{
    if (v.empty())
    {
        return {};
    }
    std::string s(v);
    // A single closing NUL becomes a space so that the trimming below removes it; an earlier NUL
    // stays.
    if (s.back() == '\0')
    {
        s.back() = ' ';
    }
    // isspace is undefined for negative values, which bytes of UTF-8 text can be where char is
    // signed.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0;
    while (begin < s.size() && isSpace(s[begin]))
    {
        ++begin;
    }
    std::size_t end = s.size();
    while (end > begin && isSpace(s[end - 1]))
    {
        --end;
    }
    return s.substr(begin, end - begin);
}

std::optional<std::string> IEnumerableUtil::ListToString(const std::vector<std::any> *_list,
                                                         std::string_view _separator, std::string_view _prefix,
                                                         std::string_view _suffix)
{
    if (_list == nullptr)
    {
        return std::string();
    }
    std::string result;
    for (const std::any &item : *_list)
    {
        const auto text = ItemText(item);
        if (!text)
        {
            // One unknown item discards everything joined so far.
            engine::Log::Info("item的类型=" + TypeName(item.type()));
            return std::nullopt;
        }
        // With prefix "[", suffix "]" and separator ",", the items " a " and 5 build "[a],[5],",
        // which Finish shortens to "[a],[5]".
        result.append(_prefix).append(TrimEnding(*text)).append(_suffix).append(_separator);
    }
    return Finish(std::move(result), _separator);
}

std::optional<std::string> IEnumerableUtil::DicToString(const std::map<std::string, std::any> *_list,
                                                        std::string_view _separator, dicType _type,
                                                        std::string_view _prefix, std::string_view _suffix)
{
    if (_list == nullptr)
    {
        return std::string();
    }
    std::string result;
    // The map iterates in key order, so the output order does not depend on insertion.
    for (const auto &[key, value] : *_list)
    {
        // The value is converted whichever part is asked for, so an unknown value ends even a join
        // of keys alone.
        const auto text = ItemText(value);
        if (!text)
        {
            engine::Log::Info("item.value的类型不存在");
            return std::nullopt;
        }
        switch (_type)
        {
        case dicType::key:
            result.append(_prefix).append(TrimEnding(key)).append(_suffix);
            break;
        case dicType::value:
            result.append(_prefix).append(TrimEnding(*text)).append(_suffix);
            break;
        case dicType::keyandvalue:
            // Prefix and suffix wrap only the value here: key hp with value 5 and brackets gives
            // "hp = [5]".
            result.append(TrimEnding(key)).append(" = ").append(_prefix).append(TrimEnding(*text)).append(_suffix);
            break;
        }
        result.append(_separator);
    }
    return Finish(std::move(result), _separator);
}
