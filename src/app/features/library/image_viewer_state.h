#pragma once

#include "core/utils/single_shot.h"

#include <QObject>
#include <array>

namespace tolvek {

class Scheduler;

/// The image viewer without its widgets: the current photo, the slideshow interval and its timer, and whether the
/// controls show (they hide 4 seconds after the last show).
class ImageViewerState : public QObject
{
    Q_OBJECT
public:
    /// The slideshow's choices in seconds, in their order; 0 is off.
    static constexpr std::array<int, 5> kIntervalle{0, 3, 5, 10, 20};
    static constexpr int kStartIntervall = 5;
    static constexpr qint64 kAusblendenMs = 4'000;

    /// `slideshow` starts the slideshow at 5 seconds.
    ImageViewerState(int anzahl, int startIndex, bool slideshow, Scheduler &scheduler, QObject *parent = nullptr);

    int anzahl() const { return m_anzahl; }
    int index() const { return m_index; }
    int intervall() const { return m_intervall; }
    bool steuerungSichtbar() const { return m_sichtbar; }
    bool hatVorige() const { return m_index > 0; }
    bool hatNaechste() const { return m_index + 1 < m_anzahl; }

    /// One photo on, animated; nothing on the last.
    void naechste();
    /// One photo back, animated; nothing on the first.
    void vorige();
    /// The pager turned to `index`.
    void setIndex(int index);

    /// Cancels the slideshow timer and, above 0, moves on every `sekunden` seconds, after the last to the first.
    void setIntervall(int sekunden);
    /// The next choice of the interval (after 20 comes off), or with `richtung` -1 the one before.
    void intervallSchritt(int richtung);
    /// 5 seconds while off, else off.
    void slideshowUmschalten();

    /// Shows the controls when hidden and restarts the hide timer: a key, a tap on a photo, the pointer moving.
    void zeigen();

signals:
    void geaendert();
    /// The pager is to turn to `index`, animated or at once.
    void blaettern(int index, bool animiert);
    /// The controls hid: the viewer takes the focus back.
    void ausgeblendet();

private:
    void gehe(int index, bool animiert);
    void slideshowSchritt();
    void ausblendenPlanen();

    int m_anzahl;
    int m_index;
    int m_intervall = 0;
    bool m_sichtbar = true;
    SingleShot m_ausblenden;
    SingleShot m_slideshow;
};

} // namespace tolvek
