/*
 * Builds the guide's page, a title bar above the grid, and runs its dialogs as coroutines. A block
 * chosen in the grid opens its details sheet, which leads on to watching or recording; the search
 * goes through rounds and a sheet of hits, then scrolls the grid to the chosen hit and opens the
 * same details sheet. Row numbers index `m_channels`, which is rotated once at construction and
 * handed in that order to both grid and search, so their rows fit here. Each coroutine checks
 * after a wait that the screen still exists before it uses a member.
 */
#include "features/live/epg_guide_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/epg/epg_repository.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "features/live/epg_guide_grid.h"
#include "features/live/epg_programme_search.h"
#include "features/live/epg_programme_sheet.h"
#include "features/live/epg_search_dialogs.h"
#include "features/live/live_player_screen.h"
#include "features/live/programm_zeilen.h"
#include "features/live/recording_notice.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kBarHeight = 56;
// Pixels left free before a target when the time axis is scrolled: at 5 pixels per minute, 120 are
// 24 minutes before now and 60 are 12 minutes before a hit.
constexpr int kNowLead = 120;
constexpr int kHitLead = 60;
constexpr int kHitGlideMs = 400;

QToolButton *barButton(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize({24, 24});
    // Round, the symbol alone: the theme's text-button padding would leave it no room.
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 5px; border-radius: 20px; }"));
    setSymbol(button, symbol);
    return button;
}

} // namespace

// The clock and the store are taken from `m_umgebung`, not from the parameter, which has been
// moved from by then. This relies on `m_umgebung` being declared before `m_clock` and `m_epg`,
// since members are initialised in the order of their declaration.
EpgGuideScreen::EpgGuideScreen(QList<LiveChannel> channels, std::optional<qint64> streamId, QWidget *parent,
                               EpgGuideUmgebung umgebung)
    : QWidget(parent), m_channels(rotateToStart(channels, streamId)), m_streamId(streamId),
      m_umgebung(std::move(umgebung)), m_clock(m_umgebung.clock ? m_umgebung.clock : &Clock::system()),
      m_epg(m_umgebung.epg ? m_umgebung.epg : &EpgRepository::instance())
{
    setObjectName(QStringLiteral("epg-guide"));
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("epg-bar"));
    bar->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::titleBar));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    QToolButton *back = barButton(QStringLiteral("epg-back"), MaterialSymbol::arrowBack, bar);
    // The remote's Back key leaves the guide; the arrow is for the pointer.
    setSkipTraversal(back);
    back->setFocusPolicy(Qt::NoFocus);
    // Pops only while the guide is the top page; a click arriving after it has been left, or
    // covered by another page, would otherwise remove the wrong one.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator::instance().top() == this)
            Navigator::instance().pop();
    });
    row->addWidget(back);
    m_title = textLabel(QString(), QStringLiteral("epg-title"), TextStyle::title, bar);
    row->addWidget(m_title, 1);
    m_search = barButton(QStringLiteral("epg-search-button"), MaterialSymbol::search, bar);
    m_search->setFocusPolicy(Qt::StrongFocus);
    connect(m_search, &QToolButton::clicked, this, [this] { startDetached(searchProgrammes()); });
    row->addWidget(new FocusRing(m_search, bar, 20));
    column->addWidget(bar);

    m_grid = new EpgGuideGrid(m_channels, EpgGuideWindow::at(m_clock->now()), *m_epg, *m_clock, this);
    if (AppSettings::instance().tvMode) {
        // Only the bars are hidden: their values still place the view, and the code below and
        // `jumpTo` go on setting them.
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The channel asked for comes first, and the cursor starts on what runs there now.
    if (m_streamId && !m_channels.isEmpty() && m_channels.first().streamId() == *m_streamId)
        m_grid->setStartRow(0);
    // The signal passes the entry by reference, but `openProgramme` takes it by value, so the
    // coroutine keeps its own copy while the sheet is open.
    connect(m_grid, &EpgGuideGrid::opened, this,
            [this](int row, const EpgEntry &entry) { startDetached(openProgramme(row, entry)); });
    column->addWidget(m_grid, 1);
    // Fills in the title and the tooltip, so it has to come after both widgets have been made.
    retranslate();

    // Once laid out: 24 minutes before now at the left edge, and the grid takes the keys.
    afterFrame(this, [this] {
        QScrollBar *h = m_grid->horizontalScrollBar();
        // Opened at 14:37 on an axis from 13:00, now lies 97 minutes in, at 485 pixels; less 120
        // that is 365, which puts 14:13 at the edge. The clamp keeps the value inside the bar's
        // range, which depends on the width of the view.
        h->setValue(std::clamp(m_grid->nowOffset() - kNowLead, 0, h->maximum()));
        m_grid->setFocus(Qt::OtherFocusReason);
    });
}

void EpgGuideScreen::retranslate()
{
    const L t = L::of(this);
    m_title->setText(t.liveTvGuide());
    m_search->setToolTip(t.liveSearchProgramme());
}

void EpgGuideScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Keys that the focused child leaves unaccepted arrive here; `seitenTaste` gets them first, and
// what it declines takes the usual way on to the parent.
void EpgGuideScreen::keyPressEvent(QKeyEvent *event)
{
    if (!seitenTaste(this, event))
        QWidget::keyPressEvent(event);
}

// Waits for the sheet's answer and acts on "watch" alone. Recording does not come through the
// answer: its button starts `record` while the sheet stays open, and `record` closes the sheet
// itself.
QCoro::Task<> EpgGuideScreen::openProgramme(int row, EpgEntry entry)
{
    if (row < 0 || row >= m_channels.size())
        co_return;
    // Taken before the wait, because the screen can be destroyed while the sheet is open and
    // `this` would then dangle.
    QPointer<EpgGuideScreen> self(this);
    auto *sheet = new EpgProgrammeSheet(this, m_channels.at(row).name(), entry, *m_clock);
    QPointer<QWidget> open(sheet);
    if (QPushButton *recordButton = sheet->recordButton()) {
        // `open` turns null once the sheet is gone, so `record` can tell without touching a
        // deleted dialog.
        connect(recordButton, &QPushButton::clicked, this,
                [this, open, row, entry] { startDetached(record(open, row, entry)); });
    }
    const std::optional<QString> answer = co_await AntwortDialog::oeffneUndWarte(sheet);
    // A sheet closed without an answer gives an empty optional, which never equals `kWatch`.
    if (!self || answer != EpgProgrammeSheet::kWatch)
        co_return;
    watch(row);
}

void EpgGuideScreen::watch(int row)
{
    if (row < 0 || row >= m_channels.size())
        return;
    if (m_umgebung.ansehen) {
        m_umgebung.ansehen(m_channels.at(row));
        return;
    }
    // The page builder captures copies instead of `this`, so it does not depend on the guide's
    // lifetime.
    const QList<LiveChannel> channels = m_channels;
    const LivePlayerUmgebung player = m_umgebung.player;
    Navigator::instance().push([channels, row, player](QWidget *parent) -> QWidget * {
        return new LivePlayerScreen(channels, row, channels, parent, player);
    });
}

// `row` must be valid, as it is not checked here; the only caller, `openProgramme`, has done so
// before connecting the button.
QCoro::Task<> EpgGuideScreen::record(QPointer<QWidget> sheet, int row, EpgEntry entry)
{
    QPointer<EpgGuideScreen> self(this);
    const LiveChannel channel = m_channels.at(row);
    // Made before it is awaited: g++ 12 destroys temporaries inside a co_await expression twice.
    QCoro::Task<RecordingOutcome> planen = ScheduledRecordingService::instance().schedule(
        channel.name(), channel.streamId(), channel.url(), entry.title, entry.start(), entry.end());
    const RecordingOutcome outcome = co_await planen;
    // With the sheet closed in the meantime neither the closing nor the notice happens; the
    // scheduling itself has already been carried out by then.
    if (!self || !sheet || !sheet->isVisible())
        co_return;
    static_cast<AntwortDialog *>(sheet.data())->closeNow();
    Messenger::instance().zeigen(recordingNotice(L::of(this), outcome, entry.title, entry.start()));
}

QCoro::Task<> EpgGuideScreen::searchProgrammes()
{
    QPointer<EpgGuideScreen> self(this);
    const std::optional<QString> text = co_await AntwortDialog::oeffneUndWarte(new EpgSearchDialog(this));
    if (!self)
        co_return;
    // A dismissed dialog is treated like an empty entry, and `normalise` refuses any text shorter
    // than `kMinLength`.
    const std::optional<QString> query = EpgProgrammeSearch::normalise(text.value_or(QString()));
    if (!query)
        co_return;

    // The channels around those in view are searched first.
    auto *search = new EpgProgrammeSearch(m_channels, m_grid->centreRow(), *m_epg, *m_clock, this);
    const QPointer<EpgProgrammeSearch> searching(search);
    // Each pass searches one round with the same query. "More" on the hits sheet starts the next
    // pass, and as the search object keeps its position and its hits, that sheet then shows the
    // hits of the rounds so far together.
    while (true) {
        auto *progress = new EpgSearchProgress(this, search->nextRound());
        QPointer<EpgSearchProgress> progressOpen(progress);
        connect(search, &EpgProgrammeSearch::progress, progress, &EpgSearchProgress::setDone);
        // However the dialog closes before the search is done, the search stops after its running batch.
        connect(progress, &QDialog::finished, search, &EpgProgrammeSearch::cancel);
        connect(progress, &QDialog::finished, progress, &QObject::deleteLater);
        progress->open();
        const std::optional<EpgSearchResult> result = co_await search->run(*query);
        if (!self || !searching)
            co_return;
        // Empty means the run was cancelled, normally by closing the progress dialog; the search
        // then ends without a hits sheet.
        if (!result) {
            search->deleteLater();
            co_return;
        }
        if (progressOpen) {
            // Closing the dialog emits `finished`, so without disconnecting first a completed run
            // would be marked as cancelled.
            disconnect(progressOpen, &QDialog::finished, search, &EpgProgrammeSearch::cancel);
            progressOpen->closeNow();
        }

        const std::optional<QString> chosen = co_await AntwortDialog::oeffneUndWarte(
            new EpgSearchHitsSheet(this, *result, search->searched(), search->total()));
        if (!self || !searching)
            co_return;
        if (chosen == QString::fromLatin1(EpgSearchHitsSheet::kMore))
            continue;
        search->deleteLater();
        bool ok = false;
        // The sheet answers with the hit's index as text. A dismissed sheet leaves `ok` false, as
        // does any text that is not a number.
        const int index = chosen ? chosen->toInt(&ok) : -1;
        if (!ok || index < 0 || index >= result->hits.size())
            co_return;
        // The reference points into `result`, which lives in this coroutine's frame and so
        // outlasts the wait below.
        const EpgSearchHit &hit = result->hits.at(index);
        jumpTo(hit.row, hit.entry);
        co_await openProgramme(hit.row, hit.entry);
        co_return;
    }
}

// Brings the hit's row to the top and its start near the leading edge. On an axis from 13:00, a
// programme at 20:15 lies at 2175 pixels; the target is 2115, which is 20:03. Row 10 gives a
// vertical target of 560.
void EpgGuideScreen::jumpTo(int row, const EpgEntry &entry)
{
    moveScrollBar(m_grid->verticalScrollBar(), row * EpgGuideWindow::kRowHeight);
    moveScrollBar(m_grid->horizontalScrollBar(), m_grid->window().offsetFor(entry.start()) - kHitLead, kHitGlideMs,
                  QEasingCurve::OutCubic);
}

} // namespace tolvek
