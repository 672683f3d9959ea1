#include "core/support/remote_service.h"

#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/geraete_kennung.h"
#include "core/utils/json_nesting.h"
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

/// An opened command: what support asked for, its fields checked for their types.
struct FernAnweisung
{
    QString cmd;
    std::optional<QString> user;
    std::optional<QString> pass;
    std::optional<QString> host;
};

namespace {

const QString kRemote = QStringLiteral("/remote.php");
/// Deeper than any answer of the server or any command nests.
constexpr int kBefehlTiefe = 8;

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

Json objektAus(const QByteArray &body)
{
    if (!jsonNestingWithin(std::string_view(body.constData(), size_t(body.size())), kBefehlTiefe))
        return Json::object();
    Json objekt = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return objekt.is_object() ? objekt : Json::object();
}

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
    const QByteArray utf8 = text->toUtf8();
    if (!jsonNestingWithin(std::string_view(utf8.constData(), size_t(utf8.size())), kBefehlTiefe))
        return std::nullopt;
    const Json inhalt = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (!inhalt.is_object())
        return std::nullopt;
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
    const Json antwort = objektAus(body);
    PollInhalt inhalt;
    inhalt.aktiv = jsonIsTrue(antwort, "active");
    const auto liste = antwort.find("commands");
    if (liste == antwort.end() || !liste->is_array())
        return inhalt;
    for (const Json &befehl : *liste) {
        if (!befehl.is_object())
            continue;
        const auto id = befehl.find("id");
        inhalt.befehle.append(
            {id != befehl.end() ? jsonTruncated(*id).value_or(0) : 0, befehlOeffnen(befehl, oeffner)});
    }
    return inhalt;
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
    active.set(false);
    startDetached(abbrechen());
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
            active.set(false);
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
    QCoro::Task<QString> kennung = GeraeteKennung::instance().lesen(m_clock);
    const QString device = co_await std::move(kennung);
    if (!self) {
        HttpAntwort beendet;
        beendet.fehler = HttpFehler{HttpFehlerArt::abgebrochen, QStringLiteral("Fernhilfe beendet"), 0};
        co_return beendet;
    }
    Json body = {{"key", accountKey().toStdString()}, {"device", device.toStdString()}};
    for (auto feld = felder.begin(); feld != felder.end(); ++feld)
        body[feld.key()] = feld.value();
    HttpRequest request;
    request.path = kRemote;
    request.method = "POST";
    request.maxBodyBytes = hoechstens;
    request.query.addQueryItem(QStringLiteral("do"), action);
    request.body = QByteArray::fromStdString(body.dump());
    QCoro::Task<HttpAntwort> gesendet = m_dio.senden(std::move(request));
    co_return co_await std::move(gesendet);
}

QCoro::Task<> RemoteService::codeHolen(quint64 serie)
{
    QPointer<RemoteService> self(this);
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("code"), Json::object(), kAntwortHoechstens);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!self || serie != m_codeSerie || !antwort.ok())
        co_return;
    const Json objekt = objektAus(antwort.body);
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
    QPointer<RemoteService> self(this);
    // Opening needs the own key; before the first sealing of this process it may not be loaded yet.
    QCoro::Task<std::optional<QString>> schluessel = ChatCrypto::instance().oeffentlicher();
    co_await std::move(schluessel);
    if (!self)
        co_return;
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("poll"), Json::object(), kPollHoechstens);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!self)
        co_return;
    if (!antwort.ok()) {
        m_pollLaeuft = false;
        co_return;
    }
    const ChatOeffner oeffner = ChatCrypto::instance().oeffner().value_or(ChatOeffner());
    auto gelesen = QtConcurrent::run(pollLesen, antwort.body, oeffner);
    const PollInhalt inhalt = co_await gelesen;
    if (!self)
        co_return;
    active.set(inhalt.aktiv);
    for (const FernBefehl &befehl : inhalt.befehle) {
        bool ok = false;
        // Without an active session nobody on the support side stands behind a command.
        if (inhalt.aktiv && befehl.anweisung) {
            QCoro::Task<bool> ausgefuehrt = ausfuehren(*befehl.anweisung);
            ok = co_await std::move(ausgefuehrt);
            if (!self)
                co_return;
            if (ok)
                CrashLog::note(maskiereZugangsdaten(
                    QStringLiteral("FERNHILFE %1 ausgefuehrt (%2)").arg(befehl.anweisung->cmd).arg(befehl.id)));
        }
        Json quittung = {{"id", befehl.id}, {"ok", ok}};
        QCoro::Task<HttpAntwort> quittiert = post(QStringLiteral("ack"), std::move(quittung), kAntwortHoechstens);
        const HttpAntwort bestaetigt = co_await std::move(quittiert);
        if (!self)
            co_return;
        // The remaining commands wait for the next poll.
        if (!bestaetigt.ok())
            break;
    }
    m_pollLaeuft = false;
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

QCoro::Task<> RemoteService::abbrechen()
{
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("cancel"), Json::object(), kAntwortHoechstens);
    co_await std::move(gesendet);
}

QString RemoteService::accountKey() const
{
    return SupportService::keyFuerListe(m_settings.xtreamHost, m_settings.xtreamPassword.text(),
                                        m_settings.xtreamUsername.text());
}

} // namespace tolvek
