/*
 * Searches the network for devices and lets the user pick one, whose proposed address goes back to
 * the caller of waehlen(). The first show starts suchen(), which feeds each device through
 * gefunden() into m_devices and its card, and replaces the list with the final result at the end.
 * Each search carries a number, and callbacks whose number no longer equals m_suche are dropped,
 * so a cancelled or replaced search cannot change the page. karten() turns the list into widgets
 * while keeping the focus, and zustand() sets the visible parts from m_finished and m_devices.
 */
#include "features/library/network_scan_screen.h"

#include "core/config/app_theme.h"
#include "core/library/network_discovery.h"
#include "core/library/network_discovery_system.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/library/library_seite.h"
#include "features/library/library_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kSymbolGroesse = 32;

// Holds the one factory shared by all pages. It is empty until setDiscoveryFactory() fills it, and
// suchen() then uses the system's discovery.
NetworkScanScreen::DiscoveryFactory &fabrik()
{
    static NetworkScanScreen::DiscoveryFactory made;
    return made;
}

/// "WebDAV · FTP · Share (SMB)": what the device offers; the web interface only when nothing else is there.
QString dienste(const L &l, const NetworkDevice &device)
{
    QStringList teile;
    if (device.hasWebdav())
        teile << QStringLiteral("WebDAV");
    if (device.hasFtp())
        teile << QStringLiteral("FTP");
    if (device.hasShare())
        teile << l.libscanShareSmb();
    // Has to stay the last test, as it relies on teile holding everything else. A device with FTP
    // and a web interface yields "FTP"; one with only the web interface yields the web text; one
    // with nothing yields an empty string, and the card leaves the line out.
    if (device.hasWeb() && teile.isEmpty())
        teile << l.libscanWebOnly();
    return teile.join(QStringLiteral(" · "));
}

/// One found device: its symbol, its name (or address), the address under a name, what it offers and whether the
/// library can read it directly. Every text is the network's own and shown as plain text.
class GeraeteKarte final : public QAbstractButton
{
public:
    GeraeteKarte(const NetworkDevice &device, QWidget *parent) : QAbstractButton(parent)
    {
        const L l = L::of(parent);
        // karten() reads the address back from this name to restore the focus, so the prefix must
        // be the same in both places.
        setObjectName(QStringLiteral("geraet-") + device.ip);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *reihe = new QHBoxLayout(this);
        reihe->setContentsMargins(16, 12, 16, 12);
        reihe->setSpacing(16);

        MaterialSymbol symbol = kSymbolLan;
        QColor farbe = AppAccent::textColor();
        // Being readable wins over having a share: a device with both gets the storage symbol in
        // the accent colour. A device with neither keeps the LAN symbol.
        if (device.readable()) {
            symbol = kSymbolStorage;
            farbe = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
        } else if (device.hasShare()) {
            symbol = kSymbolFolderShared;
        }
        auto *bild = new QLabel(this);
        bild->setObjectName(objectName() + QStringLiteral("-symbol"));
        bild->setProperty("symbol", int(symbol));
        bild->setPixmap(materialPixmap(symbol, kSymbolGroesse, farbe, devicePixelRatioF()));
        reihe->addWidget(bild, 0, Qt::AlignTop);

        auto *spalte = new QVBoxLayout;
        spalte->setSpacing(2);
        // A name that is present but empty counts as none; the address then becomes the title and
        // is not repeated below it.
        const bool mitName = device.name && !device.name->isEmpty();
        spalte->addWidget(textLabel(mitName ? *device.name : device.ip, objectName() + QStringLiteral("-titel"),
                                    TextStyle::heading, this));
        if (mitName)
            spalte->addWidget(textLabel(device.ip, objectName() + QStringLiteral("-ip"), TextStyle::caption, this,
                                        Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7)));
        const QString angebot = dienste(l, device);
        if (!angebot.isEmpty())
            spalte->addWidget(textLabel(angebot, objectName() + QStringLiteral("-dienste"), TextStyle::body, this));
        spalte->addWidget(textLabel(device.readable() ? l.libscanReadable() : l.libscanStartingPoint(),
                                    objectName() + QStringLiteral("-urteil"), TextStyle::caption, this,
                                    Qt::AlignLeft | Qt::AlignVCenter,
                                    device.readable() ? ErgebnisZeile::kGruen : gedaempft(0.7)));
        reihe->addLayout(spalte, 1);
        // The labels cover most of the card and would otherwise receive the mouse instead of the
        // button. This must run after the last label is created, because only existing children
        // are reached.
        for (QWidget *kind : findChildren<QWidget *>())
            kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // QAbstractButton paints nothing of its own, so the card draws its background here; the labels
    // are child widgets and appear above it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppAccent::byName(ProfileManager::instance().effectiveAccent()).surfaceHigh());
        p.drawRoundedRect(QRectF(rect()), FocusRing::kDefaultRadius, FocusRing::kDefaultRadius);
        paintHover(p, this, FocusRing::kDefaultRadius);
    }
};

} // namespace

// Takes effect at the next suchen(); a running search keeps its discovery. The factory must return
// an object that may be deleted with deleteLater(), because suchen() does so when the run ends.
void NetworkScanScreen::setDiscoveryFactory(DiscoveryFactory factory)
{
    fabrik() = std::move(factory);
}

// Only builds the widgets; the search waits for the first showEvent(). The call to zustand() at
// the end gives the search button its text and hides what does not apply yet.
NetworkScanScreen::NetworkScanScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("netzsuche-screen"));
    setAutoFillBackground(true);
    const L l = L::of(this);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("netzsuche"), true);
    leiste.titel->setText(l.libscanTitle());
    spalte->addWidget(leiste.leiste);

    const SeitenSpalte inhalt = seitenSpalte(this);
    QWidget *saeule = inhalt.saeule;
    QVBoxLayout *inhaltSpalte = inhalt.spalte;

    auto *karte = new QFrame(saeule);
    karte->setObjectName(QStringLiteral("netzsuche-karte"));
    karte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    karte->setAttribute(Qt::WA_StyledBackground);
    auto *kartenSpalte = new QVBoxLayout(karte);
    kartenSpalte->setContentsMargins(16, 16, 16, 16);
    kartenSpalte->setSpacing(10);
    kartenSpalte->addWidget(textLabel(l.libscanIntro(), QStringLiteral("netzsuche-intro"), TextStyle::body, karte));
    m_fortschritt = new QProgressBar(karte);
    m_fortschritt->setObjectName(QStringLiteral("netzsuche-fortschritt"));
    // The discovery reports a fraction from 0 to 1, which suchen() scales to thousandths, as the
    // bar takes whole numbers only.
    m_fortschritt->setRange(0, 1000);
    m_fortschritt->setTextVisible(false);
    m_fortschritt->setFixedHeight(6);
    kartenSpalte->addWidget(m_fortschritt);
    m_laeuft = textLabel(l.libscanRunning(), QStringLiteral("netzsuche-laeuft"), TextStyle::caption, karte,
                         Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7));
    kartenSpalte->addWidget(m_laeuft);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(8);
    m_sucheKnopf = new QPushButton(karte);
    m_sucheKnopf->setObjectName(QStringLiteral("netzsuche-suche"));
    m_sucheKnopf->setAutoDefault(false);
    // One button both starts and cancels, decided by m_finished at the press. zustand() chooses
    // the text from the same flag, so the two agree as long as it is called after each change.
    connect(m_sucheKnopf, &QPushButton::clicked, this, [this] {
        if (m_finished)
            startDetached(suchen());
        else
            abbrechen();
    });
    knoepfe->addWidget(m_sucheKnopf);
    auto *manuell = new QPushButton(l.libscanManual(), karte);
    manuell->setObjectName(QStringLiteral("netzsuche-manuell"));
    manuell->setAutoDefault(false);
    // Closes with false, so waehlen() returns no address and the user types one.
    connect(manuell, &QPushButton::clicked, this, [this] { Navigator::instance().schliessen(this, false); });
    knoepfe->addWidget(manuell);
    knoepfe->addStretch(1);
    kartenSpalte->addLayout(knoepfe);
    inhaltSpalte->addWidget(karte);

    m_liste = new QWidget(saeule);
    m_liste->setObjectName(QStringLiteral("netzsuche-liste"));
    m_listenSpalte = new QVBoxLayout(m_liste);
    m_listenSpalte->setContentsMargins(0, 0, 0, 0);
    m_listenSpalte->setSpacing(8);
    inhaltSpalte->addWidget(m_liste);

    m_nichts = new QWidget(saeule);
    m_nichts->setObjectName(QStringLiteral("netzsuche-nichts"));
    auto *nichtsSpalte = new QVBoxLayout(m_nichts);
    nichtsSpalte->setContentsMargins(24, 32, 24, 32);
    nichtsSpalte->setSpacing(8);
    nichtsSpalte->addWidget(textLabel(l.libscanNothing(), QStringLiteral("netzsuche-nichts-titel"),
                                      TextStyle::heading, m_nichts, Qt::AlignCenter));
    nichtsSpalte->addWidget(textLabel(l.libscanNothingHint(), QStringLiteral("netzsuche-nichts-hinweis"),
                                      TextStyle::body, m_nichts, Qt::AlignCenter, gedaempft(0.7)));
    inhaltSpalte->addWidget(m_nichts);
    inhaltSpalte->addStretch(1);

    spalte->addWidget(inhalt.gruppe, 1);
    zustand();
}

// Stops a search that is still current. Its coroutine finds the page gone when it resumes and
// returns without touching a member.
NetworkScanScreen::~NetworkScanScreen()
{
    if (m_discovery)
        m_discovery->dispose();
}

QCoro::Task<std::optional<QString>> NetworkScanScreen::waehlen()
{
    // Shared between the route and this coroutine, because the page that reports the address may
    // be destroyed before the wait ends.
    auto gewaehlt = std::make_shared<std::optional<QString>>();
    Navigator::Route route = [gewaehlt](QWidget *parent) {
        auto *seite = new NetworkScanScreen(parent);
        connect(seite, &NetworkScanScreen::gewaehlt, seite, [gewaehlt](const QString &url) { *gewaehlt = url; });
        return seite;
    };
    QCoro::Task<bool> seite = Navigator::instance().pushUndWarten(std::move(route));
    const bool mitErgebnis = co_await std::move(seite);
    // The address counts only if the page was closed with true, as waehle() does.
    co_return mitErgebnis ? *gewaehlt : std::nullopt;
}

void NetworkScanScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The exchange returns the old value: false on the first show, which starts the search, and
    // true on later ones, which therefore keep the list as it is.
    if (std::exchange(m_gestartet, true))
        return;
    startDetached(suchen());
    const QPointer<QPushButton> knopf(m_sucheKnopf);
    const QPointer<QWidget> liste(m_liste);
    afterFrame(this, [knopf, liste] {
        // A device found in the meantime took the focus already.
        QWidget *fokus = QApplication::focusWidget();
        // Checked after the frame, not before, because the search already runs and its first card
        // may have taken the focus by then.
        if (knopf && liste && !(fokus && liste->isAncestorOf(fokus)))
            knopf->setFocus(Qt::OtherFocusReason);
    });
}

void NetworkScanScreen::keyPressEvent(QKeyEvent *event)
{
    if (!seitenTaste(this, event))
        event->ignore();
}

// Starts a new search and stays with it to the end. Suppose search 1 is cancelled: m_suche becomes
// 2, and the next search gets 3. A late device or result from search 1 still carries 1 and is
// ignored, yet its coroutine goes on to dispose of its own discovery.
QCoro::Task<> NetworkScanScreen::suchen()
{
    if (m_discovery)
        m_discovery->dispose();
    const quint64 nummer = ++m_suche;
    const DiscoveryFactory &machen = fabrik();
    NetworkDiscovery *neu = machen ? machen(this) : makeSystemNetworkDiscovery(this).release();
    // A guarded pointer, since the discovery may be destroyed while the coroutine or the progress
    // handler still refers to it.
    const QPointer<NetworkDiscovery> suche(neu);
    m_discovery = neu;
    m_devices.clear();
    m_finished = false;
    m_fortschritt->setValue(0);
    connect(&neu->progress(), &ObservableSignal::changed, this, [this, suche, nummer] {
        // The fraction is limited before scaling: 0.5 becomes 500, and 1.2 stays at 1000.
        if (suche && nummer == m_suche)
            m_fortschritt->setValue(int(std::clamp(suche->progress().value(), 0.0, 1.0) * 1000));
    });
    // With m_devices just emptied, this only removes the cards of the previous search.
    karten(0);
    zustand();

    const QPointer<NetworkScanScreen> self(this);
    QCoro::Task<QList<NetworkDevice>> lauf = neu->run([self, nummer](const NetworkDevice &device) {
        if (self && nummer == self->m_suche)
            self->gefunden(device);
    });
    const QList<NetworkDevice> ergebnis = co_await std::move(lauf);
    if (!self)
        co_return;
    // Only the current search may replace the list. Its result supersedes the devices collected
    // one by one, so all cards are rebuilt in the final order.
    if (nummer == m_suche) {
        m_devices = ergebnis;
        m_finished = true;
        // Cleared before the discovery is disposed of below, so that neither the destructor nor a
        // new search reaches for it again.
        m_discovery = nullptr;
        karten(0);
        zustand();
    }
    // Runs for cancelled searches too: abbrechen() merely lets go of the discovery, and the
    // coroutine that started it cleans it up here.
    if (suche) {
        suche->dispose();
        suche->deleteLater();
    }
}

// Ends the search for the user at once, without waiting for the discovery. Devices found so far
// stay and can be chosen; if there are none, zustand() shows the message that nothing was found.
void NetworkScanScreen::abbrechen()
{
    if (m_discovery)
        m_discovery->cancel();
    // Forgotten: its result, sorted and late, would reorder the list the user is reading.
    m_discovery = nullptr;
    // Makes the number held by the running search outdated, so its remaining callbacks have no
    // effect.
    ++m_suche;
    m_finished = true;
    zustand();
}

// Adds a device while the search runs. The address identifies it: a second report of the same one
// is dropped, and the first stays until the final result replaces the list.
void NetworkScanScreen::gefunden(const NetworkDevice &device)
{
    for (const NetworkDevice &d : std::as_const(m_devices))
        if (d.ip == device.ip)
            return;
    m_devices.append(device);
    // Only the new card is built: the third device calls karten(2), and the two cards before it
    // keep their widgets and focus.
    karten(int(m_devices.size()) - 1);
    zustand();
}

// Builds the cards from index ab on. With 0, the old cards are removed first and the focus is
// carried over by address; with a higher index, existing cards stay and new ones are appended.
void NetworkScanScreen::karten(int ab)
{
    const QList<QWidget *> alte = m_liste->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    const bool warLeer = alte.isEmpty();
    QString fokusIp;
    if (ab == 0) {
        QWidget *fokus = QApplication::focusWidget();
        if (fokus && m_liste->isAncestorOf(fokus)) {
            // Cuts the prefix of seven characters off the card's object name, leaving the address.
            fokusIp = fokus->objectName().mid(QStringLiteral("geraet-").size());
            // Away from the cards before they go, so that no other control takes it meanwhile.
            m_liste->setFocus(Qt::OtherFocusReason);
        }
        // Deletion happens later in the event loop, so the old cards are hidden now and do not
        // appear together with the new ones.
        for (QWidget *alt : alte) {
            alt->hide();
            alt->deleteLater();
        }
    }
    QWidget *ziel = nullptr;
    for (int i = ab; i < m_devices.size(); ++i) {
        const NetworkDevice &device = m_devices[i];
        auto *karte = new GeraeteKarte(device, m_liste);
        // The device is captured by value, because m_devices can be replaced or cleared while the
        // card still exists.
        connect(karte, &QAbstractButton::clicked, this, [this, device] { waehle(device); });
        m_listenSpalte->addWidget(new FocusRing(karte, m_liste));
        // Two cards may take the focus: the one for the address that had it before, or the first
        // card of a list that was empty. Any other added card leaves the focus where it is.
        if (device.ip == fokusIp || (i == 0 && warLeer && fokusIp.isEmpty()))
            ziel = karte;
    }
    if (ziel)
        ziel->setFocus(Qt::OtherFocusReason);
    else if (!fokusIp.isEmpty())
        m_sucheKnopf->setFocus(Qt::OtherFocusReason);
}

// Derives the visible parts from m_finished and m_devices alone. While a search runs without a
// find, neither the list nor the empty message shows; the message needs a finished search and no
// devices.
void NetworkScanScreen::zustand()
{
    const L l = L::of(this);
    m_fortschritt->setVisible(!m_finished);
    m_laeuft->setVisible(!m_finished);
    m_sucheKnopf->setText(m_finished ? l.libscanAgain() : l.libscanCancel());
    m_liste->setVisible(!m_devices.isEmpty());
    m_nichts->setVisible(m_finished && m_devices.isEmpty());
}

void NetworkScanScreen::waehle(const NetworkDevice &device)
{
    // Emitted before closing, so that the handler in waehlen() has stored the address when the
    // closed page lets it continue.
    emit gewaehlt(device.suggestedUrl());
    Navigator::instance().schliessen(this, true);
}

} // namespace tolvek
