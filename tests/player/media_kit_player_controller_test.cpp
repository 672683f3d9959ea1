#include "player/media_kit_player_controller.h"

#include "core/player/engine_module.h"
#include "core/utils/mask.h"
#include "player/fake_player_engine.h"
#include "player/video_view.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// QCoro::waitFor never returns when the task raises, so the exception is caught inside and raised here.
template <typename T> T warte(QCoro::Task<T> task)
{
    auto gefangen = [](QCoro::Task<T> t) -> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> {
        try {
            co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(t), nullptr};
        } catch (...) {
            co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
        }
    };
    auto [wert, fehler] = QCoro::waitFor(gefangen(std::move(task)));
    if (fehler)
        std::rethrow_exception(fehler);
    return *wert;
}

struct Ausgang
{
    std::exception_ptr fehler;
};

void warte(QCoro::Task<void> task)
{
    auto gefangen = [](QCoro::Task<void> t) -> QCoro::Task<Ausgang> {
        try {
            co_await std::move(t);
        } catch (...) {
            co_return Ausgang{std::current_exception()};
        }
        co_return Ausgang{};
    };
    if (auto fehler = QCoro::waitFor(gefangen(std::move(task))).fehler)
        std::rethrow_exception(fehler);
}

class EnginePlayerTest : public ::testing::Test
{
protected:
    MediaKitPlayerController &player(MediaKitPlayerOptionen optionen = {})
    {
        optionen.services = m_fakes.services();
        m_player = std::make_unique<MediaKitPlayerController>(optionen);
        warte(m_player->init());
        return *m_player;
    }
    test::FakePlayerEngine &engine() { return *m_fakes.engines->engine; }

    void open(const QString &address, QMap<QString, QString> headers = {},
              std::optional<std::chrono::milliseconds> startAt = std::nullopt)
    {
        warte(m_player->open(address, headers, true, startAt));
        QCoreApplication::processEvents();
    }

    QString option(const QString &name)
    {
        for (const auto &[n, v] : engine().options)
            if (n == name)
                return v;
        return QStringLiteral("<fehlt>");
    }

    QString log() const { return m_notes.lines().join(QLatin1Char('\n')); }

    static QVariantMap track(qint64 id, const char *type, QVariantMap extra = {})
    {
        extra.insert(QStringLiteral("id"), id);
        extra.insert(QStringLiteral("type"), QString::fromLatin1(type));
        return extra;
    }

    test::TempAppRoot m_root;
    test::LogNotes m_notes;
    test::FakePlayerServices m_fakes;
    std::unique_ptr<MediaKitPlayerController> m_player;
};

TEST_F(EnginePlayerTest, EngineRunsWithoutLocalConfigurationAndNetworkPlayersCannotReachLocalFiles)
{
    player();
    for (const char *name : {"config", "load-scripts", "load-stats-overlay", "load-osd-console", "load-auto-profiles",
                             "ytdl", "input-default-bindings", "load-unsafe-playlists"})
        EXPECT_EQ(option(QLatin1String(name)), QStringLiteral("no")) << name;
    EXPECT_EQ(option(QStringLiteral("vid")), QStringLiteral("no"));
    EXPECT_EQ(option(QStringLiteral("vo")), QStringLiteral("null"));
    EXPECT_EQ(option(QStringLiteral("video-timing-offset")), QStringLiteral("0")) << "the view never waits";
    EXPECT_EQ(option(QStringLiteral("demuxer-lavf-o")),
              QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                             "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto,ftp]"));
    EXPECT_EQ(option(QStringLiteral("demuxer-max-bytes")), QStringLiteral("47185920"));

    MediaKitPlayerOptionen lokal;
    lokal.adressen = PlayerAdressen::Lokal;
    player(lokal);
    EXPECT_TRUE(option(QStringLiteral("demuxer-lavf-o")).endsWith(QStringLiteral("crypto,ftp,content,fd]")));

    MediaKitPlayerOptionen bibliothek;
    bibliothek.adressen = PlayerAdressen::Bibliothek;
    player(bibliothek);
    EXPECT_TRUE(option(QStringLiteral("demuxer-lavf-o")).endsWith(QStringLiteral("crypto,ftp]")))
        << "a share's listing cannot lead the demuxer to local files";

    lokal.nurDateiProtokoll = true;
    player(lokal);
    EXPECT_TRUE(option(QStringLiteral("demuxer-lavf-o")).endsWith(QStringLiteral("protocol_whitelist=[file]")));
}

TEST_F(EnginePlayerTest, SubtitleFallbackIsGivenOnlyToEnginesThatKnowIt)
{
    const struct
    {
        std::optional<QVersionNumber> api;
        const char *erwartet;
    } faelle[] = {{QVersionNumber(2, 0), "<fehlt>"},
                  {QVersionNumber(2, 1), "yes"},
                  {QVersionNumber(3, 0), "yes"},
                  {std::nullopt, "<fehlt>"}};
    for (const auto &f : faelle) {
        m_fakes.engines->api = f.api;
        player();
        EXPECT_EQ(option(QStringLiteral("subs-fallback")), QLatin1String(f.erwartet))
            << (f.api ? f.api->toString().toStdString() : "unknown");
        EXPECT_EQ(option(QStringLiteral("subs-with-matching-audio")), QStringLiteral("yes"));
    }
}

TEST_F(EnginePlayerTest, BufferIsClampedAndSizesTheDemuxerMemory)
{
    struct Fall
    {
        int sekunden;
        QString readahead;
        QString bytes;
    };
    auto &p = player();
    for (const Fall &f : {Fall{2, "3", "16777216"}, Fall{60, "60", "94371840"}, Fall{200, "120", "188743680"}}) {
        engine().properties.clear();
        warte(p.setBufferSecs(f.sekunden));
        EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-readahead-secs")), QStringList{f.readahead});
        EXPECT_EQ(engine().setValues(QStringLiteral("cache-secs")), QStringList{f.readahead});
        EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-max-bytes")), QStringList{f.bytes});
    }
    EXPECT_EQ(p.bufferSecs(), 30) << "setBufferSecs leaves the start buffer alone";
}

TEST_F(EnginePlayerTest, LivePlayerProbesBrieflyAndRunsOnOverTimestampsThatJumpBack)
{
    MediaKitPlayerOptionen live;
    live.live = true;
    m_fakes.settings->startPuffer = 200;
    auto &p = player(live);
    EXPECT_EQ(p.bufferSecs(), 120);
    EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-lavf-analyzeduration")), QStringList{"0.2"});
    EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-lavf-probesize")), QStringList{"600000"});
    EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-lavf-linearize-timestamps")), QStringList{"yes"});
    EXPECT_EQ(m_fakes.registration->log, QStringList{"anmelden"});
}

TEST_F(EnginePlayerTest, OperationsNeedInitAndFailAfterDispose)
{
    MediaKitPlayerOptionen optionen;
    optionen.services = m_fakes.services();
    MediaKitPlayerController p(optionen);
    auto erwarteZustandsfehler = [&p](const char *wann) {
        try {
            warte(p.open(QStringLiteral("http://127.0.0.1:1/a.ts")));
            ADD_FAILURE() << wann;
        } catch (const PlayerZustandsFehler &e) {
            EXPECT_STREQ(e.what(), "PlayerController.init() wurde nicht aufgerufen.") << wann;
        }
        EXPECT_THROW(warte(p.seek(1s)), PlayerZustandsFehler) << wann;
        EXPECT_THROW(warte(p.videoInfo()), PlayerZustandsFehler) << wann;
        EXPECT_THROW(delete p.buildVideo(), PlayerZustandsFehler) << wann << ": a view would stay black";
    };
    erwarteZustandsfehler("before init");
    warte(p.init());
    warte(p.dispose());
    erwarteZustandsfehler("after dispose");
    EXPECT_THROW(warte(p.init()), PlayerZustandsFehler);
    EXPECT_EQ(m_fakes.registration->log, (QStringList{"anmelden", "abmelden"}));
}

// A missing or broken media engine reaches the screen on the error stream, on the next turn of the event loop so
// that a listener connected right after init hears it; the player stays without an engine and unregistered.
TEST_F(EnginePlayerTest, AnEngineThatCannotBeMadeIsAPlayerErrorNotACrash)
{
    QTemporaryDir ordner;
    const QString keinModul = ordner.filePath(EngineModule::kFileName);
    QFile datei(keinModul);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly) && datei.write("kein Programm") > 0);
    datei.close();
    const QString fehlt = ordner.filePath(QStringLiteral("fehlt/") + EngineModule::kFileName);
    EngineModule fehlendesModul(fehlt);
    EngineModule kaputtesModul(keinModul);
    auto startetNicht = std::make_shared<test::FakeEngineFactory>();
    startetNicht->enginesStart = false;
    struct KeineEngine final : EngineFactory
    {
        QCoro::Task<std::unique_ptr<PlayerEngine>> create() override { co_return std::unique_ptr<PlayerEngine>(); }
        QString unavailableReason() override { return {}; }
    };

    struct Fall
    {
        const char *name;
        std::shared_ptr<EngineFactory> engines;
        QString text;
    };
    for (const Fall &f : {Fall{"module missing", std::make_shared<EngineFactory>(&fehlendesModul), fehlt},
                          Fall{"not a module", std::make_shared<EngineFactory>(&kaputtesModul), keinModul},
                          Fall{"no engine", std::make_shared<KeineEngine>(), "konnte nicht erzeugt werden"},
                          Fall{"engine does not start", startetNicht, "konnte nicht gestartet werden"}}) {
        SCOPED_TRACE(f.name);
        MediaKitPlayerOptionen optionen;
        optionen.services = m_fakes.services();
        optionen.services.engines = f.engines;
        MediaKitPlayerController p(optionen);
        warte(p.init());
        QSignalSpy fehler(&p, &PlayerController::error);
        QCoreApplication::processEvents();
        ASSERT_EQ(fehler.count(), 1);
        const QString text = fehler.at(0).at(0).toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Die Medien-Engine"))) << text.toStdString();
        EXPECT_TRUE(text.contains(f.text)) << text.toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("PLAYER Engine nicht verfuegbar: ") + text));
        EXPECT_THROW(warte(p.open(QStringLiteral("http://127.0.0.1:1/a.ts"))), PlayerZustandsFehler);
        EXPECT_TRUE(m_fakes.registration->log.isEmpty());
        warte(p.dispose());
    }
}

TEST_F(EnginePlayerTest, OpenInTheBackgroundIsRefused)
{
    player();
    m_fakes.registration->hintergrund = true;
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    EXPECT_TRUE(engine().commandsNamed(QStringLiteral("loadfile")).isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("PLAYER OEFFNEN ABGELEHNT \u2014 App im Hintergrund")));
}

TEST_F(EnginePlayerTest, EachPlayerOpensOnlyTheAddressesItsCallerMayGive)
{
    struct Fall
    {
        PlayerAdressen adressen;
        const char *address;
        bool erlaubt;
    };
    for (const Fall &f :
         {Fall{PlayerAdressen::Netz, "http://127.0.0.1:1/live/a.ts", true},
          Fall{PlayerAdressen::Netz, "rtsp://127.0.0.1:1/x", true},
          Fall{PlayerAdressen::Netz, "file:///etc/passwd", false}, Fall{PlayerAdressen::Netz, "/dev/video0", false},
          Fall{PlayerAdressen::Netz, "av://v4l2:/dev/video0", false},
          Fall{PlayerAdressen::Lokal, "/home/nutzer/Filme/a.mkv", true},
          Fall{PlayerAdressen::Lokal, "file:///home/nutzer/a.mkv", true},
          Fall{PlayerAdressen::Lokal, "http://127.0.0.1:1/a.ts", false},
          Fall{PlayerAdressen::Bibliothek, "https://127.0.0.1:1/Filme/a.mkv", true},
          Fall{PlayerAdressen::Bibliothek, "ftp://nutzer:geheim@127.0.0.1:1/a.mkv", true},
          Fall{PlayerAdressen::Bibliothek, "smb://127.0.0.1/share/a.mkv", false},
          Fall{PlayerAdressen::Bibliothek, "file:///home/nutzer/a.mkv", false},
          Fall{PlayerAdressen::Bibliothek, "rtsp://127.0.0.1:1/x", false},
          Fall{PlayerAdressen::Bibliothek, "http:///a.mkv", false}}) {
        MediaKitPlayerOptionen optionen;
        optionen.adressen = f.adressen;
        player(optionen);
        bool geoeffnet = true;
        try {
            open(QString::fromLatin1(f.address));
        } catch (const PlayerAdressFehler &) {
            geoeffnet = false;
        }
        EXPECT_EQ(geoeffnet, f.erlaubt) << f.address;
        EXPECT_EQ(engine().commandsNamed(QStringLiteral("loadfile")).size(), f.erlaubt ? 1 : 0) << f.address;
    }
}

TEST_F(EnginePlayerTest, OpenSendsTheUserAgentAndCallerHeaders)
{
    player();
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    open(QStringLiteral("http://127.0.0.1:1/b.ts"),
         {{QStringLiteral("user-agent"), QStringLiteral("Box/1")}, {QStringLiteral("Referer"), QStringLiteral("x")}});
    EXPECT_EQ(engine().setValues(QStringLiteral("user-agent")), (QStringList{"Tolvek/1.19.319", "Box/1"}));
    EXPECT_EQ(engine().setValues(QStringLiteral("http-header-fields")), (QStringList{"", "Referer: x"}));
    EXPECT_EQ(engine().commandsNamed(QStringLiteral("loadfile")).last(),
              (QStringList{"loadfile", "http://127.0.0.1:1/b.ts"}));
}

TEST_F(EnginePlayerTest, StartAtSeeksOnlyWhenAboveZeroAndAfterLoading)
{
    player();
    open(QStringLiteral("http://127.0.0.1:1/a.ts"), {}, 0ms);
    EXPECT_TRUE(engine().commandsNamed(QStringLiteral("seek")).isEmpty());
    open(QStringLiteral("http://127.0.0.1:1/a.ts"), {}, 95s);
    EXPECT_EQ(engine().commandsNamed(QStringLiteral("seek")), (QList<QStringList>{{"seek", "95.000", "absolute"}}));
}

TEST_F(EnginePlayerTest, WrappedStalkerAddressIsResolvedBeforeOpening)
{
    player();
    open(QStringLiteral("stalker://kanal?cmd=1"));
    EXPECT_EQ(engine().commandsNamed(QStringLiteral("loadfile")).last().value(1),
              QStringLiteral("http://127.0.0.1:1/aufgeloest/kanal?cmd=1"));
}

// A wrapped address its source makes none of never reaches the engine: the open fails with the code of why (a
// source that does not answer is one whose transport got no reply at all), the stream before stops, and the
// source's reason goes to the log without the access's secrets.
TEST_F(EnginePlayerTest, AWrappedAddressItsSourceMakesNoneOfFailsTheOpenAndStopsTheStreamBefore)
{
    setMaskSecrets({.user = u"00:1A:79:AB:CD:02"_s, .password = {}, .host = {}, .adressen = {}});
    const auto transport = [](HttpFehlerArt art, int status = 0) {
        HttpFehler f;
        f.art = art;
        f.status = status;
        return f;
    };
    const struct
    {
        const char *fall;
        ProviderError grund;
        const char *code;
    } faelle[] = {
        {"refused",
         {u"Stalker-Portal: Connection refused 00:1A:79:AB:CD:02"_s, transport(HttpFehlerArt::verbindung)},
         kQuelleAntwortetNicht},
        {"no connection in time",
         {u"Stalker-Portal: connect"_s, transport(HttpFehlerArt::verbindungsTimeout)},
         kQuelleAntwortetNicht},
        {"silent", {u"Stalker-Portal: receive"_s, transport(HttpFehlerArt::empfangsTimeout)}, kQuelleAntwortetNicht},
        {"broke off in its reply",
         {u"Stalker-Portal: cut"_s, transport(HttpFehlerArt::verbindung, 200)},
         kQuelleOhneAdresse},
        {"error status", {u"Stalker-Portal: 500"_s, transport(HttpFehlerArt::status, 500)}, kQuelleOhneAdresse},
        {"no link", {u"Stalker-Portal: Portal gibt keinen Link heraus"_s, std::nullopt}, kQuelleOhneAdresse},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        auto &p = player();
        QSignalSpy fehler(&p, &PlayerController::error);
        m_fakes.resolver->fehler.reset();
        open(u"stalker://eins"_s);
        ASSERT_TRUE(p.spielt());

        m_fakes.resolver->fehler = f.grund;
        try {
            open(u"stalker://zwei"_s);
            ADD_FAILURE() << "the open went through";
        } catch (const PlayerQuellenFehler &e) {
            EXPECT_STREQ(e.what(), f.code);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(engine().commandsNamed(u"loadfile"_s).size(), 1) << "nothing more reached the engine";
        EXPECT_EQ(engine().commandsNamed(u"stop"_s).size(), 1) << "the stream before does not play on";
        EXPECT_FALSE(p.spielt());
        m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs);
        EXPECT_EQ(fehler.count(), 0) << "the open itself says it";
        EXPECT_TRUE(log().contains(u"PLAYER OEFFNEN GESCHEITERT \u2014 keine Adresse von der Quelle: "_s +
                                   f.grund.message.left(15)))
            << log().toStdString();
        EXPECT_FALSE(log().contains(u"00:1A:79:AB:CD:02"_s));
    }
    setMaskSecrets({});
}

TEST_F(EnginePlayerTest, ARefusedAddressStopsThePreviousStreamWithoutTouchingItsFacts)
{
    auto &p = player();
    QSignalSpy spielt(&p, &PlayerController::playingChanged);
    QSignalSpy fehler(&p, &PlayerController::error);
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    engine().change(QStringLiteral("track-list"), QVariantList{track(1, "audio")});
    engine().logError(QStringLiteral("ffmpeg: Fehler von A"));
    ASSERT_TRUE(p.spielt());

    EXPECT_THROW(open(QStringLiteral("file:///etc/passwd")), PlayerAdressFehler);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine().commandsNamed(QStringLiteral("loadfile")).size(), 1);
    EXPECT_EQ(engine().commandsNamed(QStringLiteral("stop")).size(), 1) << "A does not play on";
    EXPECT_FALSE(p.spielt());
    EXPECT_EQ(spielt.last().at(0).toBool(), false);
    EXPECT_TRUE(p.tracks()) << "nothing of A was forgotten before the check";
    m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs);
    EXPECT_EQ(fehler.count(), 0) << "A's error is stale";
}

TEST_F(EnginePlayerTest, DisposingOrDeletingThePlayerWhileOpeningEndsTheOpenWithTheStateError)
{
    for (const bool loeschen : {false, true}) {
        auto &p = player();
        engine().loadfileAnswers = false;
        auto task = p.open(QStringLiteral("http://127.0.0.1:1/a.ts"));
        if (loeschen)
            m_player.reset();
        else
            warte(p.dispose());
        EXPECT_THROW(warte(std::move(task)), PlayerZustandsFehler) << (loeschen ? "deleted" : "disposed");
    }
}

TEST_F(EnginePlayerTest, DeliveryIsReportedOncePerOpenWhenTheFirstPictureIsDecoded)
{
    auto &p = player();
    QSignalSpy liefert(&p, &PlayerController::liefert);
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    engine().change(QStringLiteral("width"), qint64(1920));
    EXPECT_EQ(liefert.count(), 0) << "the container's declared size is no picture";
    engine().change(QStringLiteral("video-params/w"), qint64(1920));
    engine().change(QStringLiteral("audio-params/samplerate"), qint64(48000));
    EXPECT_EQ(liefert.count(), 1);
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    EXPECT_EQ(liefert.count(), 2) << "the same stream opened again delivers again";
    engine().loadfileFails = true;
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    EXPECT_EQ(liefert.count(), 2) << "an open that fails delivers nothing, whatever the stream before showed";
}

// The engine reports a picture's width some time after the picture: a picture it has when the open ends, or when the
// view is about to draw one, is delivery at once. A preview hands its stream to the full-screen player only when it
// delivers, so a receipt behind the picture on screen sent the player to open the stream anew.
TEST_F(EnginePlayerTest, APictureTheEngineHasIsDeliveredBeforeTheEngineReportsIt)
{
    auto &p = player();
    QSignalSpy liefert(&p, &PlayerController::liefert);
    engine().answers.insert(u"video-params/w"_s, u"320"_s);
    open(u"http://127.0.0.1:1/a.ts"_s);
    EXPECT_EQ(liefert.count(), 1) << "decoded while the open's end was on its way";

    engine().answers.clear();
    open(u"http://127.0.0.1:1/a.ts"_s);
    p.angabenNachsehen();
    EXPECT_EQ(liefert.count(), 1) << "nothing decoded yet";
    engine().answers.insert(u"audio-params/samplerate"_s, u"48000"_s);
    p.angabenNachsehen();
    EXPECT_EQ(liefert.count(), 2) << "a picture due to be drawn";
    engine().change(u"audio-params/samplerate"_s, qint64(48000));
    p.angabenNachsehen();
    EXPECT_EQ(liefert.count(), 2) << "once per open";

    engine().loadfileFails = true;
    open(u"http://127.0.0.1:1/a.ts"_s);
    p.angabenNachsehen();
    EXPECT_EQ(liefert.count(), 2) << "what the engine still knows of the stream before is no delivery of a failed open";
}

// At an open's end the engine answers only once it has set up its output: an engine that can be asked without waiting
// is, and its answer is delivery when it belongs to the open still running.
TEST_F(EnginePlayerTest, AtAnOpensEndTheEngineIsAskedWithoutWaitingAndAnAnswerOfAnEarlierOpenIsDropped)
{
    auto &p = player();
    QSignalSpy liefert(&p, &PlayerController::liefert);
    engine().asksWithoutWaiting = true;
    engine().answers.insert(u"video-params/w"_s, u"320"_s);
    warte(p.open(u"http://127.0.0.1:1/a.ts"_s));
    EXPECT_EQ(liefert.count(), 0) << "not waited for";
    QCoreApplication::processEvents();
    EXPECT_EQ(liefert.count(), 1);

    engine().loadfileAnswers = false;
    QCoro::Task<void> zweite = p.open(u"http://127.0.0.1:1/b.ts"_s);
    EngineEvent alt;
    alt.kind = EngineEvent::Kind::PropertyReply;
    alt.name = u"video-params/w"_s;
    alt.value = u"320"_s;
    alt.anfrage = 1;
    engine().push(alt);
    QCoreApplication::processEvents();
    EngineEvent start;
    start.kind = EngineEvent::Kind::StartFile;
    engine().push(start);
    EngineEvent geladen;
    geladen.kind = EngineEvent::Kind::FileLoaded;
    engine().answers.clear();
    engine().push(geladen);
    warte(std::move(zweite));
    QCoreApplication::processEvents();
    EXPECT_EQ(liefert.count(), 1) << "the answer of the open before, and an engine without a picture yet";
}

TEST_F(EnginePlayerTest, PlayingMeansNeitherPausedNorIdleAndEveryEndReportsIt)
{
    auto &p = player();
    QSignalSpy spielt(&p, &PlayerController::playingChanged);
    auto verlauf = [&spielt] {
        QList<bool> out;
        for (const QList<QVariant> &s : std::as_const(spielt))
            out << s.at(0).toBool();
        return out;
    };
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    engine().change(QStringLiteral("pause"), false);
    EXPECT_EQ(verlauf(), QList<bool>{true}) << "reported only on change";
    warte(p.pause());
    warte(p.play());
    warte(p.stop());
    QCoreApplication::processEvents();
    EXPECT_EQ(verlauf(), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(engine().setValues(QStringLiteral("pause")).last(), QStringLiteral("false"))
        << "stop leaves the pause flag alone";

    // The engine gives up on a stream by going idle.
    open(QStringLiteral("http://127.0.0.1:1/kaputt.ts"));
    engine().change(QStringLiteral("idle-active"), true);
    EXPECT_EQ(verlauf(), (QList<bool>{true, false, true, false, true, false}));

    // HEVC decoded in software is stopped by the engine.
    QSignalSpy fehler(&p, &PlayerController::error);
    engine().answers = {{"hwdec-current", "no"}, {"video-codec", "hevc"}};
    open(QStringLiteral("http://127.0.0.1:1/hevc.ts"));
    m_fakes.scheduler.advanceMs(5'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(verlauf().last(), false);
    ASSERT_EQ(fehler.count(), 1);
    EXPECT_EQ(fehler.at(0).at(0).toString(), QStringLiteral("HEVC_OHNE_GPU"));
    engine().logError(QStringLiteral("ffmpeg: abgebrochen"));
    m_fakes.scheduler.advanceMs(1200);
    EXPECT_EQ(fehler.count(), 1) << "the stopped stream has shown its error";
}

TEST_F(EnginePlayerTest, AFileThatEndsWithAnErrorFailsAfterTheGraceWithTheFirstLineOfItsOpen)
{
    enum class Danach { Nichts, Stop, Oeffnen };
    struct Fall
    {
        const char *name;
        QStringList zeilen;
        const char *eigenschaft; ///< set before the end: the stream delivered
        Danach danach;
        QString gesendet; ///< empty: nothing reaches the screen
    };
    const QString zugang = u"ffmpeg: Failed to open http://tv.example:8080/live/kunde/Geheim99/7.ts"_s;
    for (const Fall &f : {
             Fall{"lines, then the end",
                  {u"tcp: Connection refused"_s, u"stream: Failed to open"_s},
                  nullptr,
                  Danach::Nichts,
                  u"tcp: Connection refused"_s},
             Fall{"the end alone", {}, nullptr, Danach::Nichts, u"loading failed"_s},
             Fall{"the end after pictures", {}, "video-params/w", Danach::Nichts, u"loading failed"_s},
             Fall{"access data", {zugang}, nullptr, Danach::Nichts, u"ffmpeg: Failed to open"_s},
             Fall{"followed by stop", {u"tcp: Connection refused"_s}, nullptr, Danach::Stop, {}},
             Fall{"followed by open", {u"tcp: Connection refused"_s}, nullptr, Danach::Oeffnen, {}},
         }) {
        auto &p = player();
        QSignalSpy fehler(&p, &PlayerController::error);
        open(u"http://127.0.0.1:1/a.ts"_s);
        if (f.eigenschaft)
            engine().change(QLatin1String(f.eigenschaft), qint64(1280));
        for (const QString &zeile : f.zeilen)
            engine().logError(zeile);
        engine().endFileError();
        m_fakes.scheduler.advanceMs(1199);
        EXPECT_EQ(fehler.count(), 0) << f.name << ": nothing before the grace ends";
        if (f.danach == Danach::Stop)
            warte(p.stop());
        if (f.danach == Danach::Oeffnen)
            open(u"http://127.0.0.1:1/b.ts"_s);
        m_fakes.scheduler.advanceMs(1);
        ASSERT_EQ(fehler.count(), f.gesendet.isEmpty() ? 0 : 1) << f.name;
        if (!f.gesendet.isEmpty()) {
            const QString text = fehler.at(0).at(0).toString();
            EXPECT_TRUE(text.startsWith(f.gesendet)) << f.name << ": " << qPrintable(text);
            EXPECT_FALSE(text.contains(u"Geheim99"_s) || text.contains(u"kunde"_s)) << qPrintable(text);
        }
        m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs);
        EXPECT_EQ(fehler.count(), f.gesendet.isEmpty() ? 0 : 1) << f.name << ": one error per open";
    }
}

TEST_F(EnginePlayerTest, EngineLinesFailAStreamOnlyWhenItShowsNothingWithinTheOpenTime)
{
    auto &p = player();
    QSignalSpy fehler(&p, &PlayerController::error);
    // A hardware decoder probed and left for software decoding: the pictures come, the film plays.
    open(u"http://127.0.0.1:1/film.ts"_s);
    engine().logError(u"vd: Could not open codec."_s);
    m_fakes.scheduler.advanceMs(3'000);
    engine().change(u"video-params/w"_s, qint64(1920));
    m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs);
    EXPECT_EQ(fehler.count(), 0) << "a decoder probe followed by pictures is no error";

    // A stream whose every picture fails: no picture, no sound, nothing read, until the open's time is up.
    auto &q = player();
    QSignalSpy kaputt(&q, &PlayerController::error);
    open(u"http://127.0.0.1:1/kaputt.ts"_s);
    m_fakes.scheduler.advanceMs(4'000);
    engine().logError(u"ffmpeg/video: h264: no frame!"_s);
    engine().logError(u"vd: Error while decoding frame!"_s);
    m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs - 4'001);
    EXPECT_EQ(kaputt.count(), 0) << "the open's time counts from the open";
    m_fakes.scheduler.advanceMs(1);
    ASSERT_EQ(kaputt.count(), 1);
    EXPECT_EQ(kaputt.at(0).at(0).toString(), u"ffmpeg/video: h264: no frame!"_s);
    engine().endFileError();
    m_fakes.scheduler.advanceMs(1'200);
    EXPECT_EQ(kaputt.count(), 1) << "one error per open";
}

QStringList &engineZeilen()
{
    static QStringList zeilen;
    return zeilen;
}

void engineZeilenSammeln(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(u"PLAYER Engine meldet:"_s))
        engineZeilen() << text;
}

TEST_F(EnginePlayerTest, AnEngineLineThatEveryOpenRepeatsIsLoggedOncePerProcess)
{
    player();
    engineZeilen().clear();
    const QtMessageHandler vorher = qInstallMessageHandler(engineZeilenSammeln);
    // Every zap probes the hardware decoder again and says the same; another line is logged as it comes.
    for (const char *adresse : {"http://127.0.0.1:1/1.ts", "http://127.0.0.1:1/2.ts", "http://127.0.0.1:1/3.ts"}) {
        open(QString::fromLatin1(adresse));
        engine().logError(u"vaapi: probe of this machine failed (zap test)"_s);
    }
    engine().logError(u"ffmpeg: stream of this zap test broke"_s);
    qInstallMessageHandler(vorher);
    EXPECT_EQ(engineZeilen(), (QStringList{u"PLAYER Engine meldet: vaapi: probe of this machine failed (zap test)"_s,
                                           u"PLAYER Engine meldet: ffmpeg: stream of this zap test broke"_s}));
}

TEST_F(EnginePlayerTest, WithoutASoundDeviceTheStreamPlaysOnAndThePlayerSaysSoOnce)
{
    auto &p = player();
    EXPECT_EQ(option(u"audio-fallback-to-null"_s), u"yes"_s);
    EXPECT_TRUE(engine().observed.contains(u"current-ao"_s));
    QSignalSpy fehler(&p, &PlayerController::error);
    QSignalSpy keinTon(&p, &PlayerController::keinTon);
    // An engine that cannot fall back: every sound output says why, then the film plays without sound.
    open(u"http://127.0.0.1:1/film.ts"_s);
    engine().logError(u"ao/alsa: Playback open error: No such file or directory"_s);
    engine().logError(u"ao: Failed to initialize audio driver 'sdl'"_s);
    engine().logError(u"cplayer: Could not open/initialize audio device -> no sound."_s);
    m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs + 1'200);
    EXPECT_EQ(fehler.count(), 0) << "no sound is no failed stream, even before the first picture";
    EXPECT_EQ(keinTon.count(), 1);
    // Its radio, with nothing to show, ends with the sound output's error; with the fallback it plays on the null
    // output. Neither fails the stream, and the player said it once.
    open(u"http://127.0.0.1:1/radio.mp3"_s);
    engine().endFileError(u"audio output initialization failed"_s, true);
    open(u"http://127.0.0.1:1/radio.mp3"_s);
    engine().change(u"current-ao"_s, u"null"_s);
    m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs + 1'200);
    EXPECT_EQ(fehler.count(), 0);
    EXPECT_EQ(keinTon.count(), 1);

    // The fallback reported by the engine; a null output that was asked for is no loss.
    for (const bool gewollt : {false, true}) {
        auto &q = player();
        if (gewollt)
            engine().answers.insert(u"options/ao"_s, u"null"_s);
        QSignalSpy still(&q, &PlayerController::keinTon);
        open(u"http://127.0.0.1:1/radio.mp3"_s);
        engine().change(u"current-ao"_s, u"null"_s);
        EXPECT_EQ(still.count(), gewollt ? 0 : 1) << gewollt;
    }
}

TEST_F(EnginePlayerTest, AFailureWaitingWhenTheNextOpenStartsStaysWithTheStreamItCameFrom)
{
    auto &p = player();
    QSignalSpy fehler(&p, &PlayerController::error);
    open(u"http://127.0.0.1:1/a.ts"_s);
    engine().logError(u"A eins"_s);
    engine().endFileError();
    m_fakes.scheduler.advanceMs(600);
    open(u"http://127.0.0.1:1/b.ts"_s);
    m_fakes.scheduler.advanceMs(2400);
    EXPECT_EQ(fehler.count(), 0) << "A's failure does not reach B's screen";

    engine().logError(u"B eins"_s);
    engine().endFileError();
    m_fakes.scheduler.advanceMs(1200);
    ASSERT_EQ(fehler.count(), 1);
    EXPECT_EQ(fehler.at(0).at(0).toString(), u"B eins"_s);

    open(u"http://127.0.0.1:1/c.ts"_s);
    engine().endFileError();
    warte(p.dispose());
    m_fakes.scheduler.advanceMs(MediaKitPlayerController::kOeffnenFristMs);
    EXPECT_EQ(fehler.count(), 1) << "a disposed player sends nothing";
}

TEST_F(EnginePlayerTest, TrackListKeepsRealTracksAndNeverShrinksWithinAStream)
{
    auto &p = player();
    QSignalSpy spy(&p, &PlayerController::tracksChanged);
    const QVariantMap ton1 = track(
        1, "audio", {{"lang", "ger"}, {"codec", "eac3"}, {"demux-channels", "5.1(side)"}, {"demux-channel-count", 6}});
    const QVariantMap ton2 = track(2, "audio", {{"codec", "aac"}, {"audio-channels", 2}});
    const QVariantMap sub = track(1, "sub", {{"lang", "eng"}, {"title", "SDH"}, {"codec", "subrip"}});
    engine().change(QStringLiteral("aid"), QStringLiteral("auto"));
    spy.clear();
    engine().change(QStringLiteral("track-list"), QVariantList{track(1, "video"), ton1, ton2, sub});
    engine().change(QStringLiteral("track-list"), QVariantList{ton1, track(2, "video"), ton2, sub});
    ASSERT_EQ(spy.count(), 1) << "an unchanged signature sends nothing";
    PlayerTracks t = p.tracks().value();
    ASSERT_EQ(t.audio.size(), 2);
    EXPECT_EQ(t.audio[0], (MediaTrackInfo{"1", {}, "ger", "eac3", "5.1(side)", 6}));
    EXPECT_EQ(t.audio[1].channelCount, 2) << "the decoder's count when the demuxer has none";
    EXPECT_EQ(t.subtitles, (QList<MediaTrackInfo>{{"1", "SDH", "eng", {}, {}, {}}}));
    EXPECT_FALSE(t.selectedAudio) << "automatic choice";

    engine().change(QStringLiteral("track-list"), QVariantList{track(1, "video"), ton1});
    EXPECT_EQ(spy.count(), 1) << "fewer audio tracks are ignored";
    engine().change(QStringLiteral("aid"), QStringLiteral("2"));
    EXPECT_EQ(spy.count(), 1) << "the shrunk list is still what the engine reports";
    engine().change(QStringLiteral("track-list"), QVariantList{ton1, ton2, sub});
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(p.tracks()->selectedAudio, QStringLiteral("2"));

    engine().properties.clear();
    warte(p.setAudioTrack(QStringLiteral("7")));
    warte(p.setSubtitleTrack(std::nullopt));
    warte(p.setAudioTrack(QStringLiteral("1")));
    EXPECT_EQ(engine().properties,
              (QList<std::pair<QString, QVariant>>{{"sid", QStringLiteral("no")}, {"aid", QStringLiteral("1")}}));

    open(QStringLiteral("http://127.0.0.1:1/b.ts"));
    EXPECT_FALSE(p.tracks()) << "a new stream forgets the list";
    engine().change(QStringLiteral("track-list"), QVariantList{ton1});
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(EnginePlayerTest, RadioPlayerSendsEachNewTitleOnce)
{
    MediaKitPlayerOptionen radio;
    radio.live = true;
    radio.titelBeobachten = true;
    auto &p = player(radio);
    ASSERT_TRUE(engine().observed.contains(QStringLiteral("metadata")));
    QSignalSpy titel(&p, &PlayerController::nowPlaying);
    for (const char *icy : {" Lied A ", "Lied A", "", "Lied B"}) {
        engine().answers[QStringLiteral("metadata/by-key/icy-title")] = QString::fromUtf8(icy);
        engine().change(QStringLiteral("metadata"), QVariantMap{});
    }
    ASSERT_EQ(titel.count(), 3);
    EXPECT_EQ(titel.at(0).at(0).value<std::optional<QString>>(), QStringLiteral("Lied A"));
    EXPECT_EQ(titel.at(1).at(0).value<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(titel.at(2).at(0).value<std::optional<QString>>(), QStringLiteral("Lied B"));
}

TEST_F(EnginePlayerTest, VideoInfoNeedsAPictureHeight)
{
    auto &p = player();
    EXPECT_FALSE(warte(p.videoInfo()));
    engine().answers = {{"video-params/w", "1920"}, {"video-params/h", "1080"}, {"video-bitrate", "4567890.0"}};
    EXPECT_EQ(warte(p.videoInfo()), (VideoInfo{1920, 1080, 4568}));
    engine().answers[QStringLiteral("video-params/w")] = QStringLiteral("?");
    EXPECT_EQ(warte(p.videoInfo())->width, 0);
}

TEST_F(EnginePlayerTest, PictureIsTooHeavyOnlyWhenTheInventoryRulesOutHardwareForALargePicture)
{
    auto &p = player();
    engine().answers = {{"video-params/w", "3840"},
                        {"video-params/h", "2160"},
                        {"video-codec", "hevc"},
                        {"video-params/pixelformat", "yuv420p10"}};
    QString gefragt;
    auto ohneHardware = [&gefragt](const QString &mime, bool zehnBit) -> std::optional<bool> {
        gefragt = mime + (zehnBit ? " 10" : "");
        return false;
    };
    EXPECT_TRUE(warte(bildFormatUeberfordert(p, ohneHardware)));
    EXPECT_EQ(gefragt, QStringLiteral("video/hevc 10"));
    EXPECT_FALSE(warte(bildFormatUeberfordert(p))) << "this platform's inventory does not know";
    engine().answers[QStringLiteral("video-params/w")] = QStringLiteral("1920");
    engine().answers[QStringLiteral("video-params/h")] = QStringLiteral("1080");
    EXPECT_FALSE(warte(bildFormatUeberfordert(p, ohneHardware)));
}

TEST_F(EnginePlayerTest, PositionsReachListenersAtMostFourTimesASecondAndBackwardJumpsAreNoted)
{
    auto &p = player();
    QSignalSpy positionen(&p, &PlayerController::positionChanged);
    auto gemeldet = [&positionen] {
        QList<qint64> out;
        for (const QList<QVariant> &s : std::as_const(positionen))
            out << s.at(0).value<std::chrono::milliseconds>().count();
        return out;
    };
    for (double s : {10.0, 8.0, 20.0, 17.5})
        engine().change(QStringLiteral("time-pos"), s);
    EXPECT_EQ(gemeldet(), QList<qint64>{10'000}) << "the first at once";
    m_fakes.scheduler.advanceMs(249);
    EXPECT_EQ(gemeldet(), QList<qint64>{10'000});
    m_fakes.scheduler.advanceMs(1);
    EXPECT_EQ(gemeldet(), (QList<qint64>{10'000, 17'500})) << "then the latest, a quarter second later";
    m_fakes.scheduler.advanceMs(1'000);
    EXPECT_EQ(positionen.count(), 2) << "nothing new, nothing sent";
    engine().change(QStringLiteral("time-pos"), 18.0);
    EXPECT_EQ(gemeldet().last(), 18'000);

    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("SPRUNG")), 1) << "2 s back is no jump, 2.5 s is" << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("SPRUNG zurueck um 2.500s (von 20s auf 17s) \u2014 niemand hat gesprungen")));
}

// A zap opens the next stream while the position of the last frame of the one before still waits in the engine's
// queue: the new stream's start is no jump back, nor is a seek back the player asked for, even when a position from
// before the seek still comes first; a jump within one stream that nobody asked for is.
TEST_F(EnginePlayerTest, ABackwardJumpIsJudgedOnlyWithinOneStreamAndWithoutASeek)
{
    auto &p = player();
    open(u"http://127.0.0.1:1/a.ts"_s);
    engine().change(u"time-pos"_s, 3.96);
    EngineEvent spaet;
    spaet.name = u"time-pos"_s;
    spaet.value = 4.0;
    engine().push(spaet);
    open(u"http://127.0.0.1:1/b.ts"_s);
    for (double s : {0.0, 0.04, 60.0})
        engine().change(u"time-pos"_s, s);
    warte(p.seek(10s));
    for (double s : {60.04, 10.0, 10.04, 9.0, 5.0})
        engine().change(u"time-pos"_s, s);

    const QStringList spruenge = m_notes.lines().filter(u"SPRUNG"_s);
    ASSERT_EQ(spruenge.size(), 1) << log().toStdString();
    EXPECT_TRUE(spruenge.first().contains(u"SPRUNG zurueck um 4.000s (von 9s auf 5s)"_s));
}

// While a video view renders the picture, the frames it puts on screen make the frame positions, at the stream's
// position then: under load the engine's positions move on before the picture does. Without one, the engine's do.
TEST_F(EnginePlayerTest, FramePositionsFollowTheViewThatRendersThePictureElseTheEngine)
{
    auto &p = player();
    QSignalSpy bilder(&p, &PlayerController::framePosition);
    const auto gemeldet = [&bilder] {
        QList<qint64> out;
        for (const QList<QVariant> &s : std::as_const(bilder))
            out << s.at(0).value<std::chrono::milliseconds>().count();
        return out;
    };
    engine().change(u"time-pos"_s, 1.0);
    EXPECT_EQ(gemeldet(), QList<qint64>{1'000}) << "no view: the engine's frames";

    engine().zeichnet = true;
    VideoView view(&p, false); // never shown: it has no OpenGL context, and the test stands in for it
    const std::unique_ptr<EngineRenderer> renderer = p.rendererOeffnen(&view);
    ASSERT_TRUE(renderer);
    engine().change(u"time-pos"_s, 1.04);
    engine().change(u"time-pos"_s, 1.08);
    EXPECT_EQ(gemeldet(), QList<qint64>{1'000}) << "the engine has moved on, the view has shown nothing new";
    p.bildGezeigt();
    EXPECT_EQ(gemeldet(), (QList<qint64>{1'000, 1'080}));

    p.rendererSchliessen(&view);
    engine().change(u"time-pos"_s, 1.12);
    EXPECT_EQ(gemeldet(), (QList<qint64>{1'000, 1'080, 1'120})) << "the view has let go: the engine's frames again";
}

TEST_F(EnginePlayerTest, WakeUpsWhileADrainIsPendingQueueNoFurtherDrain)
{
    auto &p = player();
    QSignalSpy dauer(&p, &PlayerController::durationChanged);
    const int vorher = engine().drains;
    for (int i = 1; i <= 50; ++i) {
        EngineEvent e;
        e.name = QStringLiteral("duration");
        e.value = double(i);
        engine().push(e);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(dauer.count(), 50);
    EXPECT_EQ(engine().drains - vorher, 1);
}

} // namespace
