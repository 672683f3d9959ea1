/*
 * Runs two timer chains while a player plays: one measures the decoder, the other judges the drawn
 * pictures in 30-second windows. setPlaying starts and stops both. Each callback carries the plan
 * number it was armed under, and stopping raises that number, so a waiting timer finds itself
 * stale. A measurement logs the engine's values and passes them to lerne, which compares the drop
 * counter with the previous measurement and adjusts the learned pixel rates in PlayerSettings for
 * the chosen decoding path.
 */
#include "core/playback/playback_monitor.h"

#include "core/diagnostics/crash_log.h"
#include "core/playback/video_load_tuner.h"
#include "core/player/player_registration.h"
#include "core/player/player_settings.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <algorithm>

namespace tolvek {

namespace {

// The operating system named in the note on blocked HEVC software decoding.
const QString kBetriebssystem = QStringLiteral("linux");

constexpr int kErsteMessungMs = 5'000;
constexpr int kMinutenMessungMs = 60'000;
constexpr int kSpaeteMessungMs = 300'000;
constexpr int kWachFensterMs = 30'000;

// Missing text and text that is not a number both end as none, because ok stays false unless a
// conversion succeeds.
std::optional<double> reell(const std::optional<QString> &wert)
{
    bool ok = false;
    const double d = wert ? wert->toDouble(&ok) : 0;
    return ok ? std::optional(d) : std::nullopt;
}

std::optional<qint64> ganz(const std::optional<QString> &wert)
{
    bool ok = false;
    const qint64 n = wert ? wert->toLongLong(&ok) : 0;
    return ok ? std::optional(n) : std::nullopt;
}

QString oderFrage(const std::optional<QString> &wert)
{
    return wert.value_or(QStringLiteral("?"));
}

} // namespace

PlaybackMonitor::PlaybackMonitor(Frage frage, bool reliableDecode, std::shared_ptr<PlayerSettings> settings,
                                 std::shared_ptr<PlayerRegistration> registration, Clock &clock, Scheduler &scheduler,
                                 QObject *parent)
    : QObject(parent), m_frage(std::move(frage)), m_reliableDecode(reliableDecode), m_settings(std::move(settings)),
      m_registration(std::move(registration)), m_clock(clock), m_scheduler(scheduler)
{}

qint64 PlaybackMonitor::jetztMs() const
{
    return m_clock.monotonicMs();
}

void PlaybackMonitor::neuerStream()
{
    m_hevcGestoppt = false;
    m_waechter.neu();
    m_fakten = {};
    m_positionMs.reset();
}

void PlaybackMonitor::setPlaying(bool playing)
{
    // A repeated report of the same state must not arm a second chain beside the running one.
    if (m_beendet || playing == m_playing)
        return;
    m_playing = playing;
    if (playing) {
        if (!m_messenLaeuft) {
            m_messenLaeuft = true;
            m_messLaeufe = 0;
            messenPlanen(kErsteMessungMs);
        }
        wacheStarten();
    } else {
        m_messenLaeuft = false;
        ++m_messPlan; // a waiting measurement of the old plan does nothing
        wacheBeenden();
    }
}

void PlaybackMonitor::beenden()
{
    // Stopping comes first: once m_beendet is set, setPlaying returns at its first check and would
    // leave the plan numbers unchanged.
    setPlaying(false);
    m_beendet = true;
}

void PlaybackMonitor::bilderGezeichnet(int count)
{
    if (m_wacheAktiv)
        m_bilder += count;
}

void PlaybackMonitor::messenPlanen(int ms)
{
    const quint64 plan = m_messPlan;
    m_scheduler.nachMs(ms, this, [this, plan, ms] {
        if (plan != m_messPlan || m_beendet)
            return;
        // Only the one-minute steps are counted, so measurements fall about 5, 65, 125 and 185
        // seconds after playing starts, then every 300 seconds.
        if (ms == kMinutenMessungMs)
            ++m_messLaeufe;
        messen();
        if (plan != m_messPlan)
            return; // the measurement stopped the stream
        // Every minute during the first minutes, then every five minutes.
        messenPlanen(ms == kErsteMessungMs || (ms == kMinutenMessungMs && m_messLaeufe < 3) ? kMinutenMessungMs
                                                                                            : kSpaeteMessungMs);
    });
}

void PlaybackMonitor::messen()
{
    // Without a width the engine does not know the picture yet, so the whole set is read again at
    // each measurement until one arrives.
    if (!m_fakten.width) {
        m_fakten.hwdecAktuell = m_frage(QStringLiteral("hwdec-current"));
        m_fakten.hwdec = m_frage(QStringLiteral("hwdec"));
        m_fakten.codec = m_frage(QStringLiteral("video-codec"));
        m_fakten.width = m_frage(QStringLiteral("width"));
        m_fakten.height = m_frage(QStringLiteral("height"));
        m_fakten.fps = m_frage(QStringLiteral("container-fps"));
        m_fakten.pixelFormat = m_frage(QStringLiteral("video-params/pixelformat"));
        m_fakten.primaries = m_frage(QStringLiteral("video-params/primaries"));
        m_fakten.gamma = m_frage(QStringLiteral("video-params/gamma"));
    }
    const auto istFps = m_frage(QStringLiteral("estimated-vf-fps"));
    const auto verworfen = m_frage(QStringLiteral("frame-drop-count"));
    const auto vorrat = m_frage(QStringLiteral("demuxer-cache-duration"));
    m_vorratSekunden = reell(vorrat);

    if (!m_hevcGestoppt && m_fakten.hwdecAktuell == QLatin1String("no") &&
        m_fakten.codec.value_or(QString()).toLower().contains(QLatin1String("hevc")) && (m_playing || m_buffering)) {
        // Set before the signal so that a later measurement does not report the same stream again.
        // The return below also keeps this measurement out of the learned rates.
        m_hevcGestoppt = true;
        CrashLog::note(
            QStringLiteral("HEVC-SOFTWARE gesperrt (%1): hwdec=no codec=%2 %3x%4")
                .arg(kBetriebssystem, *m_fakten.codec, oderFrage(m_fakten.width), oderFrage(m_fakten.height)));
        emit hevcOhneGpu();
        return;
    }

    QString zeile = QStringLiteral("PLAYER stufe=1.0");
    if (m_settings->videoScale() == 0)
        zeile += QStringLiteral(" (Automatik)");
    zeile += QStringLiteral(" hwdec=") + oderFrage(m_fakten.hwdecAktuell);
    if (m_fakten.hwdec)
        zeile += QLatin1Char('/') + *m_fakten.hwdec;
    zeile += QStringLiteral(" codec=") + oderFrage(m_fakten.codec) + QLatin1Char(' ') + oderFrage(m_fakten.width) +
             QLatin1Char('x') + oderFrage(m_fakten.height) + QStringLiteral(" format=") +
             oderFrage(m_fakten.pixelFormat);
    if (m_fakten.primaries)
        zeile += QLatin1Char('/') + *m_fakten.primaries;
    if (m_fakten.gamma)
        zeile += QLatin1Char('/') + *m_fakten.gamma;
    zeile += QStringLiteral(" fps soll=") + oderFrage(m_fakten.fps) + QStringLiteral(" ist=") + oderFrage(istFps) +
             QStringLiteral(" verworfen vo=") + oderFrage(verworfen) + QStringLiteral(" vorrat=") + oderFrage(vorrat) +
             QLatin1Char('s');
    CrashLog::note(zeile);

    const auto breite = ganz(m_fakten.width), hoehe = ganz(m_fakten.height);
    lerne(reell(m_fakten.fps), breite ? std::optional<int>(int(*breite)) : std::nullopt,
          hoehe ? std::optional<int>(int(*hoehe)) : std::nullopt, ganz(verworfen));
}

QString PlaybackMonitor::pfadGewaehlt()
{
    // Chosen on first use and kept, so rates learned later do not change the key during this
    // monitor's life. With 120 million pixels per second learned for direct, a copy rate of 50
    // million selects mediacodec (120 >= 100), one of 70 million the copying path (120 < 140).
    // Without reliable decoding it is mediacodec whatever was learned.
    if (m_pfadGewaehlt.isEmpty()) {
        // The direct path only when it has proved clearly stronger than the copying one.
        const double direkt = m_settings->learnedPixelRateFor(QStringLiteral("direct"));
        const double kopie = m_settings->learnedPixelRateFor(QStringLiteral("copy"));
        m_pfadGewaehlt = !m_reliableDecode || (direkt > 50'000'000 && direkt >= 2 * kopie)
                             ? QStringLiteral("mediacodec")
                             : QStringLiteral("mediacodec-copy");
    }
    return m_pfadGewaehlt;
}

QString PlaybackMonitor::pfadSchluessel()
{
    return pfadGewaehlt() == QLatin1String("mediacodec-copy") ? QStringLiteral("copy") : QStringLiteral("direct");
}

void PlaybackMonitor::lerne(std::optional<double> fps, std::optional<int> width, std::optional<int> height,
                            std::optional<qint64> drops)
{
    if (!fps || !width || !height)
        return;
    // Pixels per second: 1920x1080 at 50 fps gives 103,680,000. Zero marks a size or frame rate
    // that cannot be used, and the return on it keeps the later division by fps away from zero.
    const double rate = *width >= 1 && *height >= 1 && *fps > 0 ? double(*width) * *height * *fps : 0;
    if (rate == 0 || !drops)
        return;
    const std::optional<qint64> vorigeDrops = m_vorigeDrops, vorigeZeit = m_vorigeMessungMs;
    const qint64 jetzt = jetztMs();
    // The baseline moves before the checks below, so a restarted counter or too short a span still
    // gives the next measurement a fresh starting point.
    m_vorigeDrops = drops;
    m_vorigeMessungMs = jetzt;
    // The first measurement only sets the baseline; a smaller count means the counter restarted.
    if (!vorigeDrops || !vorigeZeit || *drops < *vorigeDrops)
        return;
    const double sekunden = double(jetzt - *vorigeZeit) / 1000;
    if (sekunden < 5)
        return;
    const double dropRate = double(*drops - *vorigeDrops) / sekunden;
    // A tenth of the frame rate is tolerated: at 50 fps that is 5 drops per second, so 360 drops
    // in 60 seconds (6 per second) exceed it and 300 do not.
    const double grenze = *fps * 0.1;
    // Dropping with a full buffer means the decoder, not the network, is the bottleneck.
    m_ueberlastet = dropRate > grenze && m_vorratSekunden.value_or(0) > 2;
    m_letzteMessung = PlayerMessung{*width, *height, *fps, dropRate, m_fakten.hwdecAktuell};

    const QString key = pfadSchluessel();
    const auto mpx = [](double wert) { return QString::number(wert / 1'000'000, 'f', 0); };
    const QString beschreibung = QStringLiteral("%1x%2@%3, Stufe 1.0, verworfen %4/s")
                                     .arg(*width)
                                     .arg(*height)
                                     .arg(QString::number(*fps, 'f', 0), QString::number(dropRate, 'f', 1));

    const double vorher = m_settings->learnedPixelRateFor(key);
    if (const auto neu =
            VideoLoadTuner::mindestwert(vorher > 0 ? std::optional(vorher) : std::nullopt, *fps, rate, dropRate)) {
        CrashLog::note(QStringLiteral("BILDLAST[%1] Mindestwert: %2 MPixel/s (vorher %3) \u2014 %4")
                           .arg(key, mpx(*neu), mpx(vorher), beschreibung));
        m_settings->saveLearnedPixelRate(key, *neu);
    }
    const double obergrenze = m_settings->pixelObergrenzeFor(key);
    if (VideoLoadTuner::hebtObergrenzeAuf(*fps, rate, obergrenze, dropRate)) {
        CrashLog::note(QStringLiteral("BILDLAST[%1] Obergrenze aufgehoben (%2 MPixel/s waren zu wenig) \u2014 %3")
                           .arg(key, mpx(obergrenze), beschreibung));
        m_settings->savePixelObergrenze(key, std::nullopt);
        // obergrenze still holds the lifted value here, so going on would compare the shown rate
        // with a ceiling that no longer exists.
        return;
    }
    // The pixels per second actually shown while frames were dropped.
    const double geliefert = rate / *fps * std::max(0.0, *fps - dropRate);
    // This step sets a first ceiling or lowers the present one. At 1920x1080 and 50 fps with 10
    // drops per second, 40 of 50 frames are shown, so the stored value is 82,944,000 pixels per
    // second.
    if (dropRate > grenze && geliefert > 0 && (obergrenze <= 0 || geliefert < obergrenze)) {
        CrashLog::note(QStringLiteral("BILDLAST gelernt [%1] Obergrenze: %2 MPixel/s (vorher %3) \u2014 %4")
                           .arg(key, mpx(geliefert), mpx(obergrenze), beschreibung));
        m_settings->savePixelObergrenze(key, geliefert);
    }
}

void PlaybackMonitor::wacheStarten()
{
    if (m_wacheAktiv)
        return;
    m_wacheAktiv = true;
    fensterNeu();
    wachePlanen();
}

void PlaybackMonitor::wacheBeenden()
{
    m_wacheAktiv = false;
    ++m_wachePlan;
    m_fensterStartMs.reset();
}

void PlaybackMonitor::fensterNeu()
{
    m_bilder = 0;
    m_fensterStartMs = jetztMs();
    // An unknown position counts as 0 here and in the progress calculation, so a window without
    // any reported position shows no progress.
    m_fensterPositionMs = m_positionMs.value_or(0);
}

void PlaybackMonitor::wachePlanen()
{
    const quint64 plan = m_wachePlan;
    m_scheduler.nachMs(kWachFensterMs, this, [this, plan] {
        if (plan != m_wachePlan || m_beendet)
            return;
        // The window's values are taken before fensterNeu resets them. The reset also comes for
        // windows that are not judged, so their frames and time do not run into the next one.
        const int bilder = m_bilder;
        const qint64 dauer = jetztMs() - m_fensterStartMs.value_or(jetztMs());
        const qint64 fortschritt = m_positionMs.value_or(0) - m_fensterPositionMs;
        fensterNeu();
        if (!m_registration->inBackground() && m_registration->foregroundActive()) {
            // Only the frame rate is filled in here; messen still reads the full set because it
            // goes by the width.
            if (!m_fakten.fps)
                m_fakten.fps = m_frage(QStringLiteral("container-fps"));
            m_waechter.pruefe(bilder, dauer, fortschritt, m_buffering, m_playing);
        }
        wachePlanen();
    });
}

} // namespace tolvek
