#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"

#include <QDateTime>
#include <optional>

namespace tolvek {

/// Where the live player stands in time: live, paused, or in the archive from a start. A channel paused live
/// resumes from its pause point out of the archive when it has an archive variant; a restarted programme asks the
/// archive for its length and a little more.
class LiveZeitversatz
{
public:
    /// Archive minutes added to a channel that resumes after a pause, and to a restarted programme (180 when its
    /// length is unknown).
    static constexpr int kPauseArchivMin = 180;
    static constexpr int kNeustartZugabeMin = 5;

    /// What to ask the archive for.
    struct Abruf
    {
        QDateTime start;
        int minuten = 0;
        qint64 streamId = 0;
    };

    bool pausiert() const { return m_pausiert; }
    /// Where the archive that plays starts; none while live.
    const std::optional<QDateTime> &archivStart() const { return m_archivStart; }

    /// Plays live, not paused.
    void live();
    /// Plays the archive from `start`, not paused.
    void archiv(QDateTime start);
    /// Paused at `jetzt`.
    void pausieren(QDateTime jetzt);
    /// Plays on where it was paused.
    void weiter() { m_pausiert = false; }
    /// The archive a paused channel resumes from at `jetzt`, given its archive variant: none when it plays on where
    /// it is (it plays the archive already, has no archive variant, or no pause point).
    std::optional<Abruf> fortsetzung(const std::optional<LiveChannel> &archivVariante, const QDateTime &jetzt) const;
    /// How many archive minutes a restart of `eintrag` asks for: its whole minutes plus 5, or 180 when it has none.
    static int neustartMinuten(const EpgEntry &eintrag);

private:
    bool m_pausiert = false;
    std::optional<QDateTime> m_pauseZeit;
    std::optional<QDateTime> m_archivStart;
};

} // namespace tolvek
