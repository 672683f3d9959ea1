/*
 * Reads an integer by the variant's stored type, because QVariant's own conversion would also
 * accept texts and reals.
 */
#include "core/utils/variant_values.h"

#include <limits>

namespace tolvek {

std::optional<qint64> variantInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Above 9223372036854775807 the cast would turn negative, so such a value counts as none.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value.toULongLong());
    default:
        return std::nullopt;
    }
}

} // namespace tolvek
