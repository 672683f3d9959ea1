#pragma once

#include "core/recording/recording_task.h"
#include "features/recordings/saved_recordings.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

class LadeRing;
class RecordingTask;
class Scheduler;
class TextLabel;

/// What the recordings area works with. Empty members take the program's own.
struct RecordingsUmgebung
{
    /// The recording service's tasks, newest first.
    std::function<QList<RecordingTask *>()> tasks;
    Scheduler *scheduler = nullptr;
    /// Opens a saved recording; empty: the file player.
    std::function<void(const QString &)> abspielen;
};

/// The recordings area: the planned recordings (for every profile), the recordings and downloads running now and
/// those that ended in an error until they are dismissed (a child sees its own only), and the saved files of the
/// recordings folder, series grouped in folders that open their own page. The saved list is read off the interface
/// thread and its rows are built a portion per frame, so that a folder of thousands shows without holding the
/// interface; planned and running rows follow the schedule and the task list as they change.
class RecordingsScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPortion = 40;
    static constexpr qint64 kNachStoppMs = 500;

    explicit RecordingsScreen(QWidget *parent = nullptr, RecordingsUmgebung umgebung = {});
    ~RecordingsScreen() override;

    /// Reads the saved list again.
    void neuLaden();
    /// The saved list is read and all its rows are built.
    bool fertig() const { return m_fertig; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> laden();
    /// The tasks in `state` the active profile sees (a child its own only), dismissed ones left out.
    QList<RecordingTask *> sichtbareTasks(RecordingState state) const;
    QSet<QString> laufendeZiele() const;
    void geplantBauen();
    void laufendBauen();
    void gescheitertBauen();
    void gespeichertBauen();
    void portionBauen(quint64 lauf, qsizetype ab);
    QCoro::Task<> serieOeffnen(QString ordner);

    RecordingsUmgebung m_umgebung;
    Scheduler &m_scheduler;
    QWidget *m_geplant;
    QWidget *m_laufend;
    QWidget *m_gescheitert;
    QWidget *m_gespeichert;
    QVBoxLayout *m_gespeichertLage;
    LadeRing *m_ring;
    TextLabel *m_hinweis;
    /// The running tasks' targets when the saved rows were last built.
    QSet<QString> m_laufendeZiele;
    std::optional<GespeicherteListe> m_liste;
    /// The saved row to focus once the rows are built again.
    QString m_fokusName;
    quint64 m_ladung = 0;
    quint64 m_bau = 0;
    bool m_fertig = false;
};

} // namespace tolvek
