/*
 * Keeps a failure count, the end of a pause and its reason for each track. melde picks the track,
 * counts the failure and, at a refusal or the tenth failure, calls ausloesen, which sets the pause
 * and starts a save. pausiertAuf is where a passed pause is noticed and cleared. init loads the
 * file, whose pauses go through lesen and uebernehmen into the tracks; until that is done
 * pausiertAuf knows only pauses set since the start, which is why pausiertPruefen waits for it.
 */
#include "core/metadata/anbieter_bremse.h"

#include "core/diagnostics/crash_log.h"
#include "core/metadata/tmdb_config.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/json_values.h"
#include "core/utils/mask.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Gives the order of writing and reading; a track left out here would be neither saved nor
// restored.
constexpr std::array kSpuren = {BremsSpur::anbieter, BremsSpur::tmdb};

// The failure's text as a reason may hold it: masked first, so that no cut leaves half a secret behind, then cut.
QString kurz(const QString &text)
{
    const QString maskiert = maskiereZugangsdaten(text);
    if (maskiert.size() <= AnbieterBremse::kKurzLaenge)
        return maskiert;
    return maskiert.left(AnbieterBremse::kKurzLaenge) + QStringLiteral("…");
}

bool stopptSofort(int status)
{
    return status == 403 || status == 429 || status == 503;
}

QString hostVon(const QString &adresse)
{
    return QUrl(adresse).host().toLower();
}

} // namespace

QString bremsSpurSchluessel(BremsSpur spur)
{
    return spur == BremsSpur::tmdb ? QStringLiteral("tmdb") : QStringLiteral("anbieter");
}

qint64 bremsSpurPauseMs(BremsSpur spur)
{
    return spur == BremsSpur::tmdb ? 30 * 60'000 : 6 * 3'600'000;
}

AnbieterBremse::AnbieterBremse(Clock *clock)
    : m_clock(clock ? clock : &Clock::system()),
      m_datei(
          kDateiName,
          [this](const QString &text) -> std::function<void()> {
              // Parsing touches no member; only the function returned below changes the tracks.
              // Text that is no JSON object gives an empty function.
              std::optional<QList<Gespeichert>> gespeichert = lesen(text);
              if (!gespeichert)
                  return {};
              return [this, gespeichert = std::move(*gespeichert)] { uebernehmen(gespeichert); };
          },
          [this] {
              Json spuren = Json::object();
              for (const BremsSpur s : kSpuren) {
                  // Only tracks with a pause set are written; failure counts are not, so they
                  // start at 0 after a restart.
                  const std::optional<QDateTime> &bis = spur(s).bis.value();
                  if (!bis)
                      continue;
                  const std::optional<QString> &grund = spur(s).grund;
                  spuren[bremsSpurSchluessel(s).toStdString()] = {
                      {"bis", bis->toMSecsSinceEpoch()},
                      {"grund", grund ? Json(grund->toStdString()) : Json(nullptr)}};
              }
              // The returned function owns its copy of the values, so a later change to the tracks
              // does not reach this text.
              return [json = Json{{"spuren", std::move(spuren)}}] { return QString::fromStdString(json.dump()); };
          })
{}

AnbieterBremse &AnbieterBremse::instance()
{
    static AnbieterBremse bremse;
    return bremse;
}

QCoro::Task<> AnbieterBremse::init()
{
    // Must be asked before load starts the reading, so that the first caller logs a damaged file
    // and later ones do not.
    const bool zuerst = !m_datei.loadStarted();
    co_await m_datei.load();
    if (zuerst && m_datei.damaged())
        CrashLog::note(QStringLiteral("BREMSE: %1 unlesbar — keine Pause uebernommen").arg(kDateiName));
}

QCoro::Task<bool> AnbieterBremse::pausiertPruefen(BremsSpur spur)
{
    co_await init();
    co_return pausiertAuf(spur);
}

bool AnbieterBremse::pausiertAuf(BremsSpur s)
{
    Spur &sp = spur(s);
    if (!sp.bis.value())
        return false;
    if (sp.bis.value()->toMSecsSinceEpoch() > m_clock->nowMs())
        return true;
    // The reason goes before bis, so that whoever reacts to bis turning to none no longer finds
    // it.
    sp.grund.reset();
    sp.bis.set(std::nullopt);
    return false;
}

Observable<std::optional<QDateTime>> &AnbieterBremse::gesperrtBisAuf(BremsSpur s)
{
    return spur(s).bis;
}

std::optional<QString> AnbieterBremse::grund() const
{
    return spur(BremsSpur::anbieter).grund;
}

std::optional<QString> AnbieterBremse::letzterGrund() const
{
    return m_zuletzt ? spur(*m_zuletzt).grund : std::nullopt;
}

bool AnbieterBremse::melde(const ReportedFailure &fehler, BremsSpur standard)
{
    const BremsSpur s = spurVon(fehler).value_or(standard);
    if (pausiertAuf(s))
        return true;
    Spur &sp = spur(s);
    ++sp.fehlschlaege;
    // One refusal is enough, but only with a host given: a 429 without one is counted like any
    // other failure.
    if (fehler.host && stopptSofort(fehler.status)) {
        const QString host = fehler.host->isEmpty() ? QStringLiteral("unbekannt") : *fehler.host;
        ausloesen(s, QStringLiteral("HTTP %1 von %2").arg(QString::number(fehler.status), host));
        return true;
    }
    if (sp.fehlschlaege < kFehlschlaegeBisPause)
        return false;
    // The two-argument arg fills both places at once, so a "%1" inside the failure's text stays as
    // it is.
    ausloesen(s, QStringLiteral("%1 Fehlschlaege in Folge (%2)").arg(QString::number(sp.fehlschlaege), kurz(fehler.text)));
    return true;
}

void AnbieterBremse::erfolg()
{
    // Clears the count alone; a pause already running still lasts to its end.
    spur(BremsSpur::tmdb).fehlschlaege = 0;
}

std::optional<BremsSpur> AnbieterBremse::spurVon(const ReportedFailure &fehler)
{
    // An empty host stops here, so it cannot match a configured address that has no host.
    if (!fehler.host || fehler.host->isEmpty())
        return std::nullopt;
    const QString host = fehler.host->toLower();
    const TmdbConfig &tmdb = TmdbConfig::current();
    if (host == hostVon(tmdb.apiBase) || host == hostVon(tmdb.bildServer))
        return BremsSpur::tmdb;
    return BremsSpur::anbieter;
}

void AnbieterBremse::ausloesen(BremsSpur s, const QString &grund)
{
    Spur &sp = spur(s);
    sp.fehlschlaege = 0;
    sp.grund = maskiereZugangsdaten(grund);
    m_zuletzt = s;
    const qint64 bisMicros = m_clock->nowMicros() + bremsSpurPauseMs(s) * 1000;
    // Set only once the reason and m_zuletzt fit the new pause. For tmdb the end lies 1,800,000 ms
    // after now, added above as 1,800,000,000 microseconds.
    sp.bis.set(QDateTime::fromMSecsSinceEpoch(bisMicros / 1000));
    CrashLog::note(QStringLiteral("BREMSE %1: %2 — pausiert bis %3")
                       .arg(bremsSpurSchluessel(s).toUpper(), *sp.grund, isoLocalTime(bisMicros)));
    // Not awaited: melde can answer at once, and the pause already holds in memory.
    startDetached(m_datei.save());
}

std::optional<QList<AnbieterBremse::Gespeichert>> AnbieterBremse::lesen(const QString &text)
{
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    QList<Gespeichert> gespeichert;
    const auto eintrag = [&](BremsSpur s, const Json &objekt) {
        const auto bis = objekt.find("bis");
        const std::optional<qint64> bisMs = bis == objekt.end() ? std::nullopt : jsonInteger(*bis);
        if (!bisMs)
            return;
        // A reason of another type is dropped but the pause is kept; without a usable bis the
        // track is skipped.
        const auto grund = objekt.find("grund");
        gespeichert.append({s, *bisMs,
                            grund != objekt.end() && grund->is_string()
                                ? std::optional<QString>(QString::fromStdString(grund->get<std::string>()))
                                : std::nullopt});
    };
    const auto spuren = json.find("spuren");
    if (spuren != json.end() && spuren->is_object()) {
        for (const BremsSpur s : kSpuren) {
            const auto objekt = spuren->find(bremsSpurSchluessel(s).toStdString());
            if (objekt != spuren->end() && objekt->is_object())
                eintrag(s, *objekt);
        }
    } else {
        // The older form held the provider's pause at the top level.
        eintrag(BremsSpur::anbieter, json);
    }
    return gespeichert;
}

void AnbieterBremse::uebernehmen(const QList<Gespeichert> &gespeichert)
{
    for (const Gespeichert &g : gespeichert) {
        Spur &sp = spur(g.spur);
        // A pause set while the file was read may already end later than the stored one.
        if (g.bisMs <= m_clock->nowMs() || (sp.bis.value() && sp.bis.value()->toMSecsSinceEpoch() >= g.bisMs))
            continue;
        sp.grund = g.grund ? std::optional<QString>(maskiereZugangsdaten(*g.grund)) : std::nullopt;
        // When both stored pauses are taken over, tmdb comes second and so is the one letzterGrund
        // names.
        m_zuletzt = g.spur;
        sp.bis.set(QDateTime::fromMSecsSinceEpoch(g.bisMs));
    }
}

} // namespace tolvek
