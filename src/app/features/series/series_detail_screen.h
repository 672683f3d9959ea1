#pragma once

#include "core/models/series_item.h"
#include "core/xtream/xtream_client.h"
#include "features/series/series_detail_state.h"
#include "features/shared/detail_seite.h"

#include <QHash>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tolvek {

class ExternerPlayerKnopf;
class L;
class FolgenZeile;
class SerienSpieler;
class SerienVideo;
class TvDetailNavigation;

/// The detail page of one series: cover, title, start, typical episode length, age rating, user rating and
/// description, a trailer button, a button that resumes the episode at which the profile stopped, the season
/// choice with its download menu, the episodes of the shown season and the cast; a title bar keeps the series on
/// the watch list. Closes on Back.
class SeriesDetailScreen : public DetailSeite
{
    Q_OBJECT
public:
    SeriesDetailScreen(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                       QWidget *parent = nullptr);
    /// The same page working with `umgebung` instead of the program's own services.
    SeriesDetailScreen(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                       SeriesDetailUmgebung umgebung, QWidget *parent = nullptr);
    ~SeriesDetailScreen() override;

    const SeriesItem &series() const { return m_state->series(); }
    bool autoResume() const { return m_state->autoResume(); }
    bool vonVorne() const { return m_state->vonVorne(); }
    SeriesDetailState &state() const { return *m_state; }

    /// The episode player; null when the page was given another.
    SerienSpieler *spieler() const { return m_spieler; }
    /// The row of an episode of the shown season; null for another.
    FolgenZeile *folgenZeile(qint64 folgenId) const;

    /// The notice after a download request: its text and how long it shows, in milliseconds.
    struct Meldung
    {
        QString text;
        qint64 dauerMs = 0;
    };
    static Meldung downloadMeldung(const L &l, const SeriesDownloadStart &start, int anzahl, const QString &label,
                                   int proTag);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void aufbauen();
    QWidget *detailBlock(QWidget *parent);
    QWidget *staffelReihe(QWidget *parent);
    void auffrischen();
    void folgenBauen();
    void folgenPortion(quint64 runde);
    void folgenAuffrischen();
    void zeileAuffrischen(FolgenZeile *zeile);
    void erstenFokusSetzen();
    /// Scrolls the opened page back so far that its title stands whole at the top, where the focused control still
    /// shows whole below it.
    void titelZeigen();
    /// Where the remote starts on the page: the resume button, else the season choice, else the watch-list button.
    QWidget *startZiel() const;
    /// The row of `folgenId` in the shown season, built now when its portion is still to come; null for another.
    FolgenZeile *zeileBauen(qint64 folgenId);
    /// Puts the player's picture where it belongs: in the page, over the whole page in full screen, or nowhere.
    void videoFolgen();
    void videoBauen();
    void nachStopp(qint64 folgenId);
    /// The keys of full screen: back gesture, exit key, play and pause on the picture; false for the others.
    bool vollbildTaste(QKeyEvent *event);
    /// The exit key in full screen: first it dismisses the next-episode offer, then it leaves full screen.
    void exitTaste();
    /// The back bar and the exit key: on a television the episode ends, elsewhere it plays on in the page.
    void vollbildVerlassen();
    void vollbildUmschalten();
    /// The bar hid outside full screen while it held the focus.
    void fokusRaus();
    QCoro::Task<> staffelWaehlen();
    QCoro::Task<> downloadMenue();
    QCoro::Task<> herunterladen(QList<Episode> folgen, QString label);
    QCoro::Task<> externePlayerZaehlen();

    SerienSpieler *m_spieler = nullptr;
    SeriesDetailState *m_state = nullptr;
    SerienVideo *m_video = nullptr;
    bool m_ersterFokus = false;

    QWidget *m_cover = nullptr;
    QWidget *m_titel = nullptr;
    QWidget *m_videoPlatz = nullptr;
    QScrollArea *m_flaeche = nullptr;
    TvDetailNavigation *m_navigation = nullptr;
    QWidget *m_trailerRing = nullptr;
    QWidget *m_fortsetzenReihe = nullptr;
    QPushButton *m_fortsetzen = nullptr;
    ExternerPlayerKnopf *m_fortsetzenExtern = nullptr;
    QWidget *m_staffeln = nullptr;
    QPushButton *m_staffelWahl = nullptr;
    QLabel *m_keineFolgen = nullptr;
    QWidget *m_folgen = nullptr;
    QVBoxLayout *m_folgenLage = nullptr;
    QHash<qint64, FolgenZeile *> m_zeilen;
    /// The shown season's episodes while their rows are built, how many are built, and which build is current.
    QList<Episode> m_offeneFolgen;
    qsizetype m_gebaut = 0;
    quint64 m_bauRunde = 0;
    QHash<qint64, ExternerPlayerKnopf *> m_zeilenExtern;
    /// How many other player applications the device has; the rows get their buttons only when there are some.
    int m_externePlayer = 0;
};

} // namespace tolvek
