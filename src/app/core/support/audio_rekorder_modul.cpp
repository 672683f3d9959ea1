/*
 * Connects voice recording to a library loaded at run time. Installing only registers two
 * callbacks; the first of them to run loads the library through `eintrag`, and both rely on that
 * one result.
 */
#include "core/support/audio_rekorder_modul.h"

#include "core/support/audio_rekorder.h"
#include "core/support/sprach_aufnahme.h"
#include "core/utils/eigener_ordner.h"

#include <QDebug>
#include <QLibrary>

#include <mutex>

namespace tolvek {

namespace {

/// The module's entry, loaded on the first call; nullptr when the module cannot be used. It is never unloaded.
AudioRekorderEintrag eintrag()
{
    static std::once_flag einmal;
    static AudioRekorderEintrag geladen = nullptr;
    // A failed attempt counts as done too: `geladen` stays nullptr, the warning appears once, and
    // later calls do not try again.
    std::call_once(einmal, [] {
        QLibrary modul(eigenerOrdner() + QLatin1Char('/') + QLatin1String(kAudioRekorderDatei));
        // Recorders run code from the library, so it must stay mapped after the local `modul` is
        // gone.
        modul.setLoadHints(QLibrary::PreventUnloadHint);
        if (!modul.load()) {
            qWarning().noquote() << "Sprache: das Aufnahme-Modul laesst sich nicht laden:" << modul.errorString();
            return;
        }
        geladen = reinterpret_cast<AudioRekorderEintrag>(modul.resolve(kAudioRekorderEintrag));
        if (!geladen)
            qWarning() << "Sprache: das Aufnahme-Modul passt nicht zu diesem Programm";
    });
    return geladen;
}

} // namespace

void installiereAudioRekorderModul()
{
    SprachAufnahme::setFabrik(
        []() -> std::unique_ptr<AudioRekorder> {
            const AudioRekorderEintrag erzeuge = eintrag();
            return erzeuge ? std::unique_ptr<AudioRekorder>(erzeuge()) : nullptr;
        },
        [] { return eintrag() != nullptr; });
}

} // namespace tolvek
