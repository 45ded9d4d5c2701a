#pragma once

/// Marks an object that sends dispatcher messages.
class IMsgSender
{
  public:
    virtual ~IMsgSender() = default;
};
