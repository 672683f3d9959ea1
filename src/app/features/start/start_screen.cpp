/*
 * Runs a slide show of film and series boards that turns its own pages and can be driven by keys,
 * mouse and swipes. After the first frame laden() collects the boards, and zeigen() picks the
 * loading, empty or board view from m_laedt and m_tafeln. A change of board goes through gehZu(),
 * which shows the new card and background, asks for missing details and has arm() restart
 * StartTakt, whose signals scroll the text and turn to the next board. Work that waits holds the
 * page by QPointer and checks it after each wait, since the page may be gone by then.
 */
#include "features/start/start_screen.h"

#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/series/series_detail_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/glass_panel.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/weichzeichner.h"
#include "features/start/start_screen_teile.h"
#include "features/start/start_takt.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

const QString kStartBereich = QStringLiteral("start");

// Moves each channel the given share of the way from a to b: red 0.10 towards 0.60 at 0.16 gives
// 0.18. Alpha is not carried over, so the result is opaque.
QColor startMischung(const QColor &a, const QColor &b, qreal anteil)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * anteil),
                            float(a.greenF() + (b.greenF() - a.greenF()) * anteil),
                            float(a.blueF() + (b.blueF() - a.blueF()) * anteil));
}

} // namespace

// --- the page ---

StartScreen::StartScreen(std::function<void()> interaktion, std::function<void()> verlassen, QWidget *parent)
    : StartScreen(std::move(interaktion), std::move(verlassen), Umgebung{}, parent)
{}

StartScreen::StartScreen(std::function<void()> interaktion, std::function<void()> verlassen, Umgebung umgebung,
                         QWidget *parent)
    : QWidget(parent), m_interaktion(std::move(interaktion)), m_verlassen(std::move(verlassen)),
      m_scheduler(umgebung.scheduler ? *umgebung.scheduler : Scheduler::system()),
      m_clock(umgebung.clock ? *umgebung.clock : Clock::system()), m_client(AppSettings::instance().xtreamConfig()),
      m_quelle(umgebung.quelle ? *umgebung.quelle : StartQuelle::vom(m_client)),
      m_takt(new StartTakt(m_scheduler, this)), m_warteUhr(m_scheduler, this),
      m_hintenBlende(new QVariantAnimation(this)), m_scroll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("start-show"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt then skips clearing the widget before a paint, which is why hintergrundMalen() has to
    // fill the whole area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    aufbauen();

    connect(m_takt, &StartTakt::weiter, this, &StartScreen::next);
    connect(m_takt, &StartTakt::scrollen, this, [this](qint64 dauer) {
        if (QScrollArea *angabe = inhaltsAngabe())
            scrollen(angabe->verticalScrollBar()->maximum(), int(dauer), true);
    });
    // The value runs from 0 to 1 and is the new background's opacity; each tick stores it and
    // repaints the page.
    m_hintenBlende->setStartValue(0.0);
    m_hintenBlende->setEndValue(1.0);
    m_hintenBlende->setDuration(kHintergrundMs);
    connect(m_hintenBlende, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        m_hintenWert = wert.toReal();
        update();
    });
    // The scroll area is looked up at each tick, because arriving details can replace the card
    // while the animation runs.
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &wert) {
        if (QScrollArea *angabe = inhaltsAngabe())
            angabe->verticalScrollBar()->setValue(qRound(wert.toReal()));
    });
    connect(&activeSection(), &ObservableSignal::changed, this, &StartScreen::bereichGewechselt);

    // The destructor removes this same pair of category and node, so the two calls must stay in
    // step.
    TvFocusRegistry::registerCategory(kStartBereich, FocusNode(this));
    // Loading starts after the first frame, so that a page with nothing to show never hands over to the live
    // area while the shell is still building it.
    afterFrame(this, [this] {
        // A hidden page must not pull the focus away from the area in use.
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
        laden();
    });
}

StartScreen::~StartScreen()
{
    TvFocusRegistry::unregisterCategory(kStartBereich, FocusNode(this));
}

// Prefers the board with loaded details and falls back to its list data. The clamp needs a list
// that is not empty, hence the early return.
std::optional<Tafel> StartScreen::aktuelle() const
{
    if (m_tafeln.isEmpty())
        return std::nullopt;
    const Tafel &tafel = m_tafeln[std::clamp(m_index, 0, anzahl() - 1)];
    return m_details.value(tafel.schluessel(), tafel);
}

// Also true while the current board's picture is still on its way: m_neuHinten takes over the
// board's key only when the picture, or its failure, has arrived.
bool StartScreen::blendet() const
{
    const std::optional<Tafel> tafel = aktuelle();
    const bool hintenFehlt = tafel && !m_laedt && tafel->schluessel() != m_neuHinten.schluessel;
    return hintenFehlt || m_hintenBlende->state() == QAbstractAnimation::Running || m_blende->laeuft();
}

QScrollArea *StartScreen::inhaltsAngabe() const
{
    return m_karte ? m_karte->angabe() : nullptr;
}

// Builds the three views and the arrows once. The closing zeigen() reaches into the arrows through
// pfeileSetzen(), so it has to come last.
void StartScreen::aufbauen()
{
    m_ansichten = new QStackedLayout(this);
    m_ansichten->setContentsMargins(0, 0, 0, 0);

    m_ladeAnsicht = new QWidget(this);
    auto *ladeSpalte = new QVBoxLayout(m_ladeAnsicht);
    ladeSpalte->setSpacing(16);
    ladeSpalte->addStretch(1);
    ladeSpalte->addWidget(new LadeRing(m_ladeAnsicht), 0, Qt::AlignCenter);
    m_warteText = new QLabel(m_ladeAnsicht);
    m_warteText->setObjectName(QStringLiteral("start-warte-text"));
    m_warteText->setFont(textFont(TextStyle::body, m_warteText->font()));
    m_warteText->setAlignment(Qt::AlignCenter);
    m_warteText->setWordWrap(true);
    startFarbe(m_warteText, startMitAlpha(Qt::white, 0.8));
    m_warteText->hide();
    ladeSpalte->addWidget(m_warteText);
    ladeSpalte->addStretch(1);
    m_ansichten->addWidget(m_ladeAnsicht);

    m_leerAnsicht = new QWidget(this);
    m_leerAnsicht->setObjectName(QStringLiteral("start-leer"));
    auto *leerSpalte = new QVBoxLayout(m_leerAnsicht);
    leerSpalte->addStretch(1);
    auto *symbol = new TextLabel(m_leerAnsicht);
    symbol->setPixmap(materialPixmap(MaterialSymbol::movie, 56, startMitAlpha(Qt::white, 0.6), devicePixelRatioF()));
    leerSpalte->addWidget(symbol, 0, Qt::AlignHCenter);
    m_leerText = new TextLabel(m_leerAnsicht);
    m_leerText->setObjectName(QStringLiteral("start-leer-text"));
    m_leerText->setFont(textFont(TextStyle::heading, m_leerText->font()));
    leerSpalte->addWidget(m_leerText, 0, Qt::AlignHCenter);
    m_neuLaden = new QPushButton(m_leerAnsicht);
    m_neuLaden->setObjectName(QStringLiteral("start-neu-laden"));
    // m_laedt is set before zeigen(), which would otherwise pick the empty view again.
    connect(m_neuLaden, &QPushButton::clicked, this, [this] {
        m_laedt = true;
        zeigen(false);
        laden();
    });
    leerSpalte->addWidget(m_neuLaden, 0, Qt::AlignHCenter);
    leerSpalte->addStretch(1);
    m_ansichten->addWidget(m_leerAnsicht);

    m_tafelAnsicht = new QWidget(this);
    m_tafelAnsicht->setObjectName(QStringLiteral("start-tafeln"));
    m_tafelAnsicht->setMouseTracking(true);
    auto *spalte = new QVBoxLayout(m_tafelAnsicht);
    spalte->setContentsMargins(40, 24, 40, 24);
    spalte->setSpacing(0);
    m_kopf = new Kopf(
        [this](int i) {
            interact();
            if (i != m_index)
                gehZu(i);
        },
        nullptr);
    auto *kopfPanel = new GlassPanel(m_kopf, QMargins(16, 10, 18, 10), 16, false, m_tafelAnsicht);
    kopfPanel->setObjectName(QStringLiteral("start-kopf-panel"));
    spalte->addWidget(kopfPanel);
    // The card keeps room for the poster's glow on its edges, which belongs to these gaps.
    spalte->addSpacing(20 - kStartPlakatGlanz);
    m_kartenPlatz = new QWidget(m_tafelAnsicht);
    m_kartenPlatz->setObjectName(QStringLiteral("start-kartenplatz"));
    m_kartenPlatz->setMouseTracking(true);
    // The card and the fade layer sit in this widget without a layout; eventFilter() fits them to
    // it on each resize.
    m_kartenPlatz->installEventFilter(this);
    m_blende = new Blende(this, m_kartenPlatz);
    spalte->addWidget(m_kartenPlatz, 1);

    auto *fuss = new QHBoxLayout;
    fuss->setSpacing(20);
    m_abspielen = new QPushButton(m_tafelAnsicht);
    m_abspielen->setObjectName(QStringLiteral("start-abspielen"));
    // Clicks must not take the focus from the page, as keyPressEvent() handles the keys here. The
    // arrows follow the same rule.
    m_abspielen->setFocusPolicy(Qt::NoFocus);
    fuelle(m_abspielen);
    connect(m_abspielen, &QPushButton::clicked, this, &StartScreen::openCurrent);
    fuss->addWidget(m_abspielen);
    m_hinweis = new Hinweis(m_tafelAnsicht);
    fuss->addWidget(m_hinweis, 1);
    m_marke = new TextLabel(m_tafelAnsicht);
    m_marke->setObjectName(QStringLiteral("start-marke"));
    m_marke->setFont(textFont(TextStyle::caption, m_marke->font()));
    startFarbe(m_marke, startMitAlpha(Qt::white, 0.4));
    fuss->addWidget(m_marke);
    spalte->addLayout(fuss);
    m_ansichten->addWidget(m_tafelAnsicht);

    // The arrows are direct children of the page and belong to no layout, so that they can float
    // over the views; pfeileSetzen() places them.
    const auto pfeil = [this](bool weiter) {
        auto *knopf = new QToolButton(this);
        knopf->setObjectName(weiter ? QStringLiteral("start-weiter") : QStringLiteral("start-zurueck"));
        knopf->setFocusPolicy(Qt::NoFocus);
        knopf->setFixedSize(48, 48);
        knopf->setIconSize(QSize(30, 30));
        // There is one chevron, pointing right; the back arrow uses its mirror image.
        QPixmap bild = materialPixmap(MaterialSymbol::chevronRight, 30, Qt::white, devicePixelRatioF());
        if (!weiter)
            bild = QPixmap::fromImage(bild.toImage().mirrored(true, false));
        knopf->setIcon(QIcon(bild));
        knopf->setStyleSheet(QStringLiteral("QToolButton { border-radius: 24px; background: rgba(0, 0, 0, 110); "
                                            "qproperty-iconSize: 30px 30px; "
                                            "border: 1px solid rgba(255, 255, 255, 60); }"
                                            "QToolButton:hover { background: rgba(255, 255, 255, 40); }"));
        connect(knopf, &QToolButton::clicked, this, [this, weiter] {
            interact();
            weiter ? next() : prev();
        });
        knopf->hide();
        return knopf;
    };
    m_zurueckPfeil = pfeil(false);
    m_weiterPfeil = pfeil(true);
    zeigen(false);
}

// Starts the collection of the boards and a timer beside it. The waiting text appears only if
// loading takes longer than kWarteHinweisMs.
void StartScreen::laden()
{
    m_schritt = StartSchritt::filme;
    m_wartetLange = false;
    m_warteUhr.start(kWarteHinweisMs, [this] {
        m_wartetLange = true;
        zeigen(false);
    });
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda object when laden() returns.
    const auto ablauf = [](QPointer<StartScreen> self, StartQuelle quelle, Profile profil, QString konto,
                           const Clock *clock) -> QCoro::Task<> {
        // Reports which list is being waited for. The view is refreshed only once the waiting text
        // is visible, since nothing else shows the step.
        const auto schritt = [self](StartSchritt s) {
            if (!self)
                return;
            self->m_schritt = s;
            if (self->m_wartetLange)
                self->zeigen(false);
        };
        const std::optional<QList<Tafel>> tafeln = co_await tafelnSammeln(
            std::move(quelle), std::move(profil), std::move(konto), clock, QPointer<QObject>(self.data()), schritt);
        if (!self || !tafeln)
            co_return;
        // A timer firing after this point would call zeigen() again and rebuild the finished card
        // for nothing.
        self->m_warteUhr.cancel();
        self->m_laedt = false;
        self->m_tafeln = *tafeln;
        self->m_index = 0;
        self->zeigen(true);
        // With no boards the empty view is already up when m_verlassen runs. Nothing touches the
        // page after that call, so the callback may even destroy it.
        if (self->m_tafeln.isEmpty()) {
            if (self->m_verlassen)
                self->m_verlassen();
            co_return;
        }
        self->ensureDetails(0);
        self->arm();
    };
    startDetached(ablauf(QPointer<StartScreen>(this), m_quelle, ProfileManager::instance().active(),
                         NewItemsTracker::accountKey(AppSettings::instance()), &m_clock));
}

// Loads the details of board i and then walks on to the next one, so they are usually there before
// their board is shown. With three boards, a start at 0 asks for 0, 1 and 2 and ends because 0 is
// already in m_angefragt.
void StartScreen::ensureDetails(int i)
{
    if (i < 0 || i >= anzahl())
        return;
    const QString schluessel = m_tafeln[i].schluessel();
    if (m_angefragt.contains(schluessel))
        return;
    // The key is noted before the request starts and stays after a failure, so that each board is
    // asked for once, even when a jump to another board starts a second chain.
    m_angefragt.insert(schluessel);
    const auto holen = [](QPointer<StartScreen> self, int i, Tafel tafel,
                          std::function<QCoro::Task<ProviderResult<VodItem>>(VodItem)> details) -> QCoro::Task<> {
        const QString schluessel = tafel.schluessel();
        // Series boards, and films whose details are known, skip the request and only pass the
        // chain on.
        if (tafel.film() && !self->m_details.contains(schluessel)) {
            const ProviderResult<VodItem> ergebnis = co_await details(*tafel.film());
            if (!self)
                co_return;
            // A failed request leaves the board with its list data.
            if (ergebnis.ok()) {
                self->m_details.insert(schluessel, tafel.mitDetails(ergebnis.value));
                // Only the board on show needs a new card; the others pick up their details
                // through aktuelle() when their turn comes.
                if (i == self->m_index)
                    self->karteBauen(false);
            }
        }
        const int anzahl = self->anzahl();
        if (anzahl == 0)
            co_return;
        // Wraps at the end. With a single board the next one is the board itself, which ends the
        // chain.
        const int naechste = (i + 1) % anzahl;
        if (naechste != i && !self->m_angefragt.contains(self->m_tafeln[naechste].schluessel()))
            self->ensureDetails(naechste);
    };
    startDetached(holen(QPointer<StartScreen>(this), i, m_tafeln[i], m_quelle.details));
}

// Restarts the timing of the current board. The scroll range is read a frame later, when the new
// card has been laid out; a board without a text area counts as 0.
void StartScreen::arm()
{
    m_takt->abbrechen();
    afterFrame(this, [this] {
        const QScrollArea *angabe = inhaltsAngabe();
        m_takt->starten(angabe ? angabe->verticalScrollBar()->maximum() : 0);
    });
}

void StartScreen::next()
{
    if (m_tafeln.isEmpty())
        return;
    // With a single board this stays at index 0, so gehZu() takes the text back to the top and the
    // timing starts over.
    gehZu((m_index + 1) % anzahl());
}

void StartScreen::prev()
{
    if (anzahl() < 2)
        return;
    // Adding the count first keeps the remainder from going negative: from 0 of 5 boards, (0 + 5 -
    // 1) % 5 gives 4.
    gehZu((m_index + anzahl() - 1) % anzahl());
}

// Takes an index that is already in range; next() and prev() wrap it themselves. Choosing the
// current board again rewinds its text instead of rebuilding the card.
void StartScreen::gehZu(int index)
{
    const bool wechsel = index != m_index;
    m_index = index;
    // A scroll still running would otherwise go on moving the text of the new card.
    m_scroll->stop();
    if (wechsel)
        zeigen(true);
    else if (QScrollArea *angabe = inhaltsAngabe())
        angabe->verticalScrollBar()->setValue(0);
    ensureDetails(m_index);
    arm();
}

// Only the first touch hides the hint and reports to the owner; later calls return at once, so it
// may be called on each mouse move.
void StartScreen::interact()
{
    if (m_beruehrt)
        return;
    m_beruehrt = true;
    m_hinweis->ausblenden();
    if (m_interaktion)
        m_interaktion();
}

// Opens the detail screen of the current board. The timing stops so that the boards do not turn
// underneath, and starts again when the wait on the navigator ends.
void StartScreen::openCurrent()
{
    const std::optional<Tafel> tafel = aktuelle();
    if (!tafel)
        return;
    m_takt->abbrechen();
    Navigator::Route route;
    // The route keeps copies of the client and the item, so it does not depend on this page when
    // the navigator runs it.
    const XtreamClient client = m_client;
    if (const VodItem *film = tafel->film())
        route = [film = *film, client](QWidget *parent) {
            return new VodDetailScreen(film, client, false, {}, parent);
        };
    else
        route = [serie = *tafel->serie(), client](QWidget *parent) {
            return new SeriesDetailScreen(serie, client, false, false, parent);
        };
    const auto oeffnen = [](QPointer<StartScreen> self, Navigator::Route route) -> QCoro::Task<> {
        co_await Navigator::instance().pushUndWarten(std::move(route));
        if (self)
            self->arm();
    };
    startDetached(oeffnen(QPointer<StartScreen>(this), std::move(route)));
}

void StartScreen::plotTouched()
{
    m_takt->beruehrt();
}

// Scrolls from wherever the text stands now, so a key press during a running scroll carries on
// without a jump.
void StartScreen::scrollen(qreal ziel, int dauerMs, bool linear)
{
    QScrollArea *angabe = inhaltsAngabe();
    if (!angabe)
        return;
    m_scroll->stop();
    m_scroll->setStartValue(qreal(angabe->verticalScrollBar()->value()));
    m_scroll->setEndValue(ziel);
    // setDuration() refuses negative values, so the duration is held at 1 ms or more.
    m_scroll->setDuration(std::max(1, dauerMs));
    m_scroll->setEasingCurve(linear ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    m_scroll->start();
}

// Section 0 is the start page. Leaving it halts timing and scrolling; coming back starts them only
// if nothing is pending and boards exist. Before that, laden() arms the page itself.
void StartScreen::bereichGewechselt()
{
    if (activeSection().value() != 0) {
        m_takt->abbrechen();
        m_scroll->stop();
        return;
    }
    if (m_takt->leer() && !m_tafeln.isEmpty())
        arm();
}

// --- showing ---

void StartScreen::zeigen(bool wechsel)
{
    // Without texts the right view is still chosen; its labels just keep what they had.
    const std::optional<L> texte = L::tryOf(this);
    if (m_laedt) {
        m_ansichten->setCurrentWidget(m_ladeAnsicht);
        if (texte)
            m_warteText->setText(m_schritt == StartSchritt::filme ? texte->startWartetFilme()
                                                                  : texte->startWartetSerien());
        m_warteText->setVisible(m_wartetLange);
    } else if (m_tafeln.isEmpty()) {
        if (texte) {
            m_leerText->setText(texte->vsNoMoviesLoaded());
            m_neuLaden->setText(texte->liveReload());
        }
        m_ansichten->setCurrentWidget(m_leerAnsicht);
    } else {
        m_ansichten->setCurrentWidget(m_tafelAnsicht);
        if (texte) {
            m_abspielen->setText(texte->actionPlay());
            m_hinweis->setText(AppSettings::instance().tvMode ? texte->vsHintTv() : texte->vsHintDesktop());
            m_zurueckPfeil->setToolTip(texte->startPrevious());
            m_weiterPfeil->setToolTip(texte->startNext());
        }
        setSymbol(m_abspielen, MaterialSymbol::playArrow);
        m_marke->setText(Branding::kProductName + QStringLiteral(" · ") +
                         (texte ? texte->produktTagline() : Branding::kProductTagline));
        // The card is rebuilt even when the board stays the same, for example after a language
        // change, because its texts are handed over when it is created. The background has no text
        // and is left alone then.
        karteBauen(wechsel);
        if (wechsel)
            hintergrundLaden();
    }
    pfeileSetzen();
    update();
    const bool tafelnDa = !m_laedt && !m_tafeln.isEmpty();
    // The signal goes out only when the answer flips, not on each refresh.
    if (std::exchange(m_zeigtTafeln, tafelnDa) != tafelnDa)
        emit zeigtTafeln(tafelnDa);
}

// Replaces the card with one for the current board. With `wechsel` the old card fades into the new
// one; without it, as when details arrive, the swap is immediate.
void StartScreen::karteBauen(bool wechsel)
{
    const std::optional<Tafel> tafel = aktuelle();
    const std::optional<L> texte = L::tryOf(this);
    if (!tafel || !texte)
        return;
    const AppAccent akzent = startAkzent();
    m_kopf->setzen(texte->startNewOn().toUpper() + QStringLiteral("  "), linienName(AppSettings::instance()).toUpper(),
                   anzahl(), m_index, akzent);

    // A fade needs an old card that is really on screen; the first board appears without one.
    const bool blenden = wechsel && m_karte && m_karte->isVisible() && m_kartenPlatz->isVisible();
    // The picture of the old card has to be taken before the delete below, as it is all that
    // remains for the fade.
    if (blenden)
        m_blende->halten(m_karte->grab());
    delete m_karte;
    m_karte = new Karte(
        *tafel, *texte, akzent, [this] { openCurrent(); }, m_kartenPlatz);
    m_karte->setGeometry(m_kartenPlatz->rect());
    m_karte->installEventFilter(this);
    m_karte->show();
    // Wheel events go to the viewport and not to the scroll area, so the filter belongs there.
    if (QScrollArea *angabe = m_karte->angabe())
        angabe->viewport()->installEventFilter(this);
    // The new card was created later and would cover the fade layer.
    m_blende->raise();
    if (blenden) {
        // Another call may delete this card before the frame has passed, hence the guarded
        // pointer. The wait lets the card lay itself out before it is grabbed.
        const QPointer<Karte> karte = m_karte;
        afterFrame(this, [this, karte] {
            if (karte && m_blende->laeuft())
                m_blende->einblenden(karte->grab());
        });
    }
}

// Brings in the current board's picture and starts the crossfade. It does nothing if that board's
// background is already the newest one.
void StartScreen::hintergrundLaden()
{
    const std::optional<Tafel> tafel = aktuelle();
    if (!tafel || tafel->schluessel() == m_neuHinten.schluessel)
        return;
    const auto ankommen = [this](const QString &schluessel, QImage bild) {
        // The shown board may have changed while its picture loaded.
        const std::optional<Tafel> jetzt = aktuelle();
        if (!jetzt || jetzt->schluessel() != schluessel)
            return;
        if (!bild.isNull() && unscharf() && !m_unscharf.contains(schluessel)) {
            // Blurred once per board, from the small decode: scaled up to the page, σ 30 there.
            const qreal mass = std::max(qreal(width()) / bild.width(), qreal(height()) / bild.height());
            // The picture is enlarged later when painted, so the blur shrinks by the same factor:
            // 480 x 720 on a 1920 x 1080 page grows by max(4, 1.5) = 4, and a σ of 30 becomes 7.5.
            // The lower bound of 0.01 prevents a division by zero on a page without size.
            m_unscharf.insert(schluessel, weichzeichnen(bild, kUnschaerfe / std::max<qreal>(mass, 0.01)));
        }
        // The background shown so far becomes the one that fades out. Only these two are kept, so
        // a fast change drops the older one.
        m_altHinten = m_neuHinten;
        m_neuHinten = Hintergrund{schluessel, std::move(bild), false};
        // Read from the stored picture, because `bild` has been moved from by now.
        m_neuHinten.fehlte = m_neuHinten.bild.isNull();
        // Reset before the restart, so that a paint in between still shows the old background in
        // full.
        m_hintenWert = 0;
        m_hintenBlende->stop();
        m_hintenBlende->start();
    };
    const QString schluessel = tafel->schluessel();
    const QString adresse = tafel->bild();
    const int breite = PlakatBild::pixelBreite(kHintergrundBreite, devicePixelRatioF());
    const QImage bild = PlakatLader::instance().imSpeicher(adresse, breite);
    // A picture in memory is used without a wait. A board without an address takes the same path
    // with an empty picture, which is painted as a plain colour.
    if (!bild.isNull() || adresse.isEmpty()) {
        ankommen(schluessel, bild);
        return;
    }
    const auto holen = [](QPointer<StartScreen> self, QString adresse, int breite, QString schluessel,
                          std::function<void(const QString &, QImage)> ankommen) -> QCoro::Task<> {
        const BildErgebnis ergebnis = co_await PlakatLader::instance().laden(adresse, breite);
        // `ankommen` uses the page directly, so it may run only after this check. A failed load
        // passes on an empty picture, so that the board still counts as having its background.
        if (self)
            ankommen(schluessel, ergebnis.ok() ? ergebnis.bild : QImage());
    };
    startDetached(holen(QPointer<StartScreen>(this), adresse, breite, schluessel, ankommen));
}

// Shows the arrows only outside TV mode and with at least two boards. On a page of 1920 x 1080 the
// 48 px arrows land at y = 516, with x = 6 and x = 1866.
void StartScreen::pfeileSetzen()
{
    const bool zeigen = !m_laedt && anzahl() >= 2 && !AppSettings::instance().tvMode;
    m_zurueckPfeil->setVisible(zeigen);
    m_weiterPfeil->setVisible(zeigen);
    if (zeigen) {
        const int y = (height() - m_zurueckPfeil->height()) / 2;
        m_zurueckPfeil->move(6, y);
        m_weiterPfeil->move(width() - m_weiterPfeil->width() - 6, y);
        // The arrows share their parent with the stacked views and would otherwise end up below
        // them.
        m_zurueckPfeil->raise();
        m_weiterPfeil->raise();
    }
}

// Blurring is limited to performance level 0 outside TV mode; elsewhere the sharp picture is
// painted.
bool StartScreen::unscharf() const
{
    const AppSettings &settings = AppSettings::instance();
    return !settings.tvMode && settings.leistungsStufe == 0;
}

void StartScreen::bildMalen(QPainter &painter, const QRect &seite, const QImage &bild, bool fehlte) const
{
    if (fehlte || bild.isNull()) {
        painter.fillRect(seite, QColor::fromRgba(kOhneBild));
        return;
    }
    PlakatBild::malen(painter, seite, bild, Qt::KeepAspectRatioByExpanding);
}

void StartScreen::hintergrundMalen(QPainter &painter, const QRect &seite) const
{
    const AppAccent akzent = startAkzent();
    // This fill covers the full area, and it is all there is to see while loading or without
    // boards.
    painter.fillRect(seite, akzent.background());
    if (m_tafeln.isEmpty() || m_laedt)
        return;
    // Falls back to the sharp picture when no blurred one is stored for the board.
    const auto bildVon = [this](const Hintergrund &h) {
        return unscharf() ? m_unscharf.value(h.schluessel, h.bild) : h.bild;
    };
    // Both pictures are blended over the base colour: at 0.25 the old one has an opacity of 0.75
    // and the new one 0.25. At 1 the old one is no longer painted.
    if (!m_altHinten.schluessel.isEmpty() && m_hintenWert < 1) {
        painter.setOpacity(1 - m_hintenWert);
        bildMalen(painter, seite, bildVon(m_altHinten), m_altHinten.fehlte);
    }
    if (!m_neuHinten.schluessel.isEmpty()) {
        painter.setOpacity(m_hintenWert);
        bildMalen(painter, seite, bildVon(m_neuHinten), m_neuHinten.fehlte);
    }
    // The veil below must lie at full strength, whatever the state of the fade.
    painter.setOpacity(1);
    const QColor grund = akzent.background();
    QLinearGradient verlauf(seite.topLeft(), seite.topRight());
    // The veil is densest on the left, at 96 percent, and thins to 80 percent on the right, where
    // a little of the accent colour is mixed in.
    verlauf.setColorAt(0, startMitAlpha(grund, 0.96));
    verlauf.setColorAt(0.55, startMitAlpha(grund, 0.86));
    verlauf.setColorAt(1, startMitAlpha(startMischung(grund, akzent.primary(), 0.16), 0.8));
    painter.fillRect(seite, verlauf);
}

// --- events ---

void StartScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    hintergrundMalen(painter, rect());
}

void StartScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The arrows have no layout, so their position has to be worked out again for each new size.
    pfeileSetzen();
}

bool StartScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_kartenPlatz && event->type() == QEvent::Resize) {
        if (m_karte)
            m_karte->setGeometry(m_kartenPlatz->rect());
        if (m_blende->laeuft())
            m_blende->setGeometry(m_kartenPlatz->rect());
    }
    // Turning the wheel over the text counts as touching it. The event is not consumed, so the
    // area still scrolls.
    if (event->type() == QEvent::Wheel && inhaltsAngabe() && watched == inhaltsAngabe()->viewport())
        plotTouched();
    return QWidget::eventFilter(watched, event);
}

void StartScreen::keyPressEvent(QKeyEvent *event)
{
    // A held key must not race through the boards; its repeats are left to the parent.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Select:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        openCurrent();
        event->accept();
        return;
    case Qt::Key_Right:
        next();
        event->accept();
        return;
    // Left leaves the page instead of going back a board; going back is left to the arrows, swipes
    // and the header.
    case Qt::Key_Left:
        if (m_verlassen)
            m_verlassen();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QScrollArea *angabe = inhaltsAngabe();
        const int laenge = angabe ? angabe->verticalScrollBar()->maximum() : 0;
        // If the text fits, Up and Down have nothing to scroll and are passed on, so that the
        // parent can use them.
        if (laenge <= StartTakt::kUeberlaufToleranz) {
            event->ignore();
            return;
        }
        const int schritt = event->key() == Qt::Key_Down ? kTastenSchrittPx : -kTastenSchrittPx;
        // The target is clamped, so the last step ends exactly at the top or bottom. plotTouched()
        // then tells the timing that the reader has taken over.
        scrollen(std::clamp(angabe->verticalScrollBar()->value() + schritt, 0, laenge), kTastenScrollMs, false);
        plotTouched();
        event->accept();
        return;
    }
    default:
        // The first key without a function of its own only counts as a touch and is swallowed;
        // later ones go on to the parent.
        if (m_beruehrt) {
            event->ignore();
            return;
        }
        interact();
        event->accept();
    }
}

void StartScreen::mousePressEvent(QMouseEvent *event)
{
    m_gedrueckt = event->button() == Qt::LeftButton;
    // Each press starts a new trail with its own point, so a swipe never mixes with an earlier
    // one.
    m_wisch = {{event->position(), event->timestamp()}};
    event->accept();
}

void StartScreen::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so a move without a pressed button counts as a touch too.
    interact();
    if (m_gedrueckt) {
        m_wisch.append({event->position(), event->timestamp()});
        // The speed at the end counts: the last tenth of a second is enough.
        while (m_wisch.size() > 2 && event->timestamp() - m_wisch.first().zeit > 100)
            m_wisch.removeFirst();
    }
    event->accept();
}

void StartScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_gedrueckt) {
        event->ignore();
        return;
    }
    m_gedrueckt = false;
    interact();
    if (anzahl() >= 2 && !m_wisch.isEmpty()) {
        const WischPunkt &anfang = m_wisch.first();
        // The time is at least 1 ms, which rules out a division by zero when both events carry the
        // same stamp.
        const qreal sekunden = std::max<quint64>(event->timestamp() - anfang.zeit, 1) / 1000.0;
        const qreal tempo = (event->position().x() - anfang.pos.x()) / sekunden;
        // A swipe needs both speed and more than 8 px of travel, so a jittery click turns no page.
        // Moving 60 px to the left in 100 ms gives -600 px/s, and a negative speed leads to the
        // next board.
        if (std::abs(tempo) >= kWischTempo && std::abs(event->position().x() - anfang.pos.x()) > 8)
            tempo < 0 ? next() : prev();
    }
    m_wisch.clear();
    event->accept();
}

void StartScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Sets all labels anew and rebuilds the card in the new language, without a fade and without
    // loading the background again.
    if (event->type() == QEvent::LanguageChange)
        zeigen(false);
}

} // namespace tolvek
