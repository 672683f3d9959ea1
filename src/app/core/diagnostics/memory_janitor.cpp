/*
 * Bounds the picture cache by the device's memory facts and empties it when memory gets tight.
 * After start, a check repeats by timer: it reads the facts, stores them, resizes the cache,
 * passes them to the performance automatics and releases pictures if the process is too large.
 * Lifecycle changes and system warnings lead to the same release, entlaste. The stored facts also
 * serve level changes and the log line written on going to the background.
 */
#include "core/diagnostics/memory_janitor.h"

#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/diagnostics/resident_memory.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/utils/variant_values.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

constexpr qint64 kMiB = 1048576;

// A phase not yet known equals neither value and so counts as foreground.
bool imHintergrund(std::optional<LebensPhase> phase)
{
    return phase == LebensPhase::paused || phase == LebensPhase::hidden;
}

// Only a real boolean counts; a number 1 or the text "true" is taken as false.
bool istWahr(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString wert(const QVariantMap &fakten, const char *key)
{
    const QVariant v = fakten.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("null");
}

} // namespace

MemoryJanitor::MemoryJanitor(BildCache *cache, Clock *clock, Scheduler *scheduler, std::function<qint64()> rssMb)
    : m_cache(cache), m_clock(clock), m_scheduler(scheduler), m_rssMb(std::move(rssMb))
{}

MemoryJanitor::~MemoryJanitor() = default;

BildCache &MemoryJanitor::cache() const
{
    return m_cache ? *m_cache : BildCache::instance();
}

Clock &MemoryJanitor::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

Scheduler &MemoryJanitor::scheduler() const
{
    return m_scheduler ? *m_scheduler : Scheduler::system();
}

qint64 MemoryJanitor::rss() const
{
    return m_rssMb ? m_rssMb() : residentMb();
}

void MemoryJanitor::start()
{
    if (m_gestartet)
        return;
    m_gestartet = true;
    QPointer<MemoryJanitor> self(this);
    // The pointer is a parameter, not a capture: the coroutine keeps its parameters, while the
    // captures would die with the temporary lambda at the first suspension.
    startDetached([](QPointer<MemoryJanitor> self) -> QCoro::Task<> {
        const QVariantMap fakten = co_await DeviceProbe::instance().memory();
        if (self)
            self->passeGroesseAn(fakten);
    }(self));
    planeNachsehen();
}

void MemoryJanitor::planeNachsehen()
{
    // Each run schedules the next one itself, without waiting for the memory read of the current
    // check to finish.
    scheduler().nachMs(kNachsehenMs, this, [this] {
        startDetached(nachsehen());
        planeNachsehen();
    });
}

void MemoryJanitor::entlaste(QString grund, bool hart, bool sofort)
{
    const qint64 jetzt = clock().nowMicros();
    if (!sofort && jetzt - m_zuletztUs < kAbstandUs)
        return;
    BildCache &c = cache();
    // An empty cache returns before the time is noted, so such a call does not use up the 20
    // seconds for a later one.
    if (c.count() == 0 && c.bytes() == 0 && c.lebend() == 0 && c.ausstehend() == 0)
        return;
    m_zuletztUs = jetzt;
    // Count, size and resident memory are taken before the cache is cleared and carried into the
    // delayed log line, which reads the resident memory a second time.
    const int bilder = c.count();
    const double mb = double(c.bytes()) / double(kMiB);
    const qint64 vorher = rss();
    c.clear();
    if (hart)
        c.clearLiveImages();
    // The figure after the release is read once it has settled.
    scheduler().nachMs(kMeldungNachMs, this, [this, grund, hart, bilder, mb, vorher] {
        QString text = QStringLiteral("SPEICHER [%1] freigegeben: %2 Bilder / %3 MB \u00B7 RSS %4MB \u2192 %5MB")
                           .arg(grund, QString::number(bilder), QString::number(mb, 'f', 1), QString::number(vorher),
                                QString::number(rss()));
        if (hart)
            text += QStringLiteral(" (hart)");
        CrashLog::note(text);
    });
}

QCoro::Task<> MemoryJanitor::nachsehen()
{
    QPointer<MemoryJanitor> self(this);
    const QVariantMap fakten = co_await DeviceProbe::instance().memory();
    // The janitor may have been destroyed during the read, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    m_letzteFakten = fakten;
    CrashLog::note(DeviceProbe::memoryLineAus(fakten));
    passeGroesseAn(fakten);

    const std::optional<qint64> pss = variantInteger(fakten.value(QStringLiteral("totalPssMb")));
    const std::optional<qint64> klasse = variantInteger(fakten.value(QStringLiteral("geraeteKlasseMb")));
    // With both figures known, the share of the device class decides and the fixed emergency
    // limits below are skipped. For a class of 512 MB the release starts at 384 MB, as 384 * 100 =
    // 512 * 75.
    if (pss && klasse && *klasse > 0) {
        LeistungsAutomatik::instance().speicher(variantInteger(fakten.value(QStringLiteral("availMb"))).value_or(0),
                                                variantInteger(fakten.value(QStringLiteral("thresholdMb"))).value_or(0),
                                                istWahr(fakten.value(QStringLiteral("lowMemory"))));
        if (*pss * 100 >= *klasse * 75)
            entlaste(QStringLiteral("App bei %1MB von %2MB").arg(*pss).arg(*klasse), true, true);
        co_return;
    }
    const qint64 resident = rss();
    const qint64 grenze = AppSettings::instance().tvMode ? kNotgrenzeTvMb : kNotgrenzeMb;
    if (resident >= 0 && resident >= grenze)
        entlaste(QStringLiteral("ueber Notgrenze (%1MB > %2MB)").arg(resident).arg(grenze), true, true);
}

void MemoryJanitor::passeGroesseAn(const QVariantMap &fakten)
{
    const std::optional<qint64> klasse = variantInteger(fakten.value(QStringLiteral("geraeteKlasseMb")));
    const std::optional<qint64> frei = variantInteger(fakten.value(QStringLiteral("availMb")));
    // Without a positive class and a free figure, level, settings and cache all stay as they are.
    if (!klasse || !frei || *klasse <= 0)
        return;
    LeistungsAutomatik::instance().anfangsStufeAusGeraeteklasse(*klasse);
    AppSettings &settings = AppSettings::instance();
    settings.geraeteKlasseMb = int(std::min<qint64>(*klasse, std::numeric_limits<int>::max()));

    // With 1000 MB free and a class of 512, the smaller of 50 and 64 gives 50 MB; from level 2 on
    // this is halved to 25. The halving comes after the clamp, so the smallest size is then 24,
    // not 40.
    qint64 groesse = std::clamp<qint64>(std::min(*frei / 20, *klasse / 8), 40, 128);
    const int stufe = settings.leistungsStufe;
    if (stufe > 1)
        groesse = std::max<qint64>(groesse / 2, 24);
    BildCache &c = cache();
    // Most checks should not disturb the cache: an unchanged size in whole MiB returns here,
    // without new limits or a log line.
    if (groesse == c.maxBytes() / kMiB)
        return;
    const qint64 kante = stufe > 1 || (*klasse >= 1 && *klasse <= 512) ? 256 : 320;
    // The count follows from an assumed picture half as tall again as wide, at four bytes a pixel.
    // An edge of 256 gives 256 * 384 * 4 = 393216 bytes, so 50 MB allow 133 pictures.
    const qint64 jeBild = kante * (kante * 3 / 2) * 4;
    const qint64 anzahl = std::max<qint64>(groesse * kMiB / jeBild, 40);
    c.setLimits(groesse * kMiB, int(anzahl));
    CrashLog::note(QStringLiteral("BILDSPEICHER auf %1MB / %2 Bilder (Geraeteklasse %3MB, System frei %4MB)")
                       .arg(groesse)
                       .arg(anzahl)
                       .arg(*klasse)
                       .arg(*frei));
}

void MemoryJanitor::stufeGeaendert()
{
    // Only the timed check stores facts, not the first read in start, so until then a level change
    // does not resize the cache.
    if (m_letzteFakten)
        passeGroesseAn(*m_letzteFakten);
}

void MemoryJanitor::didChangeAppLifecycleState(LebensPhase phase)
{
    const std::optional<LebensPhase> vorher = std::exchange(m_phase, phase);
    // Only the step from foreground to background releases; going from hidden to paused does
    // nothing more, though the new phase is stored either way.
    if (!imHintergrund(phase) || imHintergrund(vorher))
        return;
    // Uses the facts of the last check rather than waiting for a new read, so the figures can be
    // older than this moment.
    if (m_letzteFakten && variantInteger(m_letzteFakten->value(QStringLiteral("availMb")))) {
        const QVariantMap &f = *m_letzteFakten;
        QString text =
            QStringLiteral("SPEICHER letzter Stand vor dem Hintergrund: App %1MB (Geraeteklasse %2MB) \u00B7 "
                           "System frei %3/%4MB (Schwelle %5MB")
                .arg(wert(f, "totalPssMb"), wert(f, "geraeteKlasseMb"), wert(f, "availMb"), wert(f, "totalMb"),
                     wert(f, "thresholdMb"));
        if (istWahr(f.value(QStringLiteral("lowMemory"))))
            text += QStringLiteral(", SYSTEM IST KNAPP");
        CrashLog::note(text + u')');
    }
    entlaste(QStringLiteral("in den Hintergrund"), true, true);
}

void MemoryJanitor::didHaveMemoryPressure()
{
    entlaste(QStringLiteral("Systemwarnung"), true, true);
}

} // namespace tolvek
