#include "core/library/private_library.h"
#include "core/utils/safe_file.h"
#include "features/library/library_test_fakes.h"
#include "features/library/private_library_screen.h"
#include "features/library/source_edit_screen.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The library area as the first page of the program's root, on a library of its own.
class PrivateLibraryScreenTest : public ::testing::Test
{
public:
    PrivateLibraryScreenTest() { einrichten(); }
    explicit PrivateLibraryScreenTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    explicit PrivateLibraryScreenTest(QSize fenster) : h(fenster) { einrichten(); }
    ~PrivateLibraryScreenTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        QCoro::waitFor(queuedFileWorkDone());
        LibraryScanner::install(nullptr);
        PrivateLibrary::install(nullptr);
        ProfileManager::install(nullptr);
    }
    void einrichten()
    {
        profile.liste = {testProfil(u"Anna"_s), testProfil(u"Mia"_s, {}, true)};
        profile.aktiv = u"anna"_s;
        ProfileManager::install(&profile);
        PrivateLibrary::install(&library);
        QCoro::waitFor(library.init());
        LibraryScanner::install(&scanner);
    }
    void oeffnen()
    {
        showAppRoot(h, [this](QWidget *parent) {
            seite = new PrivateLibraryScreen(parent);
            return seite.data();
        });
        h.waitForFrames();
    }
    void dreiKategorien()
    {
        filme = QCoro::waitFor(library.addCategory(u"Filme"_s, PrivateKind::video, false)).id;
        QCoro::waitFor(library.addLocalFolder(filme, ordner.path()));
        QCoro::waitFor(library.addNetworkSource(filme, u"127.0.0.1:9/filme/"_s, {}, {}));
        QCoro::waitFor(library.addCategory(u"Serien"_s, PrivateKind::series, false));
        nachts = QCoro::waitFor(library.addCategory(u"Spätfilme"_s, PrivateKind::image, true)).id;
    }
    QStringList karten() const
    {
        QStringList out;
        for (QLabel *name : seite->findChildren<QLabel *>(u"kategorie-name"_s))
            out << name->text();
        return out;
    }
    AntwortDialog *dialog(const QString &name) { return h.window()->findChild<AntwortDialog *>(name); }

    ScreenHarness h;
    FakeProfiles profile;
    PrivateLibrary library;
    FakeScanner scanner{h.scheduler()};
    QTemporaryDir ordner;
    QPointer<PrivateLibraryScreen> seite;
    QString filme, nachts;
};

TEST_F(PrivateLibraryScreenTest, CardsShowKindSourcesAndLockAndAChildMissesTheAdultOne)
{
    dreiKategorien();
    oeffnen();
    EXPECT_EQ(karten(), (QStringList{u"Filme"_s, u"Serien"_s, u"Spätfilme"_s}));
    const QList<QLabel *> angaben = seite->findChildren<QLabel *>(u"kategorie-angaben"_s);
    ASSERT_EQ(angaben.size(), 3);
    EXPECT_EQ(angaben.first()->text(), u"Movies / videos · 2 sources"_s);
    h.hoverSweep();
    h.savePicture(u"private_library"_s);

    profile.aktiv = u"mia"_s;
    QCoro::waitFor(library.updateCategory(filme, u"Filme"_s, PrivateKind::video, false));
    h.waitForFrames();
    EXPECT_EQ(karten(), (QStringList{u"Filme"_s, u"Serien"_s}));
    profile.aktiv = u"anna"_s;
    QCoro::waitFor(library.updateCategory(filme, u"Filme"_s, PrivateKind::video, false));
    h.waitForFrames();
    EXPECT_EQ(karten().size(), 3) << "back after the switch";
}

// The empty library's invitation, whole, on a laptop's screen and on the television.
void einladungGanz(PrivateLibraryScreen *seite)
{
    auto *text = seite->findChild<QLabel *>(u"library-leer-text"_s);
    ASSERT_TRUE(text && text->isVisibleTo(seite));
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the last line of the invitation is cut";
    EXPECT_TRUE(seite->findChild<QPushButton *>(u"library-erste"_s)->isVisibleTo(seite));
}

class PrivateLibraryScreen800Test : public PrivateLibraryScreenTest
{
public:
    PrivateLibraryScreen800Test() : PrivateLibraryScreenTest(QSize(1280, 800)) {}
};

TEST_F(PrivateLibraryScreen800Test, TheEmptyLibrarysInvitationIsShownWhole)
{
    oeffnen();
    einladungGanz(seite);
    h.savePicture(u"private_library_empty"_s);
}

TEST_F(PrivateLibraryScreenTest, CreatingNeedsANameAndGoesOnToTheSourceEditor)
{
    oeffnen();
    auto *erste = seite->findChild<QPushButton *>(u"library-erste"_s);
    ASSERT_TRUE(erste && erste->isVisibleTo(seite)) << "the empty view";
    erste->click();
    h.waitForFrames();
    AntwortDialog *frage = dialog(u"kategorie-dialog"_s);
    ASSERT_TRUE(frage);
    EXPECT_EQ(h.focusLabel(), u"kategorie-name"_s);
    auto *feld = frage->findChild<TvTextField *>();
    feld->setText(u"   "_s);
    frage->findChild<QPushButton *>(u"kategorie-ok"_s)->click();
    h.waitForFrames();
    EXPECT_TRUE(frage->isVisible()) << "a blank name confirms nothing";
    feld->setText(u"  Urlaub  "_s);
    frage->findChild<QAbstractButton *>(u"kategorie-art-2"_s)->click();
    frage->findChild<QPushButton *>(u"kategorie-ok"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<SourceEditScreen *>(Navigator::instance().top()); }));
    ASSERT_EQ(library.categories().size(), 1);
    EXPECT_EQ(library.categories().first().name, u"Urlaub"_s);
    EXPECT_EQ(library.categories().first().kind, PrivateKind::image);
    Navigator::instance().pop();
    h.waitForFrames();
    EXPECT_EQ(Navigator::instance().top(), seite.data());
    EXPECT_EQ(karten(), QStringList{u"Urlaub"_s});
}

TEST_F(PrivateLibraryScreenTest, RemovingAsksFirstAndLeavesTheFiles)
{
    QFile datei(ordner.filePath(u"Film.mkv"_s));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    dreiKategorien();
    oeffnen();
    seite->findChild<QPushButton *>(u"kategorie-mehr:"_s + filme)->click();
    auto *menue = seite->findChild<QMenu *>(u"library-menue"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menue->isVisible(); }));
    // A chosen entry closes the menu before it acts; the window is active again afterwards (the offscreen platform
    // does not hand the activation back from a popup by itself).
    menue->close();
    menue->findChild<QAction *>(u"delete"_s)->trigger();
    h.waitForFrames();
    QApplication::setActiveWindow(h.window());
    AntwortDialog *frage = dialog(u"kategorie-entfernen"_s);
    ASSERT_TRUE(frage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.focusLabel() == u"kategorie-entfernen-abbrechen"_s; }))
        << "a removal opens on Cancel";
    frage->findChild<QPushButton *>(u"kategorie-entfernen-ja"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return karten().size() == 2; }));
    EXPECT_TRUE(QFile::exists(ordner.filePath(u"Film.mkv"_s)));
}

TEST_F(PrivateLibraryScreenTest, EditingChangesNameKindAndAdultFlag)
{
    dreiKategorien();
    oeffnen();
    seite->findChild<QPushButton *>(u"kategorie-mehr:"_s + nachts)->click();
    auto *menue = seite->findChild<QMenu *>(u"library-menue"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menue->isVisible(); }));
    menue->close();
    menue->findChild<QAction *>(u"edit"_s)->trigger();
    h.waitForFrames();
    AntwortDialog *frage = dialog(u"kategorie-dialog"_s);
    ASSERT_TRUE(frage);
    EXPECT_EQ(frage->findChild<TvTextField *>()->text(), u"Spätfilme"_s);
    frage->findChild<TvTextField *>()->setText(u"Fotos"_s);
    frage->findChild<QAbstractButton *>(u"kategorie-erwachsen"_s)->click();
    frage->findChild<QPushButton *>(u"kategorie-ok"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return karten().contains(u"Fotos"_s); }));
    const PrivateCategory fotos = *library.categoryById(nachts);
    EXPECT_FALSE(fotos.adult);
    EXPECT_EQ(fotos.kind, PrivateKind::image);
}

class PrivateLibraryScreenTvTest : public PrivateLibraryScreenTest
{
public:
    PrivateLibraryScreenTvTest() : PrivateLibraryScreenTest(ScreenHarness::kTv) {}
};

TEST_F(PrivateLibraryScreenTvTest, TheEmptyLibrarysInvitationIsShownWhole)
{
    oeffnen();
    einladungGanz(seite);
    h.savePicture(u"private_library_empty_tv"_s);
}

TEST_F(PrivateLibraryScreenTvTest, TheRemoteWalksTheCardsAndOpensTheMenu)
{
    dreiKategorien();
    oeffnen();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"library"_s));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"kategorie:"_s + filme);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"kategorie:"_s + nachts);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"kategorie-mehr:"_s + nachts);
    h.savePicture(u"private_library_tv"_s);
    h.press(Qt::Key_Return);
    auto *menue = seite->findChild<QMenu *>(u"library-menue"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menue->isVisible(); }));
    // OK on an entry chooses it, as Return does; the popup gets the keys itself, as the window system hands them.
    QAction *bearbeiten = menue->findChild<QAction *>(u"edit"_s);
    for (int i = 0; i < 4 && menue->activeAction() != bearbeiten; ++i)
        QTest::keyClick(menue, Qt::Key_Down);
    QTest::keyClick(menue, Qt::Key_Select);
    h.waitForFrames();
    EXPECT_FALSE(menue->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog(u"kategorie-dialog"_s) != nullptr; }));
}

} // namespace
