#pragma once

#include "core/SingletonGetMono.h"

#include <functional>

/// Where the host application reports notification registration and sky-cart events. The host
/// reaches it by the name of its node, "NoticeHttp".
class NoticeHttp : public SingletonGetMono<NoticeHttp>
{
  public:
    /// The host registered for notifications: from now on the red packet can offer the prompt.
    void setNoticeHttp();
    /// The host closed the sky cart: asks it for its interactive task.
    void CloseSkyCart();
    /// The host's task is done: the sky cart stays hidden until the next day change.
    void BackCloseSkyCart();

    /// Opens the notification prompt; absent until the host has registered.
    std::function<void()> ShowNotice;

  protected:
    void Awake() override;
};
