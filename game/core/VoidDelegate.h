#pragma once

#include <any>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// Callbacks of the message dispatcher.
class VoidDelegate
{
  public:
    using ParamList = std::vector<std::any>;

    /// A callback taking one list of values. std::function cannot be compared, so each callback carries
    /// an identity: two callbacks are equal when they call the same member function of the same object,
    /// the same plain function, or were made under the same key; one made by From from any other
    /// callable is equal only to its own copies.
    class WithParams
    {
      public:
        WithParams() = default;
        WithParams(void (*function)(const ParamList &)) : m_call(function)
        {
            if (function != nullptr)
            {
                m_identity.assign(reinterpret_cast<const char *>(&function), sizeof(function));
                m_identity.insert(0, "f:");
            }
        }
        template <class R> WithParams(R *object, void (R::*method)(const ParamList &))
        {
            if (object == nullptr || method == nullptr)
            {
                return;
            }
            m_call = [object, method](const ParamList &params) { (object->*method)(params); };
            std::string identity = "m:";
            identity.append(reinterpret_cast<const char *>(&object), sizeof(object));
            char bytes[sizeof(method)];
            std::memcpy(bytes, &method, sizeof(method));
            identity.append(bytes, sizeof(method));
            m_identity = std::move(identity);
        }
        /// Any callable; it gets an identity of its own.
        static WithParams From(std::function<void(const ParamList &)> call);
        /// Any callable, equal to every callback made under the same `key` (a lambda registered twice
        /// under one key is refused the second time).
        static WithParams Keyed(std::string key, std::function<void(const ParamList &)> call);

        explicit operator bool() const
        {
            return static_cast<bool>(m_call);
        }
        void operator()(const ParamList &params) const
        {
            m_call(params);
        }
        bool operator==(const WithParams &other) const
        {
            return !m_identity.empty() && m_identity == other.m_identity;
        }

      private:
        std::function<void(const ParamList &)> m_call;
        std::string m_identity;
    };
};
