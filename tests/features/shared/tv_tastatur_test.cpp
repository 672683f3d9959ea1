/*
 * The tests drive the on-screen keyboard at two levels: TvTastatur::mass() and pfeilZiel() are
 * called with plain numbers and rectangles, and zeigen() runs as a real dialog inside a
 * ScreenHarness. The fixture starts zeigen() as a detached coroutine, presses keys or moves the
 * mouse, and lets frames pass so that the answer lands in antwort and beantwortet. The application
 * language is global, so it is set before the dialog opens and reset after each fixture test. Hold
 * times run on the harness clock, which is why a threshold can be tested to the millisecond.
 */
#include "core/config/locale_controller.h"
#include "core/utils/detached_task.h"
#include "features/shared/tv_tastatur.h"
#include "l10n/app_localizations.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using namespace tolvek;
using namespace tolvek::test;

// GoogleTest finds PrintTo() through the namespace of its argument, so it has to be declared where
// Qt declares QString; that may be a custom namespace, which these macros open. Failed comparisons
// then show quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// ---- key size -------------------------------------------------------------------------------------------------

TEST(TvTastaturMass, KeySizeAndCompactnessFollowTheWindowHeight)
{
    struct Fall
    {
        int zeilen;
        double hoehe;
        bool kompakt;
        double groesse;
    };
    // Rows and height decide together: at 720 seven rows stay roomy while ten turn compact, both
    // with keys of 44. At 600 ten rows get 37.2, so mass() returns fractions and rounding is left
    // to the dialog, as KleinesFenster checks. The tolerance of 1e-9 absorbs floating-point error
    // only.
    for (const Fall &f : {Fall{7, 720, false, 44}, Fall{7, 540, true, 44}, Fall{7, 400, true, 30},
                          Fall{10, 720, true, 44}, Fall{10, 600, true, 37.2}, Fall{8, 1080, false, 44}}) {
        const TvTastatur::Mass m = TvTastatur::mass(f.zeilen, f.hoehe);
        EXPECT_EQ(m.kompakt, f.kompakt) << f.zeilen << " rows, " << f.hoehe;
        EXPECT_NEAR(m.tastenGroesse, f.groesse, 1e-9) << f.zeilen << " rows, " << f.hoehe;
    }
}

// ---- arrow targets --------------------------------------------------------------------------------------------

// Keys 46 × 44 in cells of 52 × 50, each row centred on a block 640 wide, in key order.
QList<QRectF> block(const QList<QList<int>> &zeilenBreiten)
{
    QList<QRectF> rects;
    qreal y = 3;
    for (const QList<int> &breiten : zeilenBreiten) {
        qreal gesamt = 0;
        for (int b : breiten)
            gesamt += b + 6;
        // The 6 is the gap of a cell, half of it on each side of the key. Ten keys of 46 fill 520,
        // so the first starts at 60 + 3 = 63 and the centres run 86, 138, 190 and so on in steps
        // of 52; nine keys fill 468, start at 89 and have centres 112, 164, 216 and so on.
        qreal x = (640 - gesamt) / 2 + 3;
        for (int b : breiten) {
            rects.append(QRectF(x, y, b, 44));
            x += b + 6;
        }
        y += 50;
    }
    return rects;
}

TEST(TvTastaturPfeilZiel, MovesWrapAndPickTheNearestKey)
{
    // Row 0: ten digits (0..9); row 1: ten letters (10..19); row 2: nine keys, offset by half a key (20..28);
    // row 3: space and OK (29, 30).
    const QList<QRectF> rects = block({QList<int>(10, 46), QList<int>(10, 46), QList<int>(9, 46), {200, 130}});
    struct Fall
    {
        qsizetype von;
        FocusDirection richtung;
        std::optional<qsizetype> ziel;
        const char *warum;
    };
    // Left and right stay in the row, up and down compare horizontal centres. OK is centred at
    // 423: digit 6 at 398 is 25 away and digit 7 at 450 is 27, so 6 wins. Space at 252 is 16 from
    // key 23 at 268 and 36 from key 22 at 216. Key 15 at 346 lies 26 from both 24 and 25, and the
    // lower index wins.
    const Fall faelle[] = {
        {12, FocusDirection::right, 13, "next key of the row"},
        {12, FocusDirection::left, 11, "previous key of the row"},
        {19, FocusDirection::right, 10, "right on the last key wraps to the first"},
        {10, FocusDirection::left, 19, "left on the first key wraps to the last"},
        {30, FocusDirection::right, 29, "two keys in a row wrap onto each other"},
        {3, FocusDirection::up, 29, "up on the digits wraps to the space/OK row"},
        {30, FocusDirection::down, 6, "down from OK wraps to the digit nearest its centre"},
        {29, FocusDirection::up, 23, "up from space reaches the key nearest above its centre"},
        {15, FocusDirection::down, 24, "between two keys equally near, the earlier one"},
        {5, FocusDirection::down, 15, "down to the key below"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TvTastatur::pfeilZiel(rects, f.von, f.richtung), f.ziel) << f.warum;
}

TEST(TvTastaturPfeilZiel, NoTargetAloneOutsideOrOnEqualDistanceTheEarlierKey)
{
    // A key alone in its row above two keys equally far left and right of its centre.
    const QList<QRectF> rects = block({{46}, {46, 46}});
    EXPECT_EQ(TvTastatur::pfeilZiel(rects, 0, FocusDirection::left), std::nullopt);
    EXPECT_EQ(TvTastatur::pfeilZiel(rects, 0, FocusDirection::right), std::nullopt);
    // The upper key is centred at 320, the lower two at 294 and 346, each 26 away.
    EXPECT_EQ(TvTastatur::pfeilZiel(rects, 0, FocusDirection::down), 1) << "equal distance: earlier in key order";
    EXPECT_EQ(TvTastatur::pfeilZiel(rects, 3, FocusDirection::up), std::nullopt) << "index outside the list";
    EXPECT_EQ(TvTastatur::pfeilZiel(rects, -1, FocusDirection::up), std::nullopt);
    EXPECT_EQ(TvTastatur::pfeilZiel({QRectF(0, 0, 46, 44)}, 0, FocusDirection::down), std::nullopt) << "no other key";
}

// ---- the dialog -----------------------------------------------------------------------------------------------

// Opens the keyboard over the harness window in a language and keeps its answer.
class TastaturOffen : public ::testing::Test
{
public:
    TastaturOffen() : TastaturOffen(ScreenHarness::k720p) {}
    explicit TastaturOffen(QSize groesse) : h(groesse)
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        h.show();
    }

    ~TastaturOffen() override
    {
        // An open keyboard still has warte() suspended on it, and that coroutine writes to members
        // of this fixture. Deleting the dialog here and letting frames pass lets it finish while
        // those members exist; by the time h is destroyed, antwort is already gone, because
        // members are destroyed in reverse order.
        if (QDialog *d = dialog())
            delete d;
        h.waitForFrames();
        LocaleController::instance().setChoice(QString());
    }

    void oeffne(const QString &text = QString(), bool obscure = false, std::optional<QString> label = std::nullopt,
                const QString &sprache = QStringLiteral("en"), QWidget *parent = nullptr)
    {
        // The language must be in place before the keyboard is built, since the rows depend on it.
        // The ASSERT below leaves this helper only, not the test that called it. A test that opens
        // the keyboard twice and checks beantwortet has to reset it itself.
        LocaleController::instance().setChoice(sprache);
        startDetached(warte(parent ? parent : h.window(), text, obscure, std::move(label)));
        h.waitForFrames();
        ASSERT_NE(dialog(), nullptr);
    }

    // The open keyboard; a closed one may linger hidden until its deferred deletion.
    QDialog *dialog()
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(QStringLiteral("tastatur-dialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    QWidget *taste(const QString &name)
    {
        return dialog() ? dialog()->findChild<QWidget *>(QStringLiteral("taste-") + name) : nullptr;
    }
    QString anzeige() { return dialog()->findChild<QLabel *>(QStringLiteral("tastatur-anzeige"))->text(); }

    // OK pressed on the focused key and released `ms` later.
    void okHalten(qint64 ms)
    {
        h.press(Qt::Key_Return);
        h.advanceMs(ms);
        h.release(Qt::Key_Return);
    }
    void tippe(const QString &name)
    {
        taste(name)->setFocus();
        okHalten(0);
    }
    void bestaetige()
    {
        taste(QStringLiteral("ok"))->setFocus();
        h.press(Qt::Key_Return);
        h.release(Qt::Key_Return);
        h.waitForFrames();
    }

    // The keys row by row (by their centre), each row left to right.
    QList<QStringList> reihen()
    {
        // The nested maps do the sorting: the outer key orders the rows from top to bottom, the
        // inner one the keys from left to right. Keys of one row must share the same vertical
        // centre to the pixel, or they would come out as two rows. mid(6) drops the prefix
        // "taste-".
        std::map<int, std::map<int, QString>> nachY;
        for (QWidget *w : dialog()->findChildren<QWidget *>())
            if (w->objectName().startsWith(QLatin1String("taste-"))) {
                const QPoint mitte = w->geometry().center();
                nachY[mitte.y()][mitte.x()] = w->objectName().mid(6);
            }
        QList<QStringList> zeilen;
        for (const auto &[y, zeile] : nachY) {
            zeilen.append(QStringList());
            for (const auto &[x, name] : zeile)
                zeilen.last().append(name);
        }
        return zeilen;
    }

    ScreenHarness h;
    // Tells an answer of none from no answer yet, as antwort is empty in both cases.
    bool beantwortet = false;
    std::optional<QString> antwort;

private:
    // The text and the label are taken by value because the coroutine outlives the call in
    // oeffne() that passed them; a reference could dangle after the first suspension. beantwortet
    // is set last, once antwort holds the result.
    QCoro::Task<> warte(QWidget *parent, QString text, bool obscure, std::optional<QString> label)
    {
        std::optional<QString> a =
            co_await TvTastatur::zeigen(parent, text, obscure, label, h.scheduler().clock, h.scheduler());
        antwort = a;
        beantwortet = true;
    }
};

TEST_F(TastaturOffen, StartsOnQAndOkAtOnceAnswersTheEmptyText)
{
    oeffne();
    EXPECT_EQ(h.focusLabel(), "taste-q");
    EXPECT_EQ(anzeige(), " ") << "a blank keeps the display one line high";
    EXPECT_EQ(dialog()->findChild<QLabel *>("tastatur-hinweis")->text(), "a = short press · A = long press");

    bestaetige();
    ASSERT_TRUE(beantwortet);
    EXPECT_EQ(antwort, QString()) << "an empty text, not none";
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(TastaturOffen, ObscuredTextShowsOneBulletPerCharacterUnderTheLabel)
{
    oeffne(QStringLiteral("ab😀d"), true, QStringLiteral("Password"));
    // The text holds five UTF-16 units but four characters, as the emoji is a surrogate pair;
    // counting units would show five bullets.
    EXPECT_EQ(anzeige(), "••••");
    EXPECT_EQ(dialog()->findChild<QLabel *>("tastatur-titel")->text(), "Password");
    tippe(QStringLiteral("x"));
    EXPECT_EQ(anzeige(), "•••••");
}

TEST_F(TastaturOffen, LongTextIsCutToTwoLines)
{
    oeffne(QString(400, QLatin1Char('m')));
    const QString gezeigt = anzeige();
    EXPECT_EQ(gezeigt.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(gezeigt.endsWith(QChar(0x2026))) << gezeigt.toStdString();
}

TEST_F(TastaturOffen, KeysAppendAndDeleteShortensAtTheEnd)
{
    oeffne(QStringLiteral("x😀"));
    // The emoji takes two UTF-16 units, and the first delete has to remove both; removing one
    // would leave half a surrogate pair behind.
    tippe(QStringLiteral("loeschen"));
    EXPECT_EQ(anzeige(), "x") << "a character outside the basic plane goes as a whole";
    tippe(QStringLiteral("loeschen"));
    tippe(QStringLiteral("loeschen"));
    EXPECT_EQ(anzeige(), " ") << "delete on an empty text changes nothing";
    tippe(QStringLiteral("1"));
    tippe(QStringLiteral("leer"));
    tippe(QStringLiteral("@"));
    tippe(QStringLiteral("\""));
    tippe(QStringLiteral("&"));
    // Qt reads a single & in a button text as the marker of a shortcut letter and would not draw
    // it, so the key carries two and shows one, while the typed text gets one.
    EXPECT_EQ(qobject_cast<QPushButton *>(taste(QStringLiteral("&")))->text(), "&&") << "shown, not a mnemonic";
    taste(QStringLiteral("k"))->setFocus();
    okHalten(10);
    bestaetige();
    EXPECT_EQ(antwort, "1 @\"&k");
}

// The remote's number keys and a real keyboard type where the focus is, which stays on its key; Backspace deletes,
// the space bar types a blank.
TEST_F(TastaturOffen, TheRemotesNumberKeysAndARealKeyboardType)
{
    oeffne(QStringLiteral("x"));
    // These keys are pressed without a release: a typed character counts at the press, unlike OK
    // on a letter key, which waits for the release to measure the hold. Key_B without Shift gives
    // the small b.
    for (const int k : {int(Qt::Key_4), int(Qt::Key_2), int(Qt::Key_B), int(Qt::Key_Space), int(Qt::Key_At)})
        h.press(k);
    EXPECT_EQ(anzeige(), "x42b @");
    h.press(Qt::Key_Backspace);
    EXPECT_EQ(anzeige(), "x42b ");
    EXPECT_EQ(h.focusLabel(), "taste-q") << "the focus stays on its key";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "taste-w") << "the arrows still move";
    bestaetige();
    EXPECT_EQ(antwort, "x42b ");
}

TEST_F(TastaturOffen, HoldingOkForHalfASecondTypesTheCapital)
{
    oeffne(QString(), false, std::nullopt, QStringLiteral("de"));
    // The limit itself already counts as long: one millisecond less types q, exactly kLangMs types
    // Q.
    okHalten(TvTastatur::kLangMs - 1);
    okHalten(TvTastatur::kLangMs);
    taste(QStringLiteral("ß"))->setFocus();
    okHalten(TvTastatur::kLangMs);
    EXPECT_EQ(anzeige(), "qQSS") << "the full case mapping of ß";

    // Repeats type nothing; X11 sends a held key as release/press pairs flagged as repeats.
    taste(QStringLiteral("a"))->setFocus();
    // Five rounds of 100 ms make half a second between the first press and the real release. If a
    // flagged pair restarted the measurement, the last restart would come after the last advance,
    // 0 ms would be left and the result would be a small a.
    h.press(Qt::Key_Return);
    for (int i = 0; i < 5; ++i) {
        h.advanceMs(100);
        h.release(Qt::Key_Return, true);
        h.press(Qt::Key_Return, true);
    }
    EXPECT_EQ(anzeige(), "qQSS") << "nothing is typed while OK is held";
    h.release(Qt::Key_Return);
    EXPECT_EQ(anzeige(), "qQSSA");

    h.release(Qt::Key_Return);
    EXPECT_EQ(anzeige(), "qQSSA") << "a release without its press types nothing";
}

TEST_F(TastaturOffen, PointerTapTypesTheLetterAndALongPressItsCapital)
{
    oeffne();
    QWidget *a = taste(QStringLiteral("a"));
    QTest::mouseClick(a, Qt::LeftButton);
    QTest::mousePress(a, Qt::LeftButton);
    h.advanceMs(TvTastatur::kLangMs);
    QTest::mouseRelease(a, Qt::LeftButton);
    QTest::mouseClick(taste(QStringLiteral("7")), Qt::LeftButton);
    EXPECT_EQ(anzeige(), "aA7");
}

TEST_F(TastaturOffen, DismissingAnswersNone)
{
    struct Weg
    {
        const char *wie;
        std::function<void(TastaturOffen &)> tun;
    };
    const Weg wege[] = {
        {"Escape", [](TastaturOffen &t) { t.h.press(Qt::Key_Escape); }},
        {"Back", [](TastaturOffen &t) { t.h.press(Qt::Key_Back); }},
        {"a click outside",
         [](TastaturOffen &t) {
             QTest::mouseClick(t.dialog(), Qt::LeftButton, {}, {5, 5});
         }},
    };
    for (const Weg &weg : wege) {
        // Without the reset the second and third way would pass on the answer of the first.
        beantwortet = false;
        oeffne(QStringLiteral("abc"));
        weg.tun(*this);
        h.waitForFrames();
        EXPECT_TRUE(beantwortet) << weg.wie;
        EXPECT_EQ(antwort, std::nullopt) << weg.wie;
    }
}

TEST_F(TastaturOffen, AClickOnTheKeyboardBesideTheKeysKeepsItOpen)
{
    oeffne();
    QWidget *tastatur = dialog()->findChild<QWidget *>("tv-tastatur");
    QTest::mouseClick(tastatur, Qt::LeftButton, {}, {tastatur->width() / 2, 4});
    h.waitForFrames();
    EXPECT_FALSE(beantwortet);
}

TEST_F(TastaturOffen, ACallerThatGoesAwayGetsNone)
{
    auto *feld = new QWidget(h.window());
    oeffne(QStringLiteral("abc"), false, std::nullopt, QStringLiteral("en"), feld);
    // The caller is deleted while zeigen() is still waiting; the coroutine must resume with none
    // instead of staying suspended for good.
    delete feld;
    h.waitForFrames();
    EXPECT_TRUE(beantwortet);
    EXPECT_EQ(antwort, std::nullopt);
}

TEST_F(TastaturOffen, ArrowKeysMoveBetweenTheKeysAndWrap)
{
    oeffne();
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "taste-p") << "left on the first key wraps to the row's last";
    h.press(Qt::Key_Right, true);
    EXPECT_EQ(h.focusLabel(), "taste-q") << "repeats count";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "taste-1");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "taste-leer") << "up on the digits wraps to the space/OK row";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "taste-ok");
    EXPECT_TRUE(h.press(Qt::Key_Right)) << "consumed";
    EXPECT_EQ(h.focusLabel(), "taste-leer");
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "taste-7") << "down from OK wraps to the digit nearest its centre";
    EXPECT_FALSE(h.release(Qt::Key_Down)) << "releases are left to the toolkit";
}

TEST_F(TastaturOffen, LayoutFollowsTheApplicationLanguage)
{
    const QStringList ziffern = QString("1 2 3 4 5 6 7 8 9 0").split(' ');
    const QStringList symbole1 = QString("- . ; : / , ! ? @ _").split(' ');
    const QStringList symbole2 = QStringList{"'", "\""} + QString("( ) & + * = % € #").split(' ');
    const QStringList englisch1 = QString("q w e r t y u i o p").split(' ');
    const QStringList englisch2 = QString("a s d f g h j k l").split(' ');
    const QStringList englisch3 = QString("z x c v b n m loeschen").split(' ');
    const QStringList unten{"leer", "ok"};
    const auto zeile = [](const char *s) { return QString::fromUtf8(s).split(' '); };

    struct Fall
    {
        QString sprache;
        QList<QStringList> reihen;
    };
    // German changes the letter rows themselves; the others here keep the English rows and, where
    // they need more letters, add them below, twelve to a row. The fifteen Czech letters thus give
    // rows of 12 and 3, the 34 Greek ones 12, 12 and 10. Arabic adds none.
    const Fall faelle[] = {
        {"de",
         {ziffern, zeile("q w e r t z u i o p ü"), zeile("a s d f g h j k l ö ä"), zeile("y x c v b n m ß loeschen"),
          symbole1, symbole2, unten}},
        {"en", {ziffern, englisch1, englisch2, englisch3, symbole1, symbole2, unten}},
        {"ar", {ziffern, englisch1, englisch2, englisch3, symbole1, symbole2, unten}},
        {"nb", {ziffern, englisch1, englisch2, englisch3, zeile("æ ø å"), symbole1, symbole2, unten}},
        {"cs",
         {ziffern, englisch1, englisch2, englisch3, zeile("á č ď é ě í ň ó ř š ť ú"), zeile("ů ý ž"), symbole1,
          symbole2, unten}},
        {"el",
         {ziffern, englisch1, englisch2, englisch3, zeile("α β γ δ ε ζ η θ ι κ λ μ"), zeile("ν ξ ο π ρ σ τ υ φ χ ψ ω"),
          zeile("ά έ ή ί ό ύ ώ ϊ ϋ ς"), symbole1, symbole2, unten}},
    };
    for (const Fall &f : faelle) {
        oeffne(QString(), false, std::nullopt, f.sprache);
        EXPECT_EQ(reihen(), f.reihen) << f.sprache.toStdString();
        delete dialog();
        h.waitForFrames();
    }
}

TEST_F(TastaturOffen, CasedSingleCharactersAreLetterKeysEverythingElseAButton)
{
    oeffne(QString(), false, std::nullopt, QStringLiteral("es"));
    for (const char *letter : {"q", "ñ", "ü"})
        EXPECT_EQ(qobject_cast<QPushButton *>(taste(QString::fromUtf8(letter))), nullptr) << letter;
    for (const char *knopf : {"1", "¿", "¡", "@", "leer", "ok", "loeschen"})
        EXPECT_NE(qobject_cast<QPushButton *>(taste(QString::fromUtf8(knopf))), nullptr) << knopf;
    EXPECT_EQ(taste(QStringLiteral("ok"))->accessibleName(), "OK");
    EXPECT_EQ(taste(QStringLiteral("loeschen"))->accessibleName(), "Delete");
}

// The OK keys press a plain key; the space bar is a keyboard's blank wherever the focus is, never a press of a key.
TEST_F(TastaturOffen, OkOnAPlainKeyAndSpaceOnALetterKey)
{
    oeffne();
    taste(QStringLiteral("5"))->setFocus();
    // The first three keys press the 5 and the fourth types a blank; the Space on b below adds the
    // second blank and no b.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select, Qt::Key_Space}) {
        h.press(key);
        h.release(key);
    }
    taste(QStringLiteral("b"))->setFocus();
    h.press(Qt::Key_Space);
    h.release(Qt::Key_Space);
    EXPECT_EQ(anzeige(), "555  ") << "a letter key types with the OK keys only";
}

class KleinesFenster : public TastaturOffen
{
protected:
    KleinesFenster() : TastaturOffen(QSize(1280, 600)) {}
};

TEST_F(KleinesFenster, TenRowsGetWholePixelKeysThatFitAndTheKeyboardScrollsWhereNeeded)
{
    oeffne(QString(), false, std::nullopt, QStringLiteral("ru"));
    // Ten rows at a height of 600 are the 37.2 case of the size test; the dialog uses whole pixels
    // and rounds down, so that the rows together do not exceed the room computed for them.
    EXPECT_EQ(taste(QStringLiteral("q"))->height(), 37) << "37.2 rounded down";
    EXPECT_EQ(taste(QStringLiteral("ok"))->height(), 37);

    h.window()->resize(1280, 400);
    h.waitForFrames();
    EXPECT_EQ(dialog()->height(), 400) << "the dialog follows the window";
    // At 400 the size test gives 30 for seven rows, and ten rows get the same: the keys stop
    // shrinking there and the scroll area takes over.
    EXPECT_EQ(taste(QStringLiteral("q"))->height(), 30);
    // The keys no longer fit: moving to the space/OK row scrolls it fully into view.
    taste(QStringLiteral("1"))->setFocus();
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "taste-leer");
    QWidget *leer = taste(QStringLiteral("leer"));
    const QScrollArea *flaeche = dialog()->findChild<QScrollArea *>("tastatur-flaeche");
    EXPECT_GT(flaeche->verticalScrollBar()->value(), 0);
    const QWidget *sicht = flaeche->viewport();
    // The key's rectangle is mapped into the viewport, so this asks for the whole key to be
    // visible and not just a part.
    EXPECT_TRUE(sicht->rect().contains(QRect(leer->mapTo(sicht, QPoint(0, 0)), leer->size())));
}

} // namespace
