/*
 * Builds the settings page for help with the program: links to other pages, an update check, the
 * switch for beta updates and the memory tile. The constructor creates and connects the widgets;
 * aufbauen() writes the texts and the switch position, and runs again after a language change,
 * after an opened page closes and after the beta setting was saved. Clicks start detached
 * coroutines, which may outlive the page, so they hold a QPointer to it and test it after the
 * first wait. m_pruefen lets one update check run at a time.
 */
#include "features/settings/gruppe_support_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/support/report_service.h"
#include "core/update/update_service.h"
#include "core/utils/detached_task.h"
#include "features/settings/memory_tile.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_symbole.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/update_prompt.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tolvek {

namespace {

/// The size of a row's leading symbol.
constexpr int kAnfang = 24;

QColor symbolFarbe()
{
    QColor farbe = AppAccent::textColor();
    // 0.85 of full opacity, about 217 of 255.
    farbe.setAlphaF(0.85f);
    return farbe;
}

/// The card of the two update lines under one focus ring; the line that holds the focus wears a faint fill, so that
/// the remote shows which of the two OK presses.
class UpdateKarte final : public QWidget
{
public:
    explicit UpdateKarte(QWidget *parent) : QWidget(parent)
    {
        // The focus moves between the card's children, so the card gets no focus event of its own
        // and repaints on the application's signal. With `this` as context the connection ends
        // with the card.
        connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Only a widget inside the card gets a fill; with the focus on the card itself or
        // elsewhere nothing is drawn.
        QWidget *fokus = QApplication::focusWidget();
        if (!fokus || fokus == this || !isAncestorOf(fokus))
            return;
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setPen(Qt::NoPen);
        maler.setBrush(QColor(255, 255, 255, 28));
        // geometry() counts from the focus widget's parent. That matches the painter's coordinates
        // because both lines are direct children of the card; a focus widget nested deeper would
        // have to be mapped first.
        maler.drawRoundedRect(QRectF(fokus->geometry()), FocusRing::kDefaultRadius, FocusRing::kDefaultRadius);
    }
};

} // namespace

// m_update is a reference, so a service passed in must outlive the page.
GruppeSupportScreen::GruppeSupportScreen(QWidget *parent, UpdateService *update, Scheduler *scheduler)
    : SettingsPage(QStringLiteral("gruppe-support"), parent), m_update(update ? *update : UpdateService::instance())
{
    setFocusPolicy(Qt::ClickFocus);
    QVBoxLayout *spalte = nullptr;
    // scrollingColumn() sets `spalte` through its parameter and so has to run before the layout's
    // first use.
    QWidget *flaeche = scrollingColumn(spalte);
    spalte->setSpacing(4);
    body()->addWidget(new TvContentArea(QStringLiteral("gruppe-support"), flaeche, this));

    m_bericht = karte(kSymbolBugReport, QStringLiteral("support-bericht"), SettingsZiel::bericht);
    m_fernwartung = karte(MaterialSymbol::settingsRemote, QStringLiteral("support-fernwartung"),
                          SettingsZiel::fernwartung);
    m_benchmark = karte(kSymbolSpeed, QStringLiteral("support-benchmark"), SettingsZiel::benchmark);
    for (QWidget *k : {m_bericht, m_fernwartung, m_benchmark})
        spalte->addWidget(new FocusRing(k, this));

    auto *updateKarte = new UpdateKarte(this);
    auto *zeilen = new QVBoxLayout(updateKarte);
    zeilen->setContentsMargins(0, 0, 0, 0);
    zeilen->setSpacing(0);
    m_pruefZeile = new SettingsRow(SettingsRow::Art::schlicht, QStringLiteral("support-update"), updateKarte);
    // The symbol, or the progress circle in its place while a check runs.
    auto *anfang = new QWidget(m_pruefZeile);
    // Symbol and ring share one fixed size, so swapping them does not shift the row's text.
    anfang->setFixedSize(kAnfang, kAnfang);
    auto *stapel = new QStackedLayout(anfang);
    stapel->setContentsMargins(0, 0, 0, 0);
    m_pruefSymbol = new QLabel(anfang);
    m_pruefSymbol->setFixedSize(kAnfang, kAnfang);
    m_pruefSymbol->setPixmap(
        materialPixmap(MaterialSymbol::systemUpdate, kAnfang, symbolFarbe(), m_pruefZeile->devicePixelRatioF()));
    // The first widget added to a QStackedLayout becomes its current one: the symbol shows until
    // setPruefen(true).
    stapel->addWidget(m_pruefSymbol);
    m_pruefRing = new LadeRing(anfang, 2.5);
    m_pruefRing->setFixedSize(kAnfang, kAnfang);
    stapel->addWidget(m_pruefRing);
    m_pruefZeile->setAnfang(anfang);
    connect(m_pruefZeile, &SettingsRow::clicked, this, [this] {
        // While a check runs the line takes no second one.
        if (!m_pruefen)
            startDetached(nachUpdatesSuchen());
    });
    m_beta = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("support-beta"), updateKarte,
                             MaterialSymbol::science);
    connect(m_beta, &SettingsRow::clicked, this, [this] { startDetached(betaSchalten()); });
    zeilen->addWidget(m_pruefZeile);
    zeilen->addWidget(settingsDivider(updateKarte));
    zeilen->addWidget(m_beta);
    spalte->addSpacing(8);
    spalte->addWidget(new FocusRing(updateKarte, this));

    spalte->addSpacing(8);
    m_speicher = new MemoryTile(this, scheduler);
    spalte->addWidget(m_speicher);
    spalte->addStretch(1);

    // Comes after all rows exist, since aufbauen() writes to them without testing for null.
    aufbauen();
    focusWithFirstFrame(m_bericht);
}

// The row comes back without text and outside any layout: the caller places it in a FocusRing, and
// aufbauen() gives it its texts.
SettingsRow *GruppeSupportScreen::karte(MaterialSymbol symbol, const QString &name, SettingsZiel ziel)
{
    auto *row = new SettingsRow(SettingsRow::Art::weiter, name, this, symbol);
    connect(row, &SettingsRow::clicked, this,
            [this, row, ziel] { startDetached(oeffnen(ziel, QPointer<SettingsRow>(row))); });
    return row;
}

// Only sets values and creates nothing, so it can run any number of times. Without texts from
// L::tryOf() the page stays as it was.
void GruppeSupportScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &t = *texte;
    setTitle(t.supTitle());
    m_bericht->setText(t.setBugReport());
    m_bericht->setZeile(t.setBugReportHint());
    m_fernwartung->setText(t.supNavRemote());
    m_fernwartung->setZeile(t.supRemoteCodeHint());
    m_benchmark->setText(t.setBenchmark());
    m_benchmark->setZeile(t.setBenchmarkHint());
    m_pruefZeile->setText(t.setCheckUpdates());
    // A fixed German line, like the version lines of the maker's support.
    m_pruefZeile->setZeile(QStringLiteral("Installiert: ") + ReportService::appVersion());
    m_beta->setText(t.setBetaUpdates());
    m_beta->setZeile(t.setBetaUpdatesHint());
    m_beta->setAn(AppSettings::instance().betaUpdates);
}

// Flag and picture change together here, so that they cannot disagree.
void GruppeSupportScreen::setPruefen(bool an)
{
    m_pruefen = an;
    // The outer cast is unchecked: it relies on the ring's parent having the QStackedLayout from
    // the constructor. The inner one gives both branches a common type, as LadeRing and QLabel
    // pointers have none of their own.
    static_cast<QStackedLayout *>(m_pruefRing->parentWidget()->layout())
        ->setCurrentWidget(an ? static_cast<QWidget *>(m_pruefRing) : m_pruefSymbol);
}

// Three outcomes: an update was read and is offered, the check succeeded without one, or it
// failed. After a failed check the notice says so even if `available` holds a value.
QCoro::Task<> GruppeSupportScreen::nachUpdatesSuchen()
{
    const QPointer<GruppeSupportScreen> self(this);
    // Set before the first wait, so that a second click already finds the flag.
    setPruefen(true);
    UpdateService &dienst = m_update;
    QCoro::Task<bool> pruefung = dienst.check(true);
    const bool gelesen = co_await std::move(pruefung);
    if (!self)
        co_return;
    // Cleared before the offer opens: the check is over, however long the answer takes.
    setPruefen(false);
    // The copy lives in the coroutine's frame, so *neu stays valid while the offer is awaited.
    const std::optional<UpdateInfo> neu = dienst.available.value();
    if (gelesen && neu) {
        QCoro::Task<bool> angebot = promptUpdateInstall(this, *neu, dienst);
        co_await std::move(angebot);
        co_return;
    }
    const L t = L::of(this);
    Messenger::instance().schliessen();
    Messenger::instance().zeigen(gelesen ? t.setVersionIsNewest() : t.setUpdateServerUnreachable());
}

// Flips the stored value, not the row's position, and then shows what the settings hold after the
// save.
QCoro::Task<> GruppeSupportScreen::betaSchalten()
{
    const QPointer<GruppeSupportScreen> self(this);
    AppSettings &einst = AppSettings::instance();
    QCoro::Task<bool> sichern = einst.saveBetaUpdates(!einst.betaUpdates);
    co_await std::move(sichern);
    if (self)
        aufbauen();
}

// `zeile` is read before the wait, while the clicked row still exists. Afterwards it is tested,
// and it gets the focus back only if visible.
QCoro::Task<> GruppeSupportScreen::oeffnen(SettingsZiel ziel, QPointer<SettingsRow> zeile)
{
    const QPointer<GruppeSupportScreen> self(this);
    QCoro::Task<bool> seite = Navigator::instance().pushUndWarten(settingsZielRoute(ziel, zeile->text()));
    co_await std::move(seite);
    if (!self)
        co_return;
    aufbauen();
    if (zeile && zeile->isVisible())
        zeile->setFocus(Qt::OtherFocusReason);
}

void GruppeSupportScreen::changeEvent(QEvent *event)
{
    // The texts are plain strings set by aufbauen(), so a new language shows only once they are
    // set again.
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

} // namespace tolvek
