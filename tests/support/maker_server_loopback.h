#pragma once

#include "support/http_test_server.h"
#include "support/test_certificates.h"
#include "support/tls_test_front.h"

namespace tolvek::test {

/// The maker's server on loopback for tests of its clients: a plain test server behind a TLS front whose
/// certificate a fresh test root signs. Once started, the maker's-server clients trust that root until this
/// object is gone.
struct MakerServerLoopback
{
    MakerServerLoopback() = default;
    MakerServerLoopback(const MakerServerLoopback &) = delete;
    MakerServerLoopback &operator=(const MakerServerLoopback &) = delete;
    ~MakerServerLoopback();

    /// Starts the server and its front and trusts the test root; false when a port could not be opened.
    bool start();

    TestCertificates certs = TestCertificates::make();
    HttpTestServer server;
    TlsTestFront front{certs.server, certs.serverKey};
};

} // namespace tolvek::test
