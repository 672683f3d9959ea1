/*
 * Shows how much film data is missing, starts loading it and holds the switches for the automatic
 * mode and for trailers. zaehlen() sets m_fehlend, laden() runs the collection and counts again,
 * and the workers and the provider brake report by signal. They all lead to zeigen(), which
 * derives the visible state afresh from the members, the settings and the shared workers, so it
 * may be called in any order. m_fehlend is the number missing, or -1 while counting and -2 after a
 * failed count.
 */
#include "features/settings/filmdaten_karte.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fehlende_filmdaten.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/metadata/voll_sammlung.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_row.h"
#include "features/shared/bremse_zeit.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kFilmdatenSymbol = 22;
constexpr qreal kFilmdatenEcke = 12;

// `parent` must not be null: its pixel ratio goes into the pixmap, so that the symbol stays sharp
// on a scaled display.
QLabel *filmdatenSymbol(MaterialSymbol symbol, const QColor &farbe, QWidget *parent)
{
    auto *bild = new TextLabel(parent);
    bild->setPixmap(materialPixmap(symbol, kFilmdatenSymbol, farbe, parent->devicePixelRatioF()));
    return bild;
}

QProgressBar *filmdatenBalken(const QString &name, QWidget *parent)
{
    auto *balken = new QProgressBar(parent);
    balken->setObjectName(name);
    balken->setTextVisible(false);
    balken->setFixedHeight(4);
    return balken;
}

// A switch's explanation in full below its row: the row itself would cut it to two lines, and the trailer consent
// must be read whole.
QLabel *erklaerung(const QString &name, QWidget *parent)
{
    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.7f);
    QLabel *label = textLabel({}, name, TextStyle::caption, parent, Qt::AlignLeading | Qt::AlignVCenter, gedaempft);
    // The sides are set in by the ring's inset plus 16, since this text, unlike the row above it,
    // has no focus ring around it.
    label->setContentsMargins(FocusRing::kInset + 16, 0, FocusRing::kInset + 16, 4);
    return label;
}

// Progress can be present without a run going on, so a value alone does not count; `running` has
// to be set as well.
bool laeuftGerade(const std::optional<ReleaseWorkerProgress> &stand)
{
    return stand && stand->running;
}

} // namespace

// Null takes the system clock. A clock handed in is kept by reference and must outlive the card.
FilmdatenKarte::FilmdatenKarte(QWidget *parent, Clock *clock)
    : QFrame(parent), m_clock(clock ? *clock : Clock::system())
{
    setObjectName(QStringLiteral("zugang-filmdaten"));
    setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
    // Holds the focus while a button of the card changes, so that the remote's arrows still start from here.
    setFocusPolicy(Qt::ClickFocus);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(16, 12, 16, 12);
    spalte->setSpacing(8);

    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(10);
    kopf->addWidget(filmdatenSymbol(MaterialSymbol::movie, AppAccent::textColor(), this));
    m_titel = textLabel({}, QStringLiteral("zugang-filmdaten-titel"), TextStyle::heading, this);
    kopf->addWidget(m_titel, 1);
    spalte->addLayout(kopf);

    m_zaehlt = filmdatenBalken(QStringLiteral("filmdaten-zaehlt"), this);
    // Equal limits turn a QProgressBar into a busy indicator, as the card has no progress of the
    // count to show.
    m_zaehlt->setRange(0, 0);
    m_zaehlt->setFixedHeight(3);
    spalte->addWidget(m_zaehlt);
    m_zaehlung = textLabel({}, QStringLiteral("filmdaten-zaehlung"), TextStyle::body, this);
    spalte->addWidget(m_zaehlung);

    m_automatik = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("filmdaten-automatik"), this);
    connect(m_automatik, &SettingsRow::clicked, this, [this] {
        const QPointer<FilmdatenKarte> self(this);
        // The lambda captures nothing and takes its values as parameters: these are copied into
        // the coroutine frame, while captures would be gone with the lambda object after the first
        // suspension.
        startDetached([](QPointer<FilmdatenKarte> karte, bool an) -> QCoro::Task<> {
            auto speichern = AppSettings::instance().saveMetadatenAutomatik(an);
            co_await speichern;
            // The card may be gone by now. If not, zeigen() sets the switch from the settings, not
            // from the value that was asked for.
            if (karte)
                karte->zeigen();
        }(self, !AppSettings::instance().metadatenAutomatik));
    });
    spalte->addWidget(new FocusRing(m_automatik, this, kFilmdatenEcke));
    m_automatikText = erklaerung(QStringLiteral("filmdaten-automatik-text"), this);
    spalte->addWidget(m_automatikText);
    m_trailer = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("filmdaten-trailer"), this);
    connect(m_trailer, &SettingsRow::clicked, this, [this] {
        const QPointer<FilmdatenKarte> self(this);
        // Any stored value but true counts as off here, so the click then asks for true.
        startDetached([](QPointer<FilmdatenKarte> karte, bool an) -> QCoro::Task<> {
            auto speichern = AppSettings::instance().saveTrailerYoutubeOk(an);
            co_await speichern;
            if (karte)
                karte->zeigen();
        }(self, AppSettings::instance().trailerYoutubeOk != true));
    });
    spalte->addWidget(new FocusRing(m_trailer, this, kFilmdatenEcke));
    m_trailerText = erklaerung(QStringLiteral("filmdaten-trailer-text"), this);
    spalte->addWidget(m_trailerText);

    m_anbieterPause = new QWidget(this);
    auto *pauseZeile = new QHBoxLayout(m_anbieterPause);
    pauseZeile->setContentsMargins(0, 0, 0, 0);
    pauseZeile->setSpacing(10);
    pauseZeile->addWidget(filmdatenSymbol(MaterialSymbol::pause, AppAccent::errorColor(), m_anbieterPause), 0,
                          Qt::AlignTop);
    m_anbieterPauseText = textLabel({}, QStringLiteral("filmdaten-anbieter-pause"), TextStyle::body, m_anbieterPause,
                                    Qt::AlignLeading | Qt::AlignVCenter, AppAccent::errorColor());
    pauseZeile->addWidget(m_anbieterPauseText, 1);
    spalte->addWidget(m_anbieterPause);
    QColor gedaempft = AppAccent::textColor();
    gedaempft.setAlphaF(0.7f);
    m_tmdbPause = textLabel({}, QStringLiteral("filmdaten-tmdb-pause"), TextStyle::body, this,
                            Qt::AlignLeading | Qt::AlignVCenter, gedaempft);
    spalte->addWidget(m_tmdbPause);

    m_laden = new QPushButton(this);
    m_laden->setObjectName(QStringLiteral("filmdaten-laden"));
    m_laden->setProperty(kFilledProperty, true);
    m_laden->setIcon(materialIcon(MaterialSymbol::download, AppAccent::textColor()));
    connect(m_laden, &QPushButton::clicked, this, [this] { startDetached(laden()); });
    spalte->addWidget(m_laden, 0, Qt::AlignLeading);

    m_lauf = new QWidget(this);
    auto *laufSpalte = new QVBoxLayout(m_lauf);
    laufSpalte->setContentsMargins(0, 0, 0, 0);
    laufSpalte->setSpacing(6);
    m_laufText = textLabel({}, QStringLiteral("filmdaten-lauf-text"), TextStyle::body, m_lauf);
    laufSpalte->addWidget(m_laufText);
    m_balken = filmdatenBalken(QStringLiteral("filmdaten-balken"), m_lauf);
    laufSpalte->addWidget(m_balken);
    m_zaehler = textLabel({}, QStringLiteral("filmdaten-zaehler"), TextStyle::caption, m_lauf);
    laufSpalte->addWidget(m_zaehler);
    m_abbrechen = new QPushButton(m_lauf);
    m_abbrechen->setObjectName(QStringLiteral("filmdaten-abbrechen"));
    m_abbrechen->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    m_abbrechen->setIcon(materialIcon(MaterialSymbol::stop, AppAccent::textColor()));
    connect(m_abbrechen, &QPushButton::clicked, this, [] {
        // Either worker may be the one running, so both are stopped. The running part of the card
        // stays until the workers have stopped and a manual run has returned to laden().
        ReleaseDateWorker::instance().stop();
        SeriesFskWorker::instance().stop();
    });
    laufSpalte->addWidget(m_abbrechen, 0, Qt::AlignLeading);
    spalte->addWidget(m_lauf);

    // The signals belong to values of different types, so the list names their common base
    // pointer, which could not be deduced.
    for (ObservableSignal *wert : std::initializer_list<ObservableSignal *>{
             &ReleaseDateWorker::instance().progress(), &SeriesFskWorker::instance().progress(),
             &AnbieterBremse::instance().gesperrtBis(), &AnbieterBremse::instance().gesperrtBisAuf(BremsSpur::tmdb)})
        connect(wert, &ObservableSignal::changed, this, &FilmdatenKarte::zeigen);

    texteSetzen();
    zeigen();
    // Started last, since a QCoro task runs at once and the zeigen() it leads to needs the widgets
    // above.
    startDetached(zaehlen());
}

QCoro::Task<> FilmdatenKarte::zaehlen()
{
    const QPointer<FilmdatenKarte> self(this);
    auto zaehlung = FehlendeFilmdaten::zaehlen();
    const std::optional<int> anzahl = co_await zaehlung;
    if (!self)
        co_return;
    // A missing answer becomes -2 and so stays apart from 0, which means that nothing is missing.
    m_fehlend = anzahl.value_or(-2);
    zeigen();
}

QCoro::Task<> FilmdatenKarte::laden()
{
    if (m_vonHand)
        co_return;
    const QPointer<FilmdatenKarte> self(this);
    // Set before zeigen(), so that the running part shows at once, even while no worker has
    // reported progress. It also turns away a second start.
    m_vonHand = true;
    m_phase = Phase::filme;
    zeigen();
    // The callback switches the text from films to series; the QPointer handed along lets the
    // collection see whether the card still exists.
    auto sammlung = VollSammlung::laufen(QPointer<QObject>(this), [this] {
        m_phase = Phase::serien;
        zeigen();
    });
    const VollSammlung::Ende ende = co_await sammlung;
    if (!self)
        co_return;
    // Reset whatever the outcome, otherwise the load button would stay hidden and laden() would
    // refuse to start.
    m_vonHand = false;
    m_phase = Phase::filme;
    zeigen();
    // Only a completed run is counted again; after another ending the old number stays. It also
    // stays during the recount, since m_fehlend is not set back to -1.
    if (ende != VollSammlung::Ende::fertig)
        co_return;
    auto neuZaehlen = zaehlen();
    co_await neuZaehlen;
}

void FilmdatenKarte::zeigen()
{
    const L t = L::of(this);
    AnbieterBremse &bremse = AnbieterBremse::instance();
    // Asked first: a pause that has passed is cleared on the way, which shows the card again.
    const bool anbieterPausiert = bremse.pausiert();
    const QDateTime jetzt = m_clock.now();

    m_zaehlt->setVisible(m_fehlend == -1);
    m_zaehlung->setVisible(m_fehlend != -1);
    if (m_fehlend == -2)
        m_zaehlung->setText(t.setMetaCountFailed());
    else if (m_fehlend == 0)
        m_zaehlung->setText(t.setMetaComplete());
    else if (m_fehlend > 0)
        m_zaehlung->setText(t.setMetaMissing(m_fehlend));

    m_automatik->setAn(AppSettings::instance().metadatenAutomatik);
    m_trailer->setAn(AppSettings::instance().trailerYoutubeOk == true);

    const std::optional<QDateTime> &anbieterBis = bremse.gesperrtBis().value();
    // Strictly later than now: a pause until 14:05 is announced at 14:00 but no longer at 14:05.
    const bool anbieterHinweis = anbieterBis && *anbieterBis > jetzt;
    m_anbieterPause->setVisible(anbieterHinweis);
    if (anbieterHinweis)
        m_anbieterPauseText->setText(t.setMetaProviderPaused(bremseZeitText(this, *anbieterBis, m_clock)));
    const std::optional<QDateTime> &tmdbBis = bremse.gesperrtBisAuf(BremsSpur::tmdb).value();
    const bool tmdbHinweis = tmdbBis && *tmdbBis > jetzt;
    m_tmdbPause->setVisible(tmdbHinweis);
    if (tmdbHinweis)
        m_tmdbPause->setText(t.setMetaTmdbPaused(bremseZeitText(this, *tmdbBis, m_clock)));

    const std::optional<ReleaseWorkerProgress> &filmStand = ReleaseDateWorker::instance().progress().value();
    const std::optional<ReleaseWorkerProgress> &serienStand = SeriesFskWorker::instance().progress().value();
    const bool serienLaufen = laeuftGerade(serienStand);
    // m_vonHand bridges the stretches of a manual run in which neither worker is running.
    const bool laeuft = m_vonHand || laeuftGerade(filmStand) || serienLaufen;
    // Read before the visibility changes, because hiding a focused button makes Qt move the focus
    // elsewhere.
    const bool fokusHier = hasFocus() || m_laden->hasFocus() || m_abbrechen->hasFocus();
    // Only the provider's pause withholds the button; a TMDB pause alone is just announced.
    m_laden->setVisible(!laeuft && m_fehlend > 0 && !anbieterPausiert);
    m_lauf->setVisible(laeuft);
    if (laeuft) {
        const std::optional<ReleaseWorkerProgress> &stand = serienLaufen ? serienStand : filmStand;
        const bool serienText = serienLaufen || (m_vonHand && m_phase == Phase::serien);
        m_laufText->setText(serienText ? t.setupLoadSeries() : t.setupLoadWorking());
        // Without progress the range is 0 to 0 and the bar shows as busy. With 12 of 40 it stands
        // at 12, and 45 of 40 would be held at 40.
        const int gesamt = stand ? std::max(stand->total, 0) : 0;
        m_balken->setRange(0, gesamt);
        m_balken->setValue(stand ? std::clamp(stand->done, 0, gesamt) : 0);
        m_zaehler->setVisible(stand.has_value());
        if (stand)
            m_zaehler->setText(t.setTmdbCollectProgress(stand->done, stand->total));
    }
    // A progress signal must not pull the focus here from another part of the page. The
    // isVisibleTo() calls below look no further up than the card, so they also hold while the card
    // itself is off screen.
    if (!fokusHier)
        return;
    // The card's button changed under the focus: the one now shown takes it.
    if (m_abbrechen->isVisibleTo(this))
        m_abbrechen->setFocus(Qt::OtherFocusReason);
    else if (m_laden->isVisibleTo(this))
        m_laden->setFocus(Qt::OtherFocusReason);
    else
        m_trailer->setFocus(Qt::OtherFocusReason);
}

// Writes only the texts that do not depend on the state; the others come from zeigen(), so a
// language change needs both.
void FilmdatenKarte::texteSetzen()
{
    const L t = L::of(this);
    m_titel->setText(t.setMetaTitle());
    m_automatik->setText(t.setMetaAutoTitle());
    m_automatikText->setText(t.setMetaAutoHint());
    m_trailer->setText(t.trailerOkSchalter());
    m_trailerText->setText(t.trailerOkText());
    m_laden->setText(t.setMetaLoadNow());
    m_abbrechen->setText(t.actionCancel());
}

void FilmdatenKarte::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        texteSetzen();
        zeigen();
    }
}

} // namespace tolvek
