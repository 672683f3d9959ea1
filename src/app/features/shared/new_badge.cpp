/*
 * Paints a small text label with gradient and shadow, as a widget or straight onto another
 * painter. `groesse` measures the label, and `malen` adds the shadow's margin and hands the area
 * to one picture store shared by all callers. The store runs `labelMalen` only when it has no
 * fitting copy or cannot use one. The widget's size hint adds the same margin, so the label and
 * its shadow fit inside it.
 */
#include "features/shared/new_badge.h"

#include "features/shared/mal_vorrat.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvek {

namespace {

// The constants below fill this by position, so the order of the fields matters.
struct Form
{
    qreal innenWaagerecht;
    qreal innenSenkrecht;
    qreal radius;
    int schrift;
};

constexpr Form kKompakt{5, 1, 5, 9};
constexpr Form kNormal{7, 2, 6, 11};
// Height comes from the font's pixel size, not its metrics: the normal form is 1.2 * 11 + 2 * 2 =
// 17.2 high in any font.
constexpr qreal kZeilenHoehe = 1.2;
constexpr int kSchattenAlpha = 138;
constexpr int kUnschaerfe = 4;
// A label per font, form and language and screen scale: a few at a time.
constexpr qsizetype kMarkenBytes = 256 * 1024;

const Form &form(bool compact)
{
    return compact ? kKompakt : kNormal;
}

// A blurred shadow without an effect: rounded boxes growing outwards, each adding a little darkness, so that the
// shade is full under the label and fades out over the blur radius.
void schattenMalen(QPainter &painter, const QRectF &box, qreal radius)
{
    const QRectF unten = box.translated(0, 1);
    const int schichten = 2 * kUnschaerfe;
    // 138 over 8 layers gives 17 each; as they blend over one another, the darkest part reaches
    // about 108 of 255.
    const int alpha = qMax(1, int(std::lround(kSchattenAlpha / double(schichten))));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, alpha));
    for (int i = 0; i < schichten; ++i) {
        // Runs from 4 down to -3, so the later layers lie inside the box. The widest reaches 4
        // beyond it, plus 1 for the downward shift, which is just what `kSchattenRand` leaves room
        // for.
        const qreal weite = kUnschaerfe - i;
        const QRectF schicht = unten.adjusted(-weite, -weite, weite, weite);
        const qreal r = qMax<qreal>(0, radius + weite);
        painter.drawRoundedRect(schicht, r, r);
    }
}

} // namespace

NewBadge::NewBadge(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact), m_text(L::of(this).shNew())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont NewBadge::schrift(const QFont &basis, bool compact)
{
    QFont schrift = basis;
    schrift.setPixelSize(form(compact).schrift);
    schrift.setWeight(QFont::Black);
    schrift.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return schrift;
}

QSizeF NewBadge::groesse(const QFont &basis, bool compact, const QString &text)
{
    const Form &f = form(compact);
    const QFontMetricsF masse(schrift(basis, compact));
    return {masse.horizontalAdvance(text) + 2 * f.innenWaagerecht, kZeilenHoehe * f.schrift + 2 * f.innenSenkrecht};
}

namespace {

// The label itself, its box at `linksOben`.
void labelMalen(QPainter &painter, QPointF linksOben, bool compact, const QString &text)
{
    const Form &f = form(compact);
    // Measured with the font as the caller set it, since `groesse` applies the label's size and
    // weight itself.
    const QRectF box(linksOben, NewBadge::groesse(painter.font(), compact, text));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The shadow comes first, because the label has to cover its middle.
    schattenMalen(painter, box, f.radius);

    QLinearGradient verlauf(box.topLeft(), box.topRight());
    verlauf.setColorAt(0, QColor(0xFFF2A33C));
    verlauf.setColorAt(1, QColor(0xFFF7C987));
    QPainterPath umriss;
    umriss.addRoundedRect(box, f.radius, f.radius);
    painter.fillPath(umriss, verlauf);

    painter.setFont(NewBadge::schrift(painter.font(), compact));
    painter.setPen(QColor(0xFF171209));
    painter.drawText(box.adjusted(f.innenWaagerecht, f.innenSenkrecht, -f.innenWaagerecht, -f.innenSenkrecht),
                     Qt::AlignCenter, text);
    painter.restore();
}

} // namespace

void NewBadge::malen(QPainter &painter, QPointF linksOben, bool compact, const QString &text)
{
    // The same label on every new tile of a list: its shadow's layers, gradient and text are painted once per font,
    // form and text, then copied.
    static MalVorrat marken(kMarkenBytes);
    const QSizeF box = groesse(painter.font(), compact, text);
    // Rounded up to whole units because the store copies only areas that fill whole device pixels:
    // a label of 34 by 17.2 takes 44 by 28.
    const QRectF flaeche(
        linksOben - QPointF(kSchattenRand, kSchattenRand),
        QSizeF(std::ceil(box.width()) + 2 * kSchattenRand, std::ceil(box.height()) + 2 * kSchattenRand));
    // The colours are fixed and need no place in the key; whatever else `labelMalen` comes to
    // depend on must be added here, or stale copies would be shown.
    const QString schluessel = QStringLiteral("%1|%2|%3").arg(painter.font().key()).arg(int(compact)).arg(text);
    marken.zeichnen(painter, flaeche, schluessel, [&](QPainter &maler, QPointF ecke) {
        labelMalen(maler, ecke + QPointF(kSchattenRand, kSchattenRand), compact, text);
    });
}

QSize NewBadge::sizeHint() const
{
    const QSizeF box = groesse(font(), m_compact, m_text);
    return {int(std::ceil(box.width())) + 2 * kSchattenRand, int(std::ceil(box.height())) + 2 * kSchattenRand};
}

void NewBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    malen(painter, QPointF(kSchattenRand, kSchattenRand), m_compact, m_text);
}

void NewBadge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new text has a new width, so the layout must ask for the size hint again before the
    // repaint fits.
    if (event->type() == QEvent::LanguageChange) {
        m_text = L::of(this).shNew();
        updateGeometry();
        update();
    }
}

} // namespace tolvek
