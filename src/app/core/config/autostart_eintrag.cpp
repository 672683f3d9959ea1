#include "core/config/autostart_eintrag.h"

#include "core/utils/safe_file.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

/// The `Exec` value that runs `programm` and nothing else: quoted, with the characters the desktop entry format
/// treats specially escaped, so that a path with spaces or "$" stays one path.
QString execWert(const QString &programm)
{
    QString wert = programm;
    for (const QChar zeichen : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
        wert.replace(zeichen, QStringLiteral("\\") + zeichen);
    wert.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The format reads a backslash escape once more when it parses the value as a string.
    wert.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + wert + QLatin1Char('"');
}

QString programm()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

QString AutostartEintrag::pfad()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tolvek.desktop");
}

QString AutostartEintrag::text(const QString &programm)
{
    QFile vorlage(QStringLiteral(":/tolvek.desktop"));
    QString eintrag = vorlage.open(QIODevice::ReadOnly) ? QString::fromUtf8(vorlage.readAll()) : QString();
    QStringList zeilen = eintrag.split(QLatin1Char('\n'));
    for (QString &zeile : zeilen)
        if (zeile.startsWith(QLatin1String("Exec=")))
            zeile = QStringLiteral("Exec=") + execWert(programm);
    return zeilen.join(QLatin1Char('\n'));
}

QCoro::Task<bool> AutostartEintrag::aktiv()
{
    const QString datei = pfad();
    const QString erwartet = text(programm());
    QFuture<bool> lesen = QtConcurrent::run([datei, erwartet] {
        QFile f(datei);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QString gelesen = QString::fromUtf8(f.read(64 * 1024));
        // An entry of another install, or one the user edited to run something else, starts no this program.
        const auto exec = [](const QString &text) {
            for (const QString &zeile : text.split(QLatin1Char('\n')))
                if (zeile.startsWith(QLatin1String("Exec=")))
                    return zeile;
            return QString();
        };
        return !exec(gelesen).isEmpty() && exec(gelesen) == exec(erwartet);
    });
    co_return co_await lesen;
}

QCoro::Task<std::optional<QString>> AutostartEintrag::setzen(bool an)
{
    const QString datei = pfad();
    if (!an) {
        const bool weg = co_await removeSafe(datei);
        co_return weg ? std::nullopt : std::optional(QStringLiteral("%1 nicht entfernt").arg(datei));
    }
    const QString ordner = QFileInfo(datei).absolutePath();
    QFuture<bool> anlegen = QtConcurrent::run([ordner] { return QDir().mkpath(ordner); });
    const bool angelegt = co_await anlegen;
    if (!angelegt)
        co_return QStringLiteral("%1 nicht anlegbar").arg(ordner);
    const bool geschrieben = co_await writeSafe(datei, text(programm()), QString());
    co_return geschrieben ? std::nullopt : std::optional(QStringLiteral("%1 nicht schreibbar").arg(datei));
}

} // namespace tolvek
