/*
 * Paints and handles one selectable row: a box, an optional symbol and chevron, a title and an
 * optional second line. The setters store the state and ask for a repaint, and paintEvent()
 * derives the whole layout from it. The same box rectangle serves painting and hit testing, so a
 * tap on the box can be told apart from a click on the row. A box tap does not change the state
 * itself; it emits hakenGetippt() and leaves it to the listener to call setAn().
 */
#include "features/settings/sport_auswahl_zeile.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/visual_rect.h"

#include <QMouseEvent>
#include <QPainter>

namespace tolvek {

namespace {

constexpr qreal kAuswahlZeileRand = 10;
constexpr qreal kAuswahlZeileBox = 20;
constexpr qreal kAuswahlZeileLuecke = 10;

QColor auswahlZeileGedimmt(QColor farbe, qreal deckkraft)
{
    // Scales the alpha the colour already has instead of replacing it: a colour at 0.5 dimmed by
    // 0.5 ends at 0.25.
    farbe.setAlphaF(float(farbe.alphaF() * deckkraft));
    return farbe;
}

} // namespace

SportAuswahlZeile::SportAuswahlZeile(Art art, const QString &name, QWidget *parent,
                                     std::optional<MaterialSymbol> symbol)
    : QAbstractButton(parent), m_art(art), m_symbol(symbol)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    // The fixed vertical policy holds the row at the height from sizeHint(), while its width
    // follows the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover shade in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
}

void SportAuswahlZeile::setInhalt(const QString &titel, const QString &zeile)
{
    // Has to be worked out before m_zeile is overwritten. The height depends only on whether there
    // is a second line, so other text changes need a repaint but no new layout.
    const bool hoeheAndert = zeile.isEmpty() != m_zeile.isEmpty();
    setText(titel);
    m_zeile = zeile;
    if (hoeheAndert)
        updateGeometry();
    update();
}

void SportAuswahlZeile::setAn(bool an)
{
    if (an != m_an) {
        m_an = an;
        update();
    }
}

void SportAuswahlZeile::setMarkiert(bool markiert)
{
    if (markiert != m_markiert) {
        m_markiert = markiert;
        update();
    }
}

void SportAuswahlZeile::setKlappe(std::optional<bool> offen)
{
    if (offen != m_klappe) {
        m_klappe = offen;
        update();
    }
}

QRectF SportAuswahlZeile::hakenFeld() const
{
    // Centred vertically, at the trailing edge for a marking row and at the leading edge
    // otherwise. In a row 300 wide and 44 high the box starts at x 270 or 10, and y 12. The result
    // is already mirrored for right-to-left, so it can be compared with mouse positions directly.
    const qreal y = height() / 2.0 - kAuswahlZeileBox / 2;
    const qreal x = m_art == Art::markieren ? width() - kAuswahlZeileRand - kAuswahlZeileBox : kAuswahlZeileRand;
    return visualRect(layoutDirection(), QRectF(rect()), {x, y, kAuswahlZeileBox, kAuswahlZeileBox});
}

QSize SportAuswahlZeile::sizeHint() const
{
    return {200, m_zeile.isEmpty() ? 44 : 56};
}

QSize SportAuswahlZeile::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void SportAuswahlZeile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = AppAccent::textColor();
    const QColor akzent = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
    if (m_markiert) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(auswahlZeileGedimmt(akzent, 0.28));
        painter.drawRoundedRect(QRectF(rect()), FocusRing::kDefaultRadius, FocusRing::kDefaultRadius);
    }
    paintHover(painter, this, FocusRing::kDefaultRadius);

    // Laid out from the leading edge and mirrored as a whole under a right-to-left layout.
    const auto v = [this](const QRectF &logisch) { return visualRect(layoutDirection(), QRectF(rect()), logisch); };
    // Mirroring the already mirrored rectangle once more gives back the logical one, which the
    // calculation of links and rechts needs; the box itself is painted at its visual place.
    const QRectF box = v(hakenFeld());
    paintHaken(painter, hakenFeld(), m_an, akzent, auswahlZeileGedimmt(text, 0.7));
    // links and rechts bound the space left for the text, and each part drawn narrows it. A haken
    // row 300 wide starts at 40 and 290; a chevron moves rechts to 260 and a symbol moves links to
    // 72, leaving 188 for the title.
    qreal links = kAuswahlZeileRand;
    qreal rechts = width() - kAuswahlZeileRand;
    if (m_art == Art::haken)
        links = box.right() + kAuswahlZeileLuecke;
    else
        rechts = box.left() - kAuswahlZeileLuecke;
    const qreal mitte = height() / 2.0;
    if (m_klappe) {
        painter.save();
        // The origin moves to the middle of the chevron so that the rotation turns it on the spot;
        // save and restore keep this from shifting what is drawn next.
        painter.translate(v(QRectF(rechts - 20, mitte - 10, 20, 20)).center());
        // Closed, the chevron points along the reading direction; open, down.
        painter.rotate(*m_klappe ? 90 : layoutDirection() == Qt::RightToLeft ? 180 : 0);
        paintMaterialSymbol(painter, QRectF(-10, -10, 20, 20), MaterialSymbol::chevronRight,
                            auswahlZeileGedimmt(text, 0.7));
        painter.restore();
        rechts -= 20 + kAuswahlZeileLuecke;
    }
    if (m_symbol) {
        paintMaterialSymbol(painter, v(QRectF(links, mitte - 11, 22, 22)), *m_symbol, auswahlZeileGedimmt(text, 0.85));
        links += 22 + kAuswahlZeileLuecke;
    }
    // In a very narrow row the parts can use up more than the width, so the text width is held at
    // zero or above.
    const qreal breite = std::max<qreal>(0, rechts - links);
    const QFont titelSchrift = textFont(TextStyle::heading, font());
    const QFontMetricsF titelMass(titelSchrift);
    painter.setFont(titelSchrift);
    painter.setPen(text);
    if (m_zeile.isEmpty()) {
        painter.drawText(v(QRectF(links, 0, breite, height())), Qt::AlignLeft | Qt::AlignVCenter,
                         titelMass.elidedText(this->text(), Qt::ElideRight, breite));
        return;
    }
    const QFont zeilenSchrift = textFont(TextStyle::caption, font());
    const QFontMetricsF zeilenMass(zeilenSchrift);
    // Title, a gap of 2 and the second line are centred as one block. With text heights of 20 and
    // 16 in a row of 56, the block of 38 starts at 9 and the second line at 31.
    const qreal oben = mitte - (titelMass.height() + 2 + zeilenMass.height()) / 2;
    painter.drawText(v(QRectF(links, oben, breite, titelMass.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     titelMass.elidedText(this->text(), Qt::ElideRight, breite));
    painter.setFont(zeilenSchrift);
    painter.setPen(auswahlZeileGedimmt(text, 0.65));
    painter.drawText(v(QRectF(links, oben + titelMass.height() + 2, breite, zeilenMass.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, zeilenMass.elidedText(m_zeile, Qt::ElideRight, breite));
}

void SportAuswahlZeile::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    emit fokusErhalten();
}

void SportAuswahlZeile::mousePressEvent(QMouseEvent *event)
{
    // The box of a marking row is a target of its own, with some room around it for a finger.
    m_boxGedrueckt = (m_art == Art::markieren || m_klappe.has_value()) && event->button() == Qt::LeftButton &&
                     hakenFeld().adjusted(-10, -10, 10, 10).contains(event->position());
    // The base class does not see this press, so a tap on the box does not also count as a click
    // on the row.
    if (m_boxGedrueckt) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void SportAuswahlZeile::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_boxGedrueckt) {
        // A press that began on the box is finished here wherever it ends, but it counts only if
        // released within the same widened area of 40 by 40; sliding off cancels it.
        m_boxGedrueckt = false;
        event->accept();
        if (hakenFeld().adjusted(-10, -10, 10, 10).contains(event->position()))
            emit hakenGetippt();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// Draws the star for normal and double pixel density, so that QIcon can pick the sharper one. The
// text colour is fixed at the time of the call, so a changed colour needs a new icon.
QIcon sportAuswahlStern()
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(20, 20) * dpr);
        // Set before painting, so that both sizes use the same 20 by 20 logical coordinates; the
        // second pixmap has 40 by 40 real pixels.
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paintMaterialSymbolOutline(p, QRectF(1, 1, 18, 18), MaterialSymbol::star, AppAccent::textColor(), 1.6);
        // Painting must be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tolvek
