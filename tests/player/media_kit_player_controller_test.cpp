#include "player/media_kit_player_controller.h"

#include "core/diagnostics/crash_log.h"
#include "player/fake_player_engine.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace std::chrono_literals;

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
    void SetUp() override { QCoro::waitFor(CrashLog::init()); }

    MediaKitPlayerController &player(MediaKitPlayerOptionen optionen = {})
    {
        optionen.umgebung = m_umgebung;
        m_player = std::make_unique<MediaKitPlayerController>(optionen);
        warte(m_player->init());
        return *m_player;
    }
    test::FakePlayerEngine &engine() { return *m_umgebung->engine; }

    void open(const QString &address, QMap<QString, QString> headers = {},
              std::optional<std::chrono::milliseconds> startAt = std::nullopt)
    {
        warte(m_player->open(address, headers, true, startAt));
    }

    QString option(const QString &name)
    {
        for (const auto &[n, v] : engine().options)
            if (n == name)
                return v;
        return QStringLiteral("<fehlt>");
    }

    QString log()
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QVariantMap track(qint64 id, const char *type, QVariantMap extra = {})
    {
        extra.insert(QStringLiteral("id"), id);
        extra.insert(QStringLiteral("type"), QString::fromLatin1(type));
        return extra;
    }

    test::TempAppRoot m_root;
    std::shared_ptr<test::FakePlayerUmgebung> m_umgebung = std::make_shared<test::FakePlayerUmgebung>();
    std::unique_ptr<MediaKitPlayerController> m_player;
};

TEST_F(EnginePlayerTest, EngineRunsWithoutLocalConfigurationAndNetworkPlayersCannotReachLocalFiles)
{
    player();
    for (const char *name : {"config", "load-scripts", "ytdl", "input-default-bindings"})
        EXPECT_EQ(option(QLatin1String(name)), QStringLiteral("no")) << name;
    EXPECT_EQ(option(QStringLiteral("vid")), QStringLiteral("no"));
    EXPECT_EQ(option(QStringLiteral("vo")), QStringLiteral("null"));
    EXPECT_EQ(option(QStringLiteral("demuxer-lavf-o")),
              QStringLiteral("seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
                             "protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto,ftp]"));
    EXPECT_EQ(option(QStringLiteral("demuxer-max-bytes")), QStringLiteral("47185920"));

    MediaKitPlayerOptionen lokal;
    lokal.adressen = PlayerAdressen::Lokal;
    player(lokal);
    EXPECT_TRUE(option(QStringLiteral("demuxer-lavf-o")).endsWith(QStringLiteral("crypto,ftp,content,fd]")));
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

TEST_F(EnginePlayerTest, LivePlayerProbesBriefly)
{
    MediaKitPlayerOptionen live;
    live.live = true;
    m_umgebung->startPuffer = 200;
    auto &p = player(live);
    EXPECT_EQ(p.bufferSecs(), 120);
    EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-lavf-analyzeduration")), QStringList{"0.2"});
    EXPECT_EQ(engine().setValues(QStringLiteral("demuxer-lavf-probesize")), QStringList{"600000"});
    EXPECT_EQ(m_umgebung->registry, QStringList{"anmelden"});
}

TEST_F(EnginePlayerTest, OperationsNeedInitAndFailAfterDispose)
{
    MediaKitPlayerOptionen optionen;
    optionen.umgebung = m_umgebung;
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
    };
    erwarteZustandsfehler("before init");
    warte(p.init());
    warte(p.dispose());
    erwarteZustandsfehler("after dispose");
    EXPECT_THROW(warte(p.init()), PlayerZustandsFehler);
    EXPECT_EQ(m_umgebung->registry, (QStringList{"anmelden", "abmelden"}));
}

TEST_F(EnginePlayerTest, OpenInTheBackgroundIsRefused)
{
    player();
    m_umgebung->hintergrund = true;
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
          Fall{PlayerAdressen::Lokal, "http://127.0.0.1:1/a.ts", false}}) {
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

TEST_F(EnginePlayerTest, DisposeWhileOpeningEndsTheOpenWithTheStateError)
{
    auto &p = player();
    engine().loadfileAnswers = false;
    auto task = p.open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    warte(p.dispose());
    EXPECT_THROW(warte(std::move(task)), PlayerZustandsFehler);
}

TEST_F(EnginePlayerTest, DeliveryIsReportedOncePerOpen)
{
    auto &p = player();
    QSignalSpy liefert(&p, &PlayerController::liefert);
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    EXPECT_EQ(liefert.count(), 0) << "opened, nothing delivered yet";
    engine().change(QStringLiteral("audio-params/samplerate"), qint64(48000));
    engine().change(QStringLiteral("width"), qint64(1920));
    EXPECT_EQ(liefert.count(), 1);
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    EXPECT_EQ(liefert.count(), 2) << "the same stream opened again delivers again";
}

TEST_F(EnginePlayerTest, OnlyErrorsThatStillMatterAfterTheGraceReachTheScreen)
{
    enum class Danach { Nichts, Stop, Oeffnen };
    struct Fall
    {
        const char *name;
        bool spieltMitBild;
        Danach danach;
        bool gesendet;
    };
    for (const Fall &f :
         {Fall{"playing with picture", true, Danach::Nichts, false},
          Fall{"nothing delivered", false, Danach::Nichts, true}, Fall{"followed by stop", false, Danach::Stop, false},
          Fall{"followed by open", false, Danach::Oeffnen, false}}) {
        auto &p = player();
        QSignalSpy fehler(&p, &PlayerController::error);
        open(QStringLiteral("http://127.0.0.1:1/a.ts"));
        if (f.spieltMitBild) {
            engine().change(QStringLiteral("pause"), false);
            engine().change(QStringLiteral("width"), qint64(1280));
        }
        engine().logError(QStringLiteral("ffmpeg: http: HTTP error 403 Forbidden"));
        EXPECT_EQ(fehler.count(), 0) << f.name << ": nothing before the grace ends";
        if (f.danach == Danach::Stop)
            warte(p.stop());
        if (f.danach == Danach::Oeffnen)
            open(QStringLiteral("http://127.0.0.1:1/b.ts"));
        m_umgebung->fristenAblaufen();
        ASSERT_EQ(fehler.count(), f.gesendet ? 1 : 0) << f.name;
        if (f.gesendet) {
            EXPECT_EQ(fehler.at(0).at(0).toString(), QStringLiteral("ffmpeg: http: HTTP error 403 Forbidden"));
        }
    }
}

TEST_F(EnginePlayerTest, ErrorTextsReachTheScreenWithoutCredentials)
{
    auto &p = player();
    QSignalSpy fehler(&p, &PlayerController::error);
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    engine().logError(QStringLiteral("ffmpeg: Failed to open http://tv.example:8080/live/kunde/Geheim99/7.ts"));
    m_umgebung->fristenAblaufen();
    ASSERT_EQ(fehler.count(), 1);
    const QString text = fehler.at(0).at(0).toString();
    EXPECT_FALSE(text.contains(QStringLiteral("Geheim99"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("kunde"))) << qPrintable(text);
}

TEST_F(EnginePlayerTest, ErrorsAreJudgedOneAfterAnotherAndDroppedAfterDispose)
{
    auto &p = player();
    QSignalSpy fehler(&p, &PlayerController::error);
    engine().logError(QStringLiteral("eins"));
    engine().logError(QStringLiteral("zwei"));
    ASSERT_EQ(m_umgebung->fristen.size(), 1) << "the second error waits for the first";
    m_umgebung->fristenAblaufen();
    ASSERT_EQ(fehler.count(), 2);
    EXPECT_EQ(fehler.at(1).at(0).toString(), QStringLiteral("zwei"));

    engine().logError(QStringLiteral("drei"));
    warte(p.dispose());
    m_umgebung->fristenAblaufen();
    EXPECT_EQ(fehler.count(), 2);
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

TEST_F(EnginePlayerTest, BackwardJumpOfMoreThanTwoSecondsIsNoted)
{
    auto &p = player();
    QSignalSpy positionen(&p, &PlayerController::positionChanged);
    for (double s : {10.0, 8.0, 20.0, 17.5})
        engine().change(QStringLiteral("time-pos"), s);
    EXPECT_EQ(positionen.count(), 4);
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("SPRUNG")), 1) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("SPRUNG zurueck um 2.500s (von 20s auf 17s) \u2014 niemand hat gesprungen")));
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

TEST_F(EnginePlayerTest, MeasuresAfterFiveSecondsThenEveryMinuteThenEveryFiveMinutes)
{
    player();
    engine().answers = {{"hwdec-current", "vaapi"},
                        {"hwdec", "auto"},
                        {"video-codec", "h264"},
                        {"width", "1920"},
                        {"height", "1080"},
                        {"container-fps", "25.000000"},
                        {"video-params/pixelformat", "nv12"},
                        {"video-params/primaries", "bt.709"},
                        {"frame-drop-count", "3"},
                        {"demuxer-cache-duration", "12.5"}};
    engine().change(QStringLiteral("pause"), false);
    QList<int> plan;
    for (int i = 0; i < 6; ++i)
        plan << m_umgebung->naechsteFrist();
    EXPECT_EQ(plan, (QList<int>{5'000, 60'000, 60'000, 60'000, 300'000, 300'000}));
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("PLAYER stufe=")), 6);
    EXPECT_TRUE(
        text.contains(QStringLiteral("PLAYER stufe=1.0 (Automatik) hwdec=vaapi/auto codec=h264 1920x1080 "
                                     "format=nv12/bt.709 fps soll=25.000000 ist=? verworfen vo=3 vorrat=12.5s")))
        << text.toStdString();

    engine().change(QStringLiteral("pause"), true);
    m_umgebung->naechsteFrist();
    EXPECT_EQ(log().count(QStringLiteral("PLAYER stufe=")), 6) << "no measuring while not playing";
    engine().change(QStringLiteral("pause"), false);
    EXPECT_EQ(m_umgebung->naechsteFrist(), 5'000) << "the next start begins again with five seconds";
}

TEST_F(EnginePlayerTest, HevcDecodedInSoftwareStopsOncePerStream)
{
    auto &p = player();
    QSignalSpy fehler(&p, &PlayerController::error);
    engine().answers = {{"hwdec-current", "no"}, {"video-codec", "hevc"}, {"width", "3840"}};
    open(QStringLiteral("http://127.0.0.1:1/a.ts"));
    engine().change(QStringLiteral("pause"), false);
    m_umgebung->naechsteFrist();
    ASSERT_EQ(fehler.count(), 1);
    EXPECT_EQ(fehler.at(0).at(0).toString(), QStringLiteral("HEVC_OHNE_GPU"));
    EXPECT_EQ(engine().commandsNamed(QStringLiteral("stop")).size(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("HEVC-SOFTWARE gesperrt (linux): hwdec=no codec=hevc 3840x?")));

    m_umgebung->naechsteFrist();
    EXPECT_EQ(fehler.count(), 1) << "not repeated for the same stream";
    open(QStringLiteral("http://127.0.0.1:1/b.ts"));
    m_umgebung->naechsteFrist();
    EXPECT_EQ(fehler.count(), 2) << "a new stream is judged again";
}

TEST_F(EnginePlayerTest, MeasurementsTeachTheDecodersCapabilityAndCeiling)
{
    auto &p = player();
    engine().answers = {{"hwdec-current", "vaapi"},  {"video-codec", "h264"},       {"width", "1920"},
                        {"height", "1080"},          {"container-fps", "25.000000"}, {"frame-drop-count", "10"},
                        {"demuxer-cache-duration", "12.0"}};
    engine().change(QStringLiteral("pause"), false);
    m_umgebung->naechsteFrist();
    EXPECT_FALSE(p.letzteMessung()) << "the first measurement only sets the baseline";

    m_umgebung->naechsteFrist(); // 60 s later, nothing dropped
    EXPECT_EQ(m_umgebung->gespeichert, QStringList{"rate direct 51840000"});
    EXPECT_TRUE(log().contains(QStringLiteral(
        "BILDLAST[direct] Mindestwert: 52 MPixel/s (vorher 0) \u2014 1920x1080@25, Stufe 1.0, verworfen 0.0/s")));
    EXPECT_EQ(p.letzteMessung(), (PlayerMessung{1920, 1080, 25, 0, QStringLiteral("vaapi")}));

    engine().answers[QStringLiteral("frame-drop-count")] = QStringLiteral("310"); // 5 per second
    m_umgebung->naechsteFrist();
    EXPECT_EQ(m_umgebung->gespeichert.last(), QStringLiteral("obergrenze direct 41472000"));
    EXPECT_TRUE(p.ueberlastet()) << "dropping with a full buffer";
    EXPECT_TRUE(log().contains(QStringLiteral("BILDLAST gelernt [direct] Obergrenze: 41 MPixel/s (vorher 0)")));

    engine().answers[QStringLiteral("frame-drop-count")] = QStringLiteral("610");
    engine().answers[QStringLiteral("demuxer-cache-duration")] = QStringLiteral("0.5");
    m_umgebung->naechsteFrist();
    EXPECT_FALSE(p.ueberlastet()) << "an empty buffer points at the network";
    EXPECT_EQ(m_umgebung->gespeichert.size(), 2) << "the same delivered rate is no lower ceiling";

    m_umgebung->naechsteFrist(); // smooth at the ceiling's load
    EXPECT_EQ(m_umgebung->gespeichert.last(), QStringLiteral("obergrenze direct none"));
    EXPECT_TRUE(log().contains(QStringLiteral("BILDLAST[direct] Obergrenze aufgehoben (41 MPixel/s waren zu wenig)")));

    open(QStringLiteral("http://127.0.0.1:1/b.ts"));
    engine().answers[QStringLiteral("frame-drop-count")] = QStringLiteral("0");
    const auto vorher = p.letzteMessung();
    m_umgebung->naechsteFrist();
    EXPECT_EQ(p.letzteMessung(), vorher) << "a restarted counter teaches nothing";
}

TEST_F(EnginePlayerTest, SafeDecoderTakesTheDirectPathOnlyWhenItProvedClearlyStronger)
{
    struct Fall
    {
        bool reliableDecode;
        double direkt, kopie;
        const char *pfad;
    };
    for (const Fall &f : {Fall{false, 0, 0, "mediacodec"}, Fall{true, 60e6, 25e6, "mediacodec"},
                          Fall{true, 60e6, 40e6, "mediacodec-copy"}, Fall{true, 0, 0, "mediacodec-copy"}}) {
        m_umgebung->pixelRaten = {{QStringLiteral("direct"), f.direkt}, {QStringLiteral("copy"), f.kopie}};
        MediaKitPlayerOptionen optionen;
        optionen.reliableDecode = f.reliableDecode;
        EXPECT_EQ(player(optionen).pfadGewaehlt(), QLatin1String(f.pfad)) << f.direkt << " " << f.kopie;
    }
}

} // namespace
