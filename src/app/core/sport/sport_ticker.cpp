/*
 * Polls live scores on a repeating timer and hands short match texts to an output callback. Each
 * tick arms the next one and starts a round. A round fetches the scores, decides whether to pause,
 * then compares every followed match with its last remembered state and passes on the text that
 * results. The rounds share that remembered state and the pause end, both kept in memory, while
 * mode, sports, leagues and clubs are read again from the profile whenever they are needed. An
 * output callback must be set before a round does anything.
 */
#include "core/sport/sport_ticker.h"

#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

#include <array>

namespace tolvek {

namespace {

// The modes a stored name is matched against; a mode left out here would not be recognised by its
// name.
constexpr std::array<SportMeldung, 4> kTickerModi{SportMeldung::aus, SportMeldung::verein, SportMeldung::auswahl,
                                                  SportMeldung::alle};

// Also the first field of the remembered state, which is cut at the first bar, so the result must
// not contain one.
QString tickerTore(const LiveStand &stand)
{
    return QStringLiteral("%1:%2").arg(stand.heimTore).arg(stand.gastTore);
}

} // namespace

QString sportMeldungName(SportMeldung meldung)
{
    switch (meldung) {
    case SportMeldung::aus:
        return QStringLiteral("aus");
    case SportMeldung::verein:
        return QStringLiteral("verein");
    case SportMeldung::auswahl:
        return QStringLiteral("auswahl");
    case SportMeldung::alle:
        return QStringLiteral("alle");
    }
    return {};
}

// Scheduler and clock are settled here, but a null calendar stays null and is looked up anew in
// each round.
SportTicker::SportTicker(SportTickerDienste dienste)
    : m_kalender(dienste.kalender), m_scheduler(dienste.scheduler ? dienste.scheduler : &Scheduler::system()),
      m_clock(dienste.clock ? dienste.clock : &Clock::system())
{}

SportTicker::~SportTicker()
{
    // Ends the timer while the members its callback uses still exist; QObject would delete the
    // child context only after them.
    stoppen();
}

void SportTicker::starten()
{
    // Ends a timer already running, so that repeated starts never leave two chains of ticks.
    stoppen();
    if (!eingestellt())
        return;
    auto *kontext = new QObject(this);
    m_takt = kontext;
    takt(kontext);
    startDetached(runde());
    CrashLog::note(QStringLiteral("SPORTTICKER an: %1, %2")
                       .arg(sportMeldungName(meldung()), ProfileManager::instance().sportSportarten().join(u',')));
}

void SportTicker::stoppen()
{
    delete m_takt.data();
}

void SportTicker::neuEinstellen()
{
    // Without clearing the pause as well, the immediate round in starten() could return before
    // fetching anything.
    m_gemeldet.clear();
    m_pauseBisMs.reset();
    starten();
}

void SportTicker::takt(QObject *kontext)
{
    // Polls are not serialised: a slow one does not hold back the next tick.
    m_scheduler->nachMs(kTaktMs, kontext, [this, kontext] {
        takt(kontext);
        startDetached(runde());
    });
}

SportMeldung SportTicker::meldung(const ProfileManager *profile)
{
    const ProfileManager &p = profile ? *profile : ProfileManager::instance();
    return meldungAus(p.sportTickerModus(), p.sportSportarten(), p.sportVereine());
}

SportMeldung SportTicker::meldungAus(const std::optional<QString> &name, const QStringList &sportarten,
                                     const QStringList &vereine)
{
    if (name)
        for (const SportMeldung m : kTickerModi)
            if (sportMeldungName(m) == *name)
                return m;
    // Reached without a name and also with an unknown one: one sport and no clubs then gives
    // `auswahl`.
    if (sportarten.isEmpty())
        return SportMeldung::aus;
    return vereine.isEmpty() ? SportMeldung::auswahl : SportMeldung::verein;
}

bool SportTicker::eingestellt()
{
    return meldung() != SportMeldung::aus;
}

bool SportTicker::passt(const QString &sport, const QString &liga, const QString &heim, const QString &gast)
{
    const ProfileManager &p = ProfileManager::instance();
    switch (meldung(&p)) {
    case SportMeldung::aus:
        return false;
    case SportMeldung::verein: {
        const QStringList vereine = p.sportVereine();
        // Club names must match exactly, including case; sport and league play no part in this
        // mode.
        return vereine.contains(heim) || vereine.contains(gast);
    }
    case SportMeldung::auswahl: {
        const QStringList sportarten = p.sportSportarten();
        if (!sportarten.isEmpty() && !sportarten.contains(sport))
            return false;
        // Scores name no country: a league chosen under any country counts, and a whole country lets every league
        // of the chosen sports through.
        const SportLigen ligen = p.sportLigen();
        if (ligen.isEmpty())
            return true;
        for (const auto &[land, gewaehlt] : ligen)
            if (gewaehlt.isEmpty() || gewaehlt.contains(liga))
                return true;
        return false;
    }
    case SportMeldung::alle:
        return true;
    }
    return false;
}

bool SportTicker::laeuftPassendes(const QList<LiveStand> &staende)
{
    for (const LiveStand &s : staende)
        if (s.sportart && s.laeuft() && passt(sportartName(*s.sportart), s.liga, s.heim, s.gast))
            return true;
    return false;
}

QCoro::Task<> SportTicker::runde()
{
    if (meldung() == SportMeldung::aus || !m_ausgabe)
        co_return;
    // A pause set 2 s after a tick ends 362 s after it, so punctual ticks at 120, 240 and 360 s
    // return here and the one at 480 s polls.
    if (m_pauseBisMs && m_clock->nowMs() < *m_pauseBisMs)
        co_return;
    const QPointer<SportTicker> self(this);
    SportKalender *kalender = m_kalender ? m_kalender : &SportKalender::instance();
    // Named: temporaries of an awaited expression do not survive the suspension intact with every compiler.
    QCoro::Task<> umzug = kalender->umziehen();
    co_await std::move(umzug);
    QCoro::Task<QList<LiveStand>> stand = kalender->live();
    const QList<LiveStand> staende = co_await std::move(stand);
    // The ticker may be destroyed during either wait; no member is touched between the first wait
    // and this check.
    if (!self)
        co_return;
    // Settled before any text goes out, because a refused text ends the round early.
    if (laeuftPassendes(staende))
        m_pauseBisMs.reset();
    else
        m_pauseBisMs = m_clock->nowMs() + kPauseMs;

    for (const LiveStand &s : staende) {
        if (!s.sportart || !passt(sportartName(*s.sportart), s.liga, s.heim, s.gast))
            continue;
        const QString schluessel = s.heim + u'|' + s.gast;
        const QString zustand = tickerTore(s) + u'|' + s.stand;
        const auto bisher = m_gemeldet.constFind(schluessel);
        if (bisher != m_gemeldet.cend() && *bisher == zustand)
            continue;
        const std::optional<QString> vorher =
            bisher != m_gemeldet.cend() ? std::optional<QString>(*bisher) : std::nullopt;
        const std::optional<QString> meldungsText = text(s, vorher);
        // Remembered before the hand-over: a text the marquee could not show is not offered again.
        m_gemeldet.insert(schluessel, zustand);
        if (!meldungsText)
            continue;
        // Asked again because the callback may have changed during the wait. On refusal the
        // remaining matches stay unrecorded, so the next round that polls can still offer them.
        if (!m_ausgabe || !m_ausgabe(*meldungsText))
            co_return;
    }
}

std::optional<QString> SportTicker::text(const LiveStand &stand, const std::optional<QString> &vorher)
{
    const QString statusTeil = stand.stand.isEmpty() ? QString() : QStringLiteral("  ") + stand.stand;
    const QString paarung = stand.heim + QStringLiteral(" - ") + stand.gast;
    if (!vorher) {
        if (!stand.laeuft())
            return std::nullopt;
        return paarung + QStringLiteral("  ") + tickerTore(stand) + statusTeil + QStringLiteral("  ·  ") + stand.liga;
    }
    // From "1:0|x" this takes "1:0", so a change of status alone gives no text.
    const QString alterStand = vorher->section(u'|', 0, 0);
    // With goals switched off the round still records the new score, so switching them on later
    // does not report old goals.
    if (alterStand != tickerTore(stand) && ProfileManager::instance().sportTickerTore())
        return AppTexte::texte().sportTickerTor() + QStringLiteral("  ") + paarung + QStringLiteral("  ") +
               tickerTore(stand) + statusTeil;
    return std::nullopt;
}

} // namespace tolvek
