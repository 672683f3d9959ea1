/*
 * Shows the recordings of one series folder as a column of tiles under a title bar. The
 * constructor builds the bar, the loading ring, the hidden empty text and the list, then starts
 * laden(), which waits for the folder to be read and fills the list. The tiles get a callback that
 * runs laden() again, so reads can overlap; a running number decides which of them may touch the
 * widgets.
 */
#include "features/recordings/series_recordings_screen.h"

#include "core/utils/detached_task.h"
#include "features/recordings/recording_rows.h"
#include "features/recordings/recordings_layout.h"
#include "features/recordings/saved_recordings.h"
#include "features/shared/after_frame.h"
#include "features/shared/lade_ring.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

SeriesRecordingsScreen::SeriesRecordingsScreen(QString folder, QWidget *parent,
                                               std::function<void(const QString &)> abspielen)
    : QWidget(parent), m_folder(std::move(folder)), m_abspielen(std::move(abspielen))
{
    setObjectName(QStringLiteral("series-recordings-screen"));
    setAutoFillBackground(true);
    const L l = L::of(this);
    auto *spalte = spalteIn(this, 0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("serien-aufnahmen"), true);
    leiste.titel->setText(ordnerName(m_folder));
    spalte->addWidget(leiste.leiste);
    auto *inhalt = new QWidget;
    auto *lage = spalteIn(inhalt, 8);
    lage->setContentsMargins(kAufnahmenRand, kAufnahmenRand, kAufnahmenRand, kAufnahmenRand);
    m_ring = new LadeRing(inhalt);
    lage->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_leer = textLabel(l.libnoEpisodes(), QStringLiteral("serien-aufnahmen-leer"), TextStyle::body, inhalt);
    m_leer->hide();
    lage->addWidget(m_leer);
    m_liste = new QWidget(inhalt);
    spalteIn(m_liste);
    lage->addWidget(m_liste);
    lage->addStretch(1);
    spalte->addWidget(rollFlaeche(inhalt, this), 1);
    // Comes last because laden() uses m_ring, m_liste and m_leer, which must exist by then.
    startDetached(laden());
}

// With reads 1 and 2 under way, read 1 resumes, finds m_ladung at 2 and leaves the ring and the
// list to read 2. The guarded pointer is tested first, since m_ladung is gone along with the
// screen.
QCoro::Task<> SeriesRecordingsScreen::laden()
{
    QPointer<SeriesRecordingsScreen> self(this);
    const quint64 nr = ++m_ladung;
    m_fertig = false;
    m_ring->show();
    QCoro::Task<QList<GespeicherteAufnahme>> lesen = folgenLaden(m_folder);
    const QList<GespeicherteAufnahme> folgen = co_await std::move(lesen);
    if (!self || nr != m_ladung)
        co_return;
    m_ring->hide();
    // The earlier tiles stay on view during a new read and go only when its result is here.
    kinderLeeren(m_liste);
    for (const GespeicherteAufnahme &folge : folgen)
        m_liste->layout()->addWidget(new RecordingTile(
            folge.pfad, folge.cover, folge.dur, folge.fsk, [this] { startDetached(laden()); }, m_liste, m_abspielen));
    m_leer->setVisible(folgen.isEmpty());
    m_fertig = true;
    // Just the first read that finds recordings moves the focus, so a later one does not pull it
    // back to the top.
    if (!m_fokussiert && !folgen.isEmpty()) {
        m_fokussiert = true;
        afterFrame(this, [this] {
            if (auto *erste = m_liste->findChild<RecordingTile *>())
                erste->karte()->setFocus(Qt::OtherFocusReason);
        });
    }
}

void SeriesRecordingsScreen::keyPressEvent(QKeyEvent *event)
{
    // A key the page helper does not take is ignored, so that Qt passes it on to the parent
    // widget.
    if (!seitenTaste(this, event))
        event->ignore();
}

} // namespace tolvek
