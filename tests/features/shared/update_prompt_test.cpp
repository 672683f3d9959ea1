/*
 * The tests follow an update from the question to its result, with a fake service in place of the
 * real one. promptUpdateInstall() runs as a detached coroutine: it shows an offer, then a
 * permission, progress or error dialog, and its answer ends up in ergebnis; a mandatory entry
 * skips the offer. Clicks and finished downloads need laufen() before the next check, because
 * answers and the deletion of closed dialogs arrive through the event loop. The tests also set the
 * service's values, such as progress, pflichtAktiv and pflichtFehler, and the open dialog follows
 * them.
 */
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/scroll_text.h"
#include "features/shared/update_prompt.h"
#include "l10n/app_localizations.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using namespace tolvek::test;

namespace {

/// The update service with its platform steps replaced: the test decides what installing is allowed, when a
/// download ends and how.
class FakeUpdateService final : public UpdateService
{
public:
    FakeUpdateService() : UpdateService(UpdateUmgebung{QStringLiteral("https://127.0.0.1:9")}) {}

    QCoro::Task<bool> canInstall() override { co_return darf; }
    QCoro::Task<bool> openInstallPermission() override
    {
        ++erlaubnisGeoeffnet;
        co_return false;
    }
    // Each call gets a new promise, as a finished one cannot be used again; the coroutine then
    // stays suspended at the co_await until downloadEnde() finishes it. None means the installer
    // started, a text is the error to show.
    QCoro::Task<std::optional<QString>> downloadAndInstall(UpdateInfo info) override
    {
        downloads.append(info.versionCode);
        m_download = std::make_shared<QPromise<std::optional<QString>>>();
        m_download->start();
        const QFuture<std::optional<QString>> ende = m_download->future();
        const std::optional<QString> fehler = co_await ende;
        co_return fehler;
    }
    // Returns at once instead of looping: pflichtAktiv stands for the running loop, and a test
    // ends it by setting it to false. With loopStartet false the loop looks as if it never ran.
    QCoro::Task<> pflichtLauf() override
    {
        ++pflichtLaeufe;
        pflichtAktiv.set(loopStartet);
        co_return;
    }

    // A download has to be waiting, or there is no promise yet. The result goes in before
    // finish(), since a finished promise takes no more results.
    void downloadEnde(std::optional<QString> fehler)
    {
        m_download->addResult(std::move(fehler));
        m_download->finish();
    }

    bool darf = true;
    bool loopStartet = true;
    int erlaubnisGeoeffnet = 0;
    int pflichtLaeufe = 0;
    QList<qint64> downloads;

private:
    std::shared_ptr<QPromise<std::optional<QString>>> m_download;
};

UpdateInfo eintrag(const QString &changelog = {}, bool pflicht = false)
{
    UpdateInfo info;
    info.version = QStringLiteral("2.4.0");
    info.versionCode = 240;
    info.changelog = changelog;
    info.mandatory = pflicht;
    return info;
}

class UpdatePromptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        kontext = new QWidget(h.window());
        h.show(kontext);
    }

    void frage(const UpdateInfo &info) { startDetached(merke(promptUpdateInstall(kontext, info, dienst))); }

    /// Lets awaited answers arrive and closed dialogs go.
    void laufen()
    {
        // One round may not be enough, since one step sets off the next: an answer resumes a
        // coroutine, which closes one dialog and opens another. DeferredDelete is sent by hand
        // because processEvents() leaves those events alone when called outside a running event
        // loop.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            h.waitForFrames();
        }
    }

    QDialog *offen(const char *name)
    {
        // A closed dialog can still be a child of the window until its deferred deletion, so only
        // visible ones count.
        for (QDialog *dialog : h.window()->findChildren<QDialog *>(QString::fromLatin1(name)))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    QStringList offeneDialoge()
    {
        QStringList namen;
        for (QDialog *dialog : h.window()->findChildren<QDialog *>())
            if (dialog->isVisible())
                namen << dialog->objectName();
        return namen;
    }

    void klicke(const char *dialog, const char *knopf)
    {
        QDialog *d = offen(dialog);
        ASSERT_NE(d, nullptr) << dialog;
        auto *k = d->findChild<QPushButton *>(QString::fromLatin1(knopf));
        ASSERT_NE(k, nullptr) << knopf;
        k->click();
        laufen();
    }

    static QString text(QDialog *dialog, const char *name)
    {
        const auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label and a hidden one both give an empty text. isVisibleTo() asks relative to
        // the dialog, so the answer does not depend on the dialog itself being shown.
        return label && label->isVisibleTo(dialog) ? label->text() : QString();
    }

    ScreenHarness h;
    FakeUpdateService dienst;
    // The widget that asks; a QPointer because one test deletes it during the download.
    QPointer<QWidget> kontext;
    // Empty until the prompt has answered, so a test can tell no answer yet from a no.
    std::optional<bool> ergebnis;

private:
    // Takes the task by value: the coroutine frame then owns it for as long as it waits.
    QCoro::Task<> merke(QCoro::Task<bool> frage)
    {
        const bool antwort = co_await std::move(frage);
        ergebnis = antwort;
    }
};

TEST_F(UpdatePromptTest, OfferShowsTheFlaskOnlyForATestVersionAndTheChangelogOrThePlainText)
{
    struct Fall
    {
        bool testfassung;
        QString changelog;
        bool kolben;
        QString text;
    };
    // The changelog and the plain sentence exclude each other: the first case has no changelog and
    // shows the sentence, the second shows the changelog and leaves the sentence empty.
    const QList<Fall> faelle = {
        {false, {}, false, QStringLiteral("A new version of Tolvek is available.")},
        {true, QStringLiteral("• Neu: Sportkalender\n• Schneller"), true, {}},
    };
    for (const Fall &fall : faelle) {
        dienst.testfassung = fall.testfassung;
        frage(eintrag(fall.changelog));
        laufen();
        QDialog *angebot = offen("update-angebot");
        ASSERT_NE(angebot, nullptr);
        EXPECT_EQ(text(angebot, "update-titel"), "Update to version 2.4.0");
        EXPECT_EQ(angebot->findChild<QLabel *>("update-testfassung") != nullptr, fall.kolben);
        EXPECT_EQ(text(angebot, "update-testfassung-text"), fall.kolben ? "Test version — not released yet" : "");
        EXPECT_EQ(text(angebot, "update-text"), fall.text);
        const auto *changelog = angebot->findChild<ScrollText *>("update-changelog");
        EXPECT_EQ(changelog ? changelog->text() : QString(), fall.changelog);
        EXPECT_EQ(h.focusLabel(), "update-installieren") << "the main button takes the focus";
        klicke("update-angebot", "update-spaeter");
        EXPECT_EQ(ergebnis, false);
    }
}

TEST_F(UpdatePromptTest, EveryWayOfLeavingTheOfferMeansNo)
{
    const QList<std::pair<const char *, std::function<void(QDialog *)>>> wege = {
        {"later", [](QDialog *d) { d->findChild<QPushButton *>("update-spaeter")->click(); }},
        {"outside click", [](QDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3)); }},
        {"back key", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Back); }},
        {"escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    for (const auto &[was, weg] : wege) {
        // The four ways share the answer false, so the old one has to go or it would hide a way
        // that never answers.
        ergebnis.reset();
        frage(eintrag(QStringLiteral("Neu")));
        laufen();
        QDialog *angebot = offen("update-angebot");
        ASSERT_NE(angebot, nullptr) << was;
        weg(angebot);
        laufen();
        EXPECT_EQ(ergebnis, false) << was;
        EXPECT_TRUE(offeneDialoge().isEmpty()) << was;
    }
    EXPECT_TRUE(dienst.downloads.isEmpty());
}

TEST_F(UpdatePromptTest, InstallingShowsTheProgressUntilTheInstallerStarts)
{
    frage(eintrag());
    laufen();
    klicke("update-angebot", "update-installieren");
    QDialog *fortschritt = offen("update-fortschritt");
    ASSERT_NE(fortschritt, nullptr);
    EXPECT_EQ(text(fortschritt, "update-titel"), "Downloading update …");
    EXPECT_TRUE(fortschritt->findChildren<QPushButton *>().isEmpty());
    auto *balken = fortschritt->findChild<QProgressBar *>();
    // A QProgressBar with minimum and maximum both 0 shows a moving busy bar. A known share
    // switches the maximum to 1000, so 0.25 gives 250, and an empty progress goes back to the busy
    // bar.
    EXPECT_EQ(balken->maximum(), 0) << "indeterminate before the download reports";

    dienst.progress.set(0.0);
    EXPECT_EQ(std::pair(balken->maximum(), balken->value()), std::pair(1000, 0)) << "no total size yet";
    dienst.progress.set(0.25);
    EXPECT_EQ(balken->value(), 250);
    dienst.progress.set(std::nullopt);
    EXPECT_EQ(balken->maximum(), 0) << "indeterminate while the checksum is verified";

    QTest::mouseClick(fortschritt, Qt::LeftButton, {}, QPoint(3, 3));
    laufen();
    EXPECT_NE(offen("update-fortschritt"), nullptr) << "a click beside it does not close it";

    dienst.downloadEnde(std::nullopt);
    laufen();
    EXPECT_EQ(ergebnis, true);
    EXPECT_EQ(dienst.downloads, QList<qint64>{240});
    EXPECT_TRUE(offeneDialoge().isEmpty());
}

TEST_F(UpdatePromptTest, AFailedDownloadShowsTheServiceTextAndAnswersFalse)
{
    frage(eintrag());
    laufen();
    klicke("update-angebot", "update-installieren");
    dienst.downloadEnde(QStringLiteral("Pruefsumme passt nicht — Datei verworfen."));
    laufen();
    EXPECT_EQ(offeneDialoge(), QStringList{"update-fehler-dialog"}) << "the progress dialog has gone";
    QDialog *fehler = offen("update-fehler-dialog");
    EXPECT_EQ(text(fehler, "update-titel"), "Update not installed");
    EXPECT_EQ(text(fehler, "update-fehler-text"), "Pruefsumme passt nicht — Datei verworfen.");
    EXPECT_FALSE(ergebnis.has_value()) << "answered once the message is read";
    klicke("update-fehler-dialog", "update-verstanden");
    EXPECT_EQ(ergebnis, false);
}

TEST_F(UpdatePromptTest, AnAskerGoneDuringTheDownloadStillClosesTheProgressAndShowsNothingMore)
{
    for (const std::optional<QString> &fehler :
         {std::optional<QString>(), std::optional<QString>("Download fehlgeschlagen.")}) {
        ergebnis.reset();
        // A fresh asker for each round, because the round deletes it; the first one replaces the
        // widget from SetUp().
        kontext = new QWidget(h.window());
        frage(eintrag());
        laufen();
        klicke("update-angebot", "update-installieren");
        // Something else is on top by now, so "the top dialog" would be the wrong one to close.
        QDialog oben(h.window());
        // The dialog lives on the stack and is destroyed at the end of the round, before the
        // window that is its parent, so it is not deleted twice.
        oben.setObjectName(QStringLiteral("anderer-dialog"));
        oben.open();
        delete kontext;
        dienst.downloadEnde(fehler);
        laufen();
        EXPECT_EQ(offeneDialoge(), QStringList{"anderer-dialog"});
        // !fehler is true for an empty optional: no error gives the answer true, an error gives
        // false, even though no error dialog is shown.
        EXPECT_EQ(ergebnis, !fehler) << "true only when the installer started";
    }
}

TEST_F(UpdatePromptTest, WithoutInstallPermissionThePermissionDialogAsksAndAnswersFalse)
{
    dienst.darf = false;
    struct Fall
    {
        const char *knopf;
        int geoeffnet;
    };
    // The answer is false both times; what differs is whether the service was asked to open the
    // setting, 0 or 1 times. The counter and the answer are reset so that neither carries over
    // from the round before.
    for (const Fall fall : {Fall{"update-spaeter", 0}, Fall{"update-einstellung", 1}}) {
        ergebnis.reset();
        dienst.erlaubnisGeoeffnet = 0;
        frage(eintrag());
        laufen();
        klicke("update-angebot", "update-installieren");
        QDialog *erlaubnis = offen("update-erlaubnis");
        ASSERT_NE(erlaubnis, nullptr);
        EXPECT_EQ(text(erlaubnis, "update-titel"), "Permission missing");
        klicke("update-erlaubnis", fall.knopf);
        EXPECT_EQ(ergebnis, false) << fall.knopf;
        EXPECT_EQ(dienst.erlaubnisGeoeffnet, fall.geoeffnet) << fall.knopf;
    }
    EXPECT_TRUE(dienst.downloads.isEmpty());
}

TEST_F(UpdatePromptTest, AMandatoryEntryGoesStraightToTheMandatoryDialogWhichClosesWhenTheLoopEnds)
{
    // The entry is set on the service too, because zeigePflichtUpdate() is given only a parent and
    // the service and no entry of its own.
    dienst.available.set(eintrag({}, true));
    frage(eintrag({}, true));
    laufen();
    EXPECT_EQ(offeneDialoge(), QStringList{"update-pflicht"}) << "no offer";
    EXPECT_EQ(dienst.pflichtLaeufe, 1);
    QDialog *pflicht = offen("update-pflicht");
    EXPECT_EQ(text(pflicht, "update-titel"), "Mandatory update to 2.4.0");
    EXPECT_EQ(text(pflicht, "update-pflicht-text"),
              "This update is mandatory and is being installed now. Please leave the device switched on.");

    QTest::keyClick(pflicht, Qt::Key_Back);
    QTest::keyClick(pflicht, Qt::Key_Escape);
    QTest::mouseClick(pflicht, Qt::LeftButton, {}, QPoint(3, 3));
    // Closing the dialog directly must be refused as well as the keys and the click. Comparing
    // with the old pointer below checks that the same dialog is still there, not merely one of
    // that name.
    pflicht->close();
    laufen();
    EXPECT_EQ(offen("update-pflicht"), pflicht) << "the user cannot close it";
    EXPECT_FALSE(ergebnis.has_value());

    dienst.pflichtAktiv.set(false);
    laufen();
    EXPECT_TRUE(offeneDialoge().isEmpty());
    EXPECT_EQ(ergebnis, true);
}

TEST_F(UpdatePromptTest, AMandatoryLoopThatDoesNotRunLeavesNoDialogTheUserCannotClose)
{
    // pflichtAktiv is already false when the run returns, so no later end of the loop would close
    // the dialog; it must not wait for one.
    dienst.loopStartet = false;
    frage(eintrag({}, true));
    laufen();
    EXPECT_EQ(dienst.pflichtLaeufe, 1);
    EXPECT_TRUE(offeneDialoge().isEmpty());
    EXPECT_EQ(ergebnis, true);
}

TEST_F(UpdatePromptTest, MandatoryDialogFollowsAttemptErrorAndPermission)
{
    dienst.available.set(eintrag(QStringLiteral("Wichtige Korrektur"), true));
    // The lambda takes its arguments as parameters and captures nothing: the lambda object is gone
    // after this statement, while the coroutine goes on and keeps its parameters in its own frame.
    // dienst is held by reference and must outlive the dialog.
    startDetached(
        [](QWidget *k, UpdateService &d) -> QCoro::Task<> { co_await zeigePflichtUpdate(k, d); }(kontext, dienst));
    laufen();
    QDialog *pflicht = offen("update-pflicht");
    ASSERT_NE(pflicht, nullptr);
    EXPECT_EQ(pflicht->findChild<ScrollText *>("update-changelog")->text(), "Wichtige Korrektur");
    EXPECT_EQ(text(pflicht, "update-pflicht-text"), "");

    struct Fall
    {
        int anlauf;
        QString zeile;
    };
    // The first attempt is not numbered: 0 and 1 read "Loading …", the number appears from 2 on.
    // There is no laufen() here, so the dialog must take over a new value at once.
    for (const Fall &fall : {Fall{0, "Loading …"}, Fall{1, "Loading …"}, Fall{2, "Attempt 2"}, Fall{7, "Attempt 7"}}) {
        dienst.pflichtAnlauf.set(fall.anlauf);
        EXPECT_EQ(text(pflicht, "update-anlauf"), fall.zeile) << fall.anlauf;
    }

    auto *balken = pflicht->findChild<QProgressBar *>();
    EXPECT_EQ(text(pflicht, "update-fehler"), "");
    dienst.pflichtFehler.set(QStringLiteral("Download fehlgeschlagen."));
    EXPECT_EQ(text(pflicht, "update-fehler"), "Download fehlgeschlagen.");
    EXPECT_EQ(text(pflicht, "update-erneut"), "The next attempt starts on its own.");

    // While the permission is missing the bar gives way to a text and a button, and it returns
    // when the value is cleared.
    dienst.erlaubnisFehlt.set(true);
    EXPECT_FALSE(balken->isVisibleTo(pflicht));
    EXPECT_FALSE(text(pflicht, "update-erlaubnis-text").isEmpty());
    pflicht->findChild<QPushButton *>("update-einstellung")->click();
    laufen();
    EXPECT_EQ(dienst.erlaubnisGeoeffnet, 1);
    EXPECT_EQ(offen("update-pflicht"), pflicht) << "the setting leaves the dialog open";
    dienst.erlaubnisFehlt.set(false);
    EXPECT_TRUE(balken->isVisibleTo(pflicht));

    dienst.pflichtAktiv.set(false);
    laufen();
    EXPECT_EQ(offen("update-pflicht"), nullptr);
}

// The offer and the mandatory dialog as a television and a desktop show them, for a look by eye.
class UpdatePictures : public ::testing::TestWithParam<bool>
{};

TEST_P(UpdatePictures, OfferAndMandatoryUpdate)
{
    const std::unique_ptr<ScreenHarness> h =
        GetParam() ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
    const QString fall = GetParam() ? QStringLiteral("_tv") : QStringLiteral("_720p");
    setLocalizationScope(h->window(), QStringLiteral("en"));
    h->useAppTheme();
    auto *seite = new QWidget;
    seite->setAutoFillBackground(true);
    h->show(seite);
    FakeUpdateService dienst;
    dienst.testfassung = true;
    startDetached([](QWidget *k, UpdateService &d) -> QCoro::Task<> {
        co_await promptUpdateInstall(k,
                                     eintrag(QStringLiteral("• New: sport calendar\n• Faster channel lists\n"
                                                            "• Fixes for recordings")),
                                     d);
    }(seite, dienst));
    h->waitForFrames();
    if (!h->isTv())
        h->hoverSweep();
    EXPECT_EQ(h->savePicture(QStringLiteral("update_angebot") + fall).isNull(), false);
    // The offer has to be closed before the mandatory dialog opens, or it could show up in the
    // second picture.
    h->press(Qt::Key_Back);

    // The values are set before the dialog exists, so it has to read them when it opens and not
    // wait for a change.
    dienst.available.set(eintrag(QStringLiteral("• Security fix for the sync\n• Recordings keep their names"), true));
    dienst.pflichtAnlauf.set(2);
    dienst.pflichtFehler.set(QStringLiteral("Download failed: the server did not answer."));
    startDetached(
        [](QWidget *k, UpdateService &d) -> QCoro::Task<> { co_await zeigePflichtUpdate(k, d); }(seite, dienst));
    h->waitForFrames();
    if (!h->isTv())
        h->hoverSweep();
    EXPECT_EQ(h->savePicture(QStringLiteral("update_pflicht") + fall).isNull(), false);
    // The mandatory dialog cannot be dismissed by a key, so the end of the loop closes it. The
    // frames let it go while dienst, which it follows, still exists.
    dienst.pflichtAktiv.set(false);
    h->waitForFrames();
}

INSTANTIATE_TEST_SUITE_P(TvAndPointer, UpdatePictures, ::testing::Bool(), tvOrPointer);

// On a television with a border, everything the mandatory dialog says fits its panel, down to its last line.
TEST(UpdatePromptTv, TheMandatoryDialogsLastLineLiesInsideItsPanel)
{
    ScreenHarness h(ScreenHarness::kTv);
    setLocalizationScope(h.window(), QStringLiteral("en"));
    auto *seite = new QWidget;
    auto *rahmen = new BildRahmen(seite);
    h.show(rahmen);
    rahmen->setRand({5, 5}, true);
    FakeUpdateService dienst;
    QStringList zeilen;
    // Thirty lines of changelog together with an attempt, an error and the missing permission fill
    // the dialog, so that something has to give way if the room is short.
    for (int i = 1; i <= 30; ++i)
        zeilen << QStringLiteral("• Korrektur %1").arg(i);
    dienst.available.set(eintrag(zeilen.join(QLatin1Char('\n')), true));
    dienst.pflichtAnlauf.set(3);
    dienst.pflichtFehler.set(QStringLiteral("Download fehlgeschlagen: der Server antwortet nicht."));
    dienst.erlaubnisFehlt.set(true);
    startDetached(
        [](QWidget *k, UpdateService &d) -> QCoro::Task<> { co_await zeigePflichtUpdate(k, d); }(seite, dienst));
    h.waitForFrames();
    QDialog *pflicht = nullptr;
    for (QDialog *d : h.window()->findChildren<QDialog *>(QStringLiteral("update-pflicht")))
        pflicht = d->isVisible() ? d : pflicht;
    ASSERT_NE(pflicht, nullptr);
    // The widgets have different parents, so their rectangles are compared in global coordinates.
    const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    const QRect tafel = global(pflicht->findChild<QFrame *>(QStringLiteral("tafel")));
    // The panel must stay inside the area that the border leaves free, not merely inside the
    // window.
    EXPECT_TRUE(
        QRect(rahmen->mapToGlobal(rahmen->innenFlaeche().topLeft()), rahmen->innenFlaeche().size()).contains(tafel));
    const QScrollArea *flaeche = pflicht->findChild<QScrollArea *>(QStringLiteral("tafel-flaeche"));
    for (const char *name :
         {"update-titel", "update-erlaubnis-text", "update-anlauf", "update-fehler", "update-erneut"}) {
        const QRect zeile = global(pflicht->findChild<QLabel *>(QString::fromLatin1(name)));
        EXPECT_TRUE(tafel.contains(zeile)) << name;
        // A label in the scroll area may lie within the panel's rectangle and still be scrolled
        // out or cut off, so it is checked against the viewport as well.
        if (flaeche->isAncestorOf(pflicht->findChild<QLabel *>(QString::fromLatin1(name)))) {
            EXPECT_TRUE(global(flaeche->viewport()).contains(zeile)) << name << ": shown, not scrolled away";
        }
    }
    dienst.pflichtAktiv.set(false);
    h.waitForFrames();
}

} // namespace
