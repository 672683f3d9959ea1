#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

namespace tolvek::test {

/// A certificate authority and a server certificate signed by it, made fresh when asked for (nothing is kept
/// on disk). The server certificate names the given hosts (IP addresses or DNS names).
struct TestCertificates
{
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;

    static TestCertificates make(const QStringList &hosts = {QStringLiteral("127.0.0.1")});
};

} // namespace tolvek::test
