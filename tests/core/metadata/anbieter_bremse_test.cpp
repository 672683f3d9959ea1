/*
 * Checks the brake that pauses requests to the metadata service or the provider after failures,
 * each on its own track. A failure goes in through melde(), which finds the track by the host, or
 * uses the one the caller names, and answers whether that track is now paused. Some HTTP statuses
 * pause at once, other failures only after ten in a row. Tests then compare the pause's end and
 * reason with the log and the stored file, which init() reads after a restart. The fake clock
 * decides when a pause is over.
 */
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/tmdb_config.h"
#include "core/metadata/tmdb_fehler.h"
#include "core/net/http_types.h"
#include "core/xtream/provider_result.h"
#include "support/fake_clock.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace tolvek;

namespace {

constexpr qint64 kStundeMs = 3'600'000;
// The hosts differ only in the address, and the track is chosen by host. This one must match
// apiBase in SetUp, or its failures would count for the provider.
const QString kApiHost = QStringLiteral("127.0.0.2");
const QString kAnbieterHost = QStringLiteral("127.0.0.7");

// Status 0 stands for a request that got no HTTP answer, such as a timeout or a broken connection.
ReportedFailure httpFehler(HttpFehlerArt art, int status, const QString &host, const QString &message = {})
{
    return ReportedFailure::from(HttpFehler{art, message, status, host});
}

ReportedFailure zeitUeberschreitung()
{
    return httpFehler(HttpFehlerArt::empfangsTimeout, 0, kAnbieterHost, QStringLiteral("Empfangs-Timeout nach 30 ms"));
}

class AnbieterBremseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The configuration is shared by the whole process, so the old one is kept here and put
        // back in TearDown.
        m_tmdb = TmdbConfig::current();
        TmdbConfig config;
        // Port and path are part of the base address, yet a failure carries only the host, so the
        // comparison has to work on the host alone. The image server below is a second host of the
        // same track.
        config.apiBase = QStringLiteral("http://%1:8081/3").arg(kApiHost);
        config.bildServer = QStringLiteral("http://127.0.0.3:8082");
        TmdbConfig::setCurrent(config);
    }
    void TearDown() override { TmdbConfig::setCurrent(m_tmdb); }

    // A brake as after a start: its file read.
    std::unique_ptr<AnbieterBremse> gestartet()
    {
        auto bremse = std::make_unique<AnbieterBremse>(&clock);
        QCoro::waitFor(bremse->init());
        return bremse;
    }

    // Does not wait for a write; gespeichert() does that by polling. A missing file gives an empty
    // array.
    QByteArray datei() const
    {
        QFile file(root.supportFile(AnbieterBremse::kDateiName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void schreiben(const QByteArray &text)
    {
        QFile file(root.supportFile(AnbieterBremse::kDateiName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The stored pauses once the file holds `spuren` tracks.
    nlohmann::json gespeichert(size_t spuren)
    {
        nlohmann::json json;
        // qWaitFor keeps the event loop running, so the brake's write can finish meanwhile, and
        // gives up after ten seconds.
        const bool da = QTest::qWaitFor(
            [&] {
                // Parsing without exceptions turns a missing or half-written file into a discarded
                // value, so the poll simply goes on.
                json = nlohmann::json::parse(datei().toStdString(), nullptr, false);
                return json.is_object() && json.contains("spuren") && json["spuren"].size() == spuren;
            },
            10'000);
        EXPECT_TRUE(da) << datei().toStdString();
        return json;
    }

    test::TempAppRoot root;
    test::LogNotes notes;
    test::FakeClock clock;

private:
    TmdbConfig m_tmdb;
};

TEST_F(AnbieterBremseTest, TheServicesHostsAreTheMetadataTrackAnyOtherHostTheProviderNoHostNone)
{
    // A provider error that wraps an HTTP failure is judged by the inner host, so it can land on
    // the metadata track. With an empty host or no HTTP failure at all there is no track, and the
    // caller of melde() has to say where it counts.
    const struct
    {
        ReportedFailure fehler;
        std::optional<BremsSpur> spur;
    } faelle[] = {
        {httpFehler(HttpFehlerArt::status, 404, kApiHost), BremsSpur::tmdb},
        {ReportedFailure::from(TmdbFehler(TmdbFehlerArt::keinJson, 200, QStringLiteral("127.0.0.3"))), BremsSpur::tmdb},
        {httpFehler(HttpFehlerArt::verbindung, 0, kAnbieterHost), BremsSpur::anbieter},
        {ReportedFailure::from(ProviderError{QStringLiteral("x"), HttpFehler{HttpFehlerArt::status, {}, 500, kApiHost}}),
         BremsSpur::tmdb},
        {httpFehler(HttpFehlerArt::sonstiges, 0, QString()), std::nullopt},
        {ReportedFailure::from(ProviderError{QStringLiteral("Antwort ist kein JSON")}), std::nullopt},
        {ReportedFailure::from(std::runtime_error("kaputt")), std::nullopt},
    };
    for (const auto &[fehler, spur] : faelle)
        EXPECT_EQ(AnbieterBremse::spurVon(fehler), spur) << fehler.text.toStdString();
}

TEST_F(AnbieterBremseTest, AMetadata429PausesItsTrackAtOnceAndFailuresDuringThePauseAreNotCounted)
{
    const std::unique_ptr<AnbieterBremse> bremse = gestartet();
    // Counts value changes: one when the pause starts and one when it is cleared.
    QSignalSpy geaendert(&bremse->gesperrtBisAuf(BremsSpur::tmdb), &ObservableSignal::changed);

    EXPECT_TRUE(bremse->melde(ReportedFailure::from(TmdbFehler(TmdbFehlerArt::status, 429, kApiHost))));
    // A 429 from the metadata service costs 30 minutes, 1,800,000 ms. The log line below adds the
    // same span in microseconds, as isoLocalTime() expects.
    const QDateTime bis = clock.now().addMSecs(30 * 60'000);
    EXPECT_EQ(bremse->gesperrtBisAuf(BremsSpur::tmdb).value(), bis);
    EXPECT_EQ(geaendert.count(), 1);
    EXPECT_EQ(bremse->letzterGrund(), QStringLiteral("HTTP 429 von 127.0.0.2"));
    EXPECT_FALSE(bremse->pausiert()) << "the provider's track runs on";
    EXPECT_EQ(bremse->grund(), std::nullopt);
    EXPECT_EQ(notes.lines(), QStringList{QStringLiteral("BREMSE TMDB: HTTP 429 von 127.0.0.2 — pausiert bis %1")
                                             .arg(isoLocalTime(clock.nowMicros() + 30 * 60'000'000ll))});
    const nlohmann::json datei = gespeichert(1);
    EXPECT_EQ(datei["spuren"]["tmdb"], (nlohmann::json{{"bis", bis.toMSecsSinceEpoch()}, {"grund", "HTTP 429 von 127.0.0.2"}}));

    // Twice the number that would cause a pause. The answer is true because the track is already
    // paused, not because of these failures.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(bremse->melde(httpFehler(HttpFehlerArt::verbindung, 0, kApiHost)));
    // The end does not belong to the pause: one millisecond earlier the track is still paused, at
    // the end itself it is free.
    clock.advanceMs(30 * 60'000 - 1);
    EXPECT_TRUE(bremse->pausiertAuf(BremsSpur::tmdb));
    clock.advanceMs(1);
    // This check also clears the expired pause, so the end time and reason become empty and the
    // signal fires a second time.
    EXPECT_FALSE(QCoro::waitFor(bremse->pausiertPruefen(BremsSpur::tmdb)));
    EXPECT_EQ(bremse->gesperrtBisAuf(BremsSpur::tmdb).value(), std::nullopt);
    EXPECT_EQ(geaendert.count(), 2);
    EXPECT_EQ(bremse->letzterGrund(), std::nullopt);
    // Nine is one below the limit, so a single failure carried over from the pause would make one
    // of these calls return true.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(bremse->melde(httpFehler(HttpFehlerArt::verbindung, 0, kApiHost)))
            << "failures during the pause were not counted";
}

TEST_F(AnbieterBremseTest, TheTenthFailureInARowPausesASuccessOfTheMetadataServiceStartsItsCountAgain)
{
    const std::unique_ptr<AnbieterBremse> bremse = gestartet();
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(bremse->melde(zeitUeberschreitung())) << i;
    EXPECT_TRUE(bremse->melde(zeitUeberschreitung()));
    EXPECT_TRUE(bremse->pausiert());
    // A run of failures pauses the provider for six hours, far longer than the half hour after a
    // 429 from the metadata service.
    EXPECT_EQ(bremse->gesperrtBis().value(), clock.now().addMSecs(6 * kStundeMs));
    EXPECT_EQ(bremse->grund(), QStringLiteral("10 Fehlschlaege in Folge (Empfangs-Timeout von 127.0.0.7)"));
    EXPECT_EQ(notes.lines(),
              QStringList{QStringLiteral("BREMSE ANBIETER: 10 Fehlschlaege in Folge (Empfangs-Timeout von 127.0.0.7) — "
                                         "pausiert bis %1")
                              .arg(isoLocalTime(clock.nowMicros() + 6 * kStundeMs * 1000))});

    // A failure that names no host counts where the caller says.
    const ReportedFailure ohneHost = ReportedFailure::from(std::runtime_error("Antwort unvollstaendig"));
    // These nine do not pause although the provider's track has just reached ten: each track keeps
    // its own count.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(bremse->melde(ohneHost, BremsSpur::tmdb));
    // Without this reset the first failure of the next round would be the tenth in a row and pause
    // the track.
    bremse->erfolg();
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(bremse->melde(ohneHost, BremsSpur::tmdb)) << "counted afresh after the success";
    EXPECT_TRUE(bremse->melde(ohneHost, BremsSpur::tmdb));
    EXPECT_EQ(bremse->letzterGrund(), QStringLiteral("10 Fehlschlaege in Folge (Antwort unvollstaendig)"));
    EXPECT_EQ(gespeichert(2)["spuren"].size(), 2);
}

TEST_F(AnbieterBremseTest, AFailureTextOfMoreThan120CharactersIsCutInTheReason)
{
    // The limit on both sides: 120 characters stay whole, 121 are cut to 120 and get an ellipsis.
    for (const qsizetype laenge : {120, 121}) {
        // Started without init(), so a pause stored in the first round is not loaded into the
        // second.
        AnbieterBremse bremse(&clock);
        const std::string text(size_t(laenge), 'x');
        // These failures name neither host nor track and count for the provider, which is why
        // grund() shows their text.
        for (int i = 0; i < AnbieterBremse::kFehlschlaegeBisPause; ++i)
            bremse.melde(ReportedFailure::from(std::runtime_error(text)));
        const QString erwartet = laenge == 120 ? QString(120, u'x') : QString(120, u'x') + QStringLiteral("…");
        EXPECT_EQ(bremse.grund(), QStringLiteral("10 Fehlschlaege in Folge (%1)").arg(erwartet)) << laenge;
    }
}

TEST_F(AnbieterBremseTest, NoRequestAddressAndNoKeyReachesTheReasonTheLogOrTheFile)
{
    const std::unique_ptr<AnbieterBremse> bremse = gestartet();
    const QString adresse = QStringLiteral("http://127.0.0.2:8081/3/search/movie?api_key=GEHEIMSCHLUESSEL&query=x");
    // The message contains the key, but for an HTTP status the reason is made of status and host,
    // so none of it is used.
    bremse->melde(httpFehler(HttpFehlerArt::status, 503, kApiHost, QStringLiteral("Fehler bei %1").arg(adresse)));
    EXPECT_EQ(bremse->letzterGrund(), QStringLiteral("HTTP 503 von 127.0.0.2"));
    // Here the text itself becomes part of the reason, so the key has to be masked within it.
    for (int i = 0; i < AnbieterBremse::kFehlschlaegeBisPause; ++i)
        bremse->melde(ReportedFailure::from(std::runtime_error(QStringLiteral("GET %1").arg(adresse).toStdString())));
    // Must be fatal: the lines below dereference the reason, which is empty when there is no
    // pause.
    ASSERT_TRUE(bremse->pausiert());
    EXPECT_TRUE(bremse->grund()->contains(QStringLiteral("api_key=***"))) << bremse->grund()->toStdString();

    // Both tracks have to be in the file before it is searched; otherwise the check could pass on
    // a file that lacks the critical reason.
    gespeichert(2);
    for (const QString &ort : {*bremse->grund(), *bremse->letzterGrund(), notes.lines().join(u'\n'),
                               QString::fromUtf8(datei())})
        EXPECT_FALSE(ort.contains(QStringLiteral("GEHEIMSCHLUESSEL"))) << ort.toStdString();
}

TEST_F(AnbieterBremseTest, StoredPausesHoldAfterARestartInBothFormsWhilePastAndDamagedOnesAreIgnored)
{
    // The metadata track gets this time plus one millisecond, so mixed-up tracks would show in the
    // results.
    const qint64 spaeter = clock.nowMs() + kStundeMs;
    const qint64 vorbei = clock.nowMs() - 1;
    // The flat form with "bis" at the top belongs to the provider. A pause that ended a
    // millisecond ago and an end time given as a string are dropped without a log line; only text
    // that is not JSON is logged.
    const struct
    {
        QByteArray datei;
        std::optional<qint64> anbieterBis;
        std::optional<QString> grund;
        std::optional<qint64> tmdbBis;
    } faelle[] = {
        {QStringLiteral(R"({"spuren":{"anbieter":{"bis":%1,"grund":"HTTP 403 von p"},"tmdb":{"bis":%2,"grund":null}}})")
             .arg(spaeter)
             .arg(spaeter + 1)
             .toUtf8(),
         spaeter, QStringLiteral("HTTP 403 von p"), spaeter + 1},
        {QStringLiteral(R"({"bis":%1,"grund":"alt"})").arg(spaeter).toUtf8(), spaeter, QStringLiteral("alt"),
         std::nullopt},
        {QStringLiteral(R"({"bis":%1,"grund":"alt"})").arg(vorbei).toUtf8(), std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral(R"({"spuren":{"tmdb":{"bis":"%1"}}})").arg(spaeter).toUtf8(), std::nullopt, std::nullopt,
         std::nullopt},
        {"{\"spuren\":", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &[text, anbieterBis, grund, tmdbBis] : faelle) {
        schreiben(text);
        const test::LogNotes eigeneNotes;
        const std::unique_ptr<AnbieterBremse> bremse = gestartet();
        const auto ms = [](const std::optional<QDateTime> &bis) {
            return bis ? std::optional<qint64>(bis->toMSecsSinceEpoch()) : std::nullopt;
        };
        EXPECT_EQ(bremse->pausiert(), anbieterBis.has_value()) << text.toStdString();
        EXPECT_EQ(ms(bremse->gesperrtBis().value()), anbieterBis) << text.toStdString();
        EXPECT_EQ(bremse->grund(), grund) << text.toStdString();
        EXPECT_EQ(ms(bremse->gesperrtBisAuf(BremsSpur::tmdb).value()), tmdbBis) << text.toStdString();
        // Picks out the truncated case, the one text without a closing brace. The first case
        // begins the same way, so the start alone would not tell them apart.
        EXPECT_EQ(eigeneNotes.lines(),
                  text.startsWith("{\"spuren\":") && !text.contains('}')
                      ? QStringList{QStringLiteral("BREMSE: anbieter_bremse.json unlesbar — keine Pause uebernommen")}
                      : QStringList())
            << text.toStdString();
    }
}

} // namespace
