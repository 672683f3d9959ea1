#include "features/shared/erstes_bild.h"
#include "support/fake_scheduler.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

QCoro::Task<> warten(ErstesBild &erstesBild, bool &weiter)
{
    co_await erstesBild.warten();
    weiter = true;
}

TEST(ErstesBild, WorkWaitsForTheWindowsFirstPaintOrItsBound)
{
    test::FakeScheduler scheduler;

    // A window that is not shown has nothing to wait for.
    QWidget verborgen;
    ErstesBild ohneFenster(&verborgen, scheduler, 1000);
    bool weiter = false;
    QCoro::Task<> ohne = warten(ohneFenster, weiter);
    EXPECT_TRUE(weiter);

    // A shown window: not before its first paint, then once the event loop has turned.
    QWidget fenster;
    fenster.resize(200, 100);
    auto *inhalt = new QWidget(&fenster);
    inhalt->resize(200, 100);
    fenster.show();
    ErstesBild gezeigt(inhalt, scheduler, 1000);
    weiter = false;
    QCoro::Task<> vorDemBild = warten(gezeigt, weiter);
    EXPECT_FALSE(weiter) << "shown but not drawn yet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return weiter; }, 10'000));

    // A paint that came while nothing waited yet counts: the wait that comes later goes on at once.
    QWidget spaeter;
    spaeter.resize(200, 100);
    spaeter.show();
    ErstesBild frueh(&spaeter, scheduler, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spaeter));
    QCoreApplication::processEvents();
    weiter = false;
    QCoro::Task<> nachDemBild = warten(frueh, weiter);
    EXPECT_TRUE(weiter);

    // A window that is never drawn goes on after the bound.
    QWidget nieGemalt;
    nieGemalt.resize(200, 100);
    nieGemalt.setUpdatesEnabled(false);
    nieGemalt.show();
    ErstesBild gebunden(&nieGemalt, scheduler, 1000);
    weiter = false;
    QCoro::Task<> bisZurGrenze = warten(gebunden, weiter);
    QCoreApplication::processEvents();
    EXPECT_FALSE(weiter);
    scheduler.advanceMs(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return weiter; }, 10'000));
}

} // namespace
