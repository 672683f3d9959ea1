#include "features/settings/file_browser_screen.h"
#include "features/settings/ordner_modell.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/focus_node.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The browser over a plain first page, on a folder made in the test's home folder:
//   ~/Konfig/{Unter/, .cache/, VPN.OVPN, notes.TXT, berlin.conf, image.png}, ~/Konfig/Leer/ and ~/Konfig/Bilder/a.png
class FileBrowserTest : public ::testing::Test
{
public:
    FileBrowserTest() { einrichten(); }
    explicit FileBrowserTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }

    void einrichten()
    {
        home = qEnvironmentVariable("HOME");
        konfig = home + u"/Konfig"_s;
        for (const QString &name : {u"Unter"_s, u".cache"_s, u"Leer"_s, u"Bilder"_s})
            EXPECT_TRUE(QDir().mkpath(konfig + u'/' + name));
        for (const QString &name :
             {u"VPN.OVPN"_s, u"notes.TXT"_s, u"berlin.conf"_s, u"image.png"_s, u"Bilder/a.png"_s}) {
            QFile f(konfig + u'/' + name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // Opens the browser and waits until its first folder is listed.
    void oeffnen(bool ordnerWahl)
    {
        wahl.emplace(FileBrowserScreen::waehlen({u"ovpn"_s, u"conf"_s, u"txt"_s}, u"Choose .ovpn file"_s, ordnerWahl));
        h.waitForFrames();
        ASSERT_NE(seite(), nullptr);
        ASSERT_TRUE(gelistet(home));
    }
    bool gelistet(const QString &ordner)
    {
        const bool da = QTest::qWaitFor([&] { return seite()->offen() == ordner; }, 10'000);
        h.waitForFrames();
        return da;
    }
    FileBrowserScreen *seite() const { return qobject_cast<FileBrowserScreen *>(Navigator::instance().top()); }
    ZeilenListe *liste() const { return seite()->findChild<ZeilenListe *>(u"file-browser-list"_s); }
    // The list's rows by their focus keys, a row that cannot be chosen marked "(aus)".
    QStringList zeilen() const
    {
        QStringList out;
        for (int i = 0; i < liste()->model()->rowCount(); ++i) {
            const QModelIndex index = liste()->model()->index(i, 0);
            const bool waehlbar = index.flags() & Qt::ItemIsEnabled;
            out << rowKey(index) + (waehlbar || rowKey(index) == u"ordner-leer" ? QString() : u" (aus)"_s);
        }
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
    void zeile(const QString &key)
    {
        for (int i = 0; i < liste()->model()->rowCount(); ++i) {
            const QModelIndex index = liste()->model()->index(i, 0);
            if (rowKey(index) == key) {
                QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {}, liste()->visualRect(index).center());
                return;
            }
        }
        FAIL() << key.toStdString();
    }

    ScreenHarness h;
    QString home;
    QString konfig;
    std::optional<QCoro::Task<std::optional<QString>>> wahl;
};

class FileBrowserScreenTest : public FileBrowserTest
{};

class FileBrowserTvTest : public FileBrowserTest
{
public:
    FileBrowserTvTest() : FileBrowserTest(ScreenHarness::kTv) {}
};

// By the remote: the home folder (the one storage place, so no chips), into a folder with its visible subfolders and
// the files of the extensions in any case, and OK on a file answers its path.
TEST_F(FileBrowserTvTest, TheRemoteWalksIntoAFolderAndChoosesAFileOfTheExtensions)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(false));
    EXPECT_EQ(seite()->title(), "Choose .ovpn file");
    EXPECT_EQ(text(u"file-browser-path"_s), home);
    EXPECT_EQ(zeilen(), (QStringList{"ordner-eltern", konfig}));
    EXPECT_EQ(seite()->findChild<QAbstractButton *>(u"file-browser-root-0"_s), nullptr);

    runterBis(konfig);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(gelistet(konfig));
    EXPECT_EQ(zeilen(), (QStringList{"ordner-eltern", konfig + "/Bilder", konfig + "/Leer", konfig + "/Unter",
                                     konfig + "/berlin.conf", konfig + "/notes.TXT", konfig + "/VPN.OVPN"}));
    EXPECT_EQ(h.focusLabel(), "ordner-eltern");
    h.savePicture(u"file_browser_tv"_s);

    runterBis(konfig + u"/VPN.OVPN"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "ordner-eltern") << "past the last row the list starts again";
    runterBis(konfig + u"/VPN.OVPN"_s);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), konfig + u"/VPN.OVPN"_s);
    EXPECT_EQ(seite(), nullptr);
}

TEST_F(FileBrowserTvTest, BackAnswersNothing)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(false));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), std::nullopt);
}

// Picking a folder: "use this folder" leads and has the focus, files show but cannot be chosen, and the empty notes
// differ by mode.
TEST_F(FileBrowserScreenTest, PickingAFolderShowsTheFilesDisabledAndTakesTheFolderShown)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(true));
    EXPECT_EQ(h.focusLabel(), "ordner-nehmen");
    zeile(konfig);
    ASSERT_TRUE(gelistet(konfig));
    EXPECT_EQ(zeilen(),
              (QStringList{"ordner-nehmen", "ordner-eltern", konfig + "/Bilder", konfig + "/Leer", konfig + "/Unter",
                           konfig + "/berlin.conf (aus)", konfig + "/notes.TXT (aus)", konfig + "/VPN.OVPN (aus)"}));
    zeile(konfig + u"/VPN.OVPN"_s);
    h.waitForFrames();
    EXPECT_FALSE(wahl->isReady()) << "a file is no folder";

    zeile(konfig + u"/Leer"_s);
    ASSERT_TRUE(gelistet(konfig + u"/Leer"_s));
    EXPECT_EQ(zeilen(), (QStringList{"ordner-nehmen", "ordner-eltern", "ordner-leer"}));
    EXPECT_EQ(liste()->model()->index(2, 0).data().toString(), "This folder is empty.");
    zeile(u"ordner-nehmen"_s);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), konfig + u"/Leer"_s);
}

// Choosing a file: a folder of other files says there are no matching ones; one that cannot be listed says why,
// keeps its parent and shows no note; the top of the file system has no parent row.
TEST_F(FileBrowserScreenTest, AFolderWithoutMatchesOrUnreadableSaysSoAndTheTopHasNoParent)
{
    ASSERT_NO_FATAL_FAILURE(oeffnen(false));
    zeile(konfig);
    ASSERT_TRUE(gelistet(konfig));
    h.hoverSweep();
    h.savePicture(u"file_browser"_s);
    zeile(konfig + u"/Bilder"_s);
    ASSERT_TRUE(gelistet(konfig + u"/Bilder"_s));
    EXPECT_EQ(zeilen(), (QStringList{"ordner-eltern", "ordner-leer"}));
    EXPECT_EQ(liste()->model()->index(1, 0).data().toString(), "No matching files here.");
    EXPECT_TRUE(text(u"file-browser-error"_s).isEmpty());

    zeile(u"ordner-eltern"_s);
    ASSERT_TRUE(gelistet(konfig));
    ASSERT_TRUE(QDir(konfig + u"/Unter"_s).removeRecursively());
    zeile(konfig + u"/Unter"_s);
    ASSERT_TRUE(gelistet(konfig + u"/Unter"_s));
    EXPECT_TRUE(text(u"file-browser-error"_s).startsWith("Folder not readable."));
    EXPECT_EQ(zeilen(), QStringList{"ordner-eltern"});

    for (int i = 0; i < 12 && seite()->offen() != u"/"_s; ++i) {
        const QString oben = QFileInfo(*seite()->offen()).absolutePath();
        zeile(u"ordner-eltern"_s);
        ASSERT_TRUE(gelistet(oben));
    }
    ASSERT_EQ(seite()->offen(), u"/"_s);
    EXPECT_FALSE(zeilen().contains(u"ordner-eltern"_s));
}

} // namespace
