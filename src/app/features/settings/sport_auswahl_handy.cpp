/*
 * Shows the sport selection as one scrolling column of three numbered steps, and the choice of
 * clubs as a page of its own with a searchable tick list. The column creates its lasting widgets
 * once, and a later call of aufbauen() fills them from the shared SportAuswahlState and replaces
 * the blocks whose rows depend on the choice. Taps there go to the state, and the column does not
 * redraw itself after them; only opening or closing a country is kept in the column, which then
 * redraws at once. The club page instead reaches the choice through functions given by its creator
 * and redraws itself after each change.
 */
#include "features/settings/sport_auswahl_handy.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/live/sport_guide_state.h"
#include "features/live/sport_symbol.h"
#include "features/settings/settings_row.h"
#include "features/settings/sport_auswahl_state.h"
#include "features/settings/sport_auswahl_zeile.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/flow_layout.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The round badge with a step's number.
class SchrittNummer final : public QWidget
{
public:
    SchrittNummer(int nummer, QWidget *parent) : QWidget(parent), m_nummer(nummer) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The accent is looked up on every paint, so a changed accent shows with the next repaint
        // without rebuilding the badge.
        p.setBrush(AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary());
        // One pixel is taken off each side, which makes a circle of 26 in the 28 pixel square and
        // keeps its smoothed edge from being cut off.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont f = textFont(TextStyle::body, font());
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_nummer));
    }

private:
    int m_nummer;
};

// The search symbol in front of a search field, and the control that empties it while it holds text.
QWidget *handySuchzeile(TvTextField *feld, QToolButton *&leeren, QWidget *parent)
{
    auto *zeile = new QWidget(parent);
    auto *reihe = new QHBoxLayout(zeile);
    reihe->setContentsMargins(0, 4, 0, 4);
    reihe->setSpacing(8);
    auto *lupe = new TextLabel(zeile);
    QColor farbe = AppAccent::textColor();
    farbe.setAlphaF(0.7f);
    lupe->setPixmap(materialPixmap(MaterialSymbol::search, 22, farbe, zeile->devicePixelRatioF()));
    reihe->addWidget(lupe);
    // The caller creates the field under its own page; here it moves into the row, so that hiding
    // or deleting the row takes the symbol, the field and the control with it.
    feld->setParent(zeile);
    reihe->addWidget(feld, 1);
    leeren = new QToolButton(zeile);
    leeren->setAutoRaise(true);
    leeren->setIconSize({20, 20});
    leeren->setText(QStringLiteral("✕"));
    // Starts hidden because the field starts empty. The row does not watch the field itself: the
    // caller connects the control and shows it when there is text.
    leeren->hide();
    reihe->addWidget(leeren);
    return zeile;
}

// A row of the column that shows its title without any action.
QLabel *handyText(const QString &name, TextStyle stil, QWidget *parent, bool gedimmt = false,
                  Qt::Alignment ausrichtung = Qt::AlignLeft | Qt::AlignVCenter)
{
    // Without dimming the colour stays invalid, which leaves the choice to textLabel(). The label
    // is created without text; whoever asked for it fills it in afterwards.
    QColor farbe;
    if (gedimmt) {
        farbe = AppAccent::textColor();
        farbe.setAlphaF(0.7f);
    }
    QLabel *label = textLabel({}, name, stil, parent, ausrichtung, farbe);
    label->setContentsMargins(4, 4, 4, 4);
    return label;
}

} // namespace

// Builds the skeleton only: headings, chips and rows have no text and no ticks until aufbauen()
// runs, so it has to be called before the column is of use. The handlers use `state` directly and
// it is not deleted here, so it must outlive their last call.
SportAuswahlHandy::SportAuswahlHandy(SportAuswahlState *state, QWidget *parent) : QScrollArea(parent), m_state(state)
{
    setObjectName(QStringLiteral("auswahl-handy"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll area accepts the focus by default; without this it would be a stop of its own
    // between the controls inside it.
    setFocusPolicy(Qt::NoFocus);
    auto *flaeche = new QWidget(this);
    auto *aussen = new QVBoxLayout(flaeche);
    aussen->setContentsMargins(0, 0, 0, 0);
    m_lade = new LadeRing(flaeche);
    // The stretches above and below centre the loading ring vertically while the page between them
    // is hidden.
    aussen->addStretch(1);
    aussen->addWidget(m_lade, 0, Qt::AlignHCenter);
    m_seite = new QWidget(flaeche);
    aussen->addWidget(m_seite);
    aussen->addStretch(1);
    setWidget(flaeche);
    viewport()->setAutoFillBackground(false);

    m_spalte = new QVBoxLayout(m_seite);
    m_spalte->setContentsMargins(12, 8, 12, 24);
    m_spalte->setSpacing(6);
    m_info = handyText(QStringLiteral("handy-info"), TextStyle::body, m_seite, true);
    m_spalte->addWidget(m_info);
    // Adds a step's heading at the current end of the column, so each call must come right before
    // the widgets of its step. The titles are collected in call order and aufbauen() addresses
    // them as 0, 1 and 2, so the steps have to be created as 1, 2, 3.
    const auto schritt = [this](int nummer) {
        auto *kopf = new QWidget(m_seite);
        auto *reihe = new QHBoxLayout(kopf);
        reihe->setContentsMargins(0, 12, 0, 4);
        reihe->setSpacing(10);
        reihe->addWidget(new SchrittNummer(nummer, kopf));
        QLabel *titel = textLabel({}, QStringLiteral("handy-schritt-%1").arg(nummer), TextStyle::heading, kopf);
        reihe->addWidget(titel, 1);
        m_schrittTitel.append(titel);
        m_spalte->addWidget(kopf);
    };

    schritt(1);
    auto *sportChips = new QWidget(m_seite);
    auto *fluss = new FlowLayout(sportChips, 8, false);
    // There is a chip for each known sport, also for those not offered; aufbauen() only switches
    // their visibility. The sport's enum value is the index into the array, so the array must have
    // room for the highest value in kAlleSportarten.
    for (const Sportart sport : kAlleSportarten) {
        auto *chip =
            new AuswahlChip({}, QStringLiteral("handy-sport-") + sportartName(sport), sportChips, sportSymbol(sport));
        connect(chip, &AuswahlChip::clicked, this,
                [this, sport, chip] { m_state->sportUmschalten(sport, !chip->gewaehlt()); });
        fluss->addWidget(chip);
        m_sportChips[std::size_t(sport)] = chip;
    }
    m_spalte->addWidget(sportChips);

    schritt(2);
    m_markZeile = new QWidget(m_seite);
    auto *markFluss = new FlowLayout(m_markZeile, 8, false);
    for (const Sportart sport : kAlleSportarten) {
        auto *chip = new AuswahlChip({}, QStringLiteral("handy-markiert-") + sportartName(sport), m_markZeile);
        // This second row of chips does not switch a sport on or off. It sets the marked sport,
        // the one whose countries and leagues the step lists.
        connect(chip, &AuswahlChip::clicked, this, [this, sport] { m_state->sportMarkieren(sport); });
        markFluss->addWidget(chip);
        m_markChips[std::size_t(sport)] = chip;
    }
    m_spalte->addWidget(m_markZeile);
    m_hinweis = handyText(QStringLiteral("handy-hinweis"), TextStyle::caption, m_seite, true);
    m_spalte->addWidget(m_hinweis);
    m_keineLaender = handyText(QStringLiteral("handy-keine-laender"), TextStyle::body, m_seite, true);
    m_spalte->addWidget(m_keineLaender);
    TvTextField::Optionen optionen;
    optionen.hint = L::of(this).sportAuswahlLandSuchen();
    optionen.outlineRadius = 12;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    // The text lives in the state, not only in the field: the countries are filtered there, and
    // aufbauen() reads the search back from it.
    optionen.onChanged = [this](const QString &text) { m_state->setLandSuche(text); };
    m_suchfeld = new TvTextField(optionen, m_seite);
    m_suche = handySuchzeile(m_suchfeld, m_suchLeeren, m_seite);
    // The state is told explicitly, so that emptying the search does not depend on setText()
    // reporting through onChanged.
    connect(m_suchLeeren, &QToolButton::clicked, this, [this] {
        m_suchfeld->setText({});
        m_state->setLandSuche({});
    });
    m_spalte->addWidget(m_suche);
    m_keineTreffer = handyText(QStringLiteral("handy-keine-treffer"), TextStyle::body, m_seite, true, Qt::AlignCenter);
    m_spalte->addWidget(m_keineTreffer);

    schritt(3);
    m_vereineText = handyText(QStringLiteral("handy-vereine-text"), TextStyle::body, m_seite, true);
    m_spalte->addWidget(m_vereineText);
    m_vereinKnopf = new QPushButton(m_seite);
    m_vereinKnopf->setObjectName(QStringLiteral("handy-verein"));
    m_vereinKnopf->setAutoDefault(false);
    connect(m_vereinKnopf, &QPushButton::clicked, this, &SportAuswahlHandy::vereinWaehlen);
    m_spalte->addWidget(m_vereinKnopf, 0, Qt::AlignLeft);
    m_meldung =
        new SettingsRow(SettingsRow::Art::weiter, QStringLiteral("handy-meldung"), m_seite, MaterialSymbol::liveTv);
    connect(m_meldung, &SettingsRow::clicked, this, &SportAuswahlHandy::meldungWaehlen);
    m_spalte->addWidget(m_meldung);
    m_tore = new SettingsRow(SettingsRow::Art::schalter, QStringLiteral("handy-tore"), m_seite);
    // The new value is worked out from the state at the moment of the tap, not from what the row
    // showed when it was drawn.
    connect(m_tore, &SettingsRow::clicked, this, [this] { m_state->toreSetzen(!m_state->tore()); });
    m_spalte->addWidget(m_tore);
    m_spalte->addStretch(1);
}

// Key under which an opened or closed country is remembered, such as "sport-<sport>-Italien-true".
// With the sport and the kind of hit in it, closing a country in one sport leaves it alone in
// another, and a country found through a league is remembered apart from the same country in the
// plain list. The three values go into one arg() call, so a percent sign in a name is not taken
// for a placeholder.
QString SportAuswahlHandy::offenSchluessel(const QString &land, bool ligaTreffer) const
{
    return QStringLiteral("sport-%1-%2-%3")
        .arg(sportartName(m_state->markierteSportart()), land,
             ligaTreffer ? QStringLiteral("true") : QStringLiteral("false"));
}

// Brings the column in line with the state and may be called any number of times. Lasting widgets
// get new texts, ticks and visibility; the block of entries without a catalogue and the country
// list are thrown away and built again.
void SportAuswahlHandy::aufbauen()
{
    const L t = L::of(this);
    const SportAuswahlState &s = *m_state;
    const bool geladen = s.katalog().has_value();
    // Until the catalogue is there, the ring stands in place of the whole page. The rest of the
    // method still runs then and has to cope with a missing list.
    m_lade->setVisible(!geladen);
    m_seite->setVisible(geladen);
    m_info->setText(t.sportAuswahlInfo());
    m_schrittTitel[0]->setText(t.sportAuswahlSportarten());
    m_schrittTitel[1]->setText(t.sportAuswahlLaenderLigen());
    m_schrittTitel[2]->setText(t.sportAuswahlVereine());
    const QList<Sportart> angebot = s.angebot();
    for (const Sportart sport : kAlleSportarten) {
        const QString name = SportGuideState::name(t, sport);
        AuswahlChip *chip = m_sportChips[std::size_t(sport)];
        chip->setText(name);
        // The state keeps the chosen sports by name, while the offer and the marked sport are enum
        // values, hence the two kinds of comparison.
        chip->setGewaehlt(s.sportarten().contains(sportartName(sport)));
        chip->setVisible(angebot.contains(sport));
        AuswahlChip *mark = m_markChips[std::size_t(sport)];
        mark->setText(name);
        mark->setGewaehlt(sport == s.markierteSportart());
        mark->setVisible(angebot.contains(sport));
    }
    // With one sport offered it is the marked one: no choice to make.
    m_markZeile->setVisible(angebot.size() >= 2);
    m_hinweis->setText(t.sportAuswahlLaenderHinweis());

    // The blocks that depend on the choice are rebuilt; the old ones go later, as a tap in them may be under way.
    const int ohnePlatz = m_spalte->indexOf(m_hinweis) + 1;
    // The place was taken from the lasting label m_hinweis and not from the old block. Hiding
    // takes effect at once, so the old block no longer takes up room, although it stays in the
    // layout until the event loop deletes it.
    if (m_ohneBlock) {
        m_ohneBlock->hide();
        m_ohneBlock->deleteLater();
    }
    // Cleared even if no new block follows, so that the next call does not handle the outgoing one
    // again.
    m_ohneBlock = nullptr;
    const QList<SportAuswahlState::OhneKatalog> ohne = s.ohneKatalog();
    if (!ohne.isEmpty()) {
        m_ohneBlock = new QWidget(m_seite);
        auto *block = new QVBoxLayout(m_ohneBlock);
        block->setContentsMargins(0, 4, 0, 4);
        block->setSpacing(2);
        QLabel *kopf = handyText(QStringLiteral("handy-ohne-kopf"), TextStyle::caption, m_ohneBlock);
        kopf->setText(t.sportAuswahlOhneKatalog().toUpper());
        block->addWidget(kopf);
        QLabel *hinweis = handyText(QStringLiteral("handy-ohne-hinweis"), TextStyle::caption, m_ohneBlock, true);
        hinweis->setText(t.sportAuswahlOhneKatalogHinweis());
        block->addWidget(hinweis);
        for (const SportAuswahlState::OhneKatalog &eintrag : ohne) {
            // An entry is either one league or a whole country. Country "Italien" with league
            // "Serie A" gives the name "handy-ohne-Italien|Serie A" and shows the league first,
            // then the country; without a league the name is "handy-ohne-Italien" and the country
            // is followed by the text for all leagues.
            auto *zeile = new SportAuswahlZeile(SportAuswahlZeile::Art::haken,
                                                QStringLiteral("handy-ohne-") + eintrag.land +
                                                    (eintrag.liga ? u'|' + *eintrag.liga : QString()),
                                                m_ohneBlock);
            zeile->setInhalt(eintrag.liga ? *eintrag.liga : eintrag.land,
                             eintrag.liga ? eintrag.land : t.sportFilterAlleLigen());
            // These rows are drawn ticked without asking, since an entry is listed because it is
            // chosen. A tap can therefore only take it away.
            zeile->setAn(true);
            // Copies for the handler: `eintrag` refers into a local list that is gone when the tap
            // comes.
            const QString land = eintrag.land;
            const std::optional<QString> liga = eintrag.liga;
            connect(zeile, &SportAuswahlZeile::clicked, this,
                    [this, land, liga] { m_state->ohneKatalogAb(land, liga); });
            block->addWidget(zeile);
        }
        block->addWidget(trennLinie(Qt::Horizontal, m_ohneBlock));
        // In the column as built, m_hinweis has index 5, so the block goes to 6. An old block
        // still waiting for its deletion moves behind it to 7.
        m_spalte->insertWidget(ohnePlatz, m_ohneBlock);
        // A child added to a parent that is already visible starts out hidden; show() brings it up
        // within this call.
        m_ohneBlock->show();
    }

    const SportFilterListe *liste = s.markierteListe();
    // Covers both a marked sport without any list and a list without countries. The two look the
    // same to the user: a note, and no search field, as there is nothing to search.
    const bool keine = !liste || liste->laender.isEmpty();
    m_keineLaender->setText(t.sportAuswahlKeineLaender());
    m_keineLaender->setVisible(keine);
    m_suche->setVisible(!keine);
    // Written only when the two differ. While someone is typing, field and state agree, and
    // setting the same text again could move the cursor; after a change from elsewhere the state's
    // text wins.
    if (m_suchfeld->text() != s.landSuche())
        m_suchfeld->setText(s.landSuche());
    m_suchLeeren->setVisible(!s.landSuche().isEmpty());
    m_suchLeeren->setToolTip(t.actionClose());
    if (m_laender) {
        m_laender->hide();
        m_laender->deleteLater();
    }
    m_laender = nullptr;
    // An empty result has two meanings that are kept apart: without countries the note above
    // already says so and no search is made, while countries that the search text rules out lead
    // to the "no matches" line.
    const QList<SportAuswahlState::LandTreffer> treffer =
        keine ? QList<SportAuswahlState::LandTreffer>() : s.gesuchteLaender();
    m_keineTreffer->setText(t.liveNoMatches());
    m_keineTreffer->setVisible(!keine && treffer.isEmpty());
    if (!treffer.isEmpty()) {
        m_laender = new QWidget(m_seite);
        auto *box = new QVBoxLayout(m_laender);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        for (const SportAuswahlState::LandTreffer &land : treffer)
            box->addWidget(landKachel(m_laender, land.land, land.ligaTreffer));
        // The index is looked up only now because the block inserted above shifts it:
        // m_keineTreffer is at 8 without that block, which puts the list at 9, and at 9 with one,
        // which puts it at 10.
        m_spalte->insertWidget(m_spalte->indexOf(m_keineTreffer) + 1, m_laender);
        m_laender->show();
    }

    // The widgets of the third step survive each call, so renewing their texts and values is
    // enough and a tap in them never hits a widget on its way out.
    m_vereineText->setText(s.vereineText(t));
    m_vereinKnopf->setText(t.sportAuswahlVereinWaehlen());
    m_vereinKnopf->setIcon(sportAuswahlStern());
    m_meldung->setText(t.sportMeldungTitel());
    m_meldung->setZeile(SportAuswahlState::meldungText(t, s.meldung()));
    m_tore->setText(t.sportTickerTore());
    m_tore->setAn(s.tore());
}

// Builds one country: a head row with two separate touch targets, the tick for choosing the
// country and the rest for opening it, and below it the leagues if it is open. `ligaTreffer` says
// that the search found the country through one of its leagues.
QWidget *SportAuswahlHandy::landKachel(QWidget *parent, const QString &land, bool ligaTreffer)
{
    const L t = L::of(this);
    const SportAuswahlState &s = *m_state;
    const QString schluessel = offenSchluessel(land, ligaTreffer);
    // A stored tap wins over the default. Without one, a country found through a league starts
    // open so that the hit can be seen, and otherwise it is closed only if all its leagues are on,
    // as there is then no finer choice to show.
    const bool offen = m_offen.value(schluessel, ligaTreffer || !s.alleLigenAn(land));
    auto *kachel = new QWidget(parent);
    auto *spalte = new QVBoxLayout(kachel);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    auto *kopf = new SportAuswahlZeile(SportAuswahlZeile::Art::haken, QStringLiteral("handy-land-") + land, kachel);
    kopf->setInhalt(land, s.landText(t, land));
    kopf->setAn(s.landGewaehlt(land));
    kopf->setKlappe(offen);
    connect(kopf, &SportAuswahlZeile::hakenGetippt, this,
            [this, land] { m_state->landUmschalten(land, !m_state->landGewaehlt(land)); });
    // `offen` is the value this tile was drawn with. Turning it round is right because aufbauen()
    // replaces the tile at once, and the new one captures the new value. The call is needed here,
    // as the state knows nothing of opened tiles and would not report a change.
    connect(kopf, &SportAuswahlZeile::clicked, this, [this, schluessel, offen] {
        m_offen.insert(schluessel, !offen);
        aufbauen();
    });
    spalte->addWidget(kopf);
    // A closed tile creates no league rows at all; opening it builds them with the next pass.
    if (!offen)
        return kachel;
    const SportFilterListe *liste = s.markierteListe();
    const SportLand *eintrag = liste ? liste->laender.find(land) : nullptr;
    auto *innen = new QWidget(kachel);
    auto *ligen = new QVBoxLayout(innen);
    ligen->setContentsMargins(24, 0, 0, 6);
    ligen->setSpacing(0);
    // If the country is not in the marked list or has no leagues listed, there is nothing to
    // choose between, so "all leagues" is a plain label without tick or tap.
    if (!eintrag || eintrag->ligen.isEmpty()) {
        QLabel *alle = handyText(QStringLiteral("handy-alle-") + land, TextStyle::body, innen);
        alle->setText(t.sportFilterAlleLigen());
        ligen->addWidget(alle);
    } else {
        auto *alle = new SportAuswahlZeile(SportAuswahlZeile::Art::haken, QStringLiteral("handy-alle-") + land, innen);
        alle->setInhalt(t.sportFilterAlleLigen());
        alle->setAn(s.alleLigenAn(land));
        // Unlike the other rows, this one passes no on or off value: it asks for all leagues of
        // the country, whatever the tick shows.
        connect(alle, &SportAuswahlZeile::clicked, this, [this, land] { m_state->alleLigen(land); });
        ligen->addWidget(alle);
        for (const auto &[liga, daten] : eintrag->ligen) {
            auto *zeile = new SportAuswahlZeile(SportAuswahlZeile::Art::haken,
                                                QStringLiteral("handy-liga-") + land + u'|' + liga, innen);
            zeile->setInhalt(liga, SportAuswahlState::ligaText(t, daten.anzahl));
            zeile->setAn(s.ligaGewaehlt(land, liga));
            // Gives the handler a string of its own. `liga` refers into the list's entry, and a
            // name from a structured binding cannot be captured before C++20.
            const QString l = liga;
            connect(zeile, &SportAuswahlZeile::clicked, this,
                    [this, land, l] { m_state->ligaUmschalten(land, l, !m_state->ligaGewaehlt(land, l)); });
            ligen->addWidget(zeile);
        }
    }
    spalte->addWidget(innen);
    return kachel;
}

// The names are fixed for the life of the page, but the choice stays with the creator: `gewaehlt`
// reads it, `umschalten` sets one club and `leeren` drops them all. The three are called
// unchecked, so none may be empty, and what they refer to must live as long as the page. Changes
// must be visible through `gewaehlt` on return, because the page redraws right after them.
VereineHandy::VereineHandy(QStringList namen, std::function<QStringList()> gewaehlt,
                           std::function<void(const QString &, bool)> umschalten, std::function<void()> leeren,
                           QWidget *parent)
    : SettingsPage(QStringLiteral("vereine-handy"), parent), m_namen(std::move(namen)), m_gewaehlt(std::move(gewaehlt)),
      m_umschalten(std::move(umschalten)), m_leeren(std::move(leeren))
{
    const L t = L::of(this);
    setTitle(t.sportAuswahlVereinWaehlen());
    auto *alleWeg = new QPushButton(t.sportAuswahlVereineLeeren(), this);
    alleWeg->setObjectName(QStringLiteral("vereine-handy-leeren"));
    alleWeg->setFlat(true);
    connect(alleWeg, &QPushButton::clicked, this, [this] {
        m_leeren();
        aufbauen();
    });
    barActions()->addWidget(alleWeg);

    TvTextField::Optionen optionen;
    optionen.hint = t.sportAuswahlVereinSuchen();
    optionen.outlineRadius = 12;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    // The text itself is not passed on; aufbauen() reads it from the field.
    optionen.onChanged = [this](const QString &) { aufbauen(); };
    m_suchfeld = new TvTextField(optionen, this);
    QWidget *suche = handySuchzeile(m_suchfeld, m_suchLeeren, this);
    suche->setContentsMargins(12, 8, 12, 0);
    m_suchLeeren->setToolTip(t.actionClose());
    // Redraws explicitly, so the list is complete again even if setText() does not report through
    // onChanged.
    connect(m_suchLeeren, &QToolButton::clicked, this, [this] {
        m_suchfeld->setText({});
        aufbauen();
    });
    body()->addWidget(suche);

    auto *flaeche = new QScrollArea(this);
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setWidgetResizable(true);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setFocusPolicy(Qt::NoFocus);
    auto *inhalt = new QWidget(flaeche);
    m_liste = new QVBoxLayout(inhalt);
    m_liste->setContentsMargins(12, 8, 12, 8);
    m_keineTreffer = handyText(QStringLiteral("vereine-handy-keine"), TextStyle::body, inhalt, true, Qt::AlignCenter);
    m_keineTreffer->setText(t.liveNoMatches());
    // aufbauen() inserts the rows at index 0, in front of this label and the stretch, so the
    // stretch stays last and keeps a short list at the top.
    m_liste->addWidget(m_keineTreffer);
    m_liste->addStretch(1);
    flaeche->setWidget(inhalt);
    flaeche->viewport()->setAutoFillBackground(false);
    body()->addWidget(flaeche, 1);

    auto *ok = new QPushButton(t.actionOk(), this);
    ok->setObjectName(QStringLiteral("vereine-handy-ok"));
    fuelle(ok);
    // The button only closes the page. Each tick was already handed over when it was tapped, so
    // there is nothing left to save, and leaving by another way keeps the ticks too.
    connect(ok, &QPushButton::clicked, this, [this] { schliessen(); });
    auto *unten = new QHBoxLayout;
    unten->setContentsMargins(12, 8, 12, 12);
    unten->addWidget(ok);
    body()->addLayout(unten);
    // Comes last because aufbauen() uses the search field, its clear control, the list and the "no
    // matches" label, which must all exist by then.
    aufbauen();
}

// Pops only while this page is on top. Otherwise a second tap while the page is already leaving,
// or a page opened above it, would make the navigator remove the wrong one.
void VereineHandy::schliessen()
{
    if (Navigator::instance().top() == this)
        Navigator::instance().pop();
}

// Rebuilds the rows from the search text and the current choice. The search ignores case and outer
// blanks and finds the text anywhere in a name: " Nord " becomes "nord" and matches "FC Nord". The
// order of the names is kept.
void VereineHandy::aufbauen()
{
    const QString q = m_suchfeld->text().trimmed().toLower();
    // Looks at the untrimmed text, so a field holding only blanks can still be emptied, although
    // it filters nothing.
    m_suchLeeren->setVisible(!m_suchfeld->text().isEmpty());
    // The call may come from a row inside this very widget, whose click handler is still running,
    // so the widget is hidden now and deleted only by the event loop.
    if (m_zeilen) {
        m_zeilen->hide();
        m_zeilen->deleteLater();
    }
    m_zeilen = new QWidget(m_liste->parentWidget());
    auto *box = new QVBoxLayout(m_zeilen);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    // Read once for the whole pass, so the rows are all ticked from the same choice and the
    // creator's function is not called for each name.
    const QStringList gewaehlt = m_gewaehlt();
    int anzahl = 0;
    for (const QString &name : std::as_const(m_namen)) {
        if (!q.isEmpty() && !name.toLower().contains(q))
            continue;
        ++anzahl;
        auto *zeile = new SportAuswahlZeile(SportAuswahlZeile::Art::haken, QStringLiteral("verein-") + name, m_zeilen);
        zeile->setInhalt(name);
        zeile->setAn(gewaehlt.contains(name));
        connect(zeile, &SportAuswahlZeile::clicked, this, [this, name] {
            // Asks for the choice again at the time of the tap, as the list read while drawing may
            // be out of date by then.
            m_umschalten(name, !m_gewaehlt().contains(name));
            aufbauen();
        });
        box->addWidget(zeile);
    }
    m_liste->insertWidget(0, m_zeilen);
    m_zeilen->show();
    // Also shows when the page was given no names at all, even with an empty search.
    m_keineTreffer->setVisible(anzahl == 0);
}

} // namespace tolvek
