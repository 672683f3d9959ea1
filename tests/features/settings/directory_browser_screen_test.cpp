#include "features/settings/device_folder_picker.h"
#include "features/settings/directory_browser_screen.h"
#include "features/settings/ordner_modell.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/focus_node.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The picker over a plain first page, on folders made in the test's home folder:
//   ~/Medien/{Filme, Photos, photos, .cache}
class DirectoryBrowserTest : public ::testing::Test
{
public:
    DirectoryBrowserTest() { einrichten(); }
    explicit DirectoryBrowserTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }

    void einrichten()
    {
        home = qEnvironmentVariable("HOME");
        medien = home + u"/Medien"_s;
        for (const QString &name : {u"Filme"_s, u"Photos"_s, u"photos"_s, u".cache"_s})
            EXPECT_TRUE(QDir().mkpath(medien + u'/' + name));
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // Opens the picker at `start` and waits until its first folder is listed.
    void oeffnen(std::optional<QString> start)
    {
        wahl.emplace(DirectoryBrowserScreen::waehlen(std::move(start)));
        h.waitForFrames();
        ASSERT_NE(seite(), nullptr);
        ASSERT_TRUE(gelistet());
    }
    // Waits for the listing of the folder now asked for.
    bool gelistet(const QString &ordner = {})
    {
        const bool da = QTest::qWaitFor(
            [&] { return seite()->offen() && (ordner.isEmpty() || *seite()->offen() == ordner); }, 10'000);
        h.waitForFrames();
        return da;
    }
    DirectoryBrowserScreen *seite() const
    {
        return qobject_cast<DirectoryBrowserScreen *>(Navigator::instance().top());
    }
    // The list's rows by their focus keys.
    QStringList zeilen() const
    {
        const auto *liste = seite()->findChild<ZeilenListe *>(u"folder-browser-list"_s);
        QStringList out;
        for (int i = 0; i < liste->model()->rowCount(); ++i)
            out << rowKey(liste->model()->index(i, 0));
        return out;
    }
    QString text(const QString &name) const
    {
        const auto *label = seite()->findChild<QLabel *>(name);
        return label && label->isVisibleTo(seite()) ? label->text() : QString();
    }
    void runterBis(const QString &label)
    {
        for (int i = 0; i < 12 && h.focusLabel() != label; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), label);
    }

    ScreenHarness h;
    QString home;
    QString medien;
    std::optional<QCoro::Task<std::optional<QString>>> wahl;
};

class DirectoryBrowserScreenTest : public DirectoryBrowserTest
{};

class DirectoryBrowserTvTest : public DirectoryBrowserTest
{
public:
    DirectoryBrowserTvTest() : DirectoryBrowserTest(ScreenHarness::kTv) {}
};

// By the remote: the start folder with its visible subfolders, into one, back up onto the row it came from, and
// "use this folder" answers the folder shown.
TEST_F(DirectoryBrowserTvTest, TheRemoteWalksTheFoldersAndTakesTheOneShown)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(medien));
    EXPECT_EQ(seite()->title(), "Choose folder");
    EXPECT_EQ(text(u"folder-browser-path"_s), medien);
    EXPECT_EQ(zeilen(), (QStringList{"ordner-nehmen", "ordner-eltern", medien + "/Filme", medien + "/Photos",
                                     medien + "/photos"}));
    EXPECT_EQ(h.focusLabel(), "ordner-nehmen");
    EXPECT_TRUE(seite()->findChild<QAbstractButton *>(u"folder-browser-place-0"_s)->isVisible());
    EXPECT_EQ(seite()->findChild<QAbstractButton *>(u"folder-browser-place-0"_s)->text(), "home");
    EXPECT_EQ(seite()->findChild<QWidget *>(u"folder-browser-permission"_s)->isVisible(), false);
    h.savePicture(u"folder_browser_tv"_s);

    runterBis(medien + u"/Filme"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gelistet(medien + u"/Filme"_s));
    EXPECT_EQ(zeilen(), (QStringList{"ordner-nehmen", "ordner-eltern", "ordner-leer"}));
    EXPECT_EQ(h.focusLabel(), "ordner-nehmen");
    EXPECT_TRUE(text(u"folder-browser-error"_s).isEmpty());
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "ordner-eltern");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "ordner-nehmen") << "past the last row the list starts again; the note takes no focus";

    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gelistet(medien));
    EXPECT_EQ(h.focusLabel(), medien + u"/Filme"_s) << "back up, the folder just left keeps the place";
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "ordner-nehmen");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "folder-browser-rescan") << "above the list lie the storage places";
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "folder-browser-place-0");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "folder-browser-this") << "and above them the bar's action";
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "ordner-nehmen");
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), medien);
    EXPECT_EQ(seite(), nullptr);
}

// The library's folder button uses the same browser on a television, where the system's dialog cannot be worked.
TEST_F(DirectoryBrowserTvTest, TheDeviceFolderPickerIsThisBrowserOnATelevision)
{
    DeviceFolderPicker picker;
    FolderPicker::install(&picker);
    EXPECT_TRUE(FolderPicker::instance().available());
    wahl.emplace(FolderPicker::instance().pickFolder(h.window(), u"Choose folder"_s));
    h.waitForFrames();
    ASSERT_NE(seite(), nullptr);
    ASSERT_TRUE(gelistet());
    const QString gezeigt = *seite()->offen();
    EXPECT_EQ(h.focusLabel(), "ordner-nehmen");
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), gezeigt);
    FolderPicker::install(nullptr);
}

TEST_F(DirectoryBrowserTvTest, BackAnswersNothing)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(medien));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), std::nullopt);
}

// Without a start folder, or with one that has gone, the picker opens the first storage place: the home folder.
TEST_F(DirectoryBrowserScreenTest, AMissingStartFolderOpensTheHomeFolder)
{
    for (const std::optional<QString> &start : {std::optional<QString>(), std::optional(medien + u"/weg"_s)}) {
        ASSERT_NO_FATAL_FAILURE(oeffnen(start));
        EXPECT_EQ(*seite()->offen(), home) << start.value_or(u"none"_s).toStdString();
        EXPECT_EQ(zeilen(), (QStringList{"ordner-nehmen", "ordner-eltern", medien}));
        Navigator::instance().pop();
        h.waitForFrames();
    }
}

// The top of the file system has no parent row; a folder that went away after it was listed opens empty with the
// error, still with its parent and "use this folder".
TEST_F(DirectoryBrowserScreenTest, TheRootHasNoParentAndAFolderThatCannotBeListedShowsTheError)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(u"/"_s));
    EXPECT_EQ(*seite()->offen(), "/");
    EXPECT_FALSE(zeilen().contains("ordner-eltern"));
    Navigator::instance().pop();
    h.waitForFrames();

    ASSERT_NO_FATAL_FAILURE(oeffnen(medien));
    h.hoverSweep();
    h.savePicture(u"folder_browser"_s);
    ASSERT_TRUE(QDir(medien + u"/Photos"_s).removeRecursively());
    auto *liste = seite()->findChild<ZeilenListe *>(u"folder-browser-list"_s);
    const QModelIndex photos = liste->model()->index(3, 0);
    ASSERT_EQ(rowKey(photos), medien + u"/Photos"_s);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(photos).center());
    ASSERT_TRUE(gelistet(medien + u"/Photos"_s));
    EXPECT_TRUE(text(u"folder-browser-error"_s).startsWith("Folder not readable."))
        << text(u"folder-browser-error"_s).toStdString();
    EXPECT_EQ(zeilen(), (QStringList{"ordner-nehmen", "ordner-eltern"})) << "no note that there are no subfolders";
    EXPECT_EQ(text(u"folder-browser-path"_s), medien + u"/Photos"_s);
}

} // namespace
