#pragma once

#include "core/config/app_theme.h"

#include <QColor>
#include <QLabel>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

namespace tolvek {

/// A label whose text runs in the direction of the interface language: an Arabic line that opens with a Latin word
/// ("OK للحفظ", "PIN") still reads from the right and stands at the leading edge. Numbers, addresses and names inside
/// the line keep their own direction. A label that shows nothing but a value (a channel or category name) can keep
/// the value's own direction instead; it still stands at the interface's leading edge.
class TextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TextLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    explicit TextLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}

    void setKeepsOwnDirection(bool keeps);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_keepsOwnDirection = false;
};

/// A label of plain text in a size of the kit's type scale, wrapped, named `name`; in `color` when one is given.
TextLabel *textLabel(const QString &text, const QString &name, TextStyle style, QWidget *parent,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QColor &color = {});

/// Draws a value that keeps its own direction (a name, a number, an address) on one line in `box`: `alignment` is read in the
/// painter's direction (the interface's), so a leading name stands on the right in Arabic, while the value's
/// letters run as its own script wants ("DE | Sport HD+" stays as written).
void drawValueText(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text);

} // namespace tolvek
