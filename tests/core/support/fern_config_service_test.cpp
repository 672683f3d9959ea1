/*
 * Feeds sealed and signed configurations to the service through a fake server and checks what it
 * stores, acknowledges, reports and logs. A test fills maker.fernKonfigs, runs one pass with
 * runde() or lets the fake scheduler trigger passes, and then reads the recorded requests and
 * acknowledgements, the settings and the counters of the installed doubles. Settings, key store
 * and app root belong to the fixture, so what one pass applies is still there for the next pass of
 * the same test. SetUp has to hand over the key store before konfig() is called, because that
 * seals for the box's current public key.
 */
#include "core/support/fern_config_service.h"

#include "core/config/app_settings.h"
#include "core/crypto/crypto.h"
#include "core/panic/panik.h"
#include "core/support/briefkasten.h"
#include "core/support/chat_crypto.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/geraete_kennung.h"
#include "core/utils/safe_file.h"
#include "support/fake_maker_server.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Quittung = test::FakeMakerServer::FernQuittung;

namespace {

// Counts the wipes instead of erasing anything, so a test can tell one wipe from two and still
// inspect the settings afterwards.
class ZaehlendePanik final : public Panik
{
public:
    QCoro::Task<> loeschen() override
    {
        ++wipes;
        co_return;
    }
    int wipes = 0;
};

// Counts the syncs that follow a newly applied line; nothing is fetched.
class ZaehlenderAbgleich final : public SyncService
{
public:
    QCoro::Task<> pullAfterSetup() override
    {
        ++abgleiche;
        co_return;
    }
    int abgleiche = 0;
};

/// A disk that takes no file.
class VolleFestplatte final : public SafeFileCalls
{
public:
    // Just the final rename over the target fails. The other file calls stay as SafeFileCalls has
    // them, so the write breaks at the step that puts the new file in place.
    bool renameOver(const QString &, const QString &) override { return false; }
};

class NamensKasten final : public Briefkasten
{
public:
    // Collects the names in order, so a test sees how often one was handed over as well as which.
    void setzeName(const QString &name) override { namen << name; }
    QStringList namen;
};

class FernConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server is started by a member initialiser, where no assertion can end the test, so
        // its result is checked here before anything relies on the address.
        ASSERT_TRUE(makerStarted);
        ChatCrypto::instance().setStore(store);
        // ChatCrypto is one instance for the whole process, so a fixed source of randomness must
        // not carry over from another test.
        ChatCrypto::instance().setZufall(nullptr);
        QCoro::waitFor(settings.load());
        // The doubles are installed process-wide and have to be in place before the first pass,
        // which may already wipe, sync or name the mailbox.
        Panik::install(&panik);
        SyncService::install(&abgleich);
        Briefkasten::install(&kasten);
        dienst.setBeiMeldung([this](const QString &text) { meldungen << text; });
        dienst.setBeiFrischKonfiguriert([this]() -> QCoro::Task<> {
            ++frisch;
            co_return;
        });
    }
    void TearDown() override
    {
        // The installed pointers refer to members of this fixture, which is destroyed right after
        // TearDown; left in place they would dangle into the next test.
        Panik::install(nullptr);
        SyncService::install(nullptr);
        Briefkasten::install(nullptr);
    }

    QString geraet() { return QCoro::waitFor(GeraeteKennung::instance().lesen()); }
    // Without a key the result is an empty text, so the failure shows up in the sealing or in the
    // pass and not here.
    QString pub() { return QCoro::waitFor(ChatCrypto::instance().oeffentlicher()).value_or(QString()); }
    /// A configuration of `inhalt` for this box, signed by the authority.
    QByteArray konfig(qint64 id, const QByteArray &inhalt, qint64 issuedAt = 1767225600)
    {
        return test::FakeMakerServer::fernKonfig(id, geraet(), issuedAt, pub(), inhalt);
    }
    // The default issuedAt suits a test that applies one configuration. A second, different one
    // with the same value counts as not newer and is refused, so tests that apply several in turn
    // pass rising values.
    QByteArray konfig(qint64 id, const Json &inhalt, qint64 issuedAt = 1767225600)
    {
        return konfig(id, QByteArray::fromStdString(inhalt.dump()), issuedAt);
    }
    // Lists the "do" value of the POST requests in the order they arrived, for example register,
    // poll. Comparing the whole list also catches requests that should not have been sent.
    QStringList aktionen() const
    {
        QStringList out;
        for (const auto &request : maker.requestsTo("/fernconfig.php", "POST"))
            out << QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
        return out;
    }
    bool runde(FernConfigService &service) { return QCoro::waitFor(service.runde()); }
    bool runde() { return runde(dienst); }
    /// Waits until `anzahl` requests have come and no pass runs any more.
    void abwarten(qsizetype anzahl)
    {
        // The count alone is not enough: the last request may have arrived while its pass is still
        // working on the reply, and advancing the clock then would race with it. A failed
        // assertion in here ends just this helper, and the calling test goes on.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return aktionen().size() >= anzahl && !dienst.beschaeftigt.value(); }, 20'000))
            << aktionen().join(u',').toStdString();
    }

    // Members are built in this order and some depend on it: the app root comes before everything
    // that uses files, the scheduler before the settings that point at its clock, and the server
    // is started before dienst asks for its base URL.
    test::TempAppRoot root;
    test::LogNotes notes;
    test::FakeScheduler scheduler;
    test::FakeMakerServer maker;
    const bool makerStarted = maker.start();
    // The fixture keeps its own handle on the store, so a test can put a known private key into
    // it.
    std::shared_ptr<test::FakeSecretStore> store = std::make_shared<test::FakeSecretStore>();
    AppSettings settings{&scheduler.clock};
    // The service gets the authority that belongs to the fake server's signing, so what
    // fernKonfig() signs passes the signature check unless a test alters it.
    FernConfigService dienst{
        maker.baseUrl(), settings, scheduler, test::FakeMakerServer::fernAutoritaet(), 2s};
    ZaehlendePanik panik;
    ZaehlenderAbgleich abgleich;
    NamensKasten kasten;
    QStringList meldungen;
    int frisch = 0;
};

// Returns a copy with one top-level field replaced. The signature is not renewed, so changing a
// field it covers makes the configuration fail the check.
QByteArray mit(const QByteArray &konfig, const char *feld, const Json &wert)
{
    Json j = Json::parse(konfig.toStdString());
    // A JSON null stands for "remove the field", so this helper cannot set a field to null.
    if (wert.is_null())
        j.erase(feld);
    else
        j[feld] = wert;
    return QByteArray::fromStdString(j.dump());
}

// Reads a text field; a missing field or another type throws and thereby fails the test.
std::string feld(const QByteArray &konfig, const char *name)
{
    return Json::parse(konfig.toStdString())[name].get<std::string>();
}

} // namespace

// The signed text of a known configuration: the box "dev-0001" and the sealing's fixed-randomness box of the empty
// text with its wrapped key for this box, signed with the first key of RFC 8032 by another Ed25519 implementation
// (Python's "cryptography"). Its signature holds; the empty text is no configuration.
TEST_F(FernConfigTest, TheKnownSignatureHoldsOverTheTextsAsReceived)
{
    // The identifier file has to exist before the box's identifier is first read, because the
    // signed text contains "dev-0001" and another identifier would break the signature.
    QDir().mkpath(AppPaths::supportDir());
    QFile kennung(AppPaths::supportDir() + QStringLiteral("/device.id"));
    ASSERT_TRUE(kennung.open(QIODevice::WriteOnly));
    kennung.write("dev-0001");
    kennung.close();
    ASSERT_EQ(geraet(), QStringLiteral("dev-0001"));
    // The private key goes into the store before anything asks for the public one, so the sealing
    // below is made for a known key pair.
    store->entries.insert(
        ChatCrypto::kEintrag,
        QString::fromLatin1(
            QByteArray::fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a").toBase64()));
    QByteArray ephemer;
    for (char c = 1; c <= 0x20; ++c)
        ephemer.append(c);
    // The sealing draws its randomness in this order and these lengths: 32, 12, 32, 12 and 12
    // bytes. The list is shared because the function object may be copied, and the copies must go
    // on from the same position.
    auto folge = std::make_shared<QList<QByteArray>>(QList<QByteArray>{
        QByteArray(32, '\x11'), QByteArray(12, '\xD4'), ephemer, QByteArray(12, '\xA1'), QByteArray(12, '\xB2')});
    // Once the five blocks are used up, real randomness follows. The requested length is not
    // compared with the block, so a changed order of draws shows in the sealed text.
    ChatCrypto::instance().setZufall(
        [folge](qsizetype n) { return folge->isEmpty() ? crypto::randomBytes(n) : folge->takeFirst(); });
    const QString supportPub = QString::fromLatin1(
        crypto::x25519PublicKey(QByteArray::fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb"))
            .toBase64());
    const std::optional<ChatVersiegelt> leer = QCoro::waitFor(ChatCrypto::instance().verschluesseln({}, supportPub));
    ChatCrypto::instance().setZufall(nullptr);
    ASSERT_TRUE(leer);
    // The signature was made over exactly this text. If the sealing came out differently, the test
    // stops here and not later with a refusal that looks like a signature error.
    ASSERT_EQ(leer->body, QStringLiteral("1NTU1NTU1NTU1NTUFCNTrUusrRTw+P1dZtHhug=="));

    const Json bekannt = {
        {"id", 1},
        {"sig", "_2Gpv0NWVDLZgIQOB_mLi4pza-FEgvSlMls3tuE0lKiiCov19nGHDuc1cDWUE6-zFrDycQM32x6hW0VA3cpUBg"},
        {"issuedAt", 1767225600},
        {"body", leer->body.toStdString()},
        {"packung", leer->kCust.toStdString()}};
    // The copy keeps the signature and moves issuedAt by one, from 1767225600 to 1767225601. Its
    // own id lets the two acknowledgements be told apart.
    Json spaeter = bekannt;
    spaeter["id"] = 2;
    spaeter["issuedAt"] = 1767225601;
    maker.fernKonfigs = {QByteArray::fromStdString(bekannt.dump()), QByteArray::fromStdString(spaeter.dump())};
    ASSERT_TRUE(runde());
    ASSERT_EQ(maker.fernQuittungen.size(), 2);
    // This reason is reached after the signature and the opening have both succeeded, since
    // failures there have reasons of their own. That is how a configuration without usable content
    // still proves the known signature.
    EXPECT_EQ(maker.fernQuittungen[0].grund, FernConfigService::kUnlesbar) << "signed, opened, but no object";
    EXPECT_EQ(maker.fernQuittungen[1].grund, FernConfigService::kUnbestaetigt) << "the signature covers issuedAt";
}

// Every configuration that fails a check is refused with its reason, acknowledged false, reported and changes
// nothing; the rest of the poll is still handled, in order.
TEST_F(FernConfigTest, ConfigurationsThatFailACheckAreRefusedWithTheirReasonAndChangeNothing)
{
    // The content would be applied if a check let it through: it carries both a film data key and
    // a line, and the test looks for traces of either at the end.
    const Json inhalt = {{"tmdb", "schluessel"}, {"line", {{"host", "http://fremd.example"}, {"user", "u"}}}};
    // A well-formed configuration that lends its body and packung. The swapped fields are valid in
    // themselves, so what fails is their match with the signature.
    const QByteArray anderer = konfig(99, Json{{"tmdb", "x"}});
    // The private half is thrown away at once, so the box cannot open what is sealed for this key
    // although the signature on it holds.
    const QString alterSchluessel = QString::fromLatin1(crypto::x25519PublicKey(crypto::randomBytes(32)).toBase64());
    struct Fall
    {
        const char *name;
        QByteArray konfig;
        QString grund;
    };
    const Fall faelle[] = {
        {"no signature", mit(konfig(1, inhalt), "sig", nullptr), FernConfigService::kUnbestaetigt},
        {"signed for another box",
         test::FakeMakerServer::fernKonfig(2, QStringLiteral("anderes-geraet"), 1767225600, pub(),
                                           QByteArray::fromStdString(inhalt.dump())),
         FernConfigService::kUnbestaetigt},
        {"another issuedAt", mit(konfig(3, inhalt), "issuedAt", 1767225601), FernConfigService::kUnbestaetigt},
        {"another body", mit(konfig(4, inhalt), "body", feld(anderer, "body")), FernConfigService::kUnbestaetigt},
        {"another packung", mit(konfig(5, inhalt), "packung", feld(anderer, "packung")),
         FernConfigService::kUnbestaetigt},
        {"a signature that is no base64url", mit(konfig(6, inhalt), "sig", "!!"), FernConfigService::kUnbestaetigt},
        {"sealed for an older key",
         test::FakeMakerServer::fernKonfig(7, geraet(), 1767225600, alterSchluessel,
                                           QByteArray::fromStdString(inhalt.dump())),
         FernConfigService::kNichtOffen},
        {"no object inside", konfig(8, QByteArray("[\"tmdb\"]")), FernConfigService::kUnlesbar},
    };
    QList<Quittung> erwartet;
    QStringList gruende;
    for (const Fall &fall : faelle) {
        maker.fernKonfigs << fall.konfig;
        // The expected id is read back from the configuration, so the table does not have to
        // repeat it.
        erwartet.append({Json::parse(fall.konfig.toStdString()).value("id", qint64(0)), false, fall.grund});
        gruende << fall.grund;
    }

    ASSERT_TRUE(runde());
    // The number is asserted first because the loop indexes both lists with it.
    ASSERT_EQ(maker.fernQuittungen.size(), qsizetype(std::size(faelle)));
    for (qsizetype i = 0; i < maker.fernQuittungen.size(); ++i) {
        EXPECT_EQ(maker.fernQuittungen[i].id, erwartet[i].id) << faelle[i].name;
        EXPECT_FALSE(maker.fernQuittungen[i].ok) << faelle[i].name;
        EXPECT_EQ(maker.fernQuittungen[i].grund, erwartet[i].grund) << faelle[i].name;
    }
    EXPECT_EQ(meldungen, gruende);
    // The result keeps the outcome of the last configuration handled, which is the eighth, "no
    // object inside".
    EXPECT_EQ(dienst.ergebnis.value(), FernConfigService::kUnlesbar);
    EXPECT_FALSE(settings.tmdbKeyConfigured());
    EXPECT_FALSE(settings.isConfigured());
    // Six of the eight cases fail at the signature and one at the opening. The notes are counted
    // separately because the log, unlike the acknowledgement, carries no case to match.
    EXPECT_EQ(notes.lines().count(QStringLiteral("FERNCONFIG abgelehnt: keine gueltige Absender-Signatur")), 6);
    EXPECT_EQ(notes.lines().count(QStringLiteral("FERNCONFIG nicht angewendet: ") + FernConfigService::kNichtOffen), 1);
    EXPECT_EQ(abgleich.abgleiche, 0);
}

// Configurations in turn: the first one configures the installation (the follow-up, no message), later ones report
// their success; the address lists go along only with two usable addresses; without a usable address neither the
// line nor its download limit is taken, a limit alone is.
TEST_F(FernConfigTest, TheLineItsAddressesLimitAndFilmDataKeyAreAppliedAsTheyCome)
{
    // The expectations describe the state after the pass, not its change: messages, follow-ups and
    // syncs add up from case to case, and settings a configuration does not mention keep their
    // value.
    struct Fall
    {
        const char *name;
        Json inhalt;
        QString host;
        QStringList hosts;
        QStringList modi;
        int dlMax;
        int frisch;
        QStringList meldungen;
        int abgleiche;
    };
    // In the first case trimming leaves two addresses, so the list of modes is kept. In the second
    // the blank list falls back to "host", and the limit stays 3 because none is sent. The third
    // has no address at all, so its limit of 9 is ignored, yet it is acknowledged as a success and
    // reported. The fourth raises the limit to 7 without touching the line, so the syncs stay at
    // 2.
    const Fall faelle[] = {
        {"two addresses and a blank one",
         {{"line",
           {{"hosts", {" http://a.example:8080 ", "  ", "http://b.example:8080"}},
            {"hostmode", {"auto", "https"}},
            {"hostshow", {"adresse", "name"}},
            {"user", " anna "},
            {"pass", "pw"},
            {"name", "Wohnzimmer"}}},
          {"dlMax", 3},
          {"tmdb", " filmschluessel "}},
         "http://a.example:8080",
         {"http://a.example:8080", "http://b.example:8080"},
         {"auto", "https"},
         3,
         1,
         {},
         1},
        {"one address, sealed",
         {{"line", {{"hosts", {""}}, {"host", "http://c.example:8080"}, {"user", "bob"}, {"pass", "x"}}},
          {"hide", true}},
         "http://c.example:8080",
         {"http://c.example:8080"},
         {},
         3,
         1,
         {FernConfigService::kAngewendetVersiegelt},
         2},
        {"no usable address ignores the limit too",
         {{"line", {{"hosts", {" "}}, {"host", ""}, {"user", "eve"}}}, {"dlMax", 9}},
         "http://c.example:8080",
         {"http://c.example:8080"},
         {},
         3,
         1,
         {FernConfigService::kAngewendetVersiegelt, FernConfigService::kAngewendet},
         2},
        {"a limit alone",
         {{"dlMax", 7}},
         "http://c.example:8080",
         {"http://c.example:8080"},
         {},
         7,
         1,
         {FernConfigService::kAngewendetVersiegelt, FernConfigService::kAngewendet, FernConfigService::kAngewendet},
         2},
    };
    qint64 id = 0;
    for (const Fall &fall : faelle) {
        ++id;
        // issuedAt rises with the id, from 1767225601 to 1767225604; with equal values the second
        // configuration would be refused as not newer.
        maker.fernKonfigs = {konfig(id, fall.inhalt, 1767225600 + id)};
        ASSERT_TRUE(runde()) << fall.name;
        ASSERT_EQ(maker.fernQuittungen.size(), id) << fall.name;
        EXPECT_TRUE(maker.fernQuittungen.last().ok) << fall.name;
        EXPECT_EQ(maker.fernQuittungen.last().grund, QString()) << fall.name;
        EXPECT_EQ(settings.xtreamHost, fall.host) << fall.name;
        EXPECT_EQ(settings.xtreamHosts, fall.hosts) << fall.name;
        EXPECT_EQ(settings.downloadsProTag(), fall.dlMax) << fall.name;
        EXPECT_EQ(frisch, fall.frisch) << fall.name;
        EXPECT_EQ(meldungen, fall.meldungen) << fall.name;
        EXPECT_EQ(abgleich.abgleiche, fall.abgleiche) << fall.name;
        // Modes, user name and film data key are compared after the first case, the one that sends
        // them all.
        if (id == 1) {
            EXPECT_EQ(settings.xtreamModi, fall.modi);
            EXPECT_EQ(settings.xtreamUsername.text(), QStringLiteral("anna"));
            EXPECT_EQ(settings.tmdbApiKey.text(), QStringLiteral("filmschluessel"));
        }
    }
    // The second case hid the line. The two later configurations bring no usable line, so it is
    // still hidden.
    EXPECT_TRUE(settings.lineVerborgen());
    EXPECT_EQ(dienst.ergebnis.value(), FernConfigService::kAngewendet);
}

// Settings that cannot be written are no success: the server hears the failure, and the configuration is not
// remembered as applied, so it comes again.
TEST_F(FernConfigTest, SettingsThatCannotBeWrittenAreAcknowledgedAsAFailure)
{
    ASSERT_FALSE(geraet().isEmpty()); // the identifier is written before the disk fills
    // The same bytes are delivered twice. Had the failed attempt been remembered as applied, the
    // second delivery would be acknowledged without setting the host.
    const QByteArray einrichtung = konfig(1, Json{{"line", {{"host", "http://a.example:8080"}, {"user", "u"}}}});
    maker.fernKonfigs = {einrichtung};
    VolleFestplatte voll;
    Seam<SafeFileCalls>::install(&voll);
    // The result is kept and asserted after the normal file calls are back, because a failing
    // assertion leaves the test at once and would leave a pointer to the local double installed.
    const bool ok = runde();
    Seam<SafeFileCalls>::install(nullptr);
    ASSERT_TRUE(ok);
    ASSERT_EQ(maker.fernQuittungen.size(), 1);
    EXPECT_FALSE(maker.fernQuittungen[0].ok);
    EXPECT_EQ(maker.fernQuittungen[0].grund,
              QStringLiteral("Beim Anwenden ist etwas schiefgegangen: Einstellungen nicht gespeichert"));

    maker.fernKonfigs = {einrichtung};
    ASSERT_TRUE(runde());
    ASSERT_EQ(maker.fernQuittungen.size(), 2);
    EXPECT_TRUE(maker.fernQuittungen[1].ok) << "applied this time";
    EXPECT_EQ(settings.xtreamHost, QStringLiteral("http://a.example:8080"));
}

// A wipe takes precedence over the other fields of its configuration: the film data key sent
// beside it is not stored. It is acknowledged as a success and noted in the log, but the user gets
// no message.
TEST_F(FernConfigTest, AWipeRunsThePanicWipeAndStoresNothingElse)
{
    maker.fernKonfigs = {konfig(1, Json{{"wipe", true}, {"tmdb", "schluessel"}, {"dlMax", 4}})};
    ASSERT_TRUE(runde());
    EXPECT_EQ(panik.wipes, 1);
    EXPECT_FALSE(settings.tmdbKeyConfigured());
    ASSERT_EQ(maker.fernQuittungen.size(), 1);
    EXPECT_TRUE(maker.fernQuittungen[0].ok);
    EXPECT_EQ(dienst.ergebnis.value(), FernConfigService::kGeloescht);
    EXPECT_TRUE(meldungen.isEmpty());
    EXPECT_TRUE(notes.lines().contains(QStringLiteral("FERN-LOESCHUNG per Fernconfig erhalten")));
}

// A signed configuration stays valid: delivered again, also to the next start, it is acknowledged but not applied
// again, and one not newer than the newest applied is refused.
TEST_F(FernConfigTest, AConfigurationDeliveredAgainOrAnOlderOneIsNotApplied)
{
    const QByteArray erste = konfig(1, Json{{"tmdb", "erster"}}, 100);
    maker.fernKonfigs = {erste};
    ASSERT_TRUE(runde());
    ASSERT_EQ(settings.tmdbApiKey.text(), QStringLiteral("erster"));
    // The key is changed by hand after the first configuration, so applying that one again would
    // show as "erster" in the settings.
    ASSERT_TRUE(QCoro::waitFor(settings.saveTmdbKey(QStringLiteral("von-hand"))));

    // A second service on the same settings plays the next start of the program. It has not seen
    // the first pass itself and can know of the applied configuration just from what was stored.
    FernConfigService neuerStart{
        maker.baseUrl(), settings, scheduler, test::FakeMakerServer::fernAutoritaet(), 2s};
    for (FernConfigService *service : {&dienst, &neuerStart}) {
        // The repeated configuration comes first, then one issued at 99, one below the newest
        // applied at 100.
        maker.fernKonfigs = {erste, konfig(2, Json{{"tmdb", "aelter"}}, 99)};
        ASSERT_TRUE(runde(*service));
    }
    ASSERT_EQ(maker.fernQuittungen.size(), 5);
    // One acknowledgement from the first pass and two from each service make five. Indexes 1 and 3
    // are the repeated configuration, 2 and 4 the older one after it.
    for (const qsizetype i : {1, 3}) {
        EXPECT_TRUE(maker.fernQuittungen[i].ok) << i;
        EXPECT_EQ(maker.fernQuittungen[i].grund, QString()) << i;
        EXPECT_FALSE(maker.fernQuittungen[i + 1].ok) << i;
        EXPECT_EQ(maker.fernQuittungen[i + 1].grund, FernConfigService::kAelter) << i;
    }
    EXPECT_EQ(settings.tmdbApiKey.text(), QStringLiteral("von-hand"));

    // A different configuration with the same issuedAt of 100 is refused, while the repeated one
    // with 100 was acknowledged. The time alone therefore does not mark a configuration as known.
    maker.fernKonfigs = {konfig(3, Json{{"tmdb", "gleich alt"}}, 100)};
    ASSERT_TRUE(runde(neuerStart));
    EXPECT_EQ(settings.tmdbApiKey.text(), QStringLiteral("von-hand")) << "as old as the newest is not newer";
    EXPECT_EQ(maker.fernQuittungen.last().grund, FernConfigService::kAelter);
}

// A signature has one spelling: the same bytes padded, in the other alphabet or with stray low bits are no
// signature, so an old wipe replayed in another spelling erases nothing the user has set up since.
TEST_F(FernConfigTest, AReplayedSignatureSpelledDifferentlyIsRefused)
{
    QByteArray wipe;
    // Repeats until the signature contains a digit in which the two base64 alphabets differ. About
    // one signature in fifteen has none, and its "standard" spelling would then equal the original
    // and be acknowledged.
    do
        wipe = konfig(1, Json{{"wipe", true}}, 100);
    while (feld(wipe, "sig").find_first_of("-_") == std::string::npos);
    maker.fernKonfigs = {wipe};
    ASSERT_TRUE(runde());
    ASSERT_EQ(panik.wipes, 1);

    const std::string sig = feld(wipe, "sig");
    std::string standard = sig;
    std::replace(standard.begin(), standard.end(), '-', '+');
    std::replace(standard.begin(), standard.end(), '_', '/');
    // 64 bytes leave four unused bits in the last of 86 digits.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string streubits = sig;
    // 85 digits hold 510 of the 512 bits, so the last digit carries two bits and its index is 0,
    // 16, 32 or 48. Setting the lowest bit turns A into B or w into x, and a lenient decoder would
    // still read the same 64 bytes.
    streubits.back() = alphabet[alphabet.find(sig.back()) | 1];
    for (const std::string &anders : {sig + "==", standard, streubits, standard + "=="}) {
        maker.fernKonfigs = {mit(wipe, "sig", anders)};
        ASSERT_TRUE(runde()) << anders;
        // The replayed wipe is also not newer than the one applied, so this reason shows that the
        // refusal comes from the signature and not from the age.
        EXPECT_EQ(maker.fernQuittungen.last().grund, FernConfigService::kUnbestaetigt) << anders;
    }
    EXPECT_EQ(panik.wipes, 1);

    // The counter-check: with the original spelling it is recognised as already applied,
    // acknowledged, and still does not wipe again.
    maker.fernKonfigs = {wipe};
    ASSERT_TRUE(runde());
    EXPECT_TRUE(maker.fernQuittungen.last().ok) << "the same spelling again is acknowledged";
    EXPECT_EQ(panik.wipes, 1);
}

// The registration: a box whose key is bound elsewhere is locked, logged once and not polled; the next good
// registration unlocks it. A poll hands the mailbox's name on.
TEST_F(FernConfigTest, ALockedBoxIsLoggedOnceAndNotPolledUntilItRegistersAgain)
{
    maker.fernGesperrt = true;
    ASSERT_TRUE(runde());
    ASSERT_TRUE(runde());
    // A refused registration ends the pass, so two passes send two registrations and no poll.
    EXPECT_EQ(aktionen(), (QStringList{"register", "register"}));
    EXPECT_TRUE(dienst.gesperrt.value());
    EXPECT_EQ(dienst.boxNr.value(), QStringLiteral("48213907"));
    // The whole log is compared, so a second note from the second pass would fail here.
    EXPECT_EQ(notes.lines(), QStringList{"FERNCONFIG gesperrt: Box 48213907 muss vom Anbieter zurueckgesetzt werden"});

    maker.fernGesperrt = false;
    maker.fernBoxNr = QStringLiteral("11112222");
    maker.fernBk = QStringLiteral("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(runde());
    EXPECT_FALSE(dienst.gesperrt.value());
    EXPECT_EQ(dienst.boxNr.value(), QStringLiteral("11112222"));
    EXPECT_EQ(aktionen(), (QStringList{"register", "register", "register", "poll"}));
    EXPECT_EQ(kasten.namen, QStringList{maker.fernBk});
    const Json abfrage = Json::parse(maker.requestsTo("/fernconfig.php", "POST").last().body.toStdString());
    // ordered_json compares the order of the fields too. "wartet" is false because no card is
    // watching; the timing test below sees it true.
    EXPECT_EQ(abfrage, (Json{{"device", geraet().toStdString()}, {"verifies", true}, {"wartet", false}}));
}

// At start up to five attempts 0, 5, 15, 40 and 90 s apart, then every 3 hours; every 5 seconds, polling only,
// while a card shows the known number.
TEST_F(FernConfigTest, PassesComeAtStartEveryThreeHoursAndEveryFiveSecondsWhileTheNumberIsShown)
{
    // With status 500 the registration fails and no poll follows, so one request stands for one
    // attempt.
    maker.status = 500;
    // The second start must change nothing; a second series of attempts would double the counts
    // below.
    dienst.start();
    dienst.start();
    qsizetype anfragen = 1;
    abwarten(anfragen);
    for (const qint64 warten : {5'000, 15'000, 40'000, 90'000}) {
        // Stops one millisecond short of the delay to show that nothing comes early; the next
        // millisecond brings the attempt. The clock is fake but the requests take real time, so
        // abwarten() has to follow before the clock moves on.
        scheduler.advanceMs(warten - 1);
        EXPECT_EQ(aktionen().size(), anfragen) << warten;
        scheduler.advanceMs(1);
        abwarten(++anfragen);
    }
    scheduler.advanceMs(90'000);
    EXPECT_EQ(aktionen(), QStringList(5, QStringLiteral("register"))) << "five attempts, then the 3-hour timer";

    maker.status = 200;
    // Watching triggers a pass at once. No registration has succeeded yet, so the number is
    // unknown and the pass registers before it polls: two requests, seven in all. The next one,
    // five seconds later, just polls.
    dienst.zuschauen(true);
    abwarten(anfragen += 2);
    scheduler.advanceMs(FernConfigService::kAbstandSichtbarMs);
    abwarten(anfragen += 1);
    EXPECT_EQ(aktionen().mid(5), (QStringList{"register", "poll", "poll"})) << "the number is known and shown";
    EXPECT_TRUE(Json::parse(maker.requestsTo("/fernconfig.php", "POST").last().body.toStdString())["wartet"]);

    dienst.zuschauen(false);
    // The clock has not moved since the last pass, so the full three hours count from here.
    // Without a watching card the pass registers again although the number is known.
    scheduler.advanceMs(FernConfigService::kAbstandMs - 1);
    EXPECT_EQ(aktionen().size(), anfragen);
    scheduler.advanceMs(1);
    abwarten(anfragen += 2);
    EXPECT_EQ(aktionen().mid(8), (QStringList{"register", "poll"}));
}
