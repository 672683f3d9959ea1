#pragma once

#include "core/net/http_client.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

class AppSettings;
class Clock;
class Scheduler;
/// An opened command: what support asked for, its fields checked for their types.
struct FernAnweisung
{
    QString cmd;
    std::optional<QString> user;
    std::optional<QString> pass;
    std::optional<QString> host;
};

/// A command of support that would send the access data to a server or change them, waiting for the user's word.
struct FernFreigabe
{
    qint64 id = 0;
    /// "set_domain" or "set_credentials".
    QString cmd;
    /// The server the user name and password go to once it is allowed.
    QString host;

    bool operator==(const FernFreigabe &) const = default;
};

/// Remote help by the maker's support ("/remote.php"). While a screen that offers it is open, the device shows a
/// six-character session code that is renewed every 30 seconds; for 15 minutes after such a screen last opened,
/// it asks the server every 10 seconds whether a session is active and runs the commands support sealed for
/// this device, acknowledging each before the next. Commands run only while the server reports the session
/// active, and a new address is taken only when it is a valid server address. The session key and "active" are
/// the server's word, so a command that would send the access data elsewhere or change them waits for the user:
/// it is offered in `freigabe`, acknowledged as not done ("pending") and runs only when the user allows it; a
/// server allowed once counts for the rest of the session. "End" closes this side at once: no polls and no
/// commands until a remote-help screen opens again, and a cancellation the server did not take is sent again in
/// the background. Every request names the account (a digest of the current access data) and the device
/// identifier. Other errors are never shown: a failed request changes nothing and the next tick tries again.
/// Test doubles derive from it (`install`).
class RemoteService : public QObject, public Seam<RemoteService>
{
public:
    static constexpr std::chrono::milliseconds kTimeout{8000};
    static constexpr qint64 kCodeAbstandMs = 30'000;
    static constexpr qint64 kPollAbstandMs = 10'000;
    static constexpr qint64 kFensterMs = 900'000;
    static constexpr qint64 kAntwortHoechstens = 64 * 1024;
    /// A poll carries the waiting commands, each a sealed text.
    static constexpr qint64 kPollHoechstens = 1024 * 1024;
    /// The commands one poll handles at most, each acknowledged; the rest wait for the next poll.
    static constexpr qsizetype kBefehleProPoll = 32;
    /// The waits before a cancellation the server did not take is sent again; after the last it is given up.
    static constexpr qint64 kAbbruchWiederholMs[] = {10'000, 30'000, 60'000, 120'000, 300'000};

    /// The program's service: the built-in server, the program's settings, clock and timers.
    RemoteService();
    /// Against the maker's server `server` (without trailing slash).
    RemoteService(QString server, AppSettings &settings, const Clock &clock, Scheduler &scheduler,
                  std::chrono::milliseconds timeout = kTimeout);
    ~RemoteService() override;

    /// Fetches a code now and every 30 seconds, and opens the window of commands for 15 minutes from now.
    virtual void startCodeRotation();
    /// Ends the code rotation and hides the code; commands keep arriving until the window ends.
    virtual void stopCodeRotation();
    /// Ends the session on this side at once (no polls, no commands until `startCodeRotation`) and tells the
    /// server so; a cancellation that fails is sent again in the background and said once through `setBeiMeldung`.
    virtual void cancelSession();
    /// The user's answer to `freigabe`: allowed, the command runs and its server counts as allowed for the rest of
    /// the session; either way the command is acknowledged with its outcome.
    virtual void freigeben(bool erlaubt);

    /// Called with a text for the user (a cancellation the server has not taken yet).
    void setBeiMeldung(std::function<void(const QString &)> callback) { m_meldung = std::move(callback); }

    /// The code to read out to support (exactly 6 characters), none while no remote-help screen is open.
    Observable<std::optional<QString>> code;
    /// The server reports an active remote session.
    Observable<bool> active{false};
    /// The command waiting for the user's word; none when nothing waits.
    Observable<std::optional<FernFreigabe>> freigabe;

    /// A poll is running: its answer has not been worked through yet.
    bool pollLaeuft() const { return m_pollLaeuft; }

private:
    QString accountKey() const;
    void codeTakt(quint64 serie);
    void pollTakt(quint64 serie);
    QCoro::Task<> codeHolen(quint64 serie);
    QCoro::Task<> poll();
    QCoro::Task<> abbrechen(quint64 serie, int versuch);
    /// Runs an allowed command and acknowledges it.
    QCoro::Task<> freigegeben(qint64 id, FernAnweisung anweisung, bool erlaubt);
    QCoro::Task<bool> ausfuehren(FernAnweisung anweisung);
    /// Forgets what the user allowed and what waits for the user: the session is over.
    void sitzungVorbei();
    void setActive(bool aktiv);
    QCoro::Task<HttpAntwort> post(QString action, nlohmann::ordered_json felder, qint64 hoechstens);

    HttpClient m_dio;
    AppSettings &m_settings;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    quint64 m_serien = 0;
    /// The series of the running code timer and poll timer; 0: none runs. A tick of an older series does nothing.
    quint64 m_codeSerie = 0;
    quint64 m_pollSerie = 0;
    /// Monotonic milliseconds at which the window of commands ends.
    std::optional<qint64> m_fensterEnde;
    bool m_pollLaeuft = false;
    /// Raised by "End": a poll of an earlier session runs nothing after it.
    quint64 m_sitzung = 0;
    /// The running series of cancellation attempts; 0: none.
    quint64 m_abbruchSerie = 0;
    /// The servers the user allowed the access data to go to in this session.
    QSet<QString> m_erlaubt;
    /// The command behind `freigabe`.
    std::optional<std::pair<qint64, FernAnweisung>> m_wartet;
    std::function<void(const QString &)> m_meldung;
};

} // namespace tolvek
