/*
 * Runs a performance test in four steps (memory, computing, drawing, picture), grades the result
 * and lets the user send it as a report. starten() drives the run and gathers the values in a
 * local result; melde() shows the current step, and bildTest() plays a live channel in a temporary
 * player. State lives in members, and aufbauen() derives texts and visibility from them, so it is
 * called after each change. The coroutines may outlive the page: after a wait they check a
 * QPointer before using it again. The player is owned by m_testPlayer during the picture test, so
 * that the destructor can dispose of it.
 */
#include "features/settings/benchmark_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/box_benchmark.h"
#include "core/diagnostics/codec_inventar.h"
#include "core/diagnostics/cpu_probe.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "core/support/report_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/xtream_client.h"
#include "features/settings/benchmark_hardware.h"
#include "features/settings/farb_karte.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/centered_column.h"
#include "features/shared/focus_ring.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/material_symbol.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_detail_navigation.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"
#include "player/wiedergabe_hilfen.h"
#include "root/messenger.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>
#include <numbers>

namespace tolvek {

namespace {

const QString kBenchBereich = QStringLiteral("benchmark");
constexpr int kBenchLabelBreite = 130;
constexpr int kBenchKartenRand = 16;
constexpr int kBenchSiegelGroesse = 44;

// The accent's text colour at the given opacity from 0 to 1, for secondary lines.
QColor benchGedaempft(qreal deckkraft)
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(float(deckkraft));
    return farbe;
}

// The weakest grade leaves the switch and shares the last return, which also covers a value
// outside the enumeration. With no default branch, a compiler can warn when a new grade is not
// handled.
QColor benchSiegelFarbe(Guetesiegel siegel)
{
    switch (siegel) {
    case Guetesiegel::sehrGut:
        return QColor(0xFF43A047);
    case Guetesiegel::gut:
        return QColor(0xFF9CCC65);
    case Guetesiegel::ausreichend:
        return QColor(0xFFFFA726);
    case Guetesiegel::schwach:
        break;
    }
    return QColor(0xFFE53935);
}

QString benchSiegelName(const L &t, Guetesiegel siegel)
{
    switch (siegel) {
    case Guetesiegel::sehrGut:
        return t.benchNoteSehrGut();
    case Guetesiegel::gut:
        return t.benchNoteGut();
    case Guetesiegel::ausreichend:
        return t.benchNoteAusreichend();
    case Guetesiegel::schwach:
        break;
    }
    return t.benchNoteSchwach();
}

QString benchSiegelText(const L &t, Guetesiegel siegel)
{
    switch (siegel) {
    case Guetesiegel::sehrGut:
        return t.benchNoteSehrGutText();
    case Guetesiegel::gut:
        return t.benchNoteGutText();
    case Guetesiegel::ausreichend:
        return t.benchNoteAusreichendText();
    case Guetesiegel::schwach:
        break;
    }
    return t.benchNoteSchwachText();
}

/// The grade's seal: a notched rosette in the grade's colour with a tick.
class BenchSiegel final : public QWidget
{
public:
    // The fixed size matters to the painting, which takes its radius from the width alone and
    // expects a square.
    explicit BenchSiegel(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("benchmark-siegel"));
        setFixedSize(kBenchSiegelGroesse, kBenchSiegelGroesse);
    }
    void setFarbe(const QColor &farbe)
    {
        m_farbe = farbe;
        update();
    }
    QColor farbe() const { return m_farbe; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The outline has 24 points, 15 degrees apart, alternating between the outer radius of 22
        // and the inner one of 18.48 pixels. Since y grows downwards, the negated cosine puts the
        // first point at the top and the rest follow clockwise.
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        const QPointF mitte = QRectF(rect()).center();
        const qreal aussen = width() / 2.0;
        const qreal innen = aussen * 0.84;
        constexpr int kZacken = 12;
        QPainterPath rosette;
        for (int i = 0; i < 2 * kZacken; ++i) {
            const qreal winkel = std::numbers::pi * i / kZacken;
            const qreal r = i % 2 ? innen : aussen;
            const QPointF punkt = mitte + QPointF(r * std::sin(winkel), -r * std::cos(winkel));
            i == 0 ? rosette.moveTo(punkt) : rosette.lineTo(punkt);
        }
        rosette.closeSubpath();
        maler.setPen(Qt::NoPen);
        maler.setBrush(m_farbe);
        maler.drawPath(rosette);
        // The tick's square is 24.2 pixels wide and centred, which keeps it within the inner
        // radius.
        const qreal haken = aussen * 1.1;
        paintMaterialSymbol(maler, QRectF(mitte.x() - haken / 2, mitte.y() - haken / 2, haken, haken),
                            MaterialSymbol::check, QColor(0xFF101010));
    }

private:
    // Has no valid colour until ergebnisZeigen() sets one; the card around the seal stays hidden
    // until there is a result.
    QColor m_farbe;
};

/// A result row: the bold label of 130 pixels (narrower by a card's margin inside one) and its value.
void benchZeile(QGridLayout *raster, const QString &label, const QString &wert, QWidget *eltern,
                int labelBreite = kBenchLabelBreite)
{
    // Appends below the rows the grid already counts. rowCount() does not shrink when items are
    // taken out, so a rebuilt hardware card continues with higher row numbers instead of starting
    // at 0 again.
    const int nr = raster->rowCount();
    TextLabel *links = textLabel(label, QStringLiteral("benchmark-label"), TextStyle::body, eltern,
                                 Qt::AlignLeft | Qt::AlignTop);
    QFont fett = links->font();
    fett.setWeight(QFont::Bold);
    links->setFont(fett);
    links->setFixedWidth(labelBreite);
    raster->addWidget(links, nr, 0);
    raster->addWidget(textLabel(wert, QStringLiteral("benchmark-wert"), TextStyle::body, eltern,
                                Qt::AlignLeft | Qt::AlignTop),
                      nr, 1);
}

// A missing key, a text that is no number, and NaN or infinity all give none, so a failed reading
// never looks like a measured 0.
std::optional<double> benchWert(const QVariantMap &map, const QString &key)
{
    bool ok = false;
    const double wert = map.value(key).toDouble(&ok);
    return ok && std::isfinite(wert) ? std::optional<double>(wert) : std::nullopt;
}

} // namespace

// The scheduler is chosen from the member, because the parameter has already been moved from;
// m_umgebung must therefore be declared before m_scheduler in the class. An environment without a
// scheduler gets the system's.
BenchmarkScreen::BenchmarkScreen(QWidget *parent, BenchmarkUmgebung umgebung)
    : SettingsPage(kBenchBereich, parent), m_umgebung(std::move(umgebung)),
      m_scheduler(m_umgebung.scheduler ? *m_umgebung.scheduler : Scheduler::system())
{
    // Holds the focus while the run hides its controls, so that Back still leaves the page.
    setFocusPolicy(Qt::ClickFocus);
    const QColor aufAkzent = AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary();

    m_leistenStart = new QToolButton(this);
    m_leistenStart->setObjectName(QStringLiteral("benchmark-bar"));
    m_leistenStart->setAutoRaise(true);
    m_leistenStart->setIconSize({24, 24});
    m_leistenStart->setFocusPolicy(Qt::StrongFocus);
    setSymbol(m_leistenStart, MaterialSymbol::playArrow);
    connect(m_leistenStart, &QToolButton::clicked, this, [this] { startDetached(starten()); });
    barActions()->addWidget(new FocusRing(m_leistenStart, this, 20));
    // The destructor takes this registration back, so the registry keeps no button of a closed
    // page.
    TvFocusRegistry::registerAppBar(kBenchBereich, m_leistenStart);

    QVBoxLayout *spalte = nullptr;
    // The cast relies on scrollingColumn() returning a scroll area, which the navigation further
    // down needs. The call also sets spalte to the layout inside it.
    auto *flaeche = static_cast<QScrollArea *>(scrollingColumn(spalte));
    spalte->setContentsMargins(16, 16, 16, 16);
    spalte->setSpacing(12);
    QWidget *seite = spalte->parentWidget();

    m_intro = textLabel({}, QStringLiteral("benchmark-intro"), TextStyle::body, seite);
    m_dauer = textLabel({}, QStringLiteral("benchmark-dauer"), TextStyle::body, seite, Qt::AlignLeft | Qt::AlignVCenter,
                        benchGedaempft(0.7));
    spalte->addWidget(m_intro);
    spalte->addWidget(m_dauer);

    m_hardware = new FarbKarte(QColor(255, 255, 255, 18), QStringLiteral("benchmark-hardware"), seite);
    m_hardwareZeilen = new QGridLayout(m_hardware);
    m_hardwareZeilen->setContentsMargins(kBenchKartenRand, 12, kBenchKartenRand, 12);
    m_hardwareZeilen->setHorizontalSpacing(12);
    m_hardwareZeilen->setVerticalSpacing(6);
    m_hardwareZeilen->setColumnStretch(1, 1);
    spalte->addWidget(m_hardware);

    // The place has its fixed height from the start and is only shown while the test has a picture
    // in it.
    m_bildPlatz = new QWidget(seite);
    m_bildPlatz->setObjectName(QStringLiteral("benchmark-bild"));
    m_bildPlatz->setFixedHeight(kBildHoehe);
    m_bildLage = new QVBoxLayout(m_bildPlatz);
    m_bildLage->setContentsMargins(0, 0, 0, 0);
    spalte->addWidget(m_bildPlatz);

    m_balken = new QProgressBar(seite);
    m_balken->setObjectName(QStringLiteral("benchmark-balken"));
    // Matches the steps 1 to 4 that starten() reports through melde(); 0 is the state before the
    // first one.
    m_balken->setRange(0, 4);
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(6);
    m_fortschritt = textLabel({}, QStringLiteral("benchmark-fortschritt"), TextStyle::body, seite);
    spalte->addWidget(m_balken);
    spalte->addWidget(m_fortschritt);

    m_start = new QPushButton(seite);
    m_start->setObjectName(QStringLiteral("benchmark-start"));
    m_start->setIcon(materialIcon(kSymbolSpeed, aufAkzent));
    fuelle(m_start);
    connect(m_start, &QPushButton::clicked, this, [this] { startDetached(starten()); });
    m_startRing = new FocusRing(m_start, seite);
    spalte->addWidget(m_startRing, 0, Qt::AlignLeft);

    m_fehlerZeile = textLabel({}, QStringLiteral("benchmark-fehler"), TextStyle::body, seite,
                              Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor());
    spalte->addWidget(m_fehlerZeile);

    // The button, its bar and the hint stay the last three items of this layout. ergebnisZeigen()
    // counts on that number when it clears the rows above them, so a further fixed item here needs
    // a change there too.
    m_ergebnisTeil = new QWidget(seite);
    m_ergebnisLage = new QVBoxLayout(m_ergebnisTeil);
    m_ergebnisLage->setContentsMargins(0, 0, 0, 0);
    m_ergebnisLage->setSpacing(12);
    m_senden = new QPushButton(m_ergebnisTeil);
    m_senden->setObjectName(QStringLiteral("benchmark-senden"));
    fuelle(m_senden);
    connect(m_senden, &QPushButton::clicked, this, [this] { startDetached(senden()); });
    m_sendenRing = new FocusRing(m_senden, m_ergebnisTeil);
    m_ergebnisLage->addWidget(m_sendenRing, 0, Qt::AlignLeft);
    m_sendenBalken = new QProgressBar(m_ergebnisTeil);
    m_sendenBalken->setObjectName(QStringLiteral("benchmark-senden-balken"));
    // An empty range makes the bar run without a value, as the length of the sending is unknown.
    m_sendenBalken->setRange(0, 0);
    m_sendenBalken->setTextVisible(false);
    m_sendenBalken->setFixedHeight(3);
    m_ergebnisLage->addWidget(m_sendenBalken);
    m_sendenHinweis = textLabel({}, QStringLiteral("benchmark-senden-hinweis"), TextStyle::caption, m_ergebnisTeil,
                                Qt::AlignLeft | Qt::AlignVCenter, benchGedaempft(0.6));
    m_ergebnisLage->addWidget(m_sendenHinweis);
    spalte->addWidget(m_ergebnisTeil);
    spalte->addStretch(1);

    auto *navigation = new TvDetailNavigation(
        flaeche, TvDetailNavigation::Fahrweise{.schritt = kSchritt, .rollMs = kRollMs, .wiederholt = true,
                                               .linksVerlassen = false});
    // The grade card sits above the scrolling part, not in it, so it stays in view while the
    // result is scrolled.
    auto *inhalt = new QWidget;
    auto *inhaltLage = new QVBoxLayout(inhalt);
    inhaltLage->setContentsMargins(0, 0, 0, 0);
    inhaltLage->setSpacing(0);
    inhaltLage->addWidget(notenKarte());
    inhaltLage->addWidget(navigation, 1);
    body()->addWidget(new TvReachTopBar(kBenchBereich, new TvContentArea(kBenchBereich, inhalt), this));

    // Needs every widget above, including those made by notenKarte(). laden() is started
    // afterwards because it redraws the page too.
    aufbauen();
    startDetached(laden());
    // In TV mode the focus goes to the start button, so that the remote can begin the run
    // directly; otherwise the page itself takes it.
    focusWithFirstFrame(AppSettings::instance().tvMode ? static_cast<QWidget *>(m_start) : this);
}

// A closed page can leave bildTest() waiting with the player open. That coroutine returns without
// cleaning up once the page is gone, so the player is handed on for disposal here.
BenchmarkScreen::~BenchmarkScreen()
{
    TvFocusRegistry::unregisterAppBar(kBenchBereich, m_leistenStart);
    if (m_testPlayer)
        startDetached(controllerEntsorgen(std::move(m_testPlayer)));
}

// Builds the card with empty texts; ergebnisZeigen() fills in the grade, the colour and the
// measured line. It must run before the first aufbauen(), which uses these members.
QWidget *BenchmarkScreen::notenKarte()
{
    m_note = new QWidget(this);
    auto *saeule = new QWidget(m_note);
    saeule->setMaximumWidth(kColumnMax);
    auto *aussen = new QVBoxLayout(m_note);
    aussen->setContentsMargins(0, 12, 0, 4);
    aussen->addLayout(centeredColumn(saeule));
    auto *saeulenLage = new QVBoxLayout(saeule);
    saeulenLage->setContentsMargins(13, 0, 13, 0);

    auto *karte = new FarbKarte(QColor(), QStringLiteral("benchmark-erg"), saeule);
    // The card can take the focus because it receives it after a run and holds it while a report
    // is being sent.
    karte->setFocusPolicy(Qt::StrongFocus);
    m_noteKarte = karte;
    auto *reihe = new QHBoxLayout(karte);
    reihe->setContentsMargins(16, 14, 16, 14);
    reihe->setSpacing(16);
    auto *siegel = new BenchSiegel(karte);
    m_siegel = siegel;
    reihe->addWidget(siegel, 0, Qt::AlignTop);
    auto *texte = new QVBoxLayout;
    texte->setSpacing(4);
    m_noteName = textLabel({}, QStringLiteral("benchmark-note"), TextStyle::title, karte);
    QFont fett = m_noteName->font();
    fett.setWeight(QFont::Bold);
    m_noteName->setFont(fett);
    m_noteText = textLabel({}, QStringLiteral("benchmark-note-text"), TextStyle::body, karte);
    m_noteGemessen = textLabel({}, QStringLiteral("benchmark-gemessen"), TextStyle::caption, karte,
                               Qt::AlignLeft | Qt::AlignVCenter, benchGedaempft(0.8));
    texte->addWidget(m_noteName);
    texte->addWidget(m_noteText);
    texte->addWidget(m_noteGemessen);
    reihe->addLayout(texte, 1);
    saeulenLage->addWidget(new FocusRing(karte, saeule, 15));
    return m_note;
}

// Fetches the codec lines and then the hardware facts, redrawing after each, so the first are on
// show while the second are still being read. Both may arrive during a run or after it; aufbauen()
// fits them in whatever the state.
QCoro::Task<> BenchmarkScreen::laden()
{
    const QPointer<BenchmarkScreen> self(this);
    QCoro::Task<QStringList> zeilen = CodecInventar::instance().zusammenfassung();
    const QStringList codecs = co_await std::move(zeilen);
    if (!self)
        co_return;
    m_codecZeilen = codecs;
    aufbauen();
    QCoro::Task<QVariantMap> lesen = BoxBenchmark::hardware();
    const QVariantMap fakten = co_await std::move(lesen);
    if (!self)
        co_return;
    m_fakten = fakten;
    aufbauen();
}

// Every step goes through here, so the bar and its text change together.
void BenchmarkScreen::melde(int schritt, const QString &text)
{
    m_schritt = schritt;
    m_schrittText = text;
    aufbauen();
}

// Performs one run from start to grade. The measurements are awaited one after another and do not
// overlap, so that none of them disturbs the next.
QCoro::Task<> BenchmarkScreen::starten()
{
    // Two buttons lead here, and a second run would share the progress, the player and the result
    // with the first.
    if (m_laeuft)
        co_return;
    const QPointer<BenchmarkScreen> self(this);
    // The controls go away during the run: the page keeps the focus for Back.
    QWidget *fokus = QApplication::focusWidget();
    // Must come before aufbauen() hides or disables the focused control, as Qt would then move the
    // focus on by itself.
    if (fokus && fokus != this && isAncestorOf(fokus))
        setFocus(Qt::OtherFocusReason);
    m_laeuft = true;
    // Numbers the runs, so that senden() can tell whether its reply still belongs to the result on
    // show.
    ++m_laeufe;
    m_schritt = 0;
    m_schrittText.clear();
    // Dropping the old result and error first means that neither is visible beside the new
    // progress.
    m_ergebnis.reset();
    m_fehler.reset();
    m_gesendet = false;
    aufbauen();

    melde(1, L::of(this).setBenchStep1());
    QCoro::Task<QVariantMap> speicherLesen = BoxBenchmark::speicher();
    const QVariantMap speicher = co_await std::move(speicherLesen);
    if (!self)
        co_return;

    // Values are gathered in a local object and reach m_ergebnis only when all steps are done, so
    // a run that breaks off leaves no partial grade.
    BenchmarkErgebnis e;
    e.ramTotalMb = benchWert(speicher, QStringLiteral("totalMb"));
    e.ramFreiMb = benchWert(speicher, QStringLiteral("availMb"));
    std::optional<QString> fehler;
    try {
        melde(2, L::of(this).setBenchStep2());
        // Gives the event loop time to paint the step's text before the load of the measurement
        // begins.
        co_await SchedulerPause{m_scheduler, kZeichenPauseMs};
        if (!self)
            co_return;
        // The second of computing runs on a worker: the interface keeps drawing and answering meanwhile.
        QFuture<double> rechnen = QtConcurrent::run([] { return BoxBenchmark::rechenLeistung(); });
        e.rechenLeistung = co_await rechnen;
        if (!self)
            co_return;

        melde(3, L::of(this).setBenchStep3());
        QCoro::Task<BoxBenchmark::Oberflaeche> zeichnen = BoxBenchmark::oberflaeche(m_scheduler);
        const BoxBenchmark::Oberflaeche oberflaeche = co_await std::move(zeichnen);
        if (!self)
            co_return;
        e.oberflaecheFps = oberflaeche.fps;
        e.oberflaecheZaeh = oberflaeche.zaeh;

        melde(4, L::of(this).setBenchStep4());
        QCoro::Task<std::optional<PlayerMessung>> bild = bildTest();
        const std::optional<PlayerMessung> messung = co_await std::move(bild);
        if (!self)
            co_return;
        // None means that no picture could be tested, for instance without a channel list. The
        // fields then stay empty and the run goes on; only an exception ends it.
        if (messung) {
            e.bildBreite = messung->width;
            e.bildHoehe = messung->height;
            e.bildFps = messung->fps;
            e.verworfenJeSekunde = messung->dropsPerSecond;
            e.decoder = messung->hwdec;
        }

        QCoro::Task<std::optional<QString>> cpu = CpuProbe::instance().messen();
        e.cpuNotiz = co_await std::move(cpu);
        if (!self)
            co_return;
        CodecInventar &codecs = CodecInventar::instance();
        QCoro::Task<std::optional<bool>> h264 = codecs.kannHardware(QStringLiteral("video/avc"));
        e.h264Hardware = co_await std::move(h264);
        if (!self)
            co_return;
        QCoro::Task<std::optional<bool>> hevc = codecs.kannHardware(QStringLiteral("video/hevc"));
        e.hevcHardware = co_await std::move(hevc);
        if (!self)
            co_return;
        // The additional argument asks about the 10 bit variant of the same codec, which is kept
        // apart from the plain answer.
        QCoro::Task<std::optional<bool>> hevc10 = codecs.kannHardware(QStringLiteral("video/hevc"), true);
        e.hevc10BitHardware = co_await std::move(hevc10);
        if (!self)
            co_return;
        QCoro::Task<std::optional<bool>> av1 = codecs.kannHardware(QStringLiteral("video/av01"));
        e.av1Hardware = co_await std::move(av1);
        if (!self)
            co_return;
    } catch (const std::exception &ausnahme) {
        // Kept as text and shown below, after the run has been marked as finished.
        fehler = QString::fromUtf8(ausnahme.what());
    } catch (...) {
        fehler = QStringLiteral("?");
    }
    // Needed in addition to the checks inside the try block: bildTest() can rethrow after the page
    // has gone, and that path skips them.
    if (!self)
        co_return;
    m_laeuft = false;
    // The start button stays hidden while an error is set, so the title bar's button takes the
    // focus in TV mode.
    if (fehler) {
        m_fehler = fehler;
        aufbauen();
        // Only the title bar's action can start the next run.
        if (!m_leistenStart->hasFocus() && AppSettings::instance().tvMode)
            m_leistenStart->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    m_ergebnis = e;
    aufbauen();
    // The grade card has only just been made visible, so the focus waits for a frame. The
    // conditions are tested at that later moment, when another run may already have hidden the
    // card again.
    afterFrame(this, [this] {
        if (m_noteKarte->isVisible() && m_noteKarte->isEnabled())
            m_noteKarte->setFocus(Qt::OtherFocusReason);
    });
}

// Plays the first live channel for some seconds and returns the player's reading. None is returned
// without an address, without channels, or when the page is covered before the player exists;
// errors of the player are thrown on to starten() after it has been cleared away.
QCoro::Task<std::optional<PlayerMessung>> BenchmarkScreen::bildTest()
{
    const QPointer<BenchmarkScreen> self(this);
    const XtreamConfig zugang = AppSettings::instance().xtreamConfig();
    if (zugang.baseUrl.trimmed().isEmpty())
        co_return std::nullopt;
    const XtreamClient client(zugang);
    QCoro::Task<ProviderResult<QList<LiveChannel>>> laden = client.getLiveStreams();
    const ProviderResult<QList<LiveChannel>> sender = co_await std::move(laden);
    // A page that covers this one gets the screen, and any stream, to itself: neither stopped nor joined.
    if (!self || !sender.ok() || sender.value.isEmpty() || !isVisible())
        co_return std::nullopt;
    // One stream at a time: the test measures its own picture alone.
    QCoro::Task<> anhalten = PlayerRegistry::alleStoppen(QStringLiteral("Leistungstest"));
    co_await std::move(anhalten);
    // Stopping the other players takes time as well, so the page may have been closed or covered
    // since the check before it.
    if (!self || !isVisible())
        co_return std::nullopt;

    // The environment may supply its own player and its own reading; otherwise a live player is
    // made that follows the user's decoder setting.
    std::shared_ptr<PlayerController> player;
    if (m_umgebung.player) {
        player = m_umgebung.player();
    } else {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        optionen.reliableDecode = AppSettings::instance().safeLiveDecoder;
        player = std::make_shared<MediaKitPlayerController>(optionen);
    }
    // Holds the player through its own shared pointer, but reads m_umgebung through the page. It
    // may therefore be called only after a check that the page still exists. A player of another
    // kind without a supplied reading gives none.
    const auto messen = [this, player]() -> std::optional<PlayerMessung> {
        if (m_umgebung.messung)
            return m_umgebung.messung(*player);
        const auto *engine = qobject_cast<const MediaKitPlayerController *>(player.get());
        return engine ? engine->letzteMessung() : std::nullopt;
    };
    // Set before the first wait on the player, so that closing the page at any point from here on
    // finds it in the destructor.
    m_testPlayer = player;

    QPointer<QWidget> bild;
    std::optional<PlayerMessung> messung;
    std::exception_ptr ausnahme;
    try {
        QCoro::Task<> anfang = player->init();
        co_await std::move(anfang);
        if (!self)
            co_return std::nullopt;
        bild = player->buildVideo(false);
        bild->setParent(m_bildPlatz);
        // Multiplying first keeps whole-number division from reducing 16 / 9 to 1: a height of 180
        // gives a width of 320, not 180.
        bild->setFixedSize(kBildHoehe * 16 / 9, kBildHoehe);
        m_bildLage->addWidget(bild, 0, Qt::AlignHCenter);
        // The last aufbauen() ran before there was a picture and hid this place, so it has to be
        // shown here.
        m_bildPlatz->show();
        QCoro::Task<> oeffnen = player->open(sender.value.first().url());
        co_await std::move(oeffnen);
        if (!self)
            co_return std::nullopt;
        // Waits one second per round and stops early once the minimum time has passed and a drop
        // rate is there; a negative rate does not count as one. Otherwise the loop ends after
        // kWarteSchritte rounds.
        for (int sekunde = 1; sekunde <= kWarteSchritte; ++sekunde) {
            co_await SchedulerPause{m_scheduler, 1000};
            if (!self)
                co_return std::nullopt; // the page let the player go
            if (!isVisible())
                break; // covered by another page, whose stream must play alone
            const std::optional<PlayerMessung> jetzt = messen();
            if (jetzt && jetzt->dropsPerSecond >= 0 && sekunde >= kMindestSekunden)
                break;
        }
        // Read again after the loop, so a test that ran out of time or was covered still returns
        // what the player has by then.
        messung = messen();
    } catch (...) {
        // The exception is stored because the player must be closed with co_await, which C++ does
        // not allow inside a catch block. It is thrown again once that is done.
        ausnahme = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    // From here on this coroutine alone disposes of the player. Were the member still set, closing
    // the page during the wait below would start a second disposal.
    m_testPlayer.reset();
    QCoro::Task<> aus = spielerWeg(player);
    co_await std::move(aus);
    // The picture goes only after its player has been disposed of. The pointer is null when the
    // test failed before there was a picture, and deleting null does nothing.
    if (self) {
        delete bild.data();
        m_bildPlatz->hide();
    }
    if (ausnahme)
        std::rethrow_exception(ausnahme);
    co_return messung;
}

// Takes the shared pointer by value, which keeps the player alive until both calls have ended, and
// uses nothing of the page, which may be gone by then. Stop and disposal have separate try blocks,
// so a failing stop does not prevent the disposal.
QCoro::Task<> BenchmarkScreen::spielerWeg(std::shared_ptr<PlayerController> player)
{
    try {
        QCoro::Task<> halt = player->stop();
        co_await std::move(halt);
    } catch (...) {
        // a player without an engine has nothing to stop
    }
    try {
        QCoro::Task<> weg = player->dispose();
        co_await std::move(weg);
    } catch (...) {
    }
}

// Sends the present result once. The button is disabled during sending and after success; after a
// failure it can be used again.
QCoro::Task<> BenchmarkScreen::senden()
{
    if (!m_ergebnis || m_gesendet || m_sendetGerade)
        co_return;
    const QPointer<BenchmarkScreen> self(this);
    // The report is put together before the first wait, so a new run that clears m_ergebnis cannot
    // change what is sent.
    const QString text = leistungsBericht(*m_ergebnis, m_fakten, m_ergebnis->hinweise());
    // Example: a report leaves during run 1 and the reply comes when m_laeufe is 2; the numbers
    // differ, so the second result remains unsent.
    const int lauf = m_laeufe;
    // The button rests while the report travels; the focus waits on the grade meanwhile.
    const bool hatteFokus = m_senden->hasFocus();
    if (hatteFokus)
        m_noteKarte->setFocus(Qt::OtherFocusReason);
    m_sendetGerade = true;
    aufbauen();
    QCoro::Task<std::optional<QString>> bericht = ReportService::instance().send(QStringLiteral("other"), text, false);
    const std::optional<QString> fehler = co_await std::move(bericht);
    if (!self)
        co_return;
    m_sendetGerade = false;
    // A reply after a new run began speaks for the earlier result: the new one is still to be sent.
    m_gesendet = !fehler && lauf == m_laeufe;
    aufbauen();
    if (!fehler)
        co_return;
    Messenger::instance().zeigen(*fehler);
    // The focus returns to the button only if it is still where it was parked; a user who has
    // moved on meanwhile is left alone.
    if (hatteFokus && m_noteKarte->hasFocus())
        m_senden->setFocus(Qt::OtherFocusReason);
}

// Brings the whole page in line with the members and may run at any time, also in the middle of a
// run. Without texts for this widget it changes nothing.
void BenchmarkScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.setBenchmark());
    m_leistenStart->setToolTip(t.setBenchStart());
    m_leistenStart->setEnabled(!m_laeuft);

    m_note->setVisible(m_ergebnis.has_value());
    m_intro->setVisible(!m_ergebnis);
    m_dauer->setVisible(!m_ergebnis);
    m_intro->setText(t.setBenchIntro());
    m_dauer->setText(t.setBenchDuration());
    hardwareZeigen();
    // Keeps the picture visible when a redraw comes during the test; a player alone, with no
    // picture in the layout yet, does not open the empty space.
    m_bildPlatz->setVisible(m_testPlayer && m_bildLage->count() > 0);

    m_balken->setVisible(m_laeuft);
    m_fortschritt->setVisible(m_laeuft);
    m_balken->setValue(m_schritt);
    m_fortschritt->setText(t.setBenchProgress(m_schritt, m_schrittText));
    // Only offered before the first run. After a result or an error the title bar's button is the
    // way to start again.
    m_startRing->setVisible(!m_laeuft && !m_ergebnis && !m_fehler);
    m_start->setText(t.setBenchStart());

    m_fehlerZeile->setVisible(m_fehler.has_value() && !m_laeuft);
    m_fehlerZeile->setText(m_fehler ? t.setBenchFailed(*m_fehler) : QString());

    m_ergebnisTeil->setVisible(m_ergebnis.has_value());
    ergebnisZeigen();
}

// Rebuilds the card from m_fakten on each redraw. With no usable facts there are no rows, and the
// card is hidden instead of standing empty.
void BenchmarkScreen::hardwareZeigen()
{
    // takeAt() returns null once the layout is empty, which ends the loop. It hands over the item
    // only, so the widget has to be deleted separately.
    while (QLayoutItem *alt = m_hardwareZeilen->takeAt(0)) {
        delete alt->widget();
        delete alt;
    }
    const QList<std::pair<QString, QString>> zeilen = benchmarkHardwareZeilen(m_fakten);
    for (const auto &[label, wert] : zeilen)
        // Its values stand in one column with the result's.
        benchZeile(m_hardwareZeilen, label, wert, m_hardware, kBenchLabelBreite - kBenchKartenRand);
    m_hardware->setVisible(!zeilen.isEmpty());
}

// Builds the rows anew and sets the state of the fixed send controls. Without a result it stops
// after clearing, so rows of an earlier run do not linger.
void BenchmarkScreen::ergebnisZeigen()
{
    const L t = L::of(this);
    // Everything above the send button is rebuilt.
    while (m_ergebnisLage->count() > 3) {
        QLayoutItem *alt = m_ergebnisLage->takeAt(0);
        delete alt->widget();
        delete alt;
    }
    if (!m_ergebnis)
        return;
    const BenchmarkErgebnis &e = *m_ergebnis;
    const Guetesiegel note = e.siegel();
    QColor tinte = benchSiegelFarbe(note);
    // The cast holds because notenKarte() is where m_siegel is set, and it always puts a
    // BenchSiegel there.
    static_cast<BenchSiegel *>(m_siegel)->setFarbe(tinte);
    // The seal has already received the full colour; the card behind it gets the same one at 15
    // percent.
    tinte.setAlphaF(0.15f);
    m_noteKarte->setFarbe(tinte);
    m_noteName->setText(benchSiegelName(t, note));
    m_noteText->setText(benchSiegelText(t, note));
    // The line is hidden when the result has no pixel rate. Example: 124,416,000 pixels a second
    // are shown as 124 and 60 after the two divisions and rounding.
    const std::optional<double> bildpunkte = e.bildpunkteJeSekunde();
    m_noteGemessen->setVisible(bildpunkte.has_value());
    if (bildpunkte)
        m_noteGemessen->setText(t.setBenchMeasured(int(std::llround(*bildpunkte / 1'000'000.0)),
                                                   int(std::llround(*bildpunkte / 2'073'600.0))));

    // Counts up from the top, so the new widgets stand in the order of the calls and push the
    // three fixed ones down.
    int stelle = 0;
    const auto dazu = [this, &stelle](QWidget *w) { m_ergebnisLage->insertWidget(stelle++, w); };
    auto *zeilen = new QWidget(m_ergebnisTeil);
    zeilen->setObjectName(QStringLiteral("benchmark-zeilen"));
    auto *raster = new QGridLayout(zeilen);
    raster->setContentsMargins(0, 0, 0, 0);
    raster->setHorizontalSpacing(12);
    raster->setVerticalSpacing(8);
    raster->setColumnStretch(1, 1);
    // The frame rate decides whether there was a picture. With a rate but an unknown width or
    // height, a question mark takes the place of the missing number.
    benchZeile(raster, t.setBenchRowImage(),
          e.bildFps ? t.setBenchImageValue(e.bildBreite ? QString::number(*e.bildBreite) : QStringLiteral("?"),
                                           e.bildHoehe ? QString::number(*e.bildHoehe) : QStringLiteral("?"),
                                           benchZahl(e.bildFps, 0), benchZahl(e.verworfenJeSekunde, 1))
                    : t.setBenchNoChannel(),
          zeilen);
    benchZeile(raster, t.setBenchRowDecoder(), e.decoder && !e.decoder->isEmpty() ? *e.decoder : t.setBenchUnknown(), zeilen);
    benchZeile(raster, t.setBenchRowSurface(),
          t.setBenchSurfaceValue(benchZahl(e.oberflaecheFps, 0), benchZahl(e.oberflaecheZaeh, 0)), zeilen);
    benchZeile(raster, t.setBenchRowCpuPower(), t.setBenchCpuPowerValue(benchZahl(e.rechenLeistung, 0)), zeilen);
    // The used share is a difference and needs both values: 2048 in total with 512 free gives 1536
    // used. A total of 0 counts as unreadable.
    const bool speicherBekannt = e.ramTotalMb && *e.ramTotalMb > 0 && e.ramFreiMb;
    benchZeile(raster, t.setMemoryTitle(),
          speicherBekannt ? t.setBenchMemoryUsed(benchZahl(*e.ramTotalMb - *e.ramFreiMb, 0),
                                                 benchZahl(e.ramTotalMb, 0), benchZahl(e.ramFreiMb, 0))
                          : t.setBenchMemoryUnreadable(),
          zeilen);
    if (e.cpuNotiz && !e.cpuNotiz->isEmpty())
        benchZeile(raster, QStringLiteral("CPU"), *e.cpuNotiz, zeilen);
    dazu(zeilen);

    // The same hints go into the report that senden() writes, so page and report agree.
    for (const QString &hinweis : e.hinweise()) {
        auto *reihe = new QWidget(m_ergebnisTeil);
        reihe->setObjectName(QStringLiteral("benchmark-hinweis"));
        auto *lage = new QHBoxLayout(reihe);
        lage->setContentsMargins(0, 0, 0, 0);
        lage->setSpacing(8);
        auto *symbol = new QLabel(reihe);
        symbol->setPixmap(materialPixmap(kSymbolWarningAmber, 20, AppAccent::errorColor(), devicePixelRatioF()));
        lage->addWidget(symbol, 0, Qt::AlignTop);
        lage->addWidget(textLabel(hinweis, QStringLiteral("benchmark-hinweis-text"), TextStyle::body, reihe,
                                  Qt::AlignLeft | Qt::AlignVCenter, AppAccent::errorColor()),
                        1);
        dazu(reihe);
    }

    // The list comes from laden() and may still be empty at this point; the redraw that follows
    // its arrival adds the section.
    if (!m_codecZeilen.isEmpty()) {
        TextLabel *titel = textLabel(t.setBenchCodecsTitle(), QStringLiteral("benchmark-codecs"), TextStyle::heading,
                                     m_ergebnisTeil);
        QFont fett = titel->font();
        fett.setWeight(QFont::DemiBold);
        titel->setFont(fett);
        dazu(titel);
        QStringList punkte;
        // Reading through a const reference keeps the loop from detaching Qt's shared list, which
        // could copy it.
        for (const QString &codec : std::as_const(m_codecZeilen))
            punkte << QStringLiteral("\u00B7 ") + codec;
        dazu(textLabel(punkte.join(u'\n'), QStringLiteral("benchmark-codec-zeilen"), TextStyle::body, m_ergebnisTeil));
        dazu(textLabel(t.setBenchCodecsHint(), QStringLiteral("benchmark-codecs-hinweis"), TextStyle::caption,
                       m_ergebnisTeil, Qt::AlignLeft | Qt::AlignVCenter, benchGedaempft(0.7)));
    }
    dazu(textLabel(t.setBenchNoGpu(), QStringLiteral("benchmark-keine-gpu"), TextStyle::caption, m_ergebnisTeil,
                   Qt::AlignLeft | Qt::AlignVCenter, benchGedaempft(0.55)));

    const QColor aufAkzent = AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary();
    // Three states meet here: ready, on its way and sent. The button is enabled only in the first,
    // while the bar shows only in the second.
    m_senden->setText(m_gesendet ? t.setBenchSent() : t.setBenchSend());
    m_senden->setIcon(materialIcon(m_gesendet ? MaterialSymbol::check : kSymbolBerichtSenden, aufAkzent));
    m_senden->setEnabled(!m_gesendet && !m_sendetGerade);
    m_sendenBalken->setVisible(m_sendetGerade);
    m_sendenHinweis->setText(t.setBenchSendHint());
}

// Fetches the texts again in the new language. The name of the current step is stored as finished
// text, so it changes only with the next melde().
void BenchmarkScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
