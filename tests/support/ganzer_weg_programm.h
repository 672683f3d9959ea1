#pragma once

// The whole program as the runner hosts it, with a loopback Xtream provider and the network kept on loopback: shared
// by the end-to-end walks and the road benchmark.

#include "channel_hub.h"
#include "end_on_lost_display.h"
#include "host/host_api.h"
#include "host_plugin_registry.h"
#include "main_window.h"
#include "quit_on_signals.h"

#include "core/config/geheimfach.h"
#include "features/home/home_shell.h"
#include "features/home/rail_order.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "root/navigator.h"
#include "support/fake_player_api.h"
#include "support/fake_secret_store.h"
#include "support/hover_sweep.h"
#include "support/live_stream_server.h"
#include "support/loopback_only.h"
#include "support/other_x_client.h"
#include "support/test_artifacts.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

// The application library's entry points, compiled into this program as the runner finds them in the library.
extern "C" int tolvek_app_tv_scale_v1();
extern "C" int tolvek_app_main_v1(const TolvekHost *host);

namespace tolvek::test {

using namespace Qt::StringLiterals;

// The key store of a run, kept in the root for the next start as the platform's key ring would keep it.
inline constexpr char kGanzerWegSchluessel[] = "ganzer-weg-schluessel.json";

inline constexpr int kGanzerWegKanaele = 2000;
inline const QStringList kGanzerWegKategorien{u"Nachrichten"_s, u"Sport"_s, u"Filme"_s, u"Kinder"_s, u"Musik"_s};
inline const QStringList kGanzerWegFilmKategorien{u"Komödie"_s, u"Abenteuer"_s, u"Dokumentation"_s};
inline constexpr int kGanzerWegFilme = 300;
inline constexpr int kGanzerWegErsterFilm = 5001;
inline const QStringList kGanzerWegSerienKategorien{u"Krimi"_s, u"Familie"_s};
inline constexpr int kGanzerWegSerien = 60;
inline constexpr int kGanzerWegErsteSerie = 7001;
inline constexpr int kGanzerWegErsteFolge = 9001;
inline const QString kGanzerWegNutzer = u"anna"_s;
inline const QString kGanzerWegPasswort = u"geheim"_s;

// A loopback provider: an Xtream account with its categories, `kanaele` live channels (2,000 unless told) and a short
// guide, the same channels as an M3U list, and each channel's stream as MPEG-TS that runs far longer than any walk;
// beside them film categories with a few hundred films, their posters, one film's details for every film, and each
// film's stream as the channels'; and series categories with their series, one season of episodes for every series,
// and each episode's stream as the channels'.
class GanzerWegAnbieter
{
public:
    // Each stream is `strom` sent `wiederholungen` times in a row.
    explicit GanzerWegAnbieter(QByteArray strom, int wiederholungen = 200, int kanaele = kGanzerWegKanaele)
        : m_kanaele(kanaele)
    {
        m_api.server().fallback([this, strom, wiederholungen](const HttpTestServer::Request &r) {
            const QString pfad = r.url().path();
            if (pfad == u"/liste.m3u"_s)
                return HttpTestServer::Reply{200, m3u(), {{"Content-Type", "audio/x-mpegurl"}}, 0, false};
            if (pfad.startsWith(u"/plakat/"_s))
                return HttpTestServer::Reply{200,
                                             plakat(pfad.section(u'/', 2).section(u'.', 0, 0).toInt()),
                                             {{"Content-Type", "image/png"}},
                                             0,
                                             false};
            const bool live = pfad.startsWith(u"/live/"_s) || pfad.startsWith(u"/strom/"_s);
            if (live && m_live)
                return HttpTestServer::Reply{.handOver = [this](QTcpSocket *s) { m_live->annehmen(s); }};
            const bool film = pfad.startsWith(u"/movie/"_s) || pfad.startsWith(u"/series/"_s);
            if (film && m_film)
                return HttpTestServer::fileReply(r, *m_film, HttpTestServer::Ranges::honoured);
            if (film || live)
                return HttpTestServer::Reply{200, strom, {{"Content-Type", "video/mp2t"}}, 0, false, wiederholungen};
            return HttpTestServer::Reply{404, "nicht hier", {}, 0, false};
        });
        m_api.answer(QString(), konto(true));
        m_api.answer(u"get_live_categories"_s, kategorien());
        m_api.answer(u"get_live_streams"_s, kanalListe(kanaele));
        m_api.answer(u"get_vod_categories"_s, filmKategorien());
        m_api.answer(u"get_vod_info"_s, filmDetails());
        m_api.answer(u"get_series_categories"_s, serienKategorien());
        m_api.answer(u"get_series_info"_s, serienFolgen());
        m_api.answer(u"get_short_epg"_s, kurzEpg());
    }

    // The film list names the posters by the server's address, known once it listens.
    bool start(quint16 port = 0)
    {
        if (!m_api.start(port))
            return false;
        m_api.answer(u"get_vod_streams"_s, filmListe());
        m_api.answer(u"get_series"_s, serienListe());
        return true;
    }
    QString baseUrl() const { return m_api.baseUrl(); }
    FakePlayerApi &api() { return m_api; }

    // Films and episodes are `film`, served as a file that honours ranges: a player can seek in it and so resume
    // where the last viewing stopped.
    void filmeAlsDatei(QByteArray film) { m_film = std::move(film); }
    // The live channels' streams come from `server`, as it sends them, instead of at once.
    void liveVon(LiveStreamServer &server) { m_live = &server; }
    // Each channel in two qualities, "Kanal <n> HD" and "Kanal <n> FHD" (ids 2n - 1 and 2n), in one category: the
    // live player's quality variants of one channel.
    void inZweiQualitaeten() { m_api.answer(u"get_live_streams"_s, kanalListe(m_kanaele, true)); }
    static QString variantenName(int id) { return kanalName((id + 1) / 2) + (id % 2 ? u" HD"_s : u" FHD"_s); }

    // The first account request refuses the password, every later one takes it.
    void ersteAnmeldungAbweisen()
    {
        m_api.answer(QString(), {HttpTestServer::Reply{200, konto(false), {}, 0, false},
                                 HttpTestServer::Reply{200, konto(true), {}, 0, false}});
    }

    static QString kanalName(int id) { return u"Kanal %1"_s.arg(id, 4, 10, QLatin1Char('0')); }
    static int kategorieVon(int id) { return (id - 1) % kGanzerWegKategorien.size(); }
    // Films run from `kGanzerWegErsterFilm`; names of two words sort apart from their ids.
    static QString filmName(int id)
    {
        static const QStringList woerter{u"Nordlicht"_s, u"Tiefsee"_s, u"Wüste"_s, u"Stadt"_s,
                                         u"Wald"_s,      u"Eis"_s,     u"Sturm"_s, u"Insel"_s};
        const int n = id - kGanzerWegErsterFilm;
        return u"%1 %2"_s.arg(woerter[n % woerter.size()]).arg(n / woerter.size() + 1);
    }
    static QString filmKategorieId(int id)
    {
        return QString::number(100 + (id - kGanzerWegErsterFilm) % kGanzerWegFilmKategorien.size());
    }
    static QString serienName(int id)
    {
        static const QStringList woerter{u"Hafen"_s, u"Revier"_s, u"Klinik"_s, u"Alm"_s, u"Insel"_s};
        const int n = id - kGanzerWegErsteSerie;
        return u"%1 %2"_s.arg(woerter[n % woerter.size()]).arg(n / woerter.size() + 1);
    }

private:
    static QByteArray konto(bool angenommen)
    {
        QJsonObject user{{u"auth"_s, angenommen ? 1 : 0},
                         {u"status"_s, u"Active"_s},
                         {u"username"_s, kGanzerWegNutzer},
                         {u"max_connections"_s, u"1"_s}};
        return QJsonDocument(QJsonObject{{u"user_info"_s, user}}).toJson(QJsonDocument::Compact);
    }
    static QByteArray kategorien()
    {
        QJsonArray liste;
        for (int i = 0; i < kGanzerWegKategorien.size(); ++i)
            liste.append(QJsonObject{{u"category_id"_s, QString::number(i + 1)},
                                     {u"category_name"_s, kGanzerWegKategorien[i]},
                                     {u"parent_id"_s, 0}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    static QByteArray kanalListe(int anzahl, bool zweiQualitaeten = false)
    {
        QJsonArray liste;
        for (int id = 1; id <= anzahl; ++id)
            liste.append(
                QJsonObject{{u"num"_s, id},
                            {u"name"_s, zweiQualitaeten ? variantenName(id) : kanalName(id)},
                            {u"stream_type"_s, u"live"_s},
                            {u"stream_id"_s, id},
                            {u"epg_channel_id"_s, u"kanal%1"_s.arg(id)},
                            {u"category_id"_s, QString::number(kategorieVon(zweiQualitaeten ? (id + 1) / 2 : id) + 1)},
                            {u"tv_archive"_s, 0}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    QByteArray m3u() const
    {
        QByteArray text = "#EXTM3U\n";
        for (int id = 1; id <= m_kanaele; ++id)
            text += u"#EXTINF:-1 tvg-id=\"kanal%1\" group-title=\"%2\",%3\n%4/strom/%1.ts\n"_s.arg(id)
                        .arg(kGanzerWegKategorien[kategorieVon(id)], kanalName(id), m_api.baseUrl())
                        .toUtf8();
        return text;
    }
    static QByteArray filmKategorien()
    {
        QJsonArray liste;
        for (int i = 0; i < kGanzerWegFilmKategorien.size(); ++i)
            liste.append(QJsonObject{{u"category_id"_s, QString::number(100 + i)},
                                     {u"category_name"_s, kGanzerWegFilmKategorien[i]},
                                     {u"parent_id"_s, 0}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    QByteArray filmListe() const
    {
        QJsonArray liste;
        for (int id = kGanzerWegErsterFilm; id < kGanzerWegErsterFilm + kGanzerWegFilme; ++id)
            liste.append(QJsonObject{{u"num"_s, id - kGanzerWegErsterFilm + 1},
                                     {u"name"_s, filmName(id)},
                                     {u"stream_type"_s, u"movie"_s},
                                     {u"stream_id"_s, id},
                                     {u"stream_icon"_s, u"%1/plakat/%2.png"_s.arg(m_api.baseUrl()).arg(id)},
                                     {u"rating"_s, QString::number(5 + id % 5)},
                                     {u"year"_s, QString::number(1990 + id % 35)},
                                     {u"added"_s, QString::number(1'700'000'000 + id * 3600)},
                                     {u"category_id"_s, filmKategorieId(id)},
                                     {u"container_extension"_s, u"ts"_s}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    static QByteArray serienKategorien()
    {
        QJsonArray liste;
        for (int i = 0; i < kGanzerWegSerienKategorien.size(); ++i)
            liste.append(QJsonObject{{u"category_id"_s, QString::number(300 + i)},
                                     {u"category_name"_s, kGanzerWegSerienKategorien[i]},
                                     {u"parent_id"_s, 0}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    QByteArray serienListe() const
    {
        QJsonArray liste;
        for (int id = kGanzerWegErsteSerie; id < kGanzerWegErsteSerie + kGanzerWegSerien; ++id)
            liste.append(QJsonObject{{u"num"_s, id - kGanzerWegErsteSerie + 1},
                                     {u"name"_s, serienName(id)},
                                     {u"series_id"_s, id},
                                     {u"cover"_s, u"%1/plakat/%2.png"_s.arg(m_api.baseUrl()).arg(id)},
                                     {u"rating"_s, QString::number(5 + id % 5)},
                                     {u"year"_s, QString::number(2000 + id % 25)},
                                     {u"last_modified"_s, QString::number(1'700'000'000 + id)},
                                     {u"category_id"_s, QString::number(300 + (id - kGanzerWegErsteSerie) %
                                                                                  kGanzerWegSerienKategorien.size())}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    // One season of three episodes, the same for every series.
    static QByteArray serienFolgen()
    {
        QJsonArray staffel;
        for (int i = 0; i < 3; ++i)
            staffel.append(QJsonObject{{u"id"_s, QString::number(kGanzerWegErsteFolge + i)},
                                       {u"episode_num"_s, i + 1},
                                       {u"title"_s, u"Folge %1"_s.arg(i + 1)},
                                       {u"container_extension"_s, u"ts"_s},
                                       {u"info"_s, QJsonObject{{u"duration_secs"_s, 1500}}}});
        const QJsonObject antwort{{u"episodes"_s, QJsonObject{{u"1"_s, staffel}}},
                                  {u"info"_s, QJsonObject{{u"plot"_s, u"Eine Kommissarin am Hafen."_s}}}};
        return QJsonDocument(antwort).toJson(QJsonDocument::Compact);
    }
    static QByteArray filmDetails()
    {
        const QJsonObject info{{u"plot"_s, u"Eine Forscherin folgt einem Signal aus der Tiefe."_s},
                               {u"genre"_s, u"Abenteuer"_s},
                               {u"releasedate"_s, u"2021-03-05"_s},
                               {u"duration_secs"_s, 5400}};
        return QJsonDocument(QJsonObject{{u"info"_s, info}}).toJson(QJsonDocument::Compact);
    }
    // A small poster in a colour of its own with the film's number.
    static QByteArray plakat(int id)
    {
        QImage bild(200, 300, QImage::Format_RGB32);
        bild.fill(QColor::fromHsv(id * 37 % 360, 140, 150));
        QPainter maler(&bild);
        maler.setPen(Qt::white);
        QFont schrift = maler.font();
        schrift.setPixelSize(40);
        schrift.setBold(true);
        maler.setFont(schrift);
        maler.drawText(bild.rect(), Qt::AlignCenter, QString::number(id));
        maler.end();
        QByteArray png;
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        bild.save(&puffer, "PNG");
        return png;
    }
    static QByteArray kurzEpg()
    {
        const qint64 jetzt = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
        QJsonArray liste;
        for (int i = 0; i < 3; ++i)
            liste.append(
                QJsonObject{{u"title"_s, QString::fromLatin1(u"Sendung %1"_s.arg(i + 1).toUtf8().toBase64())},
                            {u"description"_s, QString::fromLatin1(QByteArray("Eine Stunde Programm").toBase64())},
                            {u"start_timestamp"_s, QString::number(jetzt + i * 3600)},
                            {u"stop_timestamp"_s, QString::number(jetzt + (i + 1) * 3600)}});
        return QJsonDocument(QJsonObject{{u"epg_listings"_s, liste}}).toJson(QJsonDocument::Compact);
    }

    int m_kanaele;
    std::optional<QByteArray> m_film;
    LiveStreamServer *m_live = nullptr;
    FakePlayerApi m_api;
};

// The program as the runner hosts it: its main window, the plug-ins on the channel hub, and the application's
// entry point on the window's content slot. One start per process, as in the program.
class GanzerWegProgramm
{
public:
    GanzerWegProgramm()
    {
        // The program's own services (updates, pairing, the maker's server) reach for names on the internet; the
        // road benchmark, which has no test main, keeps them on loopback here too.
        QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxyFactory);
        m_tv = tolvek_app_tv_scale_v1() == 1;
        m_fenster = std::make_unique<runner::MainWindow>(m_tv);
        m_plugins = std::make_unique<runner::HostPluginRegistry>(m_kanaele, m_fenster.get());
        runner::registerGeneratedPlugins(*m_plugins);
    }

    bool starten()
    {
        const TolvekHost host{TOLVEK_HOST_API_VERSION, m_fenster->contentSlot(), &m_kanaele, &m_fehler,
                              &m_anzeige.handler};
        if (tolvek_app_main_v1(&host) != 0)
            return false;
        // The program shows its window with the first screen, and the window asks for the keyboard itself: an X
        // server without a window manager gives it to no window unasked.
        if (!QTest::qWaitFor([this] { return m_fenster->isVisible(); }, 10'000))
            return false;
        if (!QTest::qWaitForWindowExposed(m_fenster.get(), 10'000))
            return false;
        return QTest::qWaitForWindowActive(m_fenster.get(), 10'000);
    }

    // Closes the window as the user does: the event loop ends, and the program's end runs.
    bool beenden()
    {
        QTimer::singleShot(0, m_fenster.get(), &QWidget::close);
        return endeAbwarten();
    }
    // Another client of the display destroys the window, as "xdotool windowclose" does: the program ends as when its
    // window is closed.
    bool vonAussenZerstoeren()
    {
        OtherXClient anderer;
        if (!anderer.destroyWindow(std::uint32_t(m_fenster->winId())))
            return false;
        return endeAbwarten();
    }
    // Another client of the display cuts the program's connection to it, as "xdotool windowkill" does and as the end
    // of the X server does: the program ends the process from inside the event loop. False when the connection could
    // not be cut; it answers true only when the program runs on without its display.
    bool anzeigeKappen()
    {
        OtherXClient anderer;
        if (!anderer.killClient(std::uint32_t(m_fenster->winId())))
            return false;
        (void)endeAbwarten();
        return true;
    }
    // Sends `signal` to this process, as a logout, a shutdown or a service manager does: the program ends as when
    // its window is closed.
    bool durchSignalBeenden(int signal)
    {
        if (::kill(::getpid(), signal) != 0)
            return false;
        return endeAbwarten();
    }

    bool tv() const { return m_tv; }
    QWidget *fenster() const { return m_fenster.get(); }

    void frames()
    {
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            if (pendingAfterFrameCalls() == 0)
                return;
        }
    }

    // A key of the remote through the window system to the window that has the keyboard, as the X server delivers
    // it.
    void taste(int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QWindow *ziel = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : m_fenster->windowHandle();
        QTest::keyClick(ziel, Qt::Key(key), mod);
        frames();
    }
    // The television's text entry: the on-screen keyboard, walked with the arrows to each key and typed with OK,
    // closed with its own OK key.
    void amBildschirmTippen(const QString &text)
    {
        for (const QChar c : text + QChar(u'\n')) {
            const QString name = c == u'\n' ? u"taste-ok"_s : u"taste-"_s + c;
            QWidget *ziel = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!ziel && w->isVisible())
                    ziel = w->findChild<QWidget *>(name);
            ASSERT_TRUE(ziel) << name.toStdString();
            for (int i = 0; i < 40 && QApplication::focusWidget() != ziel; ++i) {
                QWidget *jetzt = QApplication::focusWidget();
                ASSERT_TRUE(jetzt);
                const QPoint d = ziel->mapToGlobal(ziel->rect().center()) - jetzt->mapToGlobal(jetzt->rect().center());
                if (std::abs(d.y()) > ziel->height() / 2)
                    taste(d.y() > 0 ? Qt::Key_Down : Qt::Key_Up);
                else
                    taste(d.x() > 0 ? Qt::Key_Right : Qt::Key_Left);
            }
            ASSERT_EQ(QApplication::focusWidget(), ziel) << name.toStdString();
            taste(Qt::Key_Return);
        }
    }
    void tippen(const QString &text)
    {
        for (const QChar c : text) {
            const char zeichen = c.toLatin1();
            QTest::keyClick(m_fenster->windowHandle(), zeichen, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
        frames();
    }

    // The pointer rests on every control of the shown screen and of the windows open over it, each painted under
    // it, as a user's hand goes over them, also on those below the fold: each scroll area is moved on page by page
    // (a few pages at most) and put back where it stood. Answers on how many controls it rested.
    int zeigerUeberAlles()
    {
        constexpr int kSeiten = 6;
        const auto sweep = [this] { return hoverSweep(m_fenster.get(), [this] { frames(); }); };
        int geruht = sweep();
        QList<QPointer<QScrollArea>> flaechen;
        for (QScrollArea *flaeche : m_fenster->findChildren<QScrollArea *>())
            flaechen << flaeche;
        for (const QPointer<QScrollArea> &flaeche : std::as_const(flaechen)) {
            if (!flaeche || !flaeche->isVisible() || flaeche->verticalScrollBar()->maximum() == 0)
                continue;
            QScrollBar *leiste = flaeche->verticalScrollBar();
            const int vorher = leiste->value();
            for (int seite = 0; seite < kSeiten && flaeche && leiste->value() < leiste->maximum(); ++seite) {
                leiste->setValue(leiste->value() + leiste->pageStep());
                geruht += sweep();
            }
            if (flaeche)
                leiste->setValue(vorher);
            frames();
        }
        return geruht;
    }

    // A click of the left button as a hand gives it, at `stelle` in `ziel` (else at its centre): the pointer rests
    // there, where `ziel` (or a part of it) must be what the pointer is over, not something in front of it; the
    // press and the release come through the window system as two events, with the frames between them run, so
    // that what the press sets off (a focus, a scroll) has happened when the button comes up.
    bool klicken(QWidget *ziel, std::optional<QPoint> stelle = {})
    {
        if (!ziel->isVisible())
            return false;
        const QPoint wo = ziel->mapToGlobal(stelle.value_or(ziel->rect().center()));
        if (!restPointerAt(wo))
            return false;
        QWidget *darunter = QApplication::widgetAt(wo);
        if (darunter != ziel && !ziel->isAncestorOf(darunter)) {
            std::fprintf(stderr, "[weg] unter dem zeiger liegt %s \"%s\", nicht \"%s\"\n",
                         darunter ? darunter->metaObject()->className() : "nichts",
                         darunter ? qPrintable(darunter->objectName()) : "", qPrintable(ziel->objectName()));
            return false;
        }
        QWindow *fenster = ziel->window()->windowHandle();
        const QPoint lokal = fenster->mapFromGlobal(wo);
        QTest::mousePress(fenster, Qt::LeftButton, {}, lokal);
        frames();
        QTest::mouseRelease(fenster, Qt::LeftButton, {}, lokal);
        frames();
        return true;
    }

    // One notch of the mouse wheel (down for a negative `winkel`) with the pointer resting on the middle of `ziel`.
    bool rad(QWidget *ziel, int winkel = -120)
    {
        if (!restPointerOn(ziel))
            return false;
        wheelNotch(ziel, winkel);
        frames();
        return true;
    }

    static QString fokus() { return focusedNode().label(); }
    static QString oben()
    {
        QWidget *top = Navigator::instance().top();
        return top ? top->objectName() : QString();
    }

    // Moves the focus with `key` until `ziel` has it; after each key the focus may take a frame or a short scroll to
    // move on (at most a tenth of a second here, also on a busy machine), which is waited for before the next key:
    // a key pressed before would move it one place too far.
    bool hin(const QString &ziel, int key)
    {
        for (int i = 0; i < 40 && fokus() != ziel; ++i) {
            const QString vorher = fokus();
            taste(key);
            (void)QTest::qWaitFor([&] { return fokus() != vorher; }, 5'000);
        }
        return fokus() == ziel;
    }

    // By default a hang guard for what the program does in a few seconds (its intro, the bars that hide after a rest,
    // a provider's refusal), which takes twice as long on a busy machine.
    bool warte(const std::function<bool()> &bedingung, int ms = 60'000)
    {
        return QTest::qWaitFor([&] { return bedingung(); }, ms);
    }

    QImage bild(const QString &name)
    {
        frames();
        QImage b = m_fenster->grab().toImage();
        // An open menu is a window of its own: it is drawn where it lies over the window.
        if (QWidget *menue = QApplication::activePopupWidget()) {
            QPainter maler(&b);
            maler.drawPixmap(m_fenster->mapFromGlobal(menue->mapToGlobal(QPoint())), menue->grab());
        }
        if (!saveArtifact(b, name + u".png"_s))
            ADD_FAILURE() << "the picture " << name.toStdString() << " could not be written";
        return b;
    }

private:
    // The event loop until the program's end has run; true when it ended with 0 within ten seconds.
    static bool endeAbwarten()
    {
        QTimer waechter;
        waechter.setSingleShot(true);
        QObject::connect(&waechter, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        waechter.start(10'000);
        return QCoreApplication::exec() == 0;
    }

    bool m_tv = false;
    // As the runner: the signals that end the program end it as closing the window does.
    runner::QuitOnSignals m_signale;
    // And a display that goes away ends it with the last saves.
    runner::EndOnLostDisplay m_anzeige;
    runner::ChannelHub m_kanaele;
    std::unique_ptr<runner::MainWindow> m_fenster;
    std::unique_ptr<runner::HostPluginRegistry> m_plugins;
    TolvekErrorHandler m_fehler = nullptr;
};

// From the splash, by OK, to the home shell with its fades over, once the start page, which has nothing to show, has
// handed over to the live area; null, with a failure, when it does not come.
inline HomeShell *vomSplashAufLive(GanzerWegProgramm &p)
{
    if (!p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; })) {
        ADD_FAILURE() << "no splash";
        return nullptr;
    }
    p.taste(Qt::Key_Return);
    if (!p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s && !Navigator::instance().blende(); })) {
        ADD_FAILURE() << "no home shell";
        return nullptr;
    }
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    if (!shell || !p.warte([shell] { return shell->current() == Bereich::live; })) {
        ADD_FAILURE() << "the shell does not go on to live";
        return nullptr;
    }
    return shell;
}

// Adds `werte` to the stored settings of the current root, as a choice made in an earlier run.
inline void einstellungenSpeichern(const QJsonObject &werte)
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile settings(ordner + QStringLiteral("/settings.json"));
    QJsonObject alle;
    if (settings.open(QIODevice::ReadOnly))
        alle = QJsonDocument::fromJson(settings.readAll()).object();
    settings.close();
    for (auto it = werte.begin(); it != werte.end(); ++it)
        alle.insert(it.key(), it.value());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QJsonDocument(alle).toJson());
}

// The fake key store of this run, filled from the root and written back there at the end.
inline std::shared_ptr<FakeSecretStore> schluesselAusDerWurzel()
{
    auto store = std::make_shared<FakeSecretStore>();
    QFile datei(QDir::home().filePath(QString::fromLatin1(kGanzerWegSchluessel)));
    if (datei.open(QIODevice::ReadOnly)) {
        const QJsonObject gespeichert = QJsonDocument::fromJson(datei.readAll()).object();
        for (auto it = gespeichert.begin(); it != gespeichert.end(); ++it)
            store->entries.insert(it.key(), it.value().toString());
    }
    Geheimfach::instance().setStore(store);
    return store;
}

inline void schluesselInDieWurzel(const FakeSecretStore &store)
{
    QJsonObject eintraege;
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it)
        eintraege.insert(it.key(), it.value());
    QFile datei(QDir::home().filePath(QString::fromLatin1(kGanzerWegSchluessel)));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(QJsonDocument(eintraege).toJson());
}

} // namespace tolvek::test
