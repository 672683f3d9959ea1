#include "features/home/home_shell.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/perf_probe.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/update/update_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/home/home_screens.h"
#include "features/home/rail_order.h"
#include "features/home/untere_leiste.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/profil_wechsel.h"
#include "features/shared/start_ansicht.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_focus_scope.h"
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
      m_railHuelle(new QWidget), m_trenner(new QWidget), m_inhalt(new QWidget), m_untereLeiste(new UntereLeiste)
{
    setObjectName(QStringLiteral("HomeShell"));
    // With a pointer the shell holds the focus while no control of an area does; arrows never land here.
    setSkipTraversal(this);
    if (!m_umgebung.update)
        m_umgebung.update = &UpdateService::instance();
    if (!m_umgebung.lebenslauf)
        m_umgebung.lebenslauf = SyncLifecycleObserver::aktiv();
    if (!m_umgebung.beenden)
        m_umgebung.beenden = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };

    // The rail and the area stack each sit in a wrapper that never takes the focus itself.
    m_railHuelle->setObjectName(QStringLiteral("rail"));
    m_railHuelle->setFocusPolicy(Qt::NoFocus);
    auto *railSpalte = new QVBoxLayout(m_railHuelle);
    railSpalte->setContentsMargins(0, 0, 0, 0);
    m_trenner->setObjectName(QStringLiteral("rail-trenner"));
    m_trenner->setFixedWidth(1);
    m_trenner->setAutoFillBackground(true);
    QPalette trennFarbe = m_trenner->palette();
    QColor linie = AppAccent::textColor();
    linie.setAlphaF(0.12f);
    trennFarbe.setColor(QPalette::Window, linie);
    m_trenner->setPalette(trennFarbe);
    m_inhalt->setObjectName(QStringLiteral("inhalt"));
    m_inhalt->setFocusPolicy(Qt::NoFocus);
    setSkipTraversal(m_inhalt);
    auto *inhaltSpalte = new QVBoxLayout(m_inhalt);
    inhaltSpalte->setContentsMargins(0, 0, 0, 0);
    inhaltSpalte->addWidget(m_stack);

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

    for (int i = 0; i < Bereich::kAnzahl; ++i)
        m_stack->addWidget(leererPlatz(m_stack));

    ProfileManager &profile = ProfileManager::instance();
    m_leiste = railOrderFuer(profile.bereichsleiste());
    m_current = kachelOptik() || startErlaubt() ? Bereich::start : Bereich::live;
    m_besucht[m_current] = true;
    // Screens of the first area compare the published area with their own from the start.
    activeSection().set(m_current);

    connect(m_untereLeiste, &UntereLeiste::bereichGewaehlt, this, [this](int bereich) { select(bereich); });
    connect(m_untereLeiste, &UntereLeiste::profilGedrueckt, this, &HomeShell::profilOeffnen);
    connect(&AppSettings::instance().revision, &ObservableSignal::changed, this, &HomeShell::onSettingsChanged);
    connect(&profile.leisteRevision, &ObservableSignal::changed, this, &HomeShell::leisteNeu);
    if (m_umgebung.lebenslauf)
        connect(m_umgebung.lebenslauf, &SyncLifecycleObserver::phaseGeaendert, this, &HomeShell::lebenszyklus);
    aufbauen();
}

HomeShell::~HomeShell()
{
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
    return tv() ? m_railHuelle->isVisibleTo(this) : m_untereLeiste->isVisibleTo(this);
}

bool HomeShell::istOben() const
{
    return !Navigator::instance().exists() || Navigator::instance().top() == this;
}

QString HomeShell::schluesselFuer(int bereich) const
{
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
    r.startVerlassen = [self] {
        if (self)
            self->leaveStart();
    };
    r.zurueck = [self] {
        if (self)
            self->select(self->m_letzterHaupt);
    };
    return r;
}

// --- building ---

void HomeShell::aufbauen()
{
    plaetzeBauen();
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
        if (platz.bildschirm && platz.schluessel == schluessel)
            continue;
        QWidget *neu = nullptr;
        try {
            neu = HomeScreens::instance().bauen(bereich, kacheln, rueckrufe(), m_stack);
        } catch (const std::exception &e) {
            CrashLog::write(QStringLiteral("Bereich"),
                            bereichsSchluessel(bereich) + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                            CrashLog::aktuellerStapel());
        }
        if (!neu)
            neu = leererPlatz(m_stack);
        QWidget *alt = m_stack->widget(bereich);
        m_stack->insertWidget(bereich, neu);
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
    const bool aufStart = m_current == Bereich::start && !m_startTouched;
    const QList<int> shown = shownSections();
    if (tv()) {
        const bool railDa = m_railVisible && !aufStart && !kachelOptik();
        m_railHuelle->setVisible(railDa);
        m_trenner->setVisible(railDa);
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
        hakenHalter() = this;
        return;
    }
    m_railHuelle->hide();
    m_trenner->hide();
    TvFocusRegistry::setShowAndFocusRail({});
    TvFocusRegistry::setShowAndFocusRailTop({});
    hakenHalter() = this;
    m_untereLeiste->setVisible(!aufStart);
    const QList<Profile> profile = ProfileManager::instance().profiles();
    const qsizetype gewaehlt = shown.indexOf(railEintragFuer(m_current, shown));
    m_untereLeiste->setzen(shown, int(std::max<qsizetype>(gewaehlt, 0)),
                           profile.size() >= 2 ? std::optional<Profile>(ProfileManager::instance().active())
                                               : std::nullopt);
}

void HomeShell::onSettingsChanged()
{
    aufbauen();
}

void HomeShell::leisteNeu()
{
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
}

// --- selecting ---

void HomeShell::select(int bereich, bool remember)
{
    if (!istBereich(bereich))
        return;
    if (bereich < Bereich::recordings || bereich == Bereich::search)
        m_letzterHaupt = bereich;
    m_current = bereich;
    m_besucht[bereich] = true;
    aufbauen();
    activeSection().set(bereich);
    if (remember)
        startDetached(SyncService::instance().holenWennNeuer());
    const QString schluessel = bereichsSchluessel(bereich);
    PerfProbe::instance().lage = schluessel;
    PerfProbe::instance().schreibe();
    MemoryJanitor::instance().entlaste(QStringLiteral("Bereichswechsel \u2192 ") + schluessel);
    if (remember && bereich <= Bereich::series)
        ProfileManager::instance().saveLastTab(bereich);
    afterFrame(this, [this] { fokusSichern(); });
}

void HomeShell::fokusSichern()
{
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
    if (!std::exchange(m_gezeigt, true))
        afterFrame(this, [this] { fokusSichern(); });
}

void HomeShell::selectFromRail(int bereich)
{
    select(bereich);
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

void HomeShell::leaveStart()
{
    if (m_startLeft)
        return;
    m_startTouched = true;
    m_startLeft = true;
    m_railVisible = true;
    aufbauen();
    select(Bereich::live, false);
}

// --- back and exit ---

void HomeShell::keyPressEvent(QKeyEvent *event)
{
    const int taste = event->key();
    if (taste != Qt::Key_Escape && taste != Qt::Key_Back) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key must not answer its own exit question.
    if (!event->isAutoRepeat())
        handleBack();
}

void HomeShell::handleBack()
{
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
        m_frageZeitUs.reset();
        return;
    }
    if (!tv() || railHatFokus()) {
        beendenFragen();
        return;
    }
    showAndFocusRail();
    m_frageZeitUs.reset();
}

void HomeShell::beendenFragen()
{
    const qint64 jetzt = m_clock.nowMicros();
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
        activeSection().set(m_current);
        StartAnsicht::zurueck(m_clock);
        startDetached(updatePruefen(m_umgebung.update));
        emit wiederVorne();
        break;
    case LebensPhase::paused:
    case LebensPhase::hidden:
        StartAnsicht::imHintergrund(m_clock);
        startDetached(ProfileManager::instance().jetztSichern());
        activeSection().set(-1);
        break;
    case LebensPhase::inactive:
    case LebensPhase::detached:
        break;
    }
}

void HomeShell::profilOeffnen()
{
    const QPointer<HomeShell> self(this);
    startDetached([](QPointer<HomeShell> self, Clock *clock, Scheduler *scheduler) -> QCoro::Task<> {
        co_await profilWechseln(self, *clock, *scheduler);
        if (self && self->tv())
            self->showAndFocusRail();
    }(self, &m_clock, &m_scheduler));
}

// --- television focus ---

void HomeShell::showAndFocusRail(bool)
{
    if (!m_railVisible) {
        m_railVisible = true;
        aufbauen();
    }
}

void HomeShell::enterContentSoon(int bereich)
{
    afterFrame(this, [this, bereich] {
        if (m_current == bereich && istOben())
            enterContent(bereich);
    });
}

bool HomeShell::enterContent(int bereich)
{
    const QString schluessel = bereichsSchluessel(bereich);
    if (TvFocusRegistry::enterCategory(schluessel) || TvFocusRegistry::enterContentArea(schluessel))
        return true;
    const FocusNode leiste = TvFocusRegistry::appBarFor(schluessel);
    return !leiste.isNull() && leiste.isAttached() && leiste.canFocus() && leiste.requestFocus();
}

bool HomeShell::fokusIstTot() const
{
    // The shell's own focus only keeps Back working with a pointer: no control of an area has it.
    QWidget *fokus = QApplication::focusWidget();
    return !fokus || fokus == this || !FocusNode(fokus).isAttached() || !canTakeFocus(fokus) ||
           qobject_cast<TvFocusScope *>(fokus);
}

bool HomeShell::railHatFokus() const
{
    QWidget *fokus = QApplication::focusWidget();
    return fokus && m_railHuelle->isAncestorOf(fokus);
}

} // namespace tolvek
