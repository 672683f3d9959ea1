#include "core/utils/mask.h"

namespace tolvek {

// Identity until the credential rules and the settings store exist.
QString maskiereZugangsdaten(const QString &text, bool)
{
    return text;
}

} // namespace tolvek
