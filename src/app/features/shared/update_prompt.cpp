#include "features/shared/update_prompt.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "features/shared/fenster_dialog.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/scroll_text.h"
#include "l10n/app_localizations.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QFuture>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kAngebotTextHoehe = 260;
constexpr qreal kPflichtTextHoehe = 200;
constexpr int kFortschrittSchritte = 1000;

AppAccent aktuellerAkzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

/// Shows the download progress: the fraction while a download runs, indeterminate while there is none.
QProgressBar *fortschrittsBalken(Observable<std::optional<double>> &fortschritt, QWidget *parent)
{
    auto *balken = new QProgressBar(parent);
    balken->setObjectName(QStringLiteral("update-fortschritt-balken"));
    balken->setTextVisible(false);
    const auto zeigen = [balken, &fortschritt] {
        const std::optional<double> &wert = fortschritt.value();
        if (!wert) {
            balken->setRange(0, 0);
            return;
        }
        balken->setRange(0, kFortschrittSchritte);
        balken->setValue(int(std::lround(std::clamp(*wert, 0.0, 1.0) * kFortschrittSchritte)));
    };
    QObject::connect(&fortschritt, &ObservableSignal::changed, balken, zeigen);
    zeigen();
    return balken;
}

/// An alert over the whole window: a panel with title, content and buttons on the dimmed window. Its
/// answer (true = the main button) is awaited, never run in a nested event loop.
class UpdateDialog : public FensterDialog
{
public:
    enum class Schliessen {
        draussenUndTaste, ///< a click beside the panel or Back/Escape answers no
        taste,            ///< only Back/Escape closes it
        nie,              ///< only the code that opened it closes it
    };

    UpdateDialog(QWidget *kontext, Schliessen art, const QString &name)
        : FensterDialog(kontext, name), m_art(art), m_tafel(new QFrame(this)),
          m_titel(dialogText({}, QStringLiteral("update-titel"), 22, m_tafel)), m_inhalt(new QVBoxLayout),
          m_knoepfe(new QHBoxLayout)
    {
        m_tafel->setObjectName(QStringLiteral("update-tafel"));
        QVBoxLayout *spalte = dialogTafel(this, m_tafel);
        spalte->addWidget(m_titel);
        m_inhalt->setSpacing(0);
        spalte->addLayout(m_inhalt);
        m_knoepfe->addStretch();
        spalte->addLayout(m_knoepfe);

        m_promise.start();
    }

    ~UpdateDialog() override { antworte(false); }

    QFuture<bool> antwort() { return m_promise.future(); }
    QVBoxLayout *inhalt() { return m_inhalt; }
    QFrame *tafel() { return m_tafel; }
    void setTitel(const QString &text) { m_titel->setText(text); }

    void textKnopf(const QString &text, const QString &name)
    {
        auto *knopf = new QPushButton(text, m_tafel);
        knopf->setObjectName(name);
        knopf->setFlat(true);
        connect(knopf, &QPushButton::clicked, this, &QDialog::reject);
        m_knoepfe->addWidget(knopf);
    }

    void hauptKnopf(const QString &text, const QString &name)
    {
        auto *knopf = new FokusKnopf(
            text, [this] { accept(); }, m_tafel);
        knopf->setObjectName(name);
        m_knoepfe->addWidget(knopf);
    }

    /// Closes the dialog whatever its kind.
    void schliessen()
    {
        m_selbst = true;
        QDialog::done(Rejected);
    }

    void done(int ergebnis) override
    {
        if (m_art == Schliessen::nie && !m_selbst)
            return;
        antworte(ergebnis == Accepted);
        QDialog::done(ergebnis);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) {
            event->accept();
            if (m_art != Schliessen::nie)
                reject();
            return;
        }
        QDialog::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (m_art == Schliessen::draussenUndTaste && !m_tafel->geometry().contains(event->position().toPoint()))
            reject();
    }

private:
    void antworte(bool ja)
    {
        if (m_beantwortet)
            return;
        m_beantwortet = true;
        m_promise.addResult(ja);
        m_promise.finish();
    }

    Schliessen m_art;
    QFrame *m_tafel;
    QLabel *m_titel;
    QVBoxLayout *m_inhalt;
    QHBoxLayout *m_knoepfe;
    QPromise<bool> m_promise;
    bool m_beantwortet = false;
    bool m_selbst = false;
};

/// The mandatory-update dialog: it shows the loop's progress, attempt and last error, offers no way out and
/// closes itself once, when the loop ends.
class PflichtDialog final : public UpdateDialog
{
public:
    PflichtDialog(QWidget *kontext, UpdateService &dienst)
        : UpdateDialog(kontext, Schliessen::nie, QStringLiteral("update-pflicht")), m_dienst(dienst)
    {
        const L texte = L::of(kontext);
        auto *symbol = new QLabel(tafel());
        symbol->setPixmap(
            QIcon::fromTheme(QStringLiteral("system-software-update"), style()->standardIcon(QStyle::SP_BrowserReload))
                .pixmap(32, 32));
        static_cast<QVBoxLayout *>(tafel()->layout())->insertWidget(0, symbol, 0, Qt::AlignHCenter);

        auto *flaeche = new QScrollArea(tafel());
        flaeche->setFrameShape(QFrame::NoFrame);
        flaeche->setWidgetResizable(true);
        flaeche->setFocusPolicy(Qt::NoFocus);
        auto *spalteWidget = new QWidget;
        auto *spalte = new QVBoxLayout(spalteWidget);
        spalte->setContentsMargins(0, 0, 0, 0);
        spalte->setSpacing(0);
        m_changelog = new ScrollText(QString(), kPflichtTextHoehe, spalteWidget);
        m_changelog->setObjectName(QStringLiteral("update-changelog"));
        spalte->addWidget(m_changelog);
        m_text = dialogText(texte.shUpdatePflichtText(), QStringLiteral("update-pflicht-text"), 14, spalteWidget);
        spalte->addWidget(m_text);
        spalte->addSpacing(16);

        m_erlaubnis = new QWidget(spalteWidget);
        auto *erlaubnis = new QVBoxLayout(m_erlaubnis);
        erlaubnis->setContentsMargins(0, 0, 0, 0);
        erlaubnis->setSpacing(10);
        erlaubnis->addWidget(
            dialogText(texte.shInstallPermissionBody(), QStringLiteral("update-erlaubnis-text"), 14, m_erlaubnis));
        auto *oeffnen = new FokusKnopf(
            texte.shOpenSetting(), [this] { startDetached(erlaubnisOeffnen(m_dienst)); }, m_erlaubnis);
        oeffnen->setObjectName(QStringLiteral("update-einstellung"));
        erlaubnis->addWidget(oeffnen, 0, Qt::AlignLeft);
        spalte->addWidget(m_erlaubnis);
        m_balken = fortschrittsBalken(m_dienst.progress, spalteWidget);
        spalte->addWidget(m_balken);
        spalte->addSpacing(12);

        m_anlauf = dialogText(QString(), QStringLiteral("update-anlauf"), 14, spalteWidget);
        spalte->addWidget(m_anlauf);
        m_fehlerTeil = new QWidget(spalteWidget);
        auto *fehlerSpalte = new QVBoxLayout(m_fehlerTeil);
        fehlerSpalte->setContentsMargins(0, 10, 0, 0);
        fehlerSpalte->setSpacing(6);
        m_fehler = dialogText(QString(), QStringLiteral("update-fehler"), 12, m_fehlerTeil);
        QPalette farben = m_fehler->palette();
        farben.setColor(QPalette::WindowText, AppAccent::errorColor());
        m_fehler->setPalette(farben);
        fehlerSpalte->addWidget(m_fehler);
        fehlerSpalte->addWidget(
            dialogText(texte.shUpdatePflichtErneut(), QStringLiteral("update-erneut"), 14, m_fehlerTeil));
        spalte->addWidget(m_fehlerTeil);
        spalte->addStretch();
        flaeche->setWidget(spalteWidget);
        inhalt()->addWidget(flaeche);

        for (ObservableSignal *wert : {static_cast<ObservableSignal *>(&m_dienst.available),
                                       static_cast<ObservableSignal *>(&m_dienst.pflichtAnlauf),
                                       static_cast<ObservableSignal *>(&m_dienst.pflichtFehler),
                                       static_cast<ObservableSignal *>(&m_dienst.erlaubnisFehlt)})
            connect(wert, &ObservableSignal::changed, this, [this] { zeigen(); });
        connect(&m_dienst.pflichtAktiv, &ObservableSignal::changed, this, [this] { pruefeEnde(); });
        zeigen();
    }

    /// A loop that is not running (any more) leaves nothing to wait for.
    void pruefeEnde()
    {
        if (m_geschlossen || m_dienst.pflichtAktiv.value())
            return;
        m_geschlossen = true;
        schliessen();
    }

private:
    static QCoro::Task<> erlaubnisOeffnen(UpdateService &dienst) { co_await dienst.openInstallPermission(); }

    void zeigen()
    {
        const L texte = L::of(this);
        const std::optional<UpdateInfo> &eintrag = m_dienst.available.value();
        setTitel(texte.shUpdatePflichtTitel(eintrag ? eintrag->version : QString()));
        const bool mitChangelog = eintrag && !eintrag->changelog.isEmpty();
        if (mitChangelog)
            m_changelog->setText(eintrag->changelog);
        m_changelog->setHidden(!mitChangelog);
        m_text->setHidden(mitChangelog);

        const bool erlaubnisFehlt = m_dienst.erlaubnisFehlt.value();
        m_erlaubnis->setHidden(!erlaubnisFehlt);
        m_balken->setHidden(erlaubnisFehlt);

        const int anlauf = m_dienst.pflichtAnlauf.value();
        m_anlauf->setText(anlauf < 2 ? texte.shUpdatePflichtLaedt() : texte.shUpdatePflichtAnlauf(anlauf));

        const std::optional<QString> &fehler = m_dienst.pflichtFehler.value();
        m_fehler->setText(fehler.value_or(QString()));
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

UpdateDialog *angebot(QWidget *kontext, const L &texte, const UpdateInfo &eintrag, bool testfassung)
{
    auto *dialog =
        new UpdateDialog(kontext, UpdateDialog::Schliessen::draussenUndTaste, QStringLiteral("update-angebot"));
    dialog->setTitel(texte.liveUpdateToVersion(eintrag.version));
    if (testfassung) {
        auto *zeile = new QHBoxLayout;
        zeile->setSpacing(6);
        auto *kolben = new QLabel(dialog->tafel());
        kolben->setObjectName(QStringLiteral("update-testfassung"));
        QPixmap bild = QIcon::fromTheme(QStringLiteral("applications-science"),
                                        dialog->style()->standardIcon(QStyle::SP_MessageBoxWarning))
                           .pixmap(18, 18);
        // The symbol takes the accent colour whatever colours its theme drew it in.
        QPainter maler(&bild);
        maler.setCompositionMode(QPainter::CompositionMode_SourceIn);
        maler.fillRect(bild.rect(), aktuellerAkzent().primary());
        maler.end();
        kolben->setPixmap(bild);
        zeile->addWidget(kolben);
        zeile->addWidget(
            dialogText(texte.shBetaNotReleased(), QStringLiteral("update-testfassung-text"), 14, dialog->tafel()), 1);
        dialog->inhalt()->addLayout(zeile);
        dialog->inhalt()->addSpacing(10);
    }
    if (!eintrag.changelog.isEmpty()) {
        auto *changelog = new ScrollText(eintrag.changelog, kAngebotTextHoehe, dialog->tafel());
        changelog->setObjectName(QStringLiteral("update-changelog"));
        dialog->inhalt()->addWidget(changelog);
    } else {
        dialog->inhalt()->addWidget(
            dialogText(texte.liveUpdateAvailable(), QStringLiteral("update-text"), 14, dialog->tafel()));
    }
    dialog->textKnopf(texte.liveLater(), QStringLiteral("update-spaeter"));
    dialog->hauptKnopf(texte.liveInstallNow(), QStringLiteral("update-installieren"));
    return dialog;
}

/// Opens `dialog`; an asking screen that goes away takes the answer "no" with it.
QFuture<bool> fragen(UpdateDialog *dialog, QWidget *kontext)
{
    QObject::connect(kontext, &QObject::destroyed, dialog, &QDialog::reject);
    dialog->open();
    return dialog->antwort();
}

} // namespace

QCoro::Task<bool> promptUpdateInstall(QWidget *context, UpdateInfo entry)
{
    return promptUpdateInstall(context, std::move(entry), UpdateService::instance());
}

QCoro::Task<bool> promptUpdateInstall(QWidget *context, UpdateInfo entry, UpdateService &service)
{
    if (entry.mandatory) {
        const bool gezeigt = co_await zeigePflichtUpdate(context, service);
        co_return gezeigt;
    }
    const QPointer<QWidget> kontext(context);
    const L texte = L::of(context);

    const QFuture<bool> antwort = fragen(angebot(context, texte, entry, service.testfassung), context);
    const bool ja = co_await antwort;
    if (!ja || !kontext)
        co_return false;
    const bool darf = co_await service.canInstall();
    if (!kontext)
        co_return false;

    if (darf) {
        // Not bound to the asking screen: the download goes on without it, and this handle closes it.
        const QPointer<UpdateDialog> fortschritt =
            new UpdateDialog(context, UpdateDialog::Schliessen::taste, QStringLiteral("update-fortschritt"));
        fortschritt->setTitel(texte.liveUpdateDownloading());
        fortschritt->inhalt()->addWidget(fortschrittsBalken(service.progress, fortschritt->tafel()));
        fortschritt->open();
        const std::optional<QString> fehler = co_await service.downloadAndInstall(entry);
        if (fortschritt)
            fortschritt->schliessen();
        if (!kontext || !fehler)
            co_return !fehler;
        auto *meldung = new UpdateDialog(context, UpdateDialog::Schliessen::draussenUndTaste,
                                         QStringLiteral("update-fehler-dialog"));
        meldung->setTitel(texte.shUpdateNotInstalled());
        meldung->inhalt()->addWidget(dialogText(*fehler, QStringLiteral("update-fehler-text"), 14, meldung->tafel()));
        meldung->hauptKnopf(texte.shUnderstood(), QStringLiteral("update-verstanden"));
        const QFuture<bool> gelesen = fragen(meldung, context);
        co_await gelesen;
        co_return false;
    }

    auto *erlaubnis =
        new UpdateDialog(context, UpdateDialog::Schliessen::draussenUndTaste, QStringLiteral("update-erlaubnis"));
    erlaubnis->setTitel(texte.shInstallPermissionTitle());
    erlaubnis->inhalt()->addWidget(
        dialogText(texte.shInstallPermissionBody(), QStringLiteral("update-erlaubnis-text"), 14, erlaubnis->tafel()));
    erlaubnis->textKnopf(texte.liveLater(), QStringLiteral("update-spaeter"));
    erlaubnis->hauptKnopf(texte.shOpenSetting(), QStringLiteral("update-einstellung"));
    const QFuture<bool> antwortErlaubnis = fragen(erlaubnis, context);
    const bool oeffnen = co_await antwortErlaubnis;
    if (oeffnen)
        co_await service.openInstallPermission();
    co_return false;
}

QCoro::Task<bool> zeigePflichtUpdate(QWidget *context)
{
    return zeigePflichtUpdate(context, UpdateService::instance());
}

QCoro::Task<bool> zeigePflichtUpdate(QWidget *context, UpdateService &service)
{
    startDetached(service.pflichtLauf());
    auto *dialog = new PflichtDialog(context, service);
    dialog->open();
    const QFuture<bool> zu = dialog->antwort();
    dialog->pruefeEnde();
    co_await zu;
    co_return true;
}

} // namespace tolvek
