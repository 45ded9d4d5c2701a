#pragma once

#include <memory>

/// The plain shared instance of T: made with its parameterless constructor on first use (the game
/// makes its own at start-up, see Game) and kept until Release.
template <class T> class Singleton
{
  public:
    static T &Instance()
    {
        std::unique_ptr<T> &slot = Slot();
        if (!slot)
        {
            slot = std::make_unique<T>();
        }
        return *slot;
    }
    /// Destroys the instance; the next Instance() makes a new one.
    static void Release()
    {
        Slot().reset();
    }

  private:
    static std::unique_ptr<T> &Slot()
    {
        static std::unique_ptr<T> instance;
        return instance;
    }
};
