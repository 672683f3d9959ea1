#pragma once

#include "core/net/http_types.h"

#include <QString>

#include <optional>

namespace tolvek {

/// The access-denied code (1005 to 1008) that a content-delivery network wrote into the body of a failed HTTP
/// reply; none when the failure carries no reply or the body names none of them.
std::optional<QString> sperrcodeAus(const HttpAntwort &antwort);

} // namespace tolvek
