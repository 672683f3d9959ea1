#pragma once

#include <curl/curl.h>

namespace tolvek {

/// The functions of libcurl that the FTP listings use. libcurl is loaded on the first FTP listing, not linked: it
/// brings some thirty libraries of its own, and loading them would delay every start for a kind of source few use.
struct CurlFunctions
{
    CURL *(*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *) = nullptr;
    void (*easyCleanup)(CURL *) = nullptr;
    const char *(*easyStrerror)(CURLcode) = nullptr;
};

/// libcurl's functions, loaded and initialised once, from any thread; nullptr when the library cannot be loaded.
const CurlFunctions *curlFunctions();

} // namespace tolvek
