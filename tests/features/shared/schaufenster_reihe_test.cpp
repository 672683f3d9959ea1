/*
 * Checks rows of posters for the room they take, the way arrow keys travel through them, and what
 * a poster shows for its progress, picture and title. A test builds entries with eintrag() and
 * hands them to zeigen(), which stacks the rows between a button and a label inside one focus
 * scope. Single posters are then reached through plakat(), and choosing one runs its entry's
 * callback, which notes the title in gewaehlt. zeigen() has to come first, because plakat() and
 * unten depend on the widgets it makes.
 */
#include "features/shared/focus_traversal.h"
#include "features/shared/schaufenster_reihe.h"
#include "features/shared/tv_focus_scope.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// A page around the rows that moves the focus by the arrows the rows leave, as a screen does.
class ReihenSeite final : public QWidget
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // An arrow counts as handled only if moveFocusDirectional() returns true. Other keys are
        // ignored, so Qt offers them to the parent widget.
        if (const std::optional<FocusDirection> r = directionOfKey(event->key()))
            event->setAccepted(moveFocusDirectional(nullptr, *r));
        else
            event->ignore();
    }
};

class SchaufensterReiheTest : public ::testing::Test
{
protected:
    void SetUp() override { h.useAppTheme(); }

    // The rows one under the other inside a focus scope, with a label under them to see what room they take.
    void zeigen(const QList<QList<SchaufensterEintrag>> &reihen)
    {
        auto *seite = new ReihenSeite;
        auto *spalte = new QVBoxLayout(seite);
        auto *scope = new TvFocusScope(seite);
        auto *innen = new QVBoxLayout(scope);
        innen->setContentsMargins(0, 0, 0, 0);
        innen->setSpacing(0);
        // The window gives its first control the focus when it opens; the rows must not take it.
        auto *oben = new QPushButton(u"oben"_s, scope);
        oben->setObjectName(u"oben"_s);
        innen->addWidget(oben);
        // The object names count from 0 in the order of the list; plakat() finds a row by this
        // name.
        for (qsizetype i = 0; i < reihen.size(); ++i) {
            auto *reihe = new SchaufensterReihe(u"Reihe %1"_s.arg(i), reihen[i], scope);
            reihe->setObjectName(u"reihe-%1"_s.arg(i));
            innen->addWidget(reihe);
        }
        unten = new QLabel(u"unten"_s, scope);
        innen->addWidget(unten);
        // The stretch takes the spare height. Without it the layout could spread that height over
        // the rows and the label, and the label's y would no longer measure the rows.
        innen->addStretch(1);
        spalte->addWidget(scope);
        h.show(seite);
        h.waitForFrames();
    }

    SchaufensterEintrag eintrag(const QString &titel, double fortschritt = 0, const QString &bild = {})
    {
        // The callback keeps its own copy of the title but reaches gewaehlt through the fixture.
        return {titel, bild, [this, titel] { gewaehlt << titel; }, fortschritt};
    }

    SchaufensterPlakat *plakat(int reihe, int i)
    {
        // Poster names repeat from row to row, so the row is looked up first. Neither result is
        // checked for null: the row and the poster must exist.
        return h.window()
            ->findChild<QWidget *>(u"reihe-%1"_s.arg(reihe))
            ->findChild<SchaufensterPlakat *>(u"schaufenster-%1"_s.arg(i));
    }

    ScreenHarness h;
    QLabel *unten = nullptr;
    QStringList gewaehlt;
};

TEST_F(SchaufensterReiheTest, AnEmptyRowTakesNoRoom)
{
    zeigen({{}});
    auto *reihe = h.window()->findChild<SchaufensterReihe *>(u"reihe-0"_s);
    EXPECT_FALSE(reihe->isVisible());
    // QRect::bottom() is top + height - 1, so a button at y 0 with height 30 has its bottom at 29
    // and the label must start at 30.
    EXPECT_EQ(unten->y(), h.window()->findChild<QWidget *>(u"oben"_s)->geometry().bottom() + 1);
    EXPECT_EQ(h.window()->findChildren<SchaufensterPlakat *>().size(), 0);
}

TEST_F(SchaufensterReiheTest, EndsKeepTheFocusAndTheMiddleLetsTheArrowsGo)
{
    zeigen({{eintrag(u"Allein"_s)}, {eintrag(u"Eins"_s), eintrag(u"Zwei"_s), eintrag(u"Drei"_s)}});
    EXPECT_EQ(h.focusLabel(), u"oben"_s) << "no poster takes the focus by itself";
    EXPECT_EQ(plakat(1, 0)->height() + 6, SchaufensterReihe::kHoehe) << "the poster's ring fills the row's height";

    EXPECT_TRUE(h.press(Qt::Key_Down));
    ASSERT_EQ(h.window()->focusWidget(), plakat(0, 0));
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_TRUE(h.press(Qt::Key_Right)) << "one poster is first and last";
    EXPECT_EQ(h.window()->focusWidget(), plakat(0, 0));

    EXPECT_TRUE(h.press(Qt::Key_Down));
    ASSERT_EQ(h.window()->focusWidget(), plakat(1, 0));
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_EQ(h.window()->focusWidget(), plakat(1, 0));
    // Two steps lead from poster 0 to poster 2. The Left further down goes back to poster 1, which
    // is why "Zwei" is the title chosen at the end.
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(h.window()->focusWidget(), plakat(1, 2));
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(h.window()->focusWidget(), plakat(1, 2)) << "Right on the last poster is dropped";
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_EQ(h.window()->focusWidget(), plakat(1, 1));

    EXPECT_TRUE(h.press(Qt::Key_Return));
    EXPECT_TRUE(h.press(Qt::Key_Select));
    EXPECT_EQ(gewaehlt, (QStringList{u"Zwei"_s, u"Zwei"_s}));
}

TEST_F(SchaufensterReiheTest, ProgressBarTitleLinesAndPlaceholder)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    QImage bild(30, 45, QImage::Format_RGB32);
    bild.fill(Qt::red);
    QByteArray png;
    QBuffer puffer(&png);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    server.on("/gut.png", HttpTestServer::Reply{200, png, {}, 0, false});
    // The request itself succeeds with status 200, but the body cannot be decoded as an image, so
    // the poster has to keep its placeholder.
    server.on("/kaputt.png", HttpTestServer::Reply{200, "kein Bild", {}, 0, false});

    const QString lang = u"Ein sehr langer Titel, der über drei Zeilen gehen würde, wenn man ihn ließe"_s;
    // The progress values cover both limits: 0 and -0.3 give no bar, 0.5 stays as it is, and 1.4
    // is cut to 1.0.
    zeigen({{eintrag(u"Null"_s, 0, server.baseUrl() + u"/gut.png"_s), eintrag(u"Halb"_s, 0.5),
             eintrag(u"Drüber"_s, 1.4, server.baseUrl() + u"/kaputt.png"_s), eintrag(lang, -0.3)}});
    const struct
    {
        std::optional<qreal> balken;
        bool platzhalter;
    } erwartet[] = {{std::nullopt, false}, {0.5, true}, {1.0, true}, {std::nullopt, true}};
    // The pictures arrive over HTTP while the event loop runs, so the state is polled, with a
    // repaint before each look, for at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            h.window()->repaint();
            return !plakat(0, 0)->platzhalter() && plakat(0, 2)->platzhalter();
        },
        10000));
    h.hoverSweep();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plakat(0, i)->balken(), erwartet[i].balken) << i;
        EXPECT_EQ(plakat(0, i)->platzhalter(), erwartet[i].platzhalter) << i;
    }
    const QString zeilen = plakat(0, 3)->titelZeilen();
    // One line break at most means two lines at most; the ellipsis shows that the rest of the
    // title was cut.
    EXPECT_LE(zeilen.count(u'\n'), 1);
    EXPECT_TRUE(zeilen.endsWith(u"…"_s)) << zeilen.toStdString();
}

} // namespace
