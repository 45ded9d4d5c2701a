#pragma once

#include <curl/curl.h>

#include <string>

namespace engine
{

/// The libcurl functions the engine calls. libcurl and its TLS, name-lookup and compression libraries
/// are opened when the first request goes out, not at process start: a run that sends nothing never
/// loads them.
struct CurlLibrary
{
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;

    /// The functions, the library opened and initialised on the first call (waiting for a prefetch under
    /// way); null when it cannot be opened or lacks one of them (GetError says why).
    static const CurlLibrary *Get();
    static const std::string &GetError();
    /// Starts opening the library on a worker thread, for a run that is going to send requests.
    static void Prefetch();
};

} // namespace engine
