#pragma once

#include "core/utils/scheduler.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace tolvek {

class PlayerController;

/// When the HDR label of a player shows: each time playback begins or resumes, the player is asked for its
/// picture format every 1.5 seconds, at most 11 times; an HDR picture ("PQ" or "HLG") ends the round and shows the
/// label for 8 seconds. Holds no window, so the timing is tested on its own.
class HdrZeichenState : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kAbfrageMs = 1500;
    /// The tick that finds the count above this still asks, so a round asks 11 times.
    static constexpr int kLetzteZaehlung = 10;
    static constexpr qint64 kZeigenMs = 8000;

    explicit HdrZeichenState(PlayerController &player, Scheduler &scheduler = Scheduler::system(),
                             QObject *parent = nullptr);

    bool sichtbar() const { return m_sichtbar; }

signals:
    void sichtbarChanged(bool sichtbar);

private:
    void nachfragen();
    void tick(quint64 runde);
    QCoro::Task<> abfragen();
    void zeigen();
    void setSichtbar(bool sichtbar);

    QPointer<PlayerController> m_player;
    Scheduler &m_scheduler;
    quint64 m_runde = 0; ///< a new number cancels the poll timer
    bool m_rundeLaeuft = false;
    quint64 m_ausblenden = 0; ///< a new number cancels the hide timer
    bool m_sichtbar = false;
    int m_zaehler = 0;
};

/// The label itself: "HDR" in white on a dark translucent box with a white border.
class HdrEtikett : public QWidget
{
    Q_OBJECT
public:
    explicit HdrEtikett(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont schrift() const;
};

/// A layer over a playing video that shows `HdrEtikett` in its top-left corner for a few seconds when the picture
/// turns out to be HDR, fading in and out. It covers its parent, lets every pointer event through, and fades only
/// the label (an opacity effect on a widget that holds the video would break the video's drawing).
class HdrZeichen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAbstand = 20;
    static constexpr int kBlendeMs = 600;

    explicit HdrZeichen(PlayerController &player, QWidget *parent = nullptr,
                        Scheduler &scheduler = Scheduler::system());

    const HdrZeichenState &zustand() const { return *m_zustand; }
    HdrEtikett *etikett() const { return m_etikett; }
    /// The label's opacity now (the fade moves it between 0 and 1).
    qreal deckkraft() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HdrZeichenState *m_zustand;
    HdrEtikett *m_etikett;
    QGraphicsOpacityEffect *m_blende;
    QPropertyAnimation *m_animation;
};

} // namespace tolvek
