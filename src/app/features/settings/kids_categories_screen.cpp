/*
 * Edits which categories of one section a kids profile may see. The list stored in the live
 * profile is the only source of the ticks: a press or the suggestions change a copy of it, write
 * it back, refresh the model and start saving at once. Loading fills the model with the section's
 * categories, without adult ones, and then sets the ticks from the profile. That the catalogue has
 * to apply the new filter is announced only when the screen is destroyed, so several edits cause
 * one reload.
 */
#include "features/settings/kids_categories_screen.h"
#include "features/settings/kategorie_haken_modell.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/profiles/adult_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/haken_zeile.h"
#include "features/settings/kategorien_ansicht.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/window_going_away.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tolvek {

KidsCategoriesScreen::KidsCategoriesScreen(std::shared_ptr<Profile> profile, QString section, QString title,
                                           KategorienLader loader, QWidget *parent)
    : SettingsPage(QStringLiteral("kids-categories"), parent), m_section(std::move(section)), m_title(std::move(title)),
      m_modell(new KategorieHakenModell(this))
{
    // Only id and name are kept. Each later read or write looks the profile up by its id, so it
    // works on the manager's current object and not on the one passed in here. Without a profile
    // the id stays empty.
    if (profile) {
        m_profileId = profile->id;
        m_profileName = profile->name;
    }
    setFocusPolicy(Qt::ClickFocus);

    m_liste = new ZeilenListe(kZeilenHoehe, this);
    m_liste->setObjectName(QStringLiteral("kids-categories-list"));
    m_liste->setItemDelegate(new HakenZeile({kZeilenHoehe, 16, 52, TextStyle::body, TextStyle::caption}, m_liste));
    m_liste->setModel(m_modell);
    m_ansicht = new KategorienAnsicht(QStringLiteral("kids-categories"), m_liste, this);
    body()->addWidget(m_ansicht);

    m_vorschlag = new QPushButton(this);
    m_vorschlag->setObjectName(QStringLiteral("kids-categories-suggest"));
    m_vorschlag->setFlat(true);
    m_vorschlag->setIconSize({20, 20});
    setSymbol(m_vorschlag, MaterialSymbol::autoAwesome);
    // Reads the model at the moment of the click, so the suggestions cover the categories loaded
    // by then.
    connect(m_vorschlag, &QPushButton::clicked, this, [this] { applySuggestions(m_modell->kategorien()); });
    m_ansicht->unterDenHinweis(new FocusRing(m_vorschlag));

    const auto schalte = [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        const QString id = index.data(kRowKeyRole).toString();
        // The present state comes from the stored list, not from the tick shown, so the switch is
        // right even if the two should differ.
        toggle(id, !erlaubt().contains(id));
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, schalte);
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, schalte);

    retranslate();
    focusWithFirstFrame(m_liste);
    startDetached(laden(std::move(loader)));
}

KidsCategoriesScreen::~KidsCategoriesScreen()
{
    // What the kids profile may see changed: the catalogue and every list apply the new filter. At the program's end
    // nothing reloads; the next start reads the stored profile.
    if (m_geaendert && !windowGoingAway(this)) {
        // Raised by one for the whole visit, however many ticks were changed.
        AppSettings &settings = AppSettings::instance();
        settings.revision.set(settings.revision.value() + 1);
    }
}

bool KidsCategoriesScreen::kindgerecht(const QString &name)
{
    // Compiled once and shared by all calls. The words match anywhere in the name and in any case,
    // so "KINDERFILME" is found through "kinder".
    static const QRegularExpression kVorschlag(
        QStringLiteral("(kids|kinder|family|familie|animation|cartoon|zeichentrick|junior|disney|nick)"),
        QRegularExpression::CaseInsensitiveOption);
    return kVorschlag.match(name).hasMatch();
}

QList<VodCategory> KidsCategoriesScreen::shown() const
{
    return m_modell->kategorien();
}

QCoro::Task<> KidsCategoriesScreen::laden(KategorienLader loader)
{
    // The screen may be closed during the request; none of its members may be touched until this
    // pointer has been tested.
    const QPointer<KidsCategoriesScreen> self(this);
    ProviderResult<QList<VodCategory>> ergebnis = co_await loader();
    if (!self)
        co_return;
    if (ergebnis.error) {
        m_fehler = kategorienFehlerText(*ergebnis.error);
        retranslate();
        m_ansicht->zeigeFehler();
        co_return;
    }
    // In the order the active profile gave its own lists, whichever profile is edited here.
    QList<VodCategory> kategorien = CategoryOrderStore::instance().applyOrderOnly(m_section, ergebnis.value);
    kategorien.removeIf([](const VodCategory &k) { return AdultFilter::isAdultCategory(k); });
    m_modell->setKategorien(std::move(kategorien));
    // The profile is read after the wait, so the ticks show the list as it stands now and not as
    // it was when the screen opened.
    m_modell->setAngehakt(erlaubt());
    m_ansicht->zeigeListe(this);
}

QStringList KidsCategoriesScreen::erlaubt() const
{
    // A profile that no longer exists and a section without an entry both give an empty list. The
    // result is a copy, so changing it does not touch the profile.
    const std::shared_ptr<Profile> profil = ProfileManager::instance().liveProfile(m_profileId);
    const QStringList *liste = profil ? profil->allowed.find(m_section) : nullptr;
    return liste ? *liste : QStringList();
}

void KidsCategoriesScreen::toggle(const QString &id, bool on)
{
    // Capturing the id by reference works because schreiben runs the change before it returns.
    schreiben([&id, on](QStringList &liste) {
        if (!on)
            liste.removeAll(id);
        else if (!liste.contains(id))
            liste.append(id);
    });
}

void KidsCategoriesScreen::applySuggestions(const QList<VodCategory> &shown)
{
    // Suggestions only add: existing ticks stay, and an id already in the list is not added twice.
    // A matching name is still passed over if the category is marked adult or its name counts as
    // adult.
    schreiben([&shown](QStringList &liste) {
        for (const VodCategory &k : shown)
            if (kindgerecht(k.name) && !k.adult && !AdultFilter::isAdultName(k.name) && !liste.contains(k.id))
                liste.append(k.id);
    });
}

void KidsCategoriesScreen::schreiben(const std::function<void(QStringList &liste)> &aendern)
{
    // If the profile was removed meanwhile, nothing is written, and the change does not count for
    // the reload either.
    const std::shared_ptr<Profile> profil = ProfileManager::instance().liveProfile(m_profileId);
    if (!profil)
        return;
    // The change works on a copy that then replaces the section's entry, so a section without an
    // entry gets one here.
    QStringList liste = erlaubt();
    aendern(liste);
    profil->allowed.insert(m_section, liste);
    m_geaendert = true;
    // The ticks follow the new list at once, without waiting for the save.
    m_modell->setAngehakt(liste);
    // Named as the changed profile, so that the list is stamped and reaches the other devices like any edit.
    startDetached([](std::shared_ptr<Profile> geaendert) -> QCoro::Task<> {
        // The profile comes in as a parameter and so lives in the coroutine's frame; a capture
        // would be gone with the temporary lambda while the save still runs.
        co_await ProfileManager::instance().saveProfiles(std::move(geaendert));
    }(profil));
}

void KidsCategoriesScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void KidsCategoriesScreen::retranslate()
{
    const L t = L::of(this);
    // Joined from the two stored parts: the profile "Kids" and the title "Filme" give "Kids:
    // Filme". Both parts stay as they were passed in when the language changes.
    setTitle(m_profileName + QStringLiteral(": ") + m_title);
    m_ansicht->hinweis()->setText(t.setbKidsCategoriesHint());
    // Before a failure the error is empty, which does no harm as the label's page is not shown
    // then.
    m_ansicht->fehler()->setText(t.setbLoadError(m_fehler));
    m_vorschlag->setText(t.setbKidsSuggestCategories());
}

} // namespace tolvek
