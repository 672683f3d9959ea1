/*
 * Starts the plain server before the front, which needs its port, and sets the root only once both
 * run.
 */
#include "support/maker_server_loopback.h"

#include "core/config/tolvek_dio.h"

namespace tolvek::test {

MakerServerLoopback::~MakerServerLoopback()
{
    setTolvekDioWurzeln(std::nullopt);
}

bool MakerServerLoopback::start()
{
    if (!server.start() || !front.start(server.port()))
        return false;
    setTolvekDioWurzeln(QList<QSslCertificate>{certs.ca});
    return true;
}

} // namespace tolvek::test
