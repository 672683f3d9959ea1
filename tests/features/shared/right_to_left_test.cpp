/*
 * Checks what an Arabic interface does to layouts, single lines of text, a dialog and the category
 * column. One fixture sets the language through the process-wide LocaleController and lets the
 * window follow it, so it has to put the language and the application's direction back afterwards.
 * The other runs its test once as a television and once as a desktop. Widgets are compared by
 * their x, while text and painted rows are grabbed as images and searched for ink. Two tests also
 * save pictures.
 */
#include "core/config/locale_controller.h"
#include "core/utils/detached_task.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_tastatur.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "support/arabic_interface.h"
#include "support/case_names.h"
#include "support/screen_harness.h"
#include "support/test_artifacts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The window follows the language in force, as the program's root does.
class RightToLeft : public ::testing::Test
{
protected:
    RightToLeft()
    {
        // The store and the system languages are replaced before the choice is made. The system
        // speaks German here, so Arabic in force can only come from the choice.
        controller().setChoiceStore(std::make_unique<InMemoryLanguageChoiceStore>());
        controller().setSystemLanguages([] { return QStringList{u"de-DE"_s}; });
        controller().setChoice(u"ar"_s);
        controller().keepScopeCurrent(h.window());
    }
    ~RightToLeft() override
    {
        // A test may end with its dialog still open and a coroutine waiting on it; both have to be
        // gone before the harness is.
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        // The controller and the application's layout direction outlive the fixture, so they are
        // reset for the tests that follow. The direction comes last, because a change of language
        // can set it too.
        controller().setChoice(QString());
        controller().setSystemLanguages([] { return QStringList(); });
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    static LocaleController &controller() { return LocaleController::instance(); }

    static TvTextField *feld(const QString &name, Qt::InputMethodHints keyboard, QWidget *parent)
    {
        TvTextField::Optionen o;
        o.label = name;
        // The hints also decide the direction: a field for addresses or digits stays left to right
        // in Arabic, while a plain one follows the language.
        o.keyboardType = keyboard;
        auto *field = new TvTextField(std::move(o), parent);
        field->setObjectName(name);
        return field;
    }

    ScreenHarness h;
};

TEST_F(RightToLeft, ArabicMirrorsTheLayoutButTheKeyboardAndAddressesStayLeftToRight)
{
    auto *page = new QWidget(h.window());
    auto *row = new QHBoxLayout(page);
    auto *first = new QLabel(u"first"_s, page);
    auto *second = new QLabel(u"second"_s, page);
    // The widget added first takes the leading place, which is the left in a left-to-right layout
    // and the right in Arabic.
    row->addWidget(first);
    row->addWidget(second);
    auto *column = new QVBoxLayout;
    row->addLayout(column);
    TvTextField *name = feld(u"name"_s, Qt::ImhNone, page);
    TvTextField *address = feld(u"address"_s, Qt::ImhUrlCharactersOnly, page);
    TvTextField *pin = feld(u"pin"_s, Qt::ImhDigitsOnly, page);
    column->addWidget(name);
    column->addWidget(address);
    column->addWidget(pin);
    auto *keyboard = new TvTastatur(QString(), false, std::nullopt, h.scheduler().clock, h.scheduler(), page);
    column->addWidget(keyboard);
    h.show(page);

    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(first->x(), second->x()) << "the first of a row stands on the right";
    EXPECT_EQ(name->editor()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(address->editor()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(pin->editor()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(keyboard->layoutDirection(), Qt::LeftToRight);

    // Another language turns the window back at once, without rebuilding it.
    controller().setChoice(u"fr"_s);
    // The change reaches the layout while the frames run, so the places are read only after that.
    h.waitForFrames();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(first->x(), second->x());
    EXPECT_EQ(name->editor()->layoutDirection(), Qt::LeftToRight);
    // This label was built under Arabic and finds French now, so a widget's language is looked up
    // afresh and not fixed when it is built.
    EXPECT_EQ(L::of(first).localeName(), u"fr"_s);

    controller().setChoice(u"ar"_s);
    h.waitForFrames();
    EXPECT_GT(first->x(), second->x());
    EXPECT_EQ(keyboard->layoutDirection(), Qt::LeftToRight);
}

// The columns of `picture` that hold ink (pixels darker than the light background), as a span.
std::pair<int, int> inkColumns(const QImage &picture)
{
    // The bounds start crossed, so a picture without ink gives {width, -1}, a span whose left lies
    // beyond its right. Both ends belong to the span and count in image pixels.
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST_F(RightToLeft, ALineThatOpensInLatinStillReadsFromTheRight)
{
    auto *page = new QWidget(h.window());
    // Black on white keeps the text clearly apart from the ground, as inkColumns splits the two at
    // a grey of 128.
    page->setStyleSheet(u"background: white; color: black;"_s);
    auto *column = new QVBoxLayout(page);
    const auto label = [&](const QString &text) {
        TextLabel *l = textLabel(text, text, TextStyle::title, page);
        // One width for all the labels, wider than their texts, so that ink beyond the middle at
        // 210 means the text stands on the right.
        l->setFixedWidth(420);
        column->addWidget(l);
        return l;
    };
    // The first letters are Latin, so a direction guessed from the text alone would be left to
    // right; the label has to take it from the interface.
    TextLabel *line = label(u"OK للحفظ"_s);
    TextLabel *word = label(u"OK"_s);
    TextLabel *name = label(u"DE | Sport HD+"_s);
    TextLabel *bare = label(u"DE | Sport HD"_s);
    // In a right-to-left line a closing "+" has no strong direction of its own and would be drawn
    // to the left of the Latin name. The second label holds the same name without the sign, to
    // compare with.
    name->setKeepsOwnDirection(true);
    bare->setKeepsOwnDirection(true);
    h.show(page);

    const auto [lineLeft, lineRight] = inkColumns(line->grab().toImage());
    const auto [wordLeft, wordRight] = inkColumns(word->grab().toImage());
    EXPECT_GT(wordLeft, 420 / 2) << "a lone Latin word stands at the leading edge, on the right";
    EXPECT_NEAR(lineRight, wordRight, 1) << "the line's first word is drawn at its right end";
    EXPECT_LT(lineLeft, wordLeft - 20) << "the Arabic words follow to its left";

    // A channel name keeps its own order: the "+" stays at its end instead of moving in front of it.
    const QImage named = name->grab().toImage();
    const QImage plain = bare->grab().toImage();
    const auto [plainLeft, plainRight] = inkColumns(plain);
    EXPECT_GT(plainLeft, 420 / 2) << "the name stands at the leading edge too";
    EXPECT_NEAR(inkColumns(named).second, plainRight, 1);
    // The last six columns of the name's ink, for example 410 to 415 if plainRight is 415. Had the
    // sign moved to the left, both labels would end in the same letter here and the two pieces
    // would be equal.
    const QRect end(plainRight - 5, 0, 6, plain.height());
    EXPECT_NE(named.copy(end), plain.copy(end)) << "the sign ends the name";
}

// The category column beside a list and the PIN question over it, in Arabic; the image is kept for a look by eye.
TEST_F(RightToLeft, PictureOfTheCategoryColumnAndADialogInArabic)
{
    // In the program's own colours, as a user sees it.
    h.useAppTheme();
    auto *page = new QWidget(h.window());
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    CategorySidebarInputs in;
    in.categories = {
        {u"1"_s, u"رياضة"_s, 24}, {u"2"_s, u"أخبار"_s, 12}, {u"3"_s, u"DE | Sport HD+"_s, 40}, {u"4"_s, u"أطفال"_s, 8}};
    in.onSelect = [](const std::optional<QString> &) {};
    in.fav = {[] {}, [] { return std::optional<int>(5); }, false};
    in.area = u"live"_s;
    // Without a width of its own the column stays open while the focus is elsewhere.
    auto *column = new CategorySidebar(std::move(in), page, &h.scheduler(), &h.scheduler().clock);
    column->setFixedWidth(260);
    row->addWidget(column);
    auto *content = new QLabel(L::of(h.window()).categories(), page);
    // Qt mirrors AlignLeading, so the same line puts the text at the left in German and at the
    // right in Arabic.
    content->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    content->setContentsMargins(24, 24, 24, 24);
    QFont big = content->font();
    big.setPixelSize(28);
    content->setFont(big);
    row->addWidget(content, 1);
    h.show(page);
    h.waitForFrames();
    EXPECT_GT(column->x(), content->x()) << "the column stands on the right";

    // Nobody answers the question, so the coroutine stays suspended and the dialog open until the
    // fixture's destructor deletes it. The pointers are passed as parameters, because captures
    // would be gone with the lambda object after this statement.
    startDetached([](QWidget *page, ScreenHarness *h) -> QCoro::Task<> {
        co_await promptPin(page, L::of(page).kinderschutzPinTitel(), false, h->scheduler().clock, h->scheduler());
    }(page, &h));
    h.waitForFrames();
    QDialog *dialog = h.window()->findChild<QDialog *>(u"pin-dialog"_s);
    ASSERT_NE(dialog, nullptr);
    const auto *ok = dialog->findChild<QPushButton *>(u"pin-ok"_s);
    const auto *cancel = dialog->findChild<QPushButton *>(u"pin-abbrechen"_s);
    EXPECT_EQ(ok->text(), LAr().actionOk());
    EXPECT_LT(ok->x(), cancel->x()) << "the confirming button ends the row on the left";
    EXPECT_EQ(dialog->findChild<TvTextField *>(u"pin-feld"_s)->editor()->layoutDirection(), Qt::LeftToRight);

    // The dialog is a window of its own, which a grab of the main window does not contain. It is
    // painted on afterwards, over a black layer of opacity 120 out of 255 that leaves the window
    // at a little more than half its brightness.
    QImage picture = h.window()->grab().toImage();
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 120));
    // Both places are given on the screen, so their difference is the dialog's place inside the
    // window: 400 on the screen with the window at 100 gives 300.
    const QPoint where = dialog->geometry().topLeft() - h.window()->geometry().topLeft();
    painter.drawImage(where, dialog->grab().toImage());
    // The painter has to let go of the image before it is saved.
    painter.end();
    EXPECT_TRUE(saveArtifact(picture, u"arabic_right_to_left.png"_s));
}

// The category column in Arabic, on a television and on a desktop: "category_sidebar_ar_tv.png" and
// "category_sidebar_ar_720p.png" for a look by eye.
class ArabicCategoryColumn : public ::testing::TestWithParam<bool>
{
protected:
    // A true parameter gives the television harness, false the default one.
    ArabicCategoryColumn()
        : h(GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>()),
          arabisch(h->window())
    {
        h->useAppTheme();
    }

    // Declared before arabisch, which is built from this harness's window. Members are built in
    // the order of their declaration and destroyed in reverse, so arabisch also goes while the
    // window still exists.
    std::unique_ptr<ScreenHarness> h;
    ArabicInterface arabisch;
};

TEST_P(ArabicCategoryColumn, RowsMirrorAsAWholeSymbolAtTheRightCountAtTheLeft)
{
    auto *page = new QWidget(h->window());
    page->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    CategorySidebarInputs in;
    in.categories = {{u"1"_s, u"رياضة"_s, 24}, {u"2"_s, u"أخبار"_s, 12}, {u"3"_s, u"DE | Sport HD+"_s, 40},
                     {u"4"_s, u"أطفال"_s, 8}};
    in.onSelect = [](const std::optional<QString> &) {};
    in.fav = {[] {}, [] { return std::optional<int>(5); }, false};
    in.area = u"live"_s;
    auto *column = new CategorySidebar(std::move(in), page, &h->scheduler(), &h->scheduler().clock);
    column->setFixedWidth(260);
    row->addWidget(column);
    // The stretch takes up the rest of the row, so the column keeps its fixed width at the right
    // edge.
    row->addStretch(1);
    h->show(page);
    h->waitForFrames();

    const auto *list = column->findChild<QListView *>();
    ASSERT_NE(list, nullptr);
    const QImage rows = list->viewport()->grab().toImage();
    // The image counts device pixels while visualRect counts logical ones, so the columns and rows
    // below are multiplied by this ratio: at 2, column 223 begins at pixel 446.
    const qreal scale = rows.devicePixelRatio();
    // Ink of a stretch of columns inside a row: pixels unlike the row's own background at its very edge.
    const auto ink = [&](const QRect &r, int from, int to) {
        // Each row is measured against its own ground, so a row with a highlighted background does
        // not count as ink as a whole. A difference in lightness of 60 or less is taken for
        // shading.
        const QColor ground = rows.pixelColor(int(r.right() * scale) - 1, int(r.center().y() * scale));
        int count = 0;
        for (int x = int(from * scale); x < int(to * scale); ++x) {
            for (int y = int(r.top() * scale); y < int(r.bottom() * scale); ++y) {
                const QColor c = rows.pixelColor(x, y);
                count += std::abs(c.lightness() - ground.lightness()) > 60;
            }
        }
        return count;
    };
    const QRect fav = list->visualRect(list->model()->index(0, 0));
    // In a row that spans 0 to 259, the star is looked for in columns 223 to 243 and the count in
    // columns 15 to 29.
    EXPECT_GT(ink(fav, fav.right() - 36, fav.right() - 15), 20) << "the star leads the row on the right";
    EXPECT_GT(ink(fav, fav.left() + 15, fav.left() + 30), 5) << "the count ends the row on the left";
    const QRect sport = list->visualRect(list->model()->index(2, 0));
    EXPECT_GT(ink(sport, sport.right() - 60, sport.right() - 15), 20) << "the name starts at the right";
    // Each run has a file name of its own, so the second does not overwrite the picture of the
    // first.
    h->savePicture(GetParam() ? u"category_sidebar_ar_tv"_s : u"category_sidebar_ar_720p"_s);
}

// Bool() runs the test with false and with true, and tvOrPointer gives the two runs their names.
INSTANTIATE_TEST_SUITE_P(TvAndDesktop, ArabicCategoryColumn, ::testing::Bool(), tvOrPointer);

} // namespace
