/*
 * Stacks the planned, running, failed and saved recordings in one scrolling column and rebuilds a
 * block by deleting its rows and adding new ones. A change in the task list rebuilds the running
 * and failed rows, and the saved ones only if the set of running targets differs. The saved list
 * passes from neuLaden through laden to gespeichertBauen and then portionBauen, which adds the
 * rows in batches. Two counters, m_ladung for reads and m_bau for row building, let a newer run
 * end an older one. m_fokusName carries the focus across a rebuild of the saved rows.
 */
#include "features/recordings/recordings_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/recording_service.h"
#include "core/recording/recording_task.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/recordings/recording_format.h"
#include "features/recordings/recording_rows.h"
#include "features/recordings/recordings_layout.h"
#include "features/recordings/series_recordings_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// Handed alike to the bar, the content area, the top bar wrapper and the focus registry, so a
// change has to reach all four.
const QString kBereich = QStringLiteral("recordings");
const QColor kOrange(255, 152, 0);
const QColor kRot(229, 57, 53);

QLabel *symbol(MaterialSymbol s, const QColor &farbe, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(materialPixmap(s, 24, farbe, parent->devicePixelRatioF()));
    return label;
}

QPushButton *symbolKnopf(const QString &name, MaterialSymbol s, const QString &tooltip, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    knopf->setIcon(materialIcon(s, AppAccent::textColor()));
    knopf->setIconSize({24, 24});
    knopf->setToolTip(tooltip);
    return knopf;
}

// Pads with a leading zero to two digits: 7 becomes "07", 23 stays "23".
QString zweistellig(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The schedule republishes itself when the entry is gone; a failed save leaves the row as it was.
QCoro::Task<> planAbbrechen(QString id)
{
    // The coroutine holds its own copy of `id`, which outlasts the row whose button started it.
    QCoro::Task<bool> weg = ScheduledRecordingService::instance().cancel(std::move(id));
    co_await std::move(weg);
}

/// One running recording or download, following its task's progress.
class LaufendeZeile final : public QWidget
{
public:
    // `gestoppt` runs after a click on stop; the row does not remove itself, that is left to the
    // screen's next rebuild.
    LaufendeZeile(RecordingTask *task, std::function<void()> gestoppt, QWidget *parent) : QWidget(parent), m_task(task)
    {
        const L l = L::of(this);
        auto *zeile = new QHBoxLayout(this);
        zeile->setContentsMargins(8, 4, 0, 4);
        zeile->setSpacing(12);
        zeile->addWidget(symbol(task->type() == RecordingType::live ? MaterialSymbol::record : MaterialSymbol::download,
                                kRot, this));
        auto *spalte = new QVBoxLayout;
        spalte->setSpacing(4);
        auto *titel = new ZeilenLabel(task->title(), 1, this);
        titel->setObjectName(QStringLiteral("laufend-titel"));
        titel->setFont(textFont(TextStyle::heading, titel->font()));
        spalte->addWidget(titel);
        m_groesse = textLabel({}, QStringLiteral("laufend-groesse"), TextStyle::caption, this);
        spalte->addWidget(m_groesse);
        m_balken = new QProgressBar(this);
        m_balken->setObjectName(QStringLiteral("laufend-balken"));
        m_balken->setTextVisible(false);
        m_balken->setFixedHeight(4);
        // QProgressBar counts in int, which the byte count of a large file would overflow, so the
        // bar shows thousandths of the total.
        m_balken->setRange(0, 1000);
        spalte->addWidget(m_balken);
        zeile->addLayout(spalte, 1);
        QPushButton *stopp =
            symbolKnopf(QStringLiteral("laufend-stopp:") + task->title(), MaterialSymbol::stop, l.libstop(), this);
        zeile->addWidget(new FocusRing(stopp, this), 0, Qt::AlignVCenter);
        // The task may be gone by the time of the click, hence the check; the callback runs in
        // either case.
        connect(stopp, &QPushButton::clicked, this, [this, gestoppt = std::move(gestoppt)] {
            if (m_task)
                m_task->stop();
            gestoppt();
        });
        // The row is the receiver, so the connection ends with it. The direct call afterwards
        // shows the progress made before the row existed and needs the label and the bar to be
        // there already.
        connect(task, &RecordingTask::progressChanged, this, &LaufendeZeile::zeigen);
        zeigen(task->progress());
    }

private:
    // Without a total, or with a total of 0, only the received bytes are shown and the bar is
    // hidden, which also avoids a division by zero. 300 of 1200 bytes give 0.25 and put the bar at
    // 250; more bytes than the total are clamped to 1000.
    void zeigen(const RecordingProgress &stand)
    {
        const L l = L::of(this);
        const bool mitGesamt = stand.total && *stand.total > 0;
        m_groesse->setText(mitGesamt ? l.libbytesOfTotal(formatBytes(stand.bytes), formatBytes(*stand.total))
                                     : formatBytes(stand.bytes));
        m_balken->setVisible(mitGesamt);
        if (mitGesamt)
            m_balken->setValue(int(std::clamp(double(stand.bytes) / double(*stand.total), 0.0, 1.0) * 1000));
    }

    // Not owned: becomes null when the task is deleted, which the stop button checks for.
    QPointer<RecordingTask> m_task;
    TextLabel *m_groesse;
    QProgressBar *m_balken;
};

// Makes the buttons of the failed rows. `name` must come out the same for the same task each time,
// because gescheitertBauen uses it to give the focus back after a rebuild.
QPushButton *textKnopf(const QString &name, const QString &text, QWidget *parent)
{
    auto *knopf = new QPushButton(text, parent);
    knopf->setObjectName(name);
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    return knopf;
}

/// A recording or download that ended in an error: what went wrong, and what can be done about it.
class GescheiterteZeile final : public QWidget
{
public:
    // Takes a snapshot of the task: text and choice of buttons stay as they are until
    // gescheitertBauen builds the row anew. The click handlers hold a QPointer and do nothing once
    // the task is deleted.
    explicit GescheiterteZeile(RecordingTask *task, QWidget *parent) : QWidget(parent)
    {
        const L l = L::of(this);
        const QPointer<RecordingTask> t(task);
        const RecordingProgress stand = task->progress();
        auto *zeile = new QHBoxLayout(this);
        zeile->setContentsMargins(8, 4, 0, 4);
        zeile->setSpacing(12);
        zeile->addWidget(symbol(MaterialSymbol::errorOutline, AppAccent::errorColor(), this), 0, Qt::AlignTop);
        auto *spalte = new QVBoxLayout;
        spalte->setSpacing(4);
        auto *titel = new ZeilenLabel(task->title(), 1, this);
        titel->setObjectName(QStringLiteral("gescheitert-titel"));
        titel->setFont(textFont(TextStyle::heading, titel->font()));
        spalte->addWidget(titel);
        const QString meldung = failureText(l, stand.failure, stand.detail);
        TextLabel *text =
            textLabel(stand.bytes > 0 ? formatBytes(stand.bytes) + QStringLiteral("  •  ") + meldung : meldung,
                      QStringLiteral("gescheitert-meldung"), TextStyle::caption, this, Qt::AlignLeft | Qt::AlignVCenter,
                      AppAccent::errorColor());
        text->setWordWrap(true);
        spalte->addWidget(text);
        auto *knoepfe = new QHBoxLayout;
        knoepfe->setSpacing(8);
        RecordingService &dienst = RecordingService::instance();
        // Asked once, while the row is built. A task that can neither be resumed nor has a part
        // file to delete gets the close button alone.
        if (dienst.canResume(task)) {
            QPushButton *weiter =
                textKnopf(QStringLiteral("gescheitert-fortsetzen:") + task->title(), l.libresumeDownload(), this);
            connect(weiter, &QPushButton::clicked, this, [t] {
                if (t)
                    RecordingService::instance().resume(t);
            });
            knoepfe->addWidget(new FocusRing(weiter, this));
        }
        // Only a download leaves a part file; a live recording's file is the recording itself.
        if (task->type() == RecordingType::vod && stand.bytes > 0) {
            QPushButton *weg =
                textKnopf(QStringLiteral("gescheitert-teil-loeschen:") + task->title(), l.libdeletePartial(), this);
            connect(weg, &QPushButton::clicked, this, [t] {
                if (t)
                    startDetached(RecordingService::instance().deletePartial(t));
            });
            knoepfe->addWidget(new FocusRing(weg, this));
        }
        // Offered without a condition: dismissing is what takes the row off the page, since
        // sichtbareTasks leaves dismissed tasks out.
        QPushButton *zu = textKnopf(QStringLiteral("gescheitert-schliessen:") + task->title(), l.actionClose(), this);
        connect(zu, &QPushButton::clicked, this, [t] {
            if (t)
                t->dismiss();
        });
        knoepfe->addWidget(new FocusRing(zu, this));
        knoepfe->addStretch(1);
        spalte->addLayout(knoepfe);
        zeile->addLayout(spalte, 1);
    }
};

} // namespace

// m_scheduler is a reference chosen from m_umgebung, not from the parameter that was moved away,
// so m_umgebung must stay declared before it in the class.
RecordingsScreen::RecordingsScreen(QWidget *parent, RecordingsUmgebung umgebung)
    : QWidget(parent), m_umgebung(std::move(umgebung)),
      m_scheduler(m_umgebung.scheduler ? *m_umgebung.scheduler : Scheduler::system())
{
    setObjectName(QStringLiteral("recordings-screen"));
    // Only `tasks` gets its default here; an empty `abspielen` is passed on to the tiles and the
    // series page as it is.
    if (!m_umgebung.tasks)
        m_umgebung.tasks = [] { return RecordingService::instance().tasks(); };
    const L l = L::of(this);
    auto *spalte = spalteIn(this, 0);
    const SeitenLeiste leiste = seitenLeiste(this, kBereich, false);
    leiste.titel->setText(l.navRecordings());
    QPushButton *neu = leistenKnopf(leiste, QStringLiteral("recordings-refresh"), MaterialSymbol::refresh);
    neu->setToolTip(l.librefresh());
    connect(neu, &QPushButton::clicked, this, &RecordingsScreen::neuLaden);
    spalte->addWidget(leiste.leiste);

    // Starts without a parent; the scroll area made in rollFlaeche takes ownership of it.
    auto *inhalt = new QWidget;
    inhalt->setObjectName(QStringLiteral("recordings-inhalt"));
    auto *lage = spalteIn(inhalt, 12);
    lage->setContentsMargins(kAufnahmenRand, kAufnahmenRand, kAufnahmenRand, kAufnahmenRand);
    // This container and the three like it live as long as the screen, together with their
    // layouts; the build methods replace just the widgets inside.
    m_geplant = new QWidget(inhalt);
    spalteIn(m_geplant);
    lage->addWidget(m_geplant);
    m_laufend = new QWidget(inhalt);
    spalteIn(m_laufend);
    lage->addWidget(m_laufend);
    m_gescheitert = new QWidget(inhalt);
    spalteIn(m_gescheitert);
    lage->addWidget(m_gescheitert);
    lage->addWidget(
        textLabel(l.libsavedHeader(), QStringLiteral("recordings-gespeichert-titel"), TextStyle::heading, inhalt));
    m_ring = new LadeRing(inhalt);
    m_ring->setObjectName(QStringLiteral("recordings-ring"));
    lage->addWidget(m_ring, 0, Qt::AlignHCenter);
    // Serves two cases, a failed read and an empty list; gespeichertBauen sets the text for both.
    m_hinweis = textLabel({}, QStringLiteral("recordings-hinweis"), TextStyle::body, inhalt);
    m_hinweis->setWordWrap(true);
    m_hinweis->hide();
    lage->addWidget(m_hinweis);
    m_gespeichert = new QWidget(inhalt);
    // Kept as a member because its item count tells portionBauen whether a row was built at all.
    m_gespeichertLage = spalteIn(m_gespeichert);
    lage->addWidget(m_gespeichert);
    lage->addStretch(1);

    auto *koerper = new TvContentArea(kBereich, rollFlaeche(inhalt, this), this);
    spalte->addWidget(new TvReachTopBar(kBereich, koerper, this), 1);
    TvFocusRegistry::registerAppBar(kBereich, neu);

    // Queued: a row's own button may have set this off.
    connect(
        &RecordingService::instance(), &RecordingService::tasksChanged, this,
        [this] {
            // Comes before the comparison, because progress from running to failed or a dismissed
            // task must show even when the saved rows can stay.
            laufendBauen();
            // The saved rows change only when a file starts or stops being the target of a running task. A task
            // that ended has left a new file (and no part file) behind: the folder is read again.
            const QSet<QString> ziele = laufendeZiele();
            if (ziele == m_laufendeZiele)
                return;
            // Going from {a, b} to {b} lacks a, so a task has ended and the folder is read again.
            // Going from {a} to {a, b} only adds a target; the list already read is enough, and
            // its rows are rebuilt to hide b.
            if (!ziele.contains(m_laufendeZiele)) {
                // Stored at once, so that another signal arriving before the read is done does not
                // start a second read for the same change.
                m_laufendeZiele = ziele;
                neuLaden();
            } else {
                gespeichertBauen();
            }
        },
        Qt::QueuedConnection);
    connect(&ScheduledRecordingService::instance().scheduled, &ObservableSignal::changed, this,
            &RecordingsScreen::geplantBauen);
    // The planned, running and failed rows stand when the constructor returns; the saved ones
    // follow once their read is done.
    geplantBauen();
    laufendBauen();
    neuLaden();
}

RecordingsScreen::~RecordingsScreen() = default;

void RecordingsScreen::neuLaden()
{
    startDetached(laden());
}

QCoro::Task<> RecordingsScreen::laden()
{
    QPointer<RecordingsScreen> self(this);
    // Numbers the reads so that only the latest one delivers. Two quick calls get 1 and 2, and the
    // first gives up at its next check after a wait.
    const quint64 nr = ++m_ladung;
    m_fertig = false;
    m_ring->show();
    QCoro::Task<QString> ordnerFrage = RecordingService::instance().recordingsDirectory();
    const QString ordner = co_await std::move(ordnerFrage);
    // `self` has to be tested first, since m_ladung may not be touched once the screen is deleted.
    if (!self || nr != m_ladung)
        co_return;
    const Profile profil = ProfileManager::instance().active();
    // Only a child profile passes its id on; without a value the loader does not filter by owner.
    const std::optional<QString> kind = profil.isKids ? std::optional(profil.id) : std::nullopt;
    // Running targets are filtered when the rows are built; the loader leaves out none of them.
    QCoro::Task<GespeicherteListe> lesen = gespeicherteLaden(ordner, kind, {});
    GespeicherteListe liste = co_await std::move(lesen);
    if (!self || nr != m_ladung)
        co_return;
    // The previous list stays in place up to here, so a change in the running tasks can still
    // rebuild rows from it during a read.
    m_liste = std::move(liste);
    gespeichertBauen();
}

QList<RecordingTask *> RecordingsScreen::sichtbareTasks(RecordingState state) const
{
    const Profile profil = ProfileManager::instance().active();
    QList<RecordingTask *> out;
    // Asks for the tasks anew on each call and keeps their order, which becomes the order of the
    // rows.
    for (RecordingTask *task : m_umgebung.tasks())
        if (task->progress().state == state && !task->dismissed() && (!profil.isKids || task->owner() == profil.id))
            out << task;
    return out;
}

void RecordingsScreen::geplantBauen()
{
    kinderLeeren(m_geplant);
    const QList<ScheduledRecording> &geplant = ScheduledRecordingService::instance().scheduled.value();
    // Without an entry the whole block disappears, its heading and dividing line included.
    m_geplant->setVisible(!geplant.isEmpty());
    if (geplant.isEmpty())
        return;
    const L l = L::of(this);
    QLayout *lage = m_geplant->layout();
    lage->addWidget(textLabel(l.libplannedHeader(), QStringLiteral("geplant-titel"), TextStyle::heading, m_geplant));
    for (const ScheduledRecording &eintrag : geplant) {
        auto *zeile = new QWidget(m_geplant);
        auto *reihe = new QHBoxLayout(zeile);
        reihe->setContentsMargins(8, 4, 0, 4);
        reihe->setSpacing(12);
        reihe->addWidget(symbol(MaterialSymbol::schedule, kOrange, zeile));
        auto *texte = new QVBoxLayout;
        texte->setSpacing(2);
        auto *titel = new ZeilenLabel(l.libplannedTitle(eintrag.channelName, eintrag.title), 1, zeile);
        titel->setObjectName(QStringLiteral("geplant-zeile"));
        titel->setFont(textFont(TextStyle::heading, titel->font()));
        texte->addWidget(titel);
        // Shown in local time: a start on 7 March at 20:05 reads "07.03. 20:05", while the end
        // gets its time without a date.
        const QDateTime start = eintrag.start.toLocalTime();
        const QDateTime ende = eintrag.end.toLocalTime();
        const QString von = zweistellig(start.date().day()) + u'.' + zweistellig(start.date().month()) +
                            QStringLiteral(". ") + zweistellig(start.time().hour()) + u':' +
                            zweistellig(start.time().minute());
        const QString bis = zweistellig(ende.time().hour()) + u':' + zweistellig(ende.time().minute());
        texte->addWidget(
            textLabel(l.libtimeRange(von, bis), QStringLiteral("geplant-zeit"), TextStyle::caption, zeile));
        reihe->addLayout(texte, 1);
        QPushButton *weg = symbolKnopf(QStringLiteral("geplant-loeschen:") + eintrag.id, MaterialSymbol::deleteBin,
                                       l.libdeleteSchedule(), zeile);
        // The id is copied into the handler because `eintrag` refers to a list that changes with
        // the schedule.
        connect(weg, &QPushButton::clicked, this, [id = eintrag.id] { startDetached(planAbbrechen(id)); });
        reihe->addWidget(new FocusRing(weg, zeile), 0, Qt::AlignVCenter);
        lage->addWidget(zeile);
    }
    lage->addWidget(trennLinie(Qt::Horizontal, m_geplant));
}

void RecordingsScreen::gescheitertBauen()
{
    // A row that holds the focus is found again by its name among the new rows.
    QString fokus;
    if (QWidget *w = QApplication::focusWidget(); w && m_gescheitert->isAncestorOf(w))
        fokus = w->objectName();
    // The name has to be taken before this step, since deleting the focused button takes the focus
    // away as well.
    kinderLeeren(m_gescheitert);
    const QList<RecordingTask *> tasks = sichtbareTasks(RecordingState::error);
    m_gescheitert->setVisible(!tasks.isEmpty());
    if (tasks.isEmpty())
        return;
    QLayout *lage = m_gescheitert->layout();
    TextLabel *ueberschrift = textLabel(L::of(this).libfailedHeader(), QStringLiteral("gescheitert-ueberschrift"),
                                        TextStyle::heading, m_gescheitert);
    lage->addWidget(ueberschrift);
    QWidget *ersteZeile = nullptr;
    for (RecordingTask *task : tasks) {
        auto *zeile = new GescheiterteZeile(task, m_gescheitert);
        // Queued: the row's own button dismisses it.
        connect(
            task, &RecordingTask::dismissedChanged, zeile, [this] { laufendBauen(); }, Qt::QueuedConnection);
        lage->addWidget(zeile);
        if (!ersteZeile)
            ersteZeile = zeile;
    }
    // A focused button is scrolled near the top of the page, one frame later, which would leave the heading above
    // the first row out of view. Connected after the rows' focus rings, this runs after their scrolling.
    PointerFocus::install();
    // The first row is the receiver, so the connection ends when the next rebuild deletes that
    // row, and connections do not pile up on the application object. Focus that came from the
    // pointer scrolls nothing.
    connect(qApp, &QApplication::focusChanged, ersteZeile, [ersteZeile, ueberschrift](QWidget *, QWidget *jetzt) {
        if (!jetzt || !ersteZeile->isAncestorOf(jetzt) || PointerFocus::gave(jetzt))
            return;
        afterFrame(ersteZeile, [ersteZeile, ueberschrift] {
            // The focus may have moved on during the frame, so it is checked again before
            // scrolling.
            if (ersteZeile->isAncestorOf(QApplication::focusWidget()))
                scrollIntoView(ueberschrift, 0);
        });
    });
    lage->addWidget(trennLinie(Qt::Horizontal, m_gescheitert));
    // Empty if no failed row had the focus. If the row or button no longer exists, nothing is
    // found and the focus is left alone.
    if (!fokus.isEmpty())
        if (auto *w = m_gescheitert->findChild<QWidget *>(fokus))
            w->setFocus(Qt::OtherFocusReason);
}

void RecordingsScreen::laufendBauen()
{
    // Must stay ahead of the early return below, which would otherwise skip the failed rows
    // whenever nothing is running.
    gescheitertBauen();
    kinderLeeren(m_laufend);
    const QList<RecordingTask *> tasks = sichtbareTasks(RecordingState::running);
    m_laufend->setVisible(!tasks.isEmpty());
    if (tasks.isEmpty())
        return;
    const L l = L::of(this);
    QLayout *lage = m_laufend->layout();
    lage->addWidget(textLabel(l.librunningHeader(), QStringLiteral("laufend-titel"), TextStyle::heading, m_laufend));
    // After a stop the saved list is read again only kNachStoppMs (500 ms) later, which gives the
    // stop time to take effect. The screen is handed to the scheduler along with the callback.
    for (RecordingTask *task : tasks)
        lage->addWidget(new LaufendeZeile(
            task, [this] { m_scheduler.nachMs(kNachStoppMs, this, [this] { neuLaden(); }); }, m_laufend));
    lage->addWidget(trennLinie(Qt::Horizontal, m_laufend));
}

// Goes by the tasks the active profile sees, so for a child the set holds the paths of its own
// tasks only.
QSet<QString> RecordingsScreen::laufendeZiele() const
{
    QSet<QString> ziele;
    for (RecordingTask *task : sichtbareTasks(RecordingState::running))
        ziele << task->path();
    return ziele;
}

void RecordingsScreen::gespeichertBauen()
{
    // Updated even while no list is there yet, because the tasksChanged handler compares against
    // it and portionBauen filters by it.
    m_laufendeZiele = laufendeZiele();
    if (!m_liste)
        return;
    // A saved row that holds the focus is found again by its name among the new rows.
    if (QWidget *fokus = QApplication::focusWidget(); fokus && m_gespeichert->isAncestorOf(fokus))
        m_fokusName = fokus->objectName();
    kinderLeeren(m_gespeichert);
    m_ring->hide();
    // The new number makes portions of an earlier build that still wait for their frame give up.
    const quint64 lauf = ++m_bau;
    // A failed read ends the build here: the message takes the place of the rows, and the screen
    // still counts as finished.
    if (m_liste->fehler) {
        m_hinweis->setText(L::of(this).setbLoadError(*m_liste->fehler));
        m_hinweis->show();
        m_fertig = true;
        return;
    }
    // The text is set now but stays hidden until the last portion has found that there is no row.
    m_hinweis->setText(L::of(this).libnoRecordings());
    m_hinweis->hide();
    m_fertig = false;
    portionBauen(lauf, 0);
}

// Builds up to kPortion (40) rows starting at index `ab` and, if entries remain, continues after
// the next frame. With 100 entries and none left out, the calls start at 0, 40 and 80, and the
// third one finishes.
void RecordingsScreen::portionBauen(quint64 lauf, qsizetype ab)
{
    if (lauf != m_bau || !m_liste)
        return;
    const QList<GespeicherteAufnahme> &eintraege = m_liste->eintraege;
    // Counts built rows only, so entries that are left out use up nothing of the portion and `i`
    // may advance by more than 40.
    qsizetype gebaut = 0;
    qsizetype i = ab;
    for (; i < eintraege.size() && gebaut < kPortion; ++i) {
        const GespeicherteAufnahme &e = eintraege.at(i);
        // The target of a running task already has its row further up and is left out here.
        // Folders are not tested, so a series stays listed while one of its episodes is being
        // downloaded.
        if (!e.ordner && (m_laufendeZiele.contains(e.pfad) ||
                          (e.pfad.endsWith(QLatin1String(".part")) && m_laufendeZiele.contains(e.pfad.chopped(5)))))
            continue;
        QWidget *zeile = nullptr;
        if (e.ordner) {
            // Copied because `e` lies in m_liste, which a new read replaces while the row and its
            // handler still exist.
            const QString pfad = e.pfad;
            zeile = new RecordingFolderRow(
                e.pfad, e.cover, e.anzahl, [this, pfad] { startDetached(serieOeffnen(pfad)); }, [this] { neuLaden(); },
                m_gespeichert);
        } else {
            zeile = new RecordingTile(
                e.pfad, e.cover, e.dur, e.fsk, [this] { neuLaden(); }, m_gespeichert, m_umgebung.abspielen);
        }
        m_gespeichertLage->addWidget(zeile);
        ++gebaut;
    }
    if (i < eintraege.size()) {
        // `lauf` travels along, so the chain ends by itself once gespeichertBauen has begun
        // another build.
        afterFrame(this, [this, lauf, i] { portionBauen(lauf, i); });
        return;
    }
    // Looks at the layout rather than the list, so the hint also appears when there are entries
    // but all of them were left out.
    m_hinweis->setVisible(m_gespeichertLage->count() == 0);
    m_fertig = true;
    // Waits for the last portion because the wanted row may be in any of them. The name is cleared
    // even if no row bears it, so that it cannot pull the focus over in a later build.
    if (!m_fokusName.isEmpty()) {
        if (auto *zeile = m_gespeichert->findChild<QWidget *>(m_fokusName))
            zeile->setFocus(Qt::OtherFocusReason);
        m_fokusName.clear();
    }
}

QCoro::Task<> RecordingsScreen::serieOeffnen(QString ordner)
{
    QPointer<RecordingsScreen> self(this);
    // Noted before the page opens: the rebuild afterwards looks for this name and returns the
    // focus to the folder's card. If the folder is no longer listed, no row matches.
    m_fokusName = QStringLiteral("serie:") + ordnerName(ordner);
    QCoro::Task<bool> seite =
        Navigator::instance().pushUndWarten([ordner, abspielen = m_umgebung.abspielen](QWidget *parent) {
            return new SeriesRecordingsScreen(ordner, parent, abspielen);
        });
    // The list is read again after the page, as episodes may have been deleted there. The screen
    // itself may be gone by then, hence the check.
    co_await std::move(seite);
    if (self)
        neuLaden();
}

void RecordingsScreen::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<FocusDirection> richtung = directionOfKey(event->key())) {
        // If moveFocusDirectional returns false, the event stays unaccepted and Qt offers it to
        // the parent widget, as with the other keys below.
        event->setAccepted(moveFocusDirectional(this, *richtung));
        return;
    }
    event->ignore();
}

} // namespace tolvek
