/*
 * Offers the profiles as tiles and turns a choice into the active profile and the home screen. A
 * click, or the first showing with a single profile, starts waehlen(), which checks the PIN,
 * switches and then replaces the routes. While that runs, m_waehlt holds off a second choice and
 * stops changes in the settings from scheduling a rebuild. Otherwise each change of the settings'
 * revision builds the tiles anew and puts the focus back by profile id.
 */
#include "features/startup/profile_picker_screen.h"

#include "core/config/app_settings.h"
#include "core/config/branding.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/home/home_shell.h"
#include "features/shared/after_frame.h"
#include "features/shared/flow_layout.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/tv_focus_scope.h"
#include "features/startup/profil_kachel.h"
#include "features/startup/start_label.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kTitelGroesse = 28;
constexpr int kTitelAbstand = 36;
constexpr int kKachelAbstand = 28;
constexpr qreal kKachelRadius = 16;

} // namespace

ProfilePickerScreen::ProfilePickerScreen(QWidget *parent, Scheduler *scheduler, Clock *clock)
    : QWidget(parent), m_scheduler(scheduler ? *scheduler : Scheduler::system()),
      m_clock(clock ? *clock : Clock::system()),
      m_titel(startLabel(QStringLiteral("picker-titel"), kTitelGroesse, 1, this)),
      m_fusszeile(startLabel(QStringLiteral("picker-fusszeile"), kFusszeileGroesse, 0.5, this)),
      m_kacheln(new TvFocusScope(this))
{
    setObjectName(QStringLiteral("ProfilePickerScreen"));
    QFont titelSchrift = m_titel->font();
    titelSchrift.setWeight(QFont::DemiBold);
    m_titel->setFont(titelSchrift);
    m_kacheln->setObjectName(QStringLiteral("picker-kacheln"));
    // Has to be in place before kachelnBauen(), which adds the tiles through the scope's layout.
    new FlowLayout(m_kacheln, kKachelAbstand);

    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(kKachelAbstand, kKachelAbstand, kKachelAbstand, kFusszeileRand);
    spalte->setSpacing(0);
    spalte->addStretch(1);
    spalte->addWidget(m_titel);
    spalte->addSpacing(kTitelAbstand);
    spalte->addWidget(m_kacheln);
    spalte->addStretch(1);
    spalte->addWidget(m_fusszeile);

    kachelnBauen();
    retranslate();
    // A profile switch raises the revision; the tiles follow the store.
    connect(&AppSettings::instance().revision, &ObservableSignal::changed, this, [this] {
        // During a choice the switch itself raises the revision, and this screen is about to be
        // replaced anyway. Otherwise the rebuild is put off, so no tile is deleted from inside the
        // signal.
        if (!m_waehlt)
            afterFrame(this, [this] { kachelnBauen(); });
    });
}

QList<Profile> ProfilePickerScreen::angebot()
{
    const ProfileManager &manager = ProfileManager::instance();
    const QList<Profile> profile = manager.profiles();
    // The result is never empty: without stored profiles it holds the active one alone, which
    // showEvent() then chooses by itself.
    return profile.isEmpty() ? QList<Profile>{manager.active()} : profile;
}

ProfilKachel *ProfilePickerScreen::kachel(const QString &id) const
{
    for (const QPointer<ProfilKachel> &k : m_liste)
        if (k && k->profilId() == id)
            return k;
    return nullptr;
}

void ProfilePickerScreen::kachelnBauen()
{
    // The focus is remembered by id, since the focused tile itself does not survive the rebuild.
    QString fokus;
    for (const QPointer<ProfilKachel> &k : std::as_const(m_liste))
        if (k && k->hasFocus())
            fokus = k->profilId();
    // Deleted at once rather than later, so the layout holds only the new tiles when they are
    // added.
    for (FocusRing *ring : m_kacheln->findChildren<FocusRing *>(Qt::FindDirectChildrenOnly))
        delete ring;
    m_liste.clear();
    for (const Profile &profil : angebot()) {
        auto *kachel = new ProfilKachel(profil);
        // The lambda keeps its own copy of the profile, so the choice works with the data this
        // tile was built from.
        connect(kachel, &QAbstractButton::clicked, this, [this, profil] { startDetached(waehlen(profil)); });
        m_kacheln->layout()->addWidget(new FocusRing(kachel, m_kacheln, kKachelRadius));
        m_liste.append(kachel);
    }
    // Without a focused tile before the rebuild the focus stays where it is; if that profile is
    // gone, the first tile gets it.
    if (!fokus.isEmpty())
        fokussieren(fokus);
}

void ProfilePickerScreen::fokussieren(const QString &id)
{
    ProfilKachel *ziel = kachel(id);
    if (!ziel && !m_liste.isEmpty())
        ziel = m_liste.first();
    if (ziel)
        ziel->setFocus(Qt::OtherFocusReason);
}

void ProfilePickerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown again after hiding; focus and automatic choice belong to the first
    // time only.
    if (m_gestartet)
        return;
    m_gestartet = true;
    afterFrame(this, [this, aktiv = ProfileManager::instance().activeId()] { fokussieren(aktiv); });
    // Goes the same way as a click, so a single profile with a PIN still asks for it. It is queued
    // after the focus step above.
    if (const QList<Profile> profile = angebot(); profile.size() == 1)
        afterFrame(this, [this, profil = profile.first()] { startDetached(waehlen(profil)); });
}

// Takes the profile by value, because the tile and its lambda may be gone before the coroutine
// ends.
QCoro::Task<> ProfilePickerScreen::waehlen(Profile profil)
{
    if (m_waehlt)
        co_return;
    // Set before the first wait, so a second click while the PIN is being asked ends at the check
    // above.
    m_waehlt = true;
    const QPointer<ProfilePickerScreen> self = this;
    const bool offen = co_await verifyProfilePin(this, profil, m_clock, m_scheduler);
    // The screen can be destroyed during either wait; after each one, members may be touched only
    // if it still exists.
    if (!self)
        co_return;
    if (!offen) {
        // Frees the picker for another try. After a correct PIN the flag stays set, so nothing
        // else can be chosen while the switch runs.
        m_waehlt = false;
        fokussieren(profil.id);
        co_return;
    }
    co_await ProfileManager::instance().switchTo(profil.id);
    if (!self)
        co_return;
    Navigator::instance().replaceAll([](QWidget *parent) { return new HomeShell(parent); });
}

void ProfilePickerScreen::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<FocusDirection> richtung = directionOfKey(event->key())) {
        // The move stays among the tiles, and the key counts as handled even when no tile lies
        // that way.
        moveFocusDirectional(m_kacheln, *richtung);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProfilePickerScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the title and the footer depend on the language; the tiles show profile names and are
    // left alone.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ProfilePickerScreen::retranslate()
{
    const L l = L::of(this);
    m_titel->setText(l.shWhoIsWatching());
    m_fusszeile->setText(Branding::kProductName + QStringLiteral(" \u00B7 ") + l.produktTagline() +
                         QStringLiteral(" \u2022 ") + l.shVersion(QStringLiteral(TOLVEK_VERSION)));
}

} // namespace tolvek
