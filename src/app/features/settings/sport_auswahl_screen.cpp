/*
 * Builds the settings page on which sports, countries, leagues, clubs, ticker mode and goals are
 * chosen. The choice lives in a SportAuswahlState: handlers pass what the user does to it, and its
 * geaendert signal leads back to aufbauen, which redraws from the state. A wide page shows three
 * columns over a footer, a narrow one shows SportAuswahlHandy instead. Row widgets are cached and
 * moved in and out of the column layouts rather than rebuilt, so their connections outlast a
 * redraw. Arrow keys are handled per column and in the footer, and the two pickers run as detached
 * coroutines that check whether the page still exists after waiting.
 */
#include "features/settings/sport_auswahl_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/utils/detached_task.h"
#include "features/live/sport_fokus.h"
#include "features/live/sport_guide_state.h"
#include "features/live/sport_symbol.h"
#include "features/settings/settings_row.h"
#include "features/settings/sport_auswahl_handy.h"
#include "features/settings/sport_auswahl_zeile.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/mit_tasten.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_focus_scope.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace tolvek {

namespace {

// Sets the order of the rows in the ticker mode dialog, and serves again in meldungWaehlen to turn
// the answered name back into its enum value.
constexpr std::array<SportMeldung, 4> kAuswahlMeldungen{SportMeldung::aus, SportMeldung::verein, SportMeldung::auswahl,
                                                        SportMeldung::alle};

// A column or the footer: a focus scope whose arrow keys the screen handles.
using AuswahlBereich = MitTasten<TvFocusScope>;

// The club picker: a list of 480 × 460, lower where the window leaves less room, so that title and actions stay in
// view on a television's 540 lines.
class VereineDialog final : public AntwortDialog
{
public:
    static constexpr int kListe = 460;
    // Title, actions and the panel's margins.
    static constexpr int kRahmen = 190;

    // The dialog only remembers the list in order to resize it. The caller creates the list first,
    // because it is needed here, and gives it the dialog as parent afterwards.
    VereineDialog(QWidget *requester, QWidget *liste)
        : AntwortDialog(requester, QStringLiteral("auswahl-vereine-dialog")), m_liste(liste)
    {}

protected:
    // The list gets the room left after the frame, kept between 160 and 460. A height of 540 gives
    // 350, 700 would give 510 and is cut to 460, and 300 would give 110 and is raised to 160.
    void roomChanged(int height) override { m_liste->setFixedHeight(std::clamp(height - kRahmen, 160, kListe)); }

private:
    QWidget *m_liste;
};

// Puts `teile` into `box` in this order, centred vertically with `mittig`. Widgets that leave the box are hidden;
// one that holds the focus hands it to `ablage` first, so that hiding it does not push the focus somewhere else.
void sportAuswahlFuellen(QVBoxLayout *box, const QList<QWidget *> &teile, bool mittig, QWidget *ablage)
{
    // Empties the whole layout first, stretches included, so that the new order is built from
    // nothing. A stretch has no widget and is simply dropped.
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *w = item->widget(); w && !teile.contains(w)) {
            // The focus usually sits on a row inside the listed widget and not on that widget
            // itself, hence the ancestor test. This has to happen before hide(), since Qt moves
            // the focus on by itself when a focused widget is hidden.
            if (QWidget *f = QApplication::focusWidget(); f && (f == w || w->isAncestorOf(f)))
                ablage->setFocus(Qt::OtherFocusReason);
            w->hide();
        }
        // Deletes the layout item only. The widget stays alive with its parent and can be placed
        // again at the next fill.
        delete item;
    }
    // Together with the stretch at the end this splits the spare height evenly above and below the
    // parts. Without it the parts sit at the top.
    if (mittig)
        box->addStretch(1);
    for (QWidget *w : teile) {
        box->addWidget(w);
        w->show();
    }
    box->addStretch(1);
}

} // namespace

SportAuswahlScreen::SportAuswahlScreen(std::shared_ptr<ProfilEinstellungen> einstellungen, QWidget *parent)
    : SportAuswahlScreen(std::move(einstellungen), SportAuswahlDienste{}, parent)
{}

// Builds the wide and the narrow layout together, whatever the current width, and leaves it to
// aufbauen to show one of them. The screen's pointers to rows, columns and footer are therefore
// valid from here on, even while the phone layout is showing.
SportAuswahlScreen::SportAuswahlScreen(std::shared_ptr<ProfilEinstellungen> einstellungen, SportAuswahlDienste dienste,
                                       QWidget *parent)
    : SettingsPage(QStringLiteral("sport-auswahl"), parent),
      m_state(new SportAuswahlState(std::move(einstellungen), dienste, this))
{
    // Holds the focus for a moment while a focused row leaves its column.
    setFocusPolicy(Qt::ClickFocus);
    const bool tv = AppSettings::instance().tvMode;

    m_info = hintLabel(QStringLiteral("auswahl-info"));
    body()->addWidget(m_info);
    m_breit = new QWidget(this);
    auto *breit = new QVBoxLayout(m_breit);
    breit->setContentsMargins(0, 0, 0, 0);
    breit->setSpacing(0);
    breit->addWidget(trennLinie(Qt::Horizontal, m_breit));
    body()->addWidget(m_breit, 1);
    m_handy = new SportAuswahlHandy(m_state, this);
    // The pickers are coroutines, which a signal cannot await, so they are started detached. The
    // footer's buttons start the same two coroutines.
    connect(m_handy, &SportAuswahlHandy::vereinWaehlen, this, [this] { startDetached(vereinWaehlen()); });
    connect(m_handy, &SportAuswahlHandy::meldungWaehlen, this, [this] { startDetached(meldungWaehlen()); });
    body()->addWidget(m_handy, 1);

    auto *reihe = new QHBoxLayout;
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(0);
    const std::array<QString, 3> namen{QStringLiteral("auswahl-sportarten"), QStringLiteral("auswahl-laender"),
                                       QStringLiteral("auswahl-ligen")};
    for (int i = 0; i < 3; ++i) {
        auto *spalte = new AuswahlBereich(this);
        spalte->setObjectName(namen[std::size_t(i)]);
        // The column's index is bound here, so one handler serves the three columns and knows its
        // left and right neighbours.
        spalte->tasten = [this, i](QKeyEvent *e) { return spaltenTaste(i, e); };
        auto *flaeche = new QScrollArea(spalte);
        flaeche->setFrameShape(QFrame::NoFrame);
        flaeche->setWidgetResizable(true);
        flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (tv)
            flaeche->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A QScrollArea accepts the focus by default. Without this it would be a stop of its own
        // between the rows.
        flaeche->setFocusPolicy(Qt::NoFocus);
        auto *inhalt = new QWidget(flaeche);
        auto *liste = new QVBoxLayout(inhalt);
        liste->setContentsMargins(4, 8, 4, 8);
        liste->setSpacing(2);
        flaeche->setWidget(inhalt);
        flaeche->viewport()->setAutoFillBackground(false);
        auto *rahmen = new QVBoxLayout(spalte);
        rahmen->setContentsMargins(0, 0, 0, 0);
        rahmen->addWidget(flaeche);
        // Sports and countries have fixed widths; the leagues column has stretch 1 below and takes
        // what is left.
        if (i == 0)
            spalte->setFixedWidth(kSportSpalte);
        else if (i == 1)
            spalte->setFixedWidth(kLandSpalte);
        if (i > 0)
            reihe->addWidget(trennLinie(Qt::Vertical, this));
        reihe->addWidget(spalte, i == 2 ? 1 : 0);
        // The same index leads to both the focus scope, used for key handling, and the layout
        // inside its scroll area, which the fill methods use.
        m_spalten[std::size_t(i)] = spalte;
        m_spaltenListen[std::size_t(i)] = liste;
    }
    breit->addLayout(reihe, 1);
    breit->addWidget(trennLinie(Qt::Horizontal, m_breit));

    auto *fuss = new AuswahlBereich(this);
    fuss->setObjectName(QStringLiteral("auswahl-fuss"));
    fuss->tasten = [this](QKeyEvent *e) { return fussTaste(e); };
    auto *fussSpalte = new QVBoxLayout(fuss);
    fussSpalte->setContentsMargins(16, 6, 16, 8);
    fussSpalte->setSpacing(4);
    auto *vereinReihe = new QHBoxLayout;
    QColor gedimmt = AppAccent::textColor();
    gedimmt.setAlphaF(0.8f);
    m_vereineText = textLabel({}, QStringLiteral("auswahl-vereine-text"), TextStyle::body, fuss,
                              Qt::AlignLeft | Qt::AlignVCenter, gedimmt);
    vereinReihe->addWidget(m_vereineText, 1);
    m_vereinKnopf = new QPushButton(fuss);
    m_vereinKnopf->setObjectName(QStringLiteral("auswahl-verein"));
    m_vereinKnopf->setIcon(sportAuswahlStern());
    m_vereinKnopf->setAutoDefault(false);
    connect(m_vereinKnopf, &QPushButton::clicked, this, [this] { startDetached(vereinWaehlen()); });
    vereinReihe->addWidget(new FocusRing(m_vereinKnopf, fuss));
    fussSpalte->addLayout(vereinReihe);
    auto *schalterReihe = new QHBoxLayout;
    schalterReihe->setSpacing(8);
    m_meldungKnopf =
        new SettingsRow(SettingsRow::Art::weiter, QStringLiteral("auswahl-meldung"), fuss, MaterialSymbol::liveTv);
    connect(m_meldungKnopf, &SettingsRow::clicked, this, [this] { startDetached(meldungWaehlen()); });
    schalterReihe->addWidget(new FocusRing(m_meldungKnopf, fuss), 1);
    m_toreSchalter = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("auswahl-tore"), fuss);
    // Flips the value held by the state rather than the one the row displays. The row gets its new
    // position from fussFuellen.
    connect(m_toreSchalter, &SettingsRow::clicked, this, [this] { m_state->toreSetzen(!m_state->tore()); });
    schalterReihe->addWidget(new FocusRing(m_toreSchalter, fuss), 1);
    fussSpalte->addLayout(schalterReihe);
    m_fuss = fuss;
    breit->addWidget(fuss);

    // Makes a row for each known sport up front. Which of them appear, and in what order, is
    // decided by angebot() when the column is filled.
    for (const Sportart sport : kAlleSportarten) {
        auto *zeile =
            new SportAuswahlZeile(SportAuswahlZeile::Art::markieren,
                                  QStringLiteral("auswahl-sport-") + sportartName(sport), this, sportSymbol(sport));
        // Receiving the focus marks the sport without ticking it, so moving through the column
        // with a remote is enough to choose whose countries are listed next to it.
        connect(zeile, &SportAuswahlZeile::fokusErhalten, this, [this, sport] { m_state->sportMarkieren(sport); });
        connect(zeile, &SportAuswahlZeile::hakenGetippt, this,
                [this, sport, zeile] { m_state->sportUmschalten(sport, !zeile->an()); });
        connect(zeile, &SportAuswahlZeile::clicked, this, [this, sport, zeile] {
            // On the television OK ticks; a pointer marks with the row and ticks with the box.
            if (AppSettings::instance().tvMode)
                m_state->sportUmschalten(sport, !zeile->an());
            else
                m_state->sportMarkieren(sport);
        });
        auto *ring = new FocusRing(zeile, this);
        // The ring is a child of the screen but in no layout yet. Left visible, a sport that is
        // not on offer would appear at the screen's top left corner.
        ring->hide();
        // Stored by enum value and not by position in kAlleSportarten, because sportSpalteFuellen
        // and inSpalte look rows up by the sport itself.
        m_sportZeilen[std::size_t(sport)] = zeile;
    }

    // Remembers the column that last held the focus, for the way back up from the footer. Focus in
    // the footer or nowhere leaves the value alone: going down from column 1 and later up again
    // returns to column 1.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) {
        for (int i = 0; i < 3; ++i)
            if (jetzt && spalte(i)->isAncestorOf(jetzt))
                m_state->setLetzteSpalte(i);
    });
    connect(m_state, &SportAuswahlState::geaendert, this, &SportAuswahlScreen::aufbauen);
    connect(m_state, &SportAuswahlState::geladen, this, &SportAuswahlScreen::nachLaden);
    // The signals are connected before the first build and before beginnen(), so a change or a
    // finished load reported during beginnen() already reaches the page.
    aufbauen();
    m_warSchmal = schmal();
    m_state->beginnen();
}

SportAuswahlScreen::~SportAuswahlScreen() = default;

void SportAuswahlScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    // The texts are set in aufbauen and not at construction, so a rebuild is enough to translate
    // the page.
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
}

void SportAuswahlScreen::resizeEvent(QResizeEvent *event)
{
    SettingsPage::resizeEvent(event);
    // Rebuilds only when the width crosses the limit between the layouts. Ordinary resizing is
    // left to the layouts.
    if (schmal() != m_warSchmal) {
        m_warSchmal = schmal();
        aufbauen();
    }
}

// Can be called as often as needed, since existing widgets are reused. In the narrow layout it
// stops after the phone view, so the columns keep their old content until a later call finds the
// page wide again.
void SportAuswahlScreen::aufbauen()
{
    const L t = L::of(this);
    setTitle(t.sportAuswahlTitel());
    const bool eng = schmal();
    m_info->setVisible(!eng);
    m_breit->setVisible(!eng);
    m_handy->setVisible(eng);
    if (eng) {
        m_handy->aufbauen();
        return;
    }
    // Must be read before the columns are filled: sportAuswahlFuellen may move the focus to the
    // screen itself, and the column it came from could then no longer be told.
    const int fokusSpalte = spalteMitFokus();
    m_info->setText(t.sportAuswahlInfo());
    sportSpalteFuellen(t);
    landSpalteFuellen(t);
    ligaSpalteFuellen(t);
    fussFuellen(t);
    // A focused row that left its column (an entry removed from the choice) gives the focus back to the column.
    if (fokusSpalte >= 0 && spalteMitFokus() != fokusSpalte)
        inSpalte(fokusSpalte);
}

namespace {

// Returns the label stored under this name or creates it. Style, parent, alignment and dimming
// count only on creation, so one name must go with one look; the caller sets the text each time,
// which also covers a language change.
QLabel *sportAuswahlTeil(QHash<QString, QWidget *> &teile, const QString &name, TextStyle stil, QWidget *parent,
                         Qt::Alignment ausrichtung = Qt::AlignLeft | Qt::AlignVCenter, bool gedimmt = false)
{
    if (auto *label = qobject_cast<QLabel *>(teile.value(name)))
        return label;
    QColor farbe;
    if (gedimmt) {
        farbe = AppAccent::textColor();
        farbe.setAlphaF(0.7f);
    }
    QLabel *label = textLabel({}, name, stil, parent, ausrichtung, farbe);
    label->setContentsMargins(8, 6, 8, 4);
    // Stays hidden until sportAuswahlFuellen places it in a column and shows it.
    label->hide();
    teile.insert(name, label);
    return label;
}

} // namespace

void SportAuswahlScreen::sportSpalteFuellen(const L &t)
{
    QList<QWidget *> teile;
    if (!m_state->katalog()) {
        // Each waiting column keeps a ring under its own key, because a widget can be in only one
        // layout at a time.
        QWidget *ring = m_teile.value(QStringLiteral("lade-0"));
        if (!ring) {
            ring = new LadeRing(this);
            m_teile.insert(QStringLiteral("lade-0"), ring);
        }
        sportAuswahlFuellen(m_spaltenListen[0], {ring}, true, this);
        // Alignment belongs to the layout item, and each fill creates new items, so it has to be
        // set again after every fill.
        m_spaltenListen[0]->setAlignment(ring, Qt::AlignHCenter);
        return;
    }
    QLabel *kopf = sportAuswahlTeil(m_teile, QStringLiteral("auswahl-kopf-sportarten"), TextStyle::caption, this);
    kopf->setText(t.sportAuswahlSportarten().toUpper());
    teile.append(kopf);
    for (const Sportart sport : m_state->angebot()) {
        SportAuswahlZeile *zeile = m_sportZeilen[std::size_t(sport)];
        zeile->setInhalt(SportGuideState::name(t, sport));
        zeile->setAn(m_state->sportarten().contains(sportartName(sport)));
        zeile->setMarkiert(sport == m_state->markierteSportart());
        // The row's parent is the FocusRing wrapped around it. The ring goes into the layout,
        // since placing the bare row would pull it out of its frame.
        teile.append(zeile->parentWidget());
    }
    sportAuswahlFuellen(m_spaltenListen[0], teile, false, this);
}

// Finds or creates the row for a country. The key is the country alone, so sports that list the
// same country share one row; its handlers therefore ask the state at the moment of the click
// instead of keeping a value from creation time.
SportAuswahlZeile *SportAuswahlScreen::landKnotenFuer(const QString &land)
{
    if (SportAuswahlZeile *zeile = m_landZeilen.value(land))
        return zeile;
    auto *zeile =
        new SportAuswahlZeile(SportAuswahlZeile::Art::markieren, QStringLiteral("auswahl-land-") + land, this);
    connect(zeile, &SportAuswahlZeile::fokusErhalten, this, [this, land] { m_state->landMarkieren(land); });
    connect(zeile, &SportAuswahlZeile::hakenGetippt, this,
            [this, land] { m_state->landUmschalten(land, !m_state->landGewaehlt(land)); });
    connect(zeile, &SportAuswahlZeile::clicked, this, [this, land] {
        if (AppSettings::instance().tvMode)
            m_state->landUmschalten(land, !m_state->landGewaehlt(land));
        else
            m_state->landMarkieren(land);
    });
    // The pointer is not kept: the ring belongs to the screen through Qt's parent relation and is
    // reached later through the row's parentWidget().
    new FocusRing(zeile, this);
    m_landZeilen.insert(land, zeile);
    return zeile;
}

// Finds or creates a tick row. The function given is connected only on creation and ignored when
// the key is already known, so the key must settle everything the function captures. The prefixes
// "ohne-", "alle-" and "liga-" keep rows for the same country apart.
SportAuswahlZeile *SportAuswahlScreen::ligaZeileFuer(const QString &schluessel, const std::function<void()> &umschalten)
{
    if (SportAuswahlZeile *zeile = m_ligaZeilen.value(schluessel))
        return zeile;
    auto *zeile = new SportAuswahlZeile(SportAuswahlZeile::Art::haken, QStringLiteral("auswahl-") + schluessel, this);
    connect(zeile, &SportAuswahlZeile::clicked, this, umschalten);
    new FocusRing(zeile, this);
    m_ligaZeilen.insert(schluessel, zeile);
    return zeile;
}

void SportAuswahlScreen::landSpalteFuellen(const L &t)
{
    QList<QWidget *> teile;
    if (!m_state->katalog()) {
        QWidget *ring = m_teile.value(QStringLiteral("lade-1"));
        if (!ring) {
            ring = new LadeRing(this);
            m_teile.insert(QStringLiteral("lade-1"), ring);
        }
        sportAuswahlFuellen(m_spaltenListen[1], {ring}, true, this);
        m_spaltenListen[1]->setAlignment(ring, Qt::AlignHCenter);
        return;
    }
    // These entries stand above the countries and do not depend on markierteListe(), so they show
    // even when the marked sport has no countries.
    const QList<SportAuswahlState::OhneKatalog> ohne = m_state->ohneKatalog();
    if (!ohne.isEmpty()) {
        QLabel *kopf = sportAuswahlTeil(m_teile, QStringLiteral("auswahl-ohne-kopf"), TextStyle::caption, this);
        kopf->setText(t.sportAuswahlOhneKatalog().toUpper());
        QLabel *hinweis =
            sportAuswahlTeil(m_teile, QStringLiteral("auswahl-ohne-hinweis"), TextStyle::caption, this, {}, true);
        hinweis->setText(t.sportAuswahlOhneKatalogHinweis());
        teile << kopf << hinweis;
        for (const SportAuswahlState::OhneKatalog &eintrag : ohne) {
            // A country alone gives "ohne-Land", a country with a league gives "ohne-Land|Liga".
            // Both can therefore be listed at once, each with its own row.
            const QString schluessel =
                QStringLiteral("ohne-") + eintrag.land + (eintrag.liga ? u'|' + *eintrag.liga : QString());
            // Copied because the row's handler outlives this call, while the entry belongs to a
            // local list.
            const QString land = eintrag.land;
            const std::optional<QString> liga = eintrag.liga;
            SportAuswahlZeile *zeile =
                ligaZeileFuer(schluessel, [this, land, liga] { m_state->ohneKatalogAb(land, liga); });
            // With a league, the league is the main text and its country the second. Without one,
            // the country is the main text and the second says that all leagues are meant.
            zeile->setInhalt(liga ? *liga : land, liga ? land : t.sportFilterAlleLigen());
            // Being listed here means being chosen, so the tick is fixed and a click can only take
            // the entry off.
            zeile->setAn(true);
            teile.append(zeile->parentWidget());
        }
        QWidget *linie = m_teile.value(QStringLiteral("ohne-linie"));
        if (!linie) {
            linie = trennLinie(Qt::Horizontal, this);
            m_teile.insert(QStringLiteral("ohne-linie"), linie);
        }
        teile.append(linie);
    }
    const SportFilterListe *liste = m_state->markierteListe();
    if (!liste || liste->laender.isEmpty()) {
        QLabel *leer = sportAuswahlTeil(m_teile, QStringLiteral("auswahl-keine-laender"), TextStyle::body, this,
                                        Qt::AlignCenter, true);
        leer->setText(t.sportAuswahlKeineLaender());
        teile.append(leer);
        // The notice is centred only when it stands alone. Below entries without a catalogue the
        // column stays aligned to the top.
        sportAuswahlFuellen(m_spaltenListen[1], teile, ohne.isEmpty(), this);
        return;
    }
    QLabel *kopf = sportAuswahlTeil(m_teile, QStringLiteral("auswahl-kopf-laender"), TextStyle::caption, this);
    kopf->setText(t.sportFilterLand().toUpper());
    teile.append(kopf);
    for (const auto &[land, eintrag] : liste->laender) {
        SportAuswahlZeile *zeile = landKnotenFuer(land);
        zeile->setInhalt(land, m_state->landText(t, land));
        zeile->setAn(m_state->landGewaehlt(land));
        // The marked country is optional. When none is set the comparison is false for each row,
        // and none is highlighted.
        zeile->setMarkiert(m_state->markiertesLand() == land);
        teile.append(zeile->parentWidget());
    }
    sportAuswahlFuellen(m_spaltenListen[1], teile, false, this);
}

// Shows one of three things: a request to choose a country when none is marked, the "all leagues"
// text when the marked one has no league entries, or a header with an "all leagues" row followed
// by the leagues.
void SportAuswahlScreen::ligaSpalteFuellen(const L &t)
{
    const std::optional<QString> &land = m_state->markiertesLand();
    const SportLand *eintrag = m_state->markiertesLandImKatalog();
    if (!land || !eintrag || eintrag->ligen.isEmpty()) {
        QLabel *text = sportAuswahlTeil(m_teile, QStringLiteral("auswahl-ligen-text"), TextStyle::body, this,
                                        Qt::AlignCenter, true);
        text->setText(land ? t.sportFilterAlleLigen() : t.sportAuswahlLandWaehlen());
        sportAuswahlFuellen(m_spaltenListen[2], {text}, true, this);
        return;
    }
    QList<QWidget *> teile;
    QLabel *kopf = sportAuswahlTeil(m_teile, QStringLiteral("auswahl-kopf-ligen"), TextStyle::caption, this);
    kopf->setText((t.sportFilterLiga() + QStringLiteral(" · ") + *land).toUpper());
    teile.append(kopf);
    // The handlers below need a copy. markiertesLand() returns a reference into the state, which
    // changes with the next marked country, while a cached row must keep acting on its own.
    const QString l = *land;
    SportAuswahlZeile *alle = ligaZeileFuer(QStringLiteral("alle-") + l, [this, l] { m_state->alleLigen(l); });
    alle->setInhalt(t.sportFilterAlleLigen());
    alle->setAn(m_state->alleLigenAn(l));
    teile.append(alle->parentWidget());
    for (const auto &[liga, daten] : eintrag->ligen) {
        // Country and league are both part of the key, so leagues of the same name in two
        // countries get separate rows and separate handlers.
        SportAuswahlZeile *zeile = ligaZeileFuer(QStringLiteral("liga-") + l + u'|' + liga, [this, l, liga] {
            m_state->ligaUmschalten(l, liga, !m_state->ligaGewaehlt(l, liga));
        });
        zeile->setInhalt(liga, SportAuswahlState::ligaText(t, daten.anzahl));
        zeile->setAn(m_state->ligaGewaehlt(l, liga));
        teile.append(zeile->parentWidget());
    }
    sportAuswahlFuellen(m_spaltenListen[2], teile, false, this);
}

void SportAuswahlScreen::fussFuellen(const L &t)
{
    m_vereineText->setText(m_state->vereineText(t));
    m_vereinKnopf->setText(t.sportAuswahlVereinWaehlen());
    m_meldungKnopf->setText(t.sportMeldungTitel());
    m_meldungKnopf->setZeile(SportAuswahlState::meldungText(t, m_state->meldung()));
    m_toreSchalter->setText(t.sportTickerTore());
    m_toreSchalter->setAn(m_state->tore());
}

void SportAuswahlScreen::nachLaden()
{
    if (!AppSettings::instance().tvMode)
        return;
    // The remote starts in the sports column, unless the user is already somewhere on the page.
    afterFrame(this, [this] {
        // Checked when the frame has passed and not before, since the user may have left the page,
        // resized it or moved the focus in the meantime.
        if (!isVisible() || schmal() || fokusHier())
            return;
        inSpalte(0);
    });
}

// Returns true for each arrow key, even when nothing moves, so that left in the first column or
// right in the last one is not handled elsewhere. Other keys return false.
bool SportAuswahlScreen::spaltenTaste(int index, QKeyEvent *event)
{
    const std::optional<FocusDirection> richtung = directionOfKey(event->key());
    if (!richtung)
        return false;
    switch (*richtung) {
    case FocusDirection::up:
        // Nothing above: the focus never leaves a column upwards.
        moveFocusDirectional(spalte(index), FocusDirection::up);
        break;
    case FocusDirection::down:
        // A held key stops at the column's end; only a fresh press goes on into the footer.
        if (!moveFocusDirectional(spalte(index), FocusDirection::down) && !event->isAutoRepeat())
            inFuss();
        break;
    case FocusDirection::left:
        if (index > 0)
            inSpalte(index - 1);
        break;
    case FocusDirection::right:
        if (index < 2)
            inSpalte(index + 1);
        break;
    }
    return true;
}

bool SportAuswahlScreen::fussTaste(QKeyEvent *event)
{
    const std::optional<FocusDirection> richtung = directionOfKey(event->key());
    if (!richtung)
        return false;
    // The move inside the footer is tried first, for every direction. Only when up finds nothing
    // there and the key is freshly pressed does the focus go back to the column it was last in.
    if (!moveFocusDirectional(m_fuss, *richtung) && *richtung == FocusDirection::up && !event->isAutoRepeat())
        inSpalte(m_state->letzteSpalte());
    return true;
}

void SportAuswahlScreen::inFuss()
{
    if (m_vereinKnopf->isVisible())
        m_vereinKnopf->setFocus(Qt::OtherFocusReason);
}

// Picks the target in three steps: the marked sport or country, then the row last focused in this
// column, then the topmost visible one. The leagues column has no marked row and starts at the
// second step. If nothing is found the focus stays where it is, as with a leagues column that
// shows only a text.
void SportAuswahlScreen::inSpalte(int index)
{
    TvFocusScope *scope = spalte(index);
    FocusNode ziel;
    if (index == 0)
        ziel = m_sportZeilen[std::size_t(m_state->markierteSportart())];
    else if (index == 1 && m_state->markiertesLand())
        ziel = m_landZeilen.value(*m_state->markiertesLand());
    // A cached row can exist without being in the column, for instance a country that the newly
    // marked sport does not list. Such a row must not receive the focus.
    if (!haengtIn(ziel, scope)) {
        ziel = scope->lastFocused();
        if (!haengtIn(ziel, scope))
            ziel = obersterSichtbarer(scope);
    }
    if (!ziel.isNull())
        ziel.requestFocus();
}

// Focus resting on the screen itself does not count, so nachLaden still moves it into the first
// column.
bool SportAuswahlScreen::fokusHier() const
{
    return spalteMitFokus() >= 0 || haeltFokus(m_fuss);
}

int SportAuswahlScreen::spalteMitFokus() const
{
    for (int i = 0; i < 3; ++i)
        if (haeltFokus(spalte(i)))
            return i;
    return -1;
}

// Asks for the ticker mode and hands the answer to the state. The QPointer is needed because the
// page can be destroyed while the dialog is open; closing without an answer changes nothing.
QCoro::Task<> SportAuswahlScreen::meldungWaehlen()
{
    const QPointer<SportAuswahlScreen> self(this);
    const L t = L::of(this);
    auto *dialog = new AntwortDialog(this, QStringLiteral("auswahl-meldung-dialog"));
    dialog->setTitel(t.sportMeldungTitel());
    dialog->setContentWidth(400);
    const SportMeldung gezeigt = m_state->meldung();
    // Set by the row that matches the current mode and focused below, which relies on that mode
    // being one of those offered.
    QWidget *erster = nullptr;
    for (const SportMeldung meldung : kAuswahlMeldungen) {
        const QString name = sportMeldungName(meldung);
        auto *zeile = new SettingsRow(SettingsRow::Art::radio, QStringLiteral("meldung-") + name, dialog);
        zeile->setText(SportAuswahlState::meldungText(t, meldung));
        zeile->setAn(meldung == gezeigt);
        // The dialog answers with a string, so the mode's name stands for it and is matched
        // against the same names after the wait.
        connect(zeile, &SettingsRow::clicked, dialog, [dialog, name] { dialog->waehle(name); });
        dialog->inhalt()->addWidget(new FocusRing(zeile, dialog));
        if (meldung == gezeigt)
            erster = zeile;
    }
    dialog->closeWith(this);
    afterFrame(erster, [erster] { erster->setFocus(Qt::OtherFocusReason); });
    QCoro::Task<std::optional<QString>> frage = AntwortDialog::oeffneUndWarte(dialog);
    const std::optional<QString> antwort = co_await std::move(frage);
    if (!self || !antwort)
        co_return;
    for (const SportMeldung meldung : kAuswahlMeldungen) {
        if (sportMeldungName(meldung) != *antwort)
            continue;
        QCoro::Task<> sichern = m_state->meldungWaehlen(meldung);
        // The page may be gone after this wait. The remaining rounds only compare names, and since
        // these differ no further call on the state follows.
        co_await std::move(sichern);
    }
}

// Loads the clubs on offer, then opens the phone page or the dialog. A load without a result ends
// silently, an empty list ends with a message.
QCoro::Task<> SportAuswahlScreen::vereinWaehlen()
{
    const QPointer<SportAuswahlScreen> self(this);
    // The layout of the moment the user asked decides the picker's form.
    const bool eng = schmal();
    QCoro::Task<std::optional<QStringList>> laden = m_state->vereineHolen();
    const std::optional<QStringList> namen = co_await std::move(laden);
    if (!self || !namen)
        co_return;
    const L t = L::of(this);
    if (namen->isEmpty()) {
        Messenger::instance().zeigen(t.sportAuswahlKeineVereine());
        co_return;
    }
    if (eng) {
        // The phone page is built by the navigator and not as a child of this screen. Its
        // callbacks hold the state weakly: once the state is gone, the list reads as empty and
        // ticks do nothing.
        const QPointer<SportAuswahlState> state(m_state);
        Navigator::Route route = [namen = *namen, state](QWidget *parent) -> QWidget * {
            return new VereineHandy(
                namen, [state] { return state ? state->vereine() : QStringList(); },
                [state](const QString &verein, bool an) {
                    if (state)
                        state->vereinUmschalten(verein, an);
                },
                [state] {
                    if (state)
                        state->vereineLeeren();
                },
                parent);
        };
        QCoro::Task<bool> seite = Navigator::instance().pushUndWarten(std::move(route));
        co_await std::move(seite);
        co_return;
    }
    // Created without a parent because the dialog's constructor already needs it. Setting the
    // parent below hands over the ownership.
    auto *flaeche = new QScrollArea;
    auto *dialog = new VereineDialog(this, flaeche);
    dialog->setTitel(t.sportAuswahlVereinWaehlen());
    dialog->setContentWidth(480);
    flaeche->setParent(dialog);
    flaeche->setObjectName(QStringLiteral("auswahl-vereine-liste"));
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setWidgetResizable(true);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (AppSettings::instance().tvMode)
        flaeche->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setFocusPolicy(Qt::NoFocus);
    // Fixes the width to the dialog's content width. The height is a starting value that
    // roomChanged lowers when there is less room.
    flaeche->setFixedSize(480, VereineDialog::kListe);
    flaeche->viewport()->setAutoFillBackground(false);
    auto *inhalt = new QWidget(flaeche);
    auto *spalte = new QVBoxLayout(inhalt);
    spalte->setContentsMargins(0, 0, 8, 0);
    spalte->setSpacing(2);
    // Every change redraws the ticks from the screen's list, which "Remove all" may have emptied.
    auto zeilen = std::make_shared<QList<SportAuswahlZeile *>>();
    // The row list is shared and not copied, because this function is made before the rows exist;
    // rows appended later are seen by each copy of it. Clubs are matched by the row's text, so
    // that text must stay exactly the club's name.
    const auto auffrischen = [this, zeilen] {
        for (SportAuswahlZeile *zeile : std::as_const(*zeilen))
            zeile->setAn(m_state->vereine().contains(zeile->text()));
    };
    for (const QString &name : *namen) {
        auto *zeile = new SportAuswahlZeile(SportAuswahlZeile::Art::haken, QStringLiteral("verein-") + name, inhalt);
        zeile->setInhalt(name);
        zeile->setAn(m_state->vereine().contains(name));
        connect(zeile, &SportAuswahlZeile::clicked, dialog, [this, name, auffrischen] {
            // Asks the state and not the row whether the club is chosen, then redraws the ticks,
            // so they show what the state holds after the call.
            m_state->vereinUmschalten(name, !m_state->vereine().contains(name));
            auffrischen();
        });
        zeilen->append(zeile);
        spalte->addWidget(new FocusRing(zeile, inhalt));
    }
    spalte->addStretch(1);
    flaeche->setWidget(inhalt);
    dialog->inhalt()->addWidget(flaeche);
    QPushButton *leeren =
        dialog->addTextButton(t.sportAuswahlVereineLeeren(), QStringLiteral("auswahl-vereine-leeren"));
    // Empties the list and stays open.
    disconnect(leeren, &QPushButton::clicked, dialog, nullptr);
    connect(leeren, &QPushButton::clicked, dialog, [this, auffrischen] {
        m_state->vereineLeeren();
        auffrischen();
    });
    FokusKnopf *ok = dialog->addMainButton(t.actionOk(), QStringLiteral("auswahl-vereine-ok"), QStringLiteral("ok"));
    dialog->closeWith(this);
    // Showing the dialog focuses its first row; OK is where the remote starts.
    afterFrame(ok, [ok] { ok->setFocus(Qt::OtherFocusReason); });
    QCoro::Task<std::optional<QString>> offen = AntwortDialog::oeffneUndWarte(dialog);
    // The answer is not used, because each tick has already gone to the state. Closing with OK or
    // in another way therefore leaves the same choice.
    co_await std::move(offen);
}

} // namespace tolvek
