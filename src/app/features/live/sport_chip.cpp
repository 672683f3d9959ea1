/*
 * Two buttons that paint themselves: a chip sized by its text, and an entry that takes the width
 * it is offered and can show a count. Whether one is chosen lives in its own member, not in the
 * checked state of QAbstractButton; the setters change it and ask for a repaint, and paintEvent()
 * derives colours and symbol from it. The chip's sizeHint() and paintEvent() must agree on font,
 * margins and symbol width, or its text no longer fits.
 */
#include "features/live/sport_chip.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/focus_ring.h"
#include "features/shared/zeilen_kuerzen.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvek {

namespace {

constexpr int kChipHoehe = 34;
constexpr int kChipSymbol = 18;
constexpr int kRand = 12;

// Looked up again at each paint, so a changed accent shows with the next repaint.
AppAccent akzent()
{
    return AppAccent::byName(ProfileManager::instance().effectiveAccent());
}

QFont chipSchrift(const QWidget *w)
{
    return textFont(TextStyle::body, w->font());
}

} // namespace

SportChip::SportChip(const QString &text, const QString &name, QWidget *parent, std::optional<MaterialSymbol> symbol)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setObjectName(name);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty(kFocusRingProperty, true);
}

void SportChip::setGewaehlt(bool gewaehlt)
{
    if (m_gewaehlt == gewaehlt)
        return;
    m_gewaehlt = gewaehlt;
    // Choosing a chip without a symbol adds the tick and 24 px of width, so the layout has to ask
    // for the size again.
    updateGeometry();
    update();
}

QSize SportChip::sizeHint() const
{
    const QFontMetrics fm(chipSchrift(this));
    // A text 60 px wide needs 24 + 60 = 84 px, and 108 px with a symbol or tick.
    int breite = 2 * kRand + fm.horizontalAdvance(text());
    if (m_symbol || m_gewaehlt)
        breite += kChipSymbol + 6;
    return {breite, kChipHoehe};
}

void SportChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppAccent a = akzent();
    // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp under
    // antialiasing and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor rand = AppAccent::textColor();
    rand.setAlpha(m_gewaehlt ? 0 : 90);
    p.setPen(QPen(rand, 1));
    p.setBrush(m_gewaehlt ? a.faintPrimary() : QColor(Qt::transparent));
    p.drawRoundedRect(r, 8, 8);
    paintHover(this, 8);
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
    // At the hinted 108 px, x is 36 and the text gets 108 - 36 - 12 + 1 = 61 px, one more than its
    // measured 60.
    p.drawText(QRectF(x, 0, width() - x - kRand + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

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
    const AppAccent a = akzent();
    if (m_gewaehlt) {
        p.setPen(Qt::NoPen);
        p.setBrush(a.faintPrimary());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    paintHover(this, 8);
    const QColor farbe = m_gewaehlt ? a.primary() : AppAccent::textColor();
    paintMaterialSymbol(p, QRectF(10, (height() - 22) / 2.0, 22, 22), m_symbol, farbe);
    // Right limit of the text. The count is drawn first because it moves this limit: in an entry
    // 200 px wide it starts at 190, and a count 14 px wide takes it to 168.
    qreal rechts = width() - 10;
    QFont schrift = textFont(TextStyle::body, font());
    // Tests whether a count is present, not its value, so a count of 0 is drawn as "0".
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
    // The symbol's left margin of 10, its width of 22 and a gap of 10.
    const qreal links = 42;
    // In a very narrow entry the count can push the limit left of the text's start; the width then
    // stays at 0 instead of going negative.
    const qreal platz = std::max<qreal>(0, rechts - links);
    // Set before the text is fitted, because bold glyphs are usually wider and the fit must be
    // measured in the weight that is drawn.
    schrift.setBold(m_gewaehlt);
    const QString zeile = shrinkOrElide(text(), schrift, int(platz), 0.7);
    p.setFont(schrift);
    p.setPen(farbe);
    p.drawText(QRectF(links, 0, platz, height()), Qt::AlignVCenter | Qt::AlignLeft, zeile);
}

} // namespace tolvek
