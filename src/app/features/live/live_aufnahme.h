#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"
#include "core/recording/recording_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <optional>

namespace tolvek {

class Clock;

/// The recording a live player starts of the channel it plays: it outlives the player, which may stop it again while
/// it is shown.
class LiveAufnahme : public QObject
{
    Q_OBJECT
public:
    /// A recording stopped earlier asks whether to keep it.
    static constexpr qint64 kKurzeAufnahmeSek = 60;

    explicit LiveAufnahme(Clock &clock, QObject *parent = nullptr);

    /// The recording started here while it runs or until it is stopped here.
    RecordingTask *recording() const { return m_recording; }
    bool nimmtAuf() const;

    /// How a recording start went: the end it records to, or the reason nothing records.
    struct Start
    {
        QDateTime ende;
        std::optional<QString> fehler;
        /// Nothing in this program records: `fehler` is then empty.
        bool nichtVerfuegbar = false;
    };
    /// Records `kanal`: the running programme `laufend` until its end when `minuten` is none, else `minuten` from now
    /// under that programme's title (`standardTitel` without one). A start that records nothing gives the service's
    /// reason with the access data masked, or `ohneGrund`; a program without recordings says so.
    QCoro::Task<Start> starten(LiveChannel kanal, std::optional<EpgEntry> laufend, std::optional<int> minuten,
                               QString standardTitel, QString ohneGrund);
    /// Stops a recording that ran a minute or longer and gives its file; a shorter one is left running for the user
    /// to decide (`kurzeBeenden`).
    std::optional<QString> beenden();
    /// Ends a recording shorter than a minute, deleting its file or keeping it.
    void kurzeBeenden(bool loeschen);

signals:
    /// A recording started or stopped, or the running one made progress.
    void geaendert();

private:
    void loslassen();

    Clock &m_clock;
    QPointer<RecordingTask> m_recording;
    QMetaObject::Connection m_fortschritt;
};

} // namespace tolvek
