/*
 * Opens a library with dlopen at most once per object and looks up its symbols. Prefetch and Bind
 * both go through Open, whose once_flag makes a caller that arrives during the opening wait for
 * its result.
 */
#include "engine/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace engine
{

SharedLibrary::SharedLibrary(std::string soname) : m_soname(std::move(soname))
{
}

SharedLibrary::~SharedLibrary()
{
    const std::lock_guard lock(m_prefetchMutex);
    if (m_prefetch.joinable())
    {
        // The worker uses this object, and destroying a std::thread that is still joinable ends
        // the process.
        m_prefetch.join();
    }
}

void SharedLibrary::Prefetch()
{
    const std::lock_guard lock(m_prefetchMutex);
    // A finished worker stays joinable until it is joined, so a second call starts no new thread.
    if (!m_prefetch.joinable())
    {
        m_prefetch = std::thread([this] { Open(); });
    }
}

bool SharedLibrary::Open()
{
    // A failed dlopen uses up the flag too: later calls answer false without trying again.
    std::call_once(m_opened,
                   [this]
                   {
                       // Never closed: the library's own threads and exit handlers may outlive any user.
                       m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
                       if (m_handle == nullptr)
                       {
                           const char *error = dlerror();
                           m_error = error != nullptr ? error : "cannot open " + m_soname;
                       }
                   });
    return m_handle != nullptr;
}

void *SharedLibrary::Find(const char *name)
{
    if (!Open())
    {
        return nullptr;
    }
    void *address = dlsym(m_handle, name);
    if (address == nullptr)
    {
        m_error = m_soname + " has no " + name;
    }
    return address;
}

} // namespace engine
