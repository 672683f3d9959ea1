/*
 * Shows the films of the provider's library in which a person appears. The constructor builds all
 * views, shows the loading ring and starts `laden`, which fetches the credits, matches them with
 * the library and stores one result; `zeigen` then derives the visible view from that result
 * alone. An outer stack switches between loading, error and content, an inner one between the grid
 * and the text for no films. A chosen tile goes through `oeffnen` to the film's page, and the hide
 * and show events carry the focus across that visit.
 */
#include "features/vod/person_movies_screen.h"

#include "core/config/app_settings.h"
#include "core/metadata/tmdb_client.h"
#include "core/profiles/kids_filter.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/xtream/vod_library.h"
#include "core/xtream/xtream_client.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/text_label.h"
#include "features/vod/film_kachel_modell.h"
#include "features/vod/film_raster.h"
#include "features/vod/film_seiten.h"
#include "features/vod/film_titel_index.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kPortraitDecode = 128;
constexpr int kPortraitBreite = 64;
constexpr int kPortraitHoehe = 96;

// Serves both as the portrait of a person without a picture address and as the `fehler` builder of
// the picture widget. `parent` must not be null, because its pixel ratio sizes the pixmap.
QWidget *personSymbol(QWidget *parent)
{
    auto *symbol = new QLabel(parent);
    symbol->setObjectName(QStringLiteral("person-movies-symbol"));
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(materialPixmap(MaterialSymbol::face, 48, AppAccent::textColor(), parent->devicePixelRatioF()));
    return symbol;
}

} // namespace

PersonMoviesScreen::PersonMoviesScreen(Person person, QWidget *parent) : QWidget(parent), m_person(std::move(person))
{
    setObjectName(QStringLiteral("person-movies"));
    setAutoFillBackground(true);
    const L l = L::of(this);
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, QStringLiteral("person-movies"), true);
    leiste.titel->setText(m_person.name);
    spalte->addWidget(leiste.leiste);

    m_stapel = new QStackedWidget(this);
    m_laedt = new QWidget(m_stapel);
    auto *ring = new QVBoxLayout(m_laedt);
    ring->addWidget(new LadeRing(m_laedt), 0, Qt::AlignCenter);
    m_stapel->addWidget(m_laedt);
    m_fehler = textLabel({}, QStringLiteral("person-movies-fehler"), TextStyle::body, m_stapel, Qt::AlignCenter);
    m_stapel->addWidget(m_fehler);

    m_inhalt = new QWidget(m_stapel);
    auto *inhaltSpalte = new QVBoxLayout(m_inhalt);
    inhaltSpalte->setContentsMargins(16, 12, 16, 0);
    inhaltSpalte->setSpacing(12);
    auto *kopf = new QHBoxLayout;
    kopf->setSpacing(16);
    PlakatOptionen portrait;
    portrait.fit = Qt::KeepAspectRatioByExpanding;
    portrait.breite = kPortraitBreite;
    portrait.hoehe = kPortraitHoehe;
    portrait.fehler = personSymbol;
    // A missing address and an empty one are treated alike: the symbol takes the picture's place,
    // and the fixed size below keeps the header the same height.
    QWidget *bild = m_person.profileUrl && !m_person.profileUrl->isEmpty()
                        ? static_cast<QWidget *>(new PlakatBild(*m_person.profileUrl, kPortraitDecode, portrait, m_inhalt))
                        : personSymbol(m_inhalt);
    bild->setFixedSize(kPortraitBreite, kPortraitHoehe);
    kopf->addWidget(bild);
    m_kopfText = textLabel({}, QStringLiteral("person-movies-anzahl"), TextStyle::heading, m_inhalt);
    kopf->addWidget(m_kopfText, 1);
    inhaltSpalte->addLayout(kopf);

    m_unten = new QStackedWidget(m_inhalt);
    m_raster = new FilmRaster(m_unten);
    auto *gruppe = new FocusWrap(m_raster, m_unten);
    gruppe->setScrollArea(m_raster);
    // The grid's wrapper must be added first: `zeigen` and `showEvent` address it as index 0 of
    // this stack.
    m_unten->addWidget(gruppe);
    m_keine = textLabel(l.vsNoMoreMovies(), QStringLiteral("person-movies-keine"), TextStyle::body, m_unten,
                        Qt::AlignCenter);
    m_unten->addWidget(m_keine);
    inhaltSpalte->addWidget(m_unten, 1);
    m_stapel->addWidget(m_inhalt);
    spalte->addWidget(m_stapel, 1);
    connect(m_raster, &FilmRaster::gewaehlt, this, &PersonMoviesScreen::oeffnen);

    zeigen();
    // Comes last because a QCoro task starts running at the call, up to its first wait, and may
    // reach `zeigen`, which needs the widgets above.
    startDetached(laden());
}

PersonMoviesScreen::~PersonMoviesScreen() = default;

// The page can be deleted during any wait, so `self` is checked after each one before a member is
// touched. The outcome is gathered in a local and moved into `m_ergebnis` at the end, so `zeigen`
// does not see a half-filled result.
QCoro::Task<> PersonMoviesScreen::laden()
{
    const QPointer<PersonMoviesScreen> self(this);
    Ergebnis ergebnis;
    QList<PersonMovieCredit> credits;
    // A failed credits request becomes the error text of the result, and the library is then not
    // asked at all.
    try {
        const TmdbClient tmdb(AppSettings::instance().tmdbApiKey.text());
        QCoro::Task<QList<PersonMovieCredit>> anfrage = tmdb.getPersonMovieCredits(m_person.id);
        credits = co_await std::move(anfrage);
    } catch (const std::exception &fehler) {
        ergebnis.fehler = QString::fromUtf8(fehler.what());
    }
    if (!self)
        co_return;
    if (!ergebnis.fehler) {
        QCoro::Task<ProviderResult<QList<VodItem>>> liste = VodLibrary::instance().get();
        const ProviderResult<QList<VodItem>> filme = co_await std::move(liste);
        if (!self)
            co_return;
        if (filme.ok()) {
            QCoro::Task<std::shared_ptr<const FilmTitelIndex>> bau = FilmTitelIndex::fuer(filme.value);
            const std::shared_ptr<const FilmTitelIndex> index = co_await std::move(bau);
            if (!self)
                co_return;
            // A child sees here no film that its lists hide.
            const Profile profil = ProfileManager::instance().active();
            // The profile is read after the last wait, so the one active now decides. Filtering
            // after the match keeps the order of the credits.
            for (const VodItem &film : index->treffer(credits))
                if (KidsFilter::mayWatch(profil, film))
                    ergebnis.filme.append(film);
            // Counts all credits, not only those found: with 40 credits, 12 matching films and 3
            // of them hidden from a child, the header gets 9 and 40.
            ergebnis.credits = int(credits.size());
        } else {
            ergebnis.fehler = filme.error->message;
        }
    }
    m_ergebnis = std::move(ergebnis);
    zeigen();
}

// Tests the cases in order: no result yet, an error, then films. It runs once from the
// constructor, where the result is still empty, and again when `laden` is done.
void PersonMoviesScreen::zeigen()
{
    const L l = L::of(this);
    if (!m_ergebnis) {
        m_stapel->setCurrentWidget(m_laedt);
        return;
    }
    if (m_ergebnis->fehler) {
        // The message is masked here, on its way to the label, because an error text can carry the
        // login data of a request.
        m_fehler->setText(l.setbLoadError(maskiereZugangsdaten(*m_ergebnis->fehler)));
        m_stapel->setCurrentWidget(m_fehler);
        return;
    }
    m_kopfText->setText(l.vsMoviesInLibrary(m_ergebnis->filme.size(), m_ergebnis->credits));
    m_raster->filme()->setFilme(m_ergebnis->filme);
    m_stapel->setCurrentWidget(m_inhalt);
    if (m_ergebnis->filme.isEmpty()) {
        m_unten->setCurrentWidget(m_keine);
        return;
    }
    m_unten->setCurrentIndex(0);
    // The model must be filled by now, since `index(0)` of an empty one is invalid. A current tile
    // is also what the focus ring needs to appear.
    m_raster->setCurrentIndex(m_raster->filme()->index(0));
    // A hidden page must not take the focus from the page above it; `showEvent` sets it on return.
    if (isVisible())
        m_raster->setFocus(Qt::OtherFocusReason);
}

// The row counts in the model's present list, so it is checked against that list's bounds. The
// provider's configuration is read at each opening, and the film's page opens without playing at
// once and without category names.
void PersonMoviesScreen::oeffnen(int row)
{
    const QList<VodItem> &filme = m_raster->filme()->filme();
    if (row < 0 || row >= filme.size())
        return;
    FilmSeiten::instance().oeffnen(filme.at(row), XtreamClient(AppSettings::instance().xtreamConfig()), false, {});
}

void PersonMoviesScreen::keyPressEvent(QKeyEvent *event)
{
    // A key event arrives accepted; ignoring it passes a key that the page has no use for on to
    // the parent.
    if (!seitenTaste(this, event))
        event->ignore();
}

void PersonMoviesScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    QWidget *fokus = QApplication::focusWidget();
    // A focus outside this page, or none, is stored as null, and `showEvent` then falls back to
    // the grid.
    m_letzterFokus = isAncestorOf(fokus) ? fokus : nullptr;
}

void PersonMoviesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back from a film's page: the focus returns to its tile, which is still the grid's current one.
    const QPointer<QWidget> ziel = m_letzterFokus ? m_letzterFokus
                                                  : (m_stapel->currentWidget() == m_inhalt &&
                                                             m_unten->currentIndex() == 0
                                                         ? QPointer<QWidget>(m_raster)
                                                         : QPointer<QWidget>());
    // The target is tested again inside the callback, since it may be deleted before that runs;
    // the `QPointer` is null then. While the ring, the error or the text for no films shows and no
    // focus was remembered, nothing is focused.
    if (ziel)
        afterFrame(this, [ziel] {
            if (ziel)
                ziel->setFocus(Qt::OtherFocusReason);
        });
}

} // namespace tolvek
