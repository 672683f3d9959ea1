/*
 * Builds the settings page for accesses: the box number, links to further pages, and for each
 * stored playlist a block with a row for the editor and one for its support chat. The constructor
 * creates the fixed rows; aufbauen() writes their texts and calls listen(), which builds the
 * playlist blocks anew. Since those rows do not survive a rebuild, the focus goes back by object
 * name and not by pointer. oeffnen() and supportOeffnen() therefore wait until the opened page
 * closes, call aufbauen() and only then fokusAuf().
 */
#include "features/settings/gruppe_zugaenge_screen.h"

#include "core/config/app_settings.h"
#include "core/profiles/profile_manager.h"
#include "core/support/support_service.h"
#include "core/utils/detached_task.h"
#include "core/vpn/vpn_store.h"
#include "features/settings/legale_listen_dialog.h"
#include "features/settings/playlists_karte.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/settings/settings_ziele.h"
#include "features/settings/tmdb_settings_screen.h"
#include "features/shared/box_nr_karte.h"
#include "features/shared/focus_ring.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/support/support_abzeichen.h"
#include "features/support/support_chat_screen.h"
#include "l10n/app_localizations.h"

#include <QApplication>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace tolvek {

namespace {

// A fixed German text that does not come from L. The user name is appended directly, hence the
// space at its end.
const QString kVersiegelt = QStringLiteral("Versiegelt · ");

bool versiegelt(const PlaylistEintrag &entry)
{
    // Only the exact value "1" counts; "true" or an empty field leaves the line unsealed.
    return entry.value(QStringLiteral("hidden")) == QStringLiteral("1");
}

/// The name a stored line is shown by: the address its customer may see, else its user name; a playlist or
/// portal line as the playlists card shows it.
QString zeigbar(const PlaylistEintrag &entry)
{
    if (sourceKindFrom(entry.value(QStringLiteral("kind"))) != SourceKind::xtream)
        return PlaylistsKarte::untertitel(entry);
    // The user name stands in for an empty address. It can be empty as well, which listenName()
    // catches with a fixed title.
    const QString adresse = AppSettings::adresseFuerKunde(entry);
    return adresse.isEmpty() ? entry.value(QStringLiteral("user")) : adresse;
}

/// The line's own name, else the name it is shown by; a line without either still needs a title.
QString listenName(const PlaylistEintrag &entry, const L &t)
{
    QString name = entry.value(QStringLiteral("name"));
    if (name.isEmpty())
        name = zeigbar(entry);
    return name.isEmpty() ? t.setPlaylistUntitled() : name;
}

// `parent` should be the widget that carries `spalte`: listen() passes its block here, so that row
// and ring go when the block is deleted.
SettingsRow *karte(SettingsRow::Art art, const QString &name, MaterialSymbol symbol, QWidget *parent,
                   QVBoxLayout *spalte)
{
    auto *row = new SettingsRow(art, name, parent, symbol);
    spalte->addWidget(new FocusRing(row, parent, GruppeZugaengeScreen::kEcke));
    return row;
}

} // namespace

GruppeZugaengeScreen::GruppeZugaengeScreen(QWidget *parent) : SettingsPage(QStringLiteral("gruppe-zugaenge"), parent)
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    // Sets `spalte` through its parameter; only after this call does the layout exist.
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(4);
    body()->addWidget(new TvContentArea(QStringLiteral("gruppe-zugaenge"), flaeche, this));
    // The widget inside the scroll area that carries the column. listen() finds it again as the
    // parent of m_kopf.
    QWidget *inhalt = spalte->parentWidget();

    // The box number is a stop of the remote too: a page scrolled down shows the card again only through the
    // focus, and while the number is there the card has no button of its own.
    auto *box = new BoxNrKarte(inhalt);
    box->setFocusPolicy(Qt::StrongFocus);
    spalte->addWidget(new FocusRing(box, inhalt, kEcke));
    m_tmdb = karte(SettingsRow::Art::weiter, QStringLiteral("zugaenge-tmdb"), MaterialSymbol::movie, inhalt, spalte);
    connect(m_tmdb, &SettingsRow::clicked, this, [this] {
        // The fixed rows survive a rebuild, but they too are passed by name, because oeffnen()
        // also serves the playlist rows, which do not.
        startDetached(oeffnen([](QWidget *parent) { return new TmdbSettingsScreen(parent); }, m_tmdb->objectName()));
    });
    m_vpn = karte(SettingsRow::Art::weiter, QStringLiteral("zugaenge-vpn"), MaterialSymbol::vpnLock, inhalt, spalte);
    connect(m_vpn, &SettingsRow::clicked, this, [this] {
        startDetached(oeffnen(settingsZielRoute(SettingsZiel::vpn, m_vpn->text()), m_vpn->objectName()));
    });

    m_kopf = textLabel({}, QStringLiteral("zugaenge-kopf"), TextStyle::heading, inhalt);
    QFont kopfSchrift = m_kopf->font();
    kopfSchrift.setWeight(QFont::DemiBold);
    m_kopf->setFont(kopfSchrift);
    m_kopf->setContentsMargins(16, 20, 16, 8);
    spalte->addWidget(m_kopf);
    // The blocks get a layout of their own, so that listen() can replace them without knowing
    // their position in the column.
    m_listenPlatz = new QVBoxLayout;
    m_listenPlatz->setContentsMargins(0, 0, 0, 0);
    spalte->addLayout(m_listenPlatz);

    spalte->addSpacing(12);
    m_editor = karte(SettingsRow::Art::weiter, QStringLiteral("zugaenge-editor"), kSymbolPlaylistNeu, inhalt, spalte);
    connect(m_editor, &SettingsRow::clicked, this, [this] {
        startDetached(oeffnen(settingsZielRoute(SettingsZiel::zugangsdaten, m_editor->text()), m_editor->objectName()));
    });
    spalte->addSpacing(12);
    m_legal = karte(SettingsRow::Art::weiter, QStringLiteral("zugaenge-legal"), kSymbolEntdecken, inhalt, spalte);
    m_legal->setFarben(AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary(), std::nullopt);
    connect(m_legal, &SettingsRow::clicked, this, [this] { startDetached(legaleListenZeigen()); });
    spalte->addStretch(1);

    // The rows have no texts and the playlist blocks do not exist before this call.
    aufbauen();
    focusWithFirstFrame(box);
}

// Without texts from L::tryOf() everything stays as it was, the playlist blocks included.
void GruppeZugaengeScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    const AppSettings &einst = AppSettings::instance();
    setTitle(t.setLicensesAndAccess());
    m_tmdb->setText(t.setTmdb());
    m_tmdb->setZeile(einst.tmdbKeyConfigured() ? t.setTmdbSubtitleOn() : t.setTmdbSubtitleOff());
    m_vpn->setText(QStringLiteral("VPN"));
    m_vpn->setZeile(VpnStore::instance().enabled() ? t.setSwitchedOn() : t.sportMeldungAus());
    m_kopf->setText(t.setPlaylists());
    // Replaces all playlist rows on each call; a pointer to one of the old rows must not be kept
    // beyond it.
    listen();

    m_editor->setText(t.setAddOrEditPlaylist());
    // If no line has the active id, this is the end iterator. The branch that reads it tests for
    // that first.
    const auto aktiv = std::find_if(einst.playlists.cbegin(), einst.playlists.cend(), [&einst](const auto &entry) {
        return entry.value(QStringLiteral("id")) == einst.activePlaylistId;
    });
    // The order decides. A sealed line comes first and shows its user name, before any branch that
    // would show an address. An active line of another kind than xtream follows; then a host that
    // is empty or only blanks counts as no access. What remains shows the customer's address, or
    // the user name if there is none.
    if (einst.lineVerborgen())
        m_editor->setZeile(kVersiegelt + einst.xtreamUsername.text());
    else if (einst.sourceKind != SourceKind::xtream && aktiv != einst.playlists.cend())
        m_editor->setZeile(zeigbar(*aktiv));
    else if (einst.xtreamHost.trimmed().isEmpty())
        m_editor->setZeile(t.setNoAccessYet());
    else if (const QString adresse = einst.hauptAdresseFuerKunde(); !adresse.isEmpty())
        m_editor->setZeile(adresse);
    else
        m_editor->setZeile(einst.xtreamUsername.text());
    m_legal->setText(t.setFindLegalPlaylists());
    m_legal->setZeile(t.setFindLegalPlaylistsHint());
}

// Builds the complete new block first and only then retires the old one. The new rows are children
// of `listen`, so one deletion later removes them all.
void GruppeZugaengeScreen::listen()
{
    const L t = L::of(this);
    const AppSettings &einst = AppSettings::instance();
    QWidget *inhalt = m_kopf->parentWidget();
    auto *listen = new QWidget(inhalt);
    listen->setObjectName(QStringLiteral("zugaenge-listen"));
    auto *spalte = new QVBoxLayout(listen);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(4);

    // With no playlists the hint is the block's whole content, as the loop below does not run.
    if (einst.playlists.isEmpty()) {
        QLabel *leer = hintLabel(QStringLiteral("zugaenge-keine-liste"));
        // The label was made without a parent; from here on the block owns it.
        leer->setParent(listen);
        leer->setText(t.setNoPlaylistYet());
        spalte->addWidget(leer);
    }
    for (qsizetype i = 0; i < einst.playlists.size(); ++i) {
        const PlaylistEintrag &entry = einst.playlists[i];
        const bool aktiv = entry.value(QStringLiteral("id")) == einst.activePlaylistId;
        // The index goes into the row names: the third line gets "zugaenge-liste-2" and
        // "zugaenge-support-2". After a rebuild the name leads to the row now at that position, or
        // to none if the list became shorter.
        const QString nr = QString::number(i);
        const QString name = listenName(entry, t);

        SettingsRow *liste = karte(SettingsRow::Art::weiter, QStringLiteral("zugaenge-liste-") + nr,
                                   aktiv ? kSymbolPlaylistAktiv : kSymbolPlaylist, listen, spalte);
        liste->setText(name);
        // Sealed is tested before active, so a sealed line shows its user name here even while it
        // is the active one.
        if (versiegelt(entry))
            liste->setZeile(kVersiegelt + entry.value(QStringLiteral("user")));
        else if (aktiv)
            liste->setZeile(t.setActiveWithHost(zeigbar(entry)));
        else
            liste->setZeile(zeigbar(entry));
        // The editor edits the active line: a card of another line opens it without switching.
        connect(liste, &SettingsRow::clicked, this, [this, liste] {
            // The bare pointer holds because the handler runs only while `liste`, its sender,
            // exists. Text and name are read before the page opens.
            startDetached(oeffnen(settingsZielRoute(SettingsZiel::zugangsdaten, liste->text()), liste->objectName()));
        });

        // The active line gets no symbol here, because a SupportAbzeichen is put in its place just
        // below.
        auto *support = new SettingsRow(SettingsRow::Art::weiter, QStringLiteral("zugaenge-support-") + nr, listen,
                                        aktiv ? std::nullopt : std::optional(kSymbolChat));
        if (aktiv)
            support->setAnfang(new SupportAbzeichen(kSymbolChat));
        support->setText(t.supTitle());
        support->setZeile(t.setSupportWritesTo(name));
        // The capture copies the entry. The reference points into the settings' list, which can
        // change while the row is still there.
        connect(support, &SettingsRow::clicked, this,
                [this, entry, support] { startDetached(supportOeffnen(entry, support->objectName())); });
        auto *einzug = new QHBoxLayout;
        einzug->setContentsMargins(kSupportEinzug, 0, 0, 0);
        einzug->addWidget(new FocusRing(support, listen, kEcke));
        spalte->addLayout(einzug);
    }

    if (m_listen) {
        // The old blocks may hold the row whose press got here: they go once the press is over.
        m_listen->hide();
        // Until the event loop deletes it, the old block still has rows with the same names as the
        // new ones. Being hidden, it takes no room in the layout, and fokusAuf() passes over it.
        m_listen->deleteLater();
    }
    m_listen = listen;
    m_listenPlatz->addWidget(listen);
    // At once, not with the layout's next turn: the focus may go back to one of the new rows right away.
    listen->show();
}

// Both arguments are taken by value, since the clicked row may be gone when the wait ends.
QCoro::Task<> GruppeZugaengeScreen::oeffnen(Navigator::Route route, QString fokus)
{
    const QPointer<GruppeZugaengeScreen> self(this);
    auto geschlossen = Navigator::instance().pushUndWarten(std::move(route));
    co_await geschlossen;
    if (!self)
        co_return;
    // The rebuild comes before the focus: set earlier, the focus could land on a playlist row that
    // is about to be hidden.
    aufbauen();
    fokusAuf(fokus);
}

// Works on its own copy of the line, so a change to the stored playlists meanwhile does not
// matter.
QCoro::Task<> GruppeZugaengeScreen::supportOeffnen(PlaylistEintrag entry, QString fokus)
{
    const QPointer<GruppeZugaengeScreen> self(this);
    // Host, then password, then user: the three values have one type, so the compiler would not
    // notice a swap.
    const QString key = SupportService::keyFuerListe(entry.value(QStringLiteral("host")),
                                                     entry.value(QStringLiteral("pass")),
                                                     entry.value(QStringLiteral("user")));
    const QString name = listenName(entry, L::of(this));
    // The route holds copies of key and name and depends neither on this page nor on the entry.
    Navigator::Route chat = [key, name](QWidget *parent) { return new SupportChatScreen(key, name, parent); };
    auto geschlossen = Navigator::instance().pushUndWarten(std::move(chat));
    co_await geschlossen;
    if (!self)
        co_return;
    aufbauen();
    fokusAuf(fokus);
}

// Nothing follows the wait, so the page needs no QPointer here; the answer is not used and nothing
// is rebuilt.
QCoro::Task<> GruppeZugaengeScreen::legaleListenZeigen()
{
    auto *dialog = new LegaleListenDialog(this);
    auto antwort = AntwortDialog::oeffneUndWarte(dialog);
    co_await antwort;
}

// Searches the whole tree below the page, since the rows sit deep inside it. The first visible
// match gets the focus; without one the focus stays where it is.
void GruppeZugaengeScreen::fokusAuf(const QString &name)
{
    // The blocks that a rebuild replaced are hidden until they are gone.
    for (QWidget *ziel : findChildren<QWidget *>(name)) {
        if (ziel->isVisible()) {
            ziel->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void GruppeZugaengeScreen::changeEvent(QEvent *event)
{
    // The playlist rows get their texts only when they are built, so a new language needs the full
    // aufbauen() with its listen().
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
