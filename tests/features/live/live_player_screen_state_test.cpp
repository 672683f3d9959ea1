#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "core/metadata/workload_gate.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/mask.h"
#include "core/utils/quality_variants.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/xtream_urls.h"
#include "features/live/live_player_screen_state.h"
#include "features/live/picture_motion.h"
#include "features/live/programm_zeilen.h"
#include "features/live/standstill_watch.h"
#include "features/live/variant_auswahl_fake.h"
#include "l10n/app_localizations.h"
#include "support/fake_player_controller.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

// Readable texts in failure messages.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

LiveChannel kanal(qint64 id, const QString &name, const QString &server = QStringLiteral("http://127.0.0.1:8001"))
{
    return LiveChannel({.streamId = id, .name = name, .url = QStringLiteral("%1/live/u/p/%2.ts").arg(server).arg(id)});
}

// An account probe that takes `ms` on the test's scheduler and then gives `antwort`.
QCoro::Task<std::optional<bool>> langsameProbe(Scheduler *scheduler, qint64 ms, int *aufrufe,
                                               const std::optional<bool> *antwort)
{
    ++*aufrufe;
    if (ms > 0) {
        const SchedulerPause pause{*scheduler, ms};
        co_await pause;
    }
    co_return *antwort;
}

// A playing stream for `ms`: a frame every 50 ms, and its position every 250 ms, as the engine reports them.
void spielt(test::ScreenHarness &h, test::FakePlayerController *player, qint64 ms)
{
    static qint64 position = 0;
    for (qint64 t = 50; t <= ms; t += 50) {
        h.advanceMs(50);
        position += 50;
        player->sendFramePosition(std::chrono::milliseconds(position));
        if (t % 250 == 0)
            player->sendPosition(std::chrono::milliseconds(position));
    }
}

struct GemerkteVarianten final : VariantMemory
{
    QMap<QString, qint64> gut;
    QStringList gemerkt;
    QStringList vergessen;
    QCoro::Task<> init() override { co_return; }
    qint64 goodFor(const QString &key) const override { return gut.value(key); }
    QCoro::Task<> remember(QString key, qint64 streamId) override
    {
        gemerkt << QStringLiteral("%1=%2").arg(key).arg(streamId);
        co_return;
    }
    QCoro::Task<> forget(QString key) override
    {
        vergessen << key;
        co_return;
    }
};

struct Messungen final : StreamQualityCache
{
    QList<std::pair<qint64, StreamQuality>> records;
    QCoro::Task<> record(qint64 streamId, StreamQuality quality) override
    {
        records.append({streamId, quality});
        co_return;
    }
};

class LivePlayerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().bufferAuto = true;
        AppSettings::instance().bundleChannels = true;
        AppSettings::instance().playerVolume = 100;
        VariantMemory::install(&m_memory);
        VariantAuswahl::install(&m_auswahl);
        StreamQualityCache::install(&m_messungen);
        m_adressen.setClock(&h.scheduler().clock);
    }
    void TearDown() override
    {
        m_state.reset();
        VariantMemory::install(nullptr);
        VariantAuswahl::install(nullptr);
        StreamQualityCache::install(nullptr);
    }

    // Two servers that take part in the failover, so that a failure asks the probe.
    void zweiServer()
    {
        m_adressen.uebernehmen({u"http://127.0.0.1:8001"_s, u"http://127.0.0.1:8002"_s},
                               {AdressModus::automatisch, AdressModus::automatisch});
    }

    LivePlayerScreenState &starte(QList<LiveChannel> channels, int index = 0, QList<LiveChannel> all = {},
                                  std::function<void(test::FakePlayerController &)> vorStart = {})
    {
        LivePlayerUmgebung u;
        u.controller = [this, vorStart] {
            auto fake = std::make_unique<test::FakePlayerController>();
            m_player = fake.get();
            m_calls = fake->calls;
            if (vorStart)
                vorStart(*fake);
            return fake;
        };
        u.clock = &h.scheduler().clock;
        u.scheduler = &h.scheduler();
        u.adressWahl = &m_adressen;
        u.imHintergrund = [this] { return m_hintergrund; };
        Scheduler *s = &h.scheduler();
        const qint64 ms = m_pruefungMs;
        int *zaehler = &m_pruefungen;
        const std::optional<bool> *antwort = &m_probeAntwort;
        u.frageAdresse = [s, ms, zaehler, antwort] { return langsameProbe(s, ms, zaehler, antwort); };
        u.kurzEpg = m_kurzEpg ? m_kurzEpg : [this](qint64, int) { return sofort(m_epg); };
        u.archivAdresse = [](qint64 streamId, const QDateTime &start, int minutes) {
            return xtreamTimeshiftUrl(u"http://127.0.0.1:8001"_s, u"u"_s, u"p"_s, streamId, start, minutes);
        };
        if (all.isEmpty())
            all = channels;
        if (m_uebergabe) {
            m_player = static_cast<test::FakePlayerController *>(m_uebergabe->player.get());
            m_calls = m_player->calls;
            u.startVariante = m_uebergabe->kanal;
            u.uebernahme = std::exchange(m_uebergabe, std::nullopt);
        }
        m_state = std::make_unique<LivePlayerScreenState>(channels, index, all, u);
        return *m_state;
    }

    // Later calls of `zeilen` start after the lines written so far.
    void neueZeilen() { m_ab = h.logLines().size(); }

    // The live player's own lines.
    QStringList zeilen()
    {
        QStringList eigene;
        for (const QString &z : h.logLines().mid(m_ab))
            if (z.startsWith(u"ZAPP") || z.startsWith(u"KEIN BILD") || z.startsWith(u"ERSTES BILD") ||
                z.startsWith(u"AUTOMATIK") || z.startsWith(u"PUFFER"))
                eigene << z;
        return eigene;
    }

    test::ScreenHarness h;
    AdressWahl m_adressen;
    GemerkteVarianten m_memory;
    test::VariantAuswahlFake m_auswahl;
    Messungen m_messungen;
    bool m_hintergrund = false;
    qint64 m_pruefungMs = 0;
    int m_pruefungen = 0;
    std::optional<bool> m_probeAntwort = true;
    test::FakePlayerController *m_player = nullptr;
    std::shared_ptr<QStringList> m_calls;
    std::unique_ptr<LivePlayerScreenState> m_state;
    qsizetype m_ab = 0;
    QList<EpgEntry> m_epg;
    std::function<QCoro::Task<QList<EpgEntry>>(qint64, int)> m_kurzEpg;
    /// The preview's stream the next `starte` goes on with.
    std::optional<LiveUebergabe> m_uebergabe;

    static QCoro::Task<QList<EpgEntry>> sofort(QList<EpgEntry> eintraege) { co_return eintraege; }
};

TEST_F(LivePlayerStateTest, StartInitialisesTheVolumeAndOpensWithTheZapLinesOfTheBufferMode)
{
    for (const bool automatisch : {true, false}) {
        AppSettings::instance().bufferAuto = automatisch;
        AppSettings::instance().playerVolume = 40;
        neueZeilen();
        auto &s = starte({kanal(7, u"Das Erste"_s)}, 0, {}, [](test::FakePlayerController &p) {
            p.startBuffer = 12;
            p.halten(u"open"_s);
        });
        h.advanceMs(250);
        m_player->freigeben(u"open"_s);
        h.waitForFrames();
        EXPECT_THAT(*m_calls, ElementsAre(u"init"_s, u"setVolume 40"_s, u"open "_s + s.channel().url()));
        EXPECT_THAT(zeilen(), ElementsAre(automatisch ? u"ZAPPEN → Das Erste (Vorrat 12s, gelernt)"_s
                                                      : u"ZAPPEN → Das Erste (Vorrat 12s, fest)"_s,
                                          u"ZAPP-TEILE open=250ms — Das Erste"_s));
        EXPECT_EQ(WorkloadGate::instance().running(), 1);
        m_state.reset();
        EXPECT_EQ(WorkloadGate::instance().running(), 0);
        EXPECT_EQ(m_calls->last(), u"dispose"_s);
    }
}

TEST_F(LivePlayerStateTest, OpensOnTheServerTheFailoverSelects)
{
    m_adressen.uebernehmen({u"http://127.0.0.1:8001"_s, u"http://127.0.0.1:8002"_s},
                           {AdressModus::automatisch, AdressModus::automatisch});
    auto &s = starte({kanal(7, u"Arte"_s, u"http://127.0.0.1:8002"_s)});
    EXPECT_EQ(s.currentAddress(), u"http://127.0.0.1:8001/live/u/p/7.ts"_s);
    EXPECT_EQ(m_player->opened(), QStringList{*s.currentAddress()});
}

TEST_F(LivePlayerStateTest, AChannelWithoutVariantsIsRetriedAfterTenAndFifteenSecondsThenGivenUp)
{
    auto &s = starte({kanal(7, u"Arte"_s)});
    h.advanceMs(29'999);
    EXPECT_EQ(m_player->opened().size(), 3);
    EXPECT_FALSE(s.errorText());
    h.advanceMs(1);
    EXPECT_THAT(zeilen(),
                ElementsAre(u"ZAPPEN → Arte (Vorrat 30s, gelernt)"_s, u"ZAPP-TEILE open=0ms — Arte"_s,
                            u"KEIN BILD nach 5.0s — Arte"_s, u"KEIN BILD — Neuversuch 1, wartet 10s: Arte"_s,
                            u"KEIN BILD nach 10.0s — Arte"_s, u"KEIN BILD — Neuversuch 2, wartet 15s: Arte"_s,
                            u"KEIN BILD nach 15.0s — Arte"_s, u"KEIN BILD — aufgegeben nach 2 Neuversuchen: Arte"_s));
    EXPECT_EQ(s.errorText(), AppTexte::texte().liveNoQualityAvailable());
    h.advanceMs(60'000);
    EXPECT_EQ(m_player->opened().size(), 3) << "given up: nothing runs until the user acts";

    // Going live again starts afresh.
    QCoro::waitFor(s.goLive());
    EXPECT_FALSE(s.errorText());
    m_player->sendLiefert();
    EXPECT_EQ(s.retries(), 0);
    EXPECT_EQ(zeilen().last(), u"ERSTES BILD nach 0.0s — Arte"_s);
}

TEST_F(LivePlayerStateTest, APictureOrAZapDuringTheAddressCheckEndsTheOlderVerdict)
{
    zweiServer();
    m_pruefungMs = 2'000;
    for (const bool zap : {false, true}) {
        neueZeilen();
        auto &s = starte({kanal(7, u"Arte"_s), kanal(8, u"Kika"_s)});
        h.advanceMs(6'000); // the check runs from 5 to 7 s
        if (zap)
            QCoro::waitFor(s.tune());
        else
            m_player->sendLiefert();
        h.advanceMs(1'500);
        EXPECT_THAT(zeilen().filter(u"Neuversuch"_s), IsEmpty()) << zap;
        EXPECT_EQ(m_player->opened().size(), zap ? 2 : 1);
        if (zap) {
            h.advanceMs(3'500); // the new clock's own verdict, 5 s after the zap
            EXPECT_THAT(zeilen().filter(u"KEIN BILD nach"_s),
                        ElementsAre(u"KEIN BILD nach 5.0s — Arte"_s, u"KEIN BILD nach 5.0s — Arte"_s));
        } else {
            EXPECT_EQ(zeilen().filter(u"BILD nach"_s),
                      (QStringList{u"KEIN BILD nach 5.0s — Arte"_s, u"ERSTES BILD nach 6.0s — Arte"_s}));
        }
    }
}

TEST_F(LivePlayerStateTest, AnArchiveWithoutPictureGetsOneRetryThenPlaysLive)
{
    auto &s = starte({kanal(7, u"Arte"_s)});
    m_player->sendLiefert();
    const QString archiv = u"http://127.0.0.1:8001/timeshift/u/p/60/2026-03-01:20-15/7.ts"_s;
    neueZeilen();
    QCoro::waitFor(s.openTimeshift(QDateTime(QDate(2026, 3, 1), QTime(20, 15)), 60, 7));
    h.advanceMs(15'000);
    EXPECT_THAT(zeilen(), ElementsAre(u"ZAPPEN → Arte (Vorrat 30s, gelernt)"_s, u"KEIN BILD nach 5.0s — Arte"_s,
                                      u"KEIN BILD — Neuversuch 1, wartet 10s: Arte"_s, u"KEIN BILD nach 10.0s — Arte"_s,
                                      u"KEIN BILD im Archiv — zurueck auf Live nach 1 Neuversuch: Arte"_s,
                                      u"ZAPPEN → Arte (Vorrat 30s, gelernt)"_s));
    EXPECT_THAT(m_player->opened().mid(1), ElementsAre(archiv, archiv, s.channel().url()));
    EXPECT_FALSE(s.timeshiftStart());
}

TEST_F(LivePlayerStateTest, OnlyPausedOrDetachedMakesTheReturnReopen)
{
    const std::pair<LebensPhase, bool> faelle[] = {{LebensPhase::paused, true},
                                                   {LebensPhase::detached, true},
                                                   {LebensPhase::hidden, false},
                                                   {LebensPhase::inactive, false}};
    for (const auto &[phase, reopens] : faelle) {
        auto &s = starte({kanal(7, u"Arte"_s)});
        s.didChangeAppLifecycleState(LebensPhase::inactive);
        s.didChangeAppLifecycleState(phase);
        s.didChangeAppLifecycleState(LebensPhase::resumed);
        s.didChangeAppLifecycleState(LebensPhase::resumed);
        EXPECT_EQ(m_player->opened().size(), reopens ? 2 : 1) << int(phase);
    }
}

TEST_F(LivePlayerStateTest, TheClockInTheBackgroundWritesOneLineAndTheReturnOpensAfresh)
{
    auto &s = starte({kanal(7, u"Arte"_s)});
    neueZeilen();
    m_hintergrund = true;
    s.didChangeAppLifecycleState(LebensPhase::paused);
    h.advanceMs(60'000);
    EXPECT_THAT(zeilen(), ElementsAre(u"KEIN BILD — App im Hintergrund, keine Wertung: Arte"_s));
    EXPECT_EQ(m_player->opened().size(), 1);

    m_hintergrund = false;
    neueZeilen();
    s.didChangeAppLifecycleState(LebensPhase::resumed);
    h.advanceMs(5'000);
    EXPECT_THAT(zeilen(), ElementsAre(u"ZAPPEN → Arte (Vorrat 30s, gelernt)"_s, u"KEIN BILD nach 5.0s — Arte"_s,
                                      u"KEIN BILD — Neuversuch 1, wartet 10s: Arte"_s));
}

TEST_F(LivePlayerStateTest, ASecondEndOfStreamWithinThreeSecondsReopensThreeSecondsLater)
{
    auto &s = starte({kanal(7, u"Arte"_s)});
    m_player->sendLiefert();
    m_player->sendCompleted();
    EXPECT_EQ(m_player->opened().size(), 2);
    EXPECT_TRUE(s.buffering());
    h.advanceMs(1'000);
    m_player->sendCompleted();
    h.advanceMs(2'999);
    EXPECT_EQ(m_player->opened().size(), 2);
    h.advanceMs(1);
    EXPECT_EQ(m_player->opened().size(), 3);
    EXPECT_EQ(h.logLines().filter(u"ABRISS"_s), QStringList(2, u"ABRISS Ende des Stroms — Arte: neuer Versuch"_s));
}

TEST_F(LivePlayerStateTest, EngineErrorsAreShownUnlessBlackAndStaleOnesChangeNothing)
{
    const L t = AppTexte::texte();
    // A refused connection reaches no server: it says so, not that the server refused the stream.
    const QString abgelehnt = u"ffmpeg: tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused"_s;
    const std::pair<QString, std::optional<QString>> faelle[] = {
        {abgelehnt, t.liveErrorNoConnection()},
        {u"VIDEO_DECODING_STALLED seit 4 s"_s, std::nullopt},
    };
    for (const auto &[text, gezeigt] : faelle) {
        auto &s = starte({kanal(7, u"Arte"_s)});
        m_player->sendError(text);
        EXPECT_EQ(s.errorText(), gezeigt) << qPrintable(text);
    }
    EXPECT_THAT(h.logLines().filter(u"PLAYER FEHLER"_s), ElementsAre(u"PLAYER FEHLER — Arte: "_s + abgelehnt))
        << "the engine's line stays in the log";

    zweiServer();
    m_pruefungMs = 2'000;
    auto &s = starte({kanal(7, u"Arte"_s)});
    m_player->sendError(u"Verbindung verloren"_s);
    QCoro::waitFor(s.tune()); // a newer opening while the address is checked
    h.advanceMs(2'000);
    EXPECT_FALSE(s.errorText());
}

TEST_F(LivePlayerStateTest, NoPictureFallsBackThroughTheUntriedVariantsThenShowsTheError)
{
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Arte SD"_s),
                                     kanal(4, u"Kika"_s)};
    auto &s = starte({alle[0], alle[3]}, 0, alle);
    EXPECT_EQ(s.channel().name(), u"Arte HD"_s) << "the middle variant starts";
    h.advanceMs(5'000);
    EXPECT_EQ(s.channel().name(), u"Arte FHD"_s);
    h.advanceMs(1'000);
    m_player->sendError(u"kaputt"_s); // within 3 s of the verdict's fallback: no second one
    EXPECT_EQ(s.channel().name(), u"Arte FHD"_s);
    EXPECT_EQ(s.errorText(), AppTexte::texte().liveErrorNotPlayable());
    h.advanceMs(4'000);
    EXPECT_EQ(s.channel().name(), u"Arte SD"_s);
    EXPECT_FALSE(s.errorText());
    h.advanceMs(5'000);
    EXPECT_THAT(zeilen().filter(u"AUTOMATIK"_s),
                ElementsAre(u"AUTOMATIK [Ausweichen — kein Bild nach 5 s] Arte HD → Arte FHD"_s,
                            u"AUTOMATIK [Ausweichen — kein Bild nach 5 s] Arte FHD → Arte SD"_s));
    EXPECT_EQ(s.errorText(), AppTexte::texte().liveNoQualityAvailable());
}

TEST_F(LivePlayerStateTest, ARememberedGoodVariantStartsWhenItIsAnotherVariantOfTheChannel)
{
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Arte SD"_s)};
    const QString key = QualityVariants::baseKey(u"Arte"_s);
    const std::pair<qint64, QString> faelle[] = {
        {1, u"Arte FHD"_s}, {3, u"Arte HD"_s}, {9, u"Arte HD"_s}, {0, u"Arte HD"_s}};
    for (const auto &[gut, erwartet] : faelle) {
        m_memory.gut[key] = gut;
        EXPECT_EQ(starte({alle[2]}, 0, alle).channel().name(), erwartet) << gut;
    }
}

TEST_F(LivePlayerStateTest, ThreeCalmMinutesAfterThePictureRememberTheVariantUnlessAStallOrTheArchiveIntervenes)
{
    auto &s = starte({kanal(7, u"Arte"_s)});
    m_player->sendLiefert();
    h.advanceMs(170'000);
    m_player->sendBuffering(true);
    m_player->sendBuffering(false);
    h.advanceMs(60'000);
    EXPECT_THAT(m_memory.gemerkt, IsEmpty()) << "a stall cancels the calm timer";
    m_player->sendPlaying(true);
    h.advanceMs(180'000);
    EXPECT_EQ(m_memory.gemerkt, QStringList{QualityVariants::baseKey(u"Arte"_s) + u"=7"_s});

    QCoro::waitFor(s.openTimeshift(QDateTime::currentDateTime(), 60, 7));
    m_player->sendLiefert();
    h.advanceMs(180'000);
    EXPECT_EQ(m_memory.gemerkt.size(), 1) << "not while an archive plays";
}

TEST_F(LivePlayerStateTest, TheMeasurementEightSecondsAfterPlaybackRecordsTheQualityOfTheSameChannel)
{
    auto &s = starte({kanal(7, u"Arte"_s), kanal(8, u"Kika"_s)}, 0, {}, [](test::FakePlayerController &p) {
        p.videoInfoAntwort = VideoInfo{1920, 1080, 6500};
        p.interlacedAntwort = true;
    });
    m_player->sendPlaying(true);
    h.advanceMs(5'000);
    m_player->sendPlaying(false);
    m_player->sendPlaying(true); // a new start moves the measurement
    h.advanceMs(7'999);
    EXPECT_THAT(m_messungen.records, IsEmpty());
    h.advanceMs(1);
    ASSERT_EQ(m_messungen.records.size(), 1);
    EXPECT_EQ(m_messungen.records[0].first, 7);
    EXPECT_EQ(m_messungen.records[0].second, (StreamQuality{1920, 1080, 6500, true, h.scheduler().clock.nowMs()}));

    // Without video information nothing is recorded.
    m_player->videoInfoAntwort.reset();
    m_player->sendPlaying(true);
    h.advanceMs(8'000);
    EXPECT_EQ(m_messungen.records.size(), 1);
    Q_UNUSED(s);
}

TEST_F(LivePlayerStateTest, DeinterlacingAsksEvery400MsAtMostSixTimesOncePerOpening)
{
    struct Fall
    {
        int unbekannt; // rounds answering "unknown" before the answer
        std::optional<QString> gesetzt;
        int fragen;
    };
    const Fall faelle[] = {{0, u"setDeinterlace false"_s, 1}, {2, u"setDeinterlace false"_s, 3}, {6, {}, 6}};
    for (const Fall &f : faelle) {
        auto &s = starte({kanal(7, u"Arte"_s)});
        Q_UNUSED(s);
        m_player->interlacedAntwort.reset();
        m_player->sendPlaying(true);
        h.advanceMs(400 * f.unbekannt);
        m_player->interlacedAntwort = false;
        h.advanceMs(5'000);
        m_player->sendPlaying(false);
        m_player->sendPlaying(true); // the same opening: no second round of questions
        h.advanceMs(5'000);
        EXPECT_EQ(m_calls->filter(u"isInterlaced"_s).size(), f.fragen) << f.unbekannt;
        EXPECT_EQ(m_calls->filter(u"setDeinterlace"_s), f.gesetzt ? QStringList{*f.gesetzt} : QStringList{});
    }
}

TEST_F(LivePlayerStateTest, ClosingWhileTheStartWaitsNeitherOpensNorFails)
{
    starte({kanal(7, u"Arte"_s)}, 0, {}, [](test::FakePlayerController &p) { p.halten(u"init"_s); });
    QPointer<test::FakePlayerController> player(m_player);
    m_state.reset();
    h.advanceMs(10'000);
    EXPECT_THAT(*m_calls, ElementsAre(u"init"_s, u"dispose"_s));
    EXPECT_TRUE(player.isNull());
    EXPECT_THAT(zeilen(), IsEmpty());
}

QList<LiveChannel> arteStufen(const QStringList &stufen)
{
    QList<LiveChannel> alle;
    for (qsizetype i = 0; i < stufen.size(); ++i)
        alle << kanal(i + 1, u"Arte "_s + stufen[i]);
    return alle;
}

TEST_F(LivePlayerStateTest, TheStartPlaysTheMiddleAutomaticVariantOrTheHandPickWhenNoneIsAutomatic)
{
    struct Fall
    {
        QStringList stufen;
        QSet<qint64> aus;
        qint64 hand;
        QString erwartet;
    };
    const Fall faelle[] = {
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {}, 0, u"Arte HD"_s},
        {{u"FHD"_s, u"HD"_s}, {}, 0, u"Arte HD"_s},
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {1}, 2, u"Arte SD"_s}, // a hand pick counts only without automatic ones
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {1, 2, 3}, 2, u"Arte HD"_s},
        {{u"FHD"_s, u"HD"_s, u"SD"_s}, {1, 2, 3}, 1, u"Arte FHD"_s},
    };
    for (const Fall &f : faelle) {
        m_auswahl.aus = f.aus;
        m_auswahl.hand = f.hand;
        const QList<LiveChannel> alle = arteStufen(f.stufen);
        EXPECT_EQ(starte({alle.last()}, 0, alle).channel().name(), f.erwartet) << f.stufen.join(u',').toStdString();
    }
}

TEST_F(LivePlayerStateTest, WithEveryVariantUntickedTheHandPickOnlyRetriesAndNeverSwitches)
{
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    m_auswahl.aus = {1, 2, 3};
    m_auswahl.hand = 2;
    auto &s = starte({alle[0]}, 0, alle);
    EXPECT_TRUE(s.automatikAus());
    h.advanceMs(30'000);
    EXPECT_THAT(zeilen().filter(u"KEIN BILD —"_s),
                ElementsAre(u"KEIN BILD — Neuversuch 1, wartet 10s: Arte HD"_s,
                            u"KEIN BILD — Neuversuch 2, wartet 15s: Arte HD"_s,
                            u"KEIN BILD — aufgegeben nach 2 Neuversuchen: Arte HD"_s));

    // An engine error reconnects on the same level; calm playback never steps up.
    neueZeilen();
    m_player->sendLiefert();
    m_player->sendError(u"kaputt"_s);
    h.advanceMs(600'000);
    EXPECT_THAT(zeilen().filter(u"AUTOMATIK"_s),
                ElementsAre(u"AUTOMATIK [aus — kein Wechsel] Arte HD: neuer Versuch auf derselben Stufe"_s));
    EXPECT_EQ(m_player->opened().last(), alle[1].url());
    EXPECT_EQ(s.channel().name(), u"Arte HD"_s);
}

TEST_F(LivePlayerStateTest, FourCalmMinutesStepUpOnceAndAStallSoonAfterStepsBackDownAndBlocksTenMinutes)
{
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    m_memory.gut[QualityVariants::baseKey(u"Arte"_s)] = 3;
    auto &s = starte({alle[0]}, 0, alle);
    ASSERT_EQ(s.channel().name(), u"Arte SD"_s);
    m_player->sendLiefert();
    neueZeilen();
    h.advanceMs(239'999);
    EXPECT_THAT(zeilen(), IsEmpty());
    h.advanceMs(1);
    EXPECT_EQ(s.channel().name(), u"Arte HD"_s) << "one step, not to the best";
    m_player->sendLiefert();

    h.advanceMs(60'000);
    m_player->sendBuffering(true);
    EXPECT_EQ(s.channel().name(), u"Arte SD"_s);
    m_player->sendBuffering(false);
    m_player->sendLiefert();
    EXPECT_THAT(zeilen().filter(u"AUTOMATIK"_s),
                ElementsAre(u"AUTOMATIK [hoch — 4 Minuten ohne Aussetzer] Arte SD → Arte HD (Vorrat 30s)"_s,
                            u"AUTOMATIK [runter — es ruckelte trotz mehr Vorrat] Arte HD → Arte SD (Vorrat 30s)"_s));

    h.advanceMs(599'999); // 240 calm seconds passed long ago, but the block holds until 600 s after the stall
    EXPECT_EQ(s.channel().name(), u"Arte SD"_s);
    h.advanceMs(1);
    EXPECT_EQ(s.channel().name(), u"Arte HD"_s);
}

TEST_F(LivePlayerStateTest, ThreeStallsChangeTheVariantOnlyOnceTheGrowingBufferHadItsMinute)
{
    struct Fall
    {
        bool bufferAuto;
        QList<qint64> stallsS; // seconds after the tune
        std::optional<qint64> wechselBeiS;
    };
    const Fall faelle[] = {
        {true, {20, 30, 40, 50, 60, 70}, std::nullopt},
        {true, {20, 30, 40, 50, 60, 85}, 85},
        {true, {5, 11, 20, 30}, std::nullopt}, // the first 12 s do not count
        {false, {20, 30, 40}, 40},
        {false, {20, 30, 66}, std::nullopt}, // more than 45 s apart
    };
    for (const Fall &f : faelle) {
        AppSettings::instance().bufferAuto = f.bufferAuto;
        AppSettings::instance().bufferLearnedLive = 4; // the tuner keeps room below 60 s
        const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
        auto &s = starte({alle[0]}, 0, alle);
        m_player->sendLiefert();
        qint64 jetztS = 0;
        std::optional<qint64> gewechselt;
        for (const qint64 t : f.stallsS) {
            h.advanceMs((t - jetztS) * 1000);
            jetztS = t;
            m_player->sendBuffering(true);
            m_player->sendBuffering(false);
            if (!gewechselt && s.channel().name() != u"Arte HD"_s)
                gewechselt = t;
        }
        EXPECT_EQ(gewechselt, f.wechselBeiS) << f.bufferAuto << ' ' << f.stallsS.last();
        if (gewechselt) {
            EXPECT_EQ(s.channel().name(), u"Arte SD"_s) << "the best lower variant first";
        }
    }
}

TEST_F(LivePlayerStateTest, StallsStepDownThenUpThenToRawAndFinallyForgetTheGoodVariant)
{
    AppSettings::instance().bufferAuto = false;
    const QList<LiveChannel> alle = arteStufen({u"4K"_s, u"FHD"_s, u"HD"_s, u"RAW"_s});
    auto &s = starte({alle[0]}, 0, alle);
    QStringList gespielt{s.channel().name()};
    for (int serie = 0; serie < 4; ++serie) {
        m_player->sendLiefert();
        h.advanceMs(12'000);
        for (int i = 0; i < 3; ++i) {
            m_player->sendBuffering(true);
            m_player->sendBuffering(false);
            h.advanceMs(1'000);
        }
        if (s.channel().name() != gespielt.last())
            gespielt << s.channel().name();
    }
    EXPECT_THAT(gespielt, ElementsAre(u"Arte HD"_s, u"Arte FHD"_s, u"Arte 4K"_s, u"Arte RAW"_s));
    EXPECT_EQ(m_memory.vergessen, QStringList{QualityVariants::baseKey(u"Arte"_s)});

    // 180 calm seconds of playback give every variant its chance again.
    m_player->sendPlaying(true);
    h.advanceMs(180'000);
    for (int i = 0; i < 3; ++i) {
        m_player->sendBuffering(true);
        m_player->sendBuffering(false);
    }
    EXPECT_EQ(s.channel().name(), u"Arte HD"_s) << "the lowest one above a RAW variant";
}

TEST_F(LivePlayerStateTest, AStreamOnAServerNoLongerSelectedMovesThereWithoutAProbe)
{
    zweiServer();
    auto &s = starte({kanal(7, u"Arte"_s)});
    m_player->sendLiefert();
    // Another player finds the first server failing for more than 20 s.
    m_adressen.gescheitertMit(u"http://127.0.0.1:8001"_s);
    h.advanceMs(21'000);
    m_adressen.gescheitertMit(u"http://127.0.0.1:8001"_s);
    m_player->sendError(u"Verbindung verloren"_s);
    EXPECT_EQ(m_pruefungen, 0);
    EXPECT_THAT(m_calls->mid(m_calls->size() - 2),
                ElementsAre(u"stop"_s, u"open http://127.0.0.1:8002/live/u/p/7.ts"_s));
    EXPECT_TRUE(s.buffering());
    EXPECT_FALSE(s.errorText()) << "a moved stream shows no error";
    h.advanceMs(5'000);
    EXPECT_THAT(zeilen().filter(u"KEIN BILD nach"_s), ElementsAre(u"KEIN BILD nach 5.0s — Arte"_s));
}

TEST_F(LivePlayerStateTest, TheProbesVerdictDecidesWhetherTheFailingServerIsCharged)
{
    struct Fall
    {
        std::optional<bool> antwort;
        bool istFehler;
        bool belastet; // a failure of the server was reported
        bool zeile;    // "ADRESSE antwortet"
    };
    const Fall faelle[] = {
        {true, false, false, true}, {true, true, false, true},           {false, false, true, false},
        {false, true, true, false}, {std::nullopt, false, false, false}, {std::nullopt, true, true, false},
    };
    for (const Fall &f : faelle) {
        m_state.reset();
        m_adressen = AdressWahl();
        m_adressen.setClock(&h.scheduler().clock);
        zweiServer();
        m_probeAntwort = f.antwort;
        neueZeilen();
        const int vorher = m_pruefungen;
        auto &s = starte({kanal(7, u"Arte"_s)});
        if (f.istFehler)
            m_player->sendError(u"kaputt"_s);
        else
            h.advanceMs(5'000);
        EXPECT_EQ(m_pruefungen - vorher, 1);
        // A charged server moves away once it has failed for more than 20 s: a second charge shows it.
        h.advanceMs(21'000);
        const std::optional<QString> ersatz = m_adressen.gescheitertMit(u"http://127.0.0.1:8001"_s);
        const QString fall = QStringLiteral("%1/%2").arg(f.antwort ? int(*f.antwort) : -1).arg(f.istFehler);
        EXPECT_EQ(ersatz.has_value(), f.belastet) << qPrintable(fall);
        const QStringList antwortet =
            h.logLines().mid(m_ab).filter(u"ADRESSE antwortet — kein Ausfall der Adresse, nur dieser Sender: Arte"_s);
        EXPECT_EQ(!antwortet.isEmpty(), f.zeile) << qPrintable(fall);
        Q_UNUSED(s);
    }
}

TEST_F(LivePlayerStateTest, TheVerdictAndTheErrorOfOneOpeningShareOneProbe)
{
    zweiServer();
    m_pruefungMs = 1'000;
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    auto &s = starte({alle[0]}, 0, alle);
    h.advanceMs(5'000);
    m_player->sendError(u"kaputt"_s);
    h.advanceMs(1'000);
    EXPECT_EQ(m_pruefungen, 1);
    EXPECT_EQ(zeilen().filter(u"Ausweichen"_s).size(), 1) << "one fallback for both";
    h.advanceMs(10'000);
    m_player->sendError(u"kaputt"_s);
    h.advanceMs(1'000);
    EXPECT_EQ(m_pruefungen, 2) << "a probe older than 10 s is asked afresh";
    Q_UNUSED(s);
}

TEST_F(LivePlayerStateTest, TheSheetsHandPickLocksTheVariantAndTicksChangeTheAutomaticChoice)
{
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    auto &s = starte({alle[0]}, 0, alle);
    m_player->sendLiefert();
    const QString key = s.baseKey();
    QCoro::waitFor(s.setzeAutomatik(key, alle[0], false));
    QCoro::waitFor(s.setzeAutomatik(key, alle[0], true));
    QCoro::waitFor(s.setzeAutomatik(key, alle[0], false));
    QCoro::waitFor(s.waehleVonHand(key, alle[2]));
    EXPECT_TRUE(s.variantLocked());
    EXPECT_EQ(s.channel().name(), u"Arte SD"_s);
    EXPECT_EQ(m_auswahl.aus, QSet<qint64>{1});
    EXPECT_EQ(m_auswahl.handWahlen, QStringList{QualityVariants::baseKey(u"Arte"_s) + u"=3"_s});
    EXPECT_THAT(h.logLines().filter(u"AUTOMATIK"_s),
                ElementsAre(u"AUTOMATIK-AUSWAHL Arte FHD: raus"_s, u"AUTOMATIK-AUSWAHL Arte FHD: dabei"_s,
                            u"AUTOMATIK-AUSWAHL Arte FHD: raus"_s, u"AUTOMATIK [?] Arte HD → Arte SD (Vorrat 30s)"_s));
    m_player->sendLiefert();
    h.advanceMs(600'000);
    EXPECT_EQ(s.channel().name(), u"Arte SD"_s) << "a hand pick is not upgraded";
    QCoro::waitFor(s.tune());
    EXPECT_FALSE(s.variantLocked());
}

TEST_F(LivePlayerStateTest, TheArchiveVariantIsTheBestVariantWithCatchUp)
{
    const auto mitArchiv = [](qint64 id, const QString &name, bool archiv) {
        return LiveChannel({.streamId = id,
                            .name = name,
                            .url = QStringLiteral("http://127.0.0.1:8001/live/u/p/%1.ts").arg(id),
                            .archive = archiv});
    };
    const std::pair<QList<bool>, std::optional<qint64>> faelle[] = {
        {{false, true, true}, 2}, {{true, false, false}, 1}, {{false, false, false}, std::nullopt}};
    for (const auto &[archive, erwartet] : faelle) {
        const QList<LiveChannel> alle = {mitArchiv(3, u"Arte SD"_s, archive[2]),
                                         mitArchiv(1, u"Arte FHD"_s, archive[0]),
                                         mitArchiv(2, u"Arte HD"_s, archive[1])};
        const std::optional<LiveChannel> v = starte({alle[0]}, 0, alle).archiveVariant();
        EXPECT_EQ(v ? std::optional(v->streamId()) : std::nullopt, erwartet);
    }
}

struct LetzterKanal final : ProfileManager
{
    QList<qint64> gespeichert;
    QCoro::Task<> saveLastLiveChannel(qint64 streamId) override
    {
        gespeichert << streamId;
        co_return;
    }
};

QList<LiveChannel> dreiKanaele()
{
    return {kanal(1, u"Arte"_s), kanal(2, u"Kika"_s), kanal(3, u"Phoenix"_s)};
}

TEST_F(LivePlayerStateTest, ZappingWrapsAtBothEndsAndQuickPressesTuneAndStoreOnlyTheLast)
{
    LetzterKanal profile;
    ProfileManager::install(&profile);
    auto &s = starte(dreiKanaele(), 2);
    EXPECT_EQ(s.titel(), u"3 / 3  •  Phoenix"_s);
    s.zap(1);
    EXPECT_EQ(s.titel(), u"1 / 3  •  Arte"_s) << "the title follows at once";
    h.advanceMs(179);
    EXPECT_EQ(m_player->opened().size(), 1) << "not tuned within 180 ms";
    s.zap(-1);
    EXPECT_EQ(s.titel(), u"3 / 3  •  Phoenix"_s);
    h.advanceMs(100);
    s.zap(-1);
    EXPECT_EQ(s.titel(), u"2 / 3  •  Kika"_s);
    h.advanceMs(179);
    EXPECT_TRUE(profile.gespeichert.isEmpty());
    h.advanceMs(1);
    EXPECT_EQ(profile.gespeichert, QList<qint64>{2});
    EXPECT_EQ(m_player->opened(), (QStringList{kanal(3, {}).url(), kanal(2, {}).url()}));
    ProfileManager::install(nullptr);
}

TEST_F(LivePlayerStateTest, AZapStoresTheChannelForTheNextStart)
{
    ProfileManager profile(h.scheduler().clock, h.scheduler());
    ProfileManager::install(&profile);
    const auto zurueck = qScopeGuard([] { ProfileManager::install(nullptr); });
    QCoro::waitFor(profile.init());
    auto &s = starte(dreiKanaele());
    s.zap(1);
    h.advanceMs(180);
    EXPECT_EQ(profile.lastLiveChannel(), 2);
    QCoro::waitFor(profile.jetztSichern());

    ProfileManager naechsterStart(h.scheduler().clock, h.scheduler());
    QCoro::waitFor(naechsterStart.init());
    EXPECT_EQ(naechsterStart.lastLiveChannel(), 2);
}

TEST_F(LivePlayerStateTest, TheBarsHideFiveSecondsAfterTheLastActivity)
{
    auto &s = starte(dreiKanaele());
    EXPECT_TRUE(s.overlayVisible()) << "the tune shows them";
    h.advanceMs(4'000);
    s.bumpOverlay();
    h.advanceMs(4'999);
    EXPECT_TRUE(s.overlayVisible()) << "mouse movement restarts their time";
    h.advanceMs(1);
    EXPECT_FALSE(s.overlayVisible());
    s.bumpOverlay();
    EXPECT_TRUE(s.overlayVisible()) << "mouse movement over hidden bars shows them";
    h.advanceMs(5'000);
    EXPECT_FALSE(s.overlayVisible());
}

TEST(LivePlayerClockTimes, HourAndMinuteHaveTwoDigitsEach)
{
    const QDate tag(2026, 3, 1);
    EXPECT_EQ(ProgrammZeilen::uhrzeit(QDateTime(tag, QTime(9, 5))), u"09:05"_s);
    EXPECT_EQ(ProgrammZeilen::uhrzeit(QDateTime(tag, QTime(0, 0))), u"00:00"_s);
    EXPECT_EQ(ProgrammZeilen::uhrzeit(QDateTime(tag, QTime(23, 59, 59))), u"23:59"_s);
    // A guide may give its times in any zone; they are read on the local clock.
    const QDateTime fern(tag, QTime(9, 5), QTimeZone(14 * 3600));
    EXPECT_EQ(ProgrammZeilen::uhrzeit(fern), ProgrammZeilen::uhrzeit(fern.toLocalTime()));
    EXPECT_NE(ProgrammZeilen::uhrzeit(fern), u"09:05"_s);
}

EpgEntry eintrag(const QString &titel, const QDateTime &start, int minuten)
{
    return EpgEntry{titel, start.toMSecsSinceEpoch(), start.addSecs(minuten * 60).toMSecsSinceEpoch()};
}

TEST_F(LivePlayerStateTest, TheProgrammeLinesShowTheRunningEntryOrTheFirstAndTheOneStartingAfterIt)
{
    const QDateTime jetzt = h.scheduler().clock.now();
    const QDateTime t0 = QDateTime(jetzt.date(), QTime(20, 15));
    h.scheduler().clock.setMicros(t0.addSecs(30 * 60).toMSecsSinceEpoch() * 1000);
    const L t = AppTexte::texte();
    const struct
    {
        const char *fall;
        QList<EpgEntry> eintraege;
        QStringList zeilen;
    } faelle[] = {
        {"no guide", {}, {t.liveNoEpg()}},
        {"the running one is the second",
         {eintrag(u"Vorher"_s, t0.addSecs(-3600), 60), eintrag(u"Tatort"_s, t0, 90),
          eintrag(u"Tagesthemen"_s, t0.addSecs(5400), 30)},
         {u"Now  20:15–21:45  Tatort"_s, u"Next  21:45–22:15  Tagesthemen"_s}},
        {"none runs: the first and the one after it, whatever the order",
         {eintrag(u"Später"_s, t0.addSecs(7200), 30), eintrag(u"Spät"_s, t0.addSecs(3600), 30),
          eintrag(u"Noch später"_s, t0.addSecs(9000), 30)},
         {u"Now  22:15–22:45  Später"_s, u"Next  22:45–23:15  Noch später"_s}},
        {"nothing follows", {eintrag(u""_s, t0, 60)}, {u"Now  20:15–21:15  "_s}},
    };
    for (const auto &f : faelle) {
        m_epg = f.eintraege;
        auto &s = starte(dreiKanaele());
        h.waitForFrames();
        EXPECT_EQ(s.buildEpgLines(t), f.zeilen) << f.fall;
    }
}

TEST_F(LivePlayerStateTest, OnlyTheNewestProgrammeGuideIsShownAndATuneEmptiesTheOldOne)
{
    test::GatedCalls<std::pair<qint64, int>, QList<EpgEntry>> epg;
    m_kurzEpg = [&epg](qint64 id, int n) { return epg.fn()({id, n}); };
    auto &s = starte(dreiKanaele());
    const QDateTime start = h.scheduler().clock.now();
    epg.answer(0, {eintrag(u"Arte-Sendung"_s, start, 30)});
    h.waitForFrames();
    ASSERT_EQ(s.programme().size(), 1);
    s.zap(1);
    h.advanceMs(180);
    EXPECT_TRUE(s.programme().isEmpty()) << "the tune empties the lines";
    s.zap(1);
    h.advanceMs(180);
    ASSERT_EQ(epg.asked, (QList<std::pair<qint64, int>>{{1, 3}, {2, 3}, {3, 3}}));
    epg.answer(2, {eintrag(u"Phoenix-Sendung"_s, start, 30)});
    epg.answer(1, {eintrag(u"Kika-Sendung"_s, start, 30)});
    h.waitForFrames();
    ASSERT_EQ(s.programme().size(), 1);
    EXPECT_EQ(s.programme().first().title, u"Phoenix-Sendung"_s) << "the older answer came last and is dropped";
}

LiveChannel mitArchiv(qint64 id, const QString &name)
{
    LiveChannel k = kanal(id, name);
    return LiveChannel({.streamId = id, .name = name, .url = k.url(), .archive = true});
}

TEST_F(LivePlayerStateTest, PlayAfterAPauseResumesLiveOrOpensTheArchiveFromThePausePoint)
{
    const struct
    {
        const char *fall;
        bool archiv;
        bool imArchiv;
        QString erwartet;
    } faelle[] = {
        {"without an archive variant", false, false, u"play"_s},
        {"paused while an archive plays", true, true, u"play"_s},
        {"paused live with an archive variant", true, false,
         u"open http://127.0.0.1:8001/timeshift/u/p/187/2026-03-01:08-05/7.ts"_s},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        h.scheduler().clock.setMicros(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 20)).toMSecsSinceEpoch() * 1000);
        auto &s = starte({f.archiv ? mitArchiv(7, u"Arte"_s) : kanal(7, u"Arte"_s)});
        if (f.imArchiv)
            QCoro::waitFor(s.openTimeshift(QDateTime(QDate(2026, 3, 1), QTime(7, 0)), 120, 7));
        m_player->sendLiefert();
        QCoro::waitFor(s.togglePause());
        EXPECT_TRUE(s.paused());
        EXPECT_EQ(m_calls->last(), u"pause"_s);
        h.advanceMs(7 * 60'000 + 30'000);
        QCoro::waitFor(s.togglePause());
        EXPECT_FALSE(s.paused());
        EXPECT_EQ(m_calls->last(), f.erwartet);
        EXPECT_EQ(s.timeshiftStart().has_value(), f.archiv) << "the archive plays from the pause point";
    }
}

// The server dies mid-play: the stream ends and opening it again fails, by an engine error or by the open itself.
TEST_F(LivePlayerStateTest, AStreamWhoseServerDiesIsRetriedUntilTheAddressChoiceMovesAndThenFollowsIt)
{
    for (const bool oeffnenScheitert : {false, true}) {
        SCOPED_TRACE(oeffnenScheitert ? "the open fails" : "the engine reports an error");
        m_adressen = AdressWahl();
        m_adressen.setClock(&h.scheduler().clock);
        zweiServer();
        m_probeAntwort = false; // the dead server does not answer
        auto &s = starte({kanal(7, u"Arte"_s)});
        m_player->sendLiefert();
        h.advanceMs(60'000);
        neueZeilen();
        if (oeffnenScheitert)
            m_player->fehler.insert(u"open"_s, u"Verbindung verweigert"_s);
        m_player->sendCompleted();
        if (!oeffnenScheitert)
            m_player->sendError(u"Verbindung verweigert"_s);
        m_player->fehler.clear();
        h.waitForFrames();
        EXPECT_FALSE(s.errorText()) << "the line of the dropped stream, not the engine's";
        EXPECT_TRUE(s.abgerissen());
        EXPECT_TRUE(s.ring());

        // The reopening's clock and two retries, then the address choice moves.
        h.advanceMs(29'999);
        EXPECT_TRUE(m_player->opened().last().startsWith(u"http://127.0.0.1:8001/"_s));
        h.advanceMs(1);
        EXPECT_EQ(m_player->opened().last(), u"http://127.0.0.1:8002/live/u/p/7.ts"_s);
        EXPECT_EQ(h.logLines().mid(m_ab).filter(u"ADRESSE gewechselt nach 30s"_s).size(), 1);
        EXPECT_FALSE(s.errorText());
        EXPECT_TRUE(s.ring());
        m_player->sendLiefert();
        spielt(h, m_player, 250);
        EXPECT_FALSE(s.ring());
        EXPECT_FALSE(s.abgerissen());
        EXPECT_THAT(zeilen().filter(u"KEIN BILD"_s),
                    ElementsAre(u"KEIN BILD nach 5.0s — Arte"_s, u"KEIN BILD — Neuversuch 1, wartet 10s: Arte"_s,
                                u"KEIN BILD nach 10.0s — Arte"_s, u"KEIN BILD — Neuversuch 2, wartet 15s: Arte"_s,
                                u"KEIN BILD nach 15.0s — Arte"_s));
        h.advanceMs(60'000);
        EXPECT_FALSE(s.errorText()) << "the stream plays on the other server";
    }
}

// One server, no variants: its stream fails while the server is down for a few seconds.
TEST_F(LivePlayerStateTest, AServerThatComesBackDuringTheRetriesIsPickedUp)
{
    auto &s = starte({kanal(7, u"Arte"_s)});
    m_player->sendLiefert();
    h.advanceMs(60'000);
    neueZeilen();
    m_player->sendCompleted();
    m_player->sendError(u"Verbindung verweigert"_s);
    h.advanceMs(5'000);
    EXPECT_FALSE(s.errorText());
    EXPECT_TRUE(s.abgerissen());
    EXPECT_EQ(m_player->opened().size(), 3) << "the reconnect, then the first retry";
    EXPECT_THAT(zeilen().filter(u"KEIN BILD"_s),
                ElementsAre(u"KEIN BILD nach 5.0s — Arte"_s, u"KEIN BILD — Neuversuch 1, wartet 10s: Arte"_s));

    h.advanceMs(9'000);
    m_player->sendLiefert();
    spielt(h, m_player, 250);
    EXPECT_FALSE(s.errorText());
    EXPECT_FALSE(s.ring());
    EXPECT_FALSE(s.abgerissen());
    EXPECT_EQ(s.retries(), 0);
    spielt(h, m_player, 60'000);
    EXPECT_EQ(m_player->opened().size(), 3) << "the stream plays on";
    EXPECT_FALSE(s.errorText());
}

TEST_F(LivePlayerStateTest, AZapEndsTheVerdictsReconnectsAndStartOfTheChannelLeft)
{
    const QStringList kanaele = {kanal(1, {}).url(), kanal(2, {}).url()};
    {
        SCOPED_TRACE("the clock of the channel left runs out within the zap's 180 ms");
        auto &s = starte(dreiKanaele());
        h.advanceMs(4'900);
        s.zap(1);
        h.advanceMs(180);
        EXPECT_EQ(m_player->opened(), kanaele);
        EXPECT_THAT(zeilen().filter(u"KEIN BILD"_s), IsEmpty());
    }
    {
        SCOPED_TRACE("a reconnect waits out its 3 s");
        neueZeilen();
        auto &s = starte(dreiKanaele());
        m_player->sendLiefert();
        m_player->sendCompleted();
        h.advanceMs(1'000);
        m_player->sendCompleted();
        h.advanceMs(500);
        s.zap(1);
        h.advanceMs(5'000);
        EXPECT_EQ(m_player->opened(), (QStringList{kanaele[0], kanaele[0], kanaele[1]}));
    }
    {
        SCOPED_TRACE("the start waits for the player");
        auto &s = starte(dreiKanaele(), 0, {}, [](test::FakePlayerController &p) { p.halten(u"init"_s); });
        s.zap(1);
        h.advanceMs(180);
        m_player->freigeben(u"init"_s);
        h.waitForFrames();
        EXPECT_THAT(*m_calls, ElementsAre(u"init"_s, u"setVolume 100"_s, u"open "_s + kanaele[1]));
    }
}

TEST_F(LivePlayerStateTest, AfterAZapNeitherAnOldVerdictNorAnOldErrorPicksTheNewChannelsVariant)
{
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Arte SD"_s),
                                     kanal(4, u"Kika FHD"_s), kanal(5, u"Kika HD"_s), kanal(6, u"Kika SD"_s)};
    for (const bool fehler : {false, true}) {
        SCOPED_TRACE(fehler ? "an error of the old stream" : "the old clock");
        neueZeilen();
        auto &s = starte({alle[1], alle[4]}, 0, alle);
        if (fehler)
            m_player->sendLiefert();
        h.advanceMs(4'900);
        s.zap(1);
        if (fehler)
            m_player->sendError(u"kaputt"_s);
        h.advanceMs(180);
        EXPECT_EQ(s.channel().name(), u"Kika HD"_s) << "every new channel starts on its middle variant";
        EXPECT_EQ(m_player->opened(), (QStringList{alle[1].url(), alle[4].url()}));
        EXPECT_THAT(zeilen().filter(u"AUTOMATIK"_s), IsEmpty());
        EXPECT_FALSE(s.errorText());
    }
}

TEST_F(LivePlayerStateTest, APickInTheSheetOfAChannelZappedAwayFromChangesOnlyWhatThatChannelRemembers)
{
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Arte SD"_s),
                                     kanal(4, u"Kika FHD"_s), kanal(5, u"Kika HD"_s), kanal(6, u"Kika SD"_s)};
    auto &s = starte({alle[1], alle[4]}, 0, alle);
    const QString arte = s.baseKey();
    s.zap(1);
    h.advanceMs(180);
    QCoro::waitFor(s.waehleVonHand(arte, alle[2]));
    EXPECT_EQ(s.channel().name(), u"Kika HD"_s);
    EXPECT_FALSE(s.variantLocked());
    EXPECT_EQ(m_auswahl.handWahlen, QStringList{arte + u"=3"_s});
    EXPECT_EQ(m_player->opened().last(), alle[4].url());
}

TEST_F(LivePlayerStateTest, APausedChannelIsNotUpgradedAndAReopeningKeepsThePause)
{
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    m_memory.gut[QualityVariants::baseKey(u"Arte"_s)] = 3;
    auto &s = starte({alle[0]}, 0, alle);
    m_player->sendLiefert();
    QCoro::waitFor(s.togglePause());
    h.advanceMs(600'000);
    EXPECT_EQ(s.channel().name(), u"Arte SD"_s);
    EXPECT_EQ(m_player->opened().size(), 1);

    m_player->sendCompleted();
    EXPECT_EQ(m_calls->last(), u"open "_s + alle[2].url());
    EXPECT_EQ(m_player->angehaltenGeoeffnet, QStringList{alle[2].url()});
    EXPECT_TRUE(s.paused());
    QCoro::waitFor(s.togglePause());
    EXPECT_EQ(m_calls->last(), u"play"_s);
    EXPECT_FALSE(s.paused());
}

TEST_F(LivePlayerStateTest, APlayerWithoutAnEngineSaysWhyAndARefusedAddressIsShownAtOnceAndNotRetried)
{
    {
        auto &s = starte(dreiKanaele(), 0, {}, [](test::FakePlayerController &p) { p.ohneEngine = u"libmpv fehlt"_s; });
        h.waitForFrames();
        EXPECT_EQ(s.errorText(), u"libmpv fehlt"_s);
        EXPECT_FALSE(s.buffering());
        s.zap(1);
        h.advanceMs(60'000);
        EXPECT_THAT(m_player->opened(), IsEmpty());
        EXPECT_EQ(s.errorText(), u"libmpv fehlt"_s);
    }

    setMaskSecrets({.user = u"kunde"_s, .password = u"geheim4711"_s, .host = {}, .adressen = {}});
    neueZeilen();
    auto &s = starte({kanal(7, u"Arte"_s)}, 0, {}, [](test::FakePlayerController &p) {
        p.ablehnen = u"Adresse nicht erlaubt: rtmp://kunde:geheim4711@127.0.0.1/7"_s;
    });
    ASSERT_TRUE(s.errorText());
    EXPECT_TRUE(s.errorText()->startsWith(u"Adresse nicht erlaubt: rtmp://"_s)) << qPrintable(*s.errorText());
    EXPECT_FALSE(s.errorText()->contains(u"geheim4711"_s));
    h.advanceMs(60'000);
    EXPECT_EQ(m_player->opened().size(), 1);
    EXPECT_THAT(zeilen().filter(u"KEIN BILD"_s), IsEmpty());
    setMaskSecrets({});
}

TEST_F(LivePlayerStateTest, WithALongChannelListTheVariantsAreFoundOffTheInterfaceThreadBeforeTheFirstOpen)
{
    QList<LiveChannel> alle;
    for (int i = 0; i < 10'000; ++i)
        alle << kanal(100 + i, u"Sender %1"_s.arg(i));
    alle << arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    auto &s = starte({alle.last()}, 0, alle);
    EXPECT_THAT(m_player->opened(), IsEmpty()) << "the screen is up before the list is indexed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_player->opened().isEmpty(); }, 20'000));
    EXPECT_EQ(s.channel().name(), u"Arte HD"_s);
    EXPECT_EQ(s.variants().size(), 3);
}

// A stream that dropped, by its end or by a picture that stopped moving: the player says so, retries under the
// no-picture rules without giving up, keeps the engine's error lines to itself and plays when the provider is back.
TEST_F(LivePlayerStateTest, ADroppedStreamSaysSoRetriesWithoutGivingUpAndPlaysWhenTheProviderReturns)
{
    const struct
    {
        const char *fall;
        bool endet;
        QString zeile;
    } faelle[] = {
        {"the stream ends", true, u"ABRISS Ende des Stroms — Arte: neuer Versuch"_s},
        {"the picture stands still", false, u"ABRISS Bild steht seit 10 s — Arte: neuer Versuch"_s},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        auto &s = starte({kanal(7, u"Arte"_s)});
        m_player->sendLiefert();
        spielt(h, m_player, 30'000);
        neueZeilen();
        if (f.endet) {
            m_player->sendCompleted();
        } else {
            h.advanceMs(StandstillWatch::kStillMs - 1);
            EXPECT_EQ(m_player->opened().size(), 1);
            h.advanceMs(1);
        }
        EXPECT_EQ(h.logLines().mid(m_ab).filter(u"ABRISS"_s), QStringList{f.zeile});
        EXPECT_EQ(m_player->opened().size(), 2);
        EXPECT_TRUE(s.abgerissen());
        EXPECT_TRUE(s.ring());

        m_player->sendError(u"Connection refused"_s);
        h.advanceMs(5 * 60'000);
        EXPECT_FALSE(s.errorText()) << "the line of the dropped stream stays";
        EXPECT_TRUE(s.abgerissen());
        EXPECT_GE(m_player->opened().size(), 15) << "every 15 s";
        EXPECT_THAT(zeilen().filter(u"aufgegeben"_s), IsEmpty());
        EXPECT_EQ(zeilen().filter(u"Neuversuch"_s).last().section(u',', 1), u" wartet 15s: Arte"_s);

        m_player->sendLiefert();
        spielt(h, m_player, 250);
        EXPECT_FALSE(s.abgerissen());
        EXPECT_FALSE(s.ring());
        const qsizetype geoeffnet = m_player->opened().size();
        spielt(h, m_player, 60'000);
        EXPECT_EQ(m_player->opened().size(), geoeffnet) << "it plays on";
    }
}

TEST_F(LivePlayerStateTest, APausedOrZappedChannelIsNotJudgedToStandStill)
{
    auto &s = starte(dreiKanaele());
    m_player->sendLiefert();
    spielt(h, m_player, 2'000);
    QCoro::waitFor(s.togglePause());
    h.advanceMs(60'000);
    EXPECT_THAT(h.logLines().filter(u"ABRISS"_s), IsEmpty()) << "a pause";
    QCoro::waitFor(s.togglePause());
    spielt(h, m_player, 2'000);
    s.zap(1);
    h.advanceMs(4'000);
    EXPECT_THAT(h.logLines().filter(u"ABRISS"_s), IsEmpty()) << "a zap";
    m_player->sendLiefert();
    spielt(h, m_player, 1'000);
    h.advanceMs(StandstillWatch::kStillMs);
    EXPECT_EQ(h.logLines().filter(u"ABRISS"_s).size(), 1) << "the new channel is watched";
    EXPECT_TRUE(s.abgerissen());
    s.zap(1);
    EXPECT_TRUE(s.abgerissen()) << "the line stays until the tune";
    h.advanceMs(LiveZapper::kZapMs);
    EXPECT_FALSE(s.abgerissen()) << "a channel tuned afresh is not a dropped one";
}

// The ring while no picture moves: from every opening until its frames follow one another (its first frame alone
// stands), whenever they stop coming while it plays, whatever the engine says, and not while it is paused.
TEST_F(LivePlayerStateTest, TheRingShowsFromEveryOpeningUntilItsPictureMovesAndWheneverItStands)
{
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    auto &s = starte({alle[0], kanal(9, u"Kika"_s)}, 0, alle);
    EXPECT_TRUE(s.ring()) << "the first opening";
    m_player->sendLiefert();
    m_player->sendFramePosition(std::chrono::milliseconds(0));
    h.advanceMs(2'000);
    EXPECT_TRUE(s.ring()) << "the first picture stands";
    EXPECT_FALSE(s.buffering()) << "though the engine does not wait";
    spielt(h, m_player, 150);
    EXPECT_FALSE(s.ring()) << "frames have followed one another for 100 ms";

    spielt(h, m_player, 20'000);
    h.advanceMs(PictureMotion::kStandMs - 1);
    EXPECT_FALSE(s.ring());
    h.advanceMs(1);
    EXPECT_TRUE(s.ring()) << "no frame came for 400 ms";
    spielt(h, m_player, 150);
    EXPECT_FALSE(s.ring());

    m_player->sendBuffering(true);
    EXPECT_TRUE(s.ring()) << "the engine waits for data";
    m_player->sendBuffering(false);
    EXPECT_TRUE(s.ring()) << "its word alone moves no picture";
    spielt(h, m_player, 150);
    EXPECT_FALSE(s.ring());

    QCoro::waitFor(s.togglePause());
    h.advanceMs(60'000);
    EXPECT_FALSE(s.ring()) << "a paused picture stands as it should";
    QCoro::waitFor(s.togglePause());
    EXPECT_TRUE(s.ring()) << "resumed, it stands until its frames follow";
    spielt(h, m_player, 150);
    EXPECT_FALSE(s.ring());

    QCoro::waitFor(s.waehleVonHand(s.baseKey(), alle[0]));
    EXPECT_TRUE(s.ring()) << "a variant switch";
    m_player->sendLiefert();
    spielt(h, m_player, 50);
    EXPECT_TRUE(s.ring()) << "its first frame";
    spielt(h, m_player, 100);
    EXPECT_FALSE(s.ring());

    s.zap(1);
    EXPECT_FALSE(s.ring()) << "the channel left plays until the tune";
    h.advanceMs(LiveZapper::kZapMs);
    EXPECT_TRUE(s.ring()) << "a zap";
    h.advanceMs(30'000);
    EXPECT_EQ(s.errorText(), AppTexte::texte().liveNoQualityAvailable());
    EXPECT_FALSE(s.ring()) << "the verdict ends it";
}

// The preview's stream goes on in the player: not opened again, no clock for a first picture, no ring, and from then
// on judged as any stream that plays (its standstill reopens it under the player's rules).
TEST_F(LivePlayerStateTest, TheStreamThePreviewHandsOverPlaysOnWithoutAnOpenAndIsWatchedFromThen)
{
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    auto vorschau = std::make_shared<test::FakePlayerController>();
    vorschau->startBuffer = 12;
    QCoro::waitFor(vorschau->init());
    QCoro::waitFor(vorschau->open(alle[2].url()));
    vorschau->calls->clear();
    m_uebergabe = LiveUebergabe{vorschau, alle[2], alle[2].url(), {}};
    neueZeilen();
    auto &s = starte({alle[0]}, 0, alle);
    h.waitForFrames();

    EXPECT_EQ(s.channel().streamId(), alle[2].streamId()) << "the variant the preview played";
    EXPECT_TRUE(s.pictureSeen());
    EXPECT_TRUE(s.playing());
    EXPECT_FALSE(s.ring());
    EXPECT_EQ(s.currentAddress(), alle[2].url());
    EXPECT_EQ(&s.controller(), vorschau.get());
    EXPECT_THAT(*m_calls, ElementsAre(u"init"_s, u"setVolume 100"_s, u"setBufferSecs 12"_s))
        << "the player's buffer instead of the preview's, and no open";
    EXPECT_THAT(zeilen(), ElementsAre(u"ZAPPEN → Arte SD (weiter aus der Vorschau, Vorrat 12s)"_s));

    h.advanceMs(30'000);
    EXPECT_THAT(m_player->opened(), IsEmpty()) << "no verdict on a stream that delivers";
    spielt(h, m_player, 2'000);
    h.advanceMs(StandstillWatch::kStillMs);
    EXPECT_EQ(h.logLines().filter(u"ABRISS"_s).size(), 1);
    EXPECT_EQ(m_player->opened(), QStringList{alle[2].url()});
}

} // namespace
