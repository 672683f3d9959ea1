#include "features/shared/scroll_text.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/after_frame.h"
#include "features/shared/text_label.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <optional>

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

/// The text of a block, which keeps what it measured for each width until the text or the font changes: the layouts
/// around a block ask for its height many times on each pass, and laying out all of a long text (a licence) takes
/// milliseconds each time.
class GemessenerText final : public TextLabel
{
public:
    /// `grenze`: the block's greatest height, beyond which the text's exact height only matters to its scroll area.
    explicit GemessenerText(int grenze) : m_grenze(grenze) {}

    int heightForWidth(int width) const override
    {
        if (const auto it = m_hoehen.constFind(width); it != m_hoehen.constEnd())
            return *it;
        // A few widths are asked for in turn (with and without a scroll bar, during a resize).
        if (m_hoehen.size() >= kBreiten)
            m_hoehen.clear();
        return *m_hoehen.insert(width, TextLabel::heightForWidth(width));
    }

    // A text that overflows at the label's own preferred width (80 average characters) is as wide as that and
    // taller than the block, and needs no more room than the scroll area gives it: the label's own hints would lay
    // out all of it three times over, once with a line for every word.
    QSize sizeHint() const override
    {
        if (!m_groesse) {
            const int breite = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
            const QMargins rand = contentsMargins();
            m_groesse = ueberragt(breite + rand.left() + rand.right())
                            ? QSize(breite + rand.left() + rand.right(), m_grenze + 1)
                            : TextLabel::sizeHint();
        }
        return *m_groesse;
    }

    QSize minimumSizeHint() const override
    {
        if (!m_mindestens)
            m_mindestens = sizeHint().height() > m_grenze ? QSize(0, 0) : TextLabel::minimumSizeHint();
        return *m_mindestens;
    }

    /// The height at `width`, exact up to the block's greatest height; beyond it only some height beyond it, unless the
    /// whole text was measured at that width already.
    int hoeheBisGrenze(int width) const
    {
        if (const auto it = m_hoehen.constFind(width); it != m_hoehen.constEnd())
            return *it;
        if (!m_ueberragt.contains(width)) {
            if (!ueberragt(width))
                return heightForWidth(width);
            if (m_ueberragt.size() >= kBreiten)
                m_ueberragt.clear();
            m_ueberragt.insert(width);
        }
        return m_grenze + 1;
    }

    void neuerText(const QString &text)
    {
        vergessen();
        setText(text);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ContentsRectChange)
            vergessen();
        return TextLabel::event(event);
    }

private:
    // Breaks the lines as the label does, one after the other, until they pass the greatest height by a line: a long
    // text is known to overflow after its first lines, without laying out the rest.
    bool ueberragt(int width) const
    {
        const int innen = width - contentsMargins().left() - contentsMargins().right() - 2 * margin();
        if (innen <= 0)
            return false;
        const qreal schwelle = m_grenze + QFontMetricsF(font()).lineSpacing();
        QTextOption umbruch;
        umbruch.setWrapMode(QTextOption::WordWrap);
        const QString ganz = text();
        qreal hoehe = 0;
        for (const QStringView absatz : QStringView(ganz).split(u'\n')) {
            QTextLayout zeilen(absatz.toString(), font());
            zeilen.setTextOption(umbruch);
            zeilen.beginLayout();
            for (QTextLine zeile = zeilen.createLine(); zeile.isValid() && hoehe <= schwelle;
                 zeile = zeilen.createLine()) {
                zeile.setLineWidth(innen);
                hoehe += zeile.height();
            }
            zeilen.endLayout();
            if (hoehe > schwelle)
                return true;
        }
        return false;
    }

    void vergessen()
    {
        m_hoehen.clear();
        m_ueberragt.clear();
        m_groesse.reset();
        m_mindestens.reset();
    }

    static constexpr qsizetype kBreiten = 8;
    const int m_grenze;
    mutable QHash<int, int> m_hoehen;
    /// Widths at which the text passes the greatest height, measured only that far.
    mutable QSet<int> m_ueberragt;
    mutable std::optional<QSize> m_groesse;
    mutable std::optional<QSize> m_mindestens;
};

ScrollText::ScrollText(const QString &text, qreal maxHoehe, QWidget *parent)
    : QWidget(parent), m_bereich(new QScrollArea(this)), m_label(new GemessenerText(int(std::floor(maxHoehe)))),
      m_animation(new QVariantAnimation(this)), m_maxHoehe(maxHoehe)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setContentsMargins(0, 0, kDaumenRaum, 0);
    m_label->setTextFormat(Qt::PlainText);
    // Resizable before the text goes in: otherwise the area sizes the text once to its own liking, which lays out all
    // of a long text for nothing.
    m_bereich->setWidgetResizable(true);
    m_bereich->setWidget(m_label);
    // A scroll area fills its view and content with the window's colour; the text lies on whatever card holds it.
    m_bereich->viewport()->setAutoFillBackground(false);
    m_label->setAutoFillBackground(false);
    m_bereich->setFrameShape(QFrame::NoFrame);
    m_bereich->setFocusPolicy(Qt::NoFocus);
    m_bereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bereich->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_animation->setDuration(kSchrittMs);
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &wert) { m_bereich->verticalScrollBar()->setValue(qRound(wert.toDouble())); });
    // Last: the text is measured when the layouts ask, in the font the caller is about to give it.
    m_label->setText(text);
}

QString ScrollText::text() const
{
    return m_label->text();
}

void ScrollText::setText(const QString &text)
{
    if (text == m_label->text())
        return;
    m_label->neuerText(text);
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
    const int textHoehe = m_label->hoeheBisGrenze(innen);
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
