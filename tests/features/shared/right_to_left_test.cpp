#include "core/config/locale_controller.h"
#include "core/utils/detached_task.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/tv_tastatur.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "support/screen_harness.h"
#include "support/test_artifacts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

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
        controller().setChoiceStore(std::make_unique<InMemoryLanguageChoiceStore>());
        controller().setSystemLanguages([] { return QStringList{u"de-DE"_s}; });
        controller().setChoice(u"ar"_s);
        controller().keepScopeCurrent(h.window());
    }
    ~RightToLeft() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        controller().setChoice(QString());
        controller().setSystemLanguages([] { return QStringList(); });
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    static LocaleController &controller() { return LocaleController::instance(); }

    static TvTextField *feld(const QString &name, Qt::InputMethodHints keyboard, QWidget *parent)
    {
        TvTextField::Optionen o;
        o.label = name;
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
    h.waitForFrames();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(first->x(), second->x());
    EXPECT_EQ(name->editor()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(L::of(first).localeName(), u"fr"_s);

    controller().setChoice(u"ar"_s);
    h.waitForFrames();
    EXPECT_GT(first->x(), second->x());
    EXPECT_EQ(keyboard->layoutDirection(), Qt::LeftToRight);
}

// The category column beside a list and the PIN question over it, in Arabic; the image is kept for a look by eye.
TEST_F(RightToLeft, PictureOfTheCategoryColumnAndADialogInArabic)
{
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
    content->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    content->setContentsMargins(24, 24, 24, 24);
    QFont big = content->font();
    big.setPixelSize(28);
    content->setFont(big);
    row->addWidget(content, 1);
    h.show(page);
    h.waitForFrames();
    EXPECT_GT(column->x(), content->x()) << "the column stands on the right";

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

    QImage picture = h.window()->grab().toImage();
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 120));
    const QPoint where = dialog->geometry().topLeft() - h.window()->geometry().topLeft();
    painter.drawImage(where, dialog->grab().toImage());
    painter.end();
    EXPECT_TRUE(saveArtifact(picture, u"arabic_right_to_left.png"_s));
}

} // namespace
