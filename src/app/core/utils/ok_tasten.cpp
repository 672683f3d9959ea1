/*
 * Tests logical key codes against `kOkTasten`; the activation check builds on that, adding Space.
 */
#include "core/utils/ok_tasten.h"

#include <algorithm>

namespace tolvek {

bool istOkTaste(int key)
{
    return std::ranges::find(kOkTasten, key) != kOkTasten.end();
}

bool istAktivierTaste(int key)
{
    return key == LogicalKey::space || istOkTaste(key);
}

} // namespace tolvek
