/*
 * Paints one bar entry by hand: background, hover shade, symbol, count and name, in that order.
 * setInhalt() stores the whole content and asks for a repaint; paintEvent() reads that state and
 * looks the accent up anew each time, so a changed accent shows with the next repaint. The count
 * comes before the name because its width decides how much room the name keeps.
 */
#include "features/live/sport_leisten_eintrag.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"
#include "features/shared/zeilen_kuerzen.h"

#include <QPainter>

namespace tolvek {

SportLeistenEintrag::SportLeistenEintrag(MaterialSymbol symbol, const QString &name, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty(kFocusRingProperty, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SportLeistenEintrag::setInhalt(const QString &text, std::optional<int> anzahl, bool gewaehlt)
{
    setText(text);
    m_anzahl = anzahl;
    m_gewaehlt = gewaehlt;
    update();
}

void SportLeistenEintrag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppAccent a = AppAccent::byName(ProfileManager::instance().effectiveAccent());
    if (m_gewaehlt) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.faintPrimary());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    paintHover(p, this, 8);
    const QColor farbe = m_gewaehlt ? a.primary() : AppAccent::textColor();
    paintMaterialSymbol(p, QRectF(10, (height() - 22) / 2.0, 22, 22), m_symbol, farbe);
    qreal rechts = width() - 10;
    QFont schrift = textFont(TextStyle::body, font());
    if (m_anzahl) {
        QFont klein = textFont(TextStyle::caption, font());
        p.setFont(klein);
        const QString zahl = QString::number(*m_anzahl);
        const int b = QFontMetrics(klein).horizontalAdvance(zahl);
        QColor grau = AppAccent::textColor();
        grau.setAlpha(170);
        p.setPen(grau);
        p.drawText(QRectF(rechts - b, 0, b, height()), Qt::AlignVCenter | Qt::AlignRight, zahl);
        rechts -= b + 8;
    }
    const qreal links = 42;
    // At the hinted width of 184 a name without a count gets 174 - 42 = 132 pixels; a count 20
    // pixels wide takes 28 of them. The lower bound keeps a very narrow row from asking for a
    // negative width.
    const qreal platz = std::max<qreal>(0, rechts - links);
    // The weight is set before the text is fitted, since bold letters run wider.
    schrift.setBold(m_gewaehlt);
    const QString zeile = shrinkOrElide(text(), schrift, int(platz), 0.7);
    p.setFont(schrift);
    p.setPen(farbe);
    p.drawText(QRectF(links, 0, platz, height()), Qt::AlignVCenter | Qt::AlignLeft, zeile);
}

} // namespace tolvek
