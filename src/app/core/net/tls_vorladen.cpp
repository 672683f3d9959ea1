#include "core/net/tls_vorladen.h"

#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

QFuture<void> tlsImHintergrundLaden()
{
    // The backend loads once per process under Qt's own lock: a request that comes first waits for it as before.
    static const QFuture<void> geladen = QtConcurrent::run([] { (void)QSslSocket::supportsSsl(); });
    return geladen;
}

} // namespace tolvek
