/*
 * Binds the libcurl functions at run time into one table of pointers shared by the whole process.
 * The first Get looks up the names, runs curl's global initialisation and keeps the outcome for
 * later calls. Binding, error text and prefetch all go through one library object, created on
 * first use.
 */
#include "engine/web/CurlLibrary.h"

#include "engine/SharedLibrary.h"

namespace engine
{

namespace
{

SharedLibrary &Library()
{
    static SharedLibrary library(MORVESSA_CURL_LIBRARY);
    return library;
}

} // namespace

const CurlLibrary *CurlLibrary::Get()
{
    // The lambda runs once, under the lock C++ puts on static initialisation, so concurrent first
    // callers wait for it. A null outcome is kept too: later calls do not try again.
    static const CurlLibrary *bound = []() -> const CurlLibrary *
    {
        static CurlLibrary functions;
        SharedLibrary &library = Library();
        // The chain stops at the first name that does not bind, and a partly filled table is never
        // handed out.
        const bool complete = library.Bind(functions.global_init, "curl_global_init") &&
                              library.Bind(functions.easy_init, "curl_easy_init") &&
                              library.Bind(functions.easy_setopt, "curl_easy_setopt") &&
                              library.Bind(functions.easy_getinfo, "curl_easy_getinfo") &&
                              library.Bind(functions.easy_strerror, "curl_easy_strerror") &&
                              library.Bind(functions.easy_cleanup, "curl_easy_cleanup") &&
                              library.Bind(functions.slist_append, "curl_slist_append") &&
                              library.Bind(functions.slist_free_all, "curl_slist_free_all") &&
                              library.Bind(functions.multi_init, "curl_multi_init") &&
                              library.Bind(functions.multi_add_handle, "curl_multi_add_handle") &&
                              library.Bind(functions.multi_remove_handle, "curl_multi_remove_handle") &&
                              library.Bind(functions.multi_perform, "curl_multi_perform") &&
                              library.Bind(functions.multi_poll, "curl_multi_poll") &&
                              library.Bind(functions.multi_info_read, "curl_multi_info_read") &&
                              library.Bind(functions.multi_cleanup, "curl_multi_cleanup");
        if (!complete)
        {
            return nullptr;
        }
        // Global initialisation has to come before other curl calls, so it runs before any caller
        // gets the table.
        functions.global_init(CURL_GLOBAL_DEFAULT);
        return &functions;
    }();
    return bound;
}

const std::string &CurlLibrary::GetError()
{
    return Library().GetError();
}

void CurlLibrary::Prefetch()
{
    Library().Prefetch();
}

} // namespace engine
