#include "features/shared/scroll_text.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/after_frame.h"
#include "features/shared/text_label.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kEcken = 6;

// The usual ease-out curve: fast at first, gently coming to rest.
QEasingCurve easeOut()
{
    QEasingCurve kurve(QEasingCurve::BezierSpline);
    kurve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return kurve;
}

} // namespace

ScrollText::ScrollText(const QString &text, qreal maxHoehe, QWidget *parent)
    : QWidget(parent), m_bereich(new QScrollArea(this)), m_label(new TextLabel(text)),
      m_animation(new QVariantAnimation(this)), m_maxHoehe(maxHoehe)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setContentsMargins(0, 0, kDaumenRaum, 0);
    m_label->setTextFormat(Qt::PlainText);
    m_bereich->setWidget(m_label);
    // A scroll area fills its view and content with the window's colour; the text lies on whatever card holds it.
    m_bereich->viewport()->setAutoFillBackground(false);
    m_label->setAutoFillBackground(false);
    m_bereich->setWidgetResizable(true);
    m_bereich->setFrameShape(QFrame::NoFrame);
    m_bereich->setFocusPolicy(Qt::NoFocus);
    m_bereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bereich->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_animation->setDuration(kSchrittMs);
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &wert) { m_bereich->verticalScrollBar()->setValue(qRound(wert.toDouble())); });
}

QString ScrollText::text() const
{
    return m_label->text();
}

void ScrollText::setText(const QString &text)
{
    if (text == m_label->text())
        return;
    m_label->setText(text);
    updateGeometry();
    afterFrame(this, [this] { pruefen(); });
}

int ScrollText::rahmenBreite() const
{
    return m_ueberlauf ? 2 * kRahmen : 0;
}

int ScrollText::heightForWidth(int width) const
{
    const int innen = std::max(0, width - 2 * rahmenBreite());
    const int textHoehe = m_label->heightForWidth(innen);
    const int hoehe = textHoehe < 0 ? m_label->sizeHint().height() : textHoehe;
    return std::min(hoehe, int(std::floor(m_maxHoehe))) + 2 * rahmenBreite();
}

QSize ScrollText::sizeHint() const
{
    const int breite = width() > 0 ? width() : m_label->sizeHint().width() + 2 * rahmenBreite();
    return {m_label->sizeHint().width() + 2 * rahmenBreite(), heightForWidth(breite)};
}

QSize ScrollText::minimumSizeHint() const
{
    return {2 * rahmenBreite(), 0};
}

// No layout inside: a layout would answer the height-for-width in place of this widget.
void ScrollText::anordnen()
{
    const int r = rahmenBreite();
    m_bereich->setGeometry(rect().marginsRemoved(QMargins(r, r, r, r)));
}

void ScrollText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    anordnen();
}

void ScrollText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_gezeigt)
        return;
    m_gezeigt = true;
    afterFrame(this, [this] { pruefen(); });
}

// Only the layout knows whether the wrapped text is taller than the limit, hence the check after a frame.
void ScrollText::pruefen()
{
    const bool ueberlauf = m_bereich->verticalScrollBar()->maximum() > 0;
    if (ueberlauf == m_ueberlauf)
        return;
    m_ueberlauf = ueberlauf;
    setFocusPolicy(ueberlauf ? Qt::StrongFocus : Qt::NoFocus);
    anordnen();
    updateGeometry();
    update();
}

void ScrollText::keyPressEvent(QKeyEvent *event)
{
    if (m_ueberlauf && taste(*event))
        event->accept();
    else
        event->ignore();
}

bool ScrollText::taste(const QKeyEvent &event)
{
    const QScrollBar *leiste = m_bereich->verticalScrollBar();
    const qreal ende = leiste->maximum();
    // While a step runs, the next one starts from where the text is now.
    const qreal position = leiste->value();
    qreal ziel;
    if (event.key() == Qt::Key_Down) {
        if (position >= ende - 1)
            return false;
        ziel = position + schritt();
    } else if (event.key() == Qt::Key_Up) {
        if (position <= 0)
            return false;
        ziel = position - schritt();
    } else {
        return false;
    }
    m_animation->stop();
    m_animation->setStartValue(position);
    m_animation->setEndValue(std::clamp(ziel, 0.0, ende));
    m_animation->start();
    return true;
}

void ScrollText::paintEvent(QPaintEvent *)
{
    if (!m_ueberlauf || !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primaer = AppAccent::byName(ProfileManager::instance().effectiveAccent()).primary();
    const qreal halb = kRahmen / 2.0;
    painter.setPen(QPen(primaer, kRahmen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(halb, halb, -halb, -halb), kEcken - halb, kEcken - halb);
}

void ScrollText::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void ScrollText::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace tolvek
