#include "features/recordings/saved_recordings.h"

#include "core/library/private_library.h"
#include "core/recording/recording_service.h"
#include "core/utils/mask.h"
#include "features/recordings/recording_format.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

const QString kMetaEndung = QStringLiteral(".meta.json");
const QString kTeilEndung = QStringLiteral(".part");

struct Listung
{
    struct Eintrag
    {
        QString pfad;
        bool ordner = false;
        /// A folder's direct files, in listing order.
        QStringList dateien;
    };
    QList<Eintrag> eintraege;
    std::optional<QString> fehler;
};

QStringList direkteDateien(const QString &ordner)
{
    QStringList dateien;
    const QFileInfoList infos = QDir(ordner).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos)
        if (!info.fileName().endsWith(kMetaEndung))
            dateien << info.absoluteFilePath();
    return dateien;
}

Listung auflisten(const QString &ordner)
{
    Listung out;
    const QDir dir(ordner);
    if (ordner.isEmpty() || !dir.exists() || !QFileInfo(ordner).isReadable()) {
        out.fehler = ordner.isEmpty() ? QStringLiteral("kein Aufnahmeordner")
                                      : QStringLiteral("Ordner nicht lesbar: %1").arg(ordner);
        return out;
    }
    const QFileInfoList infos =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &info : infos) {
        Listung::Eintrag eintrag{info.absoluteFilePath(), info.isDir(), {}};
        if (eintrag.ordner)
            eintrag.dateien = direkteDateien(eintrag.pfad);
        else if (!info.isFile() || info.fileName().endsWith(kMetaEndung))
            continue;
        out.eintraege << eintrag;
    }
    std::ranges::sort(out.eintraege, std::greater<>(), &Listung::Eintrag::pfad);
    return out;
}

QCoro::Task<bool> gehoert(const QString &datei, const QString &kind)
{
    QCoro::Task<std::optional<QString>> frage = RecordingService::instance().ownerOf(datei);
    const std::optional<QString> owner = co_await std::move(frage);
    co_return owner == kind;
}

bool loeschen(const QString &datei)
{
    QFile::remove(datei);
    return !QFileInfo::exists(datei);
}

bool serieEntfernen(const QString &ordner)
{
    bool alles = true;
    for (const QFileInfo &info : QDir(ordner).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!PrivateLibrary::isVideo(info.fileName()))
            continue;
        alles = loeschen(info.absoluteFilePath()) && alles;
        // Its index file, named after the whole file or after its name without the extension.
        for (const QString &index : {info.absoluteFilePath() + kMetaEndung,
                                     info.absolutePath() + u'/' + info.completeBaseName() + kMetaEndung})
            QFile::remove(index);
    }
    // Only an empty folder goes: whatever else the user keeps there stays.
    QDir().rmdir(ordner);
    return alles;
}

} // namespace

QCoro::Task<GespeicherteListe> gespeicherteLaden(QString ordner, std::optional<QString> kind, QSet<QString> laufend)
{
    QFuture<Listung> lesen = QtConcurrent::run(auflisten, ordner);
    const Listung listung = co_await lesen;
    GespeicherteListe out;
    if (listung.fehler) {
        out.fehler = maskiereZugangsdaten(*listung.fehler);
        co_return out;
    }
    for (const Listung::Eintrag &eintrag : listung.eintraege) {
        if (!eintrag.ordner) {
            if (laufend.contains(eintrag.pfad) ||
                (eintrag.pfad.endsWith(kTeilEndung) && laufend.contains(eintrag.pfad.chopped(kTeilEndung.size()))))
                continue;
            if (kind) {
                QCoro::Task<bool> frage = gehoert(eintrag.pfad, *kind);
                const bool eigen = co_await std::move(frage);
                if (!eigen)
                    continue;
            }
            QCoro::Task<RecMeta> lesenMeta = recMeta(eintrag.pfad);
            const RecMeta meta = co_await std::move(lesenMeta);
            out.eintraege.append({eintrag.pfad, false, meta.cover, meta.dur, meta.fsk, 0});
            continue;
        }
        if (eintrag.dateien.isEmpty())
            continue;
        if (kind) {
            bool eigen = false;
            for (const QString &datei : eintrag.dateien) {
                QCoro::Task<bool> frage = gehoert(datei, *kind);
                eigen = co_await std::move(frage);
                if (eigen)
                    break;
            }
            if (!eigen)
                continue;
        }
        QCoro::Task<RecMeta> lesenMeta = recMeta(eintrag.dateien.first());
        const RecMeta meta = co_await std::move(lesenMeta);
        out.eintraege.append({eintrag.pfad, true, meta.cover, {}, {}, int(eintrag.dateien.size())});
    }
    co_return out;
}

QCoro::Task<QList<GespeicherteAufnahme>> folgenLaden(QString ordner)
{
    QFuture<QStringList> lesen = QtConcurrent::run([ordner] {
        QStringList dateien = direkteDateien(ordner);
        dateien.sort();
        return dateien;
    });
    const QStringList dateien = co_await lesen;
    QList<GespeicherteAufnahme> out;
    for (const QString &datei : dateien) {
        QCoro::Task<RecMeta> lesenMeta = recMeta(datei);
        const RecMeta meta = co_await std::move(lesenMeta);
        out.append({datei, false, meta.cover, meta.dur, meta.fsk, 0});
    }
    co_return out;
}

QCoro::Task<bool> serieLoeschen(QString ordner)
{
    QFuture<bool> weg = QtConcurrent::run(serieEntfernen, ordner);
    co_return co_await weg;
}

QCoro::Task<bool> aufnahmeLoeschen(QString datei)
{
    QFuture<bool> weg = QtConcurrent::run(loeschen, datei);
    co_return co_await weg;
}

} // namespace tolvek
