#include "core/library/curl_library.h"

#include <QLibrary>

namespace tolvek {

namespace {

template <class F> bool resolve(QLibrary &library, const char *name, F &into)
{
    into = reinterpret_cast<F>(library.resolve(name));
    return into != nullptr;
}

const CurlFunctions *load()
{
    static QLibrary library(QStringLiteral("curl"), 4);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    static CurlFunctions functions;
    CURLcode (*globalInit)(long) = nullptr;
    const bool complete = library.load() && resolve(library, "curl_global_init", globalInit) &&
                          resolve(library, "curl_easy_init", functions.easyInit) &&
                          resolve(library, "curl_easy_setopt", functions.easySetopt) &&
                          resolve(library, "curl_easy_perform", functions.easyPerform) &&
                          resolve(library, "curl_easy_cleanup", functions.easyCleanup) &&
                          resolve(library, "curl_easy_strerror", functions.easyStrerror);
    if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &functions;
}

} // namespace

const CurlFunctions *curlFunctions()
{
    static const CurlFunctions *const loaded = load();
    return loaded;
}

} // namespace tolvek
