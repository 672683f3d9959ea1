#include "core/utils/ok_tasten.h"

#include <algorithm>

namespace tolvek {

bool istAktivierTaste(int key)
{
    return key == LogicalKey::space || std::ranges::find(kOkTasten, key) != kOkTasten.end();
}

} // namespace tolvek
