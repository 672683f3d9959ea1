/*
 * Reads the size afresh on each call, preferring the border information found for the widget over
 * its window.
 */
#include "features/shared/media_size.h"

#include "core/config/bild_rand_info.h"

#include <QWidget>

namespace tolvek {

QSizeF mediaSize(const QWidget *context)
{
    if (const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(context))
        return info->value().innenGroesse;
    return context ? QSizeF(context->window()->size()) : QSizeF();
}

} // namespace tolvek
