#include "core/support/remote_service.h"

#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_http.h"
#include "core/support/support_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/geraete_kennung.h"
#include "core/utils/json_values.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "core/utils/server_url.h"
#include "core/xtream/gesamtlisten.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

using Json = nlohmann::ordered_json;

namespace {

const QString kRemote = QStringLiteral("/remote.php");

/// One command of a poll: its id, and the opened command or none when it is not sealed, does not open, is not
/// a JSON object or has a field of the wrong type.
struct FernBefehl
{
    qint64 id = 0;
    std::optional<FernAnweisung> anweisung;
};

struct PollInhalt
{
    bool aktiv = false;
    QList<FernBefehl> befehle;
};

/// A text field: missing or null is none; a value that is not a text makes the whole command unusable.
bool textFeld(const Json &objekt, const char *name, std::optional<QString> &ziel)
{
    const auto feld = objekt.find(name);
    if (feld == objekt.end() || feld->is_null())
        return true;
    if (!feld->is_string())
        return false;
    ziel = QString::fromStdString(feld->get<std::string>());
    return true;
}

std::optional<FernAnweisung> befehlOeffnen(const Json &befehl, const ChatOeffner &oeffner)
{
    const auto e2e = befehl.find("e2e");
    if (e2e == befehl.end() || !e2e->is_boolean() || !e2e->get<bool>())
        return std::nullopt;
    const std::optional<QString> text = oeffner.text(jsonText(befehl, "packung"), jsonText(befehl, "body"));
    if (!text)
        return std::nullopt;
    const std::optional<Json> geoeffnet = supportObjekt(text->toUtf8());
    if (!geoeffnet)
        return std::nullopt;
    const Json &inhalt = *geoeffnet;
    std::optional<QString> cmd;
    FernAnweisung anweisung;
    if (!textFeld(inhalt, "cmd", cmd) || !textFeld(inhalt, "user", anweisung.user) ||
        !textFeld(inhalt, "pass", anweisung.pass) || !textFeld(inhalt, "host", anweisung.host))
        return std::nullopt;
    anweisung.cmd = cmd.value_or(QString());
    return anweisung;
}

// Runs on a worker: the answer is outside data, and opening every command takes its time.
PollInhalt pollLesen(const QByteArray &body, const ChatOeffner &oeffner)
{
    const Json antwort = supportObjekt(body).value_or(Json::object());
    PollInhalt inhalt;
    inhalt.aktiv = jsonIsTrue(antwort, "active");
    const auto liste = antwort.find("commands");
    if (liste == antwort.end() || !liste->is_array())
        return inhalt;
    for (const Json &befehl : *liste) {
        if (inhalt.befehle.size() >= RemoteService::kBefehleProPoll)
            break;
        if (!befehl.is_object())
            continue;
        // Without an id a command cannot be acknowledged: the server would hand it out again and again.
        const auto feld = befehl.find("id");
        const std::optional<qint64> id = feld != befehl.end() ? jsonTruncated(*feld) : std::nullopt;
        if (!id)
            continue;
        inhalt.befehle.append({*id, befehlOeffnen(befehl, oeffner)});
    }
    return inhalt;
}

/// Commands that send the user name and password to a server or replace them: they wait for the user's word.
bool brauchtFreigabe(const QString &cmd)
{
    return cmd == QLatin1String("set_domain") || cmd == QLatin1String("set_credentials");
}

/// The server such a command sends the access data to: the one it names, else the current one; none when the
/// named one is no valid server address (the command is then refused).
std::optional<QString> zielServer(const FernAnweisung &anweisung, const QString &aktuell)
{
    const bool domain = anweisung.cmd == QLatin1String("set_domain");
    const QString host = domain ? anweisung.host.value_or(QString()).trimmed() : anweisung.host.value_or(aktuell);
    if (host.isEmpty() || !istServerUrlGueltig(host))
        return std::nullopt;
    return host;
}

} // namespace

RemoteService::RemoteService()
    : RemoteService(herstellerServer(), AppSettings::instance(), Clock::system(), Scheduler::system())
{}

RemoteService::RemoteService(QString server, AppSettings &settings, const Clock &clock, Scheduler &scheduler,
                             std::chrono::milliseconds timeout)
    : m_dio(tolvekDio(timeout, timeout)), m_settings(settings), m_clock(clock), m_scheduler(scheduler)
{
    m_dio.setBaseUrl(server);
}

RemoteService::~RemoteService() = default;

void RemoteService::startCodeRotation()
{
    // Remote help opens again: a cancellation still being sent could end the new session.
    m_abbruchSerie = 0;
    m_codeSerie = ++m_serien;
    startDetached(codeHolen(m_codeSerie));
    codeTakt(m_codeSerie);
    m_fensterEnde = m_clock.monotonicMs() + kFensterMs;
    if (m_pollSerie == 0) {
        m_pollSerie = ++m_serien;
        pollTakt(m_pollSerie);
    }
}

void RemoteService::stopCodeRotation()
{
    m_codeSerie = 0;
    code.set(std::nullopt);
}

void RemoteService::cancelSession()
{
    // This side ends here, whatever the server answers or keeps sending.
    ++m_sitzung;
    m_pollSerie = 0;
    m_fensterEnde.reset();
    m_pollLaeuft = false;
    setActive(false);
    m_abbruchSerie = ++m_serien;
    startDetached(abbrechen(m_abbruchSerie, 0));
}

void RemoteService::freigeben(bool erlaubt)
{
    if (!m_wartet)
        return;
    const auto [id, anweisung] = *std::exchange(m_wartet, std::nullopt);
    freigabe.set(std::nullopt);
    if (erlaubt)
        m_erlaubt.insert(anweisung.host.value_or(QString()));
    startDetached(freigegeben(id, anweisung, erlaubt));
}

void RemoteService::setActive(bool aktiv)
{
    if (!aktiv)
        sitzungVorbei();
    active.set(aktiv);
}

void RemoteService::sitzungVorbei()
{
    m_erlaubt.clear();
    m_wartet.reset();
    freigabe.set(std::nullopt);
}

void RemoteService::codeTakt(quint64 serie)
{
    m_scheduler.nachMs(kCodeAbstandMs, this, [this, serie] {
        if (serie != m_codeSerie)
            return;
        startDetached(codeHolen(serie));
        codeTakt(serie);
    });
}

void RemoteService::pollTakt(quint64 serie)
{
    m_scheduler.nachMs(kPollAbstandMs, this, [this, serie] {
        if (serie != m_pollSerie)
            return;
        if (!m_fensterEnde || m_clock.monotonicMs() >= *m_fensterEnde) {
            m_pollSerie = 0;
            m_fensterEnde.reset();
            setActive(false);
            return;
        }
        // A slow answer is still being worked through: a second poll would run its commands again.
        if (!m_pollLaeuft)
            startDetached(poll());
        pollTakt(serie);
    });
}

// `key` and `device` lead every body: the key of the access at the time of sending, the installation's identifier.
QCoro::Task<HttpAntwort> RemoteService::post(QString action, Json felder, qint64 hoechstens)
{
    QPointer<RemoteService> self(this);
    QCoro::Task<QString> kennung = GeraeteKennung::instance().lesen();
    const QString device = co_await std::move(kennung);
    if (!self) {
        HttpAntwort beendet;
        beendet.fehler = HttpFehler{HttpFehlerArt::abgebrochen, QStringLiteral("Fernhilfe beendet"), 0};
        co_return beendet;
    }
    Json body = {{"key", accountKey().toStdString()}, {"device", device.toStdString()}};
    for (auto feld = felder.begin(); feld != felder.end(); ++feld)
        body[feld.key()] = feld.value();
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(supportPost(kRemote, action, body, hoechstens));
    co_return co_await std::move(gesendet);
}

QCoro::Task<> RemoteService::codeHolen(quint64 serie)
{
    QPointer<RemoteService> self(this);
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("code"), Json::object(), kAntwortHoechstens);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!self || serie != m_codeSerie || !antwort.ok())
        co_return;
    const Json objekt = supportObjekt(antwort.body).value_or(Json::object());
    const auto neu = objekt.find("code");
    if (neu == objekt.end() || !neu->is_string())
        co_return;
    const QString text = QString::fromStdString(neu->get<std::string>());
    if (text.size() == 6)
        code.set(text);
}

QCoro::Task<> RemoteService::poll()
{
    m_pollLaeuft = true;
    const quint64 sitzung = m_sitzung;
    QPointer<RemoteService> self(this);
    // After "End" a poll of the ended session runs nothing and leaves the flag to the next one.
    const auto beendet = [&] { return !self || sitzung != m_sitzung; };
    // Opening needs the own key; before the first sealing of this process it may not be loaded yet.
    QCoro::Task<std::optional<QString>> schluessel = ChatCrypto::instance().oeffentlicher();
    co_await std::move(schluessel);
    if (beendet())
        co_return;
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("poll"), Json::object(), kPollHoechstens);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (beendet())
        co_return;
    if (!antwort.ok()) {
        m_pollLaeuft = false;
        co_return;
    }
    const ChatOeffner oeffner = ChatCrypto::instance().oeffner().value_or(ChatOeffner());
    auto gelesen = QtConcurrent::run(pollLesen, antwort.body, oeffner);
    const PollInhalt inhalt = co_await gelesen;
    if (beendet())
        co_return;
    setActive(inhalt.aktiv);
    for (const FernBefehl &befehl : inhalt.befehle) {
        bool ok = false;
        bool wartet = false;
        // Without an active session nobody on the support side stands behind a command.
        if (inhalt.aktiv && befehl.anweisung) {
            FernAnweisung anweisung = *befehl.anweisung;
            bool sofort = true;
            if (brauchtFreigabe(anweisung.cmd)) {
                const std::optional<QString> ziel = zielServer(anweisung, m_settings.xtreamHost);
                sofort = ziel && m_erlaubt.contains(*ziel);
                if (ziel && !sofort) {
                    // Handed out again while the user decides: acknowledged as pending already.
                    if (m_wartet && m_wartet->first == befehl.id)
                        continue;
                    // One question at a time; support may send it again.
                    if (!m_wartet) {
                        anweisung.host = *ziel;
                        m_wartet = std::pair{befehl.id, anweisung};
                        freigabe.set(FernFreigabe{befehl.id, anweisung.cmd, *ziel});
                        wartet = true;
                        CrashLog::note(maskiereZugangsdaten(
                            QStringLiteral("FERNHILFE %1 wartet auf Freigabe (%2)").arg(anweisung.cmd).arg(befehl.id)));
                    }
                }
                if (ziel)
                    anweisung.host = *ziel;
            }
            if (sofort) {
                QCoro::Task<bool> ausgefuehrt = ausfuehren(anweisung);
                ok = co_await std::move(ausgefuehrt);
                if (beendet())
                    co_return;
                if (ok)
                    CrashLog::note(maskiereZugangsdaten(
                        QStringLiteral("FERNHILFE %1 ausgefuehrt (%2)").arg(anweisung.cmd).arg(befehl.id)));
            }
        }
        // Not done: a command waiting for the user is acknowledged as failed, marked pending.
        Json quittung = {{"id", befehl.id}, {"ok", ok}};
        if (wartet)
            quittung["pending"] = true;
        QCoro::Task<HttpAntwort> quittiert = post(QStringLiteral("ack"), std::move(quittung), kAntwortHoechstens);
        const HttpAntwort bestaetigt = co_await std::move(quittiert);
        if (beendet())
            co_return;
        // The remaining commands wait for the next poll.
        if (!bestaetigt.ok())
            break;
    }
    m_pollLaeuft = false;
}

QCoro::Task<> RemoteService::freigegeben(qint64 id, FernAnweisung anweisung, bool erlaubt)
{
    QPointer<RemoteService> self(this);
    const quint64 sitzung = m_sitzung;
    bool ok = false;
    if (erlaubt) {
        QCoro::Task<bool> ausgefuehrt = ausfuehren(anweisung);
        ok = co_await std::move(ausgefuehrt);
        if (!self)
            co_return;
    }
    CrashLog::note(maskiereZugangsdaten(QStringLiteral("FERNHILFE %1 %2 (%3)")
                                            .arg(anweisung.cmd, !erlaubt ? QStringLiteral("abgelehnt")
                                                                : ok     ? QStringLiteral("ausgefuehrt")
                                                                         : QStringLiteral("fehlgeschlagen"))
                                            .arg(id)));
    if (sitzung != m_sitzung)
        co_return;
    QCoro::Task<HttpAntwort> quittiert = post(QStringLiteral("ack"), Json{{"id", id}, {"ok", ok}}, kAntwortHoechstens);
    co_await std::move(quittiert);
}

QCoro::Task<bool> RemoteService::ausfuehren(FernAnweisung anweisung)
{
    AccessOptions optionen;
    optionen.hidden = m_settings.lineVerborgen();
    const QString user = m_settings.xtreamUsername.text();
    const QString pass = m_settings.xtreamPassword.text();
    if (anweisung.cmd == QLatin1String("set_credentials")) {
        if (anweisung.host && !istServerUrlGueltig(*anweisung.host))
            co_return false;
        QCoro::Task<bool> gespeichert =
            m_settings.saveAccess(anweisung.host.value_or(m_settings.xtreamHost), anweisung.pass.value_or(pass),
                                  anweisung.user.value_or(user), optionen);
        co_return co_await std::move(gespeichert);
    }
    if (anweisung.cmd == QLatin1String("set_domain")) {
        const QString host = anweisung.host.value_or(QString()).trimmed();
        if (host.isEmpty() || !istServerUrlGueltig(host))
            co_return false;
        QCoro::Task<bool> gespeichert = m_settings.saveAccess(host, pass, user, optionen);
        co_return co_await std::move(gespeichert);
    }
    if (anweisung.cmd == QLatin1String("clear_cache")) {
        BildCache::instance().clearLiveImages();
        gesamtlistenVergessen();
        co_return true;
    }
    if (anweisung.cmd == QLatin1String("reload_lists")) {
        gesamtlistenVergessen();
        m_settings.revision.set(m_settings.revision.value() + 1);
        co_return true;
    }
    co_return false;
}

QCoro::Task<> RemoteService::abbrechen(quint64 serie, int versuch)
{
    QPointer<RemoteService> self(this);
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("cancel"), Json::object(), kAntwortHoechstens);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!self || serie != m_abbruchSerie)
        co_return;
    if (antwort.ok()) {
        m_abbruchSerie = 0;
        if (versuch > 0)
            CrashLog::note(QStringLiteral("FERNHILFE Ende beim Server angekommen"));
        co_return;
    }
    if (versuch == 0 && m_meldung)
        m_meldung(AppTexte::texte().fernEndeNachreichen());
    if (versuch >= int(std::size(kAbbruchWiederholMs))) {
        CrashLog::note(QStringLiteral("FERNHILFE Ende beim Server nicht angekommen"));
        m_abbruchSerie = 0;
        co_return;
    }
    m_scheduler.nachMs(kAbbruchWiederholMs[versuch], this, [this, serie, versuch] {
        if (serie == m_abbruchSerie)
            startDetached(abbrechen(serie, versuch + 1));
    });
}

QString RemoteService::accountKey() const
{
    return SupportService::keyFuerListe(m_settings.xtreamHost, m_settings.xtreamPassword.text(),
                                        m_settings.xtreamUsername.text());
}

} // namespace tolvek
