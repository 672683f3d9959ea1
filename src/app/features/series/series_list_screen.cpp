/*
 * Supplies the series area's part of the common list screen: its texts, the content of the grid
 * and the coroutines behind its detail pages and sheets. A row reported by the grid is turned into
 * a series through the grid's model and copied before anything waits, since the list may be
 * replaced meanwhile. The answer from the resume sheet either opens the detail page or changes the
 * profile, after which the screen is told of the change.
 */
#include "features/series/series_list_screen.h"

#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/series/series_blaetter.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_raster.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/plakat_kachel.h"
#include "l10n/app_localizations.h"

namespace tolvek {

namespace {

const QString kSerienScreenBereich = QStringLiteral("series");

KatalogScreenArt serienArt()
{
    // The common screen handles sort orders as plain numbers, so the label function casts them
    // back to SeriesSort.
    return {SeriesSortLabel::kCount, [](int sort) { return SeriesSortLabel::label(SeriesSort(sort)); },
            QStringLiteral("series-status"), QStringLiteral("series-status-retry")};
}

} // namespace

// The empty source makes SeriesListState ask the provider instead.
SeriesListScreen::SeriesListScreen(QWidget *parent)
    : SeriesListScreen({}, Scheduler::system(), Clock::system(), parent)
{}

// State and grid are created here so that the base and this class's typed pointers get the same
// two objects.
SeriesListScreen::SeriesListScreen(SeriesQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent)
    : SeriesListScreen(new SeriesListState(std::move(quelle), &clock, &scheduler), new SeriesRaster, scheduler, clock, parent)
{}

SeriesListScreen::SeriesListScreen(SeriesListState *state, SeriesRaster *grid, Scheduler &scheduler, Clock &clock,
                                   QWidget *parent)
    : KatalogListScreen(state, grid, serienArt(), scheduler, clock, parent), m_state(state), m_grid(grid)
{
    // Called only now that m_state and m_grid are set: the overrides read them, and virtual calls
    // from the base constructor would not reach this class.
    anzeigen();
}

SeriesListScreen::~SeriesListScreen() = default;

QString SeriesListScreen::titelText(const L &l) const
{
    return l.navSeries();
}

QString SeriesListScreen::suchHinweis(const L &l) const
{
    return l.vsSearchSeriesHint();
}

QString SeriesListScreen::zaehlerText(const L &l) const
{
    // The list size comes from shownItems() and not items(), so that it belongs to the list the
    // visible positions were taken from, even while a worker filters a newer one.
    return l.vsSeriesCount(m_state->total(), m_state->shownItems()->series.size());
}

QString SeriesListScreen::keineFreigabeText(const L &l) const
{
    return l.vsNoFskSeries();
}

void SeriesListScreen::rasterFuellen(const std::shared_ptr<const std::vector<int>> &sichtbar)
{
    m_grid->setAnsicht(
        {m_state->grid(), m_state->view() == SeriesListState::View::resume, PlakatKachel::decodeBreite()});
    // The positions are valid only for shownItems(); paired with a newer list they would point at
    // other series or past its end.
    m_grid->serien()->setSeries(m_state->shownItems(), sichtbar, m_state->shown());
}

void SeriesListScreen::detailZeigen(int row)
{
    // The coroutine takes the series by value, because series(row) returns a reference into a list
    // that may be gone before the page is closed.
    startDetached(openDetail(m_grid->serien()->series(row), false, false));
}

void SeriesListScreen::resumeBlatt(int row)
{
    startDetached(resumeMenu(m_grid->serien()->series(row)));
}

void SeriesListScreen::merkenBlatt(int row)
{
    const SeriesItem series = m_grid->serien()->series(row);
    startDetached(merkenFragen(SeriesBlatt::merken(this, series), SeriesBlatt::kMerken, series.seriesId()));
}

QCoro::Task<> SeriesListScreen::openDetail(SeriesItem series, bool autoResume, bool vonVorne)
{
    // The route captures copies and not `this`, so building the page does not depend on this
    // screen.
    const Navigator::Route route = [series, client = m_state->client(), autoResume, vonVorne,
                                    umgebung = m_detailUmgebung](QWidget *parent) {
        if (umgebung)
            return static_cast<QWidget *>(
                new SeriesDetailScreen(series, client, autoResume, vonVorne, umgebung(), parent));
        return static_cast<QWidget *>(new SeriesDetailScreen(series, client, autoResume, vonVorne, parent));
    };
    QCoro::Task<> seite = seiteOeffnen(route);
    co_await std::move(seite);
}

QCoro::Task<> SeriesListScreen::resumeMenu(SeriesItem series)
{
    // The screen can be destroyed while the sheet is open, so members may be touched after a wait
    // only if `self` is still set.
    QPointer<SeriesListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(SeriesBlatt::resume(this, series));
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || !antwort)
        co_return;
    // All three open the detail page and differ in its flags (autoResume, vonVorne): kWeiter gives
    // true, false; kVonVorn false, true; kFolgen false, false.
    if (*antwort == SeriesBlatt::kWeiter || *antwort == SeriesBlatt::kFolgen || *antwort == SeriesBlatt::kVonVorn) {
        co_await openDetail(series, *antwort == SeriesBlatt::kWeiter, *antwort == SeriesBlatt::kVonVorn);
        co_return;
    }
    // Whatever answer is not named up to here clears the saved progress, so a further answer on
    // the sheet needs its own branch before the else.
    if (*antwort == SeriesBlatt::kMerken) {
        ProfileManager::instance().toggleGemerkt(kSerienScreenBereich, series.seriesId());
    } else {
        QCoro::Task<> loeschen =
            ProfileManager::instance().clearSeriesResume(series.seriesId(), series.title(), series.year());
        // A second wait, hence the second look at `self` before nachAenderung().
        co_await std::move(loeschen);
        if (!self)
            co_return;
    }
    nachAenderung();
}

} // namespace tolvek
