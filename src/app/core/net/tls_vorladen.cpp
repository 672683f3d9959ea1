#include "core/net/tls_vorladen.h"

#include <QSslSocket>
#include <QThreadPool>

namespace tolvek {

void tlsImHintergrundLaden()
{
    // The backend loads once per process under Qt's own lock: a request that comes first waits for it as before.
    QThreadPool::globalInstance()->start([] { (void)QSslSocket::supportsSsl(); });
}

} // namespace tolvek
