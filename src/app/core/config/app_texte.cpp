/*
 * Looks up the message table for the effective language and keeps it behind a mutex, so repeated
 * requests for one language get copies without another lookup.
 */
#include "core/config/app_texte.h"

#include "core/config/locale_controller.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace tolvek {

namespace {

struct Kept
{
    QMutex mutex;
    std::optional<L> table;
};

Kept &kept()
{
    static Kept instance;
    return instance;
}

} // namespace

L AppTexte::texte()
{
    const QString code = sprache();
    Kept &k = kept();
    QMutexLocker lock(&k.mutex);
    // Comparing codes catches a language change even before the signal has cleared the table.
    if (!k.table || k.table->localeName() != code)
        k.table = lookupL(code);
    // The copy is made before the lock is released.
    return *k.table;
}

QString AppTexte::sprache()
{
    return normalizedLanguageCode(LocaleController::instance().effective());
}

void AppTexte::vergiss()
{
    Kept &k = kept();
    QMutexLocker lock(&k.mutex);
    k.table.reset();
}

void beobachteSprachwechsel()
{
    static bool observing = false;
    if (observing)
        return;
    observing = true;
    QObject::connect(&LocaleController::instance(), &LocaleController::changed, [] { AppTexte::vergiss(); });
}

} // namespace tolvek
