#pragma once

/// The plain shared instance of T, made on first use and kept for the whole run.
template <class T> class Singleton
{
  public:
    static T &Instance()
    {
        static T instance;
        return instance;
    }
};
