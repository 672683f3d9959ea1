/*
 * Chooses a layout class from the screen size and places the list, the divider and the preview
 * pane by hand. Construction, a change of class and a resize all end in anordnen, which works out
 * the geometry afresh from the box's current size and class.
 */
#include "features/live/live_layout.h"

#include "features/shared/trenn_linie.h"

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr double kBreitAb = 900;
constexpr double kHochkantAb = 600;

} // namespace

LiveLayout liveLayoutFuer(const QSizeF &schirm)
{
    if (schirm.width() >= kBreitAb)
        return LiveLayout::breit;
    // The width test above wins, so 1000 x 2000 is breit; 700 x 1000 is hochkant, and a square 700
    // x 700 falls through to schmal.
    if (schirm.width() >= kHochkantAb && schirm.height() > schirm.width())
        return LiveLayout::hochkant;
    return LiveLayout::schmal;
}

double videoFractionFuer(LiveLayout layout)
{
    return layout == LiveLayout::hochkant ? 0.7 : 0.5;
}

LiveLayoutBox::LiveLayoutBox(QWidget *liste, QWidget *vorschau, QWidget *parent)
    : QWidget(parent), m_liste(liste), m_vorschau(vorschau), m_trenner(trennFlaeche(this))
{
    liste->setParent(this);
    vorschau->setParent(this);
    anordnen();
}

void LiveLayoutBox::setLayoutClass(LiveLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    anordnen();
}

void LiveLayoutBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

void LiveLayoutBox::anordnen()
{
    // The QPointers become null once a widget is destroyed, and a resize can still arrive after
    // that.
    if (!m_liste || !m_vorschau)
        return;
    const int w = width();
    const int h = height();
    const bool vorschau = mitVorschau(m_layout);
    m_vorschau->setVisible(vorschau);
    m_trenner->setVisible(vorschau);
    switch (m_layout) {
    case LiveLayout::schmal:
        m_liste->setGeometry(0, 0, w, h);
        break;
    case LiveLayout::breit: {
        // A width of 1200 gives 400, 900 is raised from 300 to 320, and 1800 is cut from 600 to
        // 520. The outer min keeps the column inside a box narrower than kListeMin.
        const int spalte = std::min(w, std::clamp(w / 3, kListeMin, kListeMax));
        m_liste->setGeometry(0, 0, spalte, h);
        m_trenner->setGeometry(spalte, 0, 1, h);
        m_vorschau->setGeometry(spalte + 1, 0, std::max(0, w - spalte - 1), h);
        break;
    }
    case LiveLayout::hochkant: {
        const int oben = int(std::lround(h * kVorschauAnteilHoch));
        m_vorschau->setGeometry(0, 0, w, oben);
        m_trenner->setGeometry(0, oben, w, 1);
        m_liste->setGeometry(0, oben + 1, w, std::max(0, h - oben - 1));
        break;
    }
    }
}

} // namespace tolvek
