#pragma once

namespace engine
{

class Node;

/// What a component implements, besides being a Component, to hear about its node's physics contacts.
/// Only such components are called; the others on the node cost a contact nothing. Calls come after
/// the physics step, so handlers may change the world freely.
class ContactHandler
{
  public:
    /// The node began touching `other` in this step.
    virtual void OnContactBegin(Node & /*other*/)
    {
    }
    /// The node still touches `other`: every later step while the two touch and are not asleep.
    virtual void OnContactStay(Node & /*other*/)
    {
    }

  protected:
    ContactHandler() = default;
    ContactHandler(const ContactHandler &) = default;
    ContactHandler &operator=(const ContactHandler &) = default;
    ~ContactHandler() = default;
};

} // namespace engine
