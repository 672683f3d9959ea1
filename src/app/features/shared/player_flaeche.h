#pragma once

#include "features/shared/player_leiste_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;
class QSlider;
class QToolButton;

namespace tolvek {

class BildschirmWach;
class FlowLayout;
class LadeRing;
class LaufschriftBand;
class LeistenBlende;
class PlayerController;
class RuckelTipp;
class Scheduler;
class VollbildZurueck;

/// What a screen does for the video area's buttons and keys.
struct PlayerFlaecheHaken
{
    /// The stop button; empty: the bar has none.
    std::function<void()> stoppen;
    /// The full-screen button; empty: the bar has none (a page that is always full screen).
    std::function<void()> vollbildUmschalten;
    /// The to-start, rewind, forward and to-end buttons.
    bool spulKnoepfe = true;
    /// The exit key, the back bar's button: the screen leaves full screen (or stops, on a TV).
    std::function<void()> vollbildVerlassen;
    /// The exit key alone, where it does something else first; empty: `vollbildVerlassen`.
    std::function<void()> exitTaste;
    /// The stutter tip's restart on the other decoding path; empty: none offered.
    std::function<void()> neuStarten;
    /// The bar hid outside full screen while it held the focus: the screen takes the focus back.
    std::function<void()> fokusZurueck;
    /// The screen's own controls for the bar, after the track menus and before the volume (the bar takes them).
    QList<QWidget *> zusatz;
    /// The screen's own controls between "to the end" and stop (the bar takes them).
    QList<QWidget *> vorStopp;
    /// Labels the area's focus requests in the log when they fail.
    QString fokusMarke = QStringLiteral("Film/null");
};

/// What the area shows of the film.
struct PlayerFlaecheStand
{
    bool playing = false;
    bool buffering = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds dauer{0};
    bool vollbild = false;
    QString titel;
    /// Shown in red over the picture in full screen; empty: none.
    QString fehler;
};

/// The video area of a film, episode or file player: the picture, the HDR label, the stutter tip, the buffering
/// ring, the large seek text, in full screen the back bar, the control bar and the support marquee, in that order
/// from the bottom up, kept awake while the film plays. The control bar holds position, slider ("timebar") and
/// length, then to start, rewind, play/pause ("play-btn"), forward, to end, stop, the track menus, the screen's
/// own extra controls, volume and full screen (seek, stop and full-screen buttons where the page has them); it hides
/// 5 seconds after the last show while the film plays, fades in 250 ms and then takes neither pointer nor focus. The
/// area itself is the focus node "video" of full screen: a seek key jumps 60 s, held it seeks 60 s a second until its
/// release.
class PlayerFlaeche : public QWidget
{
    Q_OBJECT
public:
    PlayerFlaeche(PlayerController &player, PlayerLeisteQuelle quelle, PlayerFlaecheHaken haken, Scheduler &scheduler,
                  QWidget *parent = nullptr);

    PlayerLeisteState &leiste() const { return *m_leiste; }
    void zeigen(const PlayerFlaecheStand &stand);
    /// The focus goes to the picture once it can take it.
    void videoFokussieren();
    /// The node "video".
    QWidget *video() const { return m_koerper; }
    QWidget *steuerung() const { return m_steuerung; }
    /// Keeps the screen's `knopf` at the bottom right of the picture, above the bar while the bar shows (also when
    /// the bar wraps onto more rows); the area takes it.
    void setUeberLeiste(QWidget *knopf);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *leisteBauen();
    QToolButton *knopf(const QString &name, QWidget *parent);
    void tastenBeobachten(QWidget *steuerung);
    void spielenOderPause();
    void anordnen();
    /// Lays the area out again when the bar's height changed since the last layout (its buttons wrapped anew).
    void leisteVermessen();
    int leistenHoehe() const;
    void leisteAnzeigen();
    void fokusRaus();
    void fokusBald(QWidget *node);
    bool vollbildTaste(QKeyEvent *event, bool gedrueckt);
    bool leistenTaste(QObject *watched, QKeyEvent *event);
    bool zeitleistenTaste(QKeyEvent *event);
    QList<QWidget *> leistenKette() const;

    PlayerController &m_player;
    PlayerFlaecheHaken m_haken;
    Scheduler &m_scheduler;
    PlayerLeisteState *m_leiste;
    PlayerFlaecheStand m_stand;

    BildschirmWach *m_wach = nullptr;
    QWidget *m_koerper = nullptr;
    QPointer<QWidget> m_bild;
    RuckelTipp *m_ruckel = nullptr;
    LadeRing *m_ring = nullptr;
    /// The large seek text over the picture: the direction's symbol and the step.
    QWidget *m_seekText = nullptr;
    QLabel *m_seekSymbol = nullptr;
    QLabel *m_seekZeile = nullptr;
    QLabel *m_fehler = nullptr;
    QPointer<QWidget> m_ueberLeiste;
    /// The bar's height at the last layout.
    int m_leistenHoehe = 0;
    bool m_vermessenGeplant = false;
    bool m_leisteHatteFokus = false;
    VollbildZurueck *m_zurueck = nullptr;
    QWidget *m_steuerung = nullptr;
    LeistenBlende *m_blende = nullptr;
    LaufschriftBand *m_band = nullptr;
    QLabel *m_positionText = nullptr;
    QLabel *m_dauerText = nullptr;
    QSlider *m_zeitleiste = nullptr;
    FlowLayout *m_knoepfe = nullptr;
    QToolButton *m_playPause = nullptr;
    QToolButton *m_vollbildKnopf = nullptr;
};

} // namespace tolvek
