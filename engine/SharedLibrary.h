#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace engine
{

/// A shared library opened by name when a run first needs it rather than linked: a library that only
/// some runs use (the audio mixer and its codecs, the web transfer library and its TLS stack) then costs
/// the other runs nothing at start, its own dependencies included. The library stays loaded until the
/// process ends.
class SharedLibrary
{
  public:
    explicit SharedLibrary(std::string soname);
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;
    /// Waits for a prefetch still under way.
    ~SharedLibrary();

    /// Starts opening the library on a worker thread, so that the first use need not wait for it.
    /// Does nothing once opening started.
    void Prefetch();
    /// Opens the library once (waiting for a prefetch under way) and answers whether it is open; safe
    /// from any thread.
    bool Open();
    /// Why opening failed; empty while it did not.
    const std::string &GetError() const
    {
        return m_error;
    }
    /// Points `function` at the library's `name`; false (and the reason in GetError) when the library
    /// is not open or lacks it.
    template <typename Function> bool Bind(Function *&function, const char *name)
    {
        function = reinterpret_cast<Function *>(Find(name));
        return function != nullptr;
    }

  private:
    void *Find(const char *name);

    std::string m_soname;
    std::once_flag m_opened;
    std::mutex m_prefetchMutex;
    std::thread m_prefetch;
    void *m_handle = nullptr;
    std::string m_error;
};

} // namespace engine
