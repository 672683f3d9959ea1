/*
 * Creates the page's widgets once and fills them from `VpnStore` and `VpnService` as often as
 * needed. A click on a setting starts a detached coroutine that writes to the store, has the store
 * read its file again if the write failed, and then calls `aufbauen`, so the rows show what is
 * stored and not what was clicked. `aufbauen` ends in `aussenZeile` and `profileBauen`, which also
 * run alone when the service's observables change. The account cards are deleted and built anew
 * each time, so no pointer to one may be kept; the other widgets stay as long as the page.
 */
#include "features/settings/vpn_settings_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_store.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/vpn_profil_dialog.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The total shown in the accounts heading and the count at which the add button disappears. It
// does not shorten the list: `profileBauen` makes a card for each access the store returns.
constexpr int kMaxProfile = 3;
constexpr qreal kEcke = 12;

struct ModusKachel
{
    VpnMode modus;
    QString name;
};

// The order binds: the constructor fills `m_modi` from this table, and `aufbauen` uses one index
// for `m_modi`, `kModi` and its local array of texts. A fourth mode here without a fourth text
// there would read past the end of that array.
const ModusKachel kModi[] = {
    {VpnMode::fastest, QStringLiteral("vpn-modus-fastest")},
    {VpnMode::priority, QStringLiteral("vpn-modus-priority")},
    {VpnMode::fixed, QStringLiteral("vpn-modus-fixed")},
};

// The label starts without text: `aufbauen` or `profileBauen` sets it, and sets it again when the
// language changes.
QLabel *ueberschrift(const QString &name, QWidget *parent)
{
    QLabel *kopf = textLabel({}, name, TextStyle::heading, parent);
    QFont schrift = kopf->font();
    schrift.setWeight(QFont::DemiBold);
    kopf->setFont(schrift);
    kopf->setContentsMargins(16, 12, 16, 4);
    return kopf;
}

QPushButton *symbolKnopf(MaterialSymbol symbol, const QString &name, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setFlat(true);
    knopf->setAutoDefault(false);
    knopf->setFocusPolicy(Qt::StrongFocus);
    setSymbol(knopf, symbol);
    return knopf;
}

/// "<host>:<port>", the connect time and the fixed choice, as far as they are known.
QString profilZeile(const L &t, const VpnProfile &profil, bool fest)
{
    // Unknown parts are left out, so no separator stands alone. Host vpn.example, port 1194 and a
    // time of 42 give "vpn.example:1194 · 42 ms"; without endpoint, time and fixed choice the line
    // is empty.
    QStringList teile;
    if (const std::optional<VpnEndpoint> ziel = profil.endpoint())
        teile << QStringLiteral("%1:%2").arg(ziel->host).arg(ziel->port);
    // No entry for the id adds nothing, a negative value is shown as unavailable, and 0 or more
    // counts as milliseconds.
    const QMap<QString, qint64> &zeiten = VpnService::instance().measurements.value();
    if (const auto it = zeiten.constFind(profil.id); it != zeiten.cend())
        teile << (*it < 0 ? t.setbVpnLatencyUnavailable() : QStringLiteral("%1 ms").arg(*it));
    if (fest)
        teile << t.setbVpnActiveSelected();
    return teile.join(QStringLiteral(" · "));
}

// A change the file did not take is not shown either: the store reads the file again.
QCoro::Task<> zurueckZurDatei()
{
    co_await VpnStore::instance().neuLaden();
}

} // namespace

VpnSettingsScreen::VpnSettingsScreen(QWidget *parent) : SettingsPage(QStringLiteral("vpn-settings"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    // `scrollingColumn` hands the layout back through this reference. The layout's parent is the
    // scrolled content, and the rows are created as children of that widget, not of the page.
    QVBoxLayout *spalte = nullptr;
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(4);
    body()->addWidget(new TvContentArea(QStringLiteral("vpn-settings"), flaeche, this));
    QWidget *inhalt = spalte->parentWidget();

    auto *karte = new QFrame(inhalt);
    karte->setObjectName(QStringLiteral("vpn-hinweis-karte"));
    karte->setFrameShape(QFrame::StyledPanel);
    auto *kartenSpalte = new QVBoxLayout(karte);
    kartenSpalte->setContentsMargins(16, 12, 16, 12);
    m_hinweis = textLabel({}, QStringLiteral("vpn-hinweis"), TextStyle::body, karte);
    m_hinweis->setWordWrap(true);
    kartenSpalte->addWidget(m_hinweis);
    spalte->addWidget(karte);

    auto *aussen = new QHBoxLayout;
    aussen->setContentsMargins(16, 8, 8, 8);
    m_aussen = textLabel({}, QStringLiteral("vpn-aussen"), TextStyle::body, inhalt);
    m_aussen->setWordWrap(true);
    aussen->addWidget(m_aussen, 1);
    m_ring = new LadeRing(inhalt, 2);
    m_ring->setFixedSize(20, 20);
    aussen->addWidget(m_ring);
    m_messen = new QPushButton(inhalt);
    m_messen->setObjectName(QStringLiteral("vpn-aussen-pruefen"));
    m_messen->setFlat(true);
    m_messen->setAutoDefault(false);
    m_messen->setFocusPolicy(Qt::StrongFocus);
    // Needs no `this`: the outcome reaches the page through the observables connected further
    // down.
    connect(m_messen, &QPushButton::clicked, this, [] { startDetached(VpnService::instance().adressePruefen()); });
    aussen->addWidget(new FocusRing(m_messen, inhalt));
    spalte->addLayout(aussen);

    // Returns the row and not the ring around it, because texts, states and clicks belong to the
    // row.
    const auto zeile = [&](SettingsRow::Art art, const QString &name) {
        auto *row = new SettingsRow(art, name, inhalt);
        spalte->addWidget(new FocusRing(row, inhalt, kEcke));
        return row;
    };
    m_nutzen = zeile(SettingsRow::Art::schalter, QStringLiteral("vpn-nutzen"));
    // The new value is the opposite of what the store holds at the moment of the click. The empty
    // arguments are the settings this click does not concern.
    connect(m_nutzen, &SettingsRow::clicked, this,
            [this] { startDetached(speichern(!VpnStore::instance().enabled(), {}, {}, {})); });
    m_auto = zeile(SettingsRow::Art::schalter, QStringLiteral("vpn-auto"));
    connect(m_auto, &SettingsRow::clicked, this,
            [this] { startDetached(speichern({}, !VpnStore::instance().autoConnect(), {}, {})); });

    spalte->addWidget(settingsDivider(inhalt));
    m_auswahlKopf = ueberschrift(QStringLiteral("vpn-auswahl-kopf"), inhalt);
    spalte->addWidget(m_auswahlKopf);
    for (const ModusKachel &kachel : kModi) {
        SettingsRow *row = zeile(SettingsRow::Art::radio, kachel.name);
        connect(row, &SettingsRow::clicked, this,
                [this, modus = kachel.modus] { startDetached(speichern({}, {}, modus, {})); });
        m_modi << row;
    }

    spalte->addWidget(settingsDivider(inhalt));
    m_kontenKopf = ueberschrift(QStringLiteral("vpn-konten-kopf"), inhalt);
    spalte->addWidget(m_kontenKopf);
    // A container of its own lets `profileBauen` empty the whole layout and find out with one
    // `isAncestorOf` whether the focus is on a card.
    m_kontenFlaeche = new QWidget(inhalt);
    m_konten = new QVBoxLayout(m_kontenFlaeche);
    m_konten->setContentsMargins(0, 0, 0, 0);
    m_konten->setSpacing(4);
    spalte->addWidget(m_kontenFlaeche);

    m_neu = new QPushButton(inhalt);
    m_neu->setObjectName(QStringLiteral("vpn-neu"));
    m_neu->setFlat(true);
    m_neu->setAutoDefault(false);
    m_neu->setFocusPolicy(Qt::StrongFocus);
    setSymbol(m_neu, kSymbolAdd);
    connect(m_neu, &QPushButton::clicked, this, [this] { startDetached(bearbeiten(std::nullopt)); });
    spalte->addWidget(new FocusRing(m_neu, inhalt), 0, Qt::AlignLeading);

    m_nord = textLabel({}, QStringLiteral("vpn-nord"), TextStyle::caption, inhalt);
    m_nord->setWordWrap(true);
    m_nord->setContentsMargins(16, 8, 16, 8);
    spalte->addWidget(m_nord);
    spalte->addStretch(1);

    // With `this` as the receiver, Qt ends these connections when the page is destroyed, while the
    // service lives on.
    VpnService &dienst = VpnService::instance();
    connect(&dienst.publicAddress, &ObservableSignal::changed, this, [this] { aussenZeile(); });
    connect(&dienst.checking, &ObservableSignal::changed, this, [this] { aussenZeile(); });
    connect(&dienst.measurements, &ObservableSignal::changed, this, [this] { profileBauen(); });

    aufbauen();
    focusWithFirstFrame(m_nutzen);
    // The first switch takes the focus, the notice above it stays in view: a page opens at its top.
    afterFrame(this, [this, flaeche] {
        // The second round lets the focus set above, and scrolling that follows it, come first, so
        // that the 0 is written last. The raw `flaeche` may be captured because both calls are
        // dropped with the page.
        afterFrame(this, [flaeche] {
            if (auto *area = qobject_cast<QScrollArea *>(flaeche))
                area->verticalScrollBar()->setValue(0);
        });
    });
    // Started after the connections above, so that changes to the observables during the check
    // reach the page.
    startDetached(dienst.adressePruefen());
}

void VpnSettingsScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    const VpnStore &store = VpnStore::instance();
    setTitle(QStringLiteral("VPN"));
    m_hinweis->setText(t.setbVpnAndroidOnly());
    m_messen->setText(t.setbVpnAussenPruefen());
    m_nutzen->setText(t.setbVpnUse());
    m_nutzen->setZeile(t.setbVpnUseHint());
    m_nutzen->setAn(store.enabled());
    m_auto->setText(t.setbVpnAutoConnect());
    m_auto->setAn(store.autoConnect());
    m_auswahlKopf->setText(t.setbVpnSelection());
    const QString modusTexte[] = {t.setbVpnModeFastest(), t.setbVpnModePriority(), t.setbVpnModeFixed()};
    for (qsizetype i = 0; i < m_modi.size(); ++i) {
        m_modi[i]->setText(modusTexte[i]);
        m_modi[i]->setAn(store.mode() == kModi[i].modus);
    }
    m_neu->setText(t.setbVpnAdd());
    m_nord->setText(t.setbVpnNordHint());
    aussenZeile();
    profileBauen();
}

// Runs for a new address as well as for the start and end of a check. While a check runs, the last
// known address stays on display beside the ring; an empty address gives the "unknown" text.
void VpnSettingsScreen::aussenZeile()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const VpnService &dienst = VpnService::instance();
    const QString adresse = dienst.publicAddress.value();
    m_aussen->setText(adresse.isEmpty() ? texte->setbVpnAussenUnbekannt() : texte->setbVpnAussen(adresse));
    const bool prueft = dienst.checking.value();
    m_ring->setVisible(prueft);
    // The button comes back once the check ended; the focus it had stays on the row's place.
    const bool hatteFokus = m_messen->hasFocus();
    // The parent is the `FocusRing` around the button, so both vanish together. The focus had to
    // be read before this, since Qt takes it from a widget that is hidden.
    m_messen->parentWidget()->setVisible(!prueft);
    if (hatteFokus && prueft)
        m_nutzen->setFocus(Qt::OtherFocusReason);
}

void VpnSettingsScreen::profileBauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    // Read before the cards are deleted. Afterwards `fokus` may point to a deleted widget, so it
    // is only compared with `m_neu` and never dereferenced.
    const QWidget *fokus = QApplication::focusWidget();
    const bool fokusDrin = fokus && m_kontenFlaeche->isAncestorOf(fokus);
    // `takeAt` passes the item to the caller, and deleting a layout item does not delete its
    // widget, hence the two deletes.
    while (QLayoutItem *item = m_konten->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<VpnProfile> profile = VpnStore::instance().lebende();
    m_kontenKopf->setText(texte->setbVpnAccounts(profile.size(), kMaxProfile));
    for (qsizetype i = 0; i < profile.size(); ++i)
        m_konten->addWidget(profilKarte(profile[i], int(i)));
    m_neu->parentWidget()->setVisible(profile.size() < kMaxProfile);
    // A card that went away with the focus hands it to the first card, else to the add button.
    if (fokusDrin || (fokus == m_neu && !m_neu->isVisibleTo(this))) {
        // Also reached when the third access was just added with the add button: the button is
        // hidden and the first card takes over. The lookup depends on the row name that
        // `profilKarte` gives to position 0.
        QWidget *ziel = profile.isEmpty() ? static_cast<QWidget *>(m_neu)
                                          : m_kontenFlaeche->findChild<SettingsRow *>(QStringLiteral("vpn-konto-0"));
        if (ziel)
            ziel->setFocus(Qt::OtherFocusReason);
    }
}

// In fixed mode a click on the row picks this access; in the other modes it opens the editor,
// which the edit button does in every mode. `L::of` relies on `profileBauen` having found texts
// first.
QWidget *VpnSettingsScreen::profilKarte(const VpnProfile &profil, int stelle)
{
    const L t = L::of(this);
    const VpnStore &store = VpnStore::instance();
    const bool festModus = store.mode() == VpnMode::fixed;
    // A fixed id that is still stored marks no card while another mode is chosen.
    const bool fest = festModus && store.fixedId() == profil.id;

    auto *karte = new QWidget(m_kontenFlaeche);
    auto *reihe = new QHBoxLayout(karte);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(4);
    auto *row = new SettingsRow(festModus ? SettingsRow::Art::radio : SettingsRow::Art::schlicht,
                                QStringLiteral("vpn-konto-%1").arg(stelle), karte,
                                festModus ? std::nullopt : std::optional(MaterialSymbol::vpnLock));
    row->setText(profil.name);
    row->setZeile(profilZeile(t, profil, fest));
    row->setAn(fest);
    // The handlers capture copies, because `profil` refers into a list that is gone once
    // `profileBauen` returns.
    const QString id = profil.id;
    if (festModus)
        connect(row, &SettingsRow::clicked, this, [this, id] { startDetached(speichern({}, {}, {}, id)); });
    else
        connect(row, &SettingsRow::clicked, this, [this, profil] { startDetached(bearbeiten(profil)); });
    reihe->addWidget(new FocusRing(row, karte, kEcke), 1);

    // The names carry the position, not the id: after the first card is deleted, the former second
    // one becomes "vpn-konto-0".
    QPushButton *aendern = symbolKnopf(kSymbolEdit, QStringLiteral("vpn-konto-%1-bearbeiten").arg(stelle), karte);
    aendern->setToolTip(t.setbVpnEdit());
    connect(aendern, &QPushButton::clicked, this, [this, profil] { startDetached(bearbeiten(profil)); });
    reihe->addWidget(new FocusRing(aendern, karte));
    QPushButton *weg =
        symbolKnopf(MaterialSymbol::deleteBin, QStringLiteral("vpn-konto-%1-loeschen").arg(stelle), karte);
    connect(weg, &QPushButton::clicked, this, [this, id] { startDetached(loeschen(id)); });
    reihe->addWidget(new FocusRing(weg, karte));
    return karte;
}

// Callers set exactly one of the four arguments. Only the `m_nutzen` switch sets `enabled`, so a
// change of mode, auto-connect or fixed access leaves a running connection alone.
QCoro::Task<> VpnSettingsScreen::speichern(std::optional<bool> enabled, std::optional<bool> autoConnect,
                                           std::optional<VpnMode> mode, std::optional<QString> fixedId)
{
    // Taken before the first `co_await`: the page may be destroyed while the store writes, and
    // `this` must not be used afterwards without this check.
    const QPointer<VpnSettingsScreen> self(this);
    QCoro::Task<bool> sichern = VpnStore::instance().saveSettings(enabled, autoConnect, mode, fixedId);
    const bool gesichert = co_await std::move(sichern);
    if (!gesichert)
        co_await zurueckZurDatei();
    // A running connection stops whichever way the switch went; the next start connects by the new setting.
    if (enabled)
        VpnService::instance().disconnect();
    if (self)
        aufbauen();
}

// `id` is taken by value, so the coroutine keeps its own copy when the card that started it is
// deleted.
QCoro::Task<> VpnSettingsScreen::loeschen(QString id)
{
    const QPointer<VpnSettingsScreen> self(this);
    QCoro::Task<bool> weg = VpnStore::instance().remove(id);
    const bool gesichert = co_await std::move(weg);
    if (!gesichert)
        co_await zurueckZurDatei();
    if (self)
        aufbauen();
}

// Serves both adding and editing: the dialog gives a new access its id, so `upsert` can take
// either. A cancelled dialog ends here with no write and no rebuild.
QCoro::Task<> VpnSettingsScreen::bearbeiten(std::optional<VpnProfile> profil)
{
    const QPointer<VpnSettingsScreen> self(this);
    QCoro::Task<std::optional<VpnProfile>> dialog = VpnProfilDialog::bearbeiten(this, std::move(profil));
    const std::optional<VpnProfile> neu = co_await std::move(dialog);
    if (!neu)
        co_return;
    QCoro::Task<bool> sichern = VpnStore::instance().upsert(*neu);
    const bool gesichert = co_await std::move(sichern);
    if (!gesichert)
        co_await zurueckZurDatei();
    if (self)
        aufbauen();
}

void VpnSettingsScreen::changeEvent(QEvent *event)
{
    // The base class handles the event first; the texts set by hand, cards included, are then
    // fetched again.
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
