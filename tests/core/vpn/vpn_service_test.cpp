/*
 * Runs the VPN service against a scripted engine, a store loaded from a real file and, for the
 * address check, a fake server. A test stores accesses, builds a service, calls init and then
 * connectAuto, and compares the engine's recorded calls, the service's observable values and the
 * lines added to the crash log. The log is shared state, so the fixture remembers its length at
 * the start and reads only what follows. The store is installed globally for the length of each
 * test.
 */
#include "core/config/geheimfach.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/mask.h"
#include "core/vpn/vpn_engine.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_store.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <list>

using namespace tolvek;
using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Builds an engine answer; the code "E" is filled in only for a failure. The value carries the
// permission where that is asked for.
MethodCallResult antwort(bool ok, QVariant value = {}, const char *message = "")
{
    return MethodCallResult{ok, false, std::move(value), ok ? QString() : u"E"_s, QString::fromUtf8(message)};
}

// An engine whose answers the test scripts: ready or not, the permission answers and the connect answers in
// order (a missing one accepts), each connect call recorded. `halten` keeps connect calls waiting until opened.
class ScriptedEngine final : public VpnEngine
{
public:
    QCoro::Task<bool> starten() override { co_return bereit; }
    QCoro::Task<MethodCallResult> freigabe() override
    {
        ++fragen;
        // A copy: the task would move a member it is handed.
        co_return MethodCallResult(erlaubnis);
    }
    QCoro::Task<MethodCallResult> verbinden(VpnVerbindung verbindung) override
    {
        // Recorded before any waiting, so a test can see the call while it is still held.
        verbunden.append(verbindung);
        if (halten) {
            // The call stays suspended until the test finishes this promise. The list keeps its
            // elements in place when more are added, so a held promise does not move.
            QPromise<void> *tor = &tore.emplace_back();
            tor->start();
            co_await tor->future();
        }
        // Taken when the call goes on, not when it starts. With no answer left the connect is
        // accepted, so a test scripts only the failures it needs.
        co_return antworten.isEmpty() ? antwort(true) : antworten.takeFirst();
    }
    void trennen() override { ++getrennt; }

    bool bereit = true;
    MethodCallResult erlaubnis = antwort(true, true);
    QList<MethodCallResult> antworten;
    QList<VpnVerbindung> verbunden;
    int fragen = 0;
    int getrennt = 0;
    bool halten = false;
    std::list<QPromise<void>> tore;
};

MethodCallResult gescheitert(const char *message)
{
    return antwort(false, {}, message);
}

// Measured times by host; a host it does not know is measured for real.
class VpnMitZeiten final : public VpnService
{
public:
    using VpnService::VpnService;
    QMap<QString, qint64> zeiten;
    QStringList gemessen;

protected:
    // The host is noted before the lookup, so the list also counts the measurements that go on to
    // the real one.
    QCoro::Task<qint64> messen(VpnEndpoint endpoint) override
    {
        gemessen.append(endpoint.host);
        if (zeiten.contains(endpoint.host))
            co_return zeiten.value(endpoint.host);
        co_return co_await VpnService::messen(endpoint);
    }
};

class VpnServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake takes the place of the real secret store before any access is loaded.
        Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(CrashLog::init());
        // Pending lines are flushed first, so that the length taken next covers everything noted
        // before this test.
        CrashLog::spuelen();
        QFile log(CrashLog::path());
        m_logAnfang = log.size();
        VpnStore::install(&store);
    }
    // The store is a member of the fixture and is destroyed right after this, so the global
    // pointer must be cleared first.
    void TearDown() override { VpnStore::install(nullptr); }

    // Stores the accesses (id, name, configuration, user, password) and the settings, and loads them.
    void zugaenge(const Json &profiles, const char *mode = "fastest", bool del = false)
    {
        Json file{{"profiles", profiles}, {"enabled", true}, {"autoConnect", true}, {"mode", mode}};
        // Adds a deleted entry, which counts as an entry but not as a live access.
        if (del)
            file["profiles"].push_back({{"id", "weg"}, {"ovpn", ""}, {"del", true}});
        QFile f(root.supportFile(VpnStore::kFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(file.dump()));
        // Closed before loading, so that the buffered bytes are on disk when the store reads the
        // file.
        f.close();
        QCoro::waitFor(store.load());
    }
    static Json zugang(const char *id, const char *ovpn, const char *user = "u", const char *password = "pw")
    {
        return {{"id", id}, {"name", id}, {"ovpn", ovpn}, {"username", user}, {"password", password}, {"at", 1}};
    }
    std::unique_ptr<VpnMitZeiten> dienst(VpnService::Optionen optionen = {})
    {
        auto e = std::make_unique<ScriptedEngine>();
        // The service owns the engine; this pointer is valid only while that service lives and
        // points to the newest one after each call.
        engine = e.get();
        auto service = std::make_unique<VpnMitZeiten>(std::move(e), std::move(optionen));
        return service;
    }
    // The VPN lines noted since the test began.
    QStringList vpnZeilen() const
    {
        // Flushes first, or lines still pending would be missing from the file.
        CrashLog::spuelen();
        QFile log(CrashLog::path());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        log.seek(m_logAnfang);
        QStringList out;
        for (const QString &line : QString::fromUtf8(log.readAll()).split(u'\n')) {
            // Keeps each line from "VPN " on, which cuts off whatever the log puts in front, and
            // skips lines without it.
            const qsizetype at = line.indexOf(u"VPN ");
            if (at >= 0)
                out.append(line.mid(at));
        }
        return out;
    }

    test::TempAppRoot root;
    VpnStore store;
    ScriptedEngine *engine = nullptr;
    qint64 m_logAnfang = 0;
};

TEST_F(VpnServiceTest, WithoutAnEngineNothingConnects)
{
    zugaenge(Json::array({zugang("a", "remote a.example 1194")}));
    // Built directly without an engine; the helper would pass a scripted one.
    auto service = std::make_unique<VpnService>();
    QCoro::waitFor(service->init());
    QCoro::waitFor(service->connectAuto());
    service->disconnect();
    EXPECT_EQ(service->stage.value(), VpnStage::disconnected);
    const QStringList zeilen = vpnZeilen();
    // Exactly two lines: the disconnect must not add one of its own.
    ASSERT_EQ(zeilen.size(), 2) << zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(zeilen[0].startsWith(u"VPN Engine nicht gestartet: "));
    EXPECT_TRUE(zeilen[0].endsWith(u" (nur Android)"));
    EXPECT_EQ(zeilen[1], u"VPN Verbinden abgebrochen: Engine nicht bereit"_s);
}

TEST_F(VpnServiceTest, FastestTriesTheQuickestFirstAndMovesOnAfterEachFailure)
{
    // Stored as b, c, a, d with the times 80, -1, 35 and 80. The order of attempts is therefore a
    // with 35, then b and d, whose equal times keep their stored order, and c last, since -1 means
    // unreachable and not fastest.
    zugaenge(Json::array({zugang("langsam", "remote b.example 443"), zugang("tot", "remote c.example 1194"),
                          zugang("flink", "client\nremote a.example 1194 udp"), zugang("gleich", "remote d.example")}));
    auto service = dienst();
    service->zeiten = {{u"a.example"_s, 35}, {u"b.example"_s, 80}, {u"c.example"_s, -1}, {u"d.example"_s, 80}};
    // One failure for each access, so that the run has to go through all four.
    engine->antworten = {gescheitert("refused"), gescheitert("refused"), gescheitert("refused"),
                         gescheitert("anna refused")};
    // The secrets to mask are global, so they are set before the run and cleared right after it,
    // or they would affect later tests.
    setMaskSecrets({u"anna"_s, {}, {}, {}});
    QCoro::waitFor(service->init());
    QCoro::waitFor(service->connectAuto());
    setMaskSecrets({});

    QStringList namen;
    for (const VpnVerbindung &v : engine->verbunden)
        namen.append(v.name);
    EXPECT_EQ(namen, (QStringList{"flink", "langsam", "gleich", "tot"})) << "equal times keep the stored order";
    EXPECT_EQ(service->measurements.value(),
              (QMap<QString, qint64>{{u"langsam"_s, 80}, {u"tot"_s, -1}, {u"flink"_s, 35}, {u"gleich"_s, 80}}));
    EXPECT_EQ(service->stage.value(), VpnStage::error);
    const QStringList zeilen = vpnZeilen();
    ASSERT_GE(zeilen.size(), 4);
    EXPECT_EQ(zeilen[0], u"VPN Verbinden: 4 Kandidat(en), Modus fastest, Schalter an"_s);
    EXPECT_EQ(zeilen[1],
              u"VPN verbinde: flink → a.example:1194 · Zugangsdaten da · auth-user-pass fehlt (wird ergänzt), "
              u"kein CA-Zertifikat"_s);
    EXPECT_EQ(zeilen[2], u"VPN Freigabe erteilt"_s);
    EXPECT_EQ(zeilen[3], u"VPN Fehler beim Verbinden: refused"_s);
    EXPECT_EQ(zeilen.last(), u"VPN kein Kandidat mehr — alle Zugaenge gescheitert"_s);
    // Three of the four failures; the fourth carried the name and appears masked.
    EXPECT_EQ(zeilen.count(u"VPN Fehler beim Verbinden: refused"_s), 3);
    EXPECT_FALSE(zeilen.join(u'\n').contains(u"anna")) << "engine errors are masked";
}

TEST_F(VpnServiceTest, TheEngineGetsThePreparedConfigurationAndNoEmptyCredentials)
{
    // Priority mode keeps the stored order. The first access fails by script and the second is
    // accepted, as no answer is left.
    zugaenge(Json::array(
                 {zugang("a", "remote a.example 1194\n<ca>\nMIIB</ca>", "anna", ""), zugang("b", "dev tun", "", "")}),
             "priority");
    auto service = dienst();
    engine->antworten = {gescheitert("nein")};
    QCoro::waitFor(service->init());
    QCoro::waitFor(service->connectAuto());
    ASSERT_EQ(engine->verbunden.size(), 2);
    const VpnVerbindung &a = engine->verbunden[0];
    EXPECT_EQ(a.config, u"remote a.example 1194\n<ca>\nMIIB\n</ca>\nauth-user-pass\n"_s);
    EXPECT_EQ(a.username, u"anna"_s);
    // An empty password is passed as no value and not as empty text; the second access shows the
    // same for the user name.
    EXPECT_EQ(a.password, std::nullopt);
    EXPECT_TRUE(a.umgehen.isEmpty());
    EXPECT_FALSE(a.clientZertifikat);
    EXPECT_EQ(engine->verbunden[1].config, u"dev tun\n"_s);
    EXPECT_EQ(engine->verbunden[1].username, std::nullopt);
    EXPECT_TRUE(service->measurements.value().isEmpty()) << "only the fastest mode measures";
    EXPECT_EQ(service->stage.value(), VpnStage::error) << "from the first failure; the engine reports what follows";

    const QStringList zeilen = vpnZeilen();
    EXPECT_TRUE(zeilen.contains(u"VPN verbinde: a → a.example:1194 · Zugangsdaten da · auth-user-pass fehlt "
                                u"(wird ergänzt), </ca> klebt an der Zeile davor (wird gerichtet), Passwort leer"_s))
        << zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(zeilen.contains(
        u"VPN verbinde: b (keine remote-Zeile!) · Zugangsdaten FEHLEN · keine remote-Zeile, kein CA-Zertifikat"_s));

    // The scripted engine reports no stage by itself; the test sends the report a real one would
    // give after connecting.
    engine->beiStufe(VpnStage::connected);
    EXPECT_TRUE(service->isConnected());
}

TEST_F(VpnServiceTest, PermissionAnswersDecideTheRun)
{
    // An answer of false means that the user has been asked and ends the run as denied, before any
    // connect. A question that itself failed does not block: the run goes on, and the first access
    // is accepted, hence one connect. The stage stays disconnected because the engine reports
    // none.
    const struct
    {
        const char *name;
        MethodCallResult erlaubnis;
        QString zeile;
        int verbindungen;
        VpnStage stage;
    } faelle[] = {
        {"refused", antwort(true, false), u"VPN Freigabe ANGEFRAGT (Dialog)"_s, 0, VpnStage::denied},
        {"question failed",
         {false, false, {}, u"E"_s, u"kein Dienst"_s},
         u"VPN Freigabe nicht abfragbar: kein Dienst"_s,
         1,
         VpnStage::disconnected},
    };
    zugaenge(Json::array({zugang("a", "remote a.example"), zugang("b", "remote b.example")}), "priority");
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // A new service and engine for each case, so the counts start at zero.
        auto service = dienst();
        engine->erlaubnis = f.erlaubnis;
        QCoro::waitFor(service->init());
        QCoro::waitFor(service->connectAuto());
        EXPECT_EQ(engine->fragen, 1) << "a refusal ends the run";
        EXPECT_EQ(engine->verbunden.size(), f.verbindungen);
        EXPECT_EQ(service->stage.value(), f.stage);
        EXPECT_TRUE(vpnZeilen().contains(f.zeile));
    }
}

TEST_F(VpnServiceTest, ADisconnectEndsTheRunAtTheNextAttempt)
{
    zugaenge(Json::array({zugang("a", "remote a.example"), zugang("b", "remote b.example")}), "priority");
    auto service = dienst();
    // Must be set before the run starts, so that the first connect is caught.
    engine->halten = true;
    engine->antworten = {gescheitert("weg")};
    QCoro::waitFor(service->init());
    // The run goes on up to the held connect before this call returns, which is why the next line
    // can already count one attempt.
    QCoro::Task<> lauf = service->connectAuto();
    ASSERT_EQ(engine->verbunden.size(), 1);
    service->disconnect();
    EXPECT_EQ(engine->getrennt, 1);
    // Lets the held connect return its scripted failure. Normally that would lead on to b, but the
    // disconnect in between ends the run.
    engine->tore.front().finish();
    QCoro::waitFor(std::move(lauf));
    EXPECT_EQ(engine->verbunden.size(), 1) << "no further access is tried";
    // The failure of the held attempt still sets the stage, even though it arrives after the
    // disconnect.
    EXPECT_EQ(service->stage.value(), VpnStage::error);
    EXPECT_FALSE(vpnZeilen().join(u'\n').contains(u"kein Kandidat mehr"));
}

TEST_F(VpnServiceTest, WithoutLiveAccessesOnlyTheCountsAreNoted)
{
    // No profiles but one deleted entry: the line must count 1 entry and 0 live ones, and nothing
    // is measured or tried.
    zugaenge(Json::array(), "fastest", true);
    auto service = dienst();
    QCoro::waitFor(service->init());
    QCoro::waitFor(service->connectAuto());
    EXPECT_TRUE(engine->verbunden.isEmpty());
    EXPECT_EQ(vpnZeilen(),
              QStringList{u"VPN Verbinden abgebrochen: kein Zugang hinterlegt (1 Eintraege, davon 0 lebend)"_s});
}

TEST_F(VpnServiceTest, MeasuresLoopbackConnectionsAndGivesMinusOneForTheUnreachable)
{
    QTcpServer offen;
    ASSERT_TRUE(offen.listen(QHostAddress::LocalHost));
    // Listens only to be given a port number and closes again, so that nothing answers on that
    // port.
    QTcpServer zu;
    ASSERT_TRUE(zu.listen(QHostAddress::LocalHost));
    const quint16 geschlossen = zu.serverPort();
    zu.close();
    const std::string port = std::to_string(offen.serverPort());
    // The pointers from c_str() are valid until the end of this statement, and the entries have
    // copied the text by then.
    zugaenge(Json::array({zugang("offen", ("remote 127.0.0.1 " + port).c_str()),
                          zugang("zu", ("remote 127.0.0.1 " + std::to_string(geschlossen)).c_str()),
                          zugang("ungueltig", "remote 127.0.0.1 0"), zugang("ohne", "dev tun")}));
    auto service = dienst({{}, {}, 2'000, nullptr});
    QCoro::waitFor(service->measureAll());
    const QMap<QString, qint64> werte = service->measurements.value();
    // Each access gets a value, even one without an endpoint; the keys come sorted, as QMap keeps
    // them.
    EXPECT_EQ(werte.keys(), (QStringList{"offen", "ohne", "ungueltig", "zu"}));
    EXPECT_GE(werte.value(u"offen"_s), 0);
    EXPECT_EQ(werte.value(u"zu"_s), -1);
    EXPECT_EQ(werte.value(u"ungueltig"_s), -1);
    EXPECT_EQ(werte.value(u"ohne"_s), -1);
    // Port 0 is still tried and gives -1, while the access without a remote line gets its -1
    // without any attempt.
    EXPECT_EQ(service->gemessen.size(), 3) << "no endpoint, no measurement";
}

class VpnAdresseTest : public VpnServiceTest
{
protected:
    void SetUp() override
    {
        VpnServiceTest::SetUp();
        // Started before any service is built, because pruefer() passes on the server's address.
        ASSERT_TRUE(server.start());
        zugaenge(Json::array());
    }
    std::unique_ptr<VpnMitZeiten> pruefer()
    {
        // The fake server's own CA is handed over, so that the service can accept its certificate.
        return dienst({server.baseUrl(), QList<QSslCertificate>{server.ca()}, 4'000, nullptr});
    }
    int anfragen() const { return int(server.requestsTo("/meineip.php", "GET").size()); }

    test::FakeMakerServer server;
};

TEST_F(VpnAdresseTest, ATrimmedAddressIsPublishedAndRememberedWhileNotConnected)
{
    server.meineIp = R"({"ip":" 203.0.113.7 "})";
    auto service = pruefer();
    QList<bool> checking;
    QObject::connect(&service->checking, &ObservableSignal::changed,
                     [&] { checking.append(service->checking.value()); });
    // Both checks are started before either is awaited, so the second finds the first still
    // running. Waiting for the second first shows that it ends as well, and "checking" rises and
    // falls just once.
    QCoro::Task<> erste = service->adressePruefen();
    QCoro::Task<> zweite = service->adressePruefen();
    QCoro::waitFor(std::move(zweite));
    QCoro::waitFor(std::move(erste));
    EXPECT_EQ(anfragen(), 1) << "two checks at once send one request";
    EXPECT_EQ(checking, (QList<bool>{true, false}));
    EXPECT_EQ(service->publicAddress.value(), u"203.0.113.7"_s);
    EXPECT_EQ(store.adresseOhneVpn(), u"203.0.113.7"_s);

    server.meineIp = R"({"ip":"198.51.100.2"})";
    // Set directly on the service, since the address check depends on the stage and not on a real
    // connection.
    service->stage.set(VpnStage::connected);
    QCoro::waitFor(service->adressePruefen());
    EXPECT_EQ(service->publicAddress.value(), u"198.51.100.2"_s);
    EXPECT_EQ(store.adresseOhneVpn(), u"203.0.113.7"_s) << "an address seen through the VPN is not remembered";
}

TEST_F(VpnAdresseTest, AnUnusableAnswerChangesNothing)
{
    // The first case has a good body and fails on its status alone; the others answer 200 with
    // something that is not an object holding a non-blank text under "ip".
    const struct
    {
        int status;
        QByteArray body;
    } faelle[] = {
        {500, R"({"ip":"203.0.113.7"})"},
        {200, R"(["203.0.113.7"])"},
        {200, "203.0.113.7"},
        {200, R"({"ip":7})"},
        {200, R"({"ip":"  "})"},
        {200, R"({"adresse":"203.0.113.7"})"},
    };
    auto service = pruefer();
    // A known address set beforehand shows that a bad answer neither replaces nor clears it.
    service->publicAddress.set(u"192.0.2.1"_s);
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.body.toStdString());
        server.meineIpStatus = f.status;
        server.meineIp = f.body;
        QCoro::waitFor(service->adressePruefen());
        EXPECT_EQ(service->publicAddress.value(), u"192.0.2.1"_s);
        // The flag must fall after a failure too, or later checks would look as if one were still
        // running.
        EXPECT_FALSE(service->checking.value());
    }
    // One request for each case: a failed check does not keep the next from asking again.
    EXPECT_EQ(anfragen(), 6);
    EXPECT_EQ(store.adresseOhneVpn(), std::nullopt);
}

} // namespace
