#pragma once

#include "core/utils/ordered_map.h"

#include <QString>
#include <QStringList>

namespace tolvek {

/// A league choice: country key of the filter catalogue to its chosen league keys, in the order the user chose
/// them. An empty list means every league of the country; an empty map means no choice (everything passes).
using SportLigen = OrderedMap<QString, QStringList>;

/// The choice as the log writes it: "{de: [bl, 2bl], en: []}".
QString sportLigenText(const SportLigen &ligen);

} // namespace tolvek
