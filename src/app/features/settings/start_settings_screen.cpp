/*
 * Builds a settings page for the start-page fields of one profile and saves each choice as soon as
 * it is made. A click on a window row or a switch goes through `speichern()`, a choice of
 * categories through a picker pushed as a route of its own. Both end in `speichereFuer()`, which
 * hands the change to the profile store. The rows hold no state of their own: `aktualisieren()`
 * sets them from `m_profile` after each change, and `retranslate()` ends with it too.
 */
#include "features/settings/start_settings_screen.h"

#include "core/profiles/profile.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "features/settings/kategorie_wahl.h"
#include "features/settings/settings_row.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// Saves a start-page field of the profile `id`, unless it has gone meanwhile (deleted here or by a pull): the store
// would put the change into the active profile instead.
void speichereFuer(const QString &id, ProfileLook look)
{
    ProfileManager &store = ProfileManager::instance();
    if (!store.liveProfile(id))
        return;
    // The lambda captures nothing and takes `id` and `look` as parameters: these are moved into
    // the coroutine's frame, while captures would be gone with the temporary lambda at the first
    // suspension.
    startDetached([](QString id, ProfileLook look) -> QCoro::Task<> {
        co_await ProfileManager::instance().saveProfileLook(std::move(id), std::move(look));
    }(id, std::move(look)));
}

} // namespace

// The rows are made without texts or states, and `retranslate()` fills in both, so it must come
// after the last row and label is created. An empty `quelle` falls back to `anbieterKategorien`.
StartSettingsScreen::StartSettingsScreen(std::shared_ptr<Profile> profile, QWidget *parent, KategorienQuelle quelle)
    : SettingsPage(QStringLiteral("start-settings"), parent), m_profile(std::move(profile)),
      m_quelle(quelle ? std::move(quelle) : KategorienQuelle(anbieterKategorien))
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    body()->addWidget(scrollingColumn(spalte));
    // Returns the row itself and not the ring around it, so that the members and connections below
    // work on the row.
    const auto zeile = [this, spalte](SettingsRow *row) {
        spalte->addWidget(new FocusRing(row, this));
        return row;
    };
    const auto hinweis = [this, spalte](const QString &name) {
        QLabel *label = hintLabel(name);
        spalte->addWidget(label);
        return label;
    };

    m_fensterHinweis = hinweis(QStringLiteral("start-window-hint"));
    // `m_fenster` gets its rows in the order of `kFenster`; `aktualisieren()` and `retranslate()`
    // rely on the shared index.
    for (const int stunden : kFenster) {
        SettingsRow *row =
            zeile(new SettingsRow(SettingsRow::Art::radio, QStringLiteral("start-window-%1").arg(stunden)));
        connect(row, &SettingsRow::clicked, this, [this, stunden] { speichern({.startStunden = stunden}); });
        m_fenster << row;
    }
    spalte->addSpacing(8);
    spalte->addWidget(settingsDivider(this));
    spalte->addSpacing(8);

    m_filme =
        zeile(new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("start-movies"), this, MaterialSymbol::movie));
    // The new value is worked out from the profile at the time of the click, so the switch flips
    // what is stored and not what was true when the page was built.
    connect(m_filme, &SettingsRow::clicked, this, [this] { speichern({.startFilme = !m_profile->startFilme}); });
    m_filmKategorien = zeile(new SettingsRow(SettingsRow::Art::weiter, QStringLiteral("start-movie-categories")));
    connect(m_filmKategorien, &SettingsRow::clicked, this, [this] { startDetached(waehleKategorien(true)); });
    spalte->addSpacing(8);
    spalte->addWidget(settingsDivider(this));
    spalte->addSpacing(8);

    m_serien = zeile(
        new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("start-series"), this, MaterialSymbol::liveTv));
    connect(m_serien, &SettingsRow::clicked, this, [this] { speichern({.startSerien = !m_profile->startSerien}); });
    m_serienKategorien = zeile(new SettingsRow(SettingsRow::Art::weiter, QStringLiteral("start-series-categories")));
    connect(m_serienKategorien, &SettingsRow::clicked, this, [this] { startDetached(waehleKategorien(false)); });
    spalte->addSpacing(8);
    spalte->addWidget(settingsDivider(this));

    m_leerHinweis = hinweis(QStringLiteral("start-empty-hint"));

    retranslate();
    focusWithFirstFrame(m_fenster.front());
}

QString StartSettingsScreen::auswahlText(const L &texte, const QStringList &auswahl)
{
    return auswahl.isEmpty() ? texte.setStartAllCategories() : texte.setStartSomeCategories(auswahl.size());
}

void StartSettingsScreen::aktualisieren()
{
    const Profile &p = *m_profile;
    // At most one row is on. A stored value outside `kFenster`, such as 48, leaves all of them
    // off.
    for (qsizetype i = 0; i < m_fenster.size(); ++i)
        m_fenster[i]->setAn(p.startStunden == kFenster[i]);
    // At least one of films and series stays on: the one that is on alone is locked.
    m_filme->setAn(p.startFilme);
    // With films on and series off, the film switch is disabled and the series switch stays
    // usable. With both on, or both off, neither is locked.
    m_filme->setEnabled(!(p.startFilme && !p.startSerien));
    m_serien->setAn(p.startSerien);
    m_serien->setEnabled(!(p.startSerien && !p.startFilme));
    // Categories can be chosen only for a kind that is switched on; `waehleKategorien()` checks
    // the same condition again.
    m_filmKategorien->setEnabled(p.startFilme);
    m_serienKategorien->setEnabled(p.startSerien);
    const L texte = L::of(this);
    m_filmKategorien->setZeile(auswahlText(texte, p.startFilmKategorien));
    m_serienKategorien->setZeile(auswahlText(texte, p.startSerienKategorien));
}

void StartSettingsScreen::speichern(ProfileLook look)
{
    // The store changes the live record at once; the rows read it back right away.
    speichereFuer(m_profile->id, std::move(look));
    // Also right when the profile has gone and nothing was saved: `m_profile` keeps the record
    // alive, and the rows show its values again.
    aktualisieren();
}

// Pushes the category picker for films or series and waits until its route ends. The picker saves
// through the callback it is given, so no result is read here; the wait serves to refresh the row
// and give it back the focus.
QCoro::Task<> StartSettingsScreen::waehleKategorien(bool filme)
{
    // A second OK while the picker is being pushed opens no second one.
    if (m_waehlt || !(filme ? m_profile->startFilme : m_profile->startSerien))
        co_return;
    // Set before the first suspension, so that a further click already finds it.
    m_waehlt = true;
    // The screen can be destroyed while the picker is open, so after the wait no member and no row
    // may be touched until `self` is checked.
    const QPointer<StartSettingsScreen> self(this);
    SettingsRow *row = filme ? m_filmKategorien : m_serienKategorien;
    const QString titel = m_profile->name + QStringLiteral(": ") + row->text();
    const QStringList auswahl = filme ? m_profile->startFilmKategorien : m_profile->startSerienKategorien;
    KategorienLader lader = m_quelle(filme ? QStringLiteral("vod") : QStringLiteral("series"));
    const QString id = m_profile->id;
    // Hides the member function of the same name. It captures the id and not `this`, so a
    // selection can still be saved when this screen is gone.
    auto speichern = [id, filme](QStringList neu) {
        ProfileLook look;
        if (filme)
            look.startFilmKategorien = std::move(neu);
        else
            look.startSerienKategorien = std::move(neu);
        speichereFuer(id, std::move(look));
    };
    // The route is made before the wait: g++ 12 destroys a temporary converted inside a co_await twice.
    Navigator::Route route = [=](QWidget *parent) {
        // Everything the picker needs was copied into locals, and the route captures those by
        // value; it must not reach into the screen.
        return new KategorieWahl(titel, auswahl, lader, speichern, parent);
    };
    co_await Navigator::instance().pushUndWarten(std::move(route));
    if (!self)
        co_return;
    m_waehlt = false;
    // Reads the saved selection into the summary line and sets the row's enabled state before the
    // row is given the focus.
    aktualisieren();
    row->setFocus(Qt::OtherFocusReason);
}

void StartSettingsScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void StartSettingsScreen::retranslate()
{
    const L t = L::of(this);
    setTitle(m_profile->name + QStringLiteral(": ") + t.setStartConfig());
    m_fensterHinweis->setText(t.setStartWindowHint());
    // The texts follow the order of `kFenster`: index 2 is 168 hours, which is 7 days. A new
    // window needs its text at the same place here, or the loop below reads past the end.
    const QString fenster[] = {t.setStartWindow24(), t.setStartWindow3d(), t.setStartWindow7d(), t.setStartWindow30d()};
    for (qsizetype i = 0; i < m_fenster.size(); ++i)
        m_fenster[i]->setText(fenster[i]);
    m_filme->setText(t.setStartMovies());
    m_filmKategorien->setText(t.setStartMovieCategories());
    m_serien->setText(t.setStartSeries());
    m_serienKategorien->setText(t.setStartSeriesCategories());
    m_leerHinweis->setText(t.setStartEmptyHint());
    // The summaries of the category rows are translated texts as well, and they are set only
    // there.
    aktualisieren();
}

} // namespace tolvek
