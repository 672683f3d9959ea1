#pragma once

#include "core/crypto/openssl_library.h"
#include "core/utils/seam.h"

namespace tolvek::test {

/// While it lives, libcrypto counts as not loadable, as on a system without it.
class OpenSslUnavailable final : public OpenSslSource
{
public:
    OpenSslUnavailable() { Seam<OpenSslSource>::install(this); }
    OpenSslUnavailable(const OpenSslUnavailable &) = delete;
    OpenSslUnavailable &operator=(const OpenSslUnavailable &) = delete;
    ~OpenSslUnavailable() override { Seam<OpenSslSource>::install(nullptr); }
    const OpenSslFunctions *functions() override { return nullptr; }
};

} // namespace tolvek::test
