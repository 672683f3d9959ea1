/*
 * Turns heartbeats and checks into log lines by comparing the given times with three remembered
 * ones: the last heartbeat, the last picture and the last check. `herzschlag` moves the first two
 * forward and reports recoveries, `pruefe` moves the third and reports new findings, and `befund`
 * only compares. Two flags link them: `pruefe` raises one with its finding, and `herzschlag`
 * writes the matching recovery line only if it is raised.
 */
#include "core/diagnostics/watchdog_rules.h"

namespace tolvek {

namespace {

QString ganzeSekunden(qint64 ms)
{
    return QString::number(ms / 1000);
}

} // namespace

WatchdogRules::WatchdogRules(qint64 nowMs) : m_letzterSchlag(nowMs), m_letztesBild(nowMs), m_letztePruefung(nowMs) {}

QStringList WatchdogRules::herzschlag(qint64 t, const QString &wo, qint64 bilder, qint64 speicherMb)
{
    QStringList zeilen;
    m_letztesWo = wo;
    m_letzterSpeicher = speicherMb;
    // Waking restarts both spans at `t`, so the time asleep does not count as silence or as a
    // missing picture.
    if (m_schlaeft) {
        m_schlaeft = false;
        m_letzterSchlag = t;
        m_letztesBild = t;
        m_stillGemeldet = false;
        m_ohneBildGemeldet = false;
    }
    if (m_stillGemeldet) {
        zeilen << QStringLiteral("WACHHUND WIEDER DA nach %1s \u00B7 %2").arg(ganzeSekunden(t - m_letzterSchlag), wo);
        m_stillGemeldet = false;
    }
    if (bilder > 0) {
        if (m_ohneBildGemeldet) {
            zeilen << QStringLiteral("WACHHUND BILD WIEDER DA nach %1s \u00B7 %2")
                          .arg(ganzeSekunden(t - m_letztesBild), wo);
            m_ohneBildGemeldet = false;
        }
        m_letztesBild = t;
    }
    m_letzterSchlag = t;
    return zeilen;
}

void WatchdogRules::schlaf()
{
    m_schlaeft = true;
    m_stillGemeldet = false;
    m_ohneBildGemeldet = false;
}

Befund WatchdogRules::befund(qint64 nowMs) const
{
    // Silence is tested first, as without heartbeats no frames are reported either. With the last
    // heartbeat at 2000, a check at 10000 does not count as silence (8000 is not above the limit),
    // one at 10001 does.
    if (nowMs - m_letzterSchlag > kStillNachMs)
        return Befund::still;
    if (m_letztesWo.contains(QStringLiteral("Wiedergabe")) || nowMs - m_letztesBild <= kOhneBildNachMs)
        return Befund::ruhig;
    return Befund::ohneBild;
}

QStringList WatchdogRules::pruefe(qint64 nowMs, qint64 speicherMb)
{
    const qint64 luecke = nowMs - m_letztePruefung;
    m_letztePruefung = nowMs;
    // Tested before the sleep flag, so a gap is reported in the background too. Checks at 20000
    // and 80000 give "60s"; without the new starting times the next check could take the same gap
    // for silence.
    if (luecke > kSchlafLueckeMs) {
        m_letzterSchlag = nowMs;
        m_letztesBild = nowMs;
        m_stillGemeldet = false;
        m_ohneBildGemeldet = false;
        return {QStringLiteral("WACHHUND SCHLIEF %1s (Prozess stand \u2014 Standby, kein Haenger) \u00B7 %2")
                    .arg(ganzeSekunden(luecke), m_letztesWo)};
    }
    if (m_schlaeft)
        return {};
    const QString speicher = QString::number(speicherMb >= 0 ? speicherMb : m_letzterSpeicher);
    switch (befund(nowMs)) {
    case Befund::still:
        if (m_stillGemeldet)
            return {};
        m_stillGemeldet = true;
        return {QStringLiteral("WACHHUND STILL Hauptthread antwortet seit %1s nicht \u00B7 zuletzt: %2 \u00B7 RSS %3MB")
                    .arg(ganzeSekunden(nowMs - m_letzterSchlag), m_letztesWo, speicher)};
    case Befund::ohneBild:
        if (m_ohneBildGemeldet)
            return {};
        m_ohneBildGemeldet = true;
        return {QStringLiteral("WACHHUND OHNE BILD seit %1s, Hauptthread laeuft \u00B7 zuletzt: %2 \u00B7 RSS %3MB")
                    .arg(ganzeSekunden(nowMs - m_letztesBild), m_letztesWo, speicher)};
    case Befund::ruhig:
        break;
    }
    return {};
}

} // namespace tolvek
