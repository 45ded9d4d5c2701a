#pragma once

#include <string>

/// Reports to the attribution service.
class AfStatisticUtil
{
  public:
    /// The attribution event `msg` with an empty value map.
    static void senEvent(const std::string &msg);
};
