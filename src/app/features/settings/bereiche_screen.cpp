/*
 * Edits the order of a profile's main areas: a row can move up or down within the sidebar list,
 * drop into the list below it, or come back. `m_oben` is the one list being edited, and `unten()`
 * is worked out from it on each call. The arrows build a changed copy and hand it to
 * `uebernehmen`, which replaces `m_oben`, lays the rows out again through `aufbauen` and starts
 * saving. `zeileFuer` makes a row the first time its area is needed and returns the same one
 * afterwards. The movers then put the focus on an arrow that can still be used.
 */
#include "features/settings/bereiche_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/utils/detached_task.h"
#include "features/home/rail_order.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/pointer_focus.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/seiten_tasten.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// Areas that must stay in the sidebar: `nachUnten` refuses them, and their row gets a note and a
// disabled `weiter` arrow. They can still be moved up and down.
bool bereichFest(int bereich)
{
    return bereich == Bereich::settings || bereich == Bereich::weitere;
}

// Radius 20 is half the 40-pixel side, which makes the button round, and 5 pixels of padding leave
// 30 for the 24-pixel symbol. The tooltip is set later, in `Zeile::retranslate`.
QToolButton *bereichPfeil(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *knopf = new QToolButton(parent);
    knopf->setObjectName(name);
    knopf->setAutoRaise(true);
    knopf->setFocusPolicy(Qt::StrongFocus);
    knopf->setIconSize({24, 24});
    knopf->setFixedSize(40, 40);
    // The theme's wide button padding would leave a 40-pixel button no room for its symbol.
    knopf->setStyleSheet(QStringLiteral("QToolButton { padding: 5px; border-radius: 20px; }"));
    setSymbol(knopf, symbol);
    return knopf;
}

// The area's icon, painted at the screen's own scale.
class BereichSymbol final : public QWidget
{
public:
    BereichSymbol(MaterialSymbol symbol, QWidget *parent) : QWidget(parent), m_symbol(symbol) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintMaterialSymbol(painter, rect(), m_symbol, AppAccent::textColor());
    }

private:
    MaterialSymbol m_symbol;
};

} // namespace

// One area: its icon, name and note, and the arrows of the list it stands in.
class BereicheScreen::Zeile final : public QWidget
{
public:
    // Builds the row without texts, so `retranslate` has to follow. All four arrows are made here
    // whichever list the row starts in; a move between the lists then only changes which of them
    // show.
    Zeile(int bereich, QWidget *parent) : QWidget(parent), m_bereich(bereich)
    {
        const QString nr = QString::number(bereich);
        auto *reihe = new QHBoxLayout(this);
        reihe->setContentsMargins(0, 0, 0, 0);
        reihe->setSpacing(4);

        // The row itself only shows the focus: on a television every part of the page can be reached.
        auto *koerper = new QWidget(this);
        koerper->setObjectName(QStringLiteral("bereich-") + nr);
        koerper->setFocusPolicy(Qt::StrongFocus);
        koerper->setMinimumHeight(56);
        auto *inhalt = new QHBoxLayout(koerper);
        inhalt->setContentsMargins(12, 6, 12, 6);
        inhalt->setSpacing(16);
        inhalt->addWidget(new BereichSymbol(bereichsSymbol(bereich), koerper));
        auto *texte = new QVBoxLayout;
        texte->setSpacing(2);
        m_name = textLabel({}, QStringLiteral("bereich-name-") + nr, TextStyle::heading, koerper);
        texte->addWidget(m_name);
        // For other areas `m_fest` stays null, which `retranslate` checks.
        if (bereichFest(bereich)) {
            QColor gedimmt = AppAccent::textColor();
            gedimmt.setAlphaF(0.7f);
            m_fest = textLabel({}, QStringLiteral("bereich-fest-") + nr, TextStyle::caption, koerper,
                               Qt::AlignLeft | Qt::AlignVCenter, gedimmt);
            texte->addWidget(m_fest);
        }
        inhalt->addLayout(texte, 1);
        reihe->addWidget(new FocusRing(koerper, this), 1);

        hoch = bereichPfeil(QStringLiteral("bereich-hoch-") + nr, MaterialSymbol::arrowUpward, this);
        runter = bereichPfeil(QStringLiteral("bereich-runter-") + nr, MaterialSymbol::arrowDownward, this);
        weiter = bereichPfeil(QStringLiteral("bereich-weitere-") + nr, MaterialSymbol::southEast, this);
        zurueck = bereichPfeil(QStringLiteral("bereich-oben-") + nr, MaterialSymbol::northWest, this);
        // `zeigePfeile` relies on this order: rings 0 to 2 hold the sidebar's arrows, ring 3 the
        // arrow back.
        for (QToolButton *knopf : {hoch, runter, weiter, zurueck}) {
            auto *ring = new FocusRing(knopf, this, 20);
            m_ringe << ring;
            reihe->addWidget(ring, 0, Qt::AlignVCenter);
        }
    }

    int bereich() const { return m_bereich; }
    // The focusable part of the row, reached as the parent of the name label. Putting that label
    // into another container would change what this returns.
    QWidget *koerper() const { return m_name->parentWidget(); }

    /// In the sidebar at place `platz` of `anzahl`.
    void imSeitenmenue(qsizetype platz, qsizetype anzahl)
    {
        // With five areas, place 0 cannot go up and place 4 cannot go down, since 4 < 4 is false.
        // A single area can do neither.
        hoch->setEnabled(platz > 0);
        runter->setEnabled(platz < anzahl - 1);
        weiter->setEnabled(!bereichFest(m_bereich));
        zeigePfeile(true);
    }
    // The hidden arrows keep their old enabled state; `imSeitenmenue` sets it anew before they
    // show again.
    void unterWeitere() { zeigePfeile(false); }

    void retranslate(const L &t)
    {
        m_name->setText(bereichsName(t, m_bereich));
        if (m_fest)
            m_fest->setText(t.bereicheFest());
        hoch->setToolTip(t.bereicheHoch());
        runter->setToolTip(t.bereicheRunter());
        weiter->setToolTip(t.bereicheNachWeitere());
        zurueck->setToolTip(t.bereicheNachOben());
    }

    QToolButton *hoch;
    QToolButton *runter;
    QToolButton *weiter;
    QToolButton *zurueck;

private:
    // Hides the rings rather than the buttons, since the rings are what takes up space in the
    // row's layout.
    void zeigePfeile(bool oben)
    {
        for (int i = 0; i < 3; ++i)
            m_ringe[i]->setVisible(oben);
        m_ringe[3]->setVisible(!oben);
    }

    int m_bereich;
    QLabel *m_name;
    QLabel *m_fest = nullptr;
    QList<FocusRing *> m_ringe;
};

BereicheScreen::BereicheScreen(std::shared_ptr<ProfilEinstellungen> einstellungen, QWidget *parent)
    : SettingsPage(QStringLiteral("bereiche"), parent), m_einst(std::move(einstellungen))
{
    setFocusPolicy(Qt::ClickFocus);
    m_standard = new QPushButton(this);
    m_standard->setObjectName(QStringLiteral("bereiche-standard"));
    m_standard->setFlat(true);
    connect(m_standard, &QPushButton::clicked, this, [this] { zuruecksetzen(); });
    barActions()->addWidget(new FocusRing(m_standard, this));
    m_standard->installEventFilter(this);

    QVBoxLayout *spalte = nullptr;
    // The call also fills `spalte`. The two lambdas below copy that pointer, so they have to be
    // created after it.
    m_flaeche = static_cast<QScrollArea *>(scrollingColumn(spalte));
    body()->addWidget(m_flaeche);
    m_hinweis = hintLabel(QStringLiteral("bereiche-hinweis"));
    spalte->addWidget(m_hinweis);
    const auto ueberschrift = [this, spalte](const QString &name) {
        QLabel *label = textLabel({}, name, TextStyle::heading, this);
        label->setContentsMargins(16, 16, 16, 8);
        spalte->addWidget(label);
        return label;
    };
    const auto liste = [spalte] {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        spalte->addLayout(box);
        return box;
    };
    m_obenTitel = ueberschrift(QStringLiteral("bereiche-oben"));
    m_obenListe = liste();
    m_untenTitel = ueberschrift(QStringLiteral("bereiche-unten"));
    m_untenLeer = hintLabel(QStringLiteral("bereiche-unten-leer"));
    spalte->addWidget(m_untenLeer);
    m_untenListe = liste();

    // Needs both list layouts and the label for the empty list, so it comes after the whole column
    // is built.
    aufbauen();
    // Connected after the rows: the rings' own scrolls, queued for the same frame, come first.
    PointerFocus::install();
    m_fokusFolge =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *jetzt) { anfangZeigen(jetzt); });
    retranslate();
    // Takes the front without a check, so the sidebar list must hold at least one area here.
    focusWithFirstFrame(zeileFuer(oben().front())->koerper());
}

// The children that go with the page hand the focus on while they are destroyed; the rows are gone by then.
BereicheScreen::~BereicheScreen()
{
    // Without this the connection would last until the QObject base is destroyed, which is after
    // `m_oben` and `m_zeilen`, and `anfangZeigen` reads both.
    disconnect(m_fokusFolge);
}

bool BereicheScreen::bereichVorhanden(int bereich)
{
    if (bereich == Bereich::mediathek)
        return false;
    if (bereich == Bereich::radio)
        return AppSettings::instance().radio;
    // Numbers outside 0 to `kAnzahl` - 1 count as not available.
    return bereich >= 0 && bereich < Bereich::kAnzahl;
}

// Returns a reference to the cached list, which `uebernehmen` replaces. Callers that change the
// order therefore work on a copy.
const QList<int> &BereicheScreen::oben()
{
    if (!m_oben) {
        // Each area once: a row stands for its area, and a damaged file may name one twice.
        QList<int> leiste;
        // The first mention keeps its place: an order of 2, 0, 2, 5 gives 2, 0, 5.
        for (const int bereich : railOrderFuer(m_einst->bereichsleiste))
            if (!leiste.contains(bereich))
                leiste << bereich;
        m_oben = std::move(leiste);
    }
    return *m_oben;
}

QList<int> BereicheScreen::unten()
{
    return weitereBereiche(oben(), &BereicheScreen::bereichVorhanden);
}

// Moves an area by `step` places, -1 for up and 1 for down, and does nothing when that would leave
// the list.
void BereicheScreen::schieben(int bereich, int step)
{
    const qsizetype i = oben().indexOf(bereich);
    const qsizetype j = i + step;
    // `indexOf` gives -1 for an area that is not in the sidebar. That has to be checked on its
    // own, because -1 + 1 would make `j` a valid 0.
    if (i < 0 || j < 0 || j >= oben().size())
        return;
    QList<int> neu = oben();
    neu.move(i, j);
    // Read before the list is moved away. With five areas it is 4: going up from place 1 lands on
    // 0, where `hoch` is disabled, so the focus goes to `runter`; going down from 1 lands on 2 and
    // the focus stays on `runter`.
    const qsizetype letzte = neu.size() - 1;
    uebernehmen(std::move(neu));
    // The focus stays on the arrow of the direction of travel while it can still be used.
    const SchiebeFokus fokus = step < 0 ? (j > 0 ? SchiebeFokus::hoch : SchiebeFokus::runter)
                                        : (j < letzte ? SchiebeFokus::runter : SchiebeFokus::hoch);
    // The page may have been hidden by the time this runs, and then it must not pull the focus
    // back.
    afterFrame(this, [this, bereich, fokus] {
        if (!isVisible())
            return;
        Zeile *zeile = zeileFuer(bereich);
        (fokus == SchiebeFokus::hoch ? zeile->hoch : zeile->runter)->setFocus(Qt::OtherFocusReason);
    });
}

void BereicheScreen::nachUnten(int bereich)
{
    if (bereichFest(bereich))
        return;
    QList<int> neu = oben();
    neu.removeAll(bereich);
    // Has to be read before `uebernehmen`, because hiding the arrow takes its focus away. The
    // later check for a visible `zurueck` covers an area that is not offered below, such as the
    // radio while switched off: its whole row is hidden.
    const bool hatteFokus = zeileFuer(bereich)->weiter->hasFocus();
    uebernehmen(std::move(neu));
    // The pressed arrow is gone with the move; the row's arrow back takes over.
    if (hatteFokus && zeileFuer(bereich)->zurueck->isVisible())
        zeileFuer(bereich)->zurueck->setFocus(Qt::OtherFocusReason);
}

// Adds the area at the end of the sidebar, from where `schieben` can bring it up. It relies on the
// area not being there yet, which holds because the `zurueck` arrow shows only in rows of the
// lower list.
void BereicheScreen::nachOben(int bereich)
{
    QList<int> neu = oben();
    neu << bereich;
    const bool hatteFokus = zeileFuer(bereich)->zurueck->hasFocus();
    uebernehmen(std::move(neu));
    if (hatteFokus)
        zeileFuer(bereich)->weiter->setFocus(Qt::OtherFocusReason);
}

void BereicheScreen::zuruecksetzen()
{
    // The order of a profile that never chose one.
    uebernehmen(railOrderFuer({}));
}

// Order matters: `aufbauen` reads the list through `oben()`, so `m_oben` is replaced first. The
// parameter hides the method of the same name, hence `*m_oben` below.
void BereicheScreen::uebernehmen(QList<int> oben)
{
    m_oben = std::move(oben);
    aufbauen();
    m_einst->bereichsleiste = *m_oben;
    // The settings go in as a parameter and not as a capture: a coroutine keeps its parameters in
    // its own frame, while captures would go with the temporary lambda. So they stay alive even if
    // the page closes before the save is done.
    startDetached(
        [](std::shared_ptr<ProfilEinstellungen> einst) -> QCoro::Task<> { co_await einst->speichern(); }(m_einst));
}

void BereicheScreen::aufbauen()
{
    const QList<int> obenListe = oben();
    const QList<int> untenListe = unten();
    // Removing a widget from a layout neither deletes nor hides it, and does nothing in the layout
    // it is not in. Rows that remain in a list are not hidden in between, since that would cost
    // their buttons the focus.
    for (Zeile *zeile : std::as_const(m_zeilen)) {
        m_obenListe->removeWidget(zeile);
        m_untenListe->removeWidget(zeile);
        if (!obenListe.contains(zeile->bereich()) && !untenListe.contains(zeile->bereich()))
            zeile->hide();
    }
    // Every row is told its place again, because a move changes its neighbours too: swapping
    // places 0 and 1 disables `hoch` on one row and enables it on the other.
    for (qsizetype i = 0; i < obenListe.size(); ++i) {
        Zeile *zeile = zeileFuer(obenListe[i]);
        zeile->imSeitenmenue(i, obenListe.size());
        m_obenListe->addWidget(zeile);
        // Needed for rows hidden by an earlier rebuild, and for new ones, since a child added to a
        // page already on screen starts hidden.
        zeile->show();
    }
    for (const int bereich : untenListe) {
        Zeile *zeile = zeileFuer(bereich);
        zeile->unterWeitere();
        m_untenListe->addWidget(zeile);
        zeile->show();
    }
    m_untenLeer->setVisible(untenListe.isEmpty());
}

// The page owns the rows, and they stay in `m_zeilen` even while hidden. The click handlers
// capture the area and not its place, because places change with each move.
BereicheScreen::Zeile *BereicheScreen::zeileFuer(int bereich)
{
    if (Zeile *zeile = m_zeilen.value(bereich))
        return zeile;
    auto *zeile = new Zeile(bereich, this);
    connect(zeile->hoch, &QToolButton::clicked, this, [this, bereich] { schieben(bereich, -1); });
    connect(zeile->runter, &QToolButton::clicked, this, [this, bereich] { schieben(bereich, 1); });
    connect(zeile->weiter, &QToolButton::clicked, this, [this, bereich] { nachUnten(bereich); });
    connect(zeile->zurueck, &QToolButton::clicked, this, [this, bereich] { nachOben(bereich); });
    // These five are the row's focus stops. The filter sees their key presses before they do; a
    // stop added to the row has to be listed here too.
    for (QWidget *stopp : {zeile->koerper(), static_cast<QWidget *>(zeile->hoch), static_cast<QWidget *>(zeile->runter),
                           static_cast<QWidget *>(zeile->weiter), static_cast<QWidget *>(zeile->zurueck)})
        stopp->installEventFilter(this);
    zeile->retranslate(L::of(this));
    m_zeilen.insert(bereich, zeile);
    return zeile;
}

void BereicheScreen::anfangZeigen(QWidget *fokus)
{
    const Zeile *erste = oben().isEmpty() ? nullptr : m_zeilen.value(oben().front());
    // Acts on focus anywhere in the first row, its arrows included, but not on focus that
    // `PointerFocus` gave. The row is looked up without `zeileFuer`, so that a focus change does
    // not create one.
    if (!fokus || !erste || !erste->isAncestorOf(fokus) || PointerFocus::gave(fokus))
        return;
    // The focus ring puts the row a little below the top and so scrolls the hint half out. After the frame and
    // through the one scroll helper, so that a glide still on its way stops.
    afterFrame(this, [this] { moveScrollBar(m_flaeche->verticalScrollBar(), 0); });
}

bool BereicheScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Buttons would step through the tab chain and the scroll area would scroll: on this page the arrows move the
    // focus to the nearest stop on screen, as a remote expects.
    if (event->type() == QEvent::KeyPress && directionOfKey(static_cast<QKeyEvent *>(event)->key())) {
        // The search for the next stop starts from the page, not from `watched`. The key counts as
        // handled whatever comes of it, so neither button nor scroll area sees it.
        seitenTaste(this, static_cast<QKeyEvent *>(event));
        return true;
    }
    return SettingsPage::eventFilter(watched, event);
}

void BereicheScreen::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BereicheScreen::retranslate()
{
    const L t = L::of(this);
    setTitle(t.bereicheTitel());
    m_standard->setText(t.bereicheZuruecksetzen());
    m_hinweis->setText(t.bereicheHinweis());
    m_obenTitel->setText(t.bereicheOben());
    m_untenTitel->setText(t.bereicheUnten());
    m_untenLeer->setText(t.bereicheUntenLeer());
    // Includes the hidden rows, so that their texts are right when they come back.
    for (Zeile *zeile : std::as_const(m_zeilen))
        zeile->retranslate(t);
}

} // namespace tolvek
