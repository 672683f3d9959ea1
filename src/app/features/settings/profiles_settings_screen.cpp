/*
 * Draws the live profiles as cards, with one row below them to add a profile and one to sync, and
 * runs the work behind each click as a detached coroutine. The cards are never patched in place:
 * the flows end in redraw(), which throws them away and builds new ones from the store. So that
 * this does not lose the focus, merkeFokus() follows the application's focus and keeps the last
 * card position in m_fokus, from which redraw() picks the new target. A coroutine may outlive the
 * page, so each one holds a QPointer to it and checks that before it touches the page after a
 * wait.
 */
#include "features/settings/profiles_settings_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "features/settings/profil_import_dialog.h"
#include "features/settings/profil_zeile.h"
#include "features/settings/profile_detail_screen.h"
#include "features/settings/settings_row.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_scope.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr qreal kKartenAvatar = 20;
constexpr int kKartenSymbol = 24;
constexpr int kSyncRing = 22;
constexpr qreal kSyncRingStrich = 2;
constexpr int kKartenAbstand = 8;
constexpr int kNeuBreite = 400;
// The answer of the main button in both dialogs below. The flows compare the returned optional
// with it, and an empty optional differs from every value, so a dialog that ends without an answer
// counts as a cancel.
const QString kProfilAntwortJa = QStringLiteral("ja");

/// The surface of one card; its controls sit inside with room for their focus rings.
QFrame *profilKarte(const QString &name, QWidget *parent)
{
    auto *karte = new QFrame(parent);
    karte->setObjectName(name);
    karte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    // Has to stay a QHBoxLayout: redraw() casts the card's layout back to that type, because a
    // plain QLayout cannot add the delete button with a stretch and an alignment.
    auto *reihe = new QHBoxLayout(karte);
    reihe->setContentsMargins(4, 4, 8, 4);
    reihe->setSpacing(4);
    return karte;
}

// The pixmap is drawn once, with the text colour and pixel ratio of this moment. The parent is
// asked for its ratio, so it must not be null.
QLabel *profilSymbol(MaterialSymbol symbol, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setFixedSize(kKartenSymbol, kKartenSymbol);
    label->setPixmap(materialPixmap(symbol, kKartenSymbol, AppAccent::textColor(), parent->devicePixelRatioF()));
    return label;
}

/// The tags below a profile's name: active, kids, PIN, in this order, else that it is an adult profile.
QString profilMarken(const L &l, const Profile &profil, const QString &aktivId)
{
    QStringList marken;
    if (profil.id == aktivId)
        marken << l.profileActive();
    if (profil.isKids)
        marken << l.profileKids();
    if (profil.hatPin())
        marken << l.profilePinProtected();
    // Adult is only the fallback for an empty list: an active adult profile without a PIN reads
    // just as active, while an active kids profile with a PIN shows all three tags, joined by
    // dots.
    return marken.isEmpty() ? l.profileAdult() : marken.join(QStringLiteral(" • "));
}

/// What the new-profile dialog collected; it outlives the dialog.
struct NeuesProfilEingabe
{
    QString name;
    bool kids = false;
};

// Builds the dialog without opening it. The handlers hold the input by shared pointer and write
// each change into it at once, so addProfile() can read it after the dialog has closed without
// asking the controls.
AntwortDialog *neuesProfilDialog(QWidget *context, std::shared_ptr<NeuesProfilEingabe> eingabe)
{
    auto *dialog = new AntwortDialog(context, QStringLiteral("profil-neu"));
    const L l = L::of(dialog);
    dialog->setTitel(l.profileNew());
    dialog->setContentWidth(kNeuBreite);

    TvTextField::Optionen o;
    o.label = l.setbProfileNameExample();
    o.outlineRadius = 4;
    o.textInputAction = TvTextField::TextInputAction::done;
    o.keyboardType = Qt::ImhNoAutoUppercase;
    // The name goes on exactly as typed, and stays empty when nothing was typed.
    o.onChanged = [eingabe](const QString &text) { eingabe->name = text; };
    auto *name = new TvTextField(std::move(o), dialog->tafel());
    name->setObjectName(QStringLiteral("profil-neu-name"));
    dialog->inhalt()->addWidget(name);
    dialog->inhalt()->addSpacing(8);

    auto *kids = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("profil-neu-kids"), dialog->tafel());
    kids->setText(l.profileKids());
    kids->setZeile(l.profileKidsHint());
    dialog->inhalt()->addWidget(new FocusRing(kids, dialog->tafel()));
    QLabel *warnung = textLabel(l.setbKidsTmdbText(), QStringLiteral("profil-neu-tmdb"), TextStyle::caption,
                                dialog->tafel(), Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor());
    warnung->setContentsMargins(16, 4, 16, 0);
    warnung->hide();
    dialog->inhalt()->addWidget(warnung);
    // The input holds the state and the switch only shows it: the first click turns false into
    // true and passes that to the row. The warning needs both a kids profile and no configured
    // TMDB key, and the key is looked up anew at each click.
    QObject::connect(kids, &SettingsRow::clicked, dialog, [kids, warnung, eingabe] {
        eingabe->kids = !eingabe->kids;
        kids->setAn(eingabe->kids);
        warnung->setVisible(eingabe->kids && !AppSettings::instance().tmdbKeyConfigured());
    });

    dialog->addTextButton(l.actionCancel(), QStringLiteral("profil-neu-abbrechen"));
    dialog->addMainButton(l.setbCreate(), QStringLiteral("profil-neu-anlegen"), kProfilAntwortJa);
    dialog->closeWith(context);
    return dialog;
}

// Builds the question only; deleteFromList() opens it and acts on the answer.
AntwortDialog *profilLoeschenFrage(QWidget *context, const QString &name)
{
    auto *frage = new AntwortDialog(context, QStringLiteral("profil-loeschen"));
    const L l = L::of(frage);
    frage->setTitel(l.setbDeleteProfileTitle(name));
    frage->inhalt()->addWidget(
        textLabel(l.setbDeleteProfileBody(), QStringLiteral("profil-loeschen-text"), TextStyle::body, frage->tafel()));
    frage->inhalt()->addSpacing(10);
    frage->inhalt()->addWidget(textLabel(l.setbDeleteProfileEverywhere(), QStringLiteral("profil-loeschen-ueberall"),
                                         TextStyle::caption, frage->tafel()));
    frage->addTextButton(l.actionCancel(), QStringLiteral("profil-loeschen-abbrechen"));
    frage->addMainButton(l.actionDelete(), QStringLiteral("profil-loeschen-ja"), kProfilAntwortJa,
                         AntwortDialog::Folge::endgueltig);
    frage->closeWith(context);
    return frage;
}

} // namespace

ProfilesSettingsScreen::ProfilesSettingsScreen(QWidget *parent) : SettingsPage(QStringLiteral("profiles"), parent)
{
    // A click on an empty spot gives the page itself the focus. redraw() treats that like no focus
    // at all and may bring it back to a card.
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    // In a focus scope the cards' buttons leave the arrows to the page's traversal, which moves by place and keeps
    // the delete buttons out of up and down moves, instead of walking the Tab order onto them.
    auto *bereich = new TvFocusScope(this);
    auto *huelle = new QVBoxLayout(bereich);
    huelle->setContentsMargins(0, 0, 0, 0);
    huelle->addWidget(scrollingColumn(spalte));
    body()->addWidget(bereich);
    spalte->setContentsMargins(16, 16, 16, 16);

    m_karten = new QWidget(this);
    m_kartenSpalte = new QVBoxLayout(m_karten);
    m_kartenSpalte->setContentsMargins(0, 0, 0, 0);
    m_kartenSpalte->setSpacing(kKartenAbstand);
    spalte->addWidget(m_karten);

    spalte->addSpacing(kKartenAbstand + 4);
    QFrame *addKarte = profilKarte(QStringLiteral("profile-add-card"), this);
    m_add = new ProfilZeile(QStringLiteral("profile-add"), ProfilZeile::Ende::nichts, addKarte);
    m_add->addVorne(profilSymbol(MaterialSymbol::personAdd, m_add));
    connect(m_add, &QAbstractButton::clicked, this, [this] { startDetached(addProfile()); });
    addKarte->layout()->addWidget(new FocusRing(m_add, addKarte));
    spalte->addWidget(addKarte);

    spalte->addSpacing(kKartenAbstand + 4);
    QFrame *syncKarte = profilKarte(QStringLiteral("profile-sync-card"), this);
    m_sync = new ProfilZeile(QStringLiteral("profile-sync"), ProfilZeile::Ende::nichts, syncKarte);
    m_syncSymbol = profilSymbol(MaterialSymbol::sync, m_sync);
    m_sync->addVorne(m_syncSymbol);
    m_ring = new LadeRing(m_sync, kSyncRingStrich);
    m_ring->setFixedSize(kSyncRing, kSyncRing);
    m_ring->hide();
    m_sync->addVorne(m_ring);
    // syncNow() sets the busy mark before its first wait, so further clicks are dropped while a
    // run is working. The mark is off while the import dialog waits for its answer.
    connect(m_sync, &QAbstractButton::clicked, this, [this] {
        if (!m_busy)
            startDetached(syncNow());
    });
    syncKarte->layout()->addWidget(new FocusRing(m_sync, syncKarte));
    spalte->addWidget(syncKarte);

    // The handle is kept because the context object alone would end the connection only in the
    // QObject destructor, after the members that merkeFokus() reads are gone.
    m_fokusVerbindung =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) { merkeFokus(jetzt); });
    // Has to follow the building of all rows: it sets the texts of the add and sync rows and draws
    // the cards through redraw(). The cards are thus there at once, and refresh() draws them again
    // after the pull.
    retranslate();
    startDetached(refresh());
    // The first card as the cards stand at the first frame: a quick pull may have drawn them anew.
    afterFrame(this, [this] {
        // The rows are found in the order they were added, so the first is the top card. With no
        // profile the add row takes the focus.
        const QList<ProfilZeile *> zeilen = m_karten->findChildren<ProfilZeile *>();
        (zeilen.isEmpty() ? m_add : zeilen.first())->setFocus(Qt::OtherFocusReason);
    });
}

ProfilesSettingsScreen::~ProfilesSettingsScreen()
{
    // The cards go after this part of the page: the focus moves they cause must not reach it.
    disconnect(m_fokusVerbindung);
}

int ProfilesSettingsScreen::profileCount()
{
    return int(ProfileManager::instance().liveProfiles().size());
}

// Notes the profile id, whether the delete button had the focus, and the card's place: the delete
// button of the third card gives its id, true and 2. A focus outside the cards, or none, leaves
// the last note standing, which is what lets redraw() find the way back after a dialog.
void ProfilesSettingsScreen::merkeFokus(QWidget *fokus)
{
    if (!fokus || !m_karten->isAncestorOf(fokus))
        return;
    const QList<QWidget *> karten = m_karten->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < karten.size(); ++i)
        if (karten[i]->isAncestorOf(fokus))
            m_fokus = {karten[i]->property("profilId").toString(), qobject_cast<QToolButton *>(fokus) != nullptr, i};
}

void ProfilesSettingsScreen::redraw(bool fokusHolen)
{
    // The focus comes back to the card it was on when it was among the cards, has gone nowhere since (a dialog above
    // took it and left), or the caller knows it left from there.
    QWidget *fokus = QApplication::focusWidget();
    // When the focus sits on the add or sync row, only fokusHolen can make this true, so a redraw
    // after a pull does not drag the user back to the cards.
    const bool fokusZurueck = m_fokus && (fokusHolen || !fokus || fokus == this || m_karten->isAncestorOf(fokus));
    // A copy, since the focus moves caused below run merkeFokus(), which can overwrite m_fokus.
    const std::optional<KartenFokus> war = fokusZurueck ? m_fokus : std::nullopt;
    const QList<QWidget *> alte = m_karten->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Qt passes the focus of a widget being hidden on to another one. Clearing it first keeps it
    // from wandering across cards that are about to go.
    if (fokus && m_karten->isAncestorOf(fokus))
        fokus->clearFocus();
    // Out of the page at once, gone once the event that led here has been handled.
    for (QWidget *alt : alte) {
        alt->hide();
        // Without a parent the old cards are no longer found below m_karten, so the places counted
        // by merkeFokus() are those of the new cards alone.
        alt->setParent(nullptr);
        alt->deleteLater();
    }

    const L l = L::of(this);
    ProfileManager &store = ProfileManager::instance();
    const QList<std::shared_ptr<Profile>> profile = store.liveProfiles();
    const QString aktiv = store.activeId();
    // The last remaining profile gets no delete button; with two, both cards have one.
    const bool loeschbar = profile.size() >= 2;
    QWidget *neuerFokus = nullptr;
    for (int i = 0; i < profile.size(); ++i) {
        const std::shared_ptr<Profile> &p = profile[i];
        QFrame *karte = profilKarte(QStringLiteral("profile-card-") + p->id, m_karten);
        // Read back by merkeFokus() to tell which profile a card stands for.
        karte->setProperty("profilId", p->id);
        auto *zeile = new ProfilZeile(QStringLiteral("profile-open-") + p->id, ProfilZeile::Ende::weiter, karte);
        zeile->addVorne(new ProfileAvatar(p->avatarIndex, kKartenAvatar));
        zeile->setTitel(p->name);
        zeile->setZeile(profilMarken(l, *p, aktiv));
        // The captured pointer keeps the object this card was drawn from alive, even if the store
        // has replaced it by the time of the click.
        connect(zeile, &QAbstractButton::clicked, this, [this, p] { startDetached(openDetail(p)); });
        karte->layout()->addWidget(new FocusRing(zeile, karte));
        QToolButton *loeschen = nullptr;
        if (loeschbar) {
            loeschen = new QToolButton(karte);
            loeschen->setObjectName(QStringLiteral("profile-delete-") + p->id);
            loeschen->setAutoRaise(true);
            loeschen->setIconSize({24, 24});
            loeschen->setToolTip(l.actionDelete());
            setSymbol(loeschen, MaterialSymbol::deleteBin);
            setOnlyFromItsRow(loeschen);
            connect(loeschen, &QToolButton::clicked, this, [this, p] { startDetached(deleteFromList(p)); });
            static_cast<QHBoxLayout *>(karte->layout())
                ->addWidget(new FocusRing(loeschen, karte, 22), 0, Qt::AlignVCenter);
        }
        m_kartenSpalte->addWidget(karte);

        // The same profile wins over the same place, wherever it now stands. If it is gone, the
        // card now at its place takes over, limited to the last one: of three cards, removing
        // place 1 focuses the new place 1, and removing place 2 gives min(2, 1) = 1. When the
        // delete button is gone too, as with a single profile left, its row gets the focus.
        if (war && p->id == war->id)
            neuerFokus = war->loeschen && loeschen ? static_cast<QWidget *>(loeschen) : zeile;
        else if (war && !neuerFokus && i == std::min<int>(war->karte, profile.size() - 1))
            neuerFokus = zeile;
    }
    m_karten->setHidden(profile.isEmpty());
    // With at least one card the loop has found a target, so the add row is reached only when no
    // profile is left.
    if (war)
        (neuerFokus ? neuerFokus : m_add)->setFocus(Qt::OtherFocusReason);
}

void ProfilesSettingsScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_syncSymbol->setHidden(busy);
    m_ring->setVisible(busy);
}

QCoro::Task<> ProfilesSettingsScreen::refresh()
{
    const QPointer<ProfilesSettingsScreen> self(this);
    // The cards are drawn again whatever the pull brought, as its outcome is not looked at here.
    co_await SyncService::instance().pullAfterSetup();
    if (self)
        redraw();
}

QCoro::Task<> ProfilesSettingsScreen::openDetail(std::shared_ptr<Profile> profile)
{
    const QPointer<ProfilesSettingsScreen> self(this);
    // The route is made before the wait: g++ 12 destroys a temporary converted inside a co_await twice.
    Navigator::Route route = [profile](QWidget *parent) { return new ProfileDetailScreen(profile, parent); };
    co_await Navigator::instance().pushUndWarten(std::move(route));
    // The page below the detail page lost the focus while it was hidden: it goes back to the card that opened it.
    if (self)
        redraw(true);
}

QCoro::Task<> ProfilesSettingsScreen::addProfile()
{
    const QPointer<ProfilesSettingsScreen> self(this);
    auto eingabe = std::make_shared<NeuesProfilEingabe>();
    AntwortDialog *dialog = neuesProfilDialog(this, eingabe);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!self || antwort != kProfilAntwortJa)
        co_return;
    const QString name = eingabe->name;
    const bool kids = eingabe->kids;
    // From here on the profile is created even if the page closes; only the redraw depends on the
    // page.
    co_await ProfileManager::instance().createProfile(name, kids);
    if (self)
        redraw();
}

QCoro::Task<> ProfilesSettingsScreen::deleteFromList(std::shared_ptr<Profile> profile)
{
    const QPointer<ProfilesSettingsScreen> self(this);
    // A copy by value, so that the PIN check, the question and the deletion all speak of the same
    // name and id, whatever happens to the shared object during the waits.
    const Profile profil = *profile;
    const bool offen = co_await verifyProfilePin(this, profil);
    if (!offen || !self)
        co_return;
    AntwortDialog *frage = profilLoeschenFrage(this, profil.name);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(frage);
    if (!self || antwort != kProfilAntwortJa)
        co_return;
    // Once confirmed both steps run to their end: the deletion is the user's, whether or not the page stays.
    const QString id = profil.id;
    co_await ProfileManager::instance().deleteProfile(id);
    // Comes after the local deletion, which stays done if this fails; the user is then told that
    // the profile was not removed everywhere.
    const bool ueberall = co_await SyncService::instance().purgeProfile(id);
    // The texts come from AppTexte and not from the page, which may be gone by now.
    if (!ueberall)
        Messenger::instance().zeigen(AppTexte::texte().setbDeleteEverywhereFailed());
    if (self)
        redraw();
}

QCoro::Task<> ProfilesSettingsScreen::syncNow()
{
    const QPointer<ProfilesSettingsScreen> self(this);
    setBusy(true);
    SyncService &sync = SyncService::instance();
    // The search belongs to the upload: it runs also when the page went meanwhile, and touches nothing of it.
    const bool hochgeladen = co_await sync.uploadNow();
    const QList<FoundProfile> gefunden = co_await sync.findProfiles();
    if (!self)
        co_return;
    setBusy(false);
    // Nothing to offer, so the run ends with one message: the number of live profiles after a good
    // upload, else the failure.
    if (gefunden.isEmpty()) {
        const L l = L::of(this);
        Messenger::instance().zeigen(hochgeladen ? l.setbSyncDoneProfiles(profileCount()) : l.setbSyncFailed());
        co_return;
    }

    auto auswahl = std::make_shared<ProfilImportDialog::Auswahl>();
    auswahl->gefunden = gefunden;
    // Every find starts ticked. The dialog shares this selection, and the ticks are read from it
    // after the answer.
    for (const FoundProfile &fund : gefunden)
        auswahl->haken.insert(fund.profile.id, true);
    auto *dialog = new ProfilImportDialog(this, auswahl);
    dialog->closeWith(this);
    // The finds do not make the failed upload good: both results are shown, the failure beside the dialog.
    if (!hochgeladen)
        Messenger::instance().zeigen(L::of(this).setbSyncFailed());
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!self)
        co_return;
    if (antwort != ProfilImportDialog::kImportieren) {
        // Nothing imported: what is left of the run is its failed upload.
        if (!hochgeladen)
            Messenger::instance().zeigen(L::of(this).setbSyncFailed());
        co_return;
    }

    setBusy(true);
    const QList<FoundProfile> angehakt = auswahl->angehakt();
    // Counted before the import so that the message can tell the net gain. From 2 to 5 profiles it
    // reports 3 added and 5 in total; from 1 to 1, when one came in and the placeholder went, it
    // reports just the total.
    const int vorher = profileCount();
    // As above: the placeholder goes with the import it made redundant, whether or not the page stays.
    const std::optional<int> importiert = co_await sync.importProfiles(angehakt);
    co_await ProfileManager::instance().dropUntouchedPlaceholder();
    if (!self)
        co_return;
    const int nachher = profileCount();
    setBusy(false);
    // Drawn before the result is looked at, so the cards match the store after a failed import as
    // well.
    redraw();
    const L l = L::of(this);
    if (!importiert)
        Messenger::instance().zeigen(l.setbSyncFailed());
    else
        Messenger::instance().zeigen(nachher > vorher ? l.setbSyncProfilesAdded(nachher - vorher, nachher)
                                                      : l.setbSyncDoneProfiles(nachher));
}

void ProfilesSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// The tags and tooltips of the cards are set only while they are built, so a new language needs a
// full redraw and not just new row titles.
void ProfilesSettingsScreen::retranslate()
{
    const L l = L::of(this);
    setTitle(l.profiles());
    m_add->setTitel(l.profileAdd());
    m_sync->setTitel(l.syncNow());
    m_sync->setZeile(l.syncNowHint());
    redraw();
}

} // namespace tolvek
