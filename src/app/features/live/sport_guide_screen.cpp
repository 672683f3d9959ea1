/*
 * Shows the matches of one sport at a time and starts playback or a recording for the chosen one.
 * The state object holds the data; its change signal leads to aufbauen(), which redraws the title,
 * the sport entries and one of the stacked pages (loading, empty, list or error). Choosing a sport
 * or a filter only changes the state. Choosing a match runs a chain of coroutines through dialogs
 * and the player, each of which checks after a wait that the guide still exists. The key handlers
 * move the focus between the filter button, the sport bar and the list.
 */
#include "features/live/sport_guide_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/utils/detached_task.h"
#include "features/live/live_player_screen.h"
#include "features/live/recording_notice.h"
#include "features/live/sport_fokus.h"
#include "features/live/sport_leisten_eintrag.h"
#include "features/live/sport_partien_liste.h"
#include "features/live/sport_symbol.h"
#include "features/live/sport_wahl_dialoge.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/flow_layout.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/lade_ring.h"
#include "features/shared/load_error.h"
#include "features/shared/mit_tasten.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_focus_scope.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

const QString kSportBereich = QStringLiteral("sport");
constexpr int kTitelHoehe = 56;

// The funnel of the filter button: outlined while no filter is set, filled with one.
QIcon trichter(bool gefuellt)
{
    // One pixmap for each scale, 24 and 48 pixels wide, both drawn in the same 24 by 24 logical
    // coordinates. The text colour is painted into them, so the icon has to be made anew to follow
    // a change of colour.
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(24, 24) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (gefuellt)
            paintMaterialSymbol(p, QRectF(0, 0, 24, 24), MaterialSymbol::filterAlt, AppAccent::textColor());
        else
            paintMaterialSymbolOutline(p, QRectF(2, 2, 20, 20), MaterialSymbol::filterAlt, AppAccent::textColor(), 1.6);
        // The painter has to let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The key handlers below treat only keys that have a direction; other keys go their normal way.
bool istPfeil(int key)
{
    return directionOfKey(key).has_value();
}

// Local wall clock time: a match stored as 18:30 UTC reads 20:30 where the offset is two hours.
QString sportUhrzeit(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

// The form for a page of its own, with a back arrow and a Back key that close it.
SportGuideScreen::SportGuideScreen(QList<LiveChannel> channels, QWidget *parent)
    : SportGuideScreen(std::move(channels), false, parent)
{}

// Members are initialized in the order of their declaration in the class, whatever the order
// written here. m_player has to be declared before m_state, because the state takes the services
// by move and the player settings must be copied out first.
SportGuideScreen::SportGuideScreen(QList<LiveChannel> channels, bool fromHome, QWidget *parent,
                                   SportGuideDienste dienste)
    : QWidget(parent), m_fromHome(fromHome), m_player(dienste.player),
      m_state(new SportGuideState(std::move(channels), std::move(dienste), this))
{
    setObjectName(QStringLiteral("sport-guide"));
    setAutoFillBackground(true);
    const L t = L::of(this);

    auto *koerper = new QWidget(this);
    auto *spalte = new QVBoxLayout(koerper);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // Title bar: back (own page only), title with the filter line, the filter button.
    auto *bar = new QWidget(koerper);
    bar->setObjectName(QStringLiteral("sport-bar"));
    bar->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::titleBar));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setMinimumHeight(kTitelHoehe);
    auto *reihe = new QHBoxLayout(bar);
    reihe->setContentsMargins(m_fromHome ? 16 : 8, 4, 12, 4);
    reihe->setSpacing(8);
    if (!m_fromHome) {
        auto *zurueck = new QToolButton(bar);
        zurueck->setObjectName(QStringLiteral("sport-back"));
        zurueck->setAutoRaise(true);
        zurueck->setIconSize({24, 24});
        zurueck->setStyleSheet(QStringLiteral("QToolButton { padding: 5px; border-radius: 20px; }"));
        setSymbol(zurueck, MaterialSymbol::arrowBack);
        // The remote's Back key leaves the page; the arrow is for the pointer.
        zurueck->setFocusPolicy(Qt::NoFocus);
        setSkipTraversal(zurueck);
        connect(zurueck, &QToolButton::clicked, this, [this] {
            // Pops only while the guide is the top page; otherwise the click would close the page
            // lying above it.
            if (Navigator::instance().top() == this)
                Navigator::instance().pop();
        });
        reihe->addWidget(zurueck);
        m_zurueck = zurueck;
    }
    auto *titelSpalte = new QVBoxLayout;
    titelSpalte->setSpacing(0);
    m_titel = textLabel(QString(), QStringLiteral("sport-titel"), TextStyle::title, bar);
    m_titel->setWordWrap(false);
    titelSpalte->addWidget(m_titel);
    QColor grau = AppAccent::textColor();
    grau.setAlpha(170);
    m_filterZeile = textLabel(QString(), QStringLiteral("sport-filter-zeile"), TextStyle::caption, bar,
                              Qt::AlignLeft | Qt::AlignVCenter, grau);
    m_filterZeile->setWordWrap(false);
    m_filterZeile->hide();
    titelSpalte->addWidget(m_filterZeile);
    reihe->addLayout(titelSpalte, 1);

    // The wrapper takes no focus itself. It carries the key handler for the button inside it, so
    // the arrows can lead from the title bar into the list or the sport bar.
    auto *huelle = new MitTasten<QWidget>(bar);
    huelle->setFocusPolicy(Qt::NoFocus);
    huelle->tasten = [this](QKeyEvent *e) { return knopfTaste(e); };
    auto *huellenReihe = new QHBoxLayout(huelle);
    huellenReihe->setContentsMargins(0, 0, 0, 0);
    m_filterKnopf = new QToolButton(huelle);
    m_filterKnopf->setObjectName(QStringLiteral("sport-filter"));
    m_filterKnopf->setAutoRaise(true);
    m_filterKnopf->setIconSize({24, 24});
    m_filterKnopf->setFocusPolicy(Qt::StrongFocus);
    m_filterKnopf->setStyleSheet(QStringLiteral("QToolButton { padding: 5px; border-radius: 20px; }"));
    connect(m_filterKnopf, &QToolButton::clicked, this, [this] { startDetached(filterWaehlen()); });
    huellenReihe->addWidget(new FocusRing(m_filterKnopf, huelle, 20));
    m_filterHuelle = huelle;
    reihe->addWidget(huelle);
    spalte->addWidget(bar);

    // Narrow: a row of chips over the cards.
    m_chipZeile = new QWidget(koerper);
    m_chipZeile->setObjectName(QStringLiteral("sport-chips"));
    auto *fluss = new FlowLayout(m_chipZeile, 8, false);
    fluss->setContentsMargins(12, 8, 12, 8);
    // Chips and bar entries are both built for every sport up front and stay for the life of the
    // screen. aufbauen() only shows, hides and relabels them, so a change of width or data does
    // not destroy the widget that has the focus. The arrays are indexed by the value of the sport.
    for (const Sportart sport : kAlleSportarten) {
        auto *chip = new AuswahlChip(QString(), QStringLiteral("sport-chip-") + sportartName(sport), m_chipZeile,
                                     sportSymbol(sport));
        connect(chip, &AuswahlChip::clicked, this, [this, sport] { m_state->sportWechsel(sport); });
        m_chips[std::size_t(sport)] = chip;
        fluss->addWidget(new FocusRing(chip, m_chipZeile, 11));
    }
    spalte->addWidget(m_chipZeile);
    m_chipLinie = trennLinie(Qt::Horizontal, koerper);
    spalte->addWidget(m_chipLinie);

    auto *unten = new QHBoxLayout;
    unten->setContentsMargins(0, 0, 0, 0);
    unten->setSpacing(0);
    auto *leiste = new MitTasten<TvFocusScope>(koerper);
    leiste->setObjectName(QStringLiteral("sport-leiste"));
    leiste->setFixedWidth(kLeistenBreite);
    leiste->tasten = [this](QKeyEvent *e) { return leisteTaste(e); };
    auto *leistenSpalte = new QVBoxLayout(leiste);
    leistenSpalte->setContentsMargins(4, 8, 4, 8);
    leistenSpalte->setSpacing(2);
    for (const Sportart sport : kAlleSportarten) {
        auto *eintrag =
            new SportLeistenEintrag(sportSymbol(sport), QStringLiteral("sport-eintrag-") + sportartName(sport), leiste);
        connect(eintrag, &SportLeistenEintrag::clicked, this, [this, sport] { m_state->sportWechsel(sport); });
        m_eintraege[std::size_t(sport)] = eintrag;
        leistenSpalte->addWidget(new FocusRing(eintrag, leiste, 11));
    }
    leistenSpalte->addStretch(1);
    m_leiste = leiste;
    unten->addWidget(leiste);
    m_leistenLinie = trennLinie(Qt::Vertical, koerper);
    unten->addWidget(m_leistenLinie);

    m_listeScope = new TvFocusScope(koerper);
    m_listeScope->setObjectName(QStringLiteral("sport-liste"));
    // Loading, empty and list page are added here, the error page when first needed. The layout
    // shows one at a time, so each path through aufbauen() has to select its page.
    m_seiten = new QStackedLayout(m_listeScope);

    m_ladeSeite = new QWidget(m_listeScope);
    auto *ladeSpalte = new QVBoxLayout(m_ladeSeite);
    ladeSpalte->addStretch(1);
    ladeSpalte->addWidget(new LadeRing(m_ladeSeite), 0, Qt::AlignHCenter);
    ladeSpalte->addSpacing(16);
    m_ladeText = textLabel(QString(), QStringLiteral("sport-lade-text"), TextStyle::body, m_ladeSeite, Qt::AlignCenter);
    ladeSpalte->addWidget(m_ladeText);
    ladeSpalte->addStretch(1);
    m_seiten->addWidget(m_ladeSeite);

    m_leerSeite = new QWidget(m_listeScope);
    auto *leerSpalte = new QVBoxLayout(m_leerSeite);
    leerSpalte->setContentsMargins(32, 16, 32, 16);
    leerSpalte->addStretch(1);
    auto *leerSymbol = new TextLabel(m_leerSeite);
    leerSymbol->setPixmap(materialPixmap(MaterialSymbol::eventBusy, 48, grau, devicePixelRatioF()));
    leerSpalte->addWidget(leerSymbol, 0, Qt::AlignHCenter);
    leerSpalte->addSpacing(12);
    m_leerText = textLabel(QString(), QStringLiteral("sport-leer-text"), TextStyle::body, m_leerSeite, Qt::AlignCenter);
    leerSpalte->addWidget(m_leerText);
    leerSpalte->addStretch(1);
    m_seiten->addWidget(m_leerSeite);

    m_liste = new SportListe(m_listeScope);
    m_model = new SportPartienModel(m_liste);
    m_delegate = new SportPartieDelegate(m_liste, t.sportLive());
    m_liste->setModel(m_model);
    m_liste->setItemDelegate(m_delegate);
    m_liste->tasten = [this](QKeyEvent *e) { return listeTaste(e); };
    // The row pointer is valid only until the model gets new rows. waehle() therefore takes the
    // match by value: the copy lives in the coroutine while dialogs are open and a refresh may
    // replace the rows.
    connect(m_liste, &SportListe::gewaehlt, this, [this](int row) {
        if (const SportZeile *z = m_model->zeile(row))
            startDetached(waehle(z->partie));
    });
    m_seiten->addWidget(m_liste);
    unten->addWidget(m_listeScope, 1);
    spalte->addLayout(unten, 1);

    m_inhalt = new TvContentArea(kSportBereich, koerper, this);
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(m_inhalt);
    // Replaces the content area's own entry: the guide enters at the shown sport.
    TvFocusRegistry::registerContentEnter(kSportBereich, this, [this] { return hinein(); });

    connect(m_state, &SportGuideState::geaendert, this, &SportGuideScreen::aufbauen);
    connect(m_state, &SportGuideState::geladen, this, &SportGuideScreen::nachLaden);
    // Remembers the layout the first build is made for, so resizeEvent() rebuilds only when the
    // width class really changes. Loading has not been started at this point; showEvent() does
    // that.
    m_warSchmal = schmal();
    aufbauen();
}

SportGuideScreen::~SportGuideScreen()
{
    // The registered entry captures a plain pointer to this screen and must not outlive it. The
    // screen is passed along as the owner of the entry.
    TvFocusRegistry::unregisterContentEnter(kSportBereich, this);
}

// A single sport leaves nothing to choose, so the bar needs at least two. The width is not
// considered here; listeTaste() asks only after it has dealt with the narrow layout.
bool SportGuideScreen::leisteGezeigt() const
{
    return m_state->sportarten().size() >= 2;
}

// Each sport has two widgets, of which the current layout uses one. Ask again each time instead of
// keeping the result, since a resize can swap chip and bar entry.
QWidget *SportGuideScreen::sportKnoten(Sportart sport) const
{
    return schmal() ? static_cast<QWidget *>(chip(sport)) : static_cast<QWidget *>(leistenEintrag(sport));
}

// Rebuilds everything visible from the state and can be called at any time: on a state change, a
// new language, a switch between narrow and wide, and after the player closes. It keeps no result
// of its own, so calling it once too often costs only work.
void SportGuideScreen::aufbauen()
{
    const L t = L::of(this);
    const SportGuideState &s = *m_state;
    const QString name = SportGuideState::name(t, s.sportart());
    m_titel->setText(s.bereit() ? t.liveSportGuide() + QStringLiteral(" · ") + name : t.liveSportGuide());
    const QString filter = s.filterText();
    m_filterZeile->setText(filter);
    m_filterZeile->setVisible(!filter.isEmpty());
    // The button depends on loaded matches, because the filter dialog counts its countries and
    // leagues from them.
    m_filterHuelle->setVisible(s.partien().has_value());
    const bool gefiltert = s.filterLand() || s.filterLiga();
    m_filterKnopf->setIcon(trichter(gefiltert));
    m_filterKnopf->setToolTip(t.sportFilterTitel());

    const QList<Sportart> sportarten = s.sportarten();
    const bool mehrere = sportarten.size() >= 2;
    const bool eng = schmal();
    for (const Sportart sport : kAlleSportarten) {
        const bool dabei = sportarten.contains(sport);
        // A missing count differs from a count of zero: without an entry only the name is shown,
        // with zero the name is followed by 0.
        const std::optional<int> anzahl =
            s.anzahlen().contains(sport) ? std::optional<int>(s.anzahlen().value(sport)) : std::nullopt;
        const QString text = SportGuideState::name(t, sport);
        AuswahlChip *c = chip(sport);
        c->setText(anzahl ? text + QStringLiteral("  ") + QString::number(*anzahl) : text);
        c->setGewaehlt(sport == s.sportart());
        // The visibility is set on the parent, the focus ring put around the entry in the
        // constructor. Hiding only the entry would leave the empty ring in the layout.
        c->parentWidget()->setVisible(dabei);
        SportLeistenEintrag *e = leistenEintrag(sport);
        e->setInhalt(text, anzahl, sport == s.sportart());
        e->parentWidget()->setVisible(dabei);
    }
    m_chipZeile->setVisible(eng && mehrere);
    m_chipLinie->setVisible(eng && mehrere);
    m_leiste->setVisible(!eng && mehrere);
    m_leistenLinie->setVisible(!eng && mehrere);
    m_delegate->setSchmal(eng);
    m_delegate->setLiveText(t.sportLive());

    // Without a value nothing has been loaded yet, which is not the same as an empty list of
    // matches. While no channels are due for checking the general loading text stands here; with
    // 10 due and 3 done the text is built from 3 and 10. The early return also means that an error
    // is looked at only once partien() has a value.
    if (!s.partien()) {
        m_ladeText->setText(s.zuPruefen() == 0 ? t.sportPartienLaden()
                                               : t.sportSenderPruefen(s.geprueft(), s.zuPruefen()));
        m_seiten->setCurrentWidget(m_ladeSeite);
        m_model->setZeilen({});
        return;
    }
    listeFuellen();
}

void SportGuideScreen::fehlerZeigen(const QString &text)
{
    m_model->setZeilen({});
    // aufbauen() comes by here again on every change. With the same text the existing view is
    // kept, so a focused retry button does not lose the focus to a rebuilt one.
    if (m_fehlerSeite && m_fehlerText == text) {
        m_seiten->setCurrentWidget(m_fehlerSeite);
        return;
    }
    if (m_fehlerSeite)
        m_fehlerSeite->deleteLater();
    m_fehlerText = text;
    // The calendar comes from the maker's server: the view names it, not the provider's address.
    m_fehlerSeite = new LoadError(
        LadeFehler{text, std::nullopt, m_state->kalenderServer()},
        [state = QPointer<SportGuideState>(m_state)] {
            if (state)
                startDetached(state->laden());
        },
        m_listeScope);
    m_fehlerSeite->setObjectName(QStringLiteral("sport-fehler"));
    m_seiten->addWidget(m_fehlerSeite);
    m_seiten->setCurrentWidget(m_fehlerSeite);
}

// Picks the page once matches are present: an error goes before the empty text, the empty text
// before the list. The rows are made complete here, with texts already translated and times
// relative to one common now, so the delegate needs no state.
void SportGuideScreen::listeFuellen()
{
    const L t = L::of(this);
    const SportGuideState &s = *m_state;
    if (s.fehler()) {
        fehlerZeigen(*s.fehler());
        return;
    }
    const QList<SportPartie> sichtbar = s.sichtbar();
    if (sichtbar.isEmpty()) {
        m_leerText->setText(s.leerText(t));
        // Has to be asked before the page changes: hiding the list makes Qt take the focus away
        // from it, and the answer would then be no. If the focus was there, it goes to the filter
        // button, else to the sport bar, and at last to the content area itself.
        const bool hatteFokus = haeltFokus(m_liste);
        m_seiten->setCurrentWidget(m_leerSeite);
        m_model->setZeilen({});
        // The focus must not stay on the hidden list.
        if (hatteFokus && !aufEingrenzen() && !inLeiste(m_leiste, sportKnoten(s.sportart())))
            m_inhalt->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QDateTime now = s.clock().now();
    QList<SportZeile> zeilen;
    zeilen.reserve(sichtbar.size());
    for (const SportPartie &p : sichtbar) {
        SportZeile z;
        z.partie = p;
        z.laeuft = s.laeuft(p);
        z.wann = SportGuideState::wann(t, p.start, p.ganztags, now);
        QStringList zweite;
        // A part that is missing is left out, so the separator stands only between two parts:
        // league and time span give "league · span", the league alone stands without a dot.
        if (!p.liga.isEmpty())
            zweite.append(p.liga);
        if (const QString spanne = SportGuideState::vonBis(p); !spanne.isEmpty())
            zweite.append(spanne);
        z.zweite = zweite.join(QStringLiteral(" · "));
        for (const LiveChannel &sender : s.senderVon(p))
            z.sender.append(sender.name());
        zeilen.append(std::move(z));
    }
    // A refresh of the scores keeps the row and the scroll position the user is at.
    const QString aktuell = m_liste->currentIndex().isValid() ? rowKey(m_liste->currentIndex()) : QString();
    const int scroll = m_liste->verticalScrollBar()->value();
    m_model->setZeilen(std::move(zeilen));
    m_seiten->setCurrentWidget(m_liste);
    QModelIndex ziel;
    for (int row = 0; row < m_model->rowCount() && !aktuell.isEmpty(); ++row)
        if (rowKey(m_model->index(row, 0)) == aktuell)
            ziel = m_model->index(row, 0);
    if (ziel.isValid()) {
        m_liste->setCurrentIndex(ziel);
        // Set after the current row, because making a row current can scroll the list and would
        // overwrite the restored position.
        m_liste->verticalScrollBar()->setValue(scroll);
    }
    // On a narrow layout the first card takes the focus when the list is first shown.
    if (schmal() && !m_karteFokussiert) {
        // Marked before the frame has passed, so several refreshes in a row queue this only once.
        // The attempt is not repeated: if the guide is hidden by then, or already has the focus,
        // it is given up. Inside the home shell any focused widget keeps the focus.
        m_karteFokussiert = true;
        afterFrame(this, [this] {
            if (!isVisible() || haeltFokus(this) || (m_fromHome && QApplication::focusWidget()))
                return;
            if (m_model->rowCount() > 0)
                FocusNode::row(m_liste, rowKey(m_model->index(0, 0))).requestFocus();
        });
    }
}

void SportGuideScreen::nachLaden()
{
    if (m_fromHome)
        return;
    // On its own page the guide puts the focus into the list once loaded, unless the user is already inside.
    afterFrame(this, [this] {
        if (!isVisible() || schmal() || haeltFokus(m_leiste) || haeltFokus(m_listeScope) || haeltFokus(m_filterHuelle))
            return;
        if (!inListe(m_listeScope))
            inLeiste(m_leiste, sportKnoten(m_state->sportart()));
    });
}

// Returns true when the key is used up. In the wide layout that holds for every arrow, also where
// nothing moves, such as Down on the last row; otherwise the key would travel on and move the
// focus somewhere else.
bool SportGuideScreen::listeTaste(QKeyEvent *event)
{
    if (!istPfeil(event->key()))
        return false;
    const bool wiederholt = event->isAutoRepeat();
    // Without a current row the list acts as if it stood on the first: Up then leaves the list and
    // Down goes to row 1.
    const int row = m_liste->currentIndex().isValid() ? m_liste->currentIndex().row() : 0;
    if (schmal()) {
        // Plain traversal: past the first card up to the chips and the title's button.
        if (event->key() == Qt::Key_Up && row == 0)
            return moveFocusDirectional(m_inhalt, FocusDirection::up);
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        if (row > 0)
            m_liste->setCurrentIndex(m_model->index(row - 1, 0));
        else if (!wiederholt && canTakeFocus(m_filterKnopf))
            m_filterKnopf->setFocus(Qt::OtherFocusReason);
        break;
    case Qt::Key_Down:
        if (row + 1 < m_model->rowCount())
            m_liste->setCurrentIndex(m_model->index(row + 1, 0));
        break;
    case Qt::Key_Left:
        // With a bar, Left goes there even while the key is held. leisteTaste() ignores repeated
        // presses to the left, so a held key ends in the bar and does not run on into the rail.
        if (leisteGezeigt())
            inLeiste(m_leiste, sportKnoten(m_state->sportart()));
        else if (!wiederholt)
            inBereichsleiste();
        break;
    default:
        break;
    }
    return true;
}

// Moving through the bar shifts only the focus; the sport changes when an entry is clicked. The
// moves are bounded by the bar's own scope, so Up on the top entry does not leave it.
bool SportGuideScreen::leisteTaste(QKeyEvent *event)
{
    if (!istPfeil(event->key()))
        return false;
    switch (event->key()) {
    case Qt::Key_Up:
        moveFocusDirectional(m_leiste, FocusDirection::up);
        break;
    case Qt::Key_Down:
        moveFocusDirectional(m_leiste, FocusDirection::down);
        break;
    case Qt::Key_Right:
        inListe(m_listeScope);
        break;
    case Qt::Key_Left:
        if (!event->isAutoRepeat())
            inBereichsleiste();
        break;
    default:
        break;
    }
    return true;
}

// Only the wide layout is handled here. Down prefers the list and falls back to the shown sport,
// Left leads to the rail on a fresh press, and Up and Right are used up without effect.
bool SportGuideScreen::knopfTaste(QKeyEvent *event)
{
    if (schmal() || !istPfeil(event->key()))
        return false;
    if (event->key() == Qt::Key_Down) {
        if (!inListe(m_listeScope))
            inLeiste(m_leiste, sportKnoten(m_state->sportart()));
    } else if (event->key() == Qt::Key_Left && !event->isAutoRepeat()) {
        inBereichsleiste();
    }
    return true;
}

// Only the home shell has a rail beside the guide. The registry may have no hook, so it is tested
// before the call; false means that the focus stayed where it was.
bool SportGuideScreen::inBereichsleiste()
{
    if (!m_fromHome)
        return false;
    const TvFocusRegistry::RailHook &rail = TvFocusRegistry::showAndFocusRail();
    if (!rail)
        return false;
    rail(false);
    return true;
}

// The entry into the guide from outside, called through the focus registry. The narrow layout
// tries the chip of the shown sport. The wide one tries the shown sport, then the list, then the
// filter button, and stops at the first that takes the focus. False tells the caller that none
// did.
bool SportGuideScreen::hinein()
{
    if (!isVisible())
        return false;
    if (schmal()) {
        const FocusNode knoten(chip(m_state->sportart()));
        return knoten.isAttached() && knoten.requestFocus();
    }
    return inLeiste(m_leiste, sportKnoten(m_state->sportart())) || inListe(m_listeScope) || aufEingrenzen();
}

bool SportGuideScreen::aufEingrenzen()
{
    return canTakeFocus(m_filterKnopf) && FocusNode(m_filterKnopf).requestFocus();
}

void SportGuideScreen::keyPressEvent(QKeyEvent *event)
{
    // On its own page the key is used up even if another page lies on top, but only the top page
    // may be popped. In the home shell the key is passed on, since there is no page of the guide
    // to close.
    if (!m_fromHome && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)) {
        if (Navigator::instance().top() == this)
            Navigator::instance().pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SportGuideScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The guide starts its work when it is first shown: a page pushed or an area built shows at once, and a
    // screen made but never shown asks no server.
    if (!m_begonnen) {
        // Show events come again whenever the screen reappears, for instance after another page
        // was closed. The flag keeps the loading from being started a second time.
        m_begonnen = true;
        m_state->beginnen();
    }
}

void SportGuideScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A rebuild refills the list, so it happens only when the layout changes between narrow and
    // wide, not for every step of a window being dragged.
    if (schmal() != m_warSchmal) {
        m_warSchmal = schmal();
        aufbauen();
    }
}

void SportGuideScreen::changeEvent(QEvent *event)
{
    // The labels get their texts in aufbauen(), so one more run translates the whole screen,
    // including the rows and the live mark of the delegate.
    if (event->type() == QEvent::LanguageChange)
        aufbauen();
    QWidget::changeEvent(event);
}

// Shows the countries and leagues as chips. Each click takes effect in the state at once and the
// content is then rebuilt, because the leagues on offer depend on the country. The button at the
// bottom only closes the dialog.
QCoro::Task<> SportGuideScreen::filterWaehlen()
{
    const L t = L::of(this);
    // The countries are counted once, over all loaded matches; the leagues follow the chosen country.
    const QList<std::pair<QString, int>> laender = m_state->laenderZaehlung();
    auto *dialog = new AntwortDialog(this, QStringLiteral("sport-filter-dialog"));
    dialog->setTitel(t.sportFilterTitel());
    dialog->setContentWidth(520);
    auto *flaeche = new QScrollArea(dialog);
    flaeche->setObjectName(QStringLiteral("sport-filter-flaeche"));
    flaeche->setFrameShape(QFrame::NoFrame);
    flaeche->setWidgetResizable(true);
    flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flaeche->setFixedSize(520, 440);
    dialog->inhalt()->addWidget(flaeche);
    dialog->addMainButton(t.actionOk(), QStringLiteral("sport-filter-ok"), QStringLiteral("ok"));

    const QPointer<QScrollArea> ziel(flaeche);
    dialog->closeWith(this);
    // The rebuild function has to be reachable from the chips it creates. They hold it weakly,
    // since a strong reference inside the function to itself would never be released. The owner is
    // this coroutine's frame, which lives until the dialog has closed.
    auto neu = std::make_shared<std::function<void(QString)>>();
    const std::weak_ptr<std::function<void(QString)>> weiter = neu;
    *neu = [this, ziel, laender, weiter](const QString &fokusName) {
        if (!ziel)
            return;
        const L t = L::of(this);
        const SportGuideState &s = *m_state;
        // The call usually comes from a click on a chip inside the old content. Deleting that at
        // once would destroy the sender in the middle of its signal, so it is only taken out and
        // deleted later.
        if (QWidget *alt = ziel->takeWidget())
            alt->deleteLater();
        auto *inhalt = new QWidget;
        auto *spalte = new QVBoxLayout(inhalt);
        spalte->setContentsMargins(0, 0, 8, 0);
        spalte->setSpacing(8);
        const auto abschnitt = [&](const QString &ueberschrift, const QString &praefix, const QString &alleText,
                                   bool alleGewaehlt, const QList<std::pair<QString, int>> &eintraege,
                                   const std::optional<QString> &gewaehlt,
                                   std::function<void(std::optional<QString>)> wahl) {
            spalte->addWidget(textLabel(ueberschrift, praefix + QStringLiteral("-titel"), TextStyle::heading, inhalt));
            auto *chips = new QWidget(inhalt);
            auto *fluss = new FlowLayout(chips, 8, false);
            fluss->setContentsMargins(0, 0, 0, 0);
            // The name identifies a chip across rebuilds: prefix "filter-land" and value "X" give
            // "filter-land-X", the chip for no restriction ends in "-alle". The click passes this
            // name on, and the new chip with the same name gets the focus.
            const auto chipDazu = [&](const QString &text, const QString &name, bool an, std::optional<QString> wert) {
                auto *c = new AuswahlChip(text, name, chips);
                c->setGewaehlt(an);
                // The choice has to reach the state before the rebuild, which reads the selection
                // and the leagues from there.
                QObject::connect(c, &AuswahlChip::clicked, chips, [wahl, wert, name, weiter] {
                    wahl(wert);
                    if (const auto f = weiter.lock())
                        (*f)(name);
                });
                fluss->addWidget(new FocusRing(c, chips, 11));
            };
            chipDazu(alleText, praefix + QStringLiteral("-alle"), alleGewaehlt, std::nullopt);
            for (const auto &[wert, anzahl] : eintraege)
                chipDazu(QStringLiteral("%1 (%2)").arg(wert).arg(anzahl), praefix + u'-' + wert,
                         gewaehlt && *gewaehlt == wert, wert);
            spalte->addWidget(chips);
        };
        abschnitt(t.sportFilterLand(), QStringLiteral("filter-land"), t.sportTickerAlleLaender(), !s.filterLand(),
                  laender, s.filterLand(), [this](std::optional<QString> land) { m_state->landWaehlen(land); });
        spalte->addWidget(trennLinie(Qt::Horizontal, inhalt));
        abschnitt(t.sportFilterLiga(), QStringLiteral("filter-liga"), t.sportFilterAlleLigen(), !s.filterLiga(),
                  s.ligenZaehlung(), s.filterLiga(),
                  [this](std::optional<QString> liga) { m_state->ligaWaehlen(liga); });
        spalte->addStretch(1);
        ziel->setWidget(inhalt);
        // The chip just chosen keeps the focus in the rebuilt dialog.
        if (!fokusName.isEmpty())
            if (auto *chip = inhalt->findChild<QWidget *>(fokusName))
                chip->setFocus(Qt::OtherFocusReason);
    };
    (*neu)(QString());
    // The answer is not needed, as each click has already been applied. Nothing after the wait
    // touches the screen, so no check for its existence is required.
    co_await AntwortDialog::oeffneUndWarte(dialog);
}

// Leads from a chosen match to the player or to a recording. One channel without an information
// channel is taken directly; anything more opens a dialog, so one channel plus the information
// channel already asks. With neither, nothing happens.
QCoro::Task<> SportGuideScreen::waehle(SportPartie partie)
{
    const QPointer<SportGuideScreen> self(this);
    // Taken before a dialog or the player moves the focus; abspielen() gives it back to this
    // widget. A focus outside the guide is not remembered.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
        m_wahlFokus = f;
    const QList<LiveChannel> sender = m_state->senderVon(partie);
    const std::optional<LiveChannel> info = m_state->infoKanal(partie);
    if (sender.isEmpty() && !info)
        co_return;
    std::optional<LiveChannel> wahl;
    if (sender.size() == 1 && !info) {
        wahl = sender.first();
    } else {
        AntwortDialog *dialog =
            SportWahlDialoge::senderWaehlen(this, partie.titel, m_state->laeuft(partie), sender, info);
        QCoro::Task<std::optional<QString>> frage = AntwortDialog::oeffneUndWarte(dialog);
        const std::optional<QString> antwort = co_await std::move(frage);
        if (!self || !antwort)
            co_return;
        // The answer is either the mark of the information channel or an index as text: "2" stands
        // for the third channel. The index refers to the local copy of the list, so a refresh
        // during the dialog cannot shift it.
        if (*antwort == QString::fromUtf16(SportWahlDialoge::kInfo))
            wahl = info;
        else if (const int i = antwort->toInt(); i >= 0 && i < sender.size())
            wahl = sender.at(i);
    }
    if (!wahl)
        co_return;
    // Every awaited call is named first: temporaries of an awaited expression do not survive the suspension
    // intact with every compiler.
    if (info && wahl->streamId() == info->streamId()) {
        QCoro::Task<> infoSehen = abspielen(*wahl);
        co_await std::move(infoSehen);
        if (!self)
            co_return;
        QCoro::Task<std::optional<LiveChannel>> frage = eventFrage(partie);
        const std::optional<LiveChannel> event = co_await std::move(frage);
        if (!self || !event)
            co_return;
        m_state->eventMerken(partie, event->streamId());
        // Whether or not the match has begun: the information channel said where it will be.
        QCoro::Task<> eventSehen = abspielen(*event);
        co_await std::move(eventSehen);
        co_return;
    }
    // Whether the match is running is asked again here, after the dialog. A match that began while
    // the dialog was open is therefore played and not offered for recording.
    QCoro::Task<> weiter = m_state->laeuft(partie) ? abspielen(*wahl) : aufnehmen(partie, *wahl);
    co_await std::move(weiter);
}

// Gives the channel picked for the match, or nothing when the dialog was closed, the guide is gone
// or the index lies outside the list. The list is copied before the question, so the index fits
// the channels that were shown.
QCoro::Task<std::optional<LiveChannel>> SportGuideScreen::eventFrage(SportPartie partie)
{
    const QPointer<SportGuideScreen> self(this);
    const QList<LiveChannel> kanaele = m_state->eventKanaele();
    QCoro::Task<std::optional<QString>> frage =
        AntwortDialog::oeffneUndWarte(SportWahlDialoge::eventFrage(this, partie.titel, kanaele));
    const std::optional<QString> antwort = co_await std::move(frage);
    if (!self || !antwort)
        co_return std::nullopt;
    const int i = antwort->toInt();
    if (i < 0 || i >= kanaele.size())
        co_return std::nullopt;
    co_return kanaele.at(i);
}

// Plays one channel and returns only when the player page has been closed; waehle() relies on that
// to ask its question afterwards.
QCoro::Task<> SportGuideScreen::abspielen(LiveChannel kanal)
{
    const QPointer<SportGuideScreen> self(this);
    const QList<LiveChannel> alle = m_state->channels();
    const LivePlayerUmgebung player = m_player;
    // The route captures copies, because the navigator builds the page from it and must not depend
    // on this screen. The player gets a list with this one channel at index 0, and all channels
    // beside it.
    Navigator::Route route = [kanal, alle, player](QWidget *parent) -> QWidget * {
        return new LivePlayerScreen({kanal}, 0, alle, parent, player);
    };
    QCoro::Task<bool> gespielt = Navigator::instance().pushUndWarten(std::move(route));
    co_await std::move(gespielt);
    if (!self)
        co_return;
    // Time has passed in the player, so running marks and relative times are worked out anew
    // before the focus returns.
    aufbauen();
    // The remote goes on where it left the guide, not wherever the closed page passed the focus.
    if (m_wahlFokus && isVisible())
        m_wahlFokus->setFocus(Qt::OtherFocusReason);
}

// Asks first and then plans the recording. Channel and match are taken by value, so both stay
// intact across the two waits.
QCoro::Task<> SportGuideScreen::aufnehmen(SportPartie partie, LiveChannel kanal)
{
    const QPointer<SportGuideScreen> self(this);
    const L t = L::of(this);
    const QString beginn = sportUhrzeit(partie.start);
    const QString frage = t.sportAufnahmeFrage(
        kanal.name(), SportGuideState::wann(t, partie.start, partie.ganztags, m_state->clock().now()),
        sportUhrzeit(partie.ende));
    QCoro::Task<std::optional<QString>> gefragt = AntwortDialog::oeffneUndWarte(
        SportWahlDialoge::aufnahmeFrage(this, partie.titel, frage, t.liveScheduleRecordingAt(beginn)));
    const std::optional<QString> antwort = co_await std::move(gefragt);
    // An empty answer is unequal to the text too, so closing the dialog counts as a no.
    if (!self || antwort != QString::fromUtf16(SportWahlDialoge::kJa))
        co_return;
    // Exactly the calendar's times: no margin is added.
    QCoro::Task<RecordingOutcome> planen = ScheduledRecordingService::instance().schedule(
        kanal.name(), kanal.streamId(), kanal.url(), partie.titel, partie.start, partie.ende);
    const RecordingOutcome ausgang = co_await std::move(planen);
    if (!self)
        co_return;
    // The translations are fetched again, as the language may have changed during the waits. The
    // notice is built from the outcome, so a refusal is reported the same way as a success.
    Messenger::instance().zeigen(recordingNotice(L::of(this), ausgang, partie.titel, partie.start));
}

} // namespace tolvek
