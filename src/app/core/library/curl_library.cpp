/*
 * Loads libcurl at run time and keeps its functions in one static table, whose address the callers
 * get.
 */
#include "core/library/curl_library.h"

#include "core/utils/library_function.h"

namespace tolvek {

namespace {

const CurlFunctions *load()
{
    static QLibrary library(QStringLiteral("curl"), 4);
    // Unloading the library would leave the table's pointers dangling.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    static CurlFunctions functions;
    CURLcode (*globalInit)(long) = nullptr;
    const bool complete = library.load() && resolveFunction(library, "curl_global_init", globalInit) &&
                          resolveFunction(library, "curl_easy_init", functions.easyInit) &&
                          resolveFunction(library, "curl_easy_setopt", functions.easySetopt) &&
                          resolveFunction(library, "curl_easy_perform", functions.easyPerform) &&
                          resolveFunction(library, "curl_easy_cleanup", functions.easyCleanup) &&
                          resolveFunction(library, "curl_easy_strerror", functions.easyStrerror);
    if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &functions;
}

} // namespace

const CurlFunctions *curlFunctions()
{
    // The static's initialisation runs load() once, even when several threads call at the same
    // moment; a failure is kept as well and not tried again.
    static const CurlFunctions *const loaded = load();
    return loaded;
}

} // namespace tolvek
