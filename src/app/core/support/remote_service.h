#pragma once

#include "core/net/http_client.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

namespace tolvek {

class AppSettings;
class Clock;
class Scheduler;
struct FernAnweisung;

/// Remote help by the maker's support ("/remote.php"). While a screen that offers it is open, the device shows a
/// six-character session code that is renewed every 30 seconds; for 15 minutes after such a screen last opened,
/// it asks the server every 10 seconds whether a session is active and runs the commands support sealed for
/// this device, acknowledging each before the next. Commands run only while the server reports the session
/// active, and a new address is taken only when it is a valid server address. Every request names the account
/// (a digest of the current access data) and the device identifier. Errors are never shown: a failed request
/// changes nothing and the next tick tries again. Test doubles derive from it (`install`).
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
    /// Ends the session on this side and tells the server so; its answer is not awaited.
    virtual void cancelSession();

    /// The code to read out to support (exactly 6 characters), none while no remote-help screen is open.
    Observable<std::optional<QString>> code;
    /// The server reports an active remote session.
    Observable<bool> active{false};

    /// A poll is running: its answer has not been worked through yet.
    bool pollLaeuft() const { return m_pollLaeuft; }

private:
    QString accountKey() const;
    void codeTakt(quint64 serie);
    void pollTakt(quint64 serie);
    QCoro::Task<> codeHolen(quint64 serie);
    QCoro::Task<> poll();
    QCoro::Task<> abbrechen();
    QCoro::Task<bool> ausfuehren(FernAnweisung anweisung);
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
};

} // namespace tolvek
