#pragma once

#include <QObject>

namespace tolvek {

class Scheduler;

/// The timers of the showcase start page: when the next board comes and when a long synopsis starts to scroll.
/// Cancelling drops whatever is pending; a timer that fired is clear again.
class StartTakt : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kStandMs = 15'000;
    static constexpr qint64 kVorScrollMs = 10'000;
    static constexpr qint64 kNachScrollMs = 3'000;
    static constexpr qint64 kNachBeruehrungMs = 20'000;
    static constexpr qreal kPixelProSekunde = 38;
    /// An overflow up to this many pixels does not scroll.
    static constexpr qreal kUeberlaufToleranz = 4;

    explicit StartTakt(Scheduler &scheduler, QObject *parent = nullptr);

    /// Starts the timers for a synopsis whose scrollable length is `laenge` pixels: the next board after 15 s, or,
    /// for an overflow above 4 px, scrolling after 10 s for `laenge` at 38 px/s and the next board 3 s after it.
    void starten(qreal laenge);
    /// The user scrolled the synopsis: the next board comes 20 s from now.
    void beruehrt();
    void abbrechen();
    /// Neither timer is pending.
    bool leer() const { return !m_weiterAktiv && !m_scrollAktiv; }

    /// How long scrolling `laenge` pixels takes, in ms.
    static qint64 scrollDauer(qreal laenge);

signals:
    void weiter();
    /// The synopsis is to scroll to its end in `dauerMs`.
    void scrollen(qint64 dauerMs);

private:
    void weiterNach(qint64 ms);

    Scheduler &m_scheduler;
    quint64 m_runde = 0;
    bool m_weiterAktiv = false;
    bool m_scrollAktiv = false;
};

} // namespace tolvek
