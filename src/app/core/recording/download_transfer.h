#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class HttpClient;
class RecordingTask;
class Scheduler;

/// How one section of a download ended: `sauber` when the whole body was written; `total` is the size the server
/// announced (-1 when it announced none). A refusal (a web page or JSON instead of the film) ends the download.
struct AbschnittErgebnis
{
    bool sauber = false;
    qint64 total = -1;
    /// The status and the type of a refused answer ("HTTP 200, text/html").
    std::optional<QString> ablehnung = {};
    /// The part file could not be opened or written (a full disk, no permission): no connection break, and trying
    /// again soon would not help.
    std::optional<QString> schreibFehler = {};
};

/// Fetches one film or episode into its task's ".part" file and renames that to the target once it is complete.
/// A broken connection is resumed from the bytes on disk ("Range") after a pause; a connection that brings nothing
/// for 45 seconds is given up and tried again; five tries in a row that bring nothing end the task in an error, and
/// so does a part file that cannot be written.
class DownloadTransfer
{
public:
    /// `lebt` turns false when the owner of `client` and the tasks goes, so that a running transfer stops
    /// touching them.
    DownloadTransfer(HttpClient &client, Scheduler &scheduler, std::shared_ptr<bool> lebt);

    /// Runs the download of `task` from `url` until the task is `done`, `error` or `cancelled`.
    QCoro::Task<> runDownload(QPointer<RecordingTask> task, QString url);
    /// One request for the rest of the file from `aufPlatte` bytes on.
    QCoro::Task<AbschnittErgebnis> ladeAbschnitt(QPointer<RecordingTask> task, QString url, qint64 aufPlatte);

    /// The file a download writes until it is complete.
    static QString teilDatei(const RecordingTask &task);

    static constexpr qint64 kPauseMs = 3000;
    static constexpr qint64 kStillstandPruefungMs = 5000;
    static constexpr qint64 kStillstandMs = 45'000;
    static constexpr int kAbbrueche = 5;
    static constexpr int kUmleitungen = 5;

private:
    HttpClient &m_client;
    Scheduler &m_scheduler;
    std::shared_ptr<bool> m_lebt;
};

} // namespace tolvek
