/*
 * Holds the home screen together: a stack with one page per area, the rail or the lower bar for
 * moving between them, and the rules for focus and Back. `aufbauen` is the common step after a
 * change of state: it builds missing or outdated pages, brings the current one to the front and
 * refreshes the navigation. `select` marks an area as visited, runs that step and then publishes
 * the area through `activeSection`; the focus is settled a frame later. The application's
 * lifecycle withdraws the published area in the background and restores it on return.
 */
#include "features/home/home_shell.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/perf_probe.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/support/remote_service.h"
#include "core/sync/sync_service.h"
#include "core/update/update_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/account_status.h"
#include "features/home/bereichs_leiste.h"
#include "features/home/home_screens.h"
#include "features/home/rail_order.h"
#include "features/home/shell_banner.h"
#include "features/home/shell_hinweise.h"
#include "features/home/untere_leiste.h"
#include "features/home/weitere_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/profil_wechsel.h"
#include "features/shared/start_ansicht.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/lifecycle_observer.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

/// The shell whose operations the registry's rail hooks hold, so that only it clears them.
QPointer<HomeShell> &hakenHalter()
{
    // A `QPointer` turns null when its shell is destroyed, so a null holder means that no living
    // shell claims the hooks.
    static QPointer<HomeShell> halter;
    return halter;
}

QWidget *leererPlatz(QWidget *parent)
{
    auto *platz = new QWidget(parent);
    platz->setObjectName(QStringLiteral("leer"));
    return platz;
}

bool istBereich(int bereich)
{
    return bereich >= 0 && bereich < Bereich::kAnzahl;
}

// Takes a `QPointer` by value, so the coroutine owns its copy and a service that is already gone
// is skipped. The result of the check is dropped here.
QCoro::Task<> updatePruefen(QPointer<UpdateService> update)
{
    if (update)
        (void)co_await update->check();
}

QCoro::Task<> alleStoppen()
{
    co_await PlayerRegistry::alleStoppen(QStringLiteral("App beenden"));
}

} // namespace

HomeShell::HomeShell(QWidget *parent) : HomeShell(Umgebung{}, parent) {}

HomeShell::HomeShell(Umgebung umgebung, QWidget *parent)
    : QWidget(parent), m_umgebung(std::move(umgebung)),
      m_scheduler(m_umgebung.scheduler ? *m_umgebung.scheduler : Scheduler::system()),
      m_clock(m_umgebung.clock ? *m_umgebung.clock : Clock::system()), m_stack(new QStackedWidget),
      m_railHuelle(new QWidget), m_rail(new BereichsLeiste), m_trenner(trennLinie(Qt::Vertical)), m_inhalt(new QWidget),
      m_untereLeiste(new UntereLeiste), m_banner(new ShellBanner(RemoteService::instance(), AccountStatus::instance(),
                                                                 AnbieterBremse::instance(), m_clock, this))
{
    setObjectName(QStringLiteral("HomeShell"));
    // With a pointer the shell holds the focus while no control of an area does; arrows never land here.
    setSkipTraversal(this);
    // Whatever the caller leaves out of `Umgebung` falls back to the program's own service.
    if (!m_umgebung.update)
        m_umgebung.update = &UpdateService::instance();
    if (!m_umgebung.lebenslauf)
        m_umgebung.lebenslauf = SyncLifecycleObserver::aktiv();
    // Queued, so that the key handler which asked for the exit returns before the application
    // quits.
    if (!m_umgebung.beenden)
        m_umgebung.beenden = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    new ShellHinweise(this, *m_umgebung.update, m_clock);

    // The rail and the area stack each sit in a wrapper that never takes the focus itself.
    m_railHuelle->setObjectName(QStringLiteral("rail"));
    m_railHuelle->setFocusPolicy(Qt::NoFocus);
    auto *railSpalte = new QVBoxLayout(m_railHuelle);
    railSpalte->setContentsMargins(0, 0, 0, 0);
    railSpalte->addWidget(m_rail);
    m_trenner->setObjectName(QStringLiteral("rail-trenner"));
    m_inhalt->setObjectName(QStringLiteral("inhalt"));
    m_inhalt->setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(m_inhalt);
    auto *inhaltSpalte = new QVBoxLayout(m_inhalt);
    inhaltSpalte->setContentsMargins(0, 0, 0, 0);
    inhaltSpalte->setSpacing(0);
    // The banners stand above the area, beside the rail on a television.
    inhaltSpalte->addWidget(m_banner);
    inhaltSpalte->addWidget(m_stack, 1);
    // Leads from the banners down into the area that is current at that moment, not the one at
    // construction.
    m_banner->setNachUnten([this] { enterContentSoon(m_current); });

    auto *zeile = new QHBoxLayout;
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(0);
    zeile->addWidget(m_railHuelle);
    zeile->addWidget(m_trenner);
    zeile->addWidget(m_inhalt, 1);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    spalte->addLayout(zeile, 1);
    spalte->addWidget(m_untereLeiste);
    Messenger::instance().keepClearOf(m_untereLeiste);
    Messenger::instance().keepClearOf(m_railHuelle);

    // One empty page per area makes the stack index equal to the area number. `plaetzeBauen`
    // relies on this and swaps pages in place.
    for (int i = 0; i < Bereich::kAnzahl; ++i)
        m_stack->addWidget(leererPlatz(m_stack));

    ProfileManager &profile = ProfileManager::instance();
    m_leiste = railOrderFuer(profile.bereichsleiste());
    // The condition reads as (tiles or start page allowed): either one opens the start area,
    // otherwise Live comes first.
    m_current = kachelOptik() || startErlaubt() ? Bereich::start : Bereich::live;
    // Pages are built for visited areas alone, so the others cost nothing until they are selected.
    m_besucht[m_current] = true;
    // Screens of the first area compare the published area with their own from the start.
    activeSection().set(m_current);

    connect(m_untereLeiste, &UntereLeiste::bereichGewaehlt, this, [this](int bereich) { select(bereich); });
    connect(m_untereLeiste, &UntereLeiste::profilGedrueckt, this, &HomeShell::profilOeffnen);
    connect(m_rail, &BereichsLeiste::profilGedrueckt, this, &HomeShell::profilOeffnen);
    // A click on the current area's entry has nothing to select and just moves the focus into the
    // page.
    connect(m_rail, &BereichsLeiste::gewaehlt, this, [this](int bereich) {
        if (bereich == m_current)
            enterContentSoon(bereich);
        else
            selectFromRail(bereich);
    });
    connect(qApp, &QApplication::focusChanged, this, &HomeShell::fokusGewechselt);
    connect(&AppSettings::instance().revision, &ObservableSignal::changed, this, &HomeShell::onSettingsChanged);
    connect(&profile.leisteRevision, &ObservableSignal::changed, this, &HomeShell::leisteNeu);
    if (m_umgebung.lebenslauf)
        connect(m_umgebung.lebenslauf, &SyncLifecycleObserver::phaseGeaendert, this, &HomeShell::lebenszyklus);
    aufbauen();
}

HomeShell::~HomeShell()
{
    // A new shell may have installed its own hooks before this one goes. They are then left alone,
    // since clearing them would cut the new shell off from its rail.
    if (hakenHalter() == this || hakenHalter().isNull()) {
        TvFocusRegistry::setShowAndFocusRail({});
        TvFocusRegistry::setShowAndFocusRailTop({});
    }
}

// --- derived values ---

bool HomeShell::tv() const
{
    return AppSettings::instance().tvMode;
}

bool HomeShell::kachelOptik() const
{
    return ProfileManager::instance().effectiveOptik() == Optik::kacheln;
}

bool HomeShell::startErlaubt() const
{
    return ProfileManager::instance().active().startseite && HomeScreens::instance().hatStartseite();
}

bool HomeShell::ohneStart() const
{
    return m_startLeft || !startErlaubt();
}

QList<int> HomeShell::shownSections() const
{
    return tolvek::shownSections(m_leiste, ohneStart());
}

QList<int> HomeShell::weitere() const
{
    // In the tile look this fixed list takes the place of the profile's rail order.
    static const QList<int> kKachelBasis{Bereich::start,  Bereich::live,     Bereich::vod,
                                         Bereich::series, Bereich::settings, Bereich::weitere};
    const auto erlaubt = [](int bereich) {
        if (bereich == Bereich::mediathek)
            return false;
        if (bereich == Bereich::radio)
            return AppSettings::instance().radio;
        return istBereich(bereich);
    };
    return weitereBereiche(kachelOptik() ? kKachelBasis : m_leiste, erlaubt, ohneStart());
}

bool HomeShell::besucht(int bereich) const
{
    return istBereich(bereich) && m_besucht[bereich];
}

QWidget *HomeShell::bildschirm(int bereich) const
{
    return istBereich(bereich) ? m_plaetze[bereich].bildschirm.data() : nullptr;
}

bool HomeShell::navigationDa() const
{
    // `isVisibleTo` asks whether the bar would show if the shell did, so the answer is right even
    // before the shell itself is on screen.
    return tv() ? m_railHuelle->isVisibleTo(this) : m_untereLeiste->isVisibleTo(this);
}

bool HomeShell::istOben() const
{
    // Without a navigator nothing can lie over the shell, so it counts as being on top.
    return !Navigator::instance().exists() || Navigator::instance().top() == this;
}

QString HomeShell::schluesselFuer(int bereich) const
{
    // The key decides when `plaetzeBauen` replaces a page. When the settings revision goes from 4
    // to 5, "live-4" becomes "live-5" and the Live page is rebuilt. Areas with the key "fest" keep
    // their page, so the settings page stays while the user changes something on it.
    const QString revision = QString::number(AppSettings::instance().revision.value());
    switch (bereich) {
    case Bereich::start:
        return (kachelOptik() ? QStringLiteral("kachel-") : QStringLiteral("start-")) + revision;
    case Bereich::live:
        return QStringLiteral("live-") + revision;
    case Bereich::vod:
        return QStringLiteral("vod-") + revision;
    case Bereich::series:
        return QStringLiteral("series-") + revision;
    case Bereich::recordings:
        return QStringLiteral("rec-") + revision;
    default:
        return QStringLiteral("fest");
    }
}

BereichsRueckrufe HomeShell::rueckrufe()
{
    // Pages replaced by `plaetzeBauen` live on until the event loop deletes them, and a copied
    // callback may outlast the shell. Each callback therefore tests the pointer first.
    const QPointer<HomeShell> self(this);
    BereichsRueckrufe r;
    r.waehlen = [self](int bereich, bool remember) {
        if (self)
            self->select(bereich, remember);
    };
    r.ausLeiste = [self](int bereich) {
        if (self)
            self->selectFromRail(bereich);
    };
    r.startBeruehrt = [self] {
        if (self)
            self->startBeruehrt();
    };
    r.startZeigtTafeln = [self](bool ja) {
        if (self)
            self->startZeigtTafeln(ja);
    };
    r.startVerlassen = [self] {
        if (self)
            self->leaveStart();
    };
    r.zurueck = [self] {
        // Read when Back is pressed, not when the page is built, so it leads to the main area
        // visited last.
        if (self)
            self->select(self->m_letzterHaupt);
    };
    r.weitere = weitere();
    return r;
}

// --- building ---

void HomeShell::aufbauen()
{
    m_banner->bremseNeu();
    plaetzeBauen();
    // The More page has a fixed key and is not rebuilt when the rail order changes, so its list is
    // handed over on each build.
    if (auto *seite = qobject_cast<WeitereScreen *>(bildschirm(Bereich::weitere)))
        seite->setBereiche(weitere());
    // Has to follow `plaetzeBauen`: inserting and removing pages shifts the stack's current index.
    m_stack->setCurrentIndex(m_current);
    navigationBauen();
}

void HomeShell::plaetzeBauen()
{
    const bool kacheln = kachelOptik();
    for (int bereich = 0; bereich < Bereich::kAnzahl; ++bereich) {
        // Area 4 is reserved: it stays an empty page.
        if (!m_besucht[bereich] || bereich == Bereich::mediathek)
            continue;
        Platz &platz = m_plaetze[bereich];
        const QString schluessel = schluesselFuer(bereich);
        // A page that was destroyed elsewhere reads as null here and is built again, even if its
        // key still fits.
        if (platz.bildschirm && platz.schluessel == schluessel)
            continue;
        QWidget *neu = nullptr;
        try {
            neu = HomeScreens::instance().bauen(bereich, kacheln, rueckrufe(), m_stack);
        } catch (const std::exception &e) {
            // A page that fails to build is logged and gives way to an empty one, so the shell
            // stays usable. The key is stored for the empty page too, so the next try comes when
            // the key changes or that page is gone.
            CrashLog::write(QStringLiteral("Bereich"),
                            bereichsSchluessel(bereich) + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                            CrashLog::aktuellerStapel());
        }
        if (!neu)
            neu = leererPlatz(m_stack);
        // The old page is fetched before the insert moves it. For area 2 the new page takes index
        // 2, the old one slides to 3, and its removal brings area 3 back to index 3.
        QWidget *alt = m_stack->widget(bereich);
        m_stack->insertWidget(bereich, neu);
        // `removeWidget` takes the page out of the stack without deleting it; it stays a child, so
        // it is hidden and deleted by hand.
        m_stack->removeWidget(alt);
        // The old screen may be the one whose callback runs this build.
        alt->hide();
        alt->deleteLater();
        platz.bildschirm = neu;
        platz.schluessel = schluessel;
    }
}

void HomeShell::navigationBauen()
{
    const QList<int> shown = shownSections();
    if (tv()) {
        // An area that is not on the rail itself is marked on the entry `railEintragFuer` names
        // for it.
        m_rail->setzen(shown, railEintragFuer(m_current, shown), profilKnopfFuer());
        m_railHuelle->setVisible(railDa());
        m_trenner->setVisible(railDa());
        m_untereLeiste->hide();
        const QPointer<HomeShell> self(this);
        TvFocusRegistry::setShowAndFocusRail([self](bool oben) {
            if (self)
                self->showAndFocusRail(oben);
        });
        TvFocusRegistry::setShowAndFocusRailTop([self] {
            if (self)
                self->showAndFocusRail(true);
        });
        // Taken over on each build, so the shell that built its navigation last answers for the
        // hooks.
        hakenHalter() = this;
        return;
    }
    m_railHuelle->hide();
    m_trenner->hide();
    // With a pointer there is no rail to focus; hooks left over from television mode would call up
    // a hidden one.
    TvFocusRegistry::setShowAndFocusRail({});
    TvFocusRegistry::setShowAndFocusRailTop({});
    hakenHalter() = this;
    m_untereLeiste->setVisible(!startVollbild());
    // `indexOf` gives -1 when the entry is not in the list; the lower bar then gets 0, its first
    // entry.
    const qsizetype gewaehlt = shown.indexOf(railEintragFuer(m_current, shown));
    m_untereLeiste->setzen(shown, int(std::max<qsizetype>(gewaehlt, 0)), profilKnopfFuer());
}

std::optional<Profile> HomeShell::profilKnopfFuer() const
{
    // With a single profile there is nothing to switch to, so both bars go without the button.
    if (ProfileManager::instance().profiles().size() < 2)
        return std::nullopt;
    return ProfileManager::instance().active();
}

bool HomeShell::railDa() const
{
    return m_railVisible && !startVollbild() && !kachelOptik();
}

bool HomeShell::startUnberuehrt() const
{
    return m_current == Bereich::start && !m_startTouched;
}

bool HomeShell::startVollbild() const
{
    // While the showcase waits for its provider, or has nothing to show, the navigation stays: the user is never left
    // before a bare page with no way elsewhere. The tiles lead to the areas themselves.
    return startUnberuehrt() && (m_startTafeln || kachelOptik());
}

void HomeShell::onSettingsChanged()
{
    aufbauen();
}

void HomeShell::leisteNeu()
{
    // Noted before the rebuild, which may remove the focused entry. If its area stays on the rail,
    // the rail restores the focus itself; if not, the last step here focuses the rail anew.
    const std::optional<int> railFokus = focusedRailIndex();
    m_leiste = railOrderFuer(ProfileManager::instance().bereichsleiste());
    const QList<int> shown = shownSections();
    if (!shown.contains(m_current)) {
        // The area the shell moves to is published, so that the area that left the rail stops running unseen.
        m_current = railEintragFuer(m_current, shown);
        m_besucht[m_current] = true;
        activeSection().set(m_current);
        PerfProbe::instance().lage = bereichsSchluessel(m_current);
    }
    aufbauen();
    if (railFokus && !shown.contains(*railFokus))
        showAndFocusRail();
}

// --- selecting ---

void HomeShell::select(int bereich, bool remember)
{
    if (!istBereich(bereich))
        return;
    // Remembered as the target of the settings' back button. Areas outside this test leave the
    // value alone, so opening the settings does not make them their own way back.
    if (bereich < Bereich::recordings || bereich == Bereich::search)
        m_letzterHaupt = bereich;
    m_current = bereich;
    m_besucht[bereich] = true;
    // Built before the area is published, so that whoever listens to `activeSection` finds the
    // page in place.
    aufbauen();
    activeSection().set(bereich);
    if (remember)
        startDetached(SyncService::instance().holenWennNeuer());
    const QString schluessel = bereichsSchluessel(bereich);
    PerfProbe::instance().lage = schluessel;
    PerfProbe::instance().schreibe();
    MemoryJanitor::instance().entlaste(QStringLiteral("Bereichswechsel \u2192 ") + schluessel);
    // Areas numbered above `series` are not stored as the last one, even with `remember` set.
    if (remember && bereich <= Bereich::series)
        ProfileManager::instance().saveLastTab(bereich);
    // Replacing a page can take the focused control with it. The check waits for the next frame,
    // when the new page is laid out and has controls to offer.
    afterFrame(this, [this] { fokusSichern(); });
}

void HomeShell::fokusSichern()
{
    // A living focus is left where it is, and so is the focus of a page lying over the shell.
    if (!fokusIstTot() || !istOben())
        return;
    // A television's focus goes into the area; with a pointer the shell holds it, so that Back reaches it.
    if (tv())
        enterContent(m_current);
    else
        setFocus(Qt::OtherFocusReason);
}

void HomeShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the shell again, for instance after its window was hidden, must not move the focus;
    // just the first time counts.
    if (std::exchange(m_gezeigt, true))
        return;
    afterFrame(this, [this] {
        // On a television the focus starts on the current area's rail entry, where the rail is laid out.
        if (tv() && railDa() && !startUnberuehrt() && istOben())
            if (QWidget *eintrag = m_rail->eintrag(railEintragFuer(m_current, shownSections()))) {
                eintrag->setFocus(Qt::OtherFocusReason);
                return;
            }
        // Reached with a pointer, when the rail is hidden, or when it has no entry for the area.
        fokusSichern();
    });
}

void HomeShell::selectFromRail(int bereich)
{
    select(bereich);
    // `select` moves the focus only when it is dead. A choice on the rail leaves it alive on the
    // entry, so the way into the page is asked for here.
    if (tv())
        enterContentSoon(bereich);
}

void HomeShell::startBeruehrt()
{
    if (m_startTouched)
        return;
    m_startTouched = true;
    aufbauen();
}

void HomeShell::startZeigtTafeln(bool ja)
{
    // `aufbauen` is skipped when the value stays the same, since it runs through all areas and
    // both bars.
    if (std::exchange(m_startTafeln, ja) == ja)
        return;
    aufbauen();
}

void HomeShell::leaveStart()
{
    if (m_startLeft)
        return;
    // The flags come before `aufbauen`, which reads them through `ohneStart` and `railDa`: the
    // start area drops out of the navigation and the rail may show.
    m_startTouched = true;
    m_startLeft = true;
    m_railVisible = true;
    aufbauen();
    // With `remember` false, leaving the start page neither polls the sync service nor overwrites
    // the stored last area.
    select(Bereich::live, false);
    if (tv())
        afterFrame(this, [this] {
            if (QWidget *eintrag = m_rail->eintrag(Bereich::live))
                eintrag->setFocus(Qt::OtherFocusReason);
        });
}

// --- back and exit ---

void HomeShell::keyPressEvent(QKeyEvent *event)
{
    const int taste = event->key();
    QWidget *fokus = QApplication::focusWidget();
    // The rail and the page get the key first, by where the focus sits. A key that neither takes
    // falls through, so Escape and Back still reach `handleBack`.
    if (tv() && fokus &&
        ((m_railHuelle->isAncestorOf(fokus) && railKey(event)) ||
         (m_inhalt->isAncestorOf(fokus) && contentKey(event)))) {
        event->accept();
        return;
    }
    if (taste != Qt::Key_Escape && taste != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the key repeats, so that a held Back does not travel on to a parent
    // widget.
    event->accept();
    // A held key must not answer its own exit question.
    if (!event->isAutoRepeat())
        handleBack();
}

void HomeShell::handleBack()
{
    // The order decides. The showcase start page is left first, the tile look returns to its
    // tiles, and an area below More returns to More. After that a television goes to the rail, and
    // from there, or with a pointer at once, the exit question follows.
    const bool kacheln = kachelOptik();
    if (m_current == Bereich::start && !kacheln && !m_startLeft) {
        leaveStart();
        return;
    }
    if (kacheln && m_current != Bereich::start) {
        select(Bereich::start);
        return;
    }
    if (unterWeitere(m_leiste).contains(m_current)) {
        select(Bereich::weitere);
        if (tv())
            enterContentSoon(Bereich::weitere);
        // Moving back a step voids an earlier exit question, so the next Back on the rail asks
        // again instead of quitting.
        m_frageZeitUs.reset();
        return;
    }
    // The tile look has no rail to go back to: its start page is the top, as the rail is in the other look.
    if (!tv() || railHatFokus() || (kacheln && m_current == Bereich::start)) {
        beendenFragen();
        return;
    }
    showAndFocusRail();
    m_frageZeitUs.reset();
}

void HomeShell::beendenFragen()
{
    const qint64 jetzt = m_clock.nowMicros();
    // The first Back stores its time and shows the hint; a second one less than `kFrageUs` later
    // quits. At exactly `kFrageUs` the question has lapsed and is asked afresh with the new time.
    if (!m_frageZeitUs || jetzt - *m_frageZeitUs >= kFrageUs) {
        m_frageZeitUs = jetzt;
        if (const std::optional<L> l = L::tryOf(this))
            Messenger::instance().zeigen(l->liveExitHint(), kHinweisMs);
        return;
    }
    // The players stop on their way out; the application does not wait for them.
    startDetached(alleStoppen());
    m_umgebung.beenden();
}

// --- lifecycle and profiles ---

void HomeShell::lebenszyklus(LebensPhase phase)
{
    switch (phase) {
    case LebensPhase::resumed:
        // Undoes the -1 set in the background, so the current area's page counts as active again.
        activeSection().set(m_current);
        StartAnsicht::zurueck(m_clock);
        startDetached(updatePruefen(m_umgebung.update));
        emit wiederVorne();
        break;
    case LebensPhase::paused:
    case LebensPhase::hidden:
        StartAnsicht::imHintergrund(m_clock);
        // Started without waiting for it, so the remaining steps run before the saving is done.
        startDetached(ProfileManager::instance().jetztSichern());
        // -1 is no area number, so no page finds itself active while the application is in the
        // background.
        activeSection().set(-1);
        break;
    // Losing the foreground for a moment leaves the area published and its page running.
    case LebensPhase::inactive:
    case LebensPhase::detached:
        break;
    }
}

void HomeShell::profilOeffnen()
{
    const QPointer<HomeShell> self(this);
    // The lambda captures nothing and gets its values as parameters, which are copied into the
    // coroutine's frame. Captures would live in the temporary lambda object, which is gone once
    // this statement ends while the coroutine may still be waiting.
    startDetached([](QPointer<HomeShell> self, Clock *clock, Scheduler *scheduler) -> QCoro::Task<> {
        co_await profilWechseln(self, *clock, *scheduler);
        // The shell may have been destroyed while the profile page was open, so the pointer is
        // tested again after the wait.
        if (self && self->tv())
            self->showAndFocusRail();
    }(self, &m_clock, &m_scheduler));
}

} // namespace tolvek
