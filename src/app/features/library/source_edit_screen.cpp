/*
 * Builds a page that lists one category's sources as cards and runs the actions on them as
 * coroutines. The constructor sets up the fixed parts once; aufbauen() fills in what depends on
 * the store and runs again on the change signal of PrivateLibrary. Adding and removing go to the
 * store and leave the redraw to that signal, while testen() keeps its state in m_unterTest,
 * m_ergebnis and m_ok and calls aufbauen() itself. A redraw replaces the cards, so state that has
 * to last belongs in the members and not in a card's widgets.
 */
#include "features/library/source_edit_screen.h"

#include "core/config/app_theme.h"
#include "core/library/library_scanner.h"
#include "core/library/private_library.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "features/library/folder_picker.h"
#include "features/library/library_seite.h"
#include "features/library/library_symbole.h"
#include "features/library/network_dialog.h"
#include "features/library/probe_message.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/zeilen_kuerzen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kQuellenSymbol = 32;
constexpr int kKnopfGroesse = 40;
// Object names of the card buttons are one of these prefixes plus the source's id. aufbauen()
// reads the prefix back to tell which kind of button had the focus, so the two must stay distinct
// and neither may begin with the other.
const QString kTesten = QStringLiteral("quelle-testen-");
const QString kEntfernen = QStringLiteral("quelle-entfernen-");

MaterialSymbol symbolFuer(SourceType type)
{
    switch (type) {
    case SourceType::local:
        return kSymbolOrdner;
    case SourceType::http:
        return kSymbolLan;
    case SourceType::ftp:
        return kSymbolCloud;
    case SourceType::smb:
        return kSymbolStorage;
    }
    // Reached only by a value outside the listed types. The switch has no default, so a compiler
    // that checks enum switches can point out a type added later.
    return kSymbolOrdner;
}

QString typText(const L &l, SourceType type)
{
    switch (type) {
    case SourceType::local:
        return l.libsrcTypeLocal();
    case SourceType::http:
        return l.libsrcTypeHttp();
    case SourceType::ftp:
        return l.libsrcTypeFtp();
    case SourceType::smb:
        return l.libsrcTypeSmb();
    }
    return {};
}

QWidget *karte(QWidget *parent, const QString &name)
{
    auto *karte = new QFrame(parent);
    karte->setObjectName(name);
    karte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    karte->setAttribute(Qt::WA_StyledBackground);
    return karte;
}

// The button carries no text, so the tooltip doubles as the accessible name for screen readers.
QToolButton *kartenKnopf(QWidget *parent, const QString &name, MaterialSymbol symbol, const QString &tipp)
{
    auto *knopf = new QToolButton(parent);
    knopf->setObjectName(name);
    knopf->setAutoRaise(true);
    knopf->setFixedSize(kKnopfGroesse, kKnopfGroesse);
    // The theme's padding is for buttons with text; a round symbol button has room for its symbol only.
    knopf->setStyleSheet(QStringLiteral("padding: 0px;"));
    knopf->setIconSize({24, 24});
    knopf->setToolTip(tipp);
    knopf->setAccessibleName(tipp);
    knopf->setProperty(kFocusRingProperty, true);
    setSymbol(knopf, symbol);
    return knopf;
}

} // namespace

// Creates both faces of the page, the "not found" label and the group with the content, and leaves
// it to the closing call of aufbauen() to show one of them. Everything aufbauen() touches has to
// exist before that call.
SourceEditScreen::SourceEditScreen(QString categoryId, QWidget *parent)
    : QWidget(parent), m_categoryId(std::move(categoryId))
{
    setObjectName(QStringLiteral("quellen-screen"));
    setAutoFillBackground(true);
    const L l = L::of(this);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("quellen"), true);
    m_leiste = leiste.leiste;
    m_titel = leiste.titel;
    spalte->addWidget(m_leiste);
    m_nichtGefunden = textLabel(l.libcategoryNotFound(), QStringLiteral("quellen-nicht-gefunden"), TextStyle::body,
                                this, Qt::AlignCenter);
    spalte->addWidget(m_nichtGefunden, 1);

    const SeitenSpalte inhalt = seitenSpalte(this);
    QWidget *saeule = inhalt.saeule;
    QVBoxLayout *saeulenSpalte = inhalt.spalte;

    QWidget *hinzu = karte(saeule, QStringLiteral("quellen-hinzufuegen"));
    auto *hinzuSpalte = new QVBoxLayout(hinzu);
    hinzuSpalte->setContentsMargins(16, 16, 16, 16);
    hinzuSpalte->setSpacing(8);
    hinzuSpalte->addWidget(
        textLabel(l.libaddContent(), QStringLiteral("quellen-hinzufuegen-titel"), TextStyle::heading, hinzu));
    hinzuSpalte->addWidget(textLabel(l.libreadOnlyHint(), QStringLiteral("quellen-nur-lesen"), TextStyle::body, hinzu,
                                     Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7)));
    auto *knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(8);
    m_ordnerKnopf = new QPushButton(l.libfolderOnDevice(), hinzu);
    m_ordnerKnopf->setObjectName(QStringLiteral("quellen-ordner"));
    m_ordnerKnopf->setAutoDefault(false);
    m_ordnerKnopf->setIcon(materialIcon(kSymbolNewFolder, AppAccent::textColor()));
    fuelle(m_ordnerKnopf);
    // Without a way to choose a folder here the button stays, dimmed, so that the card reads the same everywhere.
    m_ordnerKnopf->setEnabled(FolderPicker::instance().available());
    // A click handler cannot wait for a coroutine, so the task is started detached and has to
    // check for itself whether the page is still there when it resumes.
    connect(m_ordnerKnopf, &QPushButton::clicked, this, [this] { startDetached(ordnerWaehlen()); });
    knoepfe->addWidget(m_ordnerKnopf);
    m_netzKnopf = new QPushButton(l.libaddNetworkNas(), hinzu);
    m_netzKnopf->setObjectName(QStringLiteral("quellen-netz"));
    m_netzKnopf->setAutoDefault(false);
    m_netzKnopf->setIcon(materialIcon(kSymbolLan, AppAccent::textColor()));
    connect(m_netzKnopf, &QPushButton::clicked, this, [this] { startDetached(netzHinzufuegen()); });
    knoepfe->addWidget(m_netzKnopf);
    knoepfe->addStretch(1);
    hinzuSpalte->addLayout(knoepfe);
    saeulenSpalte->addWidget(hinzu);

    m_quellen = new QWidget(saeule);
    m_quellen->setObjectName(QStringLiteral("quellen-liste"));
    m_quellenSpalte = new QVBoxLayout(m_quellen);
    m_quellenSpalte->setContentsMargins(0, 0, 0, 0);
    m_quellenSpalte->setSpacing(8);
    saeulenSpalte->addWidget(m_quellen);
    m_keineQuelle = textLabel(l.libnoSourceYet(), QStringLiteral("quellen-keine"), TextStyle::body, saeule,
                              Qt::AlignCenter, gedaempft(0.7));
    m_keineQuelle->setContentsMargins(0, 24, 0, 24);
    saeulenSpalte->addWidget(m_keineQuelle);

    m_ergebnisZeile = new ErgebnisZeile(QStringLiteral("quellen-ergebnis"), AppAccent::errorColor(), false, saeule);
    m_ergebnisZeile->setContentsMargins(4, 0, 4, 0);
    saeulenSpalte->addWidget(m_ergebnisZeile);
    saeulenSpalte->addStretch(1);
    m_gruppe = inhalt.gruppe;
    spalte->addWidget(m_gruppe, 1);

    // With the page as the receiver the connection ends when the page is destroyed, so a later
    // change of the store does not reach a dead object.
    connect(&PrivateLibrary::instance().revision, &ObservableSignal::changed, this, &SourceEditScreen::aufbauen);
    aufbauen();
}

SourceEditScreen::~SourceEditScreen() = default;

void SourceEditScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The exchange sets the flag and returns its former value, so only the first showing places
    // the focus; coming back to the page leaves it where it was.
    if (std::exchange(m_gezeigt, true))
        return;
    // The callback runs later, when the buttons may be gone; the guarded pointers then read as
    // null. The folder button is passed over when it is disabled or hidden, as is the case for a
    // missing category, and the network button is tried next.
    const QPointer<QPushButton> ordner(m_ordnerKnopf);
    const QPointer<QPushButton> netz(m_netzKnopf);
    afterFrame(this, [ordner, netz] {
        if (ordner && ordner->isEnabled() && ordner->isVisible())
            ordner->setFocus(Qt::OtherFocusReason);
        else if (netz && netz->isVisible())
            netz->setFocus(Qt::OtherFocusReason);
    });
}

void SourceEditScreen::keyPressEvent(QKeyEvent *event)
{
    // Ignoring an event that the shared key handling did not take lets Qt offer it to the parent
    // widget.
    if (!seitenTaste(this, event))
        event->ignore();
}

// Replaces all cards rather than updating them one by one. The order matters: note the focus, park
// it, remove the old cards, add the new ones, then give the focus back by object name. A category
// that no longer exists ends the rebuild early, with the content hidden and its old cards left in
// place.
void SourceEditScreen::aufbauen()
{
    const L l = L::of(this);
    const std::optional<PrivateCategory> kategorie = PrivateLibrary::instance().categoryById(m_categoryId);
    m_leiste->setVisible(kategorie.has_value());
    m_gruppe->setVisible(kategorie.has_value());
    m_nichtGefunden->setVisible(!kategorie);
    if (!kategorie)
        return;
    m_titel->setText(l.libsourcesOf(kategorie->name));

    // The control that has the focus among the cards comes back, or the one of its kind that took its place.
    QWidget *fokus = QApplication::focusWidget();
    // The name stays empty when the focus was outside the cards; the last step then leaves the
    // focus alone, so a change of the store does not pull it away from another control.
    QString fokusName;
    int fokusZeile = -1;
    const QList<QWidget *> alte = m_quellen->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (fokus && m_quellen->isAncestorOf(fokus)) {
        fokusName = fokus->objectName();
        for (int i = 0; i < alte.size(); ++i)
            if (alte[i]->isAncestorOf(fokus))
                fokusZeile = i;
        // Kept on the page while the cards are replaced, so that no other control takes it meanwhile.
        m_quellen->setFocus(Qt::OtherFocusReason);
    }
    // Detaching the old cards takes them out of the layout and out of reach of the search by name
    // further down, which could otherwise find an old button. They are deleted later because the
    // rebuild can run from the click of a button on one of them, as when a test starts.
    for (QWidget *alt : alte) {
        alt->hide();
        alt->setParent(nullptr);
        alt->deleteLater();
    }
    QList<QWidget *> karten;
    for (const LibrarySource &source : kategorie->sources) {
        QWidget *neu = quellenKarte(source, m_quellen);
        m_quellenSpalte->addWidget(neu);
        karten << neu;
    }
    m_quellen->setVisible(!karten.isEmpty());
    m_keineQuelle->setVisible(karten.isEmpty());

    if (!fokusName.isEmpty()) {
        // The name contains the source's id, so a hit is the same control of the same source, even
        // if its card has moved.
        QWidget *ziel = m_quellen->findChild<QWidget *>(fokusName);
        if (!ziel && !karten.isEmpty()) {
            const bool entfernen = fokusName.startsWith(kEntfernen);
            // The index is capped to the last card. With three cards and the last one (index 2)
            // removed, two remain and min(2, 1) picks the new last card; with the first removed,
            // index 0 picks the card that moved up.
            QWidget *zeile = karten.at(std::min<int>(fokusZeile, int(karten.size()) - 1));
            for (QWidget *w : zeile->findChildren<QWidget *>())
                if (w->objectName().startsWith(entfernen ? kEntfernen : kTesten))
                    ziel = w;
        }
        // No card is left, or none has a matching button. The network button takes the focus
        // since, unlike the folder button, it is not disabled on this page.
        if (!ziel)
            ziel = m_netzKnopf;
        ziel->setFocus(Qt::OtherFocusReason);
    }

    // The result line is filled from the members, so a rebuild caused by a change of the store
    // keeps the last result on show.
    m_ergebnisZeile->zeigen(m_ergebnis, m_ok);
}

// Reads m_unterTest while building, so a card shows the start or end of a test only after the next
// aufbauen().
QWidget *SourceEditScreen::quellenKarte(const LibrarySource &source, QWidget *parent)
{
    const L l = L::of(this);
    const QString name = QStringLiteral("quelle-") + source.id();
    QWidget *neu = karte(parent, name);
    auto *reihe = new QHBoxLayout(neu);
    reihe->setContentsMargins(16, 12, 8, 12);
    reihe->setSpacing(16);
    auto *bild = new QLabel(neu);
    bild->setObjectName(name + QStringLiteral("-symbol"));
    bild->setProperty("symbol", int(symbolFuer(source.type())));
    bild->setPixmap(materialPixmap(symbolFuer(source.type()), kQuellenSymbol, AppAccent::textColor(),
                                   devicePixelRatioF()));
    reihe->addWidget(bild, 0, Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    TextLabel *titel = textLabel(source.label(), name + QStringLiteral("-titel"), TextStyle::heading, neu);
    titel->setWordWrap(false);
    titel->setKeepsOwnDirection(true);
    // A minimum width of 1 lets the layout squeeze a long title instead of widening the card to
    // fit it.
    titel->setMinimumWidth(1);
    text->addWidget(titel);
    text->addWidget(textLabel(typText(l, source.type()), name + QStringLiteral("-typ"), TextStyle::caption, neu,
                              Qt::AlignLeft | Qt::AlignVCenter, gedaempft(0.7)));
    // An address may carry a sign-in; the card never shows it.
    auto *pfad = new ZeilenLabel(maskiereZugangsdaten(source.path(), false), 2, neu);
    pfad->setObjectName(name + QStringLiteral("-pfad"));
    pfad->setFont(textFont(TextStyle::caption, pfad->font()));
    pfad->setMinimumWidth(1);
    text->addWidget(pfad);
    reihe->addLayout(text, 1);

    const bool laeuft = m_unterTest.contains(source.id());
    QToolButton *test = kartenKnopf(neu, kTesten + source.id(), kSymbolNetworkCheck, l.libtestConnection());
    // While the test runs a ring turns in the button's place; the button keeps the focus for the remote.
    if (laeuft) {
        test->setIcon(QIcon());
        auto *ring = new LadeRing(test, 2.5);
        ring->setObjectName(QStringLiteral("quelle-laeuft-") + source.id());
        // Centres the ring by hand: 10 + 20 + 10 fills the 40 of kKnopfGroesse, so these numbers
        // have to follow if that size changes.
        ring->setGeometry(10, 10, 20, 20);
        // Clicks on the ring go through to the button beneath it.
        ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The button stays enabled during a test, so the set is asked at the moment of the click to
    // keep a second test of the same source from starting. The handler holds its own copy of the
    // source and does not depend on the list the card was built from.
    connect(test, &QToolButton::clicked, this, [this, source] {
        if (!m_unterTest.contains(source.id()))
            startDetached(testen(source));
    });
    reihe->addWidget(new FocusRing(test, neu, kKnopfGroesse / 2.0), 0, Qt::AlignVCenter);
    QToolButton *weg = kartenKnopf(neu, kEntfernen + source.id(), MaterialSymbol::deleteBin, l.libremoveSource());
    connect(weg, &QToolButton::clicked, this, [this, id = source.id()] { startDetached(entfernen(id)); });
    reihe->addWidget(new FocusRing(weg, neu, kKnopfGroesse / 2.0), 0, Qt::AlignVCenter);
    return neu;
}

QCoro::Task<> SourceEditScreen::ordnerWaehlen()
{
    const QPointer<SourceEditScreen> self(this);
    QCoro::Task<std::optional<QString>> wahl =
        FolderPicker::instance().pickFolder(this, L::of(this).setRecordingsPickDir());
    const std::optional<QString> ordner = co_await std::move(wahl);
    // The page may have been closed while the picker was open, so it is checked before
    // m_categoryId is read. A choice without a folder ends here and changes nothing.
    if (!self || !ordner)
        co_return;
    QCoro::Task<> speichern = PrivateLibrary::instance().addLocalFolder(m_categoryId, *ordner);
    co_await std::move(speichern);
}

// Follows the same pattern as ordnerWaehlen(): wait for the answer, make sure the page still
// exists, then hand the data to the store.
QCoro::Task<> SourceEditScreen::netzHinzufuegen()
{
    const QPointer<SourceEditScreen> self(this);
    QCoro::Task<std::optional<NetzFreigabe>> dialog = NetworkDialog::fragen(this);
    const std::optional<NetzFreigabe> freigabe = co_await std::move(dialog);
    if (!self || !freigabe)
        co_return;
    QCoro::Task<> speichern = PrivateLibrary::instance().addNetworkSource(m_categoryId, freigabe->address,
                                                                          freigabe->user, freigabe->password);
    co_await std::move(speichern);
}

// Needs no guard for the page, as no member is used after the wait. The id is taken by value
// because the card that started the removal can disappear before the task ends.
QCoro::Task<> SourceEditScreen::entfernen(QString sourceId)
{
    QCoro::Task<> speichern = PrivateLibrary::instance().removeSource(m_categoryId, std::move(sourceId));
    co_await std::move(speichern);
}

// Marks the source as being tested, redraws, waits for the probe, then stores the result and
// redraws again. Both changes to m_unterTest come before their aufbauen(), or the ring would
// appear or vanish too late.
QCoro::Task<> SourceEditScreen::testen(LibrarySource source)
{
    // Id and type are read first because the source itself is moved into the probe below.
    const QString id = source.id();
    const SourceType typ = source.type();
    m_unterTest.insert(id);
    // Starting a test clears the result of an earlier one, even while tests of other sources are
    // still running.
    m_ergebnis.reset();
    aufbauen();
    const QPointer<SourceEditScreen> self(this);
    QCoro::Task<SourceProbe> test = LibraryScanner::instance().probeSource(std::move(source));
    const SourceProbe probe = co_await std::move(test);
    if (!self)
        co_return;
    m_unterTest.remove(id);
    m_ergebnis = probeMessage(L::of(this), probe, typ);
    m_ok = probe.status == ProbeStatus::ok;
    aufbauen();
    // An earlier notice is closed first so that it does not stand in the way of this one. A good
    // result passes an invalid colour, a failed one kFehlerGrund.
    Messenger::instance().schliessen();
    Messenger::instance().zeigen(*m_ergebnis, kHinweisMs, m_ok ? QColor() : kFehlerGrund);
}

} // namespace tolvek
