#pragma once

#include "player/wiedergabe_basis.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class PlayerController;
class Scheduler;
enum class PlayerAdressen;

/// What the file player works with. Empty members take the program's own.
struct FilePlayerUmgebung
{
    /// Makes the player for the addresses it may open; empty: the engine player for films.
    std::function<std::unique_ptr<PlayerController>(PlayerAdressen)> controller;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
};

/// The title of a file or share address: `title` when given, else the file's name, else the last segment of the
/// address's path percent-decoded (the whole address when it has no path segment).
QString dateiTitel(const QString &file, const QString &url, const QString &title);

/// The file player without its widgets: plays a local file, or the address of a network share with the request
/// headers it needs, on a film player whose buffer a tuner grows after stalls. It follows the player's state, keeps
/// its last error (black-picture stalls aside) until playback runs again, and counts as running playback from the
/// first picture until the end of the file or the closing of the page. It stands on the general `WiedergabeBasis`
/// without its address check (a file or share has no provider). Deleting it releases the engine.
class FilePlayerState : public WiedergabeBasis
{
    Q_OBJECT
public:
    /// A local `file`, else the address `url`.
    FilePlayerState(const QString &file, const QString &url, QMap<QString, QString> headers,
                    FilePlayerUmgebung umgebung = {}, QObject *parent = nullptr);
    ~FilePlayerState() override;

    /// Makes the engine, sets the stored volume, reports `bereit` and opens the target.
    QCoro::Task<> starten();

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    Dauer position() const { return m_position; }
    Dauer dauer() const { return m_dauer; }
    /// The player's last error, masked; none while all is well.
    const std::optional<QString> &fehler() const { return m_fehler; }
    void seek(Dauer stelle);

signals:
    /// Something the page shows changed.
    void geaendert();
    /// The engine is made: the page may build the player's video view now, before the target opens.
    void bereit();

private:
    void onPlaying(bool playing) override;
    void onBuffering(bool buffering) override;
    void onError(const QString &text) override;
    void onPosition(Dauer position) override;
    void onDuration(Dauer dauer) override;
    void onCompleted(bool fertig) override;
    void wiedergabeEnde();

    QString m_ziel;
    bool m_netz;
    QMap<QString, QString> m_headers;
    bool m_gestartet = false;
    bool m_gezaehlt = false;
    bool m_playing = false;
    bool m_buffering = false;
    Dauer m_position{0};
    Dauer m_dauer{0};
    std::optional<QString> m_fehler;
};

} // namespace tolvek
