/*
 * Polls a small counter file and calls back when a counter has changed. `setzeName` starts a read
 * and a timer chain for a new name; each tick starts another read and sets the next timer.
 * `pruefen` compares the counters with those of the previous read and calls the matching callback.
 * Changing the name invalidates both the old timer chain and a read still under way.
 */
#include "core/support/briefkasten.h"

#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/support/support_http.h"
#include "core/utils/detached_task.h"
#include "core/utils/json_values.h"
#include "core/utils/scheduler.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

/// A counter of the file: missing is 0; anything but a number makes the whole read unusable.
std::optional<qint64> zaehler(const Json &datei, const char *name)
{
    const auto wert = datei.find(name);
    if (wert == datei.end())
        return 0;
    return jsonTruncated(*wert);
}

} // namespace

Briefkasten::Briefkasten() : Briefkasten(herstellerServer(), Scheduler::system()) {}

Briefkasten::Briefkasten(QString server, Scheduler &scheduler, std::chrono::milliseconds timeout)
    : m_dio(tolvekDio(timeout, timeout)), m_scheduler(scheduler)
{
    m_dio.setBaseUrl(server);
}

Briefkasten::~Briefkasten() = default;

void Briefkasten::setzeName(const QString &name)
{
    static const QRegularExpression kName(QStringLiteral("^[0-9a-f]{32}$"));
    if (!kName.match(name).hasMatch() || name == m_name)
        return;
    m_name = name;
    // Counters of the old name must not be compared with those of the new one; that would report a
    // change that never happened.
    m_zaehler.reset();
    // The raised number ends the old chain: with `m_serie` now 2, a tick carrying 1 returns
    // without setting another timer, so one chain remains.
    takt(++m_serie);
    startDetached(pruefen());
}

void Briefkasten::takt(quint64 serie)
{
    m_scheduler.nachMs(kAbstandMs, this, [this, serie] {
        if (serie != m_serie)
            return;
        // Detached, so a slow or failed read does not delay the next tick.
        startDetached(pruefen());
        takt(serie);
    });
}

QCoro::Task<> Briefkasten::pruefen()
{
    if (!m_name)
        co_return;
    // The object can be destroyed or renamed while the answer is awaited, so both are remembered
    // here and checked before members are used again.
    QPointer<Briefkasten> self(this);
    const QString name = *m_name;
    QCoro::Task<HttpAntwort> gesendet =
        m_dio.senden(supportAnfrage(QStringLiteral("/bk/%1.json").arg(name), "GET", {}, kAntwortHoechstens));
    const HttpAntwort antwort = co_await std::move(gesendet);
    // A read of a name given up meanwhile belongs to nobody.
    if (!self || !antwort.ok() || m_name != name)
        co_return;
    // Two counters in a few bytes: read here, but no deeper than such a file nests.
    const std::optional<Json> gelesen = supportObjekt(antwort.body, 2);
    if (!gelesen)
        co_return;
    const Json &datei = *gelesen;
    const std::optional<qint64> f = zaehler(datei, "f");
    const std::optional<qint64> c = zaehler(datei, "c");
    if (!f || !c)
        co_return;
    // Stored before the callbacks run, so a change is reported once. Failed reads return earlier
    // and keep the old counters, so a change during an outage shows at the next good read. From
    // f=3, c=7 to f=4, c=7 only `m_fernConfig` is called.
    const std::optional<Zaehler> vorher = std::exchange(m_zaehler, Zaehler{*f, *c});
    if (!vorher)
        co_return;
    QStringList geaendert;
    if (*f != vorher->f)
        geaendert << QStringLiteral("f");
    if (*c != vorher->c)
        geaendert << QStringLiteral("c");
    if (geaendert.isEmpty())
        co_return;
    CrashLog::note(QStringLiteral("BRIEFKASTEN: ") + geaendert.join(QLatin1Char(',')));
    if (*f != vorher->f && m_fernConfig)
        m_fernConfig();
    if (*c != vorher->c && m_chat)
        m_chat();
}

} // namespace tolvek
