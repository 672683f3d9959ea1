#include "core/vpn/vpn_sperre.h"

namespace tolvek {

std::optional<QString> sperrcodeAus(const HttpAntwort &antwort)
{
    // Only a failure that came with a reply has a body to search.
    if (antwort.ok() || antwort.status <= 0)
        return std::nullopt;
    const QString body = QString::fromUtf8(antwort.body);
    static const char *const formen[] = {"error code: ", "Error ", "error code "};
    for (const int code : {1005, 1006, 1007, 1008}) {
        const QString zahl = QString::number(code);
        for (const char *form : formen)
            if (body.contains(QLatin1String(form) + zahl))
                return zahl;
    }
    return std::nullopt;
}

} // namespace tolvek
