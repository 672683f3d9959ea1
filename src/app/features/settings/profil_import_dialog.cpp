/*
 * Lets the user tick which found profiles to import, and delete finds on the spot. The finds and
 * ticks sit in an Auswahl shared with the caller: a tick box writes there at once, and neuZeichnen
 * throws the rows away and builds them again from it. A delete runs as a coroutine through PIN,
 * question, deletion and rebuild. As a rebuild destroys the focused control, merkeFokus notes the
 * last focused row, and neuZeichnen uses that note to put the focus back.
 */
#include "features/settings/profil_import_dialog.h"

#include "core/config/app_texte.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/profil_zeile.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr qreal kImportAvatar = 18;
const QString kImportLoeschen = QStringLiteral("loeschen");

QColor importHinweisFarbe()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.7f);
    return farbe;
}

} // namespace

// A find without an entry in `haken` counts as not ticked, so whoever fills `gefunden` must add
// the ticks too.
QList<FoundProfile> ProfilImportDialog::Auswahl::angehakt() const
{
    QList<FoundProfile> liste;
    for (const FoundProfile &fund : gefunden)
        if (haken.value(fund.profile.id))
            liste << fund;
    return liste;
}

ProfilImportDialog::ProfilImportDialog(QWidget *requester, std::shared_ptr<Auswahl> auswahl)
    : AntwortDialog(requester, QStringLiteral("profil-import")), m_auswahl(std::move(auswahl))
{
    const L l = L::of(this);
    setContentWidth(kBreite);
    QLabel *hinweis = textLabel(l.setbFoundProfilesHint(), QStringLiteral("profil-import-hinweis"), TextStyle::caption,
                                tafel(), Qt::AlignLeft | Qt::AlignVCenter, importHinweisFarbe());
    hinweis->setContentsMargins(0, 0, 0, 8);
    inhalt()->addWidget(hinweis);
    m_zeilen = new QWidget(tafel());
    m_zeilen->setObjectName(QStringLiteral("profil-import-liste"));
    m_zeilenSpalte = new QVBoxLayout(m_zeilen);
    m_zeilenSpalte->setContentsMargins(0, 0, 0, 0);
    m_zeilenSpalte->setSpacing(2);
    inhalt()->addWidget(m_zeilen);
    addTextButton(l.actionCancel(), QStringLiteral("profil-import-abbrechen"));
    addMainButton(l.setbImportNow(), QStringLiteral("profil-import-los"), kImportieren);
    // m_zeilen has to exist by now, since merkeFokus reads it on a focus change anywhere in the
    // application.
    m_fokusVerbindung =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) { merkeFokus(jetzt); });
    neuZeichnen();
}

ProfilImportDialog::~ProfilImportDialog()
{
    // The rows go after this part of the dialog: the focus moves they cause must not reach it.
    disconnect(m_fokusVerbindung);
}

// A focus outside the rows leaves the last note as it is, so it survives a question or a move to
// the buttons below.
void ProfilImportDialog::merkeFokus(QWidget *fokus)
{
    if (!fokus || !m_zeilen->isAncestorOf(fokus))
        return;
    // The direct children are the rows in the order they were built, so the index is also the
    // place in `gefunden`: the delete button of the third row gives its id, true and 2.
    const QList<QWidget *> zeilen = m_zeilen->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < zeilen.size(); ++i)
        if (zeilen[i]->isAncestorOf(fokus))
            m_fokus = {zeilen[i]->property("profilId").toString(), qobject_cast<QToolButton *>(fokus) != nullptr, i};
}

void ProfilImportDialog::neuZeichnen(bool fokusHolen)
{
    const L l = L::of(this);
    setTitel(l.setbFoundProfilesTitle(m_auswahl->gefunden.size()));

    // The focus comes back to the row it was on, or to the one that took a deleted row's place, when it was
    // among the rows, has gone nowhere since, or the caller knows it left from there.
    QWidget *fokus = QApplication::focusWidget();
    const bool fokusZurueck = m_fokus && (fokusHolen || !fokus || m_zeilen->isAncestorOf(fokus));
    // A copy, because taking the old rows away moves the focus and may change m_fokus through
    // merkeFokus.
    const std::optional<ZeilenFokus> war = fokusZurueck ? m_fokus : std::nullopt;
    const QList<QWidget *> alte = m_zeilen->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Cleared before the rows are hidden, else Qt would pass the focus on to the next widget,
    // possibly another old row.
    if (fokus && m_zeilen->isAncestorOf(fokus))
        fokus->clearFocus();
    for (QWidget *alt : alte) {
        alt->hide();
        // Without its parent the row is gone from the layout and from findChildren at once. Its
        // deletion waits for the event loop, as the delete button that was clicked sits in one of
        // these rows.
        alt->setParent(nullptr);
        alt->deleteLater();
    }

    QWidget *neuerFokus = nullptr;
    const QColor text = AppAccent::textColor();
    for (int i = 0; i < m_auswahl->gefunden.size(); ++i) {
        const FoundProfile &fund = m_auswahl->gefunden[i];
        const QString id = fund.profile.id;
        auto *reihe = new QWidget(m_zeilen);
        reihe->setProperty("profilId", id);
        auto *layout = new QHBoxLayout(reihe);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);

        auto *zeile = new ProfilZeile(QStringLiteral("import-row-") + id, ProfilZeile::Ende::haken, reihe);
        zeile->addVorne(new ProfileAvatar(fund.profile.avatarIndex, kImportAvatar));
        zeile->setTitel(fund.profile.name);
        zeile->setZeile(fund.existsHere ? l.setbFoundHere(fund.label) : l.setbFoundNew(fund.label));
        // Set before toggled is connected, so that building a row does not write to `haken`.
        zeile->setChecked(m_auswahl->haken.value(id));
        connect(zeile, &QAbstractButton::toggled, this, [this, id](bool an) { m_auswahl->haken[id] = an; });
        layout->addWidget(new FocusRing(zeile, reihe), 1);
        m_zeilenSpalte->addWidget(reihe);
        // This device keeps its only profile: deleting it would only empty the vault of it.
        if (ProfileManager::instance().isOnlyLive(id)) {
            // Such a row has no delete button, so the focus goes to the row itself whichever
            // control had it.
            if (war && id == war->id)
                neuerFokus = zeile;
            continue;
        }

        auto *loeschKnopf = new QToolButton(reihe);
        loeschKnopf->setObjectName(QStringLiteral("import-delete-") + id);
        loeschKnopf->setAutoRaise(true);
        loeschKnopf->setIconSize({24, 24});
        loeschKnopf->setToolTip(l.actionDelete());
        setOnlyFromItsRow(loeschKnopf);
        tolvek::setSymbol(loeschKnopf, MaterialSymbol::deleteBin, text);
        // The handler keeps its own copy of the find, since a deletion changes the list that
        // `fund` refers to.
        connect(loeschKnopf, &QToolButton::clicked, this, [this, fund] { startDetached(loeschen(fund)); });
        layout->addWidget(new FocusRing(loeschKnopf, reihe, 22), 0, Qt::AlignVCenter);

        // The same profile wins over the same place. With the last of three rows deleted, the
        // noted place 2 is cut to 1, the new last row; with the first deleted, place 0 is now the
        // row that moved up.
        if (war && id == war->id)
            neuerFokus = war->loeschen ? static_cast<QWidget *>(loeschKnopf) : zeile;
        else if (war && !neuerFokus && i == std::min<int>(war->zeile, m_auswahl->gefunden.size() - 1))
            neuerFokus = zeile;
    }
    if (war) {
        // With no fitting row, as in an emptied list, the main button takes the focus.
        QWidget *ziel = neuerFokus ? neuerFokus : findChild<QWidget *>(QStringLiteral("profil-import-los"));
        ziel->setFocus(Qt::OtherFocusReason);
    }
}

// Each wait may outlive the dialog, so `self` is tested before members are used again.
QCoro::Task<> ProfilImportDialog::loeschen(FoundProfile fund)
{
    const QPointer<ProfilImportDialog> self(this);
    const QString id = fund.profile.id;
    // The PIN that guards the profile here, else the one it brought along.
    ProfileManager &store = ProfileManager::instance();
    const std::shared_ptr<Profile> hier = store.liveProfile(id);
    const Profile waechter = hier ? *hier : fund.profile;
    const bool offen = co_await verifyProfilePin(this, waechter);
    if (!self)
        co_return;
    // The questions over the dialog leave the focus on its first button when they close: it goes back to the row.
    if (!offen) {
        neuZeichnen(true);
        co_return;
    }

    const L l = L::of(this);
    auto *frage = new AntwortDialog(this, QStringLiteral("import-loeschen-frage"));
    frage->setTitel(l.setbDeleteProfileTitle(fund.profile.name));
    frage->inhalt()->addWidget(textLabel(l.setbDeleteProfileEverywhere(), QStringLiteral("import-loeschen-text"),
                                         TextStyle::body, frage->tafel()));
    frage->addTextButton(l.actionCancel(), QStringLiteral("import-loeschen-abbrechen"));
    frage->addMainButton(l.actionDelete(), QStringLiteral("import-loeschen-ja"), kImportLoeschen,
                         AntwortDialog::Folge::endgueltig);
    frage->closeWith(this);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(frage);
    if (!self)
        co_return;
    if (antwort != kImportLoeschen) {
        neuZeichnen(true);
        co_return;
    }

    // Both run to their end once confirmed: the deletion is the user's, whether or not the dialog stays open.
    co_await store.deleteProfile(id);
    const bool ueberall = co_await SyncService::instance().purgeProfile(id);
    // The text comes from AppTexte, as the dialog that L::of would need may be gone by now.
    if (!ueberall)
        Messenger::instance().zeigen(AppTexte::texte().setbDeleteEverywhereFailed());
    if (!self)
        co_return;
    m_auswahl->gefunden.removeIf([&id](const FoundProfile &f) { return f.profile.id == id; });
    m_auswahl->haken.remove(id);
    neuZeichnen(true);
}

} // namespace tolvek
