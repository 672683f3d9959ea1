#include "features/shared/text_label.h"

#include <QLabel>

namespace tolvek {

QLabel *textLabel(const QString &text, const QString &name, TextStyle style, QWidget *parent, Qt::Alignment alignment,
                  const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setFont(textFont(style, label->font()));
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

} // namespace tolvek
