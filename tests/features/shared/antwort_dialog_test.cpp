#include "core/config/app_settings.h"
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/trailer_screen.h"
#include "features/shared/tv_tastatur.h"
#include "features/shared/update_prompt.h"
#include "l10n/app_localizations.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The television with a border of 10 % on every side, as a set that cuts off much, and a page in its frame.
class AntwortDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        auto *routen = new QStackedWidget;
        seite = new QWidget;
        routen->addWidget(seite);
        rahmen = new BildRahmen(routen);
        h.show(rahmen);
        rahmen->setRand({10, 10}, true);
        h.waitForFrames();
    }

    AntwortDialog *offen()
    {
        for (AntwortDialog *dialog : h.window()->findChildren<AntwortDialog *>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static QRect global(const QWidget *widget, const QRect &rect)
    {
        return {widget->mapToGlobal(rect.topLeft()), rect.size()};
    }

    ScreenHarness h{ScreenHarness::kTv};
    BildRahmen *rahmen = nullptr;
    QWidget *seite = nullptr;
};

// No title, field or button may lie in the band a television cuts off.
TEST_F(AntwortDialogTest, EveryDialogLiesInsideTheFramesInnerArea)
{
    UpdateService dienst(UpdateUmgebung{QStringLiteral("https://127.0.0.1:9")});
    UpdateInfo eintrag;
    eintrag.version = QStringLiteral("2.4.0");
    eintrag.changelog = QStringLiteral("• Neu\n• Schneller\n• Stabiler");
    const QList<std::pair<const char *, std::function<QCoro::Task<>()>>> dialoge = {
        {"pin", [this]() -> QCoro::Task<> { co_await promptPin(seite, QStringLiteral("New PIN"), true); }},
        {"keyboard",
         [this]() -> QCoro::Task<> { co_await TvTastatur::zeigen(seite, QString(), false, QStringLiteral("Name")); }},
        {"update offer",
         [this, &dienst, eintrag]() -> QCoro::Task<> { co_await promptUpdateInstall(seite, eintrag, dienst); }},
        {"avatar picker", [this]() -> QCoro::Task<> { co_await showAvatarPicker(seite, 0); }},
        {"trailer question",
         [this]() -> QCoro::Task<> {
             co_await TrailerScreen::open(seite, QStringLiteral("Trailer"), QStringLiteral("aBcDeFgHiJk"));
         }},
    };
    const QRect innen = global(rahmen, rahmen->innenFlaeche());
    ASSERT_EQ(innen, QRect(h.window()->mapToGlobal(QPoint(96, 54)), QSize(768, 432)));
    for (const auto &[name, oeffnen] : dialoge) {
        AppSettings::instance().trailerYoutubeOk.reset();
        startDetached(oeffnen());
        h.waitForFrames();
        AntwortDialog *dialog = offen();
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_EQ(global(dialog, dialog->rect()), global(h.window(), h.window()->rect()))
            << name << ": the dialog dims the whole window";
        const QRect tafel = global(dialog, dialog->tafel()->geometry());
        EXPECT_TRUE(innen.contains(tafel)) << name;
        // Content may scroll up and down, but no control is cut off at the side (a keyboard wider than text).
        for (const QWidget *control : dialog->tafel()->findChildren<QWidget *>())
            if (control->isVisible() && (control->focusPolicy() & Qt::TabFocus)) {
                const QRect wo = global(control, control->rect());
                EXPECT_TRUE(wo.left() >= tafel.left() && wo.right() <= tafel.right())
                    << name << ": " << control->objectName().toStdString();
            }
        h.press(Qt::Key_Back);
        EXPECT_EQ(offen(), nullptr) << name << ": Back closes it";
    }
}

// A dialog is a layer of the window, so a display without a compositor shows what it dims, not black: the
// window's own picture holds the shade over the page. The layer keeps the focus among its controls while it shows,
// whatever a page beneath asks for, and gives it back to the control it was opened from.
TEST_F(AntwortDialogTest, ADialogDimsTheWindowItLiesInAndGivesTheFocusBack)
{
    seite->setAutoFillBackground(true);
    QPalette weiss = seite->palette();
    weiss.setColor(QPalette::Window, Qt::white);
    seite->setPalette(weiss);
    auto *knopf = new QPushButton(QStringLiteral("Open"), seite);
    knopf->move(120, 80);
    knopf->show();
    knopf->setFocus();
    h.waitForFrames();
    auto *dialog = new AntwortDialog(knopf, QStringLiteral("frage"));
    dialog->setTitel(QStringLiteral("Delete?"));
    dialog->addTextButton(QStringLiteral("Cancel"), QStringLiteral("frage-nein"));
    dialog->addMainButton(QStringLiteral("Delete"), QStringLiteral("frage-ja"), QStringLiteral("ja"));
    dialog->open();
    h.waitForFrames();
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("frage-ja")) << "the main button's focus";
    knopf->setFocus();
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "a page beneath cannot take the keys";
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("frage-ja")) << "back where it was";
    const QPoint frei = h.window()->mapFromGlobal(seite->mapToGlobal(QPoint(20, 20)));
    const QColor gedimmt = h.window()->grab().toImage().pixelColor(frei);
    EXPECT_LT(gedimmt.lightness(), 200) << "dimmed";
    EXPECT_GT(gedimmt.lightness(), 60) << "not black";
    for (int i = 0; i < 4; ++i) {
        h.press(Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "Tab goes round the layer's controls";
    }
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(QApplication::focusWidget(), knopf) << "the focus is back where the dialog was opened";
}

// Every dialog and sheet of the kit, opened by OK on a control and closed by Back or by its answer, gives the
// remote's focus back to that control: the rule of the dialog base, not of each dialog.
TEST_F(AntwortDialogTest, EveryDialogOpenedByKeysGivesTheFocusBackToItsOpener)
{
    UpdateService dienst(UpdateUmgebung{QStringLiteral("https://127.0.0.1:9")});
    UpdateInfo eintrag;
    eintrag.version = QStringLiteral("2.4.0");
    auto *oeffner = new QPushButton(QStringLiteral("Open"), seite);
    oeffner->setObjectName(QStringLiteral("oeffner"));
    oeffner->move(120, 80);
    oeffner->show();
    auto *nachbar = new QPushButton(QStringLiteral("Next"), seite);
    nachbar->setObjectName(QStringLiteral("nachbar"));
    nachbar->move(120, 200);
    nachbar->show();
    struct Fall
    {
        const char *name;
        std::function<QCoro::Task<>()> oeffnen;
        QList<int> schliessen;
    };
    const auto frage = [this]() -> QCoro::Task<> {
        auto *dialog = new AntwortDialog(seite, QStringLiteral("frage"));
        dialog->addTextButton(QStringLiteral("Cancel"), QStringLiteral("frage-nein"));
        dialog->addMainButton(QStringLiteral("OK"), QStringLiteral("frage-ja"), QStringLiteral("ja"));
        co_await AntwortDialog::oeffneUndWarte(dialog);
    };
    const auto blatt = [this]() -> QCoro::Task<> {
        auto *dialog = new AntwortDialog(seite, QStringLiteral("blatt"));
        dialog->setBottomSheet();
        for (const char *name : {"blatt-a", "blatt-b"}) {
            auto *zeile = new QPushButton(QString::fromLatin1(name), dialog->tafel());
            zeile->setObjectName(QString::fromLatin1(name));
            QObject::connect(zeile, &QPushButton::clicked, dialog, [dialog, name] { dialog->waehle(name); });
            dialog->inhalt()->addWidget(zeile);
        }
        co_await AntwortDialog::oeffneUndWarte(dialog);
    };
    const Fall faelle[] = {
        {"question, Back", frage, {Qt::Key_Back}},
        {"question, answered", frage, {Qt::Key_Select}},
        {"sheet, Back", blatt, {Qt::Key_Escape}},
        {"sheet, answered", blatt, {Qt::Key_Down, Qt::Key_Select}},
        {"pin", [this]() -> QCoro::Task<> { co_await promptPin(seite, QStringLiteral("PIN")); }, {Qt::Key_Back}},
        {"keyboard",
         [this]() -> QCoro::Task<> { co_await TvTastatur::zeigen(seite, QString(), false, QStringLiteral("Name")); },
         {Qt::Key_Back}},
        {"digit pad",
         [this]() -> QCoro::Task<> {
             co_await TvTastatur::zeigen(seite, QString(), true, QStringLiteral("PIN"), Clock::system(),
                                         Scheduler::system(), TvTastatur::Art::ziffern);
         },
         {Qt::Key_Back}},
        {"update offer",
         [this, &dienst, eintrag]() -> QCoro::Task<> { co_await promptUpdateInstall(seite, eintrag, dienst); },
         {Qt::Key_Back}},
        {"avatar picker, answered",
         [this]() -> QCoro::Task<> { co_await showAvatarPicker(seite, 0); },
         {Qt::Key_Select}},
        {"trailer question",
         [this]() -> QCoro::Task<> {
             co_await TrailerScreen::open(seite, QStringLiteral("Trailer"), QStringLiteral("aBcDeFgHiJk"));
         },
         {Qt::Key_Back}},
    };
    for (const Fall &fall : faelle) {
        AppSettings::instance().trailerYoutubeOk.reset();
        const QMetaObject::Connection verbindung =
            QObject::connect(oeffner, &QPushButton::clicked, [&fall] { startDetached(fall.oeffnen()); });
        oeffner->setFocus();
        h.waitForFrames();
        h.press(Qt::Key_Select);
        h.advanceMs(FokusKnopf::kRetakeMs * 2);
        ASSERT_NE(offen(), nullptr) << fall.name;
        ASSERT_TRUE(offen()->isAncestorOf(QApplication::focusWidget())) << fall.name;
        QObject::disconnect(verbindung);
        for (const int taste : fall.schliessen)
            h.press(taste);
        h.advanceMs(FokusKnopf::kRetakeMs * 2);
        EXPECT_EQ(offen(), nullptr) << fall.name;
        EXPECT_EQ(h.focusLabel(), "oeffner") << fall.name;
    }
}

// A dialog beneath that closes first (answered by the one over it) leaves the focus to go back past it.
TEST_F(AntwortDialogTest, ClosedBeneathADialogTheFocusStillFindsItsWayBack)
{
    auto *knopf = new QPushButton(QStringLiteral("Open"), seite);
    knopf->show();
    knopf->setFocus();
    h.waitForFrames();
    auto *unten = new AntwortDialog(knopf, QStringLiteral("unten"));
    unten->addMainButton(QStringLiteral("OK"), QStringLiteral("unten-ja"), QStringLiteral("ja"));
    unten->open();
    h.waitForFrames();
    auto *oben = new AntwortDialog(unten->tafel(), QStringLiteral("oben"));
    oben->addMainButton(QStringLiteral("OK"), QStringLiteral("oben-ja"), QStringLiteral("ja"));
    oben->open();
    h.waitForFrames();
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("oben-ja"));
    h.advanceMs(FokusKnopf::kRetakeMs * 2);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("oben-ja")) << "the one beneath waits";
    unten->closeNow();
    oben->closeNow();
    h.waitForFrames();
    EXPECT_EQ(QApplication::focusWidget(), knopf);
}

// The border can change while a dialog is open (the picture-border settings): its panel follows.
TEST_F(AntwortDialogTest, ThePanelFollowsTheBorder)
{
    startDetached([](QWidget *s) -> QCoro::Task<> { co_await showAvatarPicker(s, 0); }(seite));
    h.waitForFrames();
    rahmen->setRand({0, 0}, true);
    h.waitForFrames();
    const QRect mitte = offen()->tafel()->geometry();
    rahmen->setRand({10, 2}, true);
    h.waitForFrames();
    EXPECT_EQ(offen()->tafel()->geometry(), mitte) << "still centred, and it fits";
    EXPECT_TRUE(QRect(96, 11, 768, 518).contains(offen()->tafel()->geometry()));
    h.press(Qt::Key_Escape);
}

// Content that changes while the dialog shows grows or shrinks its panel downwards from where its top edge stands;
// only a panel that would run past the frame's inner area moves up, as far as it must.
TEST_F(AntwortDialogTest, APanelWhoseContentChangesKeepsItsTopEdgeInsideTheFrame)
{
    h.useAppTheme();
    auto *dialog = new AntwortDialog(seite, QStringLiteral("wachsend"));
    dialog->setTitel(QStringLiteral("Kind of playlist"));
    auto *zusatz = new QFrame;
    dialog->inhalt()->addWidget(new QLabel(QStringLiteral("One line of text")));
    dialog->inhalt()->addWidget(zusatz);
    dialog->addTextButton(QStringLiteral("Close"), QStringLiteral("zu"));
    dialog->open();
    h.waitForFrames();
    const QRect room = dialog->innerArea().marginsRemoved(AntwortDialog::kOuterMargins);
    const QRect anfang = dialog->tafel()->geometry();
    ASSERT_EQ(anfang.center().y(), room.center().y()) << "it opens in the middle";

    const struct
    {
        const char *name;
        int hoehe;
    } schritte[] = {{"grown", 40}, {"shrunk", 0}, {"grown again", 80}};
    for (const auto &schritt : schritte) {
        zusatz->setFixedHeight(schritt.hoehe);
        h.waitForFrames();
        const QRect tafel = dialog->tafel()->geometry();
        EXPECT_EQ(tafel.top(), anfang.top()) << schritt.name;
        EXPECT_EQ(tafel.height(), anfang.height() + schritt.hoehe) << schritt.name;
    }
    h.savePicture(QStringLiteral("dialog_grown_tv"));

    zusatz->setFixedHeight(room.bottom() - anfang.bottom() + 40);
    h.waitForFrames();
    const QRect tafel = dialog->tafel()->geometry();
    EXPECT_EQ(tafel.bottom(), room.bottom());
    EXPECT_EQ(tafel.top(), anfang.top() - 40) << "moved up as far as it must";
    h.savePicture(QStringLiteral("dialog_grown_to_the_bottom_tv"));
    dialog->closeNow();
}

// A dialog the user may not leave: only its own code ends it, unanswered.
TEST_F(AntwortDialogTest, ADialogThatForbidsClosingIgnoresBackEscapeAndClicksBesideIt)
{
    auto *dialog = new AntwortDialog(seite, QStringLiteral("pflicht"), AntwortDialog::Closing::never);
    dialog->setTitel(QStringLiteral("Bitte warten"));
    std::optional<std::optional<QString>> antwort;
    startDetached([](AntwortDialog *d, std::optional<std::optional<QString>> &a) -> QCoro::Task<> {
        a = co_await AntwortDialog::oeffneUndWarte(d);
    }(dialog, antwort));
    h.waitForFrames();
    h.press(Qt::Key_Back);
    h.press(Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    dialog->close();
    h.waitForFrames();
    EXPECT_EQ(offen(), dialog);
    EXPECT_FALSE(antwort.has_value());
    dialog->closeNow();
    h.waitForFrames();
    ASSERT_TRUE(antwort.has_value()) << "answered when it closed";
    EXPECT_EQ(*antwort, std::nullopt);
}

// An answer that cannot be undone never takes the first focus: the other action does, whichever was added first,
// so that a doubled OK only cancels. An ordinary main button takes it.
TEST_F(AntwortDialogTest, AnAnswerThatCannotBeUndoneLeavesTheFirstFocusToTheOtherAction)
{
    struct Fall
    {
        const char *name;
        AntwortDialog::Folge folge;
        bool hauptknopfZuerst;
        const char *fokus;
    };
    const Fall faelle[] = {
        {"loeschen", AntwortDialog::Folge::endgueltig, false, "abbrechen"},
        {"loeschen-vorn", AntwortDialog::Folge::endgueltig, true, "abbrechen"},
        {"anlegen", AntwortDialog::Folge::normal, false, "ja"},
    };
    for (const Fall &fall : faelle) {
        auto *dialog = new AntwortDialog(seite, QString::fromLatin1(fall.name));
        const auto abbrechen = [dialog] {
            dialog->addTextButton(QStringLiteral("Cancel"), QStringLiteral("abbrechen"));
        };
        if (!fall.hauptknopfZuerst)
            abbrechen();
        dialog->addMainButton(QStringLiteral("Delete"), QStringLiteral("ja"), QStringLiteral("ja"), fall.folge);
        if (fall.hauptknopfZuerst)
            abbrechen();
        std::optional<std::optional<QString>> antwort;
        startDetached([](AntwortDialog *d, std::optional<std::optional<QString>> &a) -> QCoro::Task<> {
            a = co_await AntwortDialog::oeffneUndWarte(d);
        }(dialog, antwort));
        h.waitForFrames();
        h.advanceMs(FokusKnopf::kRetakeMs * 2);
        EXPECT_EQ(h.focusLabel(), fall.fokus) << fall.name;
        h.press(Qt::Key_Select);
        h.waitForFrames();
        ASSERT_TRUE(antwort.has_value()) << fall.name;
        EXPECT_EQ(*antwort, fall.folge == AntwortDialog::Folge::normal ? std::optional<QString>(QStringLiteral("ja"))
                                                                       : std::nullopt)
            << fall.name;
    }
}

// With a pointer, a click on a control of a content that scrolls picks it where it lies: the content stays under the
// hand, though the keys' focus on the last control would bring the text after it into view.
TEST(AntwortDialogPointer, AClickOnAControlOfScrollingContentLeavesTheContentInPlace)
{
    ScreenHarness h;
    auto *seite = new QWidget;
    h.show(seite);
    auto *dialog = new AntwortDialog(seite, QStringLiteral("liste"));
    int klicks = 0;
    QPushButton *letzte = nullptr;
    for (int i = 0; i < 20; ++i) {
        letzte = new QPushButton(QStringLiteral("Zeile %1").arg(i));
        letzte->setFixedHeight(50);
        QObject::connect(letzte, &QPushButton::clicked, [&klicks] { ++klicks; });
        dialog->inhalt()->addWidget(letzte);
    }
    auto *nachsatz = new QLabel(QStringLiteral("Nachsatz"));
    nachsatz->setFixedHeight(200);
    dialog->inhalt()->addWidget(nachsatz);
    dialog->addTextButton(QStringLiteral("Close"), QStringLiteral("zu"));
    dialog->open();
    h.waitForFrames();
    QScrollBar *leiste = dialog->flaeche()->verticalScrollBar();
    // The wheel has brought the last row into view, the text after it not yet wholly.
    const int stand = leiste->maximum() - 150;
    leiste->setValue(stand);
    ASSERT_NE(QApplication::focusWidget(), letzte);

    h.click(letzte);
    EXPECT_EQ(QApplication::focusWidget(), letzte);
    EXPECT_EQ(klicks, 1);
    EXPECT_EQ(leiste->value(), stand);
    dialog->closeNow();
}

} // namespace
