/*
 * Keeps the list of server addresses with a parallel list of modes and an index to the current
 * one. Failure reports for the current address open a run, timed from its first failure; a later
 * report may move the index once the run is long enough, and an answer from that address ends the
 * run. Stream addresses are split into server and rest by serverIn, so the rest can be put behind
 * another server.
 */
#include "core/xtream/adress_wahl.h"

#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"

namespace tolvek {

namespace {

constexpr qint64 kWechselNachUs = AdressWahl::kWechselNachMs * 1'000;

QString ohneSchraegstriche(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

AdressModus adressModusVon(const QString &stored)
{
    if (stored == QLatin1String("aus"))
        return AdressModus::aus;
    if (stored == QLatin1String("an"))
        return AdressModus::an;
    return AdressModus::automatisch;
}

QString adressModusName(AdressModus modus)
{
    switch (modus) {
    case AdressModus::aus:
        return QStringLiteral("aus");
    case AdressModus::an:
        return QStringLiteral("an");
    case AdressModus::automatisch:
        break;
    }
    return QStringLiteral("auto");
}

AdressWahl &AdressWahl::instance()
{
    static AdressWahl wahl;
    return wahl;
}

Clock &AdressWahl::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

AdressModus AdressWahl::modusAn(qsizetype i) const
{
    // Positions without a stored mode take part in the failover.
    return i < m_modi.size() ? m_modi[i] : AdressModus::automatisch;
}

QString AdressWahl::aktuell() const
{
    if (m_adressen.isEmpty())
        return {};
    const qsizetype n = m_adressen.size();
    // The double modulo maps any index, even a negative one, into 0..n-1; with n = 3, -1 gives 2.
    return m_adressen[((m_index % n) + n) % n];
}

bool AdressWahl::hatErsatz() const
{
    if (m_adressen.size() < 2)
        return false;
    int automatisch = 0;
    for (qsizetype i = 0; i < m_adressen.size(); ++i) {
        const AdressModus m = modusAn(i);
        // A single forced address rules out every switch, whatever the other modes are.
        if (m == AdressModus::an)
            return false;
        automatisch += m == AdressModus::automatisch;
    }
    // Two are needed, so that at least one automatic address remains besides the current one.
    return automatisch >= 2;
}

// Blank entries are dropped, but modes are looked up by the original position, so they stay with
// their address: "a/", "", "b" with aus, automatisch, an gives a as aus and b as an.
void AdressWahl::uebernehmen(const QStringList &adressen, const QList<AdressModus> &modi)
{
    const QString vorher = aktuell();
    m_adressen.clear();
    m_modi.clear();
    for (qsizetype i = 0; i < adressen.size(); ++i) {
        const QString adresse = ohneSchraegstriche(adressen[i].trimmed());
        if (adresse.isEmpty())
            continue;
        m_adressen << adresse;
        m_modi << (i < modi.size() ? modi[i] : AdressModus::automatisch);
    }
    const qsizetype bleibt = m_adressen.indexOf(vorher);
    if (!vorher.isEmpty() && bleibt >= 0 && modusAn(bleibt) != AdressModus::aus) {
        m_index = bleibt;
    } else {
        // The old address is gone or switched off: a forced one comes first, then the first that
        // is not off, else position 0.
        m_index = m_modi.indexOf(AdressModus::an);
        if (m_index < 0) {
            m_index = 0;
            for (qsizetype i = 0; i < m_adressen.size(); ++i) {
                if (modusAn(i) != AdressModus::aus) {
                    m_index = i;
                    break;
                }
            }
        }
    }
    // Failures counted under the old configuration must not trigger a switch under the new one,
    // even when the address stays.
    laufBeenden();
}

void AdressWahl::laufBeenden()
{
    m_ersterFehlerUs.reset();
    m_fehlerzahl = 0;
}

std::optional<QString> AdressWahl::gescheitertMit(const QString &adresse)
{
    const QString alt = aktuell();
    const qsizetype n = m_adressen.size();
    // Late reports about an address that is no longer current are ignored, so they cannot push the
    // selection onward.
    if (alt.isEmpty() || adresse != alt || !hatErsatz())
        return std::nullopt;
    const qsizetype position = ((m_index % n) + n) % n;
    if (modusAn(position) == AdressModus::an)
        return std::nullopt;

    const qint64 jetzt = clock().nowMicros();
    // Only the first failure sets the start, so the first report never switches. Failures at 0 s,
    // 10 s and 20 s switch on the third, with a count of 3.
    if (!m_ersterFehlerUs)
        m_ersterFehlerUs = jetzt;
    ++m_fehlerzahl;
    const qint64 dauer = jetzt - *m_ersterFehlerUs;
    if (dauer < kWechselNachUs)
        return std::nullopt;

    // Searches onward from the current position, wrapping at the end and leaving the current one
    // out: with n = 3 and position 2 it tries 0, then 1.
    for (qsizetype schritt = 1; schritt < n; ++schritt) {
        const qsizetype kandidat = (position + schritt) % n;
        if (modusAn(kandidat) != AdressModus::automatisch)
            continue;
        m_index = kandidat;
        const QString neu = aktuell();
        CrashLog::note(QStringLiteral("ADRESSE gewechselt nach %1s Ausfall (%2 Fehlschlaege): %3 \u2192 %4")
                           .arg(dauer / 1'000'000)
                           .arg(m_fehlerzahl)
                           .arg(adresse, neu));
        // The new address starts with a clean run and gets its own full waiting time.
        laufBeenden();
        return neu;
    }
    return std::nullopt;
}

void AdressWahl::hatGeantwortet(const QString &adresse)
{
    if (laufOffen() && adresse == aktuell())
        laufBeenden();
}

// Finds the longest configured address that begins the text, so that an address with a path wins
// over its bare host.
QString AdressWahl::serverIn(const QString &text) const
{
    QString best;
    for (const QString &adresse : m_adressen) {
        if (adresse.size() <= best.size() || !text.startsWith(adresse))
            continue;
        // The match must end at a slash or at the end of the text; "h:80" does not match
        // "h:8080/x".
        if (text.size() == adresse.size() || text.at(adresse.size()) == QLatin1Char('/'))
            best = adresse;
    }
    return best;
}

QString AdressWahl::aufAktuell(const QString &text) const
{
    const QString server = serverIn(text);
    const QString jetzt = aktuell();
    if (server.isEmpty() || jetzt.isEmpty() || server == jetzt)
        return text;
    return jetzt + text.mid(server.size());
}

std::optional<QString> AdressWahl::ersatzFuerStrom(const QString &stromAdresse)
{
    const QString server = serverIn(stromAdresse);
    if (server.isEmpty())
        return std::nullopt;
    const QString rest = stromAdresse.mid(server.size());
    // Only a stream on the current server counts as a failure; one on an older server is just
    // moved to the current address.
    if (server == aktuell()) {
        const std::optional<QString> neu = gescheitertMit(server);
        // The list may hold the same address twice, and a switch between such twins offers no
        // other server.
        if (neu && *neu != server)
            return *neu + rest;
        return std::nullopt;
    }
    const QString jetzt = aktuell();
    if (jetzt.isEmpty())
        return std::nullopt;
    return jetzt + rest;
}

void AdressWahl::stromLaeuft(const QString &stromAdresse)
{
    if (!laufOffen())
        return;
    const QString server = serverIn(stromAdresse);
    if (!server.isEmpty())
        hatGeantwortet(server);
}

QList<AdressModus> AdressWahl::modiNachWahl(QList<AdressModus> modi, int position, AdressModus modus)
{
    // Fills the list up to the chosen position, so that the loop reaches it.
    while (modi.size() <= position)
        modi << AdressModus::automatisch;
    for (qsizetype i = 0; i < modi.size(); ++i) {
        switch (modus) {
        case AdressModus::an:
            // Forcing one turns the others off, which makes uebernehmen leave any of them:
            // automatisch, automatisch with position 1 forced becomes aus, an.
            modi[i] = i == position ? AdressModus::an : AdressModus::aus;
            break;
        case AdressModus::automatisch:
            modi[i] = AdressModus::automatisch;
            break;
        case AdressModus::aus:
            if (i == position)
                modi[i] = AdressModus::aus;
            break;
        }
    }
    return modi;
}

} // namespace tolvek
