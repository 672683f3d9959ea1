#include "core/storage/speicher_orte.h"

#include "core/utils/clock.h"

#include <QFile>
#include <QFileInfo>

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

QCoro::Task<bool> SpeicherOrte::schreibbar(QString folder)
{
    const QString probe = folder + QStringLiteral("/.tolvek_probe_") + QString::number(Clock::system().nowMicros());
    bool ok = false;
    try {
        if (QDir().mkpath(folder)) {
            QFile f(probe);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ok = f.write("O", 1) == 1 && f.flush();
                f.close();
            }
            ok = ok && QFileInfo(probe).size() >= 1;
        }
    } catch (...) {
        ok = false;
    }
    QFile::remove(probe);
    co_return ok;
}

QCoro::Task<bool> SpeicherRecht::erteilt()
{
    co_return true;
}

} // namespace tolvek
