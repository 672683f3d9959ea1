/*
 * Shows the films that VodListState has loaded and filtered, and turns actions on a row into pages
 * and sheets. KatalogListScreen supplies the frame, and the overrides add the film texts, the
 * grid's contents and the row actions. rasterFuellen hands the state's shown list and the visible
 * positions to the grid's model, and the row actions read their film back from that model. Opening
 * a page and waiting for the resume sheet are coroutines that hold their own copy of the film. A
 * separate line follows the progress of ReleaseDateWorker.
 */
#include "features/vod/vod_list_screen.h"

#include "core/config/app_theme.h"
#include "core/config/category_order_store.h"
#include "core/metadata/release_date_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/plakat_kachel.h"
#include "features/shared/text_label.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_film_blaetter.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_source_list.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tolvek {

namespace {

const QString kBereich = QStringLiteral("vod");

KatalogScreenArt filmArt()
{
    // The sort number is cast to VodSort unchecked, so the numbers 0 to kCount - 1 must match the
    // enum's values.
    return {VodSortLabel::kCount, [](int sort) { return VodSortLabel::label(VodSort(sort)); },
            QStringLiteral("vod-kategorie-zeile"), QStringLiteral("vod-kategorie-retry")};
}

} // namespace

VodListScreen::VodListScreen(QWidget *parent) : VodListScreen({}, Scheduler::system(), Clock::system(), parent) {}

VodListScreen::VodListScreen(VodQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent)
    : VodListScreen(new VodListState(std::move(quelle), {&clock, &scheduler}), new VodFilmGrid, scheduler, clock, parent)
{}

// State and grid exist before this constructor runs because the base takes both; m_state and
// m_grid keep them under their film types for the overrides.
VodListScreen::VodListScreen(VodListState *state, VodFilmGrid *grid, Scheduler &scheduler, Clock &clock,
                             QWidget *parent)
    : KatalogListScreen(state, grid, filmArt(), scheduler, clock, parent), m_state(state), m_grid(grid)
{
    m_sammler = new QWidget(this);
    auto *sammlerZeile = new QHBoxLayout(m_sammler);
    sammlerZeile->setContentsMargins(0, 0, 0, 0);
    sammlerZeile->addWidget(kleinerRing(m_sammler));
    m_sammlerText = new TextLabel(m_sammler);
    m_sammlerText->setObjectName(QStringLiteral("vod-sammler"));
    m_sammlerText->setFont(textFont(TextStyle::caption, font()));
    sammlerZeile->addWidget(m_sammlerText, 1);
    unterZaehler(m_sammler);
    connect(&ReleaseDateWorker::instance().progress(), &ObservableSignal::changed, this,
            &VodListScreen::eigeneZeilenSetzen);
    // Comes last, because eigeneZeilenSetzen uses m_sammler and m_sammlerText, which must exist
    // before it can run.
    anzeigen();
}

VodListScreen::~VodListScreen() = default;

// The navigator hides the shell, and this screen in it, while a page lies over it.
void VodListScreen::showEvent(QShowEvent *event)
{
    KatalogListScreen::showEvent(event);
    m_state->setVerdeckt(false);
}

void VodListScreen::hideEvent(QHideEvent *event)
{
    KatalogListScreen::hideEvent(event);
    m_state->setVerdeckt(true);
}

QString VodListScreen::titelText(const L &l) const
{
    return l.vsVodTitle();
}

QString VodListScreen::suchHinweis(const L &l) const
{
    return l.vsSearchTitleHint();
}

QString VodListScreen::keineFreigabeText(const L &l) const
{
    return l.vsNoFskMovies();
}

void VodListScreen::rasterFuellen(const std::shared_ptr<const std::vector<int>> &sichtbar)
{
    m_grid->setAnsicht(
        {m_state->grid(), m_state->sort(), m_state->view() == VodFilterRules::View::resume, PlakatKachel::decodeBreite()});
    // The positions count in shownItems(), not in items(): while a worker filters, items() may
    // already be a newer list, in which the same positions name other films.
    m_grid->films()->setFilms(m_state->shownItems(), sichtbar, m_state->shown());
}

QString VodListScreen::zaehlerText(const L &l) const
{
    const std::shared_ptr<const VodSourceList> &quelle = m_state->shownItems();
    const int quellAnzahl = quelle ? int(quelle->size()) : 0;
    QString text = l.vsMovieCount(int(m_state->total()), quellAnzahl);
    const VodFilterRules::View view = m_state->view();
    const QSet<QString> versteckt = CategoryOrderStore::instance().hiddenFor(kBereich);
    // With a chosen category the filter skips the hidden test, so nothing is missing that the note
    // could report.
    if (!m_state->categoryId() && view != VodFilterRules::View::newest && view != VodFilterRules::View::resume &&
        !versteckt.isEmpty() && quelle) {
        // Counted per category when the list was worked out: a million films are not walked at every rebuild.
        int anzahl = 0;
        // Hidden ids that the list does not hold add nothing: with "5" and "9" hidden, 40 films in
        // "5" and no "9" in the list, the sum is 40.
        for (quint32 nr = 0; nr < quint32(quelle->categories().size()); ++nr)
            if (versteckt.contains(quelle->categories()[nr]))
                anzahl += quelle->filmsIn(nr);
        if (anzahl > 0)
            text += QLatin1Char(' ') + l.vsHiddenCategoriesNote(anzahl);
    }
    return text + QStringLiteral(" • ") + VodSortLabel::label(m_state->sort());
}

void VodListScreen::eigeneZeilenSetzen()
{
    const std::optional<ReleaseWorkerProgress> &stand = ReleaseDateWorker::instance().progress().value();
    const std::optional<L> texte = L::tryOf(this);
    // Without texts for this widget the line stays hidden, even while the collector runs.
    const bool laeuft = stand && stand->running && texte;
    m_sammler->setVisible(laeuft);
    if (laeuft)
        m_sammlerText->setText(texte->vsWorkerMetadata(stand->done, stand->total));
}

QString VodListScreen::ladeText(const L &l) const
{
    const std::optional<QString> id = m_state->categoryId();
    // An id without a known name gives an empty string here and so falls back to the short loading
    // text.
    const QString name =
        id && m_state->view() == VodFilterRules::View::category ? m_state->categoryNames().value(*id) : QString();
    return name.isEmpty() ? l.vsLoadingShort() : name;
}

void VodListScreen::detailZeigen(int row)
{
    // film() returns a reference into the model's list; openDetail takes its film by value, so the
    // coroutine keeps it when the grid is refilled meanwhile.
    startDetached(openDetail(m_grid->films()->film(row), false));
}

void VodListScreen::resumeBlatt(int row)
{
    startDetached(resumeMenu(m_grid->films()->film(row)));
}

void VodListScreen::merkenBlatt(int row)
{
    const VodItem film = m_grid->films()->film(row);
    startDetached(merkenFragen(VodFilmBlatt::merken(this, film), VodFilmBlatt::kMerken, film.streamId()));
}

QCoro::Task<> VodListScreen::openDetail(VodItem film, bool autoPlay)
{
    // Captures copies and not the screen, so building the page needs nothing from it. The
    // surroundings are asked for only when the page is built.
    const Navigator::Route route = [film, client = m_state->client(), autoPlay, namen = m_state->categoryNames(),
                                    umgebung = m_detailUmgebung](QWidget *parent) {
        if (umgebung)
            return static_cast<QWidget *>(new VodDetailScreen(film, client, autoPlay, namen, umgebung(), parent));
        return static_cast<QWidget *>(new VodDetailScreen(film, client, autoPlay, namen, parent));
    };
    QCoro::Task<> seite = seiteOeffnen(route);
    co_await std::move(seite);
}

QCoro::Task<> VodListScreen::resumeMenu(VodItem film)
{
    // The screen can be destroyed while the sheet waits, so self is tested after a wait before any
    // member is used again.
    QPointer<VodListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(VodFilmBlatt::resume(this, film));
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || !antwort)
        co_return;
    // Continuing changes nothing in the profile, so this path leaves before nachAenderung().
    if (*antwort == VodFilmBlatt::kWeiter) {
        co_await openDetail(film, true);
        co_return;
    }
    if (*antwort == VodFilmBlatt::kMerken) {
        ProfileManager::instance().toggleGemerkt(kBereich, film.streamId());
    } else {
        // Every answer other than continue and kMerken clears the progress, kVonVorn included. The
        // wait ends before the page opens below, so a film started over opens with its progress
        // already cleared.
        QCoro::Task<> loeschen =
            ProfileManager::instance().clearMovieProgress(film.streamId(), film.title(), film.year());
        co_await std::move(loeschen);
        if (!self)
            co_return;
    }
    nachAenderung();
    if (*antwort == VodFilmBlatt::kVonVorn)
        co_await openDetail(film, true);
}

} // namespace tolvek
