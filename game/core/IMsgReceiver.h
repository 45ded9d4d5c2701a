#pragma once

/// Marks an object that receives dispatcher messages; it is identified by its address. When it dies,
/// its registrations lose their receiver and are dropped at the next send of their message.
class IMsgReceiver
{
  public:
    IMsgReceiver() = default;
    IMsgReceiver(const IMsgReceiver &) = default;
    IMsgReceiver &operator=(const IMsgReceiver &) = default;
    virtual ~IMsgReceiver();
};
