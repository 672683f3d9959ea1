/*
 * Plays the wipe sequence as real key presses on a harness window, once with a text field in focus
 * and once with a list. Each run stores an access, attaches the Navigator and a started Panik to
 * the harness clock and shows a Bildschirm. The keys then go in 300 ms apart, with checks after
 * the first OK and after the last. Completing the sequence starts the wipe, whose follow-up puts
 * the SetupScreen in place of the Bildschirm. The singletons carry over between the runs, so each
 * run detaches the Navigator before its stack is deleted.
 */
#include "core/config/app_settings.h"
#include "core/panic/panik.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/tv_text_field.h"
#include "features/startup/setup_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QListView>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

/// A screen with one control, a text field or a list, that notes the keys its control passes on and counts the
/// activations of the list's row.
class Bildschirm final : public QWidget
{
public:
    // The activated handler keeps a reference to `aktiviert`, so the counter must live as long as
    // rows can still be activated.
    Bildschirm(QWidget *parent, bool liste, ScreenHarness &h, int &aktiviert) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        if (liste) {
            auto *view = new QListView(this);
            view->setObjectName(u"liste"_s);
            // The view does not take ownership of its model, so the model is given the view as
            // parent and goes with it.
            view->setModel(new QStringListModel({u"Eins"_s, u"Zwei"_s, u"Drei"_s}, view));
            connect(view, &QAbstractItemView::activated, this, [&aktiviert] { ++aktiviert; });
            layout->addWidget(view);
        } else {
            TvTextField::Optionen optionen;
            optionen.label = u"Name"_s;
            optionen.autofocus = true;
            layout->addWidget(new TvTextField(std::move(optionen), this, h.scheduler().clock, h.scheduler()));
        }
    }

    QList<int> tasten;

protected:
    // A key gets here only if the focused child ignored it. The base class is not called, so the
    // event stays accepted and climbs no further.
    void keyPressEvent(QKeyEvent *event) override { tasten.append(event->key()); }
};

// Searches the whole tree below the window and tests visibility too, because a closed dialog may
// still exist as a hidden child.
bool tastaturOffen(ScreenHarness &h)
{
    for (const QDialog *d : h.window()->findChildren<QDialog *>(u"tastatur-dialog"_s))
        if (d->isVisible())
            return true;
    return false;
}

// Id and name of each profile in their stored order, so one comparison before and after the wipe
// notices a lost, renamed or moved profile.
QStringList profilNamen()
{
    QStringList namen;
    for (const Profile &p : ProfileManager::instance().profiles())
        namen << p.id + u' ' + p.name;
    return namen;
}

} // namespace

// The sequence typed on a remote, whatever has the focus: a text field, whose first OK opens the on-screen keyboard
// and whose second types on it, or a list, whose OKs activate its row. Everything but the completing OK reaches
// the control; the lines go, the profiles stay, and the setup screen is the only one left.
TEST(PanikOnScreen, TheSequenceOnAFocusedControlWipesTheLinesAndShowsTheSetupScreen)
{
    for (const bool liste : {false, true}) {
        SCOPED_TRACE(liste ? "list" : "text field");
        ScreenHarness h(ScreenHarness::kTv);
        h.useAppTheme();
        setLocalizationScope(h.window(), u"en"_s);
        AppSettings &settings = AppSettings::instance();
        QCoro::waitFor(settings.load());
        // Gives the wipe something to remove; without it the checks for empty settings at the end
        // would prove nothing.
        ASSERT_TRUE(QCoro::waitFor(settings.saveAccess(u"http://anbieter.example"_s, u"pw"_s, u"kunde"_s)));
        QCoro::waitFor(ProfileManager::instance().init());
        const QStringList profile = profilNamen();
        // An empty list would make the later comparison with the profiles hold trivially.
        ASSERT_FALSE(profile.isEmpty());

        auto *stack = new QStackedWidget;
        h.window()->layout()->addWidget(stack);
        Navigator::instance().attach(stack, &h.scheduler(), &h.scheduler().clock);
        Panik panik(&h.scheduler().clock);
        panik.start();
        // Runs once the wipe is through. The wait for the SetupScreen further down depends on this
        // follow-up.
        panik.setNachLoeschen([]() -> QCoro::Task<> {
            Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); });
            co_return;
        });
        // Set by the factory below and valid only while that screen is shown, so `tasten` is read
        // before the last two OKs bring the setup screen.
        Bildschirm *bildschirm = nullptr;
        int aktiviert = 0;
        Navigator::instance().replaceAll(
            [&](QWidget *parent) { return bildschirm = new Bildschirm(parent, liste, h, aktiviert); }, 0);
        h.show();
        // The text field asks for the focus itself through `autofocus`; the list does not, so it
        // gets one Down before the focus is checked.
        if (liste)
            h.press(Qt::Key_Down);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), liste ? u"liste"_s : u"tv-field"_s);

        // Three channel keys and the first of three OKs. With the two OKs that follow, the
        // sequence spans five gaps of 300 ms, 1500 ms in all.
        for (const int key : {Qt::Key_ChannelDown, Qt::Key_ChannelUp, Qt::Key_ChannelDown, Qt::Key_Return}) {
            h.advanceMs(300);
            h.press(key);
        }
        // Return is absent because the control used it itself, while the channel keys passed
        // through to the screen.
        EXPECT_EQ(bildschirm->tasten, (QList<int>{Qt::Key_ChannelDown, Qt::Key_ChannelUp, Qt::Key_ChannelDown}));
        if (!liste) {
            EXPECT_TRUE(tastaturOffen(h)) << "the first OK opened the keyboard";
        }
        for (int i = 0; i < 2; ++i) {
            h.advanceMs(300);
            h.press(Qt::Key_Return);
        }

        // The wipe does its work on the event loop, so this waits in real time, up to 15 s,
        // instead of moving the harness clock.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return Navigator::instance().top()->objectName() == u"SetupScreen"_s; }, 15000));
        h.advanceMs(Navigator::kBlendeMs);
        EXPECT_EQ(Navigator::instance().depth(), 1);
        if (liste) {
            EXPECT_EQ(aktiviert, 2) << "the first two OKs activated the row, the third went no further";
        }
        EXPECT_FALSE(tastaturOffen(h)) << "the keyboard left with its field";
        EXPECT_TRUE(settings.playlists.isEmpty());
        EXPECT_TRUE(settings.xtreamHost.isEmpty());
        EXPECT_EQ(profilNamen(), profile);
        EXPECT_TRUE(h.logLines().contains(u"PANIK ausgeloest: alle Line-Daten werden geloescht"_s));
        if (!liste)
            h.savePicture(u"panic_setup_tv"_s);

        // The Navigator is a singleton that outlives this run, so it has to let go of the stack
        // before the stack is deleted.
        Navigator::instance().attach(nullptr);
        delete stack;
        h.waitForFrames();
    }
}
