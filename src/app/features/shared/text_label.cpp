/*
 * Paints text in a chosen direction where Qt would guess one from the letters.
 * TextLabel::paintEvent steps in only when the text's own, the wanted and the interface's
 * direction differ, and otherwise leaves the work to QLabel. drawValueText does the like for a
 * single line on a bare painter, and both use the same two direction helpers. textLabel sets up a
 * ready label.
 */
#include "features/shared/text_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace tolvek {

namespace {

int directionFlag(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

Qt::LayoutDirection ownDirection(const QString &text)
{
    // Text without a strong letter, such as "123" or an empty string, counts as left to right.
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace

void TextLabel::setKeepsOwnDirection(bool keeps)
{
    m_keepsOwnDirection = keeps;
    update();
}

// QLabel takes a plain text's direction from its first strong letter and aligns by it. The label keeps everything
// else of QLabel and only paints the text itself when that guess differs from the direction wanted here.
void TextLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = text();
    // Rich text stays with QLabel, as drawItemText would show its tags as letters.
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    const Qt::LayoutDirection interface = layoutDirection();
    const Qt::LayoutDirection run = m_keepsOwnDirection ? ownDirection(shown) : interface;
    // In a right-to-left interface "PIN" is painted below: by default because its own direction
    // differs from the run, and with m_keepsOwnDirection because the run differs from the
    // interface. In a left-to-right interface all three agree and QLabel paints it.
    if (!plain || shown.isEmpty() || (ownDirection(shown) == run && run == interface)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect box = contentsRect().adjusted(m, m, -m, -m);
    // visualAlignment has already swapped left and right for the interface; AlignAbsolute keeps
    // the drawing from swapping them again by the text's direction.
    int flags = int(QStyle::visualAlignment(interface, alignment())) | Qt::AlignAbsolute | directionFlag(run);
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, box, flags, option.palette, isEnabled(), shown, foregroundRole());
}

TextLabel *textLabel(const QString &text, const QString &name, TextStyle style, QWidget *parent,
                     Qt::Alignment alignment, const QColor &color)
{
    auto *label = new TextLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setFont(textFont(style, label->font()));
    if (color.isValid()) {
        // Only the text colour changes on this copy; the other roles stay as inherited.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

void drawValueText(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text)
{
    // The painter's direction decides the side, the text's own direction the order of its letters.
    const int flags = int(QStyle::visualAlignment(painter.layoutDirection(), alignment)) | Qt::AlignAbsolute |
                      Qt::TextSingleLine | directionFlag(ownDirection(text));
    painter.drawText(box, flags, text);
}

} // namespace tolvek
