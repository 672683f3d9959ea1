#include "core/library/private_library.h"
#include "core/utils/safe_file.h"
#include "features/library/library_test_fakes.h"
#include "features/library/network_dialog.h"
#include "features/library/probe_message.h"
#include "features/library/source_edit_screen.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

TEST(ProbeMessage, EveryVerdictItsTextAndEveryFailureItsDetail)
{
    const LEn l;
    struct Fall
    {
        ProbeStatus status;
        int count;
        std::optional<QString> detail;
        SourceType type;
        QString text;
        std::optional<qint64> listingBytes = std::nullopt;
    };
    const Fall faelle[] = {
        {ProbeStatus::ok, 1, u"HTTP 207"_s, SourceType::http,
         u"Connection is up — 1 media file found in the folder."_s},
        {ProbeStatus::ok, 12, {}, SourceType::local, u"Connection is up — 12 media files found in the folder."_s},
        {ProbeStatus::noMedia, 0, u"HTTP 207"_s, SourceType::http,
         u"Connection is up and the folder is readable — but there are no video or image files in it.\n(HTTP 207)"_s},
        {ProbeStatus::noListing, 0, u"HTTP 200"_s, SourceType::http, l.libprobeNoListing() + u"\n(HTTP 200)"_s},
        {ProbeStatus::authFailed, 0, u"HTTP 401"_s, SourceType::http,
         u"Sign-in refused — username or password is wrong.\n(HTTP 401)"_s},
        {ProbeStatus::unreachable, 0, {}, SourceType::ftp, l.libprobeUnreachable()},
        {ProbeStatus::unreachable, 0, u""_s, SourceType::ftp, l.libprobeUnreachable()},
        {ProbeStatus::notFound, 0, u"/media/filme"_s, SourceType::local,
         u"Folder not found or no access.\n(/media/filme)"_s},
        {ProbeStatus::notFound, 0, u"/filme/"_s, SourceType::ftp, l.libprobeNotFound() + u"\n(/filme/)"_s},
        {ProbeStatus::unsupported, 0, {}, SourceType::smb, l.libprobeSmb()},
        // Sizes in KB, rounded up: a byte over the limit never reads as the limit.
        {ProbeStatus::tooLarge,
         0,
         {},
         SourceType::http,
         u"The folder's file list is too large: 4097 KB, the limit is 4096 KB."_s,
         4ll * 1024 * 1024 + 1},
        {ProbeStatus::tooLarge,
         0,
         {},
         SourceType::ftp,
         u"The folder's file list is larger than the limit of 4096 KB."_s},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(probeMessage(l, SourceProbe{f.status, f.count, f.detail, f.listingBytes}, f.type), f.text)
            << f.text.toStdString();
}

namespace {

const QString kNas = u"http://192.168.1.50/filme/"_s;
const QString kFtp = u"ftp://anna:geheim@192.168.1.9/serien"_s;

// The editor pushed over a plain first page of the program's root, on a library of its own, a fake scanner, folder
// picker and network.
class SourceEditTest : public ::testing::Test
{
public:
    SourceEditTest() { einrichten(); }
    explicit SourceEditTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~SourceEditTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        QCoro::waitFor(queuedFileWorkDone());
        LibraryScanner::install(nullptr);
        FolderPicker::install(nullptr);
        PrivateLibrary::install(nullptr);
    }

    void einrichten()
    {
        PrivateLibrary::install(&library);
        QCoro::waitFor(library.init());
        LibraryScanner::install(&scanner);
        FolderPicker::install(&picker);
        filme = QCoro::waitFor(library.addCategory(u"Filme"_s, PrivateKind::video, false)).id;
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void zweiQuellen()
    {
        QCoro::waitFor(library.addNetworkSource(filme, u"192.168.1.50/filme/"_s, {}, {}));
        QCoro::waitFor(library.addSource(filme, LibrarySource(u"ftp1"_s, SourceType::ftp, kFtp)));
    }
    void oeffnen(const QString &id)
    {
        Navigator::instance().push([id](QWidget *parent) { return new SourceEditScreen(id, parent); });
        h.waitForFrames();
    }
    QWidget *seite() const { return Navigator::instance().top(); }
    // The shown label of that name (pages that went may linger until their deletion).
    QString text(const QString &name)
    {
        for (QLabel *label : h.window()->findChildren<QLabel *>(name))
            if (label->isVisible())
                return label->text();
        return {};
    }
    bool sichtbar(const QString &name)
    {
        for (QWidget *w : h.window()->findChildren<QWidget *>(name))
            if (w->isVisible())
                return true;
        return false;
    }
    QList<LibrarySource> quellen() const { return library.categoryById(filme)->sources; }
    QString erste() const { return quellen().value(0).id(); }
    QDialog *dialog()
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(u"netz-dialog"_s))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    TvTextField *feld(const QString &stop)
    {
        for (TvTextField *f : dialog()->findChildren<TvTextField *>())
            if (f->focusStop()->objectName() == stop)
                return f;
        return nullptr;
    }
    void klick(const QString &name)
    {
        auto *knopf = h.window()->findChild<QAbstractButton *>(name);
        ASSERT_TRUE(knopf) << name.toStdString();
        knopf->click();
        h.waitForFrames();
    }
    void bis(const QString &name, int key, int hoechstens = 12)
    {
        for (int i = 0; i < hoechstens && h.focusLabel() != name; ++i)
            h.press(key);
        ASSERT_EQ(h.focusLabel(), name);
    }
    QString messengerGrund()
    {
        QLabel *bar = h.window()->findChild<QLabel *>(u"Messenger"_s);
        return bar ? bar->styleSheet() : QString();
    }

    ScreenHarness h;
    PrivateLibrary library;
    FakeScanner scanner{h.scheduler()};
    FakeFolderPicker picker;
    FakeNetwork netz{h.scheduler()};
    QString filme;
};

class SourceEditTvTest : public SourceEditTest
{
public:
    SourceEditTvTest() : SourceEditTest(ScreenHarness::kTv) {}
};

} // namespace

// A missing category gives the page nothing but its text, also when the category goes while the page is open.
TEST_F(SourceEditTest, ADeletedCategoryShowsOnlyCategoryNotFound)
{
    oeffnen(u"weg"_s);
    EXPECT_EQ(text("quellen-nicht-gefunden"), "Category not found.");
    EXPECT_FALSE(sichtbar("quellen-leiste"));
    EXPECT_FALSE(sichtbar("quellen-hinzufuegen"));
    Navigator::instance().pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    oeffnen(filme);
    EXPECT_EQ(text("quellen-titel"), "Sources: Filme");
    EXPECT_EQ(text("quellen-keine"), "No source added yet.");
    EXPECT_FALSE(sichtbar("quellen-nicht-gefunden"));
    QCoro::waitFor(library.deleteCategory(filme));
    h.waitForFrames();
    EXPECT_EQ(text("quellen-nicht-gefunden"), "Category not found.");
    EXPECT_FALSE(sichtbar("quellen-hinzufuegen"));
}

// One card per source with symbol, label, type text and the path without its sign-in; a test turns its button into
// a ring, then shows the verdict in the result row and in an 8-second bar, dark red unless it is ok.
TEST_F(SourceEditTest, SourceCardsAndTheirTestsResults)
{
    zweiQuellen();
    scanner.delayMs[kNas] = 500;
    scanner.answers[kFtp] =
        SourceProbe{ProbeStatus::authFailed, 0, u"530 Login incorrect (ftp://anna:geheim@192.168.1.9)"_s};
    oeffnen(filme);
    const QString nas = erste();
    EXPECT_EQ(text("quelle-" + nas + "-titel"), "192.168.1.50/filme");
    EXPECT_EQ(text("quelle-" + nas + "-typ"), "Network (HTTP/WebDAV)");
    EXPECT_EQ(text("quelle-ftp1-typ"), "Network (FTP)");
    EXPECT_EQ(text("quelle-ftp1-pfad").contains("geheim"), false) << text("quelle-ftp1-pfad").toStdString();
    EXPECT_FALSE(sichtbar("quellen-keine"));
    EXPECT_FALSE(sichtbar("quellen-ergebnis"));
    EXPECT_EQ(h.window()->findChild<QToolButton *>("quelle-testen-ftp1")->toolTip(), "Test connection");
    EXPECT_EQ(h.window()->findChild<QToolButton *>("quelle-entfernen-ftp1")->toolTip(), "Remove source");

    // Two tests at once: the FTP one ends first, the slower NAS one sets the result last.
    klick("quelle-testen-" + nas);
    EXPECT_TRUE(sichtbar("quelle-laeuft-" + nas));
    klick("quelle-testen-ftp1");
    EXPECT_FALSE(sichtbar("quelle-laeuft-ftp1")) << "an instant answer";
    EXPECT_TRUE(sichtbar("quelle-laeuft-" + nas));
    EXPECT_EQ(text("quellen-ergebnis-text"),
              "Sign-in refused — username or password is wrong.\n(530 Login incorrect (ftp://***:***@192.168.1.9))")
        << text("quellen-ergebnis-text").toStdString();
    EXPECT_TRUE(Messenger::instance().sichtbarerText().startsWith("Sign-in refused"));
    EXPECT_TRUE(messengerGrund().contains("#b71c1c")) << messengerGrund().toStdString();
    EXPECT_EQ(scanner.probes.size(), 2);

    h.advanceMs(500);
    EXPECT_FALSE(sichtbar("quelle-laeuft-" + nas));
    EXPECT_EQ(text("quellen-ergebnis-text"), "Connection is up — 3 media files found in the folder.");
    EXPECT_EQ(h.window()->findChild<QLabel *>("quellen-ergebnis-symbol")->property("symbol").toInt(), 0xe86c);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Connection is up — 3 media files found in the folder.");
    EXPECT_TRUE(messengerGrund().isEmpty());
    h.hoverSweep();
    h.savePicture("source_edit");
    h.advanceMs(SourceEditScreen::kHinweisMs);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "");
    EXPECT_EQ(quellen().size(), 2) << "a test saves nothing";
}

// The page closed while a test runs: no result, no bar, no change of the library.
TEST_F(SourceEditTest, ClosedWhileATestRunsChangesNothing)
{
    zweiQuellen();
    scanner.delayMs[kNas] = 500;
    oeffnen(filme);
    const int revision = library.revision.value();
    klick("quelle-testen-" + erste());
    Navigator::instance().pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.advanceMs(1000);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "");
    EXPECT_EQ(library.revision.value(), revision);
}

// Remove goes at once without a question, the focus to the card that takes its place; the folder button adds what the
// picker returns under the title "Choose folder".
TEST_F(SourceEditTest, RemoveWithoutAskingAndAddAFolder)
{
    zweiQuellen();
    oeffnen(filme);
    EXPECT_EQ(h.focusLabel(), "quellen-ordner");
    const QString nas = erste();
    bis("quelle-testen-" + nas, Qt::Key_Down);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "quelle-entfernen-" + nas);
    h.press(Qt::Key_Return);
    QCoro::waitFor(queuedFileWorkDone());
    h.waitForFrames();
    EXPECT_FALSE(dialog()) << "no question";
    ASSERT_EQ(quellen().size(), 1);
    EXPECT_EQ(quellen()[0].id(), "ftp1");
    EXPECT_EQ(h.focusLabel(), "quelle-entfernen-ftp1");

    picker.folder = u"/media/usb/Filme"_s;
    klick("quellen-ordner");
    QCoro::waitFor(queuedFileWorkDone());
    h.waitForFrames();
    EXPECT_EQ(picker.titles, QStringList{"Choose folder"});
    ASSERT_EQ(quellen().size(), 2);
    EXPECT_EQ(quellen()[1].type(), SourceType::local);
    EXPECT_EQ(quellen()[1].path(), "/media/usb/Filme");
    EXPECT_EQ(text("quelle-" + quellen()[1].id() + "-typ"), "On this device / network folder");

    picker.folder.reset();
    klick("quellen-ordner");
    EXPECT_EQ(quellen().size(), 2) << "left without a folder";
}

// The dialog: an empty address neither tests nor adds; a test probes a temporary source and saves nothing; adding
// needs no test and stores the normalised address, the trimmed user and the password as typed.
TEST_F(SourceEditTest, NetworkDialogTestsAndAddsWhatWasTyped)
{
    oeffnen(filme);
    klick("quellen-netz");
    ASSERT_TRUE(dialog());
    EXPECT_EQ(h.focusLabel(), "netz-adresse");
    EXPECT_EQ(feld("netz-passwort")->editor()->echoMode(), QLineEdit::Password);
    klick("netz-hinzufuegen");
    EXPECT_TRUE(dialog()) << "nothing to add";
    klick("netz-testen");
    EXPECT_EQ(text("netz-ergebnis-text"), "Enter an address first.");
    EXPECT_TRUE(scanner.probes.isEmpty());

    scanner.answers[kNas] = SourceProbe{ProbeStatus::authFailed, 0, u"HTTP 401"_s};
    feld("netz-adresse")->setText(u"  192.168.1.50/filme/ "_s);
    feld("netz-benutzer")->setText(u" anna "_s);
    feld("netz-passwort")->setText(u" ge heim "_s);
    const int revision = library.revision.value();
    klick("netz-testen");
    ASSERT_EQ(scanner.probes.size(), 1);
    const LibrarySource probe = scanner.probes[0];
    EXPECT_EQ(probe.id(), "probe");
    EXPECT_EQ(probe.type(), SourceType::http);
    EXPECT_EQ(probe.path(), kNas);
    EXPECT_EQ(probe.user(), "anna");
    EXPECT_EQ(probe.pass(), " ge heim ");
    EXPECT_EQ(text("netz-ergebnis-text"), "Sign-in refused — username or password is wrong.\n(HTTP 401)");
    EXPECT_EQ(library.revision.value(), revision) << "a test saves nothing";

    klick("netz-hinzufuegen");
    QCoro::waitFor(queuedFileWorkDone());
    h.waitForFrames();
    EXPECT_FALSE(dialog());
    ASSERT_EQ(quellen().size(), 1);
    EXPECT_EQ(quellen()[0].path(), kNas);
    EXPECT_EQ(quellen()[0].type(), SourceType::http);
    EXPECT_EQ(quellen()[0].user(), "anna");
    EXPECT_EQ(quellen()[0].pass(), " ge heim ");
}

// An SMB address is stored as typed and tested by the real scanner, which answers without contacting anything.
TEST_F(SourceEditTest, AnSmbAddressTestsAsNotSupported)
{
    LibraryScanner::install(nullptr);
    oeffnen(filme);
    klick("quellen-netz");
    feld("netz-adresse")->setText(u"smb://nas/filme"_s);
    klick("netz-testen");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !text("netz-ergebnis-text").isEmpty(); }));
    EXPECT_EQ(text("netz-ergebnis-text"), LEn().libprobeSmb());
    EXPECT_EQ(h.window()->findChild<QLabel *>("netz-ergebnis-symbol")->property("symbol").toInt(), 0xe001);
    klick("netz-hinzufuegen");
    QCoro::waitFor(queuedFileWorkDone());
    ASSERT_EQ(quellen().size(), 1);
    EXPECT_EQ(quellen()[0].type(), SourceType::smb);
    EXPECT_EQ(quellen()[0].path(), "smb://nas/filme");
}

// The remote alone: down from the add card to a source's test button and OK; the dialog filled on the on-screen
// keyboard; the network searched and a device chosen with OK, whose address replaces an earlier result.
TEST_F(SourceEditTvTest, TheRemoteTestsASourceAndAddsAShareFoundOnTheNetwork)
{
    zweiQuellen();
    scanner.answers[kFtp] = SourceProbe{ProbeStatus::unreachable, 0, u"Connection refused"_s};
    oeffnen(filme);
    EXPECT_EQ(h.focusLabel(), "quellen-ordner");
    const QString nas = erste();
    bis("quelle-testen-" + nas, Qt::Key_Down);
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "quelle-testen-ftp1");
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.focusLabel(), "quelle-testen-ftp1") << "the button keeps the focus";
    EXPECT_TRUE(text("quellen-ergebnis-text").startsWith("Not reachable"));
    h.savePicture("source_edit_tv");
    h.advanceMs(SourceEditScreen::kHinweisMs);

    // The dialog, typed on the on-screen keyboard: OK opens it on the field, OK on its OK key takes the text.
    bis("quellen-netz", Qt::Key_Up);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(dialog());
    ASSERT_EQ(h.focusLabel(), "netz-adresse");
    const auto tippen = [this](const QString &text) {
        h.press(Qt::Key_Return);
        ASSERT_EQ(h.focusLabel(), "taste-q");
        for (const QChar c : text)
            h.press(c == u'.'     ? Qt::Key_Period
                    : c == u'/'   ? Qt::Key_Slash
                    : c.isDigit() ? Qt::Key_0 + c.digitValue()
                                  : Qt::Key_A + (c.unicode() - 'a'));
        bis(u"taste-leer"_s, Qt::Key_Up);
        h.press(Qt::Key_Right);
        ASSERT_EQ(h.focusLabel(), "taste-ok");
        h.press(Qt::Key_Return);
        h.waitForFrames();
    };
    tippen(u"nas/x"_s);
    EXPECT_EQ(feld("netz-adresse")->text(), "nas/x");
    bis("netz-testen", Qt::Key_Down);
    h.press(Qt::Key_Return);
    EXPECT_EQ(text("netz-ergebnis-text"), "Connection is up — 3 media files found in the folder.");
    EXPECT_EQ(scanner.probes.last().path(), "http://nas/x");
    h.savePicture("network_dialog_tv");

    // The search: the dialog steps aside for the page, whose first card takes the focus.
    bis("netz-suchen", Qt::Key_Up);
    h.press(Qt::Key_Return);
    ASSERT_FALSE(dialog());
    auto *suche = qobject_cast<NetworkScanScreen *>(seite());
    ASSERT_TRUE(suche);
    ASSERT_TRUE(laufeBis(h, [suche] { return suche->finished(); }));
    EXPECT_EQ(h.focusLabel(), "geraet-192.168.1.77");
    h.savePicture("network_scan_tv");
    bis("geraet-192.168.1.30", Qt::Key_Up);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(feld("netz-adresse")->text(), "https://192.168.1.30:5006/");
    EXPECT_FALSE(sichtbar("netz-ergebnis")) << "the earlier result is cleared";
    EXPECT_EQ(h.focusLabel(), "netz-adresse");

    bis("netz-benutzer", Qt::Key_Down);
    tippen(u"anna"_s);
    bis("netz-abbrechen", Qt::Key_Down);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "netz-hinzufuegen");
    h.press(Qt::Key_Return);
    QCoro::waitFor(queuedFileWorkDone());
    h.waitForFrames();
    EXPECT_FALSE(dialog());
    ASSERT_EQ(quellen().size(), 3);
    EXPECT_EQ(quellen()[2].path(), "https://192.168.1.30:5006/");
    EXPECT_EQ(quellen()[2].user(), "anna");
}

// Until the file browser fills the seam, a folder is chosen in the system's dialog, which only a pointer can use: on
// a television the editor's folder button stays dimmed and out of the remote's way.
TEST(FolderPickerDefault, OffersAFolderOnlyInPointerMode)
{
    {
        ScreenHarness pointer;
        EXPECT_TRUE(FolderPicker::instance().available());
    }
    ScreenHarness tv(ScreenHarness::kTv);
    EXPECT_FALSE(FolderPicker::instance().available());
    EXPECT_EQ(QCoro::waitFor(FolderPicker::instance().pickFolder(tv.window(), u"Choose folder"_s)), std::nullopt);

    PrivateLibrary library;
    PrivateLibrary::install(&library);
    QCoro::waitFor(library.init());
    const QString id = QCoro::waitFor(library.addCategory(u"Bilder"_s, PrivateKind::image, false)).id;
    showAppRoot(tv, [](QWidget *parent) { return new QWidget(parent); });
    Navigator::instance().push([id](QWidget *parent) { return new SourceEditScreen(id, parent); });
    tv.waitForFrames();
    EXPECT_FALSE(tv.window()->findChild<QPushButton *>(u"quellen-ordner"_s)->isEnabled());
    EXPECT_EQ(tv.focusLabel(), "quellen-netz");
    QCoro::waitFor(queuedFileWorkDone());
    PrivateLibrary::install(nullptr);
}
