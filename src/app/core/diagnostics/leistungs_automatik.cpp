/*
 * Raises or lowers a stored performance level from what other parts report about frames, memory
 * and the last exit. Complaints go through beanstanden and calm windows through entwarnung, which
 * apply the waiting times; both end in setze, which notes the change, saves it and then adapts the
 * picture memory. The level itself lives in the settings, while this object keeps only the times
 * of the last complaint and the last change.
 */
#include "core/diagnostics/leistungs_automatik.h"

#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/diagnostics/box_benchmark.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"

#include <algorithm>

namespace tolvek {

LeistungsAutomatik::LeistungsAutomatik(Clock *clock, BildCache *cache, std::function<double()> bildPeriodeMs)
    : m_clock(clock), m_cache(cache), m_bildPeriodeMs(std::move(bildPeriodeMs))
{}

qint64 LeistungsAutomatik::jetzt() const
{
    return (m_clock ? *m_clock : Clock::system()).nowMicros();
}

int LeistungsAutomatik::stufe() const
{
    return AppSettings::instance().leistungsStufe;
}

void LeistungsAutomatik::anwenden()
{
    if (stufe() > 0)
        CrashLog::note(QStringLiteral("AUTOMATIK startet auf Leistungsstufe %1").arg(stufe()));
    bildspeicherAnpassen(m_cache);
}

void LeistungsAutomatik::bilder(qint64 fensterMs, qint64 bilder, QString lage, qint64 anteil)
{
    // With a period of 20 ms, a window of 60000 ms needs at least 60000 / 20 / 3 = 1000 frames to
    // be judged; 999 are ignored, neither complaint nor calm.
    const double periode = m_bildPeriodeMs ? m_bildPeriodeMs() : BoxBenchmark::bildPeriodeMs();
    // A window with fewer than a third of the frames the display could show was mostly idle.
    if (fensterMs <= 0 || periode <= 0 || double(fensterMs) / periode / 3.0 > double(bilder))
        return;
    const int s = stufe();
    // At level 1 the two limits differ: 18 to 39 percent changes nothing there. A share of 25
    // percent raises level 0, leaves level 1 alone and counts as calm at levels 2 and 3.
    const qint64 grenzeHoch = s == 0 ? 18 : 40;
    const qint64 grenzeRuhig = s <= 1 ? 18 : 40;
    if (anteil >= grenzeHoch)
        beanstanden(QStringLiteral("%1% zaehe Bilder in %2").arg(anteil).arg(lage));
    else if (anteil < grenzeRuhig)
        entwarnung();
}

void LeistungsAutomatik::speicher(qint64 frei, qint64 schwelle, bool knapp)
{
    // A threshold of 200 MB complains from 300 MB free downwards. Zero means the fact is missing,
    // since the janitor passes 0 for absent values, so it must not count as short memory.
    if (knapp)
        beanstanden(QStringLiteral("System ist knapp (nur noch %1 MB frei)").arg(frei));
    else if (schwelle > 0 && frei > 0 && double(schwelle) * 1.5 >= double(frei))
        beanstanden(QStringLiteral("System wird knapp (%1 MB frei, Schwelle %2 MB)").arg(frei).arg(schwelle));
}

void LeistungsAutomatik::anfangsStufeAusGeraeteklasse(qint64 klasse)
{
    // The janitor calls this for each set of facts with class and free memory, so on such a device
    // level 0 is turned into 1 again. Higher levels are left alone.
    if (klasse >= 1 && klasse <= 256 && stufe() == 0)
        startDetached(setze(1, QStringLiteral("Geraeteklasse %1MB \u2014 schwache Box").arg(klasse)));
}

void LeistungsAutomatik::beanstanden(const QString &grund)
{
    const qint64 now = jetzt();
    // Noted before the early returns, so a complaint at level 3 or within the 120 seconds still
    // puts off the next lowering.
    m_letzteBeschwerdeUs = now;
    if (stufe() >= 3)
        return;
    if (m_letzteAenderungUs && now - *m_letzteAenderungUs < kSteigAbstandUs)
        return;
    startDetached(setze(stufe() + 1, grund));
}

void LeistungsAutomatik::entwarnung()
{
    if (stufe() == 0)
        return;
    const qint64 now = jetzt();
    if (m_letzteBeschwerdeUs && now - *m_letzteBeschwerdeUs < kRuheUs)
        return;
    // A lowering also sets the change time, so the way from 3 down to 0 has at least a quarter of
    // an hour between its steps.
    if (m_letzteAenderungUs && now - *m_letzteAenderungUs < kRuheUs)
        return;
    startDetached(setze(stufe() - 1, QStringLiteral("seit einer Viertelstunde ruhig")));
}

// Not a coroutine itself: what follows the settings write must not need the automatics object.
QCoro::Task<> LeistungsAutomatik::setze(int neu, QString grund)
{
    neu = std::clamp(neu, 0, 3);
    const int alt = stufe();
    if (neu == alt)
        return []() -> QCoro::Task<> { co_return; }();
    CrashLog::note(QStringLiteral("AUTOMATIK Leistungsstufe %1 \u2192 %2 (%3)").arg(alt).arg(neu).arg(grund));
    // Set before the settings write is awaited, so complaints arriving during the write already
    // meet the waiting time.
    m_letzteAenderungUs = jetzt();
    return speichernUndAnpassen(neu, m_cache);
}

QCoro::Task<> LeistungsAutomatik::speichernUndAnpassen(int neu, BildCache *cache)
{
    co_await AppSettings::instance().saveLeistungsStufe(neu);
    bildspeicherAnpassen(cache);
}

void LeistungsAutomatik::bildspeicherAnpassen(BildCache *cache)
{
    // The janitor resizes the cache by the level in the settings, so the level must be stored
    // before this runs. From level 2 on the cache is emptied as well, even when coming down from
    // 3.
    MemoryJanitor::instance().stufeGeaendert();
    if (AppSettings::instance().leistungsStufe >= 2)
        (cache ? *cache : BildCache::instance()).clear();
}

QCoro::Task<> LeistungsAutomatik::ausAbsturzLernen(std::optional<QVariantMap> exit)
{
    co_await ausAbsturzLernen(std::move(exit), 250);
}

QCoro::Task<> LeistungsAutomatik::ausAbsturzLernen(std::optional<QVariantMap> exit, qint64 betriebsGroesseMb)
{
    if (!exit)
        co_return;
    const QVariant reasonText = exit->value(QStringLiteral("reasonText"));
    const QVariant reason = exit->value(QStringLiteral("reason"));
    const QString text = reasonText.isValid() && !reasonText.isNull() ? reasonText.toString()
                         : reason.isValid() && !reason.isNull()       ? reason.toString()
                                                                      : QString();
    // A low-memory end counts only if the process itself had reached the working size: with 250
    // MB, an end at 300 MB is held against it, one at 200 MB is not.
    const qint64 rss = DeviceProbe::rssMb(*exit);
    const bool teuer =
        text.contains(QLatin1String("CRASH_NATIVE")) || text.contains(QLatin1String("EXCESSIVE_RESOURCE")) ||
        (text.contains(QLatin1String("LOW_MEMORY")) && rss >= 1 && betriebsGroesseMb >= 1 && rss >= betriebsGroesseMb);
    if (!teuer)
        co_return;
    AppSettings &settings = AppSettings::instance();
    if (!settings.bildwegTextur) {
        CrashLog::note(
            QStringLiteral("AUTOMATIK letztes Ende war \u201E%1\" \u2014 schneller Bildweg zurueckgenommen").arg(text));
        co_await settings.saveBildwegTextur();
    }
    // Raises to level 2 at most; level 3 is left to complaints at run time. This calls setze
    // directly and so skips the 120-second check, but the change time it sets holds back later
    // complaints.
    if (stufe() < 2) {
        CrashLog::note(
            QStringLiteral("AUTOMATIK letztes Ende war \u201E%1\" \u2014 Stufe %2").arg(text).arg(stufe() + 1));
        co_await setze(stufe() + 1, QStringLiteral("Absturz davor"));
    }
}

} // namespace tolvek
