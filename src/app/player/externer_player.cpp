/*
 * Answers the external player count and hands stream addresses to the desktop's URL handler,
 * turning standard exceptions into false.
 */
#include "player/externer_player.h"

#include "core/diagnostics/crash_log.h"
#include "core/xtream/adress_wahl.h"

#include <QDesktopServices>
#include <QUrl>
#include <exception>

namespace tolvek {

namespace {

// The count of external players this platform offers: there is no way to list them here.
int zaehleExternePlayer()
{
    return 0;
}

} // namespace

QCoro::Task<int> ExternerPlayer::anzahl()
{
    static const int anzahl = zaehleExternePlayer();
    co_return anzahl;
}

QCoro::Task<bool> ExternerPlayer::oeffnen(QString address, std::chrono::milliseconds position, QString reason)
{
    try {
        const QString ziel = AdressWahl::instance().aufAktuell(address);
        // The cast truncates, so 90500 ms is noted as 90s; the position goes into this note, not
        // to the other application.
        CrashLog::note(QStringLiteral("EXTERN uebergeben an fremden Player (%1s, %2)")
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(position).count())
                           .arg(reason));
        co_return QDesktopServices::openUrl(QUrl(ziel));
    } catch (const std::exception &e) {
        CrashLog::note(QStringLiteral("EXTERN fehlgeschlagen: %1").arg(QString::fromUtf8(e.what())));
    }
    // Reached only after a caught std::exception; a refusal by openUrl has already returned its
    // own false.
    co_return false;
}

} // namespace tolvek
