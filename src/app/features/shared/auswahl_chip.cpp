/*
 * Draws a selectable chip and measures the room it needs. The chosen state comes only from
 * `setGewaehlt`; nothing here changes it on a click. Measuring and painting share the same font,
 * margins and symbol size, so a change to one must be made in the other.
 */
#include "features/shared/auswahl_chip.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_ring.h"
#include "features/shared/hover_shade.h"

#include <QPainter>

namespace tolvek {

namespace {

constexpr int kChipHoehe = 34;
constexpr int kChipSymbol = 18;
constexpr int kRand = 12;

AppAccent akzent()
{
    // Looked up anew at each paint, so a changed accent shows with the next repaint.
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

QFont chipSchrift(const QWidget *w)
{
    return textFont(TextStyle::body, w->font());
}

} // namespace

AuswahlChip::AuswahlChip(const QString &text, const QString &name, QWidget *parent,
                         std::optional<MaterialSymbol> symbol)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setObjectName(name);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty(kFocusRingProperty, true);
}

void AuswahlChip::setGewaehlt(bool gewaehlt)
{
    if (m_gewaehlt == gewaehlt)
        return;
    m_gewaehlt = gewaehlt;
    // A chip without a symbol grows by 24 pixels when the tick appears, so the layout must ask for
    // its size again.
    updateGeometry();
    update();
}

QSize AuswahlChip::sizeHint() const
{
    // A text 60 pixels wide gives 84, or 108 with a symbol or tick.
    const QFontMetrics fm(chipSchrift(this));
    int breite = 2 * kRand + fm.horizontalAdvance(text());
    if (m_symbol || m_gewaehlt)
        breite += kChipSymbol + 6;
    return {breite, kChipHoehe};
}

void AuswahlChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppAccent a = akzent();
    // The half pixel keeps the one-pixel outline sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor rand = AppAccent::textColor();
    rand.setAlpha(m_gewaehlt ? 0 : 90);
    p.setPen(QPen(rand, 1));
    p.setBrush(m_gewaehlt ? a.faintPrimary() : QColor(Qt::transparent));
    p.drawRoundedRect(r, 8, 8);
    paintHover(p, this, 8);
    qreal x = kRand;
    // The chosen chip shows a tick in place of its symbol, as a chosen filter chip does.
    const std::optional<MaterialSymbol> zeichen = m_gewaehlt ? std::optional(MaterialSymbol::check) : m_symbol;
    if (zeichen) {
        paintMaterialSymbol(p, QRectF(x, (height() - kChipSymbol) / 2.0, kChipSymbol, kChipSymbol), *zeichen,
                            m_gewaehlt ? a.primary() : AppAccent::textColor());
        x += kChipSymbol + 6;
    }
    p.setFont(chipSchrift(this));
    p.setPen(AppAccent::textColor());
    // At width 108 with a tick, x is 36 and 61 pixels remain, one more than the text of 60 needs.
    p.drawText(QRectF(x, 0, width() - x - kRand + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tolvek
