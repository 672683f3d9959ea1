/*
 * Lets the user start a full collection run, follow its progress and stop it. Two states decide
 * what is visible: `m_laeuft`, true while a run started from this section goes on, and the
 * progress reported by `ReleaseDateWorker`, which says whether a pass is running. `zeigen()`
 * combines the two and is called whenever either changes. `start()` asks for confirmation first
 * and holds `m_laeuft` until the run has ended.
 */
#include "features/settings/tmdb_sammel_bereich.h"

#include "core/config/app_theme.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/voll_sammlung.h"
#include "core/utils/detached_task.h"
#include "features/shared/antwort_dialog.h"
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

// The answer tied to the dialog's main button; `start()` goes on only with this one.
const QString kSammelJa = QStringLiteral("ja");

QColor sammelGedaempft()
{
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.7f);
    return farbe;
}

} // namespace

TmdbSammelBereich::TmdbSammelBereich(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tmdb-sammeln"));
    // Holds the focus while its button is disabled, so that the remote's arrows still start from here.
    setFocusPolicy(Qt::ClickFocus);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(8);
    m_titel = textLabel({}, QStringLiteral("tmdb-sammeln-titel"), TextStyle::heading, this);
    QFont titelSchrift = m_titel->font();
    titelSchrift.setWeight(QFont::DemiBold);
    m_titel->setFont(titelSchrift);
    spalte->addWidget(m_titel);
    m_hinweis = textLabel({}, QStringLiteral("tmdb-sammeln-hinweis"), TextStyle::caption, this,
                          Qt::AlignLeading | Qt::AlignVCenter, sammelGedaempft());
    spalte->addWidget(m_hinweis);

    m_holen = new QPushButton(this);
    m_holen->setObjectName(QStringLiteral("tmdb-sammeln-start"));
    m_holen->setProperty(kFilledProperty, true);
    m_holen->setIcon(materialIcon(MaterialSymbol::download, AppAccent::textColor()));
    connect(m_holen, &QPushButton::clicked, this, [this] { startDetached(start()); });
    spalte->addWidget(m_holen, 0, Qt::AlignLeading);
    // While the lists are fetched and during the series pass no film pass shows its progress: a bar without a value
    // tells that the collection goes on.
    m_wartet = new QProgressBar(this);
    m_wartet->setObjectName(QStringLiteral("tmdb-sammeln-wartet"));
    // An equal minimum and maximum of 0 turns a `QProgressBar` into a busy indicator without a
    // value.
    m_wartet->setRange(0, 0);
    m_wartet->setTextVisible(false);
    m_wartet->setFixedHeight(3);
    spalte->addWidget(m_wartet);

    // Bar, counter and stop button share one container, so that `zeigen()` shows or hides them
    // together.
    m_lauf = new QWidget(this);
    auto *laufSpalte = new QVBoxLayout(m_lauf);
    laufSpalte->setContentsMargins(0, 0, 0, 0);
    laufSpalte->setSpacing(6);
    m_balken = new QProgressBar(m_lauf);
    m_balken->setObjectName(QStringLiteral("tmdb-sammeln-balken"));
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(4);
    laufSpalte->addWidget(m_balken);
    m_zaehler = textLabel({}, QStringLiteral("tmdb-sammeln-zaehler"), TextStyle::caption, m_lauf);
    laufSpalte->addWidget(m_zaehler);
    m_stop = new QPushButton(m_lauf);
    m_stop->setObjectName(QStringLiteral("tmdb-sammeln-stop"));
    m_stop->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
    m_stop->setIcon(materialIcon(MaterialSymbol::stop, AppAccent::textColor()));
    // Addresses the worker only. `m_laeuft` stays set until the awaited run in `start()` returns,
    // and until then the fetch button remains disabled.
    connect(m_stop, &QPushButton::clicked, this, [] { ReleaseDateWorker::instance().stop(); });
    laufSpalte->addWidget(m_stop, 0, Qt::AlignLeading);
    spalte->addWidget(m_lauf);

    connect(&ReleaseDateWorker::instance().progress(), &ObservableSignal::changed, this,
            &TmdbSammelBereich::zeigen);
    // `zeigen()` touches the buttons, both bars and the container, so it can run only once all of
    // them exist.
    texteSetzen();
    zeigen();
}

// Three cases: during a pass the bar with counter and stop button is shown, even if the pass was
// not started here; in a run of this section without a pass, the disabled fetch button and the
// busy bar; otherwise the enabled fetch button alone.
void TmdbSammelBereich::zeigen()
{
    const std::optional<ReleaseWorkerProgress> &stand = ReleaseDateWorker::instance().progress().value();
    const bool passLaeuft = stand && stand->running;
    // The focus stays in the section when its button changes.
    const bool fokusHier = hasFocus() || m_holen->hasFocus() || m_stop->hasFocus();
    // The focus had to be looked up before these calls, since Qt takes it away from a widget that
    // is hidden or disabled.
    m_holen->setVisible(!passLaeuft);
    m_holen->setEnabled(!m_laeuft);
    m_wartet->setVisible(m_laeuft && !passLaeuft);
    m_lauf->setVisible(passLaeuft);
    if (passLaeuft) {
        // The total is kept at 0 or above, so that `std::clamp` never gets an upper bound below
        // its lower one. A `done` of 12 with a `total` of 10 fills the bar at 10; a total of -1
        // gives the range 0 to 0 and thus the busy look.
        m_balken->setRange(0, std::max(stand->total, 0));
        m_balken->setValue(std::clamp(stand->done, 0, std::max(stand->total, 0)));
        m_zaehler->setText(L::of(this).setTmdbCollectProgress(stand->done, stand->total));
    }
    // Progress also arrives while the user is elsewhere, and then it must not pull the focus over
    // here.
    if (!fokusHier)
        return;
    // Stop takes the focus during a pass, else the fetch button. While that one is disabled, the
    // section itself holds the focus until a later call can hand it on.
    if (passLaeuft)
        m_stop->setFocus(Qt::OtherFocusReason);
    else if (m_holen->isEnabled())
        m_holen->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void TmdbSammelBereich::setLaeuft(bool an)
{
    m_laeuft = an;
    zeigen();
}

// Asks first, then runs the collection and marks the section as busy for as long as it takes.
QCoro::Task<> TmdbSammelBereich::start()
{
    if (m_laeuft)
        co_return;
    // The section can be destroyed during either wait, so `self` is checked after each before a
    // member is used.
    const QPointer<TmdbSammelBereich> self(this);
    const L t = L::of(this);
    auto *frage = new AntwortDialog(this, QStringLiteral("tmdb-sammeln-frage"));
    frage->setTitel(t.setTmdbFetchAll());
    frage->inhalt()->addWidget(
        textLabel(t.setTmdbFetchAllBody(), QStringLiteral("tmdb-sammeln-frage-text"), TextStyle::body, frage->tafel()));
    frage->addTextButton(t.actionCancel(), QStringLiteral("tmdb-sammeln-abbrechen"));
    frage->addMainButton(t.setTmdbFetchStartNow(), QStringLiteral("tmdb-sammeln-jetzt"), kSammelJa);
    auto antwort = AntwortDialog::oeffneUndWarte(frage);
    // A dialog closed without an answer gives an empty optional, which is unequal to `kSammelJa`
    // and so counts as a no.
    const std::optional<QString> ja = co_await antwort;
    if (!self || ja != kSammelJa)
        co_return;
    // Disables the fetch button and shows the busy bar at once, before the worker reports a first
    // pass.
    setLaeuft(true);
    auto sammlung = VollSammlung::laufen(QPointer<QObject>(this));
    co_await sammlung;
    if (self)
        setLaeuft(false);
}

void TmdbSammelBereich::texteSetzen()
{
    const L t = L::of(this);
    m_titel->setText(t.setTmdbCollect());
    m_hinweis->setText(t.setTmdbCollectHint());
    m_holen->setText(t.setTmdbFetchAll());
    m_stop->setText(t.setTmdbCollectStop());
}

void TmdbSammelBereich::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        texteSetzen();
        // The counter's text is put together in `zeigen()` and not in `texteSetzen()`, so a
        // running pass needs this call to change its language.
        zeigen();
    }
}

} // namespace tolvek
