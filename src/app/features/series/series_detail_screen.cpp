/*
 * Shows one series with its cover, facts, seasons and episodes, and plays episodes in a picture
 * that moves between a slot in the page and the whole page. SeriesDetailState supplies the data
 * and SerienSpieler the playback; change signals of both lead to auffrischen(), which rewrites
 * texts and visibility, while folgenBauen() replaces the rows when the episode list changes. Rows
 * are built in portions over several frames, and a round number stops the portions of an outdated
 * build. Sheets and downloads run as coroutines that check whether the page still exists before
 * they touch it again.
 */
#include "features/series/series_detail_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/key_bindings.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/recordings/recording_format.h"
#include "features/series/folgen_zeile.h"
#include "features/series/serien_spieler.h"
#include "features/series/serien_video.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/cast_strip.h"
#include "features/shared/detail_bausteine.h"
#include "features/shared/externer_player_knopf.h"
#include "features/shared/fenster_vollbild.h"
#include "features/shared/focus_ring.h"
#include "features/shared/load_error.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/player_flaeche.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_detail_navigation.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/video_flaeche.h"
#include "l10n/app_localizations.h"
#include "l10n/message_values.h"
#include "player/externer_player.h"
#include "player/player_controller.h"
#include "root/messenger.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

/// The cover takes at most this share of the page's height.
constexpr qreal kCoverAnteil = 0.42;
constexpr int kCoverDecodeBreite = 500;
constexpr int kRand = 16;
// Failures and limits stay on screen for six seconds, a plain confirmation for four.
constexpr qint64 kLangeMeldungMs = 6'000;
constexpr qint64 kKurzeMeldungMs = 4'000;
/// The resume button's label ends in an ellipsis beyond this width.
constexpr int kFortsetzenBreite = 520;
const QString kPunkt = QStringLiteral(" • ");
/// The season choice and the download menu are equally high, so that the arrow keys weigh them by their side.
constexpr int kStaffelKnopfHoehe = 40;
/// Rows built in one frame; a screen shows far fewer.
constexpr qsizetype kFolgenPortion = 40;

// Adds one choice to a sheet. A click passes `antwort` to the sheet, which is the string the
// waiting coroutine gets back, so it must be a key that the caller can interpret. `gewaehlt`
// merely adds a check mark.
QPushButton *blattZeile(const QString &name, const QString &text, bool gewaehlt, AntwortDialog *blatt,
                        const QString &antwort)
{
    auto *zeile = new QPushButton(text, blatt->tafel());
    zeile->setObjectName(name);
    zeile->setFocusPolicy(Qt::StrongFocus);
    if (gewaehlt)
        setSymbol(zeile, MaterialSymbol::check);
    QObject::connect(zeile, &QPushButton::clicked, blatt, [blatt, antwort] { blatt->waehle(antwort); });
    blatt->inhalt()->addWidget(new FocusRing(zeile, blatt->tafel()));
    return zeile;
}

} // namespace

SeriesDetailScreen::SeriesDetailScreen(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                                       QWidget *parent)
    : SeriesDetailScreen(std::move(series), std::move(client), autoResume, vonVorne, {}, parent)
{}

SeriesDetailScreen::SeriesDetailScreen(SeriesItem series, XtreamClient client, bool autoResume, bool vonVorne,
                                       SeriesDetailUmgebung umgebung, QWidget *parent)
    : DetailSeite(QStringLiteral("serie"), parent)
{
    if (!umgebung.spieler) {
        Scheduler &uhr = umgebung.scheduler ? *umgebung.scheduler : Scheduler::system();
        // The state is handed its player through `umgebung`, so the player has to be made first.
        // Its callback reads m_state, which is assigned only further down: the player must not ask
        // for the details while it is being constructed.
        m_spieler = new SerienSpieler(
            series, client.config(), [this] { return m_state->details(); }, uhr, umgebung.spielerUmgebung, this);
        umgebung.spieler = m_spieler;
    } else {
        // A supplied player of another type leaves m_spieler null. The page then connects no
        // player signals and never builds a picture, which is why code outside the picture's own
        // hooks has to test the pointer.
        m_spieler = dynamic_cast<SerienSpieler *>(umgebung.spieler);
    }
    // `series` and `client` are moved from here on; the player above had to take what it needs
    // from them before this.
    m_state =
        new SeriesDetailState(std::move(series), std::move(client), autoResume, vonVorne, std::move(umgebung), this);
    setObjectName(QStringLiteral("series-detail"));
    setFocusPolicy(Qt::StrongFocus);
    // The widgets must stand before the signals are connected, because the slots write to them
    // without checking.
    aufbauen();
    connect(m_state, &SeriesDetailState::folgenGeaendert, this, &SeriesDetailScreen::folgenBauen);
    connect(m_state, &SeriesDetailState::changed, this, &SeriesDetailScreen::auffrischen);
    if (m_spieler) {
        connect(m_spieler, &SerienSpieler::geaendert, this, &SeriesDetailScreen::auffrischen);
        // The refresh comes first because it builds the picture at the first start. m_video can
        // still be null afterwards if the player has no controller.
        connect(m_spieler, &SerienSpieler::gestartet, this, [this] {
            auffrischen();
            if (!m_video)
                return;
            // Every start is in full screen, with the bar shown and the picture focused.
            m_video->leiste().stopSeekMode(false);
            m_video->leiste().showControls();
            m_video->flaeche().videoFokussieren();
        });
        connect(m_spieler, &SerienSpieler::gestoppt, this, &SeriesDetailScreen::nachStopp);
        // The refresh makes the button visible before it is given the focus; a hidden widget could
        // not take it.
        connect(m_spieler, &SerienSpieler::naechsteFolgeErschienen, this, [this] {
            auffrischen();
            if (m_video)
                TvFocusRegistry::fokusAuf(m_video->naechsteFolgeKnopf(), QStringLiteral("Serie/null"));
        });
        connect(m_spieler, &SerienSpieler::erstesSpielen, m_state, &SeriesDetailState::wiedergabeBegonnen);
    }
    // Started only after the connections above, so that signals sent during the start already
    // reach the page.
    m_state->start();
    auffrischen();
    // The count arrives later. Until then rows are built without buttons for external players, and
    // folgenBauen() runs again if there are any such players.
    startDetached(externePlayerZaehlen());
}

SeriesDetailScreen::~SeriesDetailScreen()
{
    // A page that goes in full screen gives the window back.
    if (m_video && m_video->parentWidget() == this)
        FensterVollbild::aus(this);
}

// Builds the page's widgets once, from top to bottom. Later calls only change texts and
// visibility, except for the episode rows and the picture, which come and go. The top bar stays
// outside the scroll area and therefore does not scroll away.
void SeriesDetailScreen::aufbauen()
{
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    spalte->addWidget(leisteBauen(m_state->series().title(), [this] { m_state->merkenUmschalten(); }));

    QWidget *inhalt = nullptr;
    m_flaeche = flaecheBauen(&inhalt);
    auto *liste = new QVBoxLayout(inhalt);
    liste->setContentsMargins(0, 0, 0, 24);
    liste->setSpacing(0);

    m_cover = new QWidget(inhalt);
    m_cover->setObjectName(QStringLiteral("serie-cover"));
    m_cover->setAutoFillBackground(true);
    const QString cover = m_state->series().cover().value_or(QString());
    QPalette grund = m_cover->palette();
    // Without a cover a faint dark box keeps the page's shape.
    grund.setColor(QPalette::Window, cover.isEmpty() ? QColor(0, 0, 0, 66) : QColor(Qt::black));
    m_cover->setPalette(grund);
    auto *coverLage = new QVBoxLayout(m_cover);
    coverLage->setContentsMargins(0, 0, 0, 0);
    if (!cover.isEmpty())
        coverLage->addWidget(new PlakatBild(cover, kCoverDecodeBreite, {.fit = Qt::KeepAspectRatio}, m_cover));
    liste->addWidget(m_cover);

    // The episode player's picture sits here while an episode is current.
    m_videoPlatz = new QWidget(inhalt);
    m_videoPlatz->setObjectName(QStringLiteral("serie-video"));
    // The layout installs itself on the slot. It stays empty until videoBauen() adds the picture,
    // and videoFolgen() adds the picture again after each return from full screen.
    new QVBoxLayout(m_videoPlatz);
    m_videoPlatz->layout()->setContentsMargins(0, 0, 0, 0);
    m_videoPlatz->hide();
    liste->addWidget(m_videoPlatz);

    QWidget *fehler = fehlerZeileBauen(inhalt);
    fehler->setContentsMargins(kRand, 8, kRand, 0);
    liste->addWidget(fehler);

    liste->addWidget(detailBlock(inhalt));
    auto *besetzung = new CastStrip(m_state->besetzung(), inhalt);
    besetzung->setObjectName(QStringLiteral("serie-besetzung"));
    auto *besetzungRand = new QWidget(inhalt);
    auto *besetzungLage = new QVBoxLayout(besetzungRand);
    besetzungLage->setContentsMargins(kRand, 0, kRand, 0);
    besetzungLage->addWidget(besetzung);
    liste->addWidget(besetzungRand);
    liste->addStretch(1);
    // The content goes in only after its layout is set: a QScrollArea does not show a widget whose
    // layout is added later.
    m_flaeche->setWidget(inhalt);

    m_navigation = new TvDetailNavigation(m_flaeche, true, this);
    spalte->addWidget(m_navigation, 1);
}

// Creates every part of the block regardless of the data, which may still be loading.
// auffrischen() decides afterwards which parts show.
QWidget *SeriesDetailScreen::detailBlock(QWidget *parent)
{
    const L l = L::of(this);
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("serie-details"));
    auto *spalte = new QVBoxLayout(block);
    spalte->setContentsMargins(kRand, kRand, kRand, kRand);
    spalte->setSpacing(10);

    auto *name = textZeile(QStringLiteral("serie-name"), TextStyle::title, block);
    name->setWordWrap(true);
    name->setText(m_state->series().title());
    spalte->addWidget(name);
    // Kept because titelZeigen() measures from this label how far the page may scroll back.
    m_titel = name;

    spalte->addWidget(faktenBauen(QStringLiteral("start"), block));
    spalte->addWidget(ladeBalkenBauen(block));
    spalte->addWidget(beschreibungBauen(block));

    // Title and trailer key are read at the click, not here, since the key may be known only once
    // the details are loaded.
    m_trailerRing = trailerKnopfBauen(
        block, [this] { startDetached(trailerOeffnen(m_state->series().title(), m_state->trailerKey())); });
    auto *trailerReihe = new QHBoxLayout;
    trailerReihe->addWidget(m_trailerRing);
    trailerReihe->addStretch(1);
    spalte->addLayout(trailerReihe);

    m_fortsetzenReihe = new QWidget(block);
    m_fortsetzenReihe->setObjectName(QStringLiteral("fortsetzen-reihe"));
    auto *fortsetzenLage = new QHBoxLayout(m_fortsetzenReihe);
    fortsetzenLage->setContentsMargins(0, 0, 0, 0);
    fortsetzenLage->setSpacing(12);
    m_fortsetzen = new QPushButton(m_fortsetzenReihe);
    m_fortsetzen->setObjectName(QStringLiteral("fortsetzen"));
    m_fortsetzen->setFocusPolicy(Qt::StrongFocus);
    setSymbol(m_fortsetzen, MaterialSymbol::playArrow);
    connect(m_fortsetzen, &QPushButton::clicked, this, [this] { startDetached(m_state->fortsetzen()); });
    fortsetzenLage->addWidget(new FocusRing(m_fortsetzen, m_fortsetzenReihe));
    // Starts without an address; auffrischen() supplies address, title and position once there is
    // an episode to resume.
    m_fortsetzenExtern = new ExternerPlayerKnopf(false, QString(), QString(), {}, m_fortsetzenReihe);
    fortsetzenLage->addWidget(m_fortsetzenExtern);
    fortsetzenLage->addStretch(1);
    spalte->addWidget(m_fortsetzenReihe);

    spalte->addWidget(staffelReihe(block));

    m_keineFolgen = textZeile(QStringLiteral("serie-keine-folgen"), TextStyle::body, block);
    m_keineFolgen->setText(l.vsNoEpisodes());
    spalte->addWidget(m_keineFolgen);

    m_folgen = new QWidget(block);
    m_folgen->setObjectName(QStringLiteral("serie-folgen"));
    m_folgenLage = new QVBoxLayout(m_folgen);
    m_folgenLage->setContentsMargins(0, 0, 0, 0);
    m_folgenLage->setSpacing(4);
    spalte->addWidget(m_folgen);
    return block;
}

QWidget *SeriesDetailScreen::staffelReihe(QWidget *parent)
{
    const L l = L::of(this);
    m_staffeln = new QWidget(parent);
    m_staffeln->setObjectName(QStringLiteral("serie-staffeln"));
    auto *reihe = new QHBoxLayout(m_staffeln);
    reihe->setContentsMargins(0, 8, 0, 4);
    reihe->setSpacing(12);
    auto *titel = textZeile(QStringLiteral("staffel-titel"), TextStyle::heading, m_staffeln);
    titel->setText(l.vsSeason());
    reihe->addWidget(titel);
    m_staffelWahl = new QPushButton(m_staffeln);
    m_staffelWahl->setObjectName(QStringLiteral("staffel-wahl"));
    m_staffelWahl->setFocusPolicy(Qt::StrongFocus);
    // The reversed direction puts the arrow behind the text instead of in front of it.
    m_staffelWahl->setLayoutDirection(Qt::RightToLeft);
    setSymbol(m_staffelWahl, MaterialSymbol::arrowDownward);
    m_staffelWahl->setFixedHeight(kStaffelKnopfHoehe);
    connect(m_staffelWahl, &QPushButton::clicked, this, [this] { startDetached(staffelWaehlen()); });
    reihe->addWidget(new FocusRing(m_staffelWahl, m_staffeln));
    reihe->addStretch(1);
    auto *download = leistenKnopf(QStringLiteral("staffel-download"), m_staffeln);
    setSymbol(download, MaterialSymbol::download);
    download->setToolTip(l.vsDownload());
    download->setFixedHeight(kStaffelKnopfHoehe);
    connect(download, &QToolButton::clicked, this, [this] { startDetached(downloadMenue()); });
    reihe->addWidget(new FocusRing(download, m_staffeln));
    return m_staffeln;
}

// Rewrites the page from the state and the player and keeps nothing of its own, so it can run
// after any change and as often as needed. It does not create or remove episode rows; it only
// updates those that exist.
void SeriesDetailScreen::auffrischen()
{
    const L l = L::of(this);
    const SeriesDetails &details = m_state->details();
    merkenZeigen(m_state->gemerkt());

    videoFolgen();
    const std::optional<QString> fehler = m_state->spielerFehler();
    fehlerZeigen(fehler ? l.livePlayerError(spielerFehlerText(l, *fehler)) : QString());

    // The exact release date wins, then the year from the series list, then a text saying that the
    // year is unknown.
    if (details.releaseDate)
        datumZeigen(l.vsStartedOn(messageDate(*details.releaseDate)));
    else if (const std::optional<int> jahr = m_state->series().year())
        datumZeigen(QString::number(*jahr));
    else
        datumZeigen(l.vsYearUnknown());
    // A missing running time counts as 0, and 0 hides the entry.
    const int minuten = details.episodeRunTime.value_or(0);
    laufzeitZeigen(minuten > 0, l.vsMinutesPerEpisode(minuten));
    fskUndWertungZeigen(m_state->fsk(), details.rating.value_or(0));

    const bool fertig = m_state->detailsFertig();
    beschreibungZeigen(m_state->beschreibung(), fertig);
    m_trailerRing->setVisible(fertig && m_state->trailerKey().has_value());

    // While the details load, neither the seasons nor the notice about missing episodes shows.
    // Once they are loaded, exactly one of the two does.
    const bool mitStaffeln = fertig && !m_state->staffeln().isEmpty();
    const std::optional<SeriesDetailState::Fortsetzung> weiter = mitStaffeln ? m_state->fortsetzung() : std::nullopt;
    m_fortsetzenReihe->setVisible(weiter.has_value());
    if (weiter) {
        const SeriesResume &eintrag = weiter->eintrag;
        // The time is added only for a position other than zero, so an episode that would start at
        // its beginning is named without one.
        QString text =
            SeriesDetailState::kennung(eintrag.season, eintrag.episodeNum) + QLatin1Char(' ') + eintrag.title;
        if (weiter->position.count() != 0)
            text += QLatin1Char(' ') + l.vsFromTime(messagePosition(weiter->position));
        const QString label = l.vsResumeEpisode(text);
        // The label is cut to the width limit, so the tooltip carries the full text.
        m_fortsetzen->setText(m_fortsetzen->fontMetrics().elidedText(label, Qt::ElideRight, kFortsetzenBreite));
        m_fortsetzen->setToolTip(label);
        m_fortsetzenExtern->setStream(
            weiter->folge.url(),
            m_state->series().title() + QLatin1Char(' ') + SeriesDetailState::kennung(weiter->folge), weiter->position);
    }
    m_staffeln->setVisible(mitStaffeln);
    if (const std::optional<int> staffel = m_state->gezeigteStaffel())
        m_staffelWahl->setText(l.vsSeasonWithCount(*staffel, m_state->folgen().size()));
    m_keineFolgen->setVisible(fertig && !mitStaffeln);
    folgenAuffrischen();
}

// Replaces all rows. The first portion is built before this returns and the rest follows frame by
// frame, so code that needs a particular row soon after has to go through zeileBauen().
void SeriesDetailScreen::folgenBauen()
{
    // Noted before the rows are deleted, because deleting the focused row takes the focus with it.
    const bool hatteFokus = m_folgen->isAncestorOf(QApplication::focusWidget());
    // The lookup tables are emptied before the widgets go, so that they never hold pointers to
    // deleted rows.
    m_zeilen.clear();
    m_zeilenExtern.clear();
    // takeAt() hands over the layout item, and deleting the item does not delete its widget, hence
    // the two deletes.
    while (QLayoutItem *eintrag = m_folgenLage->takeAt(0)) {
        delete eintrag->widget();
        delete eintrag;
    }
    m_offeneFolgen = m_state->folgen();
    m_gebaut = 0;
    // The new round number makes portions still queued for the old list return without building
    // anything.
    folgenPortion(++m_bauRunde);
    // The first episode belongs to the portion just built, so its row is certain to be in the
    // table.
    if (hatteFokus && !m_offeneFolgen.isEmpty())
        m_zeilen.value(m_offeneFolgen.first().id())->setFocus(Qt::OtherFocusReason);
    if (!m_ersterFokus && m_state->detailsFertig())
        afterFrame(this, [this] { erstenFokusSetzen(); });
}

// Builds the next rows from m_gebaut onwards and queues itself for the following frame while some
// remain. Progress lives in m_gebaut rather than in the call, so a portion run early by
// zeileBauen() and one already queued continue one after the other without building a row twice.
void SeriesDetailScreen::folgenPortion(quint64 runde)
{
    if (runde != m_bauRunde)
        return;
    const L l = L::of(this);
    // With 100 episodes the successive limits are 40, 80 and 100, so the third portion builds only
    // 20 rows.
    const qsizetype bis = qMin(m_gebaut + kFolgenPortion, m_offeneFolgen.size());
    for (; m_gebaut < bis; ++m_gebaut) {
        const Episode folge = m_offeneFolgen.at(m_gebaut);
        auto *reihe = new QWidget(m_folgen);
        auto *lage = new QHBoxLayout(reihe);
        lage->setContentsMargins(0, 0, 0, 0);
        lage->setSpacing(4);
        auto *zeile = new FolgenZeile(folge, reihe);
        // The episode is captured by value, so the click does not depend on the list it was taken
        // from.
        connect(zeile, &FolgenZeile::clicked, this, [this, folge] { startDetached(m_state->spielen(folge)); });
        lage->addWidget(new FocusRing(zeile, reihe), 1);
        auto *download = leistenKnopf(QStringLiteral("folge-download-%1").arg(folge.id()), reihe);
        setSymbol(download, MaterialSymbol::download);
        download->setToolTip(l.vsDownloadEpisode());
        // As high as the row, so that up and down keep to the rows rather than jump to the buttons beside them.
        download->setFixedHeight(FolgenZeile::kHoehe);
        connect(download, &QToolButton::clicked, this,
                [this, folge] { startDetached(herunterladen({folge}, L::of(this).vsEpisodeSingular())); });
        lage->addWidget(new FocusRing(download, reihe));
        // A season of hundreds of rows builds faster without the buttons of players the device does not have.
        if (m_externePlayer > 0) {
            auto *extern_ = new ExternerPlayerKnopf(
                true, folge.url(), m_state->series().title() + QLatin1Char(' ') + SeriesDetailState::kennung(folge), {},
                reihe);
            lage->addWidget(extern_);
            m_zeilenExtern.insert(folge.id(), extern_);
        }
        m_folgenLage->addWidget(reihe);
        m_zeilen.insert(folge.id(), zeile);
        // A row built in a later frame missed the refreshes before it, so it gets its state here.
        zeileAuffrischen(zeile);
    }
    // A long season comes in portions, one a frame, so that the page answers while the rest is built.
    if (m_gebaut < m_offeneFolgen.size())
        afterFrame(this, [this, runde] { folgenPortion(runde); });
}

// Reaches only the rows built so far; the others are brought up to date as folgenPortion() makes
// them.
void SeriesDetailScreen::folgenAuffrischen()
{
    for (FolgenZeile *zeile : std::as_const(m_zeilen))
        zeileAuffrischen(zeile);
}

// Composes the row's second line from whatever is known: date, length and the point watched up to.
// Unknown parts are left out together with their separator.
void SeriesDetailScreen::zeileAuffrischen(FolgenZeile *zeile)
{
    const L l = L::of(this);
    const ProfileManager &profile = ProfileManager::instance();
    const std::optional<Episode> aktuell = m_state->aktuelleFolge();
    const Episode &folge = zeile->folge();
    QStringList teile;
    if (folge.releaseDate())
        teile << messageDate(*folge.releaseDate());
    // Seconds are rounded to the nearest minute: 2,740 seconds are 45.67 minutes and show as 46. A
    // missing or zero length adds nothing.
    if (const int sekunden = folge.durationSecs().value_or(0); sekunden > 0)
        teile << l.vsMinutesShort(qRound(sekunden / 60.0));
    const std::optional<MediaProgress> stand = profile.episodeProgressFor(folge.id());
    if (stand)
        teile << l.vsWatchedUntil(messagePosition(stand->position()));
    const bool spielt = aktuell && aktuell->id() == folge.id();
    // Playing takes precedence over watched, so an episode seen before and now running again shows
    // the playing sign.
    const FolgenZeile::Zeichen zeichen = spielt                                ? FolgenZeile::Zeichen::spielt
                                         : profile.episodeFinished(folge.id()) ? FolgenZeile::Zeichen::gesehen
                                                                               : FolgenZeile::Zeichen::abspielen;
    zeile->setStand(teile.join(kPunkt), zeichen, spielt);
    // The table has an entry only if external players were counted when the row was built. Without
    // saved progress the external player starts at zero.
    if (ExternerPlayerKnopf *extern_ = m_zeilenExtern.value(folge.id()))
        extern_->setStream(folge.url(),
                           m_state->series().title() + QLatin1Char(' ') + SeriesDetailState::kennung(folge),
                           stand ? stand->position() : std::chrono::milliseconds(0));
}

// Sets the focus once per page, and only in TV mode. It may be called after every rebuild of the
// rows, since the flag ends all later calls.
void SeriesDetailScreen::erstenFokusSetzen()
{
    if (m_ersterFokus || !AppSettings::instance().tvMode)
        return;
    m_ersterFokus = true;
    // A control inside the page that already has the focus keeps it. The page itself does not
    // count, because it shows no selection to move on from.
    QWidget *fokus = QApplication::focusWidget();
    if (fokus && fokus != this && isAncestorOf(fokus))
        return;
    startZiel()->setFocus(Qt::OtherFocusReason);
    // The ring scrolls its control near the top of the view as every move of the keys does, in a callback queued as
    // the focus came; this one comes after it.
    afterFrame(this, [this] { titelZeigen(); });
}

// Scrolls back up so that the title is visible above the first focused control, provided that the
// control stays in view.
void SeriesDetailScreen::titelZeigen()
{
    QWidget *inhalt = m_flaeche->widget();
    QWidget *fokus = QApplication::focusWidget();
    if (!fokus || !inhalt->isAncestorOf(fokus))
        return;
    // The control with its ring, where it wears one.
    QWidget *ziel = qobject_cast<FocusRing *>(fokus->parentWidget()) ? fokus->parentWidget() : fokus;
    const int titel = m_titel->mapTo(inhalt, QPoint()).y() - kRand;
    const int unten = ziel->mapTo(inhalt, QPoint(0, ziel->height())).y();
    QScrollBar *leiste = m_flaeche->verticalScrollBar();
    // Suppose the title position is 500, the control ends at 900 and the view is 600 high: the 400
    // between them fit, so a bar at 700 goes back to 500. If the control ended at 1,200, the 700
    // would not fit and nothing would move. A bar already at or above the title is left alone.
    if (leiste->value() > titel && unten - titel <= m_flaeche->viewport()->height())
        moveScrollBar(leiste, titel);
}

// Prefers resuming, then the season choice, then the watch-list button, which needs no loaded
// details. Visibility is asked relative to the page, so the answer also holds before the page
// itself is on screen.
QWidget *SeriesDetailScreen::startZiel() const
{
    if (m_fortsetzenReihe->isVisibleTo(this))
        return m_fortsetzen;
    if (m_staffeln->isVisibleTo(this))
        return m_staffelWahl;
    return merkenKnopf();
}

// Requires a player with a controller, which videoFolgen() checks before calling: the picture's
// constructor dereferences the controller, and the hooks use m_spieler without testing it.
void SeriesDetailScreen::videoBauen()
{
    PlayerFlaecheHaken haken;
    haken.stoppen = [this] { startDetached(m_spieler->stopPlayback()); };
    haken.vollbildUmschalten = [this] { vollbildUmschalten(); };
    haken.vollbildVerlassen = [this] { vollbildVerlassen(); };
    haken.exitTaste = [this] { exitTaste(); };
    haken.fokusZurueck = [this] { fokusRaus(); };
    m_video = new SerienVideo(*m_spieler, std::move(haken), m_state->scheduler(), m_videoPlatz);
    m_videoPlatz->layout()->addWidget(m_video);
    connect(m_video, &SerienVideo::naechsteFolgeGedrueckt, this, [this] { startDetached(m_spieler->finishEpisode()); });
}

// Brings the page in line with the player: builds the picture when it is first needed, moves it
// between slot and page, and hides the bar and the content in full screen. It can run repeatedly,
// because the move happens only when the place really changes.
void SeriesDetailScreen::videoFolgen()
{
    const bool aktuell = m_spieler && m_spieler->aktuelleFolge();
    // Made at the first start and kept: a page that is only looked at never makes a drawing surface.
    if (aktuell && !m_video && m_spieler->controller())
        videoBauen();
    // Full screen counts only while an episode is current, so a stopped player brings the page
    // back even if its full-screen flag is still set.
    const bool vollbild = aktuell && m_spieler->vollbild();
    leiste()->setVisible(!vollbild);
    m_navigation->setVisible(!vollbild);
    m_navigation->setAktiv(!vollbild);
    m_videoPlatz->setVisible(aktuell && !vollbild);
    if (!m_video)
        return;
    // The picture's parent records where it is: the page itself means full screen, the slot means
    // embedded. The destructor and resizeEvent() rely on the same mark.
    QWidget *ort = vollbild ? static_cast<QWidget *>(this) : m_videoPlatz;
    if (m_video->parentWidget() != ort) {
        // As with films: on a desktop the window goes to full screen with the picture and is given back as it was.
        if (vollbild)
            FensterVollbild::an(this);
        else if (m_video->parentWidget() == this)
            FensterVollbild::aus(this);
        // Read before the move, because setParent() hides the widget and the focus inside it is
        // lost. For the same reason show() and setFocus() follow.
        const bool hatteFokus = m_video->isAncestorOf(QApplication::focusWidget());
        m_video->setParent(ort);
        if (!vollbild)
            m_videoPlatz->layout()->addWidget(m_video);
        m_video->show();
        if (hatteFokus)
            m_video->video()->setFocus(Qt::OtherFocusReason);
    }
    // In full screen no layout holds the picture, so it is sized by hand and raised above its
    // siblings.
    if (vollbild) {
        m_video->setGeometry(rect());
        m_video->raise();
    }
    m_video->auffrischen();
}

// Returns from playback to the list. The refresh first puts the page back in place, then the
// season and the row are made available, and only then does the focus move, since its target must
// exist and be visible.
void SeriesDetailScreen::nachStopp(qint64 folgenId)
{
    if (m_video)
        m_video->leiste().stopSeekMode(false);
    auffrischen();
    // The player may have moved on into another season than the one shown: that season shows again, so that the
    // focus lands on the stopped episode's row and never stays on the hidden picture.
    const auto &staffeln = m_state->details().episodes;
    // Looks through all seasons, not just the one shown; the first that contains the episode is
    // selected.
    const auto gestoppt = [folgenId](const Episode &e) { return e.id() == folgenId; };
    for (auto staffel = staffeln.cbegin(); staffel != staffeln.cend(); ++staffel) {
        if (std::any_of(staffel->cbegin(), staffel->cend(), gestoppt)) {
            m_state->waehleStaffel(staffel.key());
            break;
        }
    }
    // Null if the episode is not among the rows of the season shown; the focus then goes to the
    // page's usual starting control.
    FolgenZeile *zeile = zeileBauen(folgenId);
    QWidget *ziel = zeile ? static_cast<QWidget *>(zeile) : startZiel();
    TvFocusRegistry::fokusZurueck(QStringLiteral("series"), FocusNode(ziel));
}

// Passes the current round, so the portions are not turned away as outdated. If 40 rows stand and
// the episode has index 90, two more portions run and 120 rows exist, as long as the season has
// that many. An unknown episode builds the whole season and yields null.
FolgenZeile *SeriesDetailScreen::zeileBauen(qint64 folgenId)
{
    // A long season builds its rows over several frames; the ones up to this row are wanted now.
    while (!m_zeilen.contains(folgenId) && m_gebaut < m_offeneFolgen.size())
        folgenPortion(m_bauRunde);
    return m_zeilen.value(folgenId);
}

// Tells whether the key was used up; on false, keyPressEvent() hands it to the base class. Expects
// a player, which the caller has checked.
bool SeriesDetailScreen::vollbildTaste(QKeyEvent *event)
{
    // The system's back gesture only leaves full screen; the episode plays on.
    if (event->key() == Qt::Key_Back) {
        m_spieler->setVollbild(false);
        return true;
    }
    // The video area takes the exit key while it holds the focus; this is for when nothing in it does.
    if (KeyBindings::actionFor(event->key()) == PlayerAction::exitFullscreen) {
        exitTaste();
        return true;
    }
    return false;
}

void SeriesDetailScreen::exitTaste()
{
    // While the next episode is offered, the exit key only dismisses the offer.
    if (!m_spieler->zeigeNaechsteFolge()) {
        vollbildVerlassen();
        return;
    }
    // The focus may be on the next-episode button, where it was put when the offer appeared, so it
    // moves to the picture as the offer ends.
    m_spieler->bingeAbbrechen();
    if (m_video)
        m_video->flaeche().videoFokussieren();
}

// In TV mode leaving full screen ends playback, and the focus is dealt with in nachStopp() once
// the player reports the stop. Otherwise the episode plays on in the page's slot.
void SeriesDetailScreen::vollbildVerlassen()
{
    if (AppSettings::instance().tvMode) {
        if (m_video)
            m_video->leiste().stopSeekMode(false);
        startDetached(m_spieler->stopPlayback());
        return;
    }
    m_spieler->setVollbild(false);
}

// Called through a hook of the picture, hence no test of m_video. The picture gets the focus only
// on the way into full screen.
void SeriesDetailScreen::vollbildUmschalten()
{
    m_spieler->setVollbild(!m_spieler->vollbild());
    m_video->leiste().showControls();
    if (m_spieler->vollbild())
        m_video->flaeche().videoFokussieren();
}

void SeriesDetailScreen::fokusRaus()
{
    // The bar hid outside full screen while it held the focus: to the row of the episode in the player.
    const std::optional<Episode> folge = m_spieler->aktuelleFolge();
    // The row may be missing because another season is shown or because its portion is not built
    // yet. The focus registry then picks the place to return to.
    FolgenZeile *zeile = folge ? m_zeilen.value(folge->id()) : nullptr;
    if (zeile && zeile->isVisible())
        TvFocusRegistry::fokusAuf(zeile, QStringLiteral("Serie/null"));
    else
        TvFocusRegistry::fokusZurueck(QStringLiteral("series"));
}

// Rows built before the count is known lack the external-player buttons, so they are rebuilt once
// if at least one player is found.
QCoro::Task<> SeriesDetailScreen::externePlayerZaehlen()
{
    QPointer<SeriesDetailScreen> self(this);
    QCoro::Task<int> frage = ExternerPlayer::anzahl();
    const int anzahl = co_await std::move(frage);
    if (!self || anzahl <= 0)
        co_return;
    m_externePlayer = anzahl;
    folgenBauen();
}

FolgenZeile *SeriesDetailScreen::folgenZeile(qint64 folgenId) const
{
    return m_zeilen.value(folgenId);
}

// The season number travels through the sheet as text and is turned back into a number here.
// Closing the sheet without a choice leaves the season as it is.
QCoro::Task<> SeriesDetailScreen::staffelWaehlen()
{
    QPointer<SeriesDetailScreen> self(this);
    const L l = L::of(this);
    const std::optional<int> gezeigt = m_state->gezeigteStaffel();
    auto *blatt = new AntwortDialog(this, QStringLiteral("staffel-blatt"));
    blatt->setBottomSheet();
    blatt->setTitel(l.vsSeason());
    for (const int staffel : m_state->staffeln())
        blattZeile(QStringLiteral("staffel-%1").arg(staffel),
                   l.vsSeasonWithCount(staffel, m_state->details().episodes.value(staffel).size()), staffel == gezeigt,
                   blatt, QString::number(staffel));
    blatt->closeWith(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(blatt);
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || !antwort)
        co_return;
    m_state->waehleStaffel(antwort->toInt());
}

// The chosen key, "season" or "all", is passed on unchanged to folgenFuer(), so a new entry here
// needs a counterpart there.
QCoro::Task<> SeriesDetailScreen::downloadMenue()
{
    QPointer<SeriesDetailScreen> self(this);
    const L l = L::of(this);
    auto *blatt = new AntwortDialog(this, QStringLiteral("download-menue"));
    blatt->setBottomSheet();
    blatt->setTitel(l.vsDownload());
    blattZeile(QStringLiteral("download-season"), l.vsDownloadThisSeason(), false, blatt, QStringLiteral("season"));
    blattZeile(QStringLiteral("download-all"), l.vsDownloadWholeSeries(), false, blatt, QStringLiteral("all"));
    blatt->closeWith(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(blatt);
    const std::optional<QString> wahl = co_await std::move(warten);
    if (!self || !wahl)
        co_return;
    const QString label = *wahl == QLatin1String("season") ? l.vsSeasonNumber(m_state->gezeigteStaffel().value_or(0))
                                                           : l.vsCompleteSeries();
    QCoro::Task<> laden = herunterladen(m_state->folgenFuer(*wahl), label);
    co_await std::move(laden);
}

// Takes its arguments by value, because the coroutine may still need them after the caller's own
// copies are gone. An empty list ends it without a message.
QCoro::Task<> SeriesDetailScreen::herunterladen(QList<Episode> folgen, QString label)
{
    QPointer<SeriesDetailScreen> self(this);
    if (folgen.isEmpty())
        co_return;
    // Counted before the list is moved away; the message needs the number requested to compare it
    // with the number accepted.
    const int anzahl = int(folgen.size());
    QCoro::Task<SeriesDownloadStart> start = m_state->herunterladen(std::move(folgen));
    const SeriesDownloadStart ergebnis = co_await std::move(start);
    if (!self)
        co_return;
    const Meldung meldung =
        downloadMeldung(L::of(this), ergebnis, anzahl, label, AppSettings::instance().downloadsProTag());
    Messenger::instance().zeigen(meldung.text, meldung.dauerMs);
}

// The order of the checks matters: a failure comes before the counts, and nothing accepted comes
// before partly accepted, which would otherwise cover it too.
SeriesDetailScreen::Meldung SeriesDetailScreen::downloadMeldung(const L &l, const SeriesDownloadStart &start,
                                                                int anzahl, const QString &label, int proTag)
{
    if (start.failure != RecordingFailure::none)
        return {failureText(l, start.failure, QString()), kLangeMeldungMs};
    if (start.angenommen <= 0)
        return {l.dlLimitReached(proTag), kLangeMeldungMs};
    // With 10 episodes requested and 6 accepted, the message names 6 as started and 4 as left out,
    // along with the daily limit.
    if (start.angenommen < anzahl)
        return {l.dlLimitPartial(start.angenommen, anzahl - start.angenommen, proTag), kLangeMeldungMs};
    return {l.vsDownloadingWhat(label, start.angenommen,
                                start.angenommen == 1 ? l.vsEpisodeSingular() : l.vsEpisodePlural()),
            kKurzeMeldungMs};
}

// Keeps the heights that depend on the page: at a page height of 1,000 the cover gets 420. The
// picture in full screen has to be resized here as well, because no layout does it.
void SeriesDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_video && m_video->parentWidget() == this)
        m_video->setGeometry(rect());
    m_cover->setFixedHeight(qRound(height() * kCoverAnteil));
    m_videoPlatz->setFixedHeight(qRound(videoFlaechenHoehe(this)));
}

// Full-screen keys apply only while an episode is current and the player is in full screen. The
// null test comes first for pages without a player of the expected type.
void SeriesDetailScreen::keyPressEvent(QKeyEvent *event)
{
    if (m_spieler && m_spieler->aktuelleFolge() && m_spieler->vollbild() && vollbildTaste(event)) {
        event->accept();
        return;
    }
    DetailSeite::keyPressEvent(event);
}

} // namespace tolvek
