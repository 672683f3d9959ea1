#pragma once

namespace tolvek {

/// One opening of a stream in a player. Every open, switch of variant or address and restart begins a new one,
/// leaving the stream ends it. Late work (an error's address check, a no-picture verdict, a waiting reconnect, an
/// answer of the engine) takes the number or the `Marke` it began under and does nothing once `istAktuell` says
/// that another opening or another of its clocks came since.
class Oeffnung
{
public:
    /// What late work began under: the opening and the setting of its clock.
    struct Marke
    {
        int nr = 0;
        int uhr = 0;
    };

    /// A new opening: all work of the one before is stale.
    void beginnen();
    /// The stream is left: stale as well, and nothing is active until the next `beginnen`.
    void beenden();
    /// A clock of the opening (the no-picture clock) is set again: what waited on the one before is stale.
    void uhrStellen();
    /// The opening stays but gives up (an address the player refuses): its clocks are stale, nothing is active.
    void aufgeben();

    /// False before the first opening, after `beenden` and after `aufgeben`.
    bool aktiv() const { return m_aktiv; }
    int nr() const { return m_nr; }
    Marke marke() const { return Marke{m_nr, m_uhr}; }
    bool istAktuell(int nr) const { return nr == m_nr; }
    bool istAktuell(Marke marke) const { return marke.nr == m_nr && marke.uhr == m_uhr; }

private:
    int m_nr = 0;
    int m_uhr = 0;
    bool m_aktiv = false;
};

} // namespace tolvek
