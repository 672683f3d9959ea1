#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/locale_controller.h"
#include "core/diagnostics/crash_log.h"
#include "features/shared/fehler_ansicht.h"
#include "l10n/app_localizations.h"
#include "root/iptv_app.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tolvek;
using namespace Qt::Literals::StringLiterals;

namespace {

// A screen and a dialog that read their texts in their constructors.
class CatalogueScreen : public QLabel
{
public:
    explicit CatalogueScreen(QWidget *parent) : QLabel(parent) { setText(L::of(this).sportAuswahlSpiele(3)); }
};

// A page that changes a setting as it goes, as a settings page does once the user is done with it.
class AendertBeimGehen : public QLabel
{
public:
    explicit AendertBeimGehen(QWidget *parent) : QLabel(parent) {}
    ~AendertBeimGehen() override
    {
        AppSettings &settings = AppSettings::instance();
        settings.revision.set(settings.revision.value() + 1);
    }
};

class CatalogueDialog : public QDialog
{
public:
    explicit CatalogueDialog(QWidget *parent) : QDialog(parent), m_text(L::of(this).sportAuswahlSpiele(3)) {}
    QString m_text;
};

// The interface root in a host window, as the runner places it: inside a content slot.
class IptvAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        LocaleController::instance().setChoice(u"it"_s);
        m_app = new IptvApp(m_slot, &m_scheduler);
    }
    void TearDown() override { LocaleController::instance().setChoice({}); }

    test::TempAppRoot m_root;
    test::FakeScheduler m_scheduler;
    QWidget m_window;
    QWidget *m_slot = new QWidget(&m_window);
    IptvApp *m_app = nullptr;
};

TEST_F(IptvAppTest, ScreensAndDialogsFindTheCatalogueWhileTheyAreBuilt)
{
    Navigator::instance().push([](QWidget *parent) { return new CatalogueScreen(parent); });
    auto *screen = dynamic_cast<CatalogueScreen *>(Navigator::instance().top());
    ASSERT_NE(screen, nullptr) << "the screen was built, not the error page";
    EXPECT_EQ(screen->text(), u"3 partite"_s);

    // Opened on the host's window, outside the interface root.
    CatalogueDialog dialog(&m_window);
    EXPECT_EQ(dialog.m_text, u"3 partite"_s);
    LocaleController::instance().setChoice(u"de"_s);
    EXPECT_EQ(L::of(&dialog).localeName(), u"de"_s) << "the window's scope follows the choice";
}

TEST_F(IptvAppTest, ErrorAndServerTextsOnScreenAreMaskedAndNeverMarkup)
{
    const QString text = u"GET http://anna:geheim99@tv.example/live/anna/geheim99/17.ts?token=abc123 <b>404</b>"_s;
    Navigator::instance().push([text](QWidget *) -> QWidget * { throw std::runtime_error(text.toStdString()); });
    auto *page = dynamic_cast<FehlerAnsicht *>(Navigator::instance().top());
    ASSERT_NE(page, nullptr);
    Messenger::instance().zeigen(text);

    const QLabel *shown[] = {page->findChild<QLabel *>(u"fehler-text"_s), m_app->findChild<QLabel *>(u"Messenger"_s)};
    for (const QLabel *label : shown) {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_TRUE(label->text().contains(u"<b>404</b>"_s));
        for (const QString &secret : {u"anna"_s, u"geheim99"_s, u"abc123"_s})
            EXPECT_FALSE(label->text().contains(secret)) << label->text().toStdString();
    }
}

TEST_F(IptvAppTest, TheApplicationTakesTheThemeOfTheAccentInForce)
{
    AppSettings &settings = AppSettings::instance();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppAccent(AppAccent::aurum).background())
        << "no accent chosen";
    settings.accent = u"ember"_s;
    settings.revision.set(settings.revision.value() + 1);
    settings.accent.clear();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppAccent(AppAccent::ember).background());
    EXPECT_EQ(qApp->styleSheet(), AppAccent(AppAccent::ember).theme().styleSheet);
}

TEST_F(IptvAppTest, TheBorderFollowsTheSettingsInPlaceAndTheNoticesStayInside)
{
    AppSettings &settings = AppSettings::instance();
    m_app->resize(1920, 1080);
    m_window.show();
    QCoreApplication::processEvents();
    QWidget *const seite = Navigator::instance().top();
    ASSERT_NE(seite, nullptr);
    const QRect panel(0, 0, 1920, 1080), innen(96, 27, 1728, 1026);

    settings.bildRand.set({5, 2.5});
    QCoreApplication::processEvents();
    EXPECT_EQ(seite->contentsRect(), panel) << "pointer mode";
    settings.tvMode = true;
    settings.revision.set(settings.revision.value() + 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(seite->contentsRect(), innen);
    Messenger::instance().zeigen(u"Aufnahme gestartet"_s);
    const QLabel *notiz = m_app->findChild<QLabel *>(u"Messenger"_s);
    ASSERT_NE(notiz, nullptr);
    EXPECT_TRUE(innen.contains(QRect(notiz->mapTo(m_app, QPoint(0, 0)), notiz->size())))
        << notiz->geometry().x() << "," << notiz->geometry().y();
    EXPECT_EQ(notiz->geometry().bottom(), innen.bottom() - 24);

    settings.bildRand.set({});
    QCoreApplication::processEvents();
    EXPECT_EQ(seite->contentsRect(), panel);
    EXPECT_EQ(Navigator::instance().top(), seite) << "the route stack is never rebuilt";
    settings.tvMode = false;
}

// The pages go after the root's own part, with the frame they lie in: a change they make on their way out does not
// reach the root any more, which would lay out its half-gone frame again (and name the window anew).
TEST_F(IptvAppTest, WhatAPageChangesAsTheRootGoesDoesNotReachTheRoot)
{
    Navigator::instance().push([](QWidget *parent) { return new AendertBeimGehen(parent); });
    m_window.setWindowTitle(u"vorher"_s);
    delete m_app;
    EXPECT_EQ(m_window.windowTitle(), u"vorher"_s);
}

} // namespace
