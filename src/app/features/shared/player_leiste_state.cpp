/*
 * Decides when the control bar shows and runs the seek modes, reaching the player only through the
 * functions in m_quelle. Three timers drive it: one hides the bar, one repeats seek ticks and one
 * ends a seek or clears the jump text. Direction and step are shared by the seek methods, so each
 * new seek first goes through stopSeekMode.
 */
#include "features/shared/player_leiste_state.h"

#include <algorithm>

namespace tolvek {

using std::chrono::milliseconds;

PlayerLeisteState::PlayerLeisteState(PlayerLeisteQuelle quelle, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_quelle(std::move(quelle)), m_ausblenden(scheduler, this), m_takt(scheduler, this),
      m_seekEnde(scheduler, this)
{}

int PlayerLeisteState::sekundenDerStufe(int stufe)
{
    return stufe <= 0 ? 1 : stufe == 1 ? 10 : 60;
}

void PlayerLeisteState::showControls()
{
    if (!std::exchange(m_sichtbar, true))
        emit geaendert();
    m_ausblenden.start(kAusblendenMs, [this] {
        // A paused film keeps its bar.
        if (!m_quelle.playing()) {
            // Starts the countdown again without a signal, since the bar is still visible.
            showControls();
            return;
        }
        m_sichtbar = false;
        emit geaendert();
        emit ausgeblendet();
    });
}

void PlayerLeisteState::toggleControls()
{
    if (!m_sichtbar) {
        showControls();
        return;
    }
    m_ausblenden.cancel();
    m_sichtbar = false;
    emit geaendert();
    emit ausgeblendet();
}

// Callers that set a new text and emit geaendert themselves pass false, so the display does not go
// blank in between.
void PlayerLeisteState::stopSeekMode(bool melden)
{
    m_seekEnde.cancel();
    m_takt.cancel();
    m_seekRichtung = 0;
    m_seekStufe = 0;
    m_seekText.reset();
    if (melden)
        emit geaendert();
}

void PlayerLeisteState::seekTick()
{
    // From 100 s, backwards at step 1, the target is 90 s.
    const milliseconds ziel = m_quelle.position() + milliseconds(sekundenDerStufe(m_seekStufe) * 1000) * m_seekRichtung;
    const milliseconds dauer = m_quelle.dauer();
    if (ziel <= milliseconds(0)) {
        m_quelle.seek(milliseconds(0));
        stopSeekMode();
        return;
    }
    // Without a known length there is no end to stop at, so the target is used as it is.
    if (dauer <= milliseconds(0) || m_seekRichtung < 0 || ziel < dauer - kEndAbstand) {
        m_quelle.seek(ziel);
        return;
    }
    m_quelle.seek(dauer - kEndAbstand);
    stopSeekMode();
}

void PlayerLeisteState::takten()
{
    m_takt.start(kSeekTaktMs, [this] {
        if (!seekLaeuft())
            return;
        seekTick();
        if (seekLaeuft())
            takten();
    });
}

void PlayerLeisteState::seekEndeStellen(qint64 ms)
{
    m_seekEnde.start(ms, [this] { stopSeekMode(); });
}

// Repeated calls in one direction go through 1, 10 and 60 seconds per tick, and the fourth stops;
// the other direction starts again at 1.
void PlayerLeisteState::steppedSeek(int richtung)
{
    if (!seekLaeuft() || richtung != m_seekRichtung) {
        stopSeekMode(false);
        m_seekRichtung = richtung;
        m_seekStufe = 0;
        // Armed before the first tick, so that a bound reached in seekTick cancels it too.
        takten();
        seekTick();
        if (!seekLaeuft()) // a bound reached at once
            return;
    } else if (m_seekStufe == 2) {
        stopSeekMode();
        return;
    } else {
        ++m_seekStufe;
    }
    seekEndeStellen(kSeekEndeMs);
    m_seekText = SeekText{richtung, sekundenDerStufe(m_seekStufe), false};
    emit geaendert();
}

void PlayerLeisteState::haltespulen(int richtung)
{
    if (seekLaeuft() && richtung == m_seekRichtung) {
        // Key repeats only push the end back; the speed comes from the tick timer alone.
        seekEndeStellen(kSeekEndeMs);
        return;
    }
    stopSeekMode(false);
    m_seekRichtung = richtung;
    m_seekStufe = 2;
    takten();
    seekTick();
    if (!seekLaeuft()) {
        showControls();
        return;
    }
    seekEndeStellen(kSeekEndeMs);
    showControls();
    m_seekText = SeekText{richtung, sekundenDerStufe(2), false};
    emit geaendert();
}

void PlayerLeisteState::jumpSeek(int richtung)
{
    stopSeekMode(false);
    milliseconds ziel = std::max(milliseconds(0), m_quelle.position() + kSprung * richtung);
    const milliseconds dauer = m_quelle.dauer();
    if (dauer > milliseconds(0))
        ziel = std::min(ziel, dauer - kEndAbstand);
    m_quelle.seek(ziel);
    m_seekText = SeekText{richtung, int(kSprung.count() / 1000), true};
    emit geaendert();
    // No seek is running here, so its end timer is free to clear the text.
    m_seekEnde.start(kSprungTextMs, [this] {
        m_seekText.reset();
        emit geaendert();
    });
}

void PlayerLeisteState::zumAnfang()
{
    stopSeekMode();
    m_quelle.seek(milliseconds(0));
    showControls();
}

void PlayerLeisteState::zumEnde()
{
    stopSeekMode();
    const milliseconds dauer = m_quelle.dauer();
    if (dauer > kZumEndeAbstand)
        m_quelle.seek(dauer - kZumEndeAbstand);
    showControls();
}

void PlayerLeisteState::sliderGesetzt(double anteil)
{
    const milliseconds dauer = m_quelle.dauer();
    if (dauer <= milliseconds(0))
        return;
    stopSeekMode(false);
    // A share of 0.25 in a film of 7,200,000 ms seeks to 1,800,000 ms.
    m_quelle.seek(milliseconds(qRound64(dauer.count() * std::clamp(anteil, 0.0, 1.0))));
    showControls();
}

} // namespace tolvek
