#pragma once

#include "core/net/http_client.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace tolvek {

class Scheduler;

/// The mailbox of this box on the maker's server: a small file "/bk/<name>.json" with change counters, read every
/// 5 minutes once a remote-configuration poll has named it. A changed "f" runs a remote-configuration pass at once,
/// a changed "c" a check for unread support messages, instead of waiting for their own long intervals. The first
/// read of a name only takes the counters as they are. Errors are silent: the next read tries again. Tests install
/// their own through `Seam<Briefkasten>`.
class Briefkasten : public QObject, public Seam<Briefkasten>
{
public:
    static constexpr std::chrono::milliseconds kTimeout{8000};
    static constexpr qint64 kAbstandMs = 300'000;
    /// The file holds two counters.
    static constexpr qint64 kAntwortHoechstens = 4 * 1024;

    /// The program's: the built-in server and the event loop's timers.
    Briefkasten();
    /// Against the maker's server `server` (without trailing slash).
    Briefkasten(QString server, Scheduler &scheduler, std::chrono::milliseconds timeout = kTimeout);
    ~Briefkasten() override;

    void setBeiFernConfig(std::function<void()> callback) { m_fernConfig = std::move(callback); }
    void setBeiChat(std::function<void()> callback) { m_chat = std::move(callback); }

    /// The mailbox's name from a poll: only 32 lower-case hex digits, and only a new one, start reading it now and
    /// every 5 minutes.
    virtual void setzeName(const QString &name);
    /// One read of the mailbox.
    virtual QCoro::Task<> pruefen();

    const std::optional<QString> &name() const { return m_name; }

private:
    struct Zaehler
    {
        qint64 f = 0;
        qint64 c = 0;
    };
    void takt(quint64 serie);

    HttpClient m_dio;
    Scheduler &m_scheduler;
    std::function<void()> m_fernConfig;
    std::function<void()> m_chat;
    std::optional<QString> m_name;
    /// The counters of the last read of the current name; none before its first.
    std::optional<Zaehler> m_zaehler;
    /// The timer of the current name; a tick of an older one does nothing.
    quint64 m_serie = 0;
};

} // namespace tolvek
