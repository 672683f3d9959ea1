#pragma once

#include <QObject>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// Adapts one player's buffer length to the stalls it sees: larger by a factor of 1.6 on stalls, an eighth
/// smaller after 12 calm minutes, always within 4 to 60 seconds; the length reached is remembered as the
/// learned start buffer for live or film playback.
class BufferTuner : public QObject
{
    Q_OBJECT
public:
    /// Applies a buffer length to the player; true when it took effect.
    using Setter = std::function<QCoro::Task<bool>(int seconds)>;

    static constexpr int kMinSecs = 4;
    static constexpr int kMaxSecs = 60;
    static constexpr qint64 kRuheMs = 720'000;

    BufferTuner(Setter setter, bool live, Clock *clock = nullptr, Scheduler *scheduler = nullptr,
                QObject *parent = nullptr);

    /// Playback (re)started.
    void started();
    /// A buffering phase began.
    void stalled();
    /// The length can still grow.
    bool hasRoom() const { return m_sekunden < kMaxSecs; }
    void dispose();

    int sekunden() const { return m_sekunden; }

private:
    void setzen(int sekunden, const QString &grund);
    void ruheWecker();
    qint64 jetztMs() const;

    Setter m_setter;
    bool m_live;
    Clock *m_clock;
    Scheduler *m_scheduler;
    int m_sekunden;
    std::optional<qint64> m_startMs;
    qint64 m_letzterAussetzerMs = 0;
    qint64 m_letzteAenderungMs = 0;
    int m_aussetzer = 0;
    quint64 m_weckerSerie = 0;
    bool m_disposed = false;
};

} // namespace tolvek
