/*
 * Carries a key and a value of any type as the payload of a model's update event. A default-made
 * object has an empty key and an empty std::any, so readers check for a value and cast to the
 * exact type stored.
 */
#pragma once

#include <any>
#include <string>
#include <utility>

/// What changed in a model: a key and its new value.
class ValueUpdateEventArgs
{
  public:
    ValueUpdateEventArgs() = default;
    ValueUpdateEventArgs(std::string key, std::any newValue) : m_key(std::move(key)), m_newValue(std::move(newValue))
    {
    }

    // The reference shows later changes made by the setter and must not outlive this object.
    const std::string &key() const
    {
        return m_key;
    }
    void key(std::string value)
    {
        m_key = std::move(value);
    }
    const std::any &newValue() const
    {
        return m_newValue;
    }
    void newValue(std::any value)
    {
        m_newValue = std::move(value);
    }

  private:
    std::string m_key;
    std::any m_newValue;
};
