/*
 * Overrides the redirect policy per request, and only if the Authorization header is already set
 * when called.
 */
#include "core/net/anmeldung_umleitung.h"

#include <QNetworkRequest>

namespace tolvek {

void anmeldungNurBeimUrsprung(QNetworkRequest &request)
{
    if (request.hasRawHeader("Authorization"))
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

} // namespace tolvek
