/*
 * Asks for a network share and hands it back to a waiting caller. fragen() opens the dialog and
 * awaits its answer; the share itself travels through m_freigabe, which is shared with the dialog
 * and outlives it. testen() and suchen() run as detached coroutines on the same fields, and both
 * check after waiting that the dialog still exists. The test state lives in m_testLaeuft,
 * m_ergebnis and m_ok, and zeigen() has to follow a change to them, because it alone carries them
 * to the widgets.
 */
#include "features/library/network_dialog.h"

#include "core/library/library_scanner.h"
#include "core/library/private_library.h"
#include "core/utils/detached_task.h"
#include "features/library/library_seite.h"
#include "features/library/library_symbole.h"
#include "features/library/network_scan_screen.h"
#include "features/library/probe_message.h"
#include "features/shared/after_frame.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

const QColor kNetzOrange(0xFF, 0x98, 0x00);
constexpr int kRingGroesse = 20;

// The object name goes to the field's focus stop, not to the field, so a lookup by name finds the
// widget that takes the keys.
TvTextField *netzFeld(QWidget *parent, const QString &name, const QString &label, const QString &hint, bool verdeckt)
{
    TvTextField::Optionen optionen;
    optionen.label = label;
    optionen.hint = hint;
    optionen.outlineRadius = 12;
    optionen.obscureText = verdeckt;
    auto *feld = new TvTextField(std::move(optionen), parent);
    feld->focusStop()->setObjectName(name);
    return feld;
}

} // namespace

NetworkDialog::NetworkDialog(QWidget *requester) : AntwortDialog(requester, QStringLiteral("netz-dialog"))
{
    const L l = L::of(this);
    setTitel(l.libnetworkNas());
    setContentWidth(kBreite);
    QWidget *tafel = this->tafel();
    inhalt()->setSpacing(10);
    inhalt()->addWidget(textLabel(l.libnetworkDialogIntro(), QStringLiteral("netz-intro"), TextStyle::body, tafel));

    m_suchKnopf = new QPushButton(l.libscanStart(), tafel);
    m_suchKnopf->setObjectName(QStringLiteral("netz-suchen"));
    // An auto-default button in a QDialog can be triggered by Enter pressed in another control;
    // with this off, the search starts only from its own button.
    m_suchKnopf->setAutoDefault(false);
    m_suchKnopf->setIcon(materialIcon(MaterialSymbol::search, AppAccent::textColor()));
    connect(m_suchKnopf, &QPushButton::clicked, this, [this] { startDetached(suchen()); });
    inhalt()->addWidget(m_suchKnopf, 0, Qt::AlignLeft);

    m_adresse = netzFeld(tafel, QStringLiteral("netz-adresse"), l.libaddress(),
                         QStringLiteral("http://192.168.1.50/filme/  ·  ftp://192.168.1.50/filme/"), false);
    inhalt()->addWidget(m_adresse);
    m_user = netzFeld(tafel, QStringLiteral("netz-benutzer"), l.libusernameOptional(), {}, false);
    inhalt()->addWidget(m_user);
    m_pass = netzFeld(tafel, QStringLiteral("netz-passwort"), l.libpasswordOptional(), {}, true);
    inhalt()->addWidget(m_pass);

    auto *testReihe = new QHBoxLayout;
    testReihe->setSpacing(12);
    m_testKnopf = new QPushButton(tafel);
    m_testKnopf->setObjectName(QStringLiteral("netz-testen"));
    m_testKnopf->setAutoDefault(false);
    m_testKnopf->setIcon(materialIcon(kSymbolNetworkCheck, AppAccent::textColor()));
    connect(m_testKnopf, &QPushButton::clicked, this, [this] { startDetached(testen()); });
    testReihe->addWidget(m_testKnopf);
    m_testRing = new LadeRing(tafel, 2.5);
    m_testRing->setObjectName(QStringLiteral("netz-test-ring"));
    m_testRing->setFixedSize(kRingGroesse, kRingGroesse);
    testReihe->addWidget(m_testRing);
    testReihe->addStretch(1);
    inhalt()->addLayout(testReihe);

    m_ergebnisZeile = new ErgebnisZeile(QStringLiteral("netz-ergebnis"), kNetzOrange, true, tafel);
    inhalt()->addWidget(m_ergebnisZeile);

    inhalt()->addWidget(textLabel(l.libnasTip(), QStringLiteral("netz-tipp"), TextStyle::caption, tafel,
                                  Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7)));

    addTextButton(l.actionCancel(), QStringLiteral("netz-abbrechen"));
    FokusKnopf *hinzu = addMainButton(l.setActionAdd(), QStringLiteral("netz-hinzufuegen"), kHinzufuegen);
    // The press goes through hinzufuegen(), which leaves the dialog open when the address is
    // empty.
    hinzu->setOnPress([this] { hinzufuegen(); });
    // The address is what the dialog asks for first.
    hinzu->setStellvertreter([this] { return m_adresse->focusStop(); });
    // The test button was created without a text and the ring without a visibility; this call
    // gives both their idle state.
    zeigen();
}

NetworkDialog::~NetworkDialog() = default;

QCoro::Task<std::optional<NetzFreigabe>> NetworkDialog::fragen(QWidget *requester)
{
    auto *dialog = new NetworkDialog(requester);
    dialog->closeWith(requester);
    // Copied before the wait, since the dialog may be gone when the answer arrives. The answer
    // only tells how the dialog was left; the share is read from here.
    const std::shared_ptr<std::optional<NetzFreigabe>> freigabe = dialog->m_freigabe;
    QCoro::Task<std::optional<QString>> offen = oeffneUndWarte(dialog);
    const std::optional<QString> antwort = co_await std::move(offen);
    co_return antwort == kHinzufuegen ? *freigabe : std::nullopt;
}

// Takes the share without testing it. An empty or blank address does nothing. The user name is
// trimmed, the password is not, because spaces may belong to it. The share must be stored before
// waehle(), since fragen() reads it once the answer is there.
void NetworkDialog::hinzufuegen()
{
    const QString adresse = m_adresse->text().trimmed();
    if (adresse.isEmpty())
        return;
    *m_freigabe = NetzFreigabe{PrivateLibrary::normalizeUrl(adresse), m_user->text().trimmed(), m_pass->text()};
    waehle(kHinzufuegen);
}

// Probes the address with a temporary source built from the fields as they are at the press.
// Editing them during the test changes neither the running probe nor what its result refers to.
QCoro::Task<> NetworkDialog::testen()
{
    // Pressed again while it runs: the button stays in the focus, so that the remote does not lose its place.
    if (m_testLaeuft)
        co_return;
    const L l = L::of(this);
    const QString adresse = m_adresse->text().trimmed();
    // A missing address is reported in the result row like a failed test, without starting a probe
    // or touching m_testLaeuft.
    if (adresse.isEmpty()) {
        m_ergebnis = l.libprobeEnterAddress();
        m_ok = false;
        zeigen();
        co_return;
    }
    const QString normal = PrivateLibrary::normalizeUrl(adresse);
    // The type is derived from the normalised address, and the same value is used again after the
    // wait to word the message.
    const SourceType typ = PrivateLibrary::typeForUrl(normal);
    LibrarySource probe(QStringLiteral("probe"), typ, normal, SealedValue(m_user->text().trimmed()),
                        SealedValue(m_pass->text()));
    // Set before the first wait, so that a second press or a search request already finds the test
    // running. The old result goes at the same time and is not shown beside the ring.
    m_testLaeuft = true;
    m_ergebnis.reset();
    zeigen();
    const QPointer<NetworkDialog> self(this);
    QCoro::Task<SourceProbe> test = LibraryScanner::instance().probeSource(std::move(probe));
    const SourceProbe ergebnis = co_await std::move(test);
    // The dialog can be closed while the probe runs; from here on members may be touched only if
    // it still exists.
    if (!self)
        co_return;
    m_testLaeuft = false;
    m_ergebnis = probeMessage(L::of(this), ergebnis, typ);
    m_ok = ergebnis.status == ProbeStatus::ok;
    zeigen();
}

// Hides the dialog while the search page is open and brings it back afterwards. Leaving the page
// without a device changes neither the address nor the last test result.
QCoro::Task<> NetworkDialog::suchen()
{
    if (m_testLaeuft)
        co_return;
    const QPointer<NetworkDialog> self(this);
    // The search is a page of its own: the dialog steps aside until it is left.
    hide();
    // The window beneath takes the keys for the page.
    if (QWidget *unten = parentWidget())
        unten->activateWindow();
    QCoro::Task<std::optional<QString>> seite = NetworkScanScreen::waehlen();
    const std::optional<QString> adresse = co_await std::move(seite);
    if (!self)
        co_return;
    show();
    activateWindow();
    if (adresse) {
        m_adresse->setText(*adresse);
        // The earlier result belonged to the previous address and would be misleading beside the
        // new one.
        m_ergebnis.reset();
        zeigen();
    }
    // Focus is set after the next frame, when the dialog is shown again. The guarded pointer
    // covers the case that the field is destroyed before then.
    const QPointer<QWidget> feld(m_adresse->focusStop());
    afterFrame(this, [feld] {
        if (feld)
            feld->setFocus(Qt::OtherFocusReason);
    });
}

void NetworkDialog::zeigen()
{
    const L l = L::of(this);
    m_testKnopf->setText(m_testLaeuft ? l.libprobeRunning() : l.libtestConnection());
    m_testRing->setVisible(m_testLaeuft);
    // The search button is locked during a test because suchen() would refuse to start anyway; the
    // test button stays enabled and testen() ignores the press.
    m_suchKnopf->setEnabled(!m_testLaeuft);
    m_ergebnisZeile->zeigen(m_ergebnis, m_ok);
}

} // namespace tolvek
