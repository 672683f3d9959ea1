#pragma once

#include "core/models/vod_item.h"
#include "player/playback_core.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

class Scheduler;
class VodDetailState;

/// What the film player works with. Empty members take the program's own.
struct FilmPlayerUmgebung : PlaybackUmgebung
{
    /// Stores where the film was left; empty: the active profile's progress.
    std::function<QCoro::Task<>(qint64 id, std::chrono::milliseconds stelle, std::chrono::milliseconds dauer,
                                QString titel, std::optional<int> jahr)>
        speichern;
};

/// The film page's player: opens the active quality variant at the position the profile remembers, saves the
/// position while the film plays and marks it watched near its end, moves to another server of the provider when
/// the stream fails, reports a start that shows nothing within 15 seconds, switches variants at the current
/// position and, at the end of the film, asks the page to offer the next part. Deleting it saves the position
/// reached and releases the engine.
class FilmPlayerState : public PlaybackCore
{
    Q_OBJECT
public:
    /// `seite` is the page whose active variant plays and whose film the progress is saved under; `unterbau` the
    /// decoding-path flag the page was opened with.
    FilmPlayerState(VodDetailState &seite, bool unterbau, Scheduler &scheduler, FilmPlayerUmgebung umgebung = {},
                    QObject *parent = nullptr);
    ~FilmPlayerState() override;

    /// Makes and initialises the engine, sets the stored volume, then reports `bereit` and starts the film when
    /// the page was opened to play at once.
    QCoro::Task<> initPlayer();
    /// Starts the film after the sync check, at the remembered position when it is above 30 s, in full screen.
    QCoro::Task<> startPlayback();
    /// Stops the film after saving its position; the page shows its play button again.
    QCoro::Task<> stopPlayback();
    /// Plays `variante` instead of the active variant, at the current position when the film plays.
    QCoro::Task<> switchVariant(VodItem variante);
    /// Saves the resume point and asks the page to be replaced by itself with the other decoding path, playing
    /// at once.
    QCoro::Task<> unterbauWechseln();

    bool bereit() const { return m_bereit; }
    bool gestartet() const { return m_gestartet; }
    /// The player's last error (masked); none while all is well.
    const std::optional<QString> &fehler() const { return fehlerText(); }
    /// Why the start stands still; none while all is well.
    std::optional<Stillstand> stillstand() const { return stillstandsGrund(); }
    bool unterbau() const { return m_unterbau; }
    /// True from 92 % on, and for films over 20 minutes within the last 2 minutes.
    bool nearEnd() const;

signals:
    /// The player is ready: the play button may act.
    void bereitGeworden();
    /// A start began: the page goes to full screen and shows its controls over the video.
    void wiedergabeGestartet();
    /// The film played to its end: the page offers the next part.
    void filmZuEnde();
    /// The page is to be replaced by a new one of `film` that plays at once with the decoding path `unterbau`.
    void neuStarten(const tolvek::VodItem &film, bool unterbau);

private:
    bool laeuft() const override { return m_gestartet; }
    QString titel() const override;
    Dauer ersatzStelle() const override;
    void stelleSichern(Dauer stelle) override;
    bool nachPosition() override;
    void spielBegonnen() override;
    void zuEnde() override;

    QCoro::Task<> onMovieEnd();
    void maybeSaveProgress();
    QCoro::Task<> sichern(Dauer stelle);

    VodDetailState &m_seite;
    const bool m_unterbau;
    decltype(FilmPlayerUmgebung::speichern) m_speichern;

    bool m_bereit = false;
    bool m_gestartet = false;
    /// A start waits for the sync check.
    bool m_startWartet = false;
    bool m_fertigGesichert = false;
};

} // namespace tolvek
