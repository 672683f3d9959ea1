#pragma once

#include "core/utils/single_shot.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

class Scheduler;

/// What the control bar of a film, episode or file player reads and drives.
struct PlayerLeisteQuelle
{
    std::function<std::chrono::milliseconds()> position;
    /// Zero or less while unknown.
    std::function<std::chrono::milliseconds()> dauer;
    std::function<void(std::chrono::milliseconds)> seek;
    std::function<bool()> playing;
};

/// The control bar of a player without its widgets: whether it shows (it hides 5 seconds after the last show while
/// the film plays, never while it is paused) and the seek modes of its buttons and of the remote's seek keys:
/// stepped (1, 10, 60 seconds a second; a fourth press ends it), held (60 seconds a second until the key is
/// released) and the single 60-second jump, each bounded by the start and by 3 seconds before the end.
class PlayerLeisteState : public QObject
{
    Q_OBJECT
public:
    using Dauer = std::chrono::milliseconds;

    static constexpr qint64 kAusblendenMs = 5'000;
    static constexpr qint64 kSeekTaktMs = 1'000;
    /// A seek mode ends this long after its last press.
    static constexpr qint64 kSeekEndeMs = 3'000;
    /// How long the text of a jump stays.
    static constexpr qint64 kSprungTextMs = 1'200;
    static constexpr Dauer kSprung{60'000};
    /// Seeks forward stop this far before the end.
    static constexpr Dauer kEndAbstand{3'000};
    /// "To the end" lands this far before it.
    static constexpr Dauer kZumEndeAbstand{5'000};

    /// The large text over the video while a seek mode runs or just after a jump: the forward symbol and "10 s/step",
    /// and the like.
    struct SeekText
    {
        int richtung = 0;
        int sekunden = 0;
        /// A jump's text, a fixed "60 s"; else the steps of a seek mode.
        bool sprung = false;
        bool operator==(const SeekText &) const = default;
    };

    PlayerLeisteState(PlayerLeisteQuelle quelle, Scheduler &scheduler, QObject *parent = nullptr);

    bool sichtbar() const { return m_sichtbar; }
    /// A stepped or held seek runs.
    bool seekLaeuft() const { return m_seekRichtung != 0; }
    int seekRichtung() const { return m_seekRichtung; }
    /// 0, 1 or 2: 1, 10 or 60 seconds a step.
    int seekStufe() const { return m_seekStufe; }
    const std::optional<SeekText> &seekText() const { return m_seekText; }
    static int sekundenDerStufe(int stufe);

    /// Shows the bar and restarts its 5-second hide timer.
    void showControls();
    /// A tap on the video: hides the bar when it shows, else shows it.
    void toggleControls();
    /// Ends any seek mode and clears its text; `melden` announces the change.
    void stopSeekMode(bool melden = true);
    /// The rewind and forward buttons.
    void steppedSeek(int richtung);
    /// A seek key that repeats while it is held.
    void haltespulen(int richtung);
    /// A single press of a seek key.
    void jumpSeek(int richtung);
    void zumAnfang();
    /// To 5 seconds before the end; nothing while the length is unknown.
    void zumEnde();
    /// The slider moved to `anteil` (0 to 1) of the film; nothing while the length is unknown.
    void sliderGesetzt(double anteil);

signals:
    /// What the bar shows changed.
    void geaendert();
    /// The bar hid: the focus leaves it.
    void ausgeblendet();

private:
    void seekTick();
    void takten();
    void seekEndeStellen(qint64 ms);

    PlayerLeisteQuelle m_quelle;
    bool m_sichtbar = true;
    int m_seekRichtung = 0;
    int m_seekStufe = 0;
    std::optional<SeekText> m_seekText;
    SingleShot m_ausblenden;
    SingleShot m_takt;
    SingleShot m_seekEnde;
};

} // namespace tolvek
