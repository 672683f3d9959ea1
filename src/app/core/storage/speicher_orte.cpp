/*
 * Offers the home folder as a storage place and tests folders by really writing to them. The test
 * runs on a worker thread and the coroutine awaits its result, so a slow disk does not block the
 * caller.
 */
#include "core/storage/speicher_orte.h"

#include "core/utils/clock.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

QCoro::Task<QList<SpeicherOrt>> SpeicherOrte::alle()
{
    QString home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty())
        home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QFileInfo(home).isDir())
        co_return {};
    co_return {SpeicherOrt{home, SpeicherArt::rechner, QStringLiteral("home")}};
}

namespace {

bool probeSchreiben(const QString &folder)
{
    // The time in the name keeps the probe from truncating a file that is already there.
    const QString probe = folder + QStringLiteral("/.tolvek_probe_") + QString::number(Clock::system().nowMicros());
    bool ok = false;
    try {
        if (QDir().mkpath(folder)) {
            QFile f(probe);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ok = f.write("O", 1) == 1 && f.flush();
                f.close();
            }
            // Asks the file system for the size as well, beyond what the write calls reported.
            ok = ok && QFileInfo(probe).size() >= 1;
        }
    } catch (...) {
        ok = false;
    }
    // Runs after failures too, so a half-written probe does not stay behind.
    QFile::remove(probe);
    return ok;
}

} // namespace

QCoro::Task<bool> SpeicherOrte::schreibbar(QString folder)
{
    // A stick that has gone to sleep can take seconds to answer.
    QFuture<bool> probe = QtConcurrent::run([folder] { return probeSchreiben(folder); });
    co_return co_await probe;
}

QCoro::Task<bool> SpeicherRecht::erteilt()
{
    co_return true;
}

} // namespace tolvek
