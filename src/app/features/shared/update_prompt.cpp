/*
 * Asks the user about an available update and carries the answer through to the installation. An
 * optional update runs as a chain of awaited steps: offer, permission check, then either download
 * with a progress dialog or a request to open the permission setting. A mandatory update instead
 * starts the service's own loop, and its dialog only mirrors the service's observable values until
 * that loop is no longer active. The service holds the shared state, so it must outlive both the
 * dialogs and the running coroutines. Each await may outlast the asking widget, which is why the
 * optional path checks it again before using it.
 */
#include "features/shared/update_prompt.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/material_symbol.h"
#include "features/shared/scroll_text.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kAngebotTextHoehe = 260;
constexpr qreal kPflichtTextHoehe = 200;
// The bar counts in whole steps, so a fraction is shown to a tenth of a percent.
constexpr int kFortschrittSchritte = 1000;
constexpr int kKolben = 18;
// The answer the main buttons give; fragen() compares against it, so a button that should count as
// "yes" must carry exactly this text.
const QString kJa = QStringLiteral("ja");

/// Shows the download progress: the fraction while a download runs, indeterminate while there is none.
QProgressBar *fortschrittsBalken(Observable<std::optional<double>> &fortschritt, QWidget *parent)
{
    auto *balken = new QProgressBar(parent);
    balken->setObjectName(QStringLiteral("update-fortschritt-balken"));
    balken->setTextVisible(false);
    // Holds the observable by reference, so that must outlive the bar. The reverse needs no care:
    // the bar is the connection's context, and deleting it ends the connection.
    const auto zeigen = [balken, &fortschritt] {
        const std::optional<double> &wert = fortschritt.value();
        if (!wert) {
            // An empty range (0 to 0) is how QProgressBar shows a busy bar without a value; the
            // range must be set back below before a value can show again.
            balken->setRange(0, 0);
            return;
        }
        balken->setRange(0, kFortschrittSchritte);
        // Clamping comes before scaling: 0.4567 gives step 457, and 1.2 gives 1000 rather than a
        // value outside the range, which QProgressBar would ignore.
        balken->setValue(int(std::lround(std::clamp(*wert, 0.0, 1.0) * kFortschrittSchritte)));
    };
    QObject::connect(&fortschritt, &ObservableSignal::changed, balken, zeigen);
    // The signal reports only later changes; this call shows the value that holds already.
    zeigen();
    return balken;
}

/// A dialog of the update prompts: its title is "update-titel".
AntwortDialog *updateDialog(QWidget *kontext, const QString &name, const QString &titel,
                            AntwortDialog::Closing closing = AntwortDialog::Closing::backOrOutside)
{
    auto *dialog = new AntwortDialog(kontext, name, closing);
    dialog->titel()->setObjectName(QStringLiteral("update-titel"));
    dialog->setTitel(titel);
    return dialog;
}

QLabel *text(const QString &inhalt, const char *name, TextStyle stil, QWidget *parent, const QColor &farbe = {})
{
    return textLabel(inhalt, QString::fromLatin1(name), stil, parent, Qt::AlignLeft | Qt::AlignVCenter, farbe);
}

/// The mandatory-update dialog: it shows the loop's progress, attempt and last error, offers no way out and
/// closes itself once, when the loop ends.
class PflichtDialog final : public AntwortDialog
{
public:
    // Builds all parts once, including those not needed yet; zeigen() then fills them and switches
    // them on or off. The title too is set only there, as it depends on the version on offer.
    PflichtDialog(QWidget *kontext, UpdateService &dienst)
        : AntwortDialog(kontext, QStringLiteral("update-pflicht"), Closing::never), m_dienst(dienst)
    {
        const L texte = L::of(kontext);
        titel()->setObjectName(QStringLiteral("update-titel"));
        setSymbol(MaterialSymbol::systemUpdate);
        QWidget *flaeche = tafel();
        m_changelog = new ScrollText(QString(), kPflichtTextHoehe, flaeche);
        m_changelog->setObjectName(QStringLiteral("update-changelog"));
        inhalt()->addWidget(m_changelog);
        m_text = text(texte.shUpdatePflichtText(), "update-pflicht-text", TextStyle::body, flaeche);
        inhalt()->addWidget(m_text);
        inhalt()->addSpacing(16);

        m_erlaubnis = new QWidget(flaeche);
        auto *erlaubnis = new QVBoxLayout(m_erlaubnis);
        erlaubnis->setContentsMargins(0, 0, 0, 0);
        erlaubnis->setSpacing(10);
        erlaubnis->addWidget(
            text(texte.shInstallPermissionBody(), "update-erlaubnis-text", TextStyle::body, m_erlaubnis));
        auto *oeffnen = new FokusKnopf(
            texte.shOpenSetting(), [this] { startDetached(erlaubnisOeffnen(m_dienst)); }, m_erlaubnis);
        oeffnen->setObjectName(QStringLiteral("update-einstellung"));
        erlaubnis->addWidget(oeffnen, 0, Qt::AlignLeft);
        inhalt()->addWidget(m_erlaubnis);
        m_balken = fortschrittsBalken(m_dienst.progress, flaeche);
        inhalt()->addWidget(m_balken);
        inhalt()->addSpacing(12);

        m_anlauf = text(QString(), "update-anlauf", TextStyle::body, flaeche);
        inhalt()->addWidget(m_anlauf);
        // The error and the note below it share one container, so a single call hides both along
        // with their top margin.
        m_fehlerTeil = new QWidget(flaeche);
        auto *fehlerSpalte = new QVBoxLayout(m_fehlerTeil);
        fehlerSpalte->setContentsMargins(0, 10, 0, 0);
        fehlerSpalte->setSpacing(6);
        m_fehler = text(QString(), "update-fehler", TextStyle::caption, m_fehlerTeil, AppAccent::errorColor());
        fehlerSpalte->addWidget(m_fehler);
        fehlerSpalte->addWidget(text(texte.shUpdatePflichtErneut(), "update-erneut", TextStyle::body, m_fehlerTeil));
        inhalt()->addWidget(m_fehlerTeil);

        // The four observables hold different value types; the casts to their common base let one
        // list and one loop connect them all.
        for (ObservableSignal *wert : {static_cast<ObservableSignal *>(&m_dienst.available),
                                       static_cast<ObservableSignal *>(&m_dienst.pflichtAnlauf),
                                       static_cast<ObservableSignal *>(&m_dienst.pflichtFehler),
                                       static_cast<ObservableSignal *>(&m_dienst.erlaubnisFehlt)})
            connect(wert, &ObservableSignal::changed, this, [this] { zeigen(); });
        // The end of the loop has its own handler, as it closes the dialog instead of redrawing
        // it.
        connect(&m_dienst.pflichtAktiv, &ObservableSignal::changed, this, [this] { pruefeEnde(); });
        zeigen();
    }

    /// A loop that is not running (any more) leaves nothing to wait for.
    void pruefeEnde()
    {
        if (m_geschlossen || m_dienst.pflichtAktiv.value())
            return;
        // Set before closing, so that a further call, from the signal or from
        // zeigePflichtUpdate(), returns early and the dialog is closed only once.
        m_geschlossen = true;
        closeNow();
    }

private:
    // Static and given just the service: the coroutine keeps no pointer to the dialog, which may
    // close while the setting is still being opened.
    static QCoro::Task<> erlaubnisOeffnen(UpdateService &dienst) { co_await dienst.openInstallPermission(); }

    // Reads all values anew whichever of them changed, so the order in which the service sets them
    // does not matter for the final picture.
    void zeigen()
    {
        const L texte = L::of(this);
        const std::optional<UpdateInfo> &eintrag = m_dienst.available.value();
        setTitel(texte.shUpdatePflichtTitel(eintrag ? eintrag->version : QString()));
        const bool mitChangelog = eintrag && !eintrag->changelog.isEmpty();
        if (mitChangelog)
            m_changelog->setText(eintrag->changelog);
        // The changelog and the general text exclude each other: without an entry, or with an
        // empty changelog, the general text takes the place.
        m_changelog->setHidden(!mitChangelog);
        m_text->setHidden(mitChangelog);

        const bool erlaubnisFehlt = m_dienst.erlaubnisFehlt.value();
        m_erlaubnis->setHidden(!erlaubnisFehlt);
        // While the permission is missing, the explanation with its button stands in for the bar.
        m_balken->setHidden(erlaubnisFehlt);

        const int anlauf = m_dienst.pflichtAnlauf.value();
        // The attempt number appears only from the second attempt on: 0 and 1 give the plain
        // loading text, 3 gives the text with 3 in it.
        m_anlauf->setText(anlauf < 2 ? texte.shUpdatePflichtLaedt() : texte.shUpdatePflichtAnlauf(anlauf));

        const std::optional<QString> &fehler = m_dienst.pflichtFehler.value();
        m_fehler->setText(fehler.value_or(QString()));
        // Visibility follows whether an error is present, not its wording: an empty error text
        // still shows the block.
        m_fehlerTeil->setHidden(!fehler);
    }

    UpdateService &m_dienst;
    ScrollText *m_changelog;
    QLabel *m_text;
    QWidget *m_erlaubnis;
    QProgressBar *m_balken;
    QLabel *m_anlauf;
    QWidget *m_fehlerTeil;
    QLabel *m_fehler;
    bool m_geschlossen = false;
};

// Only builds the offer; fragen() opens it. The row about the test version comes first when
// `testfassung` is set, then the changelog or, if that is empty, a general sentence.
AntwortDialog *angebot(QWidget *kontext, const L &texte, const UpdateInfo &eintrag, bool testfassung)
{
    AntwortDialog *dialog =
        updateDialog(kontext, QStringLiteral("update-angebot"), texte.liveUpdateToVersion(eintrag.version));
    QWidget *flaeche = dialog->tafel();
    if (testfassung) {
        auto *zeile = new QHBoxLayout;
        zeile->setSpacing(6);
        auto *kolben = new TextLabel(flaeche);
        kolben->setObjectName(QStringLiteral("update-testfassung"));
        const QColor primaer = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
        kolben->setPixmap(materialPixmap(MaterialSymbol::science, kKolben, primaer, dialog->devicePixelRatioF()));
        zeile->addWidget(kolben);
        zeile->addWidget(text(texte.shBetaNotReleased(), "update-testfassung-text", TextStyle::body, flaeche), 1);
        dialog->inhalt()->addLayout(zeile);
        dialog->inhalt()->addSpacing(10);
    }
    if (!eintrag.changelog.isEmpty()) {
        auto *changelog = new ScrollText(eintrag.changelog, kAngebotTextHoehe, flaeche);
        changelog->setObjectName(QStringLiteral("update-changelog"));
        dialog->inhalt()->addWidget(changelog);
    } else {
        dialog->inhalt()->addWidget(text(texte.liveUpdateAvailable(), "update-text", TextStyle::body, flaeche));
    }
    dialog->addTextButton(texte.liveLater(), QStringLiteral("update-spaeter"));
    dialog->addMainButton(texte.liveInstallNow(), QStringLiteral("update-installieren"), kJa);
    return dialog;
}

/// Opens `dialog` and awaits whether its main button answered; an asking screen that goes away takes the answer
/// "no" with it.
QCoro::Task<bool> fragen(AntwortDialog *dialog, QWidget *kontext)
{
    dialog->closeWith(kontext);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    // An empty optional never equals a text, so a dialog closed without an answer counts as "no",
    // like any answer other than kJa.
    co_return antwort == kJa;
}

} // namespace

QCoro::Task<bool> promptUpdateInstall(QWidget *context, UpdateInfo entry)
{
    return promptUpdateInstall(context, std::move(entry), UpdateService::instance());
}

// Answers true for an optional update only if downloadAndInstall() reports no error. Declining, a
// missing permission, an error, or an asking widget that disappears before the download starts all
// give false. `entry` is taken by value so that it lives in the coroutine across the awaits, while
// `service` is only referenced and must last until the end.
QCoro::Task<bool> promptUpdateInstall(QWidget *context, UpdateInfo entry, UpdateService &service)
{
    if (entry.mandatory) {
        const bool gezeigt = co_await zeigePflichtUpdate(context, service);
        co_return gezeigt;
    }
    // `context` is a plain pointer and may dangle after any await; this guarded copy becomes null
    // when the widget is destroyed and is tested before `context` is used again.
    const QPointer<QWidget> kontext(context);
    const L texte = L::of(context);

    const bool ja = co_await fragen(angebot(context, texte, entry, service.testfassung), context);
    if (!ja || !kontext)
        co_return false;
    const bool darf = co_await service.canInstall();
    if (!kontext)
        co_return false;

    // A guarded pointer, because the dialog can be closed and gone before the download returns;
    // closeNow() below is called only if it still exists.
    if (darf) {
        // Not bound to the asking screen: the download goes on without it, and this handle closes it.
        const QPointer<AntwortDialog> fortschritt = updateDialog(
            context, QStringLiteral("update-fortschritt"), texte.liveUpdateDownloading(), AntwortDialog::Closing::back);
        fortschritt->inhalt()->addWidget(fortschrittsBalken(service.progress, fortschritt->tafel()));
        fortschritt->open();
        const std::optional<QString> fehler = co_await service.downloadAndInstall(entry);
        if (fortschritt)
            fortschritt->closeNow();
        // No value in `fehler` means success. With the asking widget gone there is no place for an
        // error dialog, but the result stays right: no error gives true, an error gives false.
        if (!kontext || !fehler)
            co_return !fehler;
        AntwortDialog *meldung =
            updateDialog(context, QStringLiteral("update-fehler-dialog"), texte.shUpdateNotInstalled());
        meldung->inhalt()->addWidget(text(*fehler, "update-fehler-text", TextStyle::body, meldung->tafel()));
        meldung->addMainButton(texte.shUnderstood(), QStringLiteral("update-verstanden"), kJa);
        // Awaited only so that the caller continues after the message is closed; the answer itself
        // changes nothing.
        co_await fragen(meldung, context);
        co_return false;
    }

    AntwortDialog *erlaubnis =
        updateDialog(context, QStringLiteral("update-erlaubnis"), texte.shInstallPermissionTitle());
    erlaubnis->inhalt()->addWidget(
        text(texte.shInstallPermissionBody(), "update-erlaubnis-text", TextStyle::body, erlaubnis->tafel()));
    erlaubnis->addTextButton(texte.liveLater(), QStringLiteral("update-spaeter"));
    erlaubnis->addMainButton(texte.shOpenSetting(), QStringLiteral("update-einstellung"), kJa);
    const bool oeffnen = co_await fragen(erlaubnis, context);
    if (oeffnen)
        co_await service.openInstallPermission();
    // False even after the setting was opened: nothing has been installed, and this call does not
    // try again.
    co_return false;
}

QCoro::Task<bool> zeigePflichtUpdate(QWidget *context)
{
    return zeigePflichtUpdate(context, UpdateService::instance());
}

// Runs the mandatory update behind a dialog the user cannot dismiss. pflichtLauf() must have set
// `pflichtAktiv` by the time pruefeEnde() is called below, or the dialog closes at once.
QCoro::Task<bool> zeigePflichtUpdate(QWidget *context, UpdateService &service)
{
    startDetached(service.pflichtLauf());
    auto *dialog = new PflichtDialog(context, service);
    // Taken before the dialog opens, since pruefeEnde() may close it straight away; from then on
    // only the future is awaited and the dialog pointer is not touched.
    const QFuture<std::optional<QString>> zu = dialog->antwort();
    dialog->open();
    // Catches a loop that ended before the dialog was connected to it: no further change would be
    // signalled, and the wait below would not end.
    dialog->pruefeEnde();
    co_await zu;
    // Says that the dialog was shown and has closed, not that the update was installed.
    co_return true;
}

} // namespace tolvek
