#include "core/recording/download_transfer.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/net/cancel_token.h"
#include "core/net/http_client.h"
#include "core/recording/recording_service.h"
#include "core/recording/recording_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

namespace tolvek {

namespace {

const QString kUnterbrochen = QStringLiteral("Verbindung abgerissen — wird fortgesetzt.");
const QString kAufgegeben = QStringLiteral("Download riss 5 Mal ab, ohne voranzukommen.");
const QString kSchreibFehler = QStringLiteral("Die Datei ließ sich nicht schreiben: %1");

/// What the disk's refusal means for the user. Qt words a refused file operation as the system does for its error
/// number, so the text tells the numbers apart.
RecordingFailure schreibFehlerArt(const QString &grund)
{
    for (const int nummer : {ENOSPC, EDQUOT})
        if (grund == qt_error_string(nummer))
            return RecordingFailure::diskFull;
    for (const int nummer : {EACCES, EPERM, EROFS})
        if (grund == qt_error_string(nummer))
            return RecordingFailure::noPermission;
    return RecordingFailure::writeFailed;
}

qint64 groesse(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

/// A header value read as a byte count; -1 when it is none.
qint64 zahl(const QByteArray &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

/// The whole size after the "/" of a "Content-Range" ("bytes 100-199/200", "bytes */200"); -1 when it names none.
qint64 gesamtAusBereich(const QByteArray &contentRange)
{
    const qsizetype strich = contentRange.lastIndexOf('/');
    return strich < 0 ? -1 : zahl(contentRange.mid(strich + 1));
}

/// The first byte of a "Content-Range" ("bytes 100-199/200" gives 100); -1 when it names none.
qint64 anfangAusBereich(const QByteArray &contentRange)
{
    const QByteArray bereich = contentRange.trimmed();
    if (!bereich.startsWith("bytes "))
        return -1;
    const qsizetype strich = bereich.indexOf('-');
    return strich < 0 ? -1 : zahl(bereich.mid(6, strich - 6));
}

std::optional<qint64> alsTotal(qint64 total)
{
    return total > 0 ? std::optional<qint64>(total) : std::nullopt;
}

/// The part file of one section. It takes no byte beyond `rest`: a server that sends more than it announced ends
/// the section with the file at the announced size.
class AbschnittDatei : public QFile
{
public:
    using QFile::QFile;

    void setRest(qint64 rest) { m_rest = rest; }
    /// The disk refused bytes (full, no permission): not the end of the announced size.
    bool schreibFehler() const { return error() != QFileDevice::NoError; }

protected:
    qint64 writeData(const char *data, qint64 len) override
    {
        if (len <= m_rest) {
            const qint64 written = ganz(data, len);
            if (written > 0)
                m_rest -= written;
            return written;
        }
        if (m_rest > 0)
            m_rest -= std::max<qint64>(ganz(data, m_rest), 0);
        if (!schreibFehler())
            setErrorString(QStringLiteral("Mehr Daten als angekündigt"));
        return -1;
    }

private:
    // A write that the disk takes only in part is tried on, so that its reason is known when the disk stops.
    qint64 ganz(const char *data, qint64 len)
    {
        qint64 gesamt = 0;
        while (gesamt < len) {
            const qint64 n = QFile::writeData(data + gesamt, len - gesamt);
            if (n <= 0)
                return gesamt > 0 ? gesamt : -1;
            gesamt += n;
        }
        return gesamt;
    }

    qint64 m_rest = 0;
};

} // namespace

DownloadTransfer::DownloadTransfer(HttpClient &client, Scheduler &scheduler, std::shared_ptr<bool> lebt)
    : m_client(client), m_scheduler(scheduler), m_lebt(std::move(lebt))
{}

QString DownloadTransfer::teilDatei(const RecordingTask &task)
{
    return task.path() + QStringLiteral(".part");
}

QCoro::Task<> DownloadTransfer::runDownload(QPointer<RecordingTask> task, QString url)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    const QString teil = teilDatei(*task);
    int abbrueche = 0;
    while (!task->cancelToken()->isCancelled()) {
        const qint64 vorher = groesse(teil);
        QCoro::Task<AbschnittErgebnis> abschnitt = ladeAbschnitt(task, url, vorher);
        const AbschnittErgebnis ergebnis = co_await abschnitt;
        if (!*lebt || !task)
            co_return;
        if (ergebnis.ablehnung) {
            // A refused answer never touched the file: only an empty one of this task goes.
            if (vorher == 0)
                QFile::remove(teil);
            const QString meldung = QStringLiteral("Server lieferte keine Videodatei (%1)").arg(*ergebnis.ablehnung);
            CrashLog::note(QStringLiteral("AUFNAHME Download endete: %1 (Ziel %2)").arg(meldung, teil));
            task->publish(
                {RecordingState::error, vorher, {}, meldung, RecordingFailure::notVideo, *ergebnis.ablehnung});
            break;
        }
        if (task->cancelToken()->isCancelled())
            break;
        if (ergebnis.schreibFehler) {
            const qint64 da = groesse(teil);
            if (da == 0)
                QFile::remove(teil);
            const QString meldung = kSchreibFehler.arg(*ergebnis.schreibFehler);
            CrashLog::note(QStringLiteral("AUFNAHME Download endete: %1 (Ziel %2)").arg(meldung, teil));
            const RecordingFailure art = schreibFehlerArt(*ergebnis.schreibFehler);
            task->publish({RecordingState::error, da, alsTotal(ergebnis.total), meldung, art,
                           art == RecordingFailure::writeFailed ? *ergebnis.schreibFehler : QString()});
            break;
        }
        const qint64 jetzt = groesse(teil);
        // Without an announced size only a body that brought something counts as the whole film.
        const bool vollstaendig = ergebnis.sauber && (ergebnis.total > 0 ? jetzt == ergebnis.total : jetzt > 0);
        if (vollstaendig) {
            const QString ziel = task->path();
            if (QFile::rename(teil, ziel)) {
                task->publish({RecordingState::done, jetzt, alsTotal(ergebnis.total)});
            } else {
                // The finished film stays in its part file rather than being thrown away.
                CrashLog::note(QStringLiteral("AUFNAHME Download nicht abgelegt: %1").arg(ziel));
                task->publish({RecordingState::error, jetzt, alsTotal(ergebnis.total),
                               QStringLiteral("Die Datei ließ sich nicht ablegen: ") + ziel,
                               RecordingFailure::notStored});
            }
            break;
        }
        if (jetzt > vorher) {
            abbrueche = 0;
        } else if (++abbrueche >= kAbbrueche) {
            if (jetzt == 0)
                QFile::remove(teil);
            CrashLog::note(QStringLiteral("AUFNAHME Download endete: %1 (Ziel %2)").arg(kAufgegeben, teil));
            task->publish(
                {RecordingState::error, jetzt, alsTotal(ergebnis.total), kAufgegeben, RecordingFailure::connection});
            break;
        }
        task->publish({RecordingState::running, jetzt, alsTotal(ergebnis.total), kUnterbrochen});
        co_await SchedulerPause{m_scheduler, kPauseMs};
        if (!*lebt || !task)
            co_return;
    }
    if (task->cancelToken()->isCancelled() && task->isRunning()) {
        task->publish({RecordingState::cancelled, groesse(teil)});
        QFile::remove(teil);
    }
}

QCoro::Task<AbschnittErgebnis> DownloadTransfer::ladeAbschnitt(QPointer<RecordingTask> task, QString url,
                                                               qint64 aufPlatte)
{
    const std::shared_ptr<bool> lebt = m_lebt;
    const QString teil = teilDatei(*task);
    // The stall check and the link to the task's stop end with the request.
    auto waechter = std::make_unique<QObject>();
    auto abschnitt = std::make_shared<CancelToken>();
    const auto abbrechen = [abschnitt](const QString &grund) {
        if (!abschnitt->isCancelled())
            abschnitt->cancel(grund);
    };
    if (task->cancelToken()->isCancelled())
        abbrechen(task->cancelToken()->reason());
    QObject::connect(task->cancelToken().get(), &CancelToken::cancelled, waechter.get(),
                     [abbrechen] { abbrechen(QStringLiteral("vom Nutzer gestoppt")); });

    AbschnittDatei datei(teil);
    std::optional<QString> ablehnung;
    QString dateiFehler;
    qint64 total = -1;
    qint64 anfang = 0;
    qint64 zaehler = aufPlatte;
    qint64 seitBericht = 0;

    HttpRequest request;
    request.path = AdressWahl::instance().aufAktuell(url);
    request.headers = {{"Range", "bytes=" + QByteArray::number(aufPlatte) + '-'}};
    request.ziel = &datei;
    request.abbruch = abschnitt;
    // The stall check below watches the silence; the body's bound is set once the server has named a size.
    request.receiveTimeoutMs = 0;
    request.maxBodyBytes = RecordingService::kDownloadObergrenze;
    request.beiKopf = [&](const HttpAntwort &kopf) {
        const QByteArray typ = kopf.header("content-type");
        if (typ.contains("text/html") || typ.contains("application/json")) {
            ablehnung = QStringLiteral("HTTP %1, %2").arg(kopf.status).arg(QString::fromUtf8(typ));
            return false;
        }
        const QByteArray bereich = kopf.header("content-range");
        // A part is appended only where the file ends; a part from the start rewrites it, any other part is of no
        // use, and the next section asks for the whole film again.
        const qint64 teilAb = kopf.status != 206 ? 0 : bereich.isEmpty() ? aufPlatte : anfangAusBereich(bereich);
        if (teilAb != 0 && teilAb != aufPlatte) {
            if (teilAb < 0)
                return false;
            CrashLog::note(QStringLiteral("AUFNAHME Download-Teil ab Byte %1 statt %2 verworfen (Ziel %3)")
                               .arg(teilAb)
                               .arg(aufPlatte)
                               .arg(teil));
            QFile::resize(teil, 0);
            return false;
        }
        const bool anhaengen = aufPlatte >= 1 && teilAb == aufPlatte;
        anfang = anhaengen ? aufPlatte : 0;
        const qint64 laenge = zahl(kopf.header("content-length"));
        if (!bereich.isEmpty())
            total = gesamtAusBereich(bereich);
        else if (kopf.status == 206 && laenge >= 0)
            total = anfang + laenge; // a part without its range names only what it brings
        else
            total = laenge;
        zaehler = anfang;
        datei.setRest(total > 0 ? total - anfang : RecordingService::kDownloadObergrenze);
        if (!datei.open(anhaengen ? QIODevice::WriteOnly | QIODevice::Append
                                  : QIODevice::WriteOnly | QIODevice::Truncate))
            dateiFehler = datei.errorString();
        return dateiFehler.isEmpty();
    };
    request.fortschritt = [&](qint64 geschrieben, qint64) {
        const qint64 neu = anfang + geschrieben - zaehler;
        zaehler += neu;
        seitBericht += neu;
        if (seitBericht < RecordingService::kDownloadBericht || !task)
            return;
        seitBericht = 0;
        task->publish({RecordingState::running, zaehler, alsTotal(total)});
    };

    // Every few seconds: a section that has brought no byte for the stall time is given up.
    qint64 gesehen = zaehler;
    qint64 stilleMs = 0;
    std::function<void()> pruefen = [&] {
        if (zaehler != gesehen) {
            gesehen = zaehler;
            stilleMs = 0;
        } else if ((stilleMs += kStillstandPruefungMs) >= kStillstandMs) {
            abbrechen(QStringLiteral("Stillstand ohne Daten"));
            return;
        }
        m_scheduler.nachMs(kStillstandPruefungMs, waechter.get(), pruefen);
    };
    m_scheduler.nachMs(kStillstandPruefungMs, waechter.get(), pruefen);

    QCoro::Task<HttpAntwort> senden = m_client.senden(std::move(request));
    const HttpAntwort antwort = co_await senden;
    waechter.reset();
    if (!*lebt)
        co_return AbschnittErgebnis{};
    bool geschrieben = true;
    std::optional<QString> schreibFehler;
    if (!dateiFehler.isEmpty())
        schreibFehler = dateiFehler;
    if (datei.isOpen()) {
        geschrieben = datei.flush();
        // Read before the close, which forgets an error once nothing is left to flush.
        if (datei.schreibFehler())
            schreibFehler = datei.errorString();
        datei.close();
    }
    if (ablehnung)
        co_return AbschnittErgebnis{false, -1, ablehnung};
    if (schreibFehler) {
        const QString &grund = *schreibFehler;
        CrashLog::note(QStringLiteral("AUFNAHME Download-Abschnitt: Schreibfehler %1 (Ziel %2, auf der Platte %3 Byte)")
                           .arg(grund, teil)
                           .arg(groesse(teil)));
        co_return AbschnittErgebnis{false, total, std::nullopt, grund};
    }
    if (antwort.ok() && geschrieben)
        co_return AbschnittErgebnis{true, total};
    // A file that is already whole is answered "nothing left" with its size.
    if (antwort.status == 416 && aufPlatte > 0 && gesamtAusBereich(antwort.header("content-range")) == aufPlatte)
        co_return AbschnittErgebnis{true, aufPlatte};
    const QString grund = antwort.fehler ? antwort.fehler->message : datei.errorString();
    CrashLog::note(QStringLiteral("AUFNAHME Download-Abschnitt endete: %1 (Ziel %2, auf der Platte %3 Byte)")
                       .arg(maskiereZugangsdaten(grund, AppSettings::instance().adressenVerdeckt()), teil)
                       .arg(groesse(teil)));
    co_return AbschnittErgebnis{};
}

} // namespace tolvek
