#include "core/config/app_settings.h"
#include "core/config/locale_controller.h"
#include "core/diagnostics/crash_log.h"
#include "core/player/engine_factory.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "core/utils/instance_lock.h"
#include "core/utils/method_channel.h"
#include "core/utils/safe_file.h"
#include "core/utils/scheduler.h"
#include "features/shared/ok_key_rule.h"
#include "features/shared/tv_scale.h"
#include "features/shared/window_to_front.h"
#include "host/host_api.h"
#include "l10n/app_localizations.h"
#include "l10n/language.h"
#include "root/letzte_sicherung.h"
#include "root/start_ablauf.h"
#ifdef TOLVEK_TRAILER_WEB
#include "features/shared/trailer_web_modul.h"
#endif
#ifdef TOLVEK_AUDIO_RECORDER
#include "core/support/audio_rekorder_modul.h"
#endif

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#define TOLVEK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Exceptions that escape an event handler arrive here from the host's event loop.
void ausnahmeImEreignis(const char *text)
{
    tolvek::CrashLog::write(QStringLiteral("Zone"), QString::fromUtf8(text), tolvek::CrashLog::aktuellerStapel());
}

} // namespace

TOLVEK_EXPORT int tolvek_app_api_version()
{
    return TOLVEK_HOST_API_VERSION;
}

TOLVEK_EXPORT int tolvek_app_tv_scale_v1()
{
    if (!tolvek::AppSettings::storedTvMode())
        return 0;
    tolvek::TvScale::apply(tolvek::TvScale::factorFor(QGuiApplication::primaryScreen()));
    return 1;
}

// Before the settings are loaded: the language the file holds, else the one the interface takes from the system
// (English for a system in none of the catalogue's languages, "C" among them).
TOLVEK_EXPORT const char *tolvek_app_start_text_v1(int antwort)
{
    static QByteArray text;
    const QString gespeichert = tolvek::normalizedLanguageCode(tolvek::AppSettings::storedLanguage());
    const tolvek::L l = tolvek::lookupL(
        tolvek::isSupportedLocale(gespeichert) ? gespeichert : tolvek::LocaleController::instance().effective());
    switch (antwort) {
    case TOLVEK_APP_ALREADY_RUNNING:
        text = l.startLaeuftBereits().toUtf8();
        break;
    case TOLVEK_APP_ALREADY_RUNNING_UNREACHABLE:
        text = l.startLaeuftOhneAntwort().toUtf8();
        break;
    case TOLVEK_APP_FOLDER_UNUSABLE:
        text = l.startOrdnerUnbrauchbar(QDir::toNativeSeparators(tolvek::AppPaths::supportDirLocation())).toUtf8();
        break;
    default:
        text = l.startFehlgeschlagen().toUtf8();
        break;
    }
    return text.constData();
}

TOLVEK_EXPORT int tolvek_app_main_v1(const TolvekHost *host)
{
    if (!host || host->apiVersion != TOLVEK_HOST_API_VERSION || !host->contentSlot)
        return 1;
    // Before anything writes: a second start of the program would race the first one's saves.
    static auto *instanz = new tolvek::InstanceLock(tolvek::AppPaths::supportDir());
    switch (instanz->claim()) {
    case tolvek::InstanceLock::Anspruch::belegt:
        return instanz->askHolderToShow() ? TOLVEK_APP_ALREADY_RUNNING : TOLVEK_APP_ALREADY_RUNNING_UNREACHABLE;
    case tolvek::InstanceLock::Anspruch::ordnerUnbrauchbar:
        return TOLVEK_APP_FOLDER_UNUSABLE;
    case tolvek::InstanceLock::Anspruch::gehalten:
        break;
    }
    instanz->setShowWindow([fenster = QPointer<QWidget>(host->contentSlot->window())] {
        return tolvek::bringWindowToFront(fenster, tolvek::Scheduler::system());
    });
    tolvek::removeLeftoverTemporaries(tolvek::AppPaths::supportDir());
    if (host->errorHandler)
        *host->errorHandler = &ausnahmeImEreignis;
    if (host->displayLostHandler)
        *host->displayLostHandler = &tolvek::LetzteSicherung::anzeigeVerloren;
    // Before the start-up starts any worker thread.
    tolvek::EngineFactory::prepareProcess();
    tolvek::MethodChannel::setRegistry(host->channels);
    tolvek::OkKeyRule::install();
#ifdef TOLVEK_TRAILER_WEB
    tolvek::installiereTrailerWebModul();
#endif
#ifdef TOLVEK_AUDIO_RECORDER
    tolvek::installiereAudioRekorderModul();
#endif
    // Lives as long as the process: its callbacks stay in place until the end.
    static auto *start = new tolvek::StartAblauf({host->contentSlot, nullptr, nullptr, nullptr});
    tolvek::startDetached(start->ausfuehren());
    return 0;
}
