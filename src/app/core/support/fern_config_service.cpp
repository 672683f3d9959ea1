/*
 * Polls the maker's server for configurations meant for this device and applies them in turn,
 * acknowledging one before beginning the next. A pass gets the device identifier and public key,
 * registers when needed, polls, has a worker thread check signatures and open boxes, then applies
 * the results itself. Signature, repetition and age are checked before any content is applied.
 * Timer ticks, start-up attempts and new watchers all go through runde, whose running flag admits
 * one pass at a time. Coroutines that touch the service after an await first recheck a QPointer,
 * since it may have been destroyed meanwhile.
 */
#include "core/support/fern_config_service.h"

#include "core/config/app_settings.h"
#include "core/config/build_values.h"
#include "core/config/tolvek_dio.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "core/panic/panik.h"
#include "core/support/briefkasten.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_http.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "core/utils/geraete_kennung.h"
#include "core/utils/json_values.h"
#include "core/utils/safe_file.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tolvek {

using Json = nlohmann::ordered_json;

/// One configuration of a poll as the worker read it: its signature checked and its content opened.
struct FernKonfig
{
    // Sent back in the acknowledgement; 0 when the entry has no usable one.
    qint64 id = 0;
    QString sig;
    /// The digest of the signature's bytes; empty when `sig` is not canonical base64url.
    QString sigDigest;
    // Covered by the signature and compared with the newest applied issue time; 0 when missing.
    qint64 issuedAt = 0;
    bool signaturOk = false;
    /// The opened content; none when it did not open.
    std::optional<QByteArray> inhalt;
    /// The content as JSON; anything but an object when it is not one.
    Json objekt;
};

namespace {

/// Deeper than any answer of the server or any configuration nests.
constexpr int kKonfigTiefe = 8;

// What the worker hands back from one poll. An answer that parses but is no object leaves `lesbar`
// true and `konfigs` empty, so the pass still counts as successful.
struct KonfigAbfrage
{
    /// The answer was JSON.
    bool lesbar = false;
    // Handed to the mailbox as its name after the poll; when none, setzeName is not called.
    std::optional<QString> bk;
    /// `configs` was a list.
    bool liste = false;
    // In the order of the answer, which is also the order of applying.
    QList<FernKonfig> konfigs;
};

/// The JSON of `text`; a discarded value when it is no JSON or nests too deep.
Json konfigJson(const QByteArray &text)
{
    // Folding a failed parse into a discarded value lets callers test with is_object alone, since
    // a discarded value is no object.
    return supportJson(text, kKonfigTiefe).value_or(Json(Json::value_t::discarded));
}

// Hashes the UTF-8 bytes into 64 lowercase hex digits. Both the signed text and the lookup of
// digests remembered in the earlier form depend on this spelling.
QString hexSha256(const QString &text)
{
    return QString::fromLatin1(crypto::sha256(text.toUtf8()).toHex());
}

/// The value as text: a text as it is, a number in decimal, null empty.
QString feldText(const Json &wert)
{
    if (wert.is_string())
        return QString::fromStdString(wert.get<std::string>());
    if (wert.is_null())
        return {};
    if (const std::optional<qint64> zahl = jsonInteger(wert))
        return QString::number(*zahl);
    // Whatever is left keeps its JSON spelling: the list [1,2] becomes the text "[1,2]".
    return QString::fromStdString(wert.dump());
}

// A null entry becomes an empty text instead of being dropped, so the result is as long as the
// list. A field that is missing or no list gives an empty result.
QStringList feldTexte(const Json &objekt, const char *name)
{
    QStringList texte;
    const auto liste = objekt.find(name);
    if (liste != objekt.end() && liste->is_array())
        for (const Json &wert : *liste)
            texte << feldText(wert);
    return texte;
}

/// The bytes of `sig` when it is base64url without padding in its one canonical spelling (no padding, no other
/// alphabet, no stray low bits): a replayed signature cannot pass for a new one by being spelled differently.
std::optional<QByteArray> signaturBytes(const QString &sig)
{
    constexpr auto kForm = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QByteArray text = sig.toLatin1();
    const QByteArray::FromBase64Result roh =
        QByteArray::fromBase64Encoding(text, kForm | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the bytes again exposes a second spelling: "QQ" stands for the byte 0x41 and comes
    // back unchanged, while "QR" carries the same byte plus stray low bits, would come back as
    // "QQ" and is refused.
    if (sig.isEmpty() || !roh || roh.decoded.toBase64(kForm) != text)
        return std::nullopt;
    return roh.decoded;
}

/// Whether `sig` is the authority's signature of the configuration for `device`.
bool signaturOk(const QByteArray &sig, const QString &device, qint64 issuedAt, const QString &body,
                const QString &packung, const QByteArray &autoritaet)
{
    if (device.isEmpty())
        return false;
    // The signature binds the device, the issue time and the digests of box and wrapped key, so
    // none of them can be exchanged and the configuration cannot be moved to another device. Both
    // digests are taken over the texts as received, not over decoded bytes. One arg call fills all
    // four places, so a "%2" inside the device text is not replaced in turn.
    const QString signiert = QStringLiteral("boxcfg-v1|%1|%2|%3|%4")
                                 .arg(device, QString::number(issuedAt), hexSha256(body), hexSha256(packung));
    return crypto::ed25519Verify(autoritaet, signiert.toUtf8(), sig);
}

// Runs on a worker: the answer is outside data, and checking and opening every configuration takes its time.
KonfigAbfrage abfrageLesen(const QByteArray &body, const QString &device, const QByteArray &autoritaet,
                           const ChatOeffner &oeffner)
{
    KonfigAbfrage inhalt;
    const Json antwort = konfigJson(body);
    inhalt.lesbar = !antwort.is_discarded();
    if (!antwort.is_object())
        return inhalt;
    if (const auto bk = antwort.find("bk"); bk != antwort.end() && bk->is_string())
        inhalt.bk = QString::fromStdString(bk->get<std::string>());
    const auto liste = antwort.find("configs");
    inhalt.liste = liste != antwort.end() && liste->is_array();
    if (!inhalt.liste)
        return inhalt;
    for (const Json &eintrag : *liste) {
        // Such an entry never reaches the result, so it gets no acknowledgement either.
        if (!eintrag.is_object())
            continue;
        FernKonfig konfig;
        const auto id = eintrag.find("id");
        konfig.id = id != eintrag.end() ? jsonTruncated(*id).value_or(0) : 0;
        konfig.sig = jsonText(eintrag, "sig");
        const auto issuedAt = eintrag.find("issuedAt");
        konfig.issuedAt = issuedAt != eintrag.end() ? jsonTruncated(*issuedAt).value_or(0) : 0;
        const QString box = jsonText(eintrag, "body");
        const QString packung = jsonText(eintrag, "packung");
        if (const std::optional<QByteArray> sig = signaturBytes(konfig.sig)) {
            konfig.sigDigest = QString::fromLatin1(crypto::sha256(*sig).toHex());
            konfig.signaturOk = signaturOk(*sig, device, konfig.issuedAt, box, packung, autoritaet);
        }
        // Only an entry with a valid signature is opened. The others still join the list, with
        // `signaturOk` false, so that the pass can refuse them with a reason.
        if (konfig.signaturOk) {
            konfig.inhalt = oeffner.bytes(packung, box);
            if (konfig.inhalt)
                konfig.objekt = konfigJson(*konfig.inhalt);
        }
        inhalt.konfigs.append(std::move(konfig));
    }
    return inhalt;
}

/// The box number of an answer as text; none when it has none.
std::optional<QString> nummerAus(const Json &objekt)
{
    const auto nummer = objekt.find("boxNr");
    // Null and other types count as no number, and the callers then keep the number they already
    // have.
    if (nummer == objekt.end() || !(nummer->is_string() || nummer->is_number()))
        return std::nullopt;
    return feldText(*nummer);
}

// Empty when there is no support directory; the record of applied configurations then lasts only
// as long as the service.
QString zustandPfad()
{
    const QString ordner = AppPaths::supportDir();
    return ordner.isEmpty() ? QString() : ordner + QStringLiteral("/fernconfig_state.json");
}

// The QPointer is copied into the coroutine's frame, so the caller needs to keep nothing alive.
// The call goes to the virtual runde, so an overriding service gets the detached passes too.
QCoro::Task<> rundeOhneErgebnis(QPointer<FernConfigService> dienst)
{
    if (dienst)
        co_await dienst->runde();
}

} // namespace

FernConfigService::FernConfigService()
    : FernConfigService(herstellerServer(), AppSettings::instance(), Scheduler::system(),
                        QByteArray::fromHex(TOLVEK_FERNCONFIG_KEY))
{}

FernConfigService::FernConfigService(QString server, AppSettings &settings, Scheduler &scheduler, QByteArray autoritaet,
                                     std::chrono::milliseconds timeout)
    : m_dio(tolvekDio(timeout, timeout)), m_settings(settings), m_scheduler(scheduler),
      m_autoritaet(std::move(autoritaet))
{
    m_dio.setBaseUrl(server);
}

FernConfigService::~FernConfigService() = default;

void FernConfigService::start()
{
    // Set and tested in one step, so a second call starts neither more attempts nor another timer.
    if (std::exchange(m_gestartet, true))
        return;
    // The attempts and the timer run side by side; where they meet, runde turns the later one
    // away.
    startDetached(anlauf());
    timerStellen();
}

void FernConfigService::zuschauen(bool an)
{
    // One false too many stays at 0, so the next true still counts as one watcher.
    m_zuschauer = std::clamp(m_zuschauer + (an ? 1 : -1), 0, kMaxZuschauer);
    // The interval depends on the count, so the timer is set anew. Before start no timer is set
    // here, though a new watcher still gets its pass.
    if (m_gestartet)
        timerStellen();
    if (an)
        rundeJetzt();
}

void FernConfigService::rundeJetzt()
{
    startDetached(rundeOhneErgebnis(this));
}

QString FernConfigService::schoen(const QString &boxNr)
{
    if (boxNr.size() != 8)
        return boxNr;
    return boxNr.left(4) + QLatin1Char(' ') + boxNr.right(4);
}

void FernConfigService::timerStellen()
{
    // Raising the series number retires the earlier chain of ticks: its pending callback finds
    // another number and ends without booking a successor. Without this, each card opened or
    // closed would add one more chain.
    takt(++m_timerSerie, m_zuschauer > 0 ? kAbstandSichtbarMs : kAbstandMs);
}

void FernConfigService::takt(quint64 serie, qint64 abstand)
{
    // The next tick is booked without waiting for the pass to end. If a pass takes longer than the
    // 5 seconds between fast ticks, the next tick's runde returns false and does nothing.
    m_scheduler.nachMs(abstand, this, [this, serie, abstand] {
        if (serie != m_timerSerie)
            return;
        rundeJetzt();
        takt(serie, abstand);
    });
}

QCoro::Task<> FernConfigService::anlauf()
{
    QPointer<FernConfigService> self(this);
    // Each wait counts from the end of the attempt before it, so five failures take at least 0 + 5
    // + 15 + 40 + 90 = 150 seconds. The first success ends the series. An attempt that meets a
    // running pass gets false and has used up its turn.
    for (const qint64 warten : kAnlaufMs) {
        if (warten > 0) {
            co_await SchedulerPause{m_scheduler, warten};
            if (!self)
                co_return;
        }
        QCoro::Task<bool> lauf = runde();
        const bool ok = co_await std::move(lauf);
        if (!self || ok)
            co_return;
    }
}

QCoro::Task<bool> FernConfigService::runde()
{
    // Returns without touching the flag, which belongs to the pass already running.
    if (beschaeftigt.value())
        co_return false;
    beschaeftigt.set(true);
    QPointer<FernConfigService> self(this);
    QCoro::Task<bool> lauf = rundeIntern();
    const bool ok = co_await std::move(lauf);
    // Every outcome of rundeIntern comes back through here, so a failed pass lowers the flag too.
    // If the service is gone, its flag must not be written.
    if (self)
        beschaeftigt.set(false);
    co_return ok;
}

QCoro::Task<HttpAntwort> FernConfigService::post(QString action, Json body, qint64 hoechstens)
{
    QCoro::Task<HttpAntwort> gesendet =
        m_dio.senden(supportPost(QStringLiteral("/fernconfig.php"), action, body, hoechstens));
    co_return co_await std::move(gesendet);
}

QCoro::Task<bool> FernConfigService::rundeIntern()
{
    QPointer<FernConfigService> self(this);
    QCoro::Task<QString> kennung = GeraeteKennung::instance().lesen();
    const QString device = co_await std::move(kennung);
    if (!self || device.isEmpty())
        co_return false;
    // This also loads the private key that `oeffner` needs after the poll, so it has to come
    // first. Without a key the pass fails and a later one tries again.
    QCoro::Task<std::optional<QString>> schluessel = ChatCrypto::instance().oeffentlicher();
    const std::optional<QString> pub = co_await std::move(schluessel);
    if (!self || !pub)
        co_return false;

    // While a card shows a known number, the fast passes only poll.
    if (!boxNr.value() || m_zuschauer == 0 || gesperrt.value()) {
        // A locked box registers on each pass, even while a card is shown, so a reset by the
        // provider is noticed at the fast rhythm.
        const Json anmeldung = {{"device", device.toStdString()}, {"pub", pub->toStdString()}};
        QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("register"), anmeldung, kAntwortHoechstens);
        const HttpAntwort antwort = co_await std::move(gesendet);
        if (!self)
            co_return false;
        const Json objekt = konfigJson(antwort.body);
        // The refusal is a definite answer, not a failure: returning true ends the start-up
        // attempts, and nothing is polled. Later passes register again.
        if (antwort.status == 409 && objekt.is_object() && jsonText(objekt, "code") == QLatin1String("pub_locked")) {
            if (std::optional<QString> nummer = nummerAus(objekt))
                boxNr.set(std::move(nummer));
            if (!gesperrt.value())
                CrashLog::note(QStringLiteral("FERNCONFIG gesperrt: Box %1 muss vom Anbieter zurueckgesetzt werden")
                                   .arg(boxNr.value().value_or(QString())));
            // Raised only after the test above, so the log gets one note when the lock begins and
            // none for repeated refusals. The number is stored earlier still, so that the note can
            // name it.
            gesperrt.set(true);
            co_return true;
        }
        if (!antwort.ok())
            co_return false;
        // A successful status without a true "ok" changes neither number nor lock, and the poll
        // follows all the same.
        if (objekt.is_object() && jsonIsTrue(objekt, "ok")) {
            if (std::optional<QString> nummer = nummerAus(objekt))
                boxNr.set(std::move(nummer));
            gesperrt.set(false);
        }
    }

    const Json abfrage = {{"device", device.toStdString()}, {"verifies", true}, {"wartet", m_zuschauer > 0}};
    QCoro::Task<HttpAntwort> gesendet = post(QStringLiteral("poll"), abfrage, kPollHoechstens);
    const HttpAntwort antwort = co_await std::move(gesendet);
    if (!self || !antwort.ok())
        co_return false;
    // The fallback has no key and opens nothing, so signed configurations would be refused as
    // kNichtOffen instead of the pass breaking off.
    const ChatOeffner oeffner = ChatCrypto::instance().oeffner().value_or(ChatOeffner());
    // QtConcurrent copies the arguments, so the worker uses nothing of the service and may outlast
    // it.
    auto gelesen = QtConcurrent::run(abfrageLesen, antwort.body, device, m_autoritaet, oeffner);
    const KonfigAbfrage inhalt = co_await gelesen;
    if (!self || !inhalt.lesbar)
        co_return false;
    if (inhalt.bk)
        Briefkasten::instance().setzeName(*inhalt.bk);
    // The order matters because anwenden wants a newer issue time each time: times 100 and then
    // 200 can both be applied, but after 200 the one with 100 is refused as older.
    for (const FernKonfig &konfig : inhalt.konfigs) {
        QCoro::Task<std::optional<QString>> behandelt = anwenden(konfig);
        const std::optional<QString> grund = co_await std::move(behandelt);
        if (!self)
            co_return false;
        if (grund) {
            CrashLog::note(QStringLiteral("FERNCONFIG nicht angewendet: ") + *grund);
            if (m_meldung)
                m_meldung(*grund);
            ergebnis.set(grund);
        }
        // Sent only after applying and remembering. If it gets lost, the next delivery is
        // recognised by its digest and acknowledged as ok without being applied again.
        const Json quittung = {{"device", device.toStdString()},
                               {"id", konfig.id},
                               {"ok", !grund},
                               {"grund", grund.value_or(QString()).toStdString()}};
        QCoro::Task<HttpAntwort> quittiert = post(QStringLiteral("ack"), quittung, kAntwortHoechstens);
        const HttpAntwort bestaetigt = co_await std::move(quittiert);
        if (!self)
            co_return false;
        // The remaining configurations wait for a later pass.
        if (!bestaetigt.ok())
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> FernConfigService::anwenden(FernKonfig konfig)
{
    if (!konfig.signaturOk) {
        CrashLog::note(QStringLiteral("FERNCONFIG abgelehnt: keine gueltige Absender-Signatur"));
        co_return kUnbestaetigt;
    }
    QPointer<FernConfigService> self(this);
    // Must come before the checks below, which read `m_angewendet`: without the saved state,
    // everything applied in an earlier run would look new.
    QCoro::Task<> laden = angewendetLaden();
    co_await std::move(laden);
    if (!self)
        co_return std::nullopt;
    // A signed configuration stays valid: delivered again, it must not be applied again. Earlier versions remembered
    // the digest of the signature's text, which is that of its one canonical spelling.
    if (m_angewendet->sigs.contains(konfig.sigDigest) || m_angewendet->sigs.contains(hexSha256(konfig.sig))) {
        CrashLog::note(QStringLiteral("FERNCONFIG bereits angewendet: %1").arg(konfig.id));
        co_return std::nullopt;
    }
    // Only a newer one: an old wipe or access must not undo what the user has set up since.
    if (m_angewendet->hoechstesIssuedAt && konfig.issuedAt <= *m_angewendet->hoechstesIssuedAt)
        co_return kAelter;
    // Asked only after the checks for repetition and age, so a known or older configuration is
    // treated as such even when its box does not open.
    if (!konfig.inhalt)
        co_return kNichtOffen;
    if (!konfig.objekt.is_object())
        co_return kUnlesbar;
    QCoro::Task<std::optional<QString>> angewendet = inhaltAnwenden(std::move(konfig.objekt));
    const std::optional<QString> grund = co_await std::move(angewendet);
    if (!self)
        co_return grund;
    // Only success is remembered. After a refusal or a failed save, the same configuration may be
    // delivered again and still be applied.
    if (!grund) {
        QCoro::Task<> gemerkt = merken(konfig.issuedAt, konfig.sigDigest);
        co_await std::move(gemerkt);
    }
    co_return grund;
}

QCoro::Task<std::optional<QString>> FernConfigService::inhaltAnwenden(Json inhalt)
{
    QPointer<FernConfigService> self(this);
    // A wipe ends the handling here, and other fields beside it are ignored. The null result makes
    // anwenden remember it, so a second delivery does not erase what was set up since.
    if (jsonIsTrue(inhalt, "wipe")) {
        CrashLog::note(QStringLiteral("FERN-LOESCHUNG per Fernconfig erhalten"));
        QCoro::Task<> wipe = Panik::instance().loeschen();
        co_await std::move(wipe);
        if (self)
            ergebnis.set(kGeloescht);
        co_return std::nullopt;
    }
    // Read before anything is saved; the end of this method compares against it to tell a first
    // setup from a change.
    const bool warKonfiguriert = m_settings.isConfigured();
    std::optional<int> dlMax;
    // Clamped before the narrowing, so with a 32-bit int 5'000'000'000 becomes 2'147'483'647
    // instead of wrapping. A value that is no number counts as absent.
    if (const auto wert = inhalt.find("dlMax"); wert != inhalt.end() && wert->is_number())
        dlMax = int(std::clamp<qint64>(jsonTruncated(*wert).value_or(0), std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max()));
    const bool verborgen = jsonIsTrue(inhalt, "hide");
    bool lineAngewendet = false;
    bool gespeichert = true;
    const auto line = inhalt.find("line");
    if (line != inhalt.end() && line->is_object()) {
        QStringList hosts;
        for (const QString &host : feldTexte(*line, "hosts"))
            if (!host.trimmed().isEmpty())
                hosts << host.trimmed();
        // The list goes before the single "host", which is read only when no entry of the list
        // survives trimming: [" ", " a "] gives "a".
        const QString erste = hosts.isEmpty() ? jsonText(*line, "host").trimmed() : hosts.first();
        if (!erste.isEmpty()) {
            AccessOptions optionen;
            optionen.name = jsonText(*line, "name").trimmed();
            optionen.hidden = verborgen;
            optionen.dlMax = dlMax;
            // A single address travels in `erste` alone; the list and its accompanying fields are
            // passed on only from two addresses up.
            if (hosts.size() >= 2) {
                optionen.hosts = hosts;
                optionen.modi = feldTexte(*line, "hostmode");
                optionen.anzeige = feldTexte(*line, "hostshow");
            }
            QCoro::Task<bool> zugang = m_settings.saveAccess(erste, jsonText(*line, "pass").trimmed(),
                                                             jsonText(*line, "user").trimmed(), optionen);
            gespeichert = co_await std::move(zugang);
            lineAngewendet = true;
        }
    } else if (dlMax) {
        // Reached only without a "line" object; with one, the limit travels in the access options.
        QCoro::Task<bool> limit = m_settings.setDownloadsProTag(*dlMax);
        gespeichert = co_await std::move(limit);
    }
    if (!self)
        co_return std::nullopt;
    const QString tmdb = jsonText(inhalt, "tmdb").trimmed();
    // Skipped after a failed save, because a success here would overwrite `gespeichert` and hide
    // that failure.
    if (gespeichert && !tmdb.isEmpty()) {
        QCoro::Task<bool> schluessel = m_settings.saveTmdbKey(tmdb);
        gespeichert = co_await std::move(schluessel);
        if (!self)
            co_return std::nullopt;
    }
    // Kept in memory but not on disk: the next start would not know it, and the server must hear so.
    if (!gespeichert)
        co_return QStringLiteral("Beim Anwenden ist etwas schiefgegangen: Einstellungen nicht gespeichert");
    // Only a saved line leads to a sync; a new limit or film-data key alone does not.
    if (lineAngewendet) {
        QCoro::Task<> abgleich = SyncService::instance().pullAfterSetup();
        co_await std::move(abgleich);
        if (!self)
            co_return std::nullopt;
    }
    const QString text = verborgen ? kAngewendetVersiegelt : kAngewendet;
    // A first setup awaits `m_frisch` and gives no message, even when no callback is set; any
    // other change reports through `m_meldung`. The result text is set in both cases.
    if (!warKonfiguriert && m_settings.isConfigured()) {
        if (m_frisch) {
            QCoro::Task<> frisch = m_frisch();
            co_await std::move(frisch);
            if (!self)
                co_return std::nullopt;
        }
    } else if (m_meldung) {
        m_meldung(text);
    }
    ergebnis.set(text);
    co_return std::nullopt;
}

QCoro::Task<> FernConfigService::angewendetLaden()
{
    // The file is read once; afterwards merken keeps the copy in memory current.
    if (m_angewendet)
        co_return;
    QPointer<FernConfigService> self(this);
    Angewendet angewendet;
    if (const QString pfad = zustandPfad(); !pfad.isEmpty()) {
        QCoro::Task<SafeRead> lesen =
            readSafe(pfad, [](const QString &text) { return konfigJson(text.toUtf8()).is_object(); });
        const SafeRead gelesen = co_await std::move(lesen);
        if (!self)
            co_return;
        // Missing content turns into an empty text, which is no JSON object, so the state starts
        // out empty as before the first configuration.
        const Json zustand = konfigJson(gelesen.content.value_or(QString()).toUtf8());
        if (zustand.is_object()) {
            if (const auto hoechstes = zustand.find("issuedAt"); hoechstes != zustand.end())
                angewendet.hoechstesIssuedAt = jsonInteger(*hoechstes);
            if (const auto sigs = zustand.find("sigs"); sigs != zustand.end())
                angewendet.sigs = jsonTexts(*sigs, true);
        }
    }
    // Tested again because the read suspends: a load that finished meanwhile may already hold
    // newer entries, which this older copy must not replace.
    if (!m_angewendet)
        m_angewendet = angewendet;
}

QCoro::Task<> FernConfigService::merken(qint64 issuedAt, QString sigDigest)
{
    // Needs `m_angewendet` to be loaded. The first configuration sets its own time, and after that
    // the mark can only rise.
    m_angewendet->hoechstesIssuedAt = std::max(m_angewendet->hoechstesIssuedAt.value_or(issuedAt), issuedAt);
    m_angewendet->sigs.append(sigDigest);
    // The oldest goes first: a 65th digest pushes out the first. A configuration forgotten this
    // way is still held back by its issue time, but then refused as kAelter instead of passing as
    // already applied.
    while (m_angewendet->sigs.size() > kGemerkteSignaturen)
        m_angewendet->sigs.removeFirst();
    const QString pfad = zustandPfad();
    if (pfad.isEmpty())
        co_return;
    const Json zustand = {{"issuedAt", *m_angewendet->hoechstesIssuedAt}, {"sigs", jsonTextList(m_angewendet->sigs)}};
    QCoro::Task<bool> schreiben = writeSafe(pfad, QString::fromStdString(zustand.dump()));
    const bool geschrieben = co_await std::move(schreiben);
    // The copy in memory was updated before the write, so a repeat is still recognised while this
    // service lives; only the next start would not know of it.
    if (!geschrieben)
        CrashLog::note(QStringLiteral("FERNCONFIG Zustand nicht gespeichert"));
}

} // namespace tolvek
