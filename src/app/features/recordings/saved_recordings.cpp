/*
 * Lists and deletes the files of the recordings folder. Directory reads and removals run on a
 * worker thread through QtConcurrent; between them the coroutines ask the index which files are
 * ours and, for a child, whose they are. A single file becomes one entry, and a folder becomes a
 * series entry if at least one of its direct files is ours. Deleting a series reads the folder
 * again and applies the same test, so other files in it are kept.
 */
#include "features/recordings/saved_recordings.h"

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

/// A file of the recordings folder, and whether an index file of ours lies beside it.
struct Datei
{
    QString pfad;
    bool indexDatei = false;
};

// The result of one pass over the folder. If `fehler` is set, the folder could not be read and
// `eintraege` is empty.
struct Listung
{
    struct Eintrag
    {
        Datei datei;
        bool ordner = false;
        /// A folder's direct files, in listing order.
        QList<Datei> dateien;
    };
    QList<Eintrag> eintraege;
    std::optional<QString> fehler;
};

// The index file beside a recording, named after the whole file or after its name without the extension.
QStringList indexDateien(const QFileInfo &info)
{
    // For "/r/a.b.mkv" these are "/r/a.b.mkv.meta.json" and "/r/a.b.meta.json", since
    // completeBaseName drops only the last extension.
    return {info.absoluteFilePath() + kMetaEndung, info.absolutePath() + u'/' + info.completeBaseName() + kMetaEndung};
}

bool mitIndexDatei(const QFileInfo &info)
{
    const QStringList namen = indexDateien(info);
    return std::ranges::any_of(namen, [](const QString &pfad) { return QFileInfo::exists(pfad); });
}

// Index files and the part files of unfinished downloads are no recordings.
bool keineAufnahme(const QString &name)
{
    return name.endsWith(kMetaEndung) || name.endsWith(kTeilEndung);
}

QList<Datei> direkteDateien(const QString &ordner)
{
    QList<Datei> dateien;
    const QFileInfoList infos = QDir(ordner).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos)
        if (!keineAufnahme(info.fileName()))
            dateien.append({info.absoluteFilePath(), mitIndexDatei(info)});
    return dateien;
}

Listung auflisten(const QString &ordner)
{
    Listung out;
    const QDir dir(ordner);
    // The empty name needs its own test, because a QDir made from an empty path stands for the
    // working directory.
    if (ordner.isEmpty() || !dir.exists() || !QFileInfo(ordner).isReadable()) {
        out.fehler = ordner.isEmpty() ? QStringLiteral("kein Aufnahmeordner")
                                      : QStringLiteral("Ordner nicht lesbar: %1").arg(ordner);
        return out;
    }
    const QFileInfoList infos =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &info : infos) {
        // For a folder `indexDatei` stays false; the flag is kept with each of its files instead.
        Listung::Eintrag eintrag{{info.absoluteFilePath(), false}, info.isDir(), {}};
        if (eintrag.ordner)
            eintrag.dateien = direkteDateien(eintrag.datei.pfad);
        else if (!info.isFile() || keineAufnahme(info.fileName()))
            continue;
        else
            eintrag.datei.indexDatei = mitIndexDatei(info);
        out.eintraege << eintrag;
    }
    // Descending by full path, files and folders mixed: "/r/2.ts" comes before "/r/1.ts".
    std::ranges::sort(out.eintraege, std::greater<>(), [](const Listung::Eintrag &e) { return e.datei.pfad; });
    return out;
}

// A folder chosen for recordings may hold the user's own videos: only what we recorded is listed and deleted, what
// the index knows or what carries an index file of ours.
QCoro::Task<bool> bekannt(Datei datei)
{
    // The flag found while listing spares a query to the index.
    if (datei.indexDatei)
        co_return true;
    QCoro::Task<std::optional<RecordingMeta>> frage = RecordingService::instance().metaOf(datei.pfad);
    const std::optional<RecordingMeta> meta = co_await std::move(frage);
    co_return meta.has_value();
}

QCoro::Task<QList<Datei>> bekannte(QList<Datei> dateien)
{
    QList<Datei> out;
    for (const Datei &datei : dateien) {
        QCoro::Task<bool> frage = bekannt(datei);
        if (co_await std::move(frage))
            out.append(datei);
    }
    co_return out;
}

// Both parameters are references, so the caller has to keep them alive until the task is done. A
// file without a recorded owner belongs to no child.
QCoro::Task<bool> gehoert(const QString &datei, const QString &kind)
{
    QCoro::Task<std::optional<QString>> frage = RecordingService::instance().ownerOf(datei);
    const std::optional<QString> owner = co_await std::move(frage);
    co_return owner == kind;
}

bool loeschen(const QString &datei)
{
    QFile::remove(datei);
    // Judged by whether the file still exists, so one that was already missing counts as deleted.
    return !QFileInfo::exists(datei);
}

bool serieEntfernen(const QString &ordner, const QList<Datei> &dateien)
{
    bool alles = true;
    for (const Datei &datei : dateien) {
        const QFileInfo info(datei.pfad);
        // loeschen stands on the left of && so that it runs for the remaining files even after one
        // has failed.
        alles = loeschen(datei.pfad) && alles;
        for (const QString &index : indexDateien(info))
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
        // The message may contain the folder's path and goes through the mask before it reaches
        // the interface.
        out.fehler = maskiereZugangsdaten(*listung.fehler);
        co_return out;
    }
    for (const Listung::Eintrag &eintrag : listung.eintraege) {
        if (!eintrag.ordner) {
            // Checked before the queries to the index, which a running target does not need.
            if (laufend.contains(eintrag.datei.pfad))
                continue;
            QCoro::Task<bool> unser = bekannt(eintrag.datei);
            if (!co_await std::move(unser))
                continue;
            if (kind) {
                QCoro::Task<bool> frage = gehoert(eintrag.datei.pfad, *kind);
                const bool eigen = co_await std::move(frage);
                if (!eigen)
                    continue;
            }
            QCoro::Task<RecMeta> lesenMeta = recMeta(eintrag.datei.pfad);
            const RecMeta meta = co_await std::move(lesenMeta);
            out.eintraege.append({eintrag.datei.pfad, false, meta.cover, meta.dur, meta.fsk, 0});
            continue;
        }
        QCoro::Task<QList<Datei>> unsere = bekannte(eintrag.dateien);
        const QList<Datei> dateien = co_await std::move(unsere);
        // A folder with nothing of ours in it is not shown at all.
        if (dateien.isEmpty())
            continue;
        // One file owned by the child is enough to show the folder; the count below then still
        // covers all of our files in it.
        if (kind) {
            bool eigen = false;
            for (const Datei &datei : dateien) {
                QCoro::Task<bool> frage = gehoert(datei.pfad, *kind);
                eigen = co_await std::move(frage);
                if (eigen)
                    break;
            }
            if (!eigen)
                continue;
        }
        // The first file in listing order lends the folder its cover; run time and age rating stay
        // empty.
        QCoro::Task<RecMeta> lesenMeta = recMeta(dateien.first().pfad);
        const RecMeta meta = co_await std::move(lesenMeta);
        out.eintraege.append({eintrag.datei.pfad, true, meta.cover, {}, {}, int(dateien.size())});
    }
    co_return out;
}

QCoro::Task<QList<GespeicherteAufnahme>> folgenLaden(QString ordner)
{
    QFuture<QList<Datei>> lesen = QtConcurrent::run([ordner] {
        QList<Datei> dateien = direkteDateien(ordner);
        // Ascending, the reverse of the main list, so that episodes with numbered names come in
        // order.
        std::ranges::sort(dateien, {}, &Datei::pfad);
        return dateien;
    });
    const QList<Datei> alle = co_await lesen;
    QCoro::Task<QList<Datei>> unsere = bekannte(alle);
    const QList<Datei> dateien = co_await std::move(unsere);
    QList<GespeicherteAufnahme> out;
    for (const Datei &datei : dateien) {
        QCoro::Task<RecMeta> lesenMeta = recMeta(datei.pfad);
        const RecMeta meta = co_await std::move(lesenMeta);
        out.append({datei.pfad, false, meta.cover, meta.dur, meta.fsk, 0});
    }
    co_return out;
}

QCoro::Task<bool> serieLoeschen(QString ordner)
{
    // Reads the folder afresh instead of relying on a list shown earlier, so episodes added since
    // then are deleted too.
    QFuture<QList<Datei>> lesen = QtConcurrent::run(direkteDateien, ordner);
    const QList<Datei> alle = co_await lesen;
    QCoro::Task<QList<Datei>> unsere = bekannte(alle);
    const QList<Datei> dateien = co_await std::move(unsere);
    QFuture<bool> weg = QtConcurrent::run(serieEntfernen, ordner, dateien);
    co_return co_await weg;
}

QCoro::Task<bool> aufnahmeLoeschen(QString datei)
{
    QFuture<bool> weg = QtConcurrent::run(loeschen, datei);
    co_return co_await weg;
}

} // namespace tolvek
