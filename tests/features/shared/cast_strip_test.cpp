/*
 * Drives CastStrip with a request that the tests settle by hand. The fixture owns a QPromise,
 * anfrageAus turns its future into the task the strip is built with, and the helpers build the
 * strip, settle the promise and read the hint label. The API key and the TMDB addresses are
 * process-wide, so the fixture swaps them before a strip is built and puts the old ones back
 * afterwards.
 */
#include "core/config/app_settings.h"
#include "core/metadata/tmdb_config.h"
#include "features/shared/cast_strip.h"
#include "features/vod/person_movies_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/screen_harness.h"

#include <QCoro/QCoroFuture>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace tolvek;
using test::ScreenHarness;

namespace {

// Takes the future by value so that the coroutine keeps it alive while suspended. Each call gives
// a separate task over the same shared result, and an exception stored in the promise is rethrown
// at the co_await and so reaches whoever awaits the task.
QCoro::Task<QList<Person>> anfrageAus(QFuture<QList<Person>> zukunft)
{
    co_return co_await zukunft;
}

Person person(qint64 id, const QString &name, const QString &rolle = {})
{
    return Person{.id = id, .name = name, .character = rolle, .profileUrl = std::nullopt};
}

class CastStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        m_schluessel = AppSettings::instance().tmdbApiKey;
        // The key has to be in place before bauen: without one the strip starts in ohneSchluessel
        // instead of laedt.
        AppSettings::instance().tmdbApiKey = QStringLiteral("0123456789abcdef");
        // The person's page asks for the credits: a closed port on loopback refuses at once.
        m_config = TmdbConfig::current();
        TmdbConfig geschlossen;
        geschlossen.apiBase = QStringLiteral("http://127.0.0.1:9/3");
        geschlossen.bildServer = QStringLiteral("http://127.0.0.1:9");
        TmdbConfig::setCurrent(geschlossen);
        // Marks the future as running, so that a strip built now finds a request that is under way
        // but unanswered.
        m_anfrage.start();
    }
    void TearDown() override
    {
        AppSettings::instance().tmdbApiKey = m_schluessel;
        TmdbConfig::setCurrent(m_config);
    }

    CastStrip *bauen()
    {
        auto *strip = new CastStrip(anfrageAus(m_anfrage.future()), h.window());
        h.show(strip);
        return strip;
    }

    // Settles the request and waits until the strip has followed it.
    void beenden(CastStrip *strip, const std::function<void(QPromise<QList<Person>> &)> &wie)
    {
        // QSignalSpy::wait counts only signals that arrive while it runs, so the strip has to
        // react from the event loop and not inside finish. A failed ASSERT leaves this helper
        // only; the calling test goes on.
        QSignalSpy spy(strip, &CastStrip::standChanged);
        wie(m_anfrage);
        m_anfrage.finish();
        ASSERT_TRUE(spy.wait(2000));
    }

    static QString hinweis(QWidget *strip)
    {
        auto *label = strip->findChild<QLabel *>(QStringLiteral("cast-hinweis"));
        return label ? label->text() : QString();
    }

    // Members are destroyed in reverse order, so the promise goes before the harness with its
    // window.
    ScreenHarness h;
    QPromise<QList<Person>> m_anfrage;
    SealedValue m_schluessel;
    TmdbConfig m_config;
};

TEST_F(CastStripTest, WithoutAKeyOnlyTheHintShowsAndTheRequestIsNotFollowed)
{
    AppSettings::instance().tmdbApiKey = QString();
    CastStrip *strip = bauen();
    EXPECT_EQ(strip->stand(), CastStrip::Stand::ohneSchluessel);
    EXPECT_EQ(hinweis(strip),
              QStringLiteral("No TMDB key configured — add one under Settings, then the cast appears here."));

    m_anfrage.addResult(QList<Person>{person(1, QStringLiteral("Ada"))});
    m_anfrage.finish();
    // A second task over the same future shows that an answer with one person was there, so the
    // strip stays without cards because it does not follow the request.
    EXPECT_EQ(QCoro::waitFor(anfrageAus(m_anfrage.future())).size(), 1);
    EXPECT_EQ(strip->stand(), CastStrip::Stand::ohneSchluessel);
    EXPECT_TRUE(strip->findChildren<CastKarte *>().isEmpty());
}

TEST_F(CastStripTest, LoadsThenShowsTheCardsInOrder)
{
    CastStrip *strip = bauen();
    EXPECT_EQ(strip->stand(), CastStrip::Stand::laedt);
    auto *balken = strip->findChild<QProgressBar *>();
    ASSERT_NE(balken, nullptr);
    EXPECT_EQ(balken->maximum(), 0) << "indeterminate";

    beenden(strip, [](auto &p) {
        // The ids fall from 7 to 3 and the names run against the alphabet, so sorting by either
        // would swap the cards.
        p.addResult(QList<Person>{person(7, QStringLiteral("Grace Hopper"), QStringLiteral("Admiral")),
                                  person(3, QStringLiteral("Ada"))});
    });
    EXPECT_EQ(strip->stand(), CastStrip::Stand::gezeigt);
    EXPECT_EQ(strip->findChild<QProgressBar *>(), nullptr);
    auto *titel = strip->findChild<QLabel *>(QStringLiteral("cast-titel"));
    ASSERT_NE(titel, nullptr);
    EXPECT_EQ(titel->text(), QStringLiteral("Cast"));
    const QList<CastKarte *> karten = strip->findChildren<CastKarte *>();
    ASSERT_EQ(karten.size(), 2);
    EXPECT_EQ(karten[0]->person().name, QStringLiteral("Grace Hopper"));
    EXPECT_EQ(karten[0]->rolleZeile(), QStringLiteral("Admiral"));
    EXPECT_EQ(karten[1]->rolleZeile(), QString()) << "no role, no line";
    // The order of findChildren says nothing about the screen, so the left edges are compared in
    // the strip's own coordinates.
    EXPECT_LT(karten[0]->mapTo(strip, QPoint()).x(), karten[1]->mapTo(strip, QPoint()).x());
    EXPECT_EQ(karten[0]->width(), CastKarte::kBreite);
    EXPECT_NE(karten[0]->findChild<QWidget *>(QStringLiteral("cast-platzhalter")), nullptr)
        << "without a portrait address the placeholder shows";
}

TEST_F(CastStripTest, AnEmptyCastShowsNothing)
{
    CastStrip *strip = bauen();
    // An empty list is still an answer: the state moves from laedt to leer, which gives beenden
    // its signal.
    beenden(strip, [](auto &p) { p.addResult(QList<Person>{}); });
    EXPECT_EQ(strip->stand(), CastStrip::Stand::leer);
    EXPECT_EQ(strip->findChild<QLabel *>(), nullptr) << "no heading";
    EXPECT_TRUE(strip->findChildren<CastKarte *>().isEmpty());
    EXPECT_EQ(strip->findChild<QProgressBar *>(), nullptr);
}

TEST_F(CastStripTest, AFailureShowsTheMaskedError)
{
    CastStrip *strip = bauen();
    beenden(strip, [](auto &p) {
        // The address carries the same value that SetUp stored as the key, so finding it in the
        // label would mean that it leaked into the interface.
        p.setException(std::make_exception_ptr(
            std::runtime_error("HTTP 500 for https://api.example.org/3/movie/9/credits?api_key=0123456789abcdef")));
    });
    EXPECT_EQ(strip->stand(), CastStrip::Stand::fehlgeschlagen);
    const QString text = hinweis(strip);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cast could not be loaded: HTTP 500 for"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0123456789abcdef"))) << "the key in the address is masked";
}

TEST_F(CastStripTest, AStripGoneBeforeTheAnswerIsLeftAlone)
{
    CastStrip *strip = bauen();
    // The promise belongs to the fixture and outlives the strip, so the answer comes when its
    // receiver is already gone.
    delete strip;
    m_anfrage.addResult(QList<Person>{person(1, QStringLiteral("Ada"))});
    m_anfrage.finish();
    // A second listener of the same answer: once it has it, the strip's guard has run too.
    EXPECT_EQ(QCoro::waitFor(anfrageAus(m_anfrage.future())).size(), 1);
}

TEST_F(CastStripTest, ActivatingACardOpensThePersonsFilms)
{
    auto *stapel = new QStackedWidget(h.window());
    Navigator::instance().attach(stapel);
    QPointer<CastStrip> strip;
    // The strip is built by the navigator here, not by bauen, so that the person's page is pushed
    // above it. The builder must have run when push returns, because beenden reads strip next.
    Navigator::instance().push(
        [&](QWidget *parent) { return strip = new CastStrip(anfrageAus(m_anfrage.future()), parent); });
    h.show(stapel);
    beenden(strip, [](auto &p) {
        p.addResult(QList<Person>{person(1, QStringLiteral("Ada")), person(2, QStringLiteral("Alan"))});
    });
    h.waitForFrames();

    for (const int taste : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        SCOPED_TRACE(taste);
        strip->findChildren<CastKarte *>().at(1)->setFocus();
        ASSERT_EQ(h.focusLabel(), QStringLiteral("cast-2"));
        h.press(taste);
        h.release(taste);
        auto *seite = qobject_cast<PersonMoviesScreen *>(Navigator::instance().top());
        ASSERT_NE(seite, nullptr);
        EXPECT_EQ(seite->person().name, QStringLiteral("Alan"));
        // Back to the strip, with pending events handled, so that the second key starts from the
        // same place as the first.
        Navigator::instance().pop();
        QCoreApplication::processEvents();
    }
}

} // namespace
