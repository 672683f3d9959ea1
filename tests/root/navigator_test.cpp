#include "core/utils/detached_task.h"
#include "root/navigator.h"
#include "support/screen_harness.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

QWidget *flaeche(QWidget *parent, Qt::GlobalColor farbe)
{
    auto *screen = new QWidget(parent);
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, farbe);
    screen->setPalette(palette);
    return screen;
}

// The navigator on a shown stack whose first screen is red.
QStackedWidget *roterStapel(ScreenHarness &h)
{
    auto *stack = new QStackedWidget;
    Navigator::instance().attach(stack, &h.scheduler(), &h.scheduler().clock);
    Navigator::instance().replaceAll([](QWidget *parent) { return flaeche(parent, Qt::red); });
    h.show(stack);
    return stack;
}

TEST(Navigator, AScreenThatReplacesAllFadesInOverAStillOfTheOneBefore)
{
    ScreenHarness h;
    Navigator &navigator = Navigator::instance();
    QStackedWidget *stack = roterStapel(h);
    EXPECT_EQ(navigator.blende(), nullptr) << "the first screen has nothing to fade from";

    navigator.replaceAll([](QWidget *parent) { return flaeche(parent, Qt::blue); });
    h.waitForFrames();
    ASSERT_NE(navigator.blende(), nullptr);
    EXPECT_EQ(navigator.blende()->geometry(), stack->rect());
    EXPECT_EQ(navigator.depth(), 1) << "the old screen is gone at once";
    const auto mitte = [&] { return h.window()->grab().toImage().pixelColor(640, 360); };
    EXPECT_EQ(mitte(), QColor(Qt::red));
    h.advanceMs(Navigator::kBlendeMs / 2);
    const QColor halb = mitte();
    EXPECT_NEAR(halb.red(), 128, 3);
    EXPECT_NEAR(halb.blue(), 127, 3);
    h.advanceMs(Navigator::kBlendeMs / 2);
    EXPECT_EQ(navigator.blende(), nullptr);
    EXPECT_EQ(mitte(), QColor(Qt::blue));

    navigator.replaceAll([](QWidget *parent) { return flaeche(parent, Qt::green); }, 0);
    EXPECT_EQ(navigator.blende(), nullptr) << "no fade when none is asked for";
    navigator.attach(nullptr);
}

QCoro::Task<> merke(std::shared_ptr<std::optional<bool>> ergebnis, Navigator::Route route)
{
    *ergebnis = co_await Navigator::instance().pushUndWarten(std::move(route));
}

TEST(Navigator, APushedPageAnswersWhatItClosedWithAndFalseWhenItWentOtherwise)
{
    ScreenHarness h;
    Navigator &navigator = Navigator::instance();
    QStackedWidget *stack = roterStapel(h);

    const struct
    {
        const char *fall;
        std::function<void(QWidget *page)> schluss;
        bool erwartet;
    } faelle[] = {
        {"closed with true", [&](QWidget *page) { navigator.schliessen(page, true); }, true},
        {"closed with false", [&](QWidget *page) { navigator.schliessen(page, false); }, false},
        {"popped", [&](QWidget *) { navigator.pop(); }, false},
        {"all popped", [&](QWidget *) { navigator.popToFirst(); }, false},
        {"replaced", [&](QWidget *) { navigator.replaceAll([](QWidget *p) { return flaeche(p, Qt::red); }, 0); },
         false},
        {"destroyed", [](QWidget *page) { delete page; }, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        auto ergebnis = std::make_shared<std::optional<bool>>();
        startDetached(merke(ergebnis, [](QWidget *parent) { return flaeche(parent, Qt::blue); }));
        QWidget *page = navigator.top();
        ASSERT_EQ(navigator.depth(), 2);
        navigator.schliessen(stack->widget(0), true);
        h.waitForFrames();
        EXPECT_EQ(navigator.depth(), 2) << "only the top page closes";
        EXPECT_FALSE(ergebnis->has_value());
        f.schluss(page);
        EXPECT_FALSE(ergebnis->has_value()) << "the awaiter goes on from the event loop";
        EXPECT_TRUE(QTest::qWaitFor([&] { return ergebnis->has_value(); }));
        EXPECT_EQ(*ergebnis, f.erwartet);
        EXPECT_EQ(navigator.depth(), 1);
    }

    navigator.attach(nullptr);
    auto ohne = std::make_shared<std::optional<bool>>();
    startDetached(merke(ohne, [](QWidget *parent) { return flaeche(parent, Qt::blue); }));
    EXPECT_EQ(*ohne, false) << "nothing to push onto";
}

TEST(Navigator, APageReplacedByItselfAnswersItsAwaiterWhenTheLastOfTheChainCloses)
{
    ScreenHarness h;
    Navigator &navigator = Navigator::instance();
    QStackedWidget *stack = roterStapel(h);

    for (const bool schluss : {true, false}) {
        SCOPED_TRACE(schluss);
        auto ergebnis = std::make_shared<std::optional<bool>>();
        startDetached(merke(ergebnis, [](QWidget *parent) { return flaeche(parent, Qt::blue); }));
        QPointer<QWidget> erste = navigator.top();

        navigator.replace(stack->widget(0), [](QWidget *parent) { return flaeche(parent, Qt::yellow); });
        EXPECT_EQ(navigator.top(), erste.data()) << "only the top page is replaced";

        navigator.replace(erste, [](QWidget *parent) { return flaeche(parent, Qt::green); });
        QWidget *zweite = navigator.top();
        navigator.replace(zweite, [](QWidget *parent) { return flaeche(parent, Qt::cyan); });
        QWidget *dritte = navigator.top();
        ASSERT_EQ(navigator.depth(), 2);
        EXPECT_EQ(stack->currentWidget(), dritte);
        EXPECT_TRUE(QTest::qWaitFor([&] { return erste.isNull(); })) << "the replaced page goes";
        h.waitForFrames();
        EXPECT_FALSE(ergebnis->has_value()) << "a replaced page is not the end of the chain";

        if (schluss)
            navigator.schliessen(dritte, true);
        else
            navigator.pop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ergebnis->has_value(); }));
        EXPECT_EQ(*ergebnis, schluss);
        EXPECT_EQ(navigator.depth(), 1);
    }
    navigator.attach(nullptr);
}

} // namespace

// A page beneath the shown one that rebuilds its content and asks for the focus (the home shell after a change of
// the settings, say) never takes the keys from the page the user sees; once it shows again it may.
TEST(Navigator, APageBeneathTheShownOneNeverTakesTheFocus)
{
    ScreenHarness h(ScreenHarness::kTv);
    auto *stack = new QStackedWidget;
    Navigator &navigator = Navigator::instance();
    navigator.attach(stack, &h.scheduler(), &h.scheduler().clock);
    QPointer<QPushButton> unten;
    navigator.replaceAll([&unten](QWidget *parent) {
        auto *seite = new QWidget(parent);
        unten = new QPushButton(QStringLiteral("unten"), seite);
        unten->setObjectName(QStringLiteral("unten"));
        return seite;
    });
    h.show(stack);
    QPointer<QPushButton> oben;
    navigator.push([&oben](QWidget *parent) {
        auto *seite = new QWidget(parent);
        oben = new QPushButton(QStringLiteral("oben"), seite);
        oben->setObjectName(QStringLiteral("oben"));
        return seite;
    });
    h.waitForFrames();
    oben->setFocus();
    ASSERT_EQ(h.focusLabel(), "oben");

    unten->setFocus();
    EXPECT_EQ(h.focusLabel(), "oben") << "the page beneath asked in vain";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "oben");

    navigator.pop();
    h.waitForFrames();
    unten->setFocus();
    EXPECT_EQ(h.focusLabel(), "unten") << "shown again, the page takes the focus";
    navigator.attach(nullptr);
}
