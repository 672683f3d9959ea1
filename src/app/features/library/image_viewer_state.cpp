/*
 * Moves a photo index and runs two one-shot timers, one that hides the controls and one that turns
 * the slideshow. Members are changed before the signals go out, so a connected slot reads the new
 * values.
 */
#include "features/library/image_viewer_state.h"

#include <algorithm>

namespace tolvek {

// The upper bound is held at 0, which keeps the clamp valid for an empty list: 0 photos give index
// 0.
ImageViewerState::ImageViewerState(int anzahl, int startIndex, bool slideshow, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_anzahl(std::max(0, anzahl)), m_index(std::clamp(startIndex, 0, std::max(0, anzahl - 1))),
      m_ausblenden(scheduler, this), m_slideshow(scheduler, this)
{
    if (slideshow)
        setIntervall(kStartIntervall);
    ausblendenPlanen();
}

void ImageViewerState::naechste()
{
    if (hatNaechste())
        gehe(m_index + 1, true);
}

void ImageViewerState::vorige()
{
    if (hatVorige())
        gehe(m_index - 1, true);
}

void ImageViewerState::setIndex(int index)
{
    if (index == m_index || index < 0 || index >= m_anzahl)
        return;
    m_index = index;
    emit geaendert();
}

// setIndex stays silent when the index is the same; the pager is told in either case.
void ImageViewerState::gehe(int index, bool animiert)
{
    setIndex(index);
    emit blaettern(index, animiert);
}

void ImageViewerState::setIntervall(int sekunden)
{
    m_slideshow.cancel();
    m_intervall = sekunden;
    if (sekunden > 0)
        m_slideshow.start(qint64(sekunden) * 1000, [this] { slideshowSchritt(); });
    emit geaendert();
}

void ImageViewerState::slideshowSchritt()
{
    // Both arguments are worked out before the index moves. From the last photo it jumps to 0
    // without animation.
    if (m_anzahl > 0)
        gehe(hatNaechste() ? m_index + 1 : 0, hatNaechste());
    m_slideshow.start(qint64(m_intervall) * 1000, [this] { slideshowSchritt(); });
}

void ImageViewerState::intervallSchritt(int richtung)
{
    const auto *hier = std::ranges::find(kIntervalle, m_intervall);
    const int stelle = hier == kIntervalle.end() ? 0 : int(hier - kIntervalle.begin());
    const int n = int(kIntervalle.size());
    // Adding n keeps the remainder positive: from off (place 0), -1 gives place 4, 20 seconds;
    // from there +1 gives 0, off.
    setIntervall(kIntervalle[size_t(((stelle + richtung) % n + n) % n)]);
}

void ImageViewerState::slideshowUmschalten()
{
    setIntervall(m_intervall == 0 ? kStartIntervall : 0);
}

void ImageViewerState::zeigen()
{
    const bool warVersteckt = !m_sichtbar;
    m_sichtbar = true;
    ausblendenPlanen();
    // Pointer movement calls this often, so only a real change is signalled.
    if (warVersteckt)
        emit geaendert();
}

void ImageViewerState::ausblendenPlanen()
{
    m_ausblenden.start(kAusblendenMs, [this] {
        m_sichtbar = false;
        emit geaendert();
        emit ausgeblendet();
    });
}

} // namespace tolvek
