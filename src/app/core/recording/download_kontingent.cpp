/*
 * Grants download units per access and day from counters in memory and writes them to a JSON file
 * after a change. Booking and giving back follow the same order: load, check the day, change the
 * counter, write. The day check must come after the load, because the stored day decides whether
 * the stored counters still apply.
 */
#include "core/recording/download_kontingent.h"

#include "core/config/app_settings.h"
#include "core/config/zugang_kennung.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"
#include "core/utils/safe_file.h"

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

Json kontingentLesen(const QString &text)
{
    // With exceptions turned off, broken text yields a discarded value, which is no object and so
    // fails the check in istKontingent().
    return Json::parse(text.toStdString(), nullptr, false);
}

bool istKontingent(const QString &text)
{
    return kontingentLesen(text).is_object();
}

} // namespace

DownloadKontingent::DownloadKontingent(Clock *clock) : m_clock(clock ? clock : &Clock::system()) {}

DownloadKontingent &DownloadKontingent::instance()
{
    static DownloadKontingent kontingent;
    return kontingent;
}

int DownloadKontingent::grenze() const
{
    return AppSettings::instance().downloadsProTag();
}

QCoro::Task<int> DownloadKontingent::buchen(int n)
{
    if (n <= 0)
        co_return 0;
    const int limit = grenze();
    if (limit < 1)
        co_return n;
    co_await laden();
    tagPruefen();
    // From here to the raise nothing waits, so two bookings cannot both take the last unit.
    qint64 &gebucht = m_zaehler[zugangKennung()];
    // Zero or negative once the limit is used up, for instance when it was lowered below what is
    // already booked.
    const qint64 rest = limit - gebucht;
    if (rest <= 0)
        co_return 0;
    // With a limit of 5, 3 booked and 4 asked for, 2 are granted and the counter ends at 5.
    const int gewaehrt = int(std::min<qint64>(n, rest));
    // Last use of the reference into the hash: during the write below another caller may insert or
    // clear, which would invalidate it.
    gebucht += gewaehrt;
    co_await schreiben();
    co_return gewaehrt;
}

QCoro::Task<> DownloadKontingent::zurueckgeben()
{
    if (grenze() <= 0)
        co_return;
    co_await laden();
    // A unit booked yesterday and returned today finds the counters cleared, so the count stays at
    // 0.
    tagPruefen();
    const QString key = zugangKennung();
    m_zaehler[key] = std::max<qint64>(0, m_zaehler.value(key) - 1);
    co_await schreiben();
}

QCoro::Task<> DownloadKontingent::laden()
{
    // Callers that arrive during the first load wait here until it has finished; the flag alone
    // would let them go on with half-filled counters.
    const AsyncMutex::Guard guard = co_await m_ladung.lock();
    if (m_geladen)
        co_return;
    // Set before anything is read, so a missing folder or unusable file leaves the counters empty
    // and is not tried again.
    m_geladen = true;
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        co_return;
    m_datei = dir + QLatin1Char('/') + kFileName;
    const SafeRead read = co_await readSafe(m_datei, istKontingent);
    if (!read.content)
        co_return;
    const Json file = kontingentLesen(*read.content);
    if (!file.is_object())
        co_return;
    m_tag = jsonText(file, "tag");
    const auto zaehler = file.find("zaehler");
    if (zaehler == file.end() || !zaehler->is_object())
        co_return;
    for (auto it = zaehler->begin(); it != zaehler->end(); ++it)
        if (const std::optional<qint64> n = jsonTruncated(it.value()))
            m_zaehler.insert(QString::fromStdString(it.key()), *n);
}

void DownloadKontingent::tagPruefen()
{
    const QString heute = m_clock->now().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Compared for equality only, so a clock set back to an earlier day clears the counters too.
    if (m_tag == heute)
        return;
    m_tag = heute;
    m_zaehler.clear();
}

QCoro::Task<> DownloadKontingent::schreiben()
{
    // The path stays empty without a support folder; the quota is then kept in memory only.
    if (m_datei.isEmpty())
        co_return;
    Json zaehler = Json::object();
    for (auto it = m_zaehler.cbegin(); it != m_zaehler.cend(); ++it)
        zaehler[it.key().toStdString()] = it.value();
    const Json file = {{"tag", m_tag.toStdString()}, {"zaehler", std::move(zaehler)}};
    // A failed write leaves the counters in memory valid for the process.
    const QString text = QString::fromStdString(file.dump());
    (void)co_await writeSafe(m_datei, text);
}

QCoro::Task<> DownloadKeepAlive::update(int count)
{
    Q_UNUSED(count);
    co_return;
}

} // namespace tolvek
